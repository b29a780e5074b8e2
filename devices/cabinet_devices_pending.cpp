// Placeholder until the serial-number, card reader/printer and magnetic card
// modules land and replace this file.
#include "devices/cabinet_devices.h"

#include <cstdio>

void cabinet_serial_read(char* p_serial, int size)
{
    if (p_serial != nullptr && size > 0) snprintf(p_serial, (size_t)size, "%s", "");
}
void lib_card_reader_startup(void) {}
void lib_card_reader_shutdown(void) {}
void cc_startup(void) {}
