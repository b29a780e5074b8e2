// The state machine every game object runs: entering states with a blend
// from the saved pose, the per-frame step with the translation, and the
// end-of-animation rule.
#include <cstring>

#include "foundation/debug.h"
#include "graphics/scene/game_object.h"
#include "graphics/render/graphics_object.h"
#include "graphics/scene/object_state.h"

// The variation's animations go to the graphics object and the player.
static void state_machine_start_variation(GameObject* p_gob, STATE* p_state)
{
    // Runs only inside the test in game_object_enter_state for a graphics object and at least one
    // variation, so neither is checked again here.
    GameObjectStateBlock* p_block = &p_gob->mState;
    int variation = state_pick_variation(p_state);
    ANIM_SET* p_anim_set = state_get_anim_set(p_state, variation);
    p_block->mCurrentVariation = variation;
    p_block->mpCurrentAnimSet = p_anim_set;
    // The block already holds the null set by now. The graphics object and the player keep the
    // animation they had, and game_object_enter_state tests for the null afterwards.
    if (p_anim_set == nullptr) return;
    if (p_anim_set->mpAnim != nullptr) {
        graphics_object_set_anim(p_gob->mpGraphicsObject, p_anim_set->mpAnim, p_anim_set->mpBlendAnim != nullptr);
    }
    anim_player_set_anim(&p_block->mAnimPlayer, p_anim_set->mpAnim);
}

// The graphics object's threads at the player's time, then animated.
static void state_machine_pose(GameObject* p_gob)
{
    // The player's clock is the master: its time is copied to the graphics object first, so that
    // the pose then made belongs to this step.
    GameObjectStateBlock* p_block = &p_gob->mState;
    graphics_object_set_anim_time(p_gob->mpGraphicsObject, p_block->mAnimPlayer.mTime);
    graphics_object_animate(p_gob->mpGraphicsObject);
}

