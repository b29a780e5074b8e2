// Scenes: a venue as read from one ".og" file: its name, the game objects
// standing in it, and the two initialiser tables through which its objects
// share their kinds and shapes. Main thread only.
#pragma once

#include "foundation/lookup_table.h"

struct GameObject;
struct ParserVar;

enum { SCENE_NAME_SIZE = 64, SCENE_TABLE_BUCKETS = 24 };

struct SCENE {
    char Name[SCENE_NAME_SIZE];
    LookupTable mGameObjectInitTable;
    LookupTable mModelInitTable;
    GameObject* mpGameObjects;  // owned, newest first (the file's last object leads)
    SCENE* mpNext;
};

// The types of game objects, then "SCENE".
void scene_register_types(void);
SCENE* scene_new(void);
// Builds the scene from a SCENE variable. Its two tables become current and
// stay current, so objects loaded afterwards (the pucks) file their kinds
// and shapes in this scene.
void scene_init(SCENE* p_scene, ParserVar* p_init_var);
// Makes the scene's two tables current again (objects loaded for this scene
// after another scene was built then file their kinds here).
void scene_make_current(SCENE* p_scene);
// Deletes the objects, then the model initialisers and the kinds; no
// initialiser table is current afterwards.
void scene_delete(SCENE* p_scene);
// The triangles of the first level of detail of every object with graphics,
// and the number of such objects (the load report's figures).
int scene_count_triangles(const SCENE* p_scene, int* p_num_objects);
