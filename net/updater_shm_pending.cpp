// Stub of the updater's shared memory: no segment is attached.
#include "net/updater_shm.h"

void updater_shm_attach(void) {}
