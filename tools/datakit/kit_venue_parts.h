// The parts that the venue scenes gather from the other generators of the
// kit: the table of each rule set, the crowd figures and the shared shadow
// pictures. Each function adds game objects to a SCENE record; the files
// they name are written by the generator that owns them.
#pragma once

#include "foundation/parser.h"

// The table of a rule set (RULES_*): its playing surface (the reflective
// floor of the scene) and its body (wood, rails, channel, legs, with a
// shadow on the room floor); the low-resolution table with b_lowres.
void kit_table_add_objects(ParserVar* p_scene, int rules, bool b_lowres);
// The part of the room floor under the table that no game camera sees
// (they all look from above the table, within the cabinet's width, and
// from no farther behind its near end than the after-shot view of a short
// shot): |x| < half_x, z from z0 to z1. The room's floor and the table's
// shadow leave it out.
void kit_table_unseen_floor(float* p_half_x, float* p_z0, float* p_z1);

// The crowd figures: a fixed list whose names begin as the crowd looks
// for them ("XXXgirl01", "XXXman01", "XXXMaleH1", ...).
int kit_crowd_figure_count(void);
const char* kit_crowd_figure_name(int figure);
// A spectator of that figure standing on the room floor at (x, z), facing
// the yaw (degrees about y; 0 faces +z), idling at the speed factor.
void kit_crowd_add_member(ParserVar* p_scene, int figure, float x, float z, float yaw_degrees, float speed);

// The soft round shadow of props standing on the floor (texture file in
// KIT_DIR_SHADOWS).
#define KIT_SHADOW_BLOB "blob_shadow.png"
// Gives a floor-standing kind a round shadow of that radius on the floor.
void kit_shadow_add_blob(ParserVar* p_kind, float radius);
