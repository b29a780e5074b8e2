// Placeholder until the trackball module lands and replaces this file.
#include "devices/trackball.h"

void trackball_init(void) {}
void trackball_set_limits(int width, int height) { (void)width; (void)height; }
void trackball_center(void) {}
void trackball_set_x_scale(float scale) { (void)scale; }
void trackball_set_y_scale(float scale) { (void)scale; }
void trackball_stop(void) {}
