// Game objects: built from their kind, placed, stepped, attached to their
// parents and drawn.
#include "graphics/scene/game_object.h"

#include <cstring>

#include "foundation/debug.h"
#include "foundation/intrusive_list.h"
#include "foundation/debug_mem.h"
#include "foundation/parser.h"
#include "graphics/render/graphics_object.h"
#include "graphics/2d/record_text.h"
#include "graphics/scene/shadow_object.h"

// Builds game objects from shared kinds, gives them a placement and a state, and carries both down
// the tree of children. An object counts itself on its kind when built and gives that count back
// when deleted, which decides when an orphaned kind can go. Each step, game_object_update advances
// the states first, then game_object_update_attachments turns the resulting translation offsets
// into world matrices, and drawing reads those. Hidden objects drop out of stepping, attachment
// and drawing together with their children.
static int sGameObjectSerial = 0;
// Raised in game_object_new and lowered in game_object_delete, so children count as well as the
// objects that hold them.
static int sGameObjectLiveCount = 0;
// Objects being built inside one another: bounds a kind graph that a
// program put together with a loop in it.
static int sGameObjectInitDepth = 0;

GameObject* game_object_new(void)
{
    GameObject* p_gob = MEM_NEW(GameObject);
    if (p_gob != nullptr) sGameObjectLiveCount++;
    return p_gob;
}

int game_object_get_live_count(void) { return sGameObjectLiveCount; }

// Expects an object fresh from game_object_new: mpChildren, mpNext and the two owned pointers are
// read or left as they stand when the kind gives nothing for them, so they must already be null.
void game_object_init(GameObject* p_gob, GAME_OBJECT_INIT* p_gob_init)
{
    ASSERT_OR_RETURN(p_gob != NULL);
    ASSERT_OR_RETURN(p_gob_init != NULL);
    // Incremented before use, so the first object gets 1. A parent takes its number before its
    // children are built and so has a lower one than they do.
    p_gob->mId = ++sGameObjectSerial;
    p_gob->mClassBits = GAME_OBJECT_CLASS_DEFAULT;
    p_gob->mpInitializer = p_gob_init;
    // Children pass through here too, so a kind is held once for every object built on it, at
    // whatever depth.
    p_gob_init->mRefCount++;
    record_text_copy(p_gob->mName, p_gob_init->Name, "GameObject name");
    mat4_identity(&p_gob->mWorldMatrix);
    mat4_identity(&p_gob->mBaseMatrix);

    if (p_gob_init->mpGraphicsInit != nullptr) {
        p_gob->mpGraphicsObject = graphics_object_new();
        if (p_gob->mpGraphicsObject != nullptr) graphics_object_init(p_gob->mpGraphicsObject, p_gob_init->mpGraphicsInit);
    }
    // The shadow is sized by the graphics object's first model; without one
    // it has nothing to be built on.
    if (p_gob_init->mpShadowInit != nullptr && p_gob->mpGraphicsObject != nullptr &&
        p_gob->mpGraphicsObject->mpLodList != nullptr) {
        p_gob->mpShadowObject = shadow_object_new();
        if (p_gob->mpShadowObject != nullptr) {
            shadow_object_init(p_gob->mpShadowObject, p_gob_init->mpShadowInit, p_gob->mpGraphicsObject->mpLodList);
        }
    }
    p_gob->ParentBoneIndex = p_gob_init->ParentBoneIndex;
    p_gob->mbParentBoneIndexGiven = p_gob_init->mbParentBoneIndexGiven;
    p_gob->mpStates = p_gob_init->mpStates;
    // The state block starts empty with no current state; game_object_place at the end of this
    // function sets the first one if the kind has states.
    memset(&p_gob->mState, 0, sizeof p_gob->mState);
    anim_player_init(&p_gob->mState.mAnimPlayer);

    // The top object runs at depth 0 and level n at depth n. With a limit of 16, objects at level
    // 16 are still built, but their own children are left out and logged.
    if (sGameObjectInitDepth < GAME_OBJECT_CHILD_DEPTH_MAX) {
        sGameObjectInitDepth++;
        for (GameObjectInitEntry* p_entry = p_gob_init->mpChildren; p_entry != nullptr; p_entry = p_entry->mpNext) {
            GameObject* p_child = game_object_new();
            if (p_child == nullptr) continue;
            game_object_init(p_child, p_entry->mpInit);
            // The kind's list was also filled from the front, so pushing again restores reading
            // order: children read as A, B stand as B, A in the kind and as A, B in the object.
            game_object_list_add(&p_gob->mpChildren, p_child);
        }
        sGameObjectInitDepth--;
    } else if (p_gob_init->mpChildren != nullptr) {
        debug_logf("game_object_init: %s: children nested deeper than %d left out\n", p_gob->mName,
                   (int)GAME_OBJECT_CHILD_DEPTH_MAX);
    }
    // Puts the object and its children at the identity and tries "Idle", so an object is usable
    // even if its creator never places it.
    game_object_place(p_gob, nullptr, nullptr, nullptr);
}

