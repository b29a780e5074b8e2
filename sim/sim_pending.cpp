// Placeholder until the opponent module lands and replaces this file. Weak,
// so that the real module takes over when linked. (The point maps are loaded
// by sim/points_map.cpp.)
#include "sim/sim_pending.h"

__attribute__((weak)) void ai_data_load_params(const char* file_name) { (void)file_name; }
