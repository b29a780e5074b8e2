// GRAPHICS_MODEL_INIT: the shape file of a level of detail, loaded once, its
// measure and cost, and the animation sequences bound to it.
#include <cstdio>
#include <cstring>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "foundation/parser.h"
#include "graphics/anim/anim.h"
#include "graphics/render/graphics_model.h"
#include "graphics/2d/record_text.h"
#include "platform/engine/res_manager.h"
#include "platform/engine/ts_shape.h"

// Loads a shape through the resource manager, stores its counts and cost, and ties animations to
// sequences inside that shape. graphics_model_initializer_init reads the record and passes its
// names to graphics_model_initializer_load_shape, which holds the resource in mpShapeRes and then
// measures it. Later calls reach the shape through graphics_model_initializer_get_shape and must
// cope with null, because a failed load still leaves a usable initialiser. Animations are bound
// after the load and before models use the initialiser, since an import adds sequences to the
// shape itself.
enum { GRAPHICS_MODEL_FULL_PATH_SIZE = GRAPHICS_MODEL_PATH_SIZE + GRAPHICS_MODEL_FILENAME_SIZE };

struct OrientTypeName {
    const char* mpName;
    int mType;
};

static const OrientTypeName sOrientTypes[] = {
    { "NORMAL", ORIENT_NORMAL },
    { "MATCH_CAMERA", ORIENT_MATCH_CAMERA },
    { "LOOK_AT_CAMERA", ORIENT_LOOK_AT_CAMERA },
    { "PIVOT_AT_CAMERA", ORIENT_PIVOT_AT_CAMERA },
};

void graphics_model_register_types(void)
{
    parser_type_register_list("GRAPHICS_MODEL_INIT");
}

GRAPHICS_MODEL_INIT* graphics_model_initializer_new(void)
{
    GRAPHICS_MODEL_INIT* p_model_init = MEM_NEW(GRAPHICS_MODEL_INIT);
    // OrientType has a value even if the record is never read.
    if (p_model_init != nullptr) p_model_init->OrientType = ORIENT_NORMAL;
    return p_model_init;
}

void graphics_model_initializer_delete(GRAPHICS_MODEL_INIT* p_model_init)
{
    ASSERT_OR_RETURN(p_model_init != NULL);
    // The count must have reached zero, because models reach the initialiser through a plain
    // pointer that the free below would leave dangling.
    ASSERT(p_model_init->mRefCount == 0);
    res_release(p_model_init->mpShapeRes);
    p_model_init->mpShapeRes = nullptr;
    MEM_FREE(p_model_init);
}

TSShape* graphics_model_initializer_get_shape(const GRAPHICS_MODEL_INIT* p_model_init)
{
    if (p_model_init == nullptr || p_model_init->mpShapeRes == nullptr) return nullptr;
    // The cast relies on graphics_model_initializer_load_shape, which refuses resources from other
    // loaders. The pointer is borrowed and lasts only as long as the hold in mpShapeRes.
    return (TSShape*)res_get_object(p_model_init->mpShapeRes);
}

// Copies the figures into the initialiser so that level-of-detail selection can read mCost
// directly instead of going through the shape for every draw.
static void graphics_model_initializer_measure(GRAPHICS_MODEL_INIT* p_model_init)
{
    TSShapeStats stats;
    ts_shape_get_stats(graphics_model_initializer_get_shape(p_model_init), &stats);
    p_model_init->mNumObjects = stats.mObjects;
    p_model_init->mNumMeshes = stats.mMeshes;
    p_model_init->mNumVertices = stats.mVertices;
    p_model_init->mNumStrips = stats.mStrips;
    p_model_init->mNumTriangles = stats.mTriangles;
    p_model_init->mNumBones = stats.mBones;
    p_model_init->mNumWeights = stats.mWeights;
    p_model_init->mCost = ts_shape_cost(&stats);
}

bool graphics_model_initializer_load_shape(GRAPHICS_MODEL_INIT* p_model_init, const char* p_path,
                                           const char* p_filename)
{
    ASSERT_OR_RETURN(p_model_init != NULL, false);
    // The old shape is given up before the new one is tried, so a failed load leaves the
    // initialiser with no shape rather than with the previous one.
    res_release(p_model_init->mpShapeRes);
    p_model_init->mpShapeRes = nullptr;
    // Sized for a path and a file name that each fill their own buffer.
    char full[GRAPHICS_MODEL_FULL_PATH_SIZE];
    record_text_join(full, p_path, p_filename, "GRAPHICS_MODEL_INIT shape file");
    ResourceObject* p_res = res_load(full);
    // Only the shape loader's objects are shapes: a picture or sound named as
    // a shape file is refused here rather than read as one.
    if (p_res != nullptr && p_res->mpLoader != res_find_loader("shape.dts")) {
        res_release(p_res);
        p_res = nullptr;
    }
    if (p_res == nullptr || res_get_object(p_res) == nullptr) {
        res_release(p_res);
        record_text_copy(p_model_init->mLoadedName, "none", "GRAPHICS_MODEL_INIT loaded name");
        debug_logf("unable to load shape file: %s\n", full);
    } else {
        // The hold gained from res_load passes to the initialiser and is given back by the next
        // load, a new init or the delete.
        p_model_init->mpShapeRes = p_res;
        record_text_copy(p_model_init->mLoadedName, p_filename, "GRAPHICS_MODEL_INIT loaded name");
    }
    graphics_model_initializer_measure(p_model_init);
    return p_model_init->mpShapeRes != nullptr;
}

