// Stub of the cabinet serial number: it stays empty.
#include "devices/cabinet_serial.h"

#include <cstdio>

void cabinet_serial_read(char* p_serial, int size)
{
    if (p_serial != nullptr && size > 0) snprintf(p_serial, (size_t)size, "%s", "");
}
