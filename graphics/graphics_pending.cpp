// Placeholder until the lights, fonts and 2D picture cache land and replace
// this file. The definitions are weak so that the real modules take over as
// soon as they are linked.
#include "graphics/graphics_pending.h"

__attribute__((weak)) void graphics_lights_init(void) {}
__attribute__((weak)) void fonts_init(void) {}
__attribute__((weak)) void tex2D_startup(void) {}
__attribute__((weak)) void tex2d_expire(void) {}
