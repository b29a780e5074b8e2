// Stub of the updater's shared memory: no segment is attached.
#include "net/updater_shm.h"

void updater_shm_attach(void) {}
uint8_t* updater_shm_game_status(void) { return nullptr; }