// Works down the tree of children before it touches the object itself: each child goes through
// game_object_set_state, which looks in the child's own list and comes back here. With a state of
// its own the object returns true whatever the children did; without one, the result says whether
// a child took the name.
bool game_object_enter_state(GameObject* p_gob, STATE* p_state, const char* p_state_name, float blend_time,
                             bool b_restart)
{
    ASSERT_OR_RETURN(p_gob != NULL, false);
    const char* p_child_state = p_state_name;
    if (p_state != nullptr) p_child_state = p_state->mbSubStateGiven ? p_state->SubStateName : p_state->Name;
    bool b_child_took = false;
    if (p_child_state != nullptr) {
        for (GameObject* p_child = p_gob->mpChildren; p_child != nullptr; p_child = p_child->mpNext) {
            // The call stands left of the || so that each child is asked; the other way round, the
            // first success would cut off the rest. Reporting is off because a child may well lack
            // the state.
            b_child_took = game_object_set_state(p_child, p_child_state, blend_time, false) || b_child_took;
        }
    }
    // The object's own state block is left as it was, so its current state runs on.
    if (p_state == nullptr) return b_child_took;

    GameObjectStateBlock* p_block = &p_gob->mState;
    STATE* p_previous = p_block->mpCurrentState;
    p_block->mpPreviousState = p_previous;
    p_block->mpCurrentState = p_state;
    // Asking for the running state again keeps its time, blend and animation. The children have
    // been asked by now, and mpPreviousState equals mpCurrentState.
    if (p_state == p_previous && !b_restart) return true;

    // The new base is where the object stands now, the translation of the
    // state it leaves included up to this very step (the world matrix is
    // only placed after the step).
    Mat4 world;
    // Must come before mTranslationOffset is overwritten below, or the shift of the state being
    // left would be lost from the new base.
    game_object_current_world(p_gob, &world);
    p_gob->mWorldMatrix = world;
    p_gob->mBaseMatrix = world;
    p_block->mbAnimDone = false;
    p_block->mStateTime = 0.f;
    p_block->mTranslationOffset = p_state->mbTranslation ? p_state->TranslationStartPos : Vec4{ 0.f, 0.f, 0.f, 1.f };

    GraphicsObject* p_grob = p_gob->mpGraphicsObject;
    if (p_grob != nullptr && p_state->mNumAnimVariations > 0) {
        bool b_blend = p_previous != nullptr && blend_time >= STATE_MIN_BLEND_TIME;
        // The old pose has to be saved before the new variation replaces the animation. The first
        // state an object enters has no earlier pose, hence the test of p_previous.
        if (b_blend) graphics_object_save_pose(p_grob);
        graphics_object_set_blend(p_grob, 0.f);
        state_machine_start_variation(p_gob, p_state);
        p_block->mbBlending = false;
        if (b_blend) {
            p_block->mBlendTime = blend_time;
            // One frame is taken off in advance, so the new animation already shows a little on
            // entry. A blend of 0.25 s leaves 0.2333 s and a fraction of 0.933 for the saved pose.
            p_block->mBlendTimeLeft = blend_time - STATE_MIN_BLEND_TIME;
            p_block->mBlendFraction = p_block->mBlendTimeLeft / blend_time;
            graphics_object_set_blend(p_grob, p_block->mBlendFraction);
            p_block->mbBlending = true;
        }
        ANIM_SET* p_anim_set = p_block->mpCurrentAnimSet;
        bool b_blend_anim = p_anim_set != nullptr && p_anim_set->mpBlendAnim != nullptr;
        graphics_object_set_anim_time(p_grob, p_block->mAnimPlayer.mTime);
        graphics_object_set_anim_weights(p_grob, b_blend_anim ? p_block->mBlendAnimFraction : 0.f);
        graphics_object_animate(p_grob);
    } else {
        // Without a set, the step finds no SpeedMult and runs the player at plain dt.
        p_block->mpCurrentAnimSet = nullptr;
    }
    // Comes after the variation has gone to the player, so that the state's Loop has the last
    // word.
    if (p_state->mbLoopGiven) anim_player_set_loop(&p_block->mAnimPlayer, p_state->Loop);
    return true;
}

// A name missing from the object's own list still goes on with a null state, since a child may
// know it. Only the outermost call can log, as the calls for the children pass b_report as false.
bool game_object_set_state(GameObject* p_gob, const char* p_state_name, float blend_time, bool b_report)
{
    ASSERT_OR_RETURN(p_gob != NULL, false);
    if (p_state_name == nullptr) return false;
    STATE* p_state = state_find(p_gob->mpStates, p_state_name);
    bool b_ok = game_object_enter_state(p_gob, p_state, p_state_name, blend_time, false);
    if (!b_ok && b_report) debug_logf("GameObject: %s :unable to set state: %s\n", p_gob->mName, p_state_name);
    return b_ok;
}

bool game_object_in_state(const GameObject* p_gob, const char* p_state_name)
{
    ASSERT_OR_RETURN(p_gob != NULL, false);
    if (p_state_name == nullptr || p_gob->mState.mpCurrentState == nullptr) return false;
    // A state recorded as "Idle" can be set with "idle", but only "Idle" matches here.
    return strcmp(p_gob->mState.mpCurrentState->Name, p_state_name) == 0;
}

