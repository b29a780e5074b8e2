// Simulation data loaded by the program's entry: the table point maps and the
// computer opponents' parameters.
#pragma once

void sim_puck_load_points_maps(void);
void ai_data_load_params(const char* file_name);
