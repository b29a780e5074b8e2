// SHADOW_OBJECT_LOD: one level of detail of a shadow: its texture, its
// extents and height, and the stored raster, projection and model records.
#include <cstring>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "foundation/lookup_table.h"
#include "foundation/parser.h"
#include "graphics/engine_ext/texture_ext.h"
#include "graphics/render/graphics_model.h"
#include "graphics/2d/record_text.h"
#include "graphics/scene/shadow_object.h"

SHADOW_OBJECT_LOD* shadow_lod_initializer_new(void)
{
    SHADOW_OBJECT_LOD* p_slod_init = MEM_NEW(SHADOW_OBJECT_LOD);
    return p_slod_init;
}

// Gives up what the record owns, for both delete and a repeated init. The pointer and the flag are
// cleared so that a later pass does not free the raster twice or draw with a released texture. The
// model initialiser is left alone.
static void shadow_lod_initializer_free_parts(SHADOW_OBJECT_LOD* p_slod_init)
{
    if (p_slod_init->mpDynamicRaster != nullptr) shadow_dynamic_raster_initializer_delete(p_slod_init->mpDynamicRaster);
    p_slod_init->mpDynamicRaster = nullptr;
    texture_release(&p_slod_init->mTexture);
    p_slod_init->mbTextureLoaded = false;
}

void shadow_lod_initializer_delete(SHADOW_OBJECT_LOD* p_slod_init)
{
    ASSERT_OR_RETURN(p_slod_init != NULL);
    // The model initialiser belongs to the model-initialiser table.
    shadow_lod_initializer_free_parts(p_slod_init);
    MEM_FREE(p_slod_init);
}

bool shadow_model_initializer_load_texture(SHADOW_OBJECT_LOD* p_slod_init, const char* p_path, const char* p_filename)
{
    ASSERT_OR_RETURN(p_slod_init != NULL, false);
    // Two full names fit: 63 characters each and one terminator make 127 of the 128 bytes.
    char full[2 * SHADOW_TEXTURE_NAME_SIZE];
    record_text_join(full, p_path, p_filename, "SHADOW_OBJECT_LOD texture");
    // The old texture goes before the new one is looked up, so after a failed load the level has
    // no texture and shadow_lod_draw draws no quad for it.
    texture_release(&p_slod_init->mTexture);
    TextureHandle texture = texture_get_by_name(full, TEXTURE_TYPE_MESH, true);
    if (!texture.isValid()) {
        p_slod_init->mbTextureLoaded = false;
        debug_logf("shadow_model_initializer_load_texture: unable to find file: %s\n", full);
        return false;
    }
    // This hold is paired with the texture_release in shadow_lod_initializer_free_parts or in the
    // next load.
    texture_hold(texture);
    p_slod_init->mTexture = texture;
    p_slod_init->mbTextureLoaded = true;
    return true;
}

void shadow_lod_initializer_init(SHADOW_OBJECT_LOD* p_slod_init, ParserVar* p_init_var)
{
    ASSERT_OR_RETURN(p_slod_init != NULL);
    ASSERT_OR_RETURN(p_init_var != NULL);
    // Must run before the memset below, which would wipe the raster pointer and the texture handle
    // while they are still owned.
    shadow_lod_initializer_free_parts(p_slod_init);
    // The list link is carried over the memset, so a record already in a list keeps its successor.
    SHADOW_OBJECT_LOD* p_next = p_slod_init->mpNext;
    memset(p_slod_init, 0, sizeof *p_slod_init);
    p_slod_init->mpNext = p_next;

    bool b_texture = parser_var_get_string(p_slod_init->TextureFilename, p_init_var, "TextureFilename") != 0;
    // Without a TexturePath the texture is looked for in the directory that record_var_dir gives
    // for the record.
    if (!parser_var_get_path(p_slod_init->TexturePath, p_init_var, "TexturePath")) {
        record_text_copy(p_slod_init->TexturePath, record_var_dir(p_init_var), "SHADOW_OBJECT_LOD TexturePath");
    }
    // A failed load does not end the init; the remaining members are still read.
    if (b_texture) {
        shadow_model_initializer_load_texture(p_slod_init, p_slod_init->TexturePath, p_slod_init->TextureFilename);
    }
    // Counts the extents found. With Front, Back and Left but no Right the sum is 3, mbExtents
    // stays false, and shadow_lod_new uses the model radius on all four sides.
    int given = 0;
    given += parser_var_get_float(&p_slod_init->Front, p_init_var, "Front");
    given += parser_var_get_float(&p_slod_init->Back, p_init_var, "Back");
    given += parser_var_get_float(&p_slod_init->Left, p_init_var, "Left");
    given += parser_var_get_float(&p_slod_init->Right, p_init_var, "Right");
    p_slod_init->mbExtents = given == 4;
    int hole = 0;
    hole += parser_var_get_float(&p_slod_init->HoleFront, p_init_var, "HoleFront");
    hole += parser_var_get_float(&p_slod_init->HoleBack, p_init_var, "HoleBack");
    hole += parser_var_get_float(&p_slod_init->HoleLeft, p_init_var, "HoleLeft");
    hole += parser_var_get_float(&p_slod_init->HoleRight, p_init_var, "HoleRight");
    // A hole needs its own four values and the extents as well, since its edges are measured in
    // the quad's frame.
    p_slod_init->mbHole = hole == 4 && p_slod_init->mbExtents;
    // Giving no hole value at all is normal and logs nothing; a partial hole, or a full one
    // without extents, is reported and then ignored.
    if (hole != 0 && !p_slod_init->mbHole)
        debug_logf("shadow_lod_initializer_init: a hole needs the four extents and HoleFront, HoleBack, HoleLeft "
                   "and HoleRight; drawn whole\n");
    // Takes effect only together with the four extents; shadow_lod_new otherwise puts the quad at
    // height 0.
    parser_var_get_float(&p_slod_init->HeightOffset, p_init_var, "HeightOffset");

    ParserVar* p_projection = parser_var_find_member_of_type(p_init_var, "SHADOW_PROJECTION");
    if (p_projection != nullptr) {
        // Only the presence of the projection is kept; none of its members are read here.
        p_slod_init->mbProjection = true;
        parser_var_set_used(p_projection);
    }
    ParserVar* p_raster = parser_var_find_member_of_type(p_init_var, "SHADOW_DYNAMIC_RASTER");
    if (p_raster != nullptr) {
        p_slod_init->mpDynamicRaster = shadow_dynamic_raster_initializer_new();
        if (p_slod_init->mpDynamicRaster != nullptr) {
            shadow_dynamic_raster_initializer_init(p_slod_init->mpDynamicRaster, p_raster);
        }
    }
    ParserVar* p_model = parser_var_find_member_of_type(p_init_var, "GRAPHICS_MODEL_INIT");
    if (p_model != nullptr) {
        // Set before the table is asked, so it tells that the data named a model even if
        // mpModelInit ends up as none.
        p_slod_init->mbModelInitGiven = true;
        p_slod_init->mpModelInit = graphics_model_init_table_share(p_model);
    }
    parser_var_report_unused(p_init_var);
}
