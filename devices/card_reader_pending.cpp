// Stub of the magnetic card reader: no card is ever swiped.
#include "devices/card_reader.h"

bool cc_card_get(CcCardStruct* p_card)
{
    (void)p_card;
    return false;
}

void cc_card_clear(void) {}
void cc_startup(void) {}