GameObject* game_object_instantiate(ParserVar* p_init_var)
{
    ASSERT_OR_RETURN(p_init_var != NULL, nullptr);
    ParserVar* p_kind_var = parser_var_find_member_of_type(p_init_var, "GAME_OBJECT_INIT");
    GAME_OBJECT_INIT* p_gob_init = nullptr;
    if (p_kind_var != nullptr) {
        // The table is asked first so that objects naming the same kind share it. A miss builds
        // from the defining variable rather than the alias that was named.
        p_gob_init = game_object_initializer_table_find(p_kind_var);
        if (p_gob_init == nullptr) p_gob_init = game_object_initializer_build(record_var_defining(p_kind_var));
    }
    if (p_gob_init == nullptr) {
        ERROR_REPORT("something messed up trying to instanciate play object");
        return nullptr;
    }
    GameObject* p_gob = game_object_new();
    if (p_gob == nullptr) return nullptr;
    game_object_init(p_gob, p_gob_init);

    // The variable's own name stands as the default, and a "Name" member then replaces it.
    record_text_copy(p_gob->mName, p_init_var->mName, "GAME_OBJECT Name");
    parser_var_get_string(p_gob->mName, p_init_var, "Name");
    Vec4 rot = { 0.f, 0.f, 0.f, 0.f };
    Vec4 pos = { 0.f, 0.f, 0.f, 1.f };
    parser_var_get_vector(&rot, p_init_var, "Rot");
    // Rot is written in degrees while game_object_place wants radians: 90 becomes about 1.5708.
    scale3(&rot, &rot, GAME_OBJECT_DEG_TO_RAD);
    parser_var_get_vector(&pos, p_init_var, "Pos");
    // Whatever fourth component the text gave, Pos is a point, so its w is put back to 1.
    pos.mW = 1.f;
    char start_state[STATE_NAME_SIZE] = "";
    bool b_start = parser_var_get_string(start_state, p_init_var, "StartState") != 0;
    // Second placement after the one in game_object_init; this one reports a start state that
    // cannot be set, because the name came from the data.
    game_object_place(p_gob, &pos, &rot, b_start ? start_state : nullptr);
    parser_var_report_unused(p_init_var);
    return p_gob;
}

void game_object_delete(GameObject* p_gob)
{
    ASSERT_OR_RETURN(p_gob != NULL);
    ASSERT(p_gob->mpNext == NULL);
    if (p_gob->mpNext != nullptr) return;  // still in a list: freeing it would break the list
    // Kept in a local because the kind is looked at again after the object itself has been freed.
    GAME_OBJECT_INIT* p_gob_init = p_gob->mpInitializer;
    if (p_gob_init != nullptr) p_gob_init->mRefCount--;
    sGameObjectLiveCount--;
    while (p_gob->mpChildren != nullptr) game_object_delete(game_object_list_pop(&p_gob->mpChildren));
    // The shadow was set up from the graphics object's model list, so it goes before the graphics
    // object.
    if (p_gob->mpShadowObject != nullptr) shadow_object_delete(p_gob->mpShadowObject);
    if (p_gob->mpGraphicsObject != nullptr) graphics_object_delete(p_gob->mpGraphicsObject);
    MEM_FREE(p_gob);
    // A kind whose table was emptied under it goes with its last object.
    if (p_gob_init != nullptr && p_gob_init->mbOrphaned && p_gob_init->mRefCount <= 0) {
        // The count is brought to exactly 0 because game_object_initializer_delete asserts it.
        p_gob_init->mRefCount = 0;
        game_object_initializer_delete(p_gob_init);
    }
}

