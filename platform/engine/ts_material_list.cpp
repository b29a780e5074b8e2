/*
 * Holds a growable array of named materials, each with a texture and a detail map. Every handle
 * stored in a list carries a hold of that list's own: adding, cloning, replacing and loading take
 * one, and replacing or freeing gives it back. Materials are addressed by index, through one
 * shared bounds check. Textures are either passed in directly or looked up later from the material
 * names, in a single pass per list.
 */
#include "platform/engine/ts_material_list.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "platform/engine/engine_ext.h"
#include "platform/engine/res_manager.h"

TSMaterialList* ts_material_list_new(void)
{
    TSMaterialList* p_list = (TSMaterialList*)MEM_ALLOC(sizeof(TSMaterialList));
    if (p_list != nullptr) memset(p_list, 0, sizeof *p_list);
    return p_list;
}

// Accepts null and half-built lists, which the failure path of the clone relies on.
void ts_material_list_free(TSMaterialList* p_list)
{
    if (p_list == nullptr) return;
    for (int i = 0; i < p_list->mCount; i++) {
        engine_ext_texture_release(&p_list->mpMaterials[i].mTexture);
        engine_ext_texture_release(&p_list->mpMaterials[i].mDetailMap);
    }
    if (p_list->mpMaterials != nullptr) MEM_FREE(p_list->mpMaterials);
    MEM_FREE(p_list);
}

// Doubles from 8, so a ninth material gives 16 and a first request for 20 gives 32. On failure the
// old array is left as it was.
static bool ts_material_list_grow(TSMaterialList* p_list, int count)
{
    if (count <= p_list->mCapacity) return true;
    int capacity = p_list->mCapacity > 0 ? p_list->mCapacity * 2 : 8;
    while (capacity < count) capacity *= 2;
    TSMaterial* p_new = (TSMaterial*)MEM_ALLOC_ARRAY(sizeof(TSMaterial) * (size_t)capacity);
    if (p_new == nullptr) return false;
    memset(p_new, 0, sizeof(TSMaterial) * (size_t)capacity);
    if (p_list->mpMaterials != nullptr) {
        // The holds move along with the bytes, so none is taken or released. Pointers into the old
        // array, names included, end here.
        memcpy(p_new, p_list->mpMaterials, sizeof(TSMaterial) * (size_t)p_list->mCount);
        MEM_FREE(p_list->mpMaterials);
    }
    p_list->mpMaterials = p_new;
    p_list->mCapacity = capacity;
    return true;
}

TSMaterialList* ts_material_list_clone(const TSMaterialList* p_list)
{
    ASSERT_OR_RETURN(p_list != NULL, nullptr);
    TSMaterialList* p_clone = ts_material_list_new();
    if (p_clone == nullptr || !ts_material_list_grow(p_clone, p_list->mCount)) {
        // The count is still 0 at this point, so freeing the clone releases no texture it does not
        // hold.
        ts_material_list_free(p_clone);
        return nullptr;
    }
    memcpy(p_clone->mpMaterials, p_list->mpMaterials, sizeof(TSMaterial) * (size_t)p_list->mCount);
    p_clone->mCount = p_list->mCount;
    // Copied so that a clone of a loaded list does not repeat the lookup.
    p_clone->mbTexturesLoaded = p_list->mbTexturesLoaded;
    // The byte copy duplicated the handles without counting them. Without these holds, freeing
    // both lists would release each texture twice for one hold.
    for (int i = 0; i < p_clone->mCount; i++) {
        engine_ext_texture_hold(p_clone->mpMaterials[i].mTexture);
        engine_ext_texture_hold(p_clone->mpMaterials[i].mDetailMap);
    }
    return p_clone;
}

// Returns the new index, or -1 when the array cannot grow. The caller keeps its own holds on both
// textures. Names may repeat, and one too long for the field is cut.
int ts_material_list_add(TSMaterialList* p_list, const char* p_name, unsigned flags,
                         TextureHandle texture, TextureHandle detail_map)
{
    ASSERT_OR_RETURN(p_list != NULL, -1);
    if (!ts_material_list_grow(p_list, p_list->mCount + 1)) return -1;
    TSMaterial* p_mat = &p_list->mpMaterials[p_list->mCount];
    memset(p_mat, 0, sizeof *p_mat);
    snprintf(p_mat->mName, sizeof p_mat->mName, "%s", p_name ? p_name : "");
    p_mat->mFlags = flags;
    p_mat->mTexture = texture;
    p_mat->mDetailMap = detail_map;
    engine_ext_texture_hold(texture);
    engine_ext_texture_hold(detail_map);
    p_mat->mDetailScale = 1.f;
    p_mat->mReflectance = 1.f;
    return p_list->mCount++;
}

