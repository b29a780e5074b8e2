// The shared memory with the outside updater.
#pragma once

void updater_shm_attach(void);

#include <cstdint>

// The game's segment's two activity bytes (both 1: in use; both 0: idle).
enum { GAME_STATUS_ACTIVITY_OFFSET_0 = 10, GAME_STATUS_ACTIVITY_OFFSET_1 = 11 };
// The game's status segment, null when it is not attached.
uint8_t* updater_shm_game_status(void);
