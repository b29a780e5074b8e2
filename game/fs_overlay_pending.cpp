// Placeholder until the overlay module (pictures through the texture manager)
// lands and replaces this file: submodes run without their overlay picture.
#include "game/fs_overlay.h"

void fs_olay_set(const char* file_name) { (void)file_name; }
void fs_olay_clear(void) {}
void fs_olay_draw(void) {}
