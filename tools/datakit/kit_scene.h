// The data kit's scene records: game objects with their graphics, shadows
// and states, written as the venue scenes and object files read them, and
// the names of the kit's folders and rule sets that every generator of the
// venues shares.
//
// Every game object carries its own kind: the writer spells an alias out in
// full, so objects of one shape name the same shape file and share it
// through the scene's model table instead.
#pragma once

#include "foundation/parser.h"

// Folders under the data root (without "data/") and as the game names them.
#define KIT_DIR_TABLES   "models/tables/"
#define KIT_DIR_PUCKS    "models/pucks/"
#define KIT_DIR_CROWD    "models/crowd/"
#define KIT_DIR_VENUES   "models/venues/"
#define KIT_DIR_SHADOWS  "models/shadows/"
#define KIT_DIR_OBJECTS  "objects/"
#define KIT_DIR_SCENES   "scenes/"
#define KIT_DATA(rel)    "data/" rel

// The floor of every room: the table's playing surface is at y 0.
#define KIT_FLOOR_Y (-0.78f)

enum { KIT_NUM_RULES = 5 };
// The word of a rule set in file names ("lucky", "bumper", "pyramid",
// "pro", "beginner"), by RULES_* index.
const char* kit_rules_word(int rules);

// A render flag word list, ended by null.
typedef const char* const KitFlags[];

// A GAME_OBJECT `p_name` in the scene at the position (metres) turned by the
// Euler angles (degrees), holding its own GAME_OBJECT_INIT of the same name.
// Returns the GAME_OBJECT (a StartState may be added to it).
ParserVar* kit_scene_object(ParserVar* p_scene, const char* p_name, float x, float y, float z, float rx, float ry,
                            float rz);
// The GAME_OBJECT_INIT of an object made by kit_scene_object, for its
// graphics, shadow and states.
ParserVar* kit_scene_kind(ParserVar* p_game_object);

// A GRAPHICS_OBJECT_INIT with one level of detail (shape Path + Filename)
// and the render flags; returned for more members.
ParserVar* kit_scene_graphics(ParserVar* p_game_object_init, const char* p_path, const char* p_file,
                              const char* const* p_flags);
// The OrientType of the graphics' first level ("LOOK_AT_CAMERA", ...).
void kit_scene_graphics_orient(ParserVar* p_graphics, const char* p_orient);
// Adds a further level of detail.
void kit_scene_graphics_lod(ParserVar* p_graphics, const char* p_path, const char* p_file);
// A SHADOW_OBJECT of one level: the texture, and the quad's extents and
// height (an absolute height in the ground frame). With b_extents false the
// quad takes the model's radius and lies at the object's shadow height.
// Its level (SHADOW_OBJECT_LOD) is returned.
ParserVar* kit_scene_shadow(ParserVar* p_game_object_init, const char* p_path, const char* p_file, bool b_extents,
                            float front, float back, float left, float right, float height);
// Leaves out of a shadow level with extents the rectangle that is never
// seen (x from -right to left, z from -back to front in the ground frame).
void kit_scene_shadow_hole(ParserVar* p_lod, float front, float back, float left, float right);
// A STATE with one animation (Anim) or, with several files, one ANIM_SET
// per file; Loop given when `loop` is 0 (false) or 1 (true), not at -1; a
// NextStateName when given.
ParserVar* kit_scene_state(ParserVar* p_game_object_init, const char* p_name, const char* p_anim_path,
                           const char* const* p_anim_files, float speed, int loop, const char* p_next,
                           float next_time);
