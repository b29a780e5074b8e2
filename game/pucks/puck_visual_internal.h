// The visual pucks' hold on their game objects: every touch of a puck's
// objects goes through these, and each does nothing for a visual without
// the object (no scene loaded, or the puck file missing).
#pragma once

#include <cstdint>

#include "foundation/mat4.h"

struct GameObject;

void puck_object_hide(GameObject* p_gob);
void puck_object_show(GameObject* p_gob);
void puck_object_set_matrix(GameObject* p_gob, const Mat4* p_mat);
void puck_object_set_scale(GameObject* p_gob, float scale);
bool puck_object_is_drawn_late(const GameObject* p_gob);
void puck_object_set_drawn_late(GameObject* p_gob, bool b_late);
void puck_object_restore_cube_map(GameObject* p_gob);
// Both cube-map face masks (wanted and this frame) to the value.
void puck_object_set_face_masks(GameObject* p_gob, int32_t mask);
// The wanted and this-frame masks of the puck's cube map; null without one.
int32_t* puck_object_wanted_faces(GameObject* p_gob);
int32_t* puck_object_frame_faces(GameObject* p_gob);
// In the channel: no reflection and the shadow dropped to the channel floor.
void puck_object_set_channel(GameObject* p_gob, bool b_in_channel);
void puck_object_replace_texture(GameObject* p_gob, const char* p_old_name, const char* p_new_name);
