// Placeholder until the point maps and opponent modules land and replace
// this file. Weak, so that the real modules take over when linked.
#include "sim/sim_pending.h"

__attribute__((weak)) void sim_puck_load_points_maps(void) {}
__attribute__((weak)) void ai_data_load_params(const char* file_name) { (void)file_name; }
