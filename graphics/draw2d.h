// The 2D pass: a 640 by 480 screen with y pointing up, drawn over the scene.
#pragma once

void draw2d_begin(void);
void draw2d_end(void);
