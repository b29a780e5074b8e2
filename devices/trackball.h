// Trackball position, limits and scales, fed by the controls thread.
#pragma once

void trackball_init(void);
void trackball_set_limits(int width, int height);
void trackball_center(void);
void trackball_set_x_scale(float scale);
void trackball_set_y_scale(float scale);
void trackball_stop(void);