// The order of the steps matters: step 5 reads the end flag left by the player in step 1 and
// mbTranslating from step 4, and step 6 poses whatever state step 5 left current.
void game_object_state_step(GameObject* p_gob, float dt)
{
    ASSERT_OR_RETURN(p_gob != NULL);
    GameObjectStateBlock* p_block = &p_gob->mState;
    STATE* p_state = p_block->mpCurrentState;
    if (p_state == nullptr) return;
    GraphicsObject* p_grob = p_gob->mpGraphicsObject;

    // 1. The player, at the animation's speed.
    const Animation* p_anim = p_block->mpCurrentAnimSet != nullptr ? p_block->mpCurrentAnimSet->mpAnim : nullptr;
    float step = dt;
    if (p_anim != nullptr) {
        // SpeedMult scales the player alone. With dt 0.02 and a SpeedMult of 1.5 the animation
        // gains 0.03 s, while the blend and the state time use 0.02.
        step = dt * p_anim->SpeedMult;
        if (p_anim->SpeedMult < 0.f) debug_printf("%s has scale %f \n", p_anim->Filename, (double)p_anim->SpeedMult);
    }
    anim_player_animate(&p_block->mAnimPlayer, step);

    // 2. The blend from the saved pose falls to 0 over the blend time.
    if (p_block->mbBlending) {
        // Carrying on the 0.25 s blend: a dt of 0.05 takes 0.2333 down to 0.1833, a fraction of
        // 0.733.
        p_block->mBlendTimeLeft -= dt;
        p_block->mBlendFraction = p_block->mBlendTime > 0.f ? p_block->mBlendTimeLeft / p_block->mBlendTime : 0.f;
        if (p_block->mBlendTimeLeft <= 0.f) {
            // The last step usually overshoots zero, and a negative weight must not reach the
            // graphics object.
            p_block->mBlendFraction = 0.f;
            p_block->mbBlending = false;
        }
    } else {
        p_block->mBlendFraction = 0.f;
    }
    if (p_grob != nullptr) graphics_object_set_blend(p_grob, p_block->mBlendFraction);

    // 3. and 4. State time and the straight-line translation; a translation
    // of no duration is over at once.
    p_block->mStateTime += dt;
    if (p_state->mbTranslation) {
        float x = p_state->TranslationDuration > 0.f ? p_block->mStateTime / p_state->TranslationDuration : 1.f;
        // Written as a negation so that a NaN also ends the translation. With a duration of 2 s, a
        // state time of 0.5 gives x = 0.25; from 2 s on, x stays 1 and the offset rests at
        // TranslationEndPos.
        if (!(x < 1.f)) {
            x = 1.f;
            p_block->mbTranslating = false;
        } else {
            p_block->mbTranslating = true;
        }
        lerp3(&p_block->mTranslationOffset, &p_state->TranslationStartPos, &p_state->TranslationEndPos, x);
    } else {
        p_block->mTranslationOffset = Vec4{ 0.f, 0.f, 0.f, 1.f };
        p_block->mbTranslating = false;
    }

    // 5. The end of the animation, once no translation runs: the next state,
    // or a fresh variation of this one.
    if (p_block->mAnimPlayer.mbEndedThisStep && !p_block->mbTranslating) {
        p_block->mbAnimDone = true;
        if (p_state->mbNextStateGiven) {
            float blend = p_state->mbNextStateTransitionTimeGiven ? p_state->NextStateTransitionTime
                                                                  : STATE_DEFAULT_NEXT_TRANSITION_TIME;
            game_object_set_state(p_gob, p_state->NextStateName, blend, true);
        } else if (p_grob != nullptr && p_state->mNumAnimVariations > 0) {
            // The state itself goes on: no blend is started, and the state time, base matrix and
            // translation are not reset.
            int variation = state_pick_variation(p_state);
            ANIM_SET* p_anim_set = state_get_anim_set(p_state, variation);
            if (p_anim_set != nullptr) {
                p_block->mCurrentVariation = variation;
                p_block->mpCurrentAnimSet = p_anim_set;
                if (p_anim_set->mpAnim != nullptr) {
                    graphics_object_set_anim(p_grob, p_anim_set->mpAnim, p_anim_set->mpBlendAnim != nullptr);
                }
                anim_player_switch_anim(&p_block->mAnimPlayer, p_anim_set->mpAnim);
            }
        }
    }

    // 6. The pose at the player's time (of the state now current).
    p_state = p_block->mpCurrentState;
    if (p_grob != nullptr && p_state != nullptr && p_state->mNumAnimVariations > 0) state_machine_pose(p_gob);
}
