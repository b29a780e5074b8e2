// Stub of the file synchronisation: nothing is pulled or pushed.
#include "net/file_sync.h"

void file_sync_startup(void) {}
