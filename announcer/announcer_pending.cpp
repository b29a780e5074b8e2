// Placeholder until the announcer lands and replaces this file: it stays silent.
#include "announcer/announcer.h"

void announcer_startup(void) {}
