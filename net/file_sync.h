// File synchronisation with the online service's data server.
#pragma once

void file_sync_startup(void);
