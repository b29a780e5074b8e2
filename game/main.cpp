/*
 * Supplies a main_run that ignores its arguments and returns 0 at once.
 */
#include "game/main.h"
int main_run(int, char**) { return 0; }
