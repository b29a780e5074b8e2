// The shared memory with the outside updater.
#pragma once

void updater_shm_attach(void);
