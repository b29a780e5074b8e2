// The serial card reader/printer library: its threads and requests.
#pragma once

void lib_card_reader_startup(void);
void lib_card_reader_shutdown(void);
