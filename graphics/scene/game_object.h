// Game objects and their shared initialisers.
//
// A game object is one thing in a venue scene: a name, a placement, a state
// machine (state.h), an optional graphics object and shadow, and child
// objects built with it. A GAME_OBJECT_INIT describes a kind of object and
// is shared by every GAME_OBJECT that names it, through the current
// game-object initialiser table, which a scene owns; mRefCount counts the
// objects built on a kind. Main thread only.
#pragma once

#include <cstdint>

#include "foundation/mat4.h"
#include "foundation/vec4.h"
#include "graphics/scene/object_state.h"

struct GraphicsCamera;
struct GraphicsObject;
struct GRAPHICS_OBJECT_INIT;
struct LookupTable;
struct ParserVar;
struct SHADOW_OBJECT;
struct ShadowObject;

enum {
    GAME_OBJECT_NAME_SIZE = 32,
    GAME_OBJECT_INIT_TABLE_BUCKETS = 24,
    GAME_OBJECT_CLASS_DEFAULT = 1,  // class bits of every object
    // Kinds built inside one another through GAME_OBJECT_CHILD at most.
    GAME_OBJECT_CHILD_DEPTH_MAX = 16
};

// Degrees to radians for Rot.
#define GAME_OBJECT_DEG_TO_RAD 0.017453292f

struct GAME_OBJECT_INIT;

// A child kind of a GAME_OBJECT_INIT (not owned: it lives in the table).
struct GameObjectInitEntry {
    GAME_OBJECT_INIT* mpInit;
    GameObjectInitEntry* mpNext;
};

struct GAME_OBJECT_INIT {
    char Name[GAME_OBJECT_NAME_SIZE];
    SHADOW_OBJECT* mpShadowInit;           // owned, or none
    GRAPHICS_OBJECT_INIT* mpGraphicsInit;  // owned, or none
    GameObjectInitEntry* mpChildren;       // each added in front
    bool LitByTerrain;                     // kept
    int ParentBoneIndex;                   // set when reached as a child naming one
    bool mbParentBoneIndexGiven;
    STATE* mpStates;                       // owned, each added in front
    int mRefCount;                         // game objects built on it
    // Left behind by a table emptied while objects still used it: freed with
    // its last object instead of under them.
    bool mbOrphaned;
};

struct GameObject {
    char mName[GAME_OBJECT_NAME_SIZE];
    Mat4 mWorldMatrix;                 // where the object and its graphics are
    Mat4 mBaseMatrix;                  // its placement
    GameObjectStateBlock mState;
    int ParentBoneIndex;               // copied from the kind; selects no bone
    bool mbParentBoneIndexGiven;
    ShadowObject* mpShadowObject;      // owned, or none
    GraphicsObject* mpGraphicsObject;  // owned, or none
    STATE* mpStates;                   // the kind's, shared
    int mClassBits;
    int mId;                           // serial number of game objects built since start-up
    bool mbVisible;
    int mHideMask;                     // reasons for hiding, one bit each
    bool mbNoReflection;               // left out of the reflection pass (set by the visual pucks)
    bool mbNoShadow;                   // shadow not drawn (set by the visual pucks)
    float mShadowHeight;
    GameObject* mpChildren;            // owned
    GAME_OBJECT_INIT* mpInitializer;   // counted hold
    GameObject* mpNext;                // next object of a scene or caller list
};

// The types of graphics objects, shadows and states, then "GAME_OBJECT_INIT",
// "GAME_OBJECT" and "GAME_OBJECT_CHILD".
void game_object_register_types(void);

// Kinds.
GAME_OBJECT_INIT* game_object_initializer_new(void);
void game_object_initializer_init(GAME_OBJECT_INIT* p_gob_init, ParserVar* p_init_var);
void game_object_initializer_delete(GAME_OBJECT_INIT* p_gob_init);
// A new kind read from the variable and filed in the current table.
GAME_OBJECT_INIT* game_object_initializer_build(ParserVar* p_init_var);
// Reads the file in its own parser scope and builds its first
// GAME_OBJECT_INIT into the current table; null when it has none.
GAME_OBJECT_INIT* game_object_initializer_load(const char* p_file_name);

// The current game-object initialiser table (kinds filed by variable).
void game_object_initializer_table_init(LookupTable* p_table);
LookupTable* game_object_initializer_table_set_current(LookupTable* p_table);  // returns the previous one
LookupTable* game_object_initializer_table_get_current(void);
void game_object_initializer_table_add(GAME_OBJECT_INIT* p_gob_init, ParserVar* p_init_var);
GAME_OBJECT_INIT* game_object_initializer_table_find(ParserVar* p_init_var);
// Deletes every filed kind and clears the table. A kind that objects still
// use is reported and left to be freed with its last object.
void game_object_initializer_table_delete_all(LookupTable* p_table);

// Child entries.
GameObjectInitEntry* game_object_init_entry_new(GAME_OBJECT_INIT* p_gob_init);
void game_object_init_entry_list_add(GameObjectInitEntry** pp_head, GameObjectInitEntry* p_entry);
void game_object_init_entry_list_delete(GameObjectInitEntry** pp_head);

// Objects.
GameObject* game_object_new(void);
void game_object_init(GameObject* p_gob, GAME_OBJECT_INIT* p_gob_init);
// A placed object from a GAME_OBJECT variable; null when its kind cannot be built.
GameObject* game_object_instantiate(ParserVar* p_init_var);
void game_object_delete(GameObject* p_gob);
int game_object_get_live_count(void);
void game_object_list_add(GameObject** pp_head, GameObject* p_gob);
GameObject* game_object_list_pop(GameObject** pp_head);
// Each of position, rotation (Euler angles, radians) and start state may be
// none; without a start state "Idle" is set and a failure not reported.
void game_object_place(GameObject* p_gob, const Vec4* p_pos, const Vec4* p_rot, const char* p_start_state);
void game_object_set_matrix(GameObject* p_gob, const Mat4* p_mat);
void game_object_update(GameObject* p_gob, float dt);
void game_object_update_attachments(GameObject* p_gob);
// Where the object stands now: the base moved by the current state's
// translation (for an object with graphics), else its world matrix.
void game_object_current_world(const GameObject* p_gob, Mat4* p_out);
void game_object_hide(GameObject* p_gob, int bits);
void game_object_show(GameObject* p_gob, int bits);
void game_object_draw(GameObject* p_gob, const GraphicsCamera* p_camera, int skip_mask);
void game_object_draw_shadow(GameObject* p_gob, const GraphicsCamera* p_camera, int skip_mask);
void game_object_set_reflection(GameObject* p_gob, const Vec4* p_reflect);
void game_object_set_shadow_height(GameObject* p_gob, float height);
