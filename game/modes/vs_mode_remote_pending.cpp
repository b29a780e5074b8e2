// Stub of the versus mode's remote-play part: no chat line arrives to show.
#include "game/modes/vs_mode.h"

void vs_show_remote_message(void) {}
