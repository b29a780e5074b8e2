// The table point maps: one small picture of the playing surface per rule
// set whose colours stand for point values. Column 0 lies at MinX, row 0
// (the picture's first row) at MinZ, the near end. Loaded once at start-up
// from "data/models/tables/"; a map that cannot be read is logged and holds
// no picture, so every lookup in it gives 0.
#pragma once

#include <cstdint>

#include "foundation/vec4.h"
#include "sim/sim_table.h"

enum { SIM_POINTS_MAP_MAX_POINTS = 16 };

// The resource path of a rule set's map, or NULL outside 0-4.
const char* sim_puck_points_map_path(int rules);

// Creates and reads the five maps (again: the old ones are freed first).
void sim_puck_load_points_maps(void);
// Frees the five maps; lookups give 0 until the next load.
void sim_puck_free_points_maps(void);

// 1-16 by the exact colour (red, green, blue; alpha ignored) under the
// position, 0 when there is no map for the rules, the position lies outside
// the picture or the colour is not one of the sixteen.
int sim_puck_lookup_points_map(int rules, const SIM_TABLE* p_table, const Vec4* p_pos);

// The colour 0xRRGGBB that stands for 1-16 points; for any other value a
// colour that scores 0 (black).
uint32_t sim_points_map_color(int points);
// The points of a colour 0xRRGGBB: 1-16, or 0 for any other colour.
int sim_points_map_points(uint32_t rgb);
