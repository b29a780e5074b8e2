// Cabinet devices reached from start-up: the serial number of the first disk,
// the card reader/printer library and the magnetic card reader.
#pragma once

void cabinet_serial_read(char* p_serial, int size);
void lib_card_reader_startup(void);
void lib_card_reader_shutdown(void);
void cc_startup(void);
