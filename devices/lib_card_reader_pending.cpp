// Stub of the card reader/printer library: no unit is opened.
#include "devices/lib_card_reader.h"

void lib_card_reader_startup(void) {}
void lib_card_reader_shutdown(void) {}
