// The cabinet serial number, read from the identity of the first disk.
#pragma once

void cabinet_serial_read(char* p_serial, int size);