void game_object_list_add(GameObject** pp_head, GameObject* p_gob)
{
    ASSERT_OR_RETURN(pp_head != NULL);
    ASSERT_OR_RETURN(p_gob != NULL);
    // Links through mpNext, so an object can stand in one list at a time: a parent's children, a
    // scene's list or a caller's.
    intrusive_list_push(pp_head, p_gob);
}

GameObject* game_object_list_pop(GameObject** pp_head)
{
    ASSERT_OR_RETURN(pp_head != NULL, nullptr);
    return intrusive_list_pop(pp_head);
}

void game_object_place(GameObject* p_gob, const Vec4* p_pos, const Vec4* p_rot, const char* p_start_state)
{
    ASSERT_OR_RETURN(p_gob != NULL);
    // Children are visited first so that each gets its visibility and state reset; their matrices
    // are then set again by the parent's game_object_set_matrix below.
    for (GameObject* p_child = p_gob->mpChildren; p_child != nullptr; p_child = p_child->mpNext) {
        game_object_place(p_child, p_pos, p_rot, p_start_state);
    }
    Mat4 mat;
    mat4_identity(&mat);
    if (p_rot != nullptr) mat4_from_euler(&mat, p_rot);
    if (p_pos != nullptr) mat.mPos = Vec4{ p_pos->mX, p_pos->mY, p_pos->mZ, 1.f };
    // With neither position nor rotation this is the identity. The w of the position is written as
    // 1 whatever the caller passed.
    game_object_set_matrix(p_gob, &mat);
    p_gob->mbVisible = true;
    // Placing an object clears every reason for hiding it, so a caller that wants it hidden must
    // hide it afterwards.
    p_gob->mHideMask = 0;
    if (p_gob->mpStates != nullptr) {
        game_object_set_state(p_gob, p_start_state != nullptr ? p_start_state : "Idle", 0.f, p_start_state != nullptr);
    }
}

// The shadow follows the graphics object's transform, standing at its
// visual centre (the object's world matrix when it has no graphics).
static void game_object_place_shadow(GameObject* p_gob)
{
    if (p_gob->mpShadowObject == nullptr) return;
    if (p_gob->mpGraphicsObject == nullptr) {
        shadow_object_set_matrix(p_gob->mpShadowObject, &p_gob->mWorldMatrix);
        return;
    }
    Mat4 mat = p_gob->mpGraphicsObject->mTransform;
    mat.mPos = p_gob->mpGraphicsObject->mVisualCenter;
    mat.mPos.mW = 1.f;
    shadow_object_set_matrix(p_gob->mpShadowObject, &mat);
}

// Moves the whole subtree to one matrix: children receive the parent's world matrix unchanged,
// with no offset of their own.
void game_object_set_matrix(GameObject* p_gob, const Mat4* p_mat)
{
    ASSERT_OR_RETURN(p_gob != NULL);
    ASSERT_OR_RETURN(p_mat != NULL);
    p_gob->mBaseMatrix = *p_mat;
    p_gob->mWorldMatrix = *p_mat;
    // Must come before the shadow is placed, which reads mTransform and mVisualCenter from the
    // graphics object.
    if (p_gob->mpGraphicsObject != nullptr) graphics_object_set_matrix(p_gob->mpGraphicsObject, p_mat);
    game_object_place_shadow(p_gob);
    for (GameObject* p_child = p_gob->mpChildren; p_child != nullptr; p_child = p_child->mpNext) {
        game_object_set_matrix(p_child, &p_gob->mWorldMatrix);
    }
}

// A hidden object returns before its children are reached, so the states of the whole subtree
// stand still until it is shown.
void game_object_update(GameObject* p_gob, float dt)
{
    ASSERT_OR_RETURN(p_gob != NULL);
    if (!p_gob->mbVisible) return;
    for (GameObject* p_child = p_gob->mpChildren; p_child != nullptr; p_child = p_child->mpNext) {
        game_object_update(p_child, dt);
    }
    // The state's triggers are kept with it and carry no action.
    if (p_gob->mState.mpCurrentState != nullptr) game_object_state_step(p_gob, dt);
}

