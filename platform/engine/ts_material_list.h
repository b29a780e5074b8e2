// A shape's material list: per material its name (which is its texture's
// file name), flags, texture, and the system's two lighting values (an
// integer shininess and a float specular intensity). Every texture in a list
// is held by that list; a clone holds them again, so releasing a texture in
// one list never frees it under another.
#pragma once

#include "platform/engine/texture_manager.h"

enum TSMaterialFlags {
    TS_MAT_S_WRAP = 0x1,
    TS_MAT_T_WRAP = 0x2,
    TS_MAT_TRANSLUCENT = 0x4,
    TS_MAT_ADDITIVE = 0x8,
    TS_MAT_SUBTRACTIVE = 0x10,
    TS_MAT_SELF_ILLUMINATING = 0x20,
    TS_MAT_NEVER_ENV_MAP = 0x40,
    TS_MAT_AUX_ALPHA_TEST = 0x200,  // alpha test, reference from the name
    TS_MAT_SPECULAR = 0x2000
};

enum { TS_MATERIAL_NAME_SIZE = 128 };

struct TSMaterial {
    char mName[TS_MATERIAL_NAME_SIZE];
    unsigned mFlags;
    TextureHandle mTexture;   // held by the list
    TextureHandle mDetailMap; // held by the list
    float mDetailScale;
    float mReflectance;
    int mInt;                 // shininess
    float mFloat;             // specular intensity
};

struct TSMaterialList {
    int mCount;
    int mCapacity;
    TSMaterial* mpMaterials;
    bool mbTexturesLoaded;
};

TSMaterialList* ts_material_list_new(void);
// Releases every held texture and frees the list. Null is ignored.
void ts_material_list_free(TSMaterialList* p_list);
// A copy that holds every texture once more.
TSMaterialList* ts_material_list_clone(const TSMaterialList* p_list);

// Adds a material (texture and detail map held; scales 1.0); its index or -1.
int  ts_material_list_add(TSMaterialList* p_list, const char* p_name, unsigned flags,
                          TextureHandle texture, TextureHandle detail_map);
int  ts_material_list_count(const TSMaterialList* p_list);
const char* ts_material_list_get_name(const TSMaterialList* p_list, int index);
// Index of the first material of that name (letter case ignored) or -1.
int  ts_material_list_find(const TSMaterialList* p_list, const char* p_name);
unsigned ts_material_list_get_flags(const TSMaterialList* p_list, int index);
void ts_material_list_set_flags(TSMaterialList* p_list, int index, unsigned flags);
int  ts_material_list_get_int(const TSMaterialList* p_list, int index);
void ts_material_list_set_int(TSMaterialList* p_list, int index, int value);
float ts_material_list_get_float(const TSMaterialList* p_list, int index);
void ts_material_list_set_float(TSMaterialList* p_list, int index, float value);
TextureHandle ts_material_list_get_texture(const TSMaterialList* p_list, int index);
// Holds the new texture and releases the old one.
void ts_material_list_set_texture(TSMaterialList* p_list, int index, TextureHandle texture);
// Loads each material's texture from `p_dir` + name (mesh texture type, no
// clamping); a missing one is logged and the material drawn untextured.
void ts_material_list_load_textures(TSMaterialList* p_list, const char* p_dir);