void graphics_model_initializer_init(GRAPHICS_MODEL_INIT* p_model_init, ParserVar* p_init_var)
{
    ASSERT_OR_RETURN(p_model_init != NULL);
    ASSERT_OR_RETURN(p_init_var != NULL);
    // The hold must be released before the memset, which would wipe the only pointer to it.
    res_release(p_model_init->mpShapeRes);
    // The count belongs to the models already using this initialiser, so it survives the wipe;
    // reading a record again must not make it look unused.
    int ref_count = p_model_init->mRefCount;
    memset(p_model_init, 0, sizeof *p_model_init);
    p_model_init->mRefCount = ref_count;
    p_model_init->OrientType = ORIENT_NORMAL;
    parser_var_get_path(p_model_init->Path, p_init_var, "Path");
    parser_var_get_string(p_model_init->Filename, p_init_var, "Filename");
    graphics_model_initializer_load_shape(p_model_init, p_model_init->Path, p_model_init->Filename);

    char orient[32] = "NORMAL";
    if (parser_var_get_string(orient, p_init_var, "OrientType")) {
        bool b_known = false;
        for (const OrientTypeName& entry : sOrientTypes) {
            if (strcmp(orient, entry.mpName) == 0) {
                p_model_init->OrientType = entry.mType;
                b_known = true;
            }
        }
        // An unknown name is reported and OrientType stays ORIENT_NORMAL, so the record remains
        // usable.
        if (!b_known) {
            parser_var_error(p_init_var,
                             "Illegal OrientType string: %s\nExpecting: NORMAL, MATCH_CAMERA, PIVOT_AT_CAMERA, "
                             "LOOK_AT_CAMERA",
                             orient);
        }
    }
}

int graphics_model_initializer_find_sequence(const GRAPHICS_MODEL_INIT* p_model_init, const char* p_name)
{
    TSShape* p_shape = graphics_model_initializer_get_shape(p_model_init);
    // A missing shape gives the same -1 as a missing sequence, so callers can't tell the two apart
    // from the result.
    if (p_shape == nullptr || p_name == nullptr) return -1;
    return ts_shape_find_sequence(p_shape, p_name);
}

void graphics_model_initializer_bind_anim(GRAPHICS_MODEL_INIT* p_model_init, Animation* p_anim)
{
    ASSERT_OR_RETURN(p_model_init != NULL);
    ASSERT_OR_RETURN(p_anim != NULL);
    // This only warns: the import below still runs while models are in use.
    if (p_model_init->mRefCount > 0) WARNING("Engine bug: cannot load anims after using model");
    graphics_model_initializer_import_anim(p_model_init, p_anim);
}

// Looks for a sequence under the animation's Filename and opens the file only when there is none,
// so binding a second animation of that name just copies the figures again. On each early return
// the animation's duration, loop flag and mbLoaded keep their earlier values.
void graphics_model_initializer_import_anim(GRAPHICS_MODEL_INIT* p_model_init, Animation* p_anim)
{
    ASSERT_OR_RETURN(p_model_init != NULL);
    ASSERT_OR_RETURN(p_anim != NULL);
    TSShape* p_shape = graphics_model_initializer_get_shape(p_model_init);
    if (p_shape == nullptr) {
        WARNING("cannot load anim without a shape");
        return;
    }
    int sequence = ts_shape_find_sequence(p_shape, p_anim->Filename);
    if (sequence < 0) {
        char full[ANIM_PATH_SIZE + ANIM_FILENAME_SIZE];
        record_text_join(full, p_anim->Path, p_anim->Filename, "ANIM_INIT sequence file");
        ResStream* p_stream = res_open_stream(full);
        if (p_stream == nullptr) {
            debug_logf("unable to load anim: %s\n", full);
            return;
        }
        // Remembered so that the import can be judged by whether the shape's sequence count grew.
        int before = p_shape->mSequenceCount;
        ts_shape_import_sequences(p_shape, p_stream, p_anim->Filename);
        res_close_stream(p_stream);
        // A file that added nothing leaves the animation unbound rather than
        // taking some other sequence of the shape.
        if (p_shape->mSequenceCount <= before) {
            debug_logf("unable to load anim: %s: no sequence for this shape\n", full);
            return;
        }
        // The last sequence added is the one bound. If the shape had 4 and the file adds 3, the
        // count becomes 7 and index 6 is used; 4 and 5 stay in the shape.
        sequence = p_shape->mSequenceCount - 1;
    }
    // Taken only after the import, since adding sequences can change mpSequences.
    const TSSequence* p_sequence = &p_shape->mpSequences[sequence];
    p_anim->mDuration = p_sequence->mDuration;
    p_anim->mbLoops = p_sequence->mbCyclic;
    p_anim->mbLoaded = true;
}