void game_object_current_world(const GameObject* p_gob, Mat4* p_out)
{
    ASSERT_OR_RETURN(p_gob != NULL);
    ASSERT_OR_RETURN(p_out != NULL);
    if (p_gob->mpGraphicsObject == nullptr) {
        *p_out = p_gob->mWorldMatrix;
        return;
    }
    Vec4 offset;
    // The offset is given in the object's own axes and turned into the world by the base. With an
    // unrotated base at (10, 0, 5), an offset of (0, 2, 0) gives (10, 2, 5).
    mat4_rotate_vector(&offset, &p_gob->mBaseMatrix, &p_gob->mState.mTranslationOffset);
    *p_out = p_gob->mBaseMatrix;
    add3(&p_out->mPos, &p_gob->mBaseMatrix.mPos, &offset);
}

void game_object_update_attachments(GameObject* p_gob)
{
    ASSERT_OR_RETURN(p_gob != NULL);
    if (!p_gob->mbVisible) return;
    if (p_gob->mpGraphicsObject != nullptr) {
        // Computed afresh from the base each time, so offsets do not pile up from one step to the
        // next.
        game_object_current_world(p_gob, &p_gob->mWorldMatrix);
        graphics_object_set_matrix(p_gob->mpGraphicsObject, &p_gob->mWorldMatrix);
        game_object_place_shadow(p_gob);
    }
    for (GameObject* p_child = p_gob->mpChildren; p_child != nullptr; p_child = p_child->mpNext) {
        // A child that names a parent bone keeps its own placement (the
        // index itself selects no bone).
        if (!p_child->mbParentBoneIndexGiven) p_child->mBaseMatrix = p_gob->mWorldMatrix;
        // Called after the parent's world matrix is final, since the child's base has just been
        // taken from it.
        game_object_update_attachments(p_child);
    }
}

void game_object_hide(GameObject* p_gob, int bits)
{
    ASSERT_OR_RETURN(p_gob != NULL);
    // Reasons add up: after hiding with 1 and with 2, showing with 1 leaves the mask at 2 and the
    // object hidden; showing with 2 brings it back.
    p_gob->mHideMask |= bits;
    p_gob->mbVisible = false;
}

void game_object_show(GameObject* p_gob, int bits)
{
    ASSERT_OR_RETURN(p_gob != NULL);
    p_gob->mHideMask &= ~bits;
    if (p_gob->mHideMask == 0) p_gob->mbVisible = true;
}

void game_object_draw(GameObject* p_gob, const GraphicsCamera* p_camera, int skip_mask)
{
    ASSERT_OR_RETURN(p_gob != NULL);
    // A match on any class bit skips the object and everything below it. A skip_mask of 1 leaves
    // out objects that still have the default class.
    if (!p_gob->mbVisible || (p_gob->mClassBits & skip_mask) != 0) return;
    if (p_gob->mpGraphicsObject != nullptr) graphics_object_draw(p_gob->mpGraphicsObject, p_camera, false);
    for (GameObject* p_child = p_gob->mpChildren; p_child != nullptr; p_child = p_child->mpNext) {
        if (p_child->mbVisible) game_object_draw(p_child, p_camera, skip_mask);
    }
}

void game_object_draw_shadow(GameObject* p_gob, const GraphicsCamera* p_camera, int skip_mask)
{
    ASSERT_OR_RETURN(p_gob != NULL);
    if (!p_gob->mbVisible || (p_gob->mClassBits & skip_mask) != 0) return;
    // Handles this object's own shadow and does not walk the children. The camera is needed for
    // the visibility test, so without one nothing is drawn.
    if (p_gob->mpShadowObject != nullptr && p_camera != nullptr &&
        shadow_object_visible(p_gob->mpShadowObject, p_camera)) {
        shadow_object_draw(p_gob->mpShadowObject, p_camera);
    }
}

void game_object_set_reflection(GameObject* p_gob, const Vec4* p_reflect)
{
    ASSERT_OR_RETURN(p_gob != NULL);
    if (p_gob->mpGraphicsObject != nullptr) graphics_object_set_reflection(p_gob->mpGraphicsObject, p_reflect);
    for (GameObject* p_child = p_gob->mpChildren; p_child != nullptr; p_child = p_child->mpNext) {
        // Hidden children are passed over and keep the reflection they had before.
        if (p_child->mbVisible) game_object_set_reflection(p_child, p_reflect);
    }
}

void game_object_set_shadow_height(GameObject* p_gob, float height)
{
    ASSERT_OR_RETURN(p_gob != NULL);
    if (p_gob->mpShadowObject != nullptr) shadow_object_set_height(p_gob->mpShadowObject, height);
    // Remembered even when the object has no shadow to pass it to.
    p_gob->mShadowHeight = height;
}
