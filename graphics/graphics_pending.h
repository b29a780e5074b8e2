// Graphics services reached from start-up and render that other modules
// provide: the lights, the bitmap fonts and the 2D picture cache.
#pragma once

void graphics_lights_init(void);
void fonts_init(void);
void tex2D_startup(void);
void tex2d_expire(void);