// The shared bounds check: for a null list or a bad index, getters return null or zero and setters
// do nothing. A zero can therefore also be a real value.
static const TSMaterial* ts_mat(const TSMaterialList* p_list, int index)
{
    if (p_list == nullptr || index < 0 || index >= p_list->mCount) return nullptr;
    return &p_list->mpMaterials[index];
}

static TSMaterial* ts_mat_rw(TSMaterialList* p_list, int index)
{
    return const_cast<TSMaterial*>(ts_mat(p_list, index));
}

int ts_material_list_count(const TSMaterialList* p_list) { return p_list ? p_list->mCount : 0; }

// Points into the array, so it is valid only until the list grows or is freed.
const char* ts_material_list_get_name(const TSMaterialList* p_list, int index)
{
    const TSMaterial* p = ts_mat(p_list, index);
    return p ? p->mName : nullptr;
}

// Ignores case and returns the first match, so a later material of the same name is reached only
// by index.
int ts_material_list_find(const TSMaterialList* p_list, const char* p_name)
{
    if (p_list == nullptr || p_name == nullptr) return -1;
    for (int i = 0; i < p_list->mCount; i++) {
        if (strcasecmp(p_list->mpMaterials[i].mName, p_name) == 0) return i;
    }
    return -1;
}

unsigned ts_material_list_get_flags(const TSMaterialList* p_list, int index)
{
    const TSMaterial* p = ts_mat(p_list, index);
    return p ? p->mFlags : 0u;
}

void ts_material_list_set_flags(TSMaterialList* p_list, int index, unsigned flags)
{
    TSMaterial* p = ts_mat_rw(p_list, index);
    if (p) p->mFlags = flags;
}

int ts_material_list_get_int(const TSMaterialList* p_list, int index)
{
    const TSMaterial* p = ts_mat(p_list, index);
    return p ? p->mInt : 0;
}

void ts_material_list_set_int(TSMaterialList* p_list, int index, int value)
{
    TSMaterial* p = ts_mat_rw(p_list, index);
    if (p) p->mInt = value;
}

float ts_material_list_get_float(const TSMaterialList* p_list, int index)
{
    const TSMaterial* p = ts_mat(p_list, index);
    return p ? p->mFloat : 0.f;
}

void ts_material_list_set_float(TSMaterialList* p_list, int index, float value)
{
    TSMaterial* p = ts_mat_rw(p_list, index);
    if (p) p->mFloat = value;
}

// No hold is added for the caller; one who needs the texture beyond the list's lifetime must take
// its own.
TextureHandle ts_material_list_get_texture(const TSMaterialList* p_list, int index)
{
    const TSMaterial* p = ts_mat(p_list, index);
    return p ? p->mTexture : TextureHandle{ nullptr };
}

void ts_material_list_set_texture(TSMaterialList* p_list, int index, TextureHandle texture)
{
    TSMaterial* p = ts_mat_rw(p_list, index);
    if (p == nullptr) return;
    // Hold first, then release: if the same texture is set again, releasing first could drop its
    // last hold.
    engine_ext_texture_hold(texture);
    engine_ext_texture_release(&p->mTexture);
    p->mTexture = texture;
}

void ts_material_list_load_textures(TSMaterialList* p_list, const char* p_dir)
{
    // The flag is set after one pass even when some textures were not found, so a missing file is
    // not searched for on every call.
    if (p_list == nullptr || p_list->mbTexturesLoaded) return;
    for (int i = 0; i < p_list->mCount; i++) {
        TSMaterial* p_mat = &p_list->mpMaterials[i];
        // Unnamed materials have nothing to look up, and a texture set beforehand is kept.
        if (p_mat->mName[0] == '\0' || p_mat->mTexture.mpObject != nullptr) continue;
        char path[RES_PATH_SIZE];
        // No separator is added, so the directory must end in a slash: "data/a/" and "wall" give
        // "data/a/wall". snprintf returns the full length needed, so 512 or more means the path
        // was cut.
        int n = snprintf(path, sizeof path, "%s%s", p_dir ? p_dir : "", p_mat->mName);
        if (n < 0 || (size_t)n >= sizeof path) {
            debug_logf("material texture path too long: %s\n", p_mat->mName);
            continue;
        }
        TextureHandle texture = engine_ext_texture_get_by_name(path, TEXTURE_TYPE_MESH, false);
        if (texture.mpObject == nullptr) continue;  // logged by the lookup
        // This is the list's own hold, the one ts_material_list_free gives back.
        engine_ext_texture_hold(texture);
        p_mat->mTexture = texture;
    }
    p_list->mbTexturesLoaded = true;
}
