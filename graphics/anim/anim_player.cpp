// The animation player: a clock over one animation.
#include <cmath>
#include <cstring>

#include "foundation/debug.h"
#include "graphics/anim/anim.h"

// Where a held (non-looping) player stands once it has reached its end.
static const float ANIM_PLAYER_HOLD_BEFORE_END = 0.001f;

void anim_player_init(AnimPlayer* p_player)
{
    ASSERT(p_player != NULL);
    if (p_player != nullptr) memset(p_player, 0, sizeof *p_player);
}

void anim_player_animate(AnimPlayer* p_player, float dt)
{
    ASSERT_OR_RETURN(p_player != NULL);
    // The early return leaves the flags alone too, so mbEndedThisStep keeps the value of the last
    // step that ran.
    if (p_player->mpAnimation == nullptr || p_player->mbPaused) return;
    if (dt < 0.f) {
        debug_printf("anim_player_animate: Negative times not supported yet: dt: %f\n", (double)dt);
        return;
    }
    float duration = p_player->mpAnimation->mDuration;
    p_player->mTime += dt;
    if (p_player->mTime >= duration) {
        // Stays set over later steps until anim_player_set_time clears it, while mbEndedThisStep
        // drops at the next step that stays short of the end.
        p_player->mbHasEnded = true;
        p_player->mbEndedThisStep = true;
        // With a duration of 2.0, a time of 1.9 and a dt of 0.3, the time becomes 2.2 and the
        // overflow 0.2; a looping player goes on from 0.2, another is held at 1.999.
        p_player->mOverflow = p_player->mTime - duration;
        if (p_player->mbLoops) {
            // One subtraction only: a dt longer than the animation can leave the time beyond the
            // duration, and the next step then counts as an end again.
            p_player->mTime -= duration;
        } else {
            p_player->mTime = duration - ANIM_PLAYER_HOLD_BEFORE_END;
        }
    } else {
        p_player->mbEndedThisStep = false;
    }
}

void anim_player_set_time(AnimPlayer* p_player, float time)
{
    ASSERT(p_player != NULL);
    ASSERT(time >= 0.f);
    if (p_player == nullptr || p_player->mpAnimation == nullptr) return;
    if (!(time >= 0.f)) time = 0.f;  // negative or not a number
    float duration = p_player->mpAnimation->mDuration;
    if (p_player->mbLoops) {
        p_player->mbHasEnded = false;
        p_player->mbEndedThisStep = false;
        if (time > duration) {
            // Wrapped into (0, duration]: the remainder of the division, the
            // duration itself where the time is a whole number of durations.
            // A sequence of no length cannot be wrapped and stands at 0.
            if (duration > 0.f) {
                // With a duration of 2, a time of 5 becomes 1, while a time of 4 leaves no
                // remainder and becomes 2.
                float rest = fmodf(time, duration);
                time = rest > 0.f ? rest : duration;
            } else {
                time = 0.f;
            }
            p_player->mbHasEnded = true;
            p_player->mbEndedThisStep = true;
        }
        p_player->mTime = time;
        p_player->mOverflow = time;
    } else if (time > duration) {
        p_player->mOverflow = time - duration;
        p_player->mTime = duration - ANIM_PLAYER_HOLD_BEFORE_END;
        p_player->mbHasEnded = true;
        p_player->mbEndedThisStep = true;
    } else {
        p_player->mOverflow = 0.f;
        // A time equal to the duration also lands here and does not count as an end; the next
        // anim_player_animate reports it, since that compares with >=.
        p_player->mTime = time;
        p_player->mbHasEnded = false;
        p_player->mbEndedThisStep = false;
    }
}

void anim_player_set_anim(AnimPlayer* p_player, Animation* p_anim)
{
    ASSERT_OR_RETURN(p_player != NULL);
    p_player->mpAnimation = p_anim;
    // Set before the time, because anim_player_set_time chooses between wrapping and holding by
    // this flag.
    p_player->mbLoops = p_anim != nullptr && p_anim->mbLoops;
    // Without an animation this call changes nothing, so the overflow is kept for the next
    // animation that is set.
    anim_player_set_time(p_player, p_player->mOverflow);
}

void anim_player_switch_anim(AnimPlayer* p_player, Animation* p_anim)
{
    ASSERT(p_player != NULL);
    // The time is not checked against the new duration here; that happens at the next advance or
    // time setting.
    if (p_player != nullptr) p_player->mpAnimation = p_anim;
}

void anim_player_set_loop(AnimPlayer* p_player, bool b_loops)
{
    ASSERT(p_player != NULL);
    if (p_player != nullptr) p_player->mbLoops = b_loops;
}
