/*
 * Runs animated picture elements whose states each have a picture, a sound and three keyframe
 * tracks. Loading fills the state blocks from a script and enters the first state; entering a
 * state starts its tracks and its sound. Update evaluates the tracks against the clock and moves
 * the element on when they have all ended. Draw only combines the values left by the last
 * evaluation with the element's own position, scale and colour, so without updates the picture
 * stands still. All elements share one table of sound calls.
 */
#include "game/ui/ui_element.h"

#include <cmath>
#include <cstring>

#include "foundation/debug.h"
#include "foundation/mono_clock.h"
#include "game/ui/ui_element_internal.h"
#include "graphics/2d/draw2d.h"
#include "graphics/2d/tex2d.h"

static const UiElementSoundOps sLibrarySoundOps = { sound_play, sound_stop };
static const UiElementSoundOps* spSoundOps = &sLibrarySoundOps;

// Keeps the pointer, not a copy, so a replacement table must stay valid for as long as it is
// installed. The change applies to all elements at once.
void ui_element_set_sound_ops(const UiElementSoundOps* p_ops)
{
    spSoundOps = p_ops != nullptr ? p_ops : &sLibrarySoundOps;
}

// Clearing the handle makes a second call harmless: the same handle is not stopped twice.
static void ui_element_stop_sound(UiElement* p_element)
{
    if (p_element->mSound != SOUND_HANDLE_NONE) spSoundOps->mpStop(p_element->mSound);
    p_element->mSound = SOUND_HANDLE_NONE;
}

// Leaves mLoop and the keys alone, so values that a script does not supply survive the reset. For
// position and scale, mValue[2] and mValue[3] also keep what they held.
void ui_track_reset(UiTrack* p_track, int kind)
{
    p_track->mKind = kind;
    float initial = kind == UI_TRACK_POSITION ? 0.0f : 1.0f;
    int values = kind == UI_TRACK_COLOR ? 4 : 2;
    for (int ii = 0; ii < 4; ii++) p_track->mValue[ii] = ii < values ? initial : p_track->mValue[ii];
    p_track->mRunning = 0;
    p_track->mDone = 1;
    p_track->mStartMsec = 0;
    p_track->mElapsed = 0.0f;
    p_track->mCurrentKey = 0;
}

// Works out the time since the start, steps mCurrentKey forward to the segment holding that time,
// then interpolates between the segment's two keys. The result goes into mValue, where drawing
// reads it.
bool ui_track_evaluate(UiTrack* p_track)
{
    uint64_t now = mono_clock_msec();
    // The difference is unsigned, so a start later than now would wrap to a huge time; it counts
    // as 0 instead.
    uint64_t since = now >= p_track->mStartMsec ? now - p_track->mStartMsec : 0;
    float elapsed = (float)since / 1000.0f;
    const UiKey* p_keys = p_track->mKeys;
    float period = p_keys[UI_NUM_KEYS - 1].mTime;
    // A repeating track whose last key is at 0 (or before) has no length to
    // repeat: it ends like a track that does not repeat.
    bool b_repeats = p_track->mLoop && period > 0.0f;
    // With keys at 0, 1, 2, 3 and 4 s, a time of 2.5 steps from segment 0 to segment 2 and stops
    // there, since 2.5 is below 3. The search resumes from the segment of the previous call.
    while (!p_track->mDone && elapsed >= p_keys[p_track->mCurrentKey + 1].mTime) {
        p_track->mCurrentKey++;
        // Segment 3 joins the last two keys; staying at 4 would make p_to point past the end of
        // mKeys.
        if (p_track->mCurrentKey > 3) {
            if (b_repeats) {
                // Takes whole periods off at once, so a long gap costs no more than a short one.
                elapsed = fmodf(elapsed, period);
                // mStartMsec does not move, so later calls wrap the full time again: with a period
                // of 4 s, 9 s becomes 1 s. The remainder is below the period, so the search from
                // segment 0 ends before the last key.
                p_track->mCurrentKey = 0;
            } else {
                p_track->mCurrentKey = 3;
                // Also ends the loop, whose time test would otherwise stay true for good.
                p_track->mDone = 1;
            }
        }
    }
    p_track->mElapsed = elapsed;

    const UiKey* p_from = &p_keys[p_track->mCurrentKey];
    const UiKey* p_to = &p_keys[p_track->mCurrentKey + 1];
    float length = p_to->mTime - p_from->mTime;
    // A segment of no length uses its first key, which avoids a division by zero. The upper limit
    // makes a finished track hold its last key's values however much time passes.
    float f = length != 0.0f ? (elapsed - p_from->mTime) / length : 0.0f;
    if (f > 1.0f) f = 1.0f;
    int values = p_track->mKind == UI_TRACK_COLOR ? 4 : 2;
    for (int ii = 0; ii < values; ii++)
        p_track->mValue[ii] = p_from->mValue[ii] + f * (p_to->mValue[ii] - p_from->mValue[ii]);
    return p_track->mDone != 0;
}

// Clears mDone before evaluating, because the key search skips a finished track. Evaluating at
// once gives mValue the new state's first values, so a draw before the next update does not show
// old ones.
static void ui_track_start(UiTrack* p_track)
{
    p_track->mRunning = 1;
    p_track->mStartMsec = mono_clock_msec();
    p_track->mElapsed = 0.0f;
    p_track->mCurrentKey = 0;
    p_track->mDone = 0;
    ui_track_evaluate(p_track);
}

static void ui_track_stop(UiTrack* p_track)
{
    p_track->mRunning = 0;
    p_track->mDone = 1;
}

// The script is read on the first load or when reload is 1; otherwise the blocks already in the
// element are used again. mSound and mLoaded are read before they are set here, so both must hold
// valid values before the first call.
void ui_element_load(UiElement* p_element, float x, float y, float x_scale, float y_scale, float red, float green,
                     float blue, float alpha, const char* p_script, int initial_state, int reload, float anchor_x,
                     float anchor_y)
{
    ASSERT_OR_RETURN(p_element != NULL);
    p_element->mX = x;
    p_element->mY = y;
    p_element->mXScale = x_scale;
    p_element->mYScale = y_scale;
    p_element->mRed = red;
    p_element->mGreen = green;
    p_element->mBlue = blue;
    p_element->mAlpha = alpha;
    p_element->mAnchorX = anchor_x;
    p_element->mAnchorY = anchor_y;
    // A sound still playing from an earlier load is ended, not lost.
    ui_element_stop_sound(p_element);
    if (!p_element->mLoaded || reload == 1) {
        if (p_script != nullptr && ui_element_read_script(p_element, p_script)) {
            // Set only after a successful read, so a failed first load tries the script again next
            // time.
            p_element->mLoaded = 1;
        } else {
            // Without its script the element stays silent and invisible.
            for (UiStateBlock& block : p_element->mStates) {
                block.mPicture[0] = '\0';
                block.mSound = 255;
            }
        }
    }
    // Going through off makes set_state start the tracks and sound even if the element was already
    // in initial_state. With an initial state that is off or out of range, the element stays off.
    p_element->mCurrentState = UI_STATE_OFF;
    ui_element_set_state(p_element, initial_state, false);
}

// Ends the old state's sound and tracks, then starts the new state's. Numbers out of range are
// ignored. Asking for the current state does nothing unless b_force is set, which restarts it from
// its first key.
void ui_element_set_state(UiElement* p_element, int state, bool b_force)
{
    if (p_element == nullptr) return;
    if (state < 0 || state >= UI_NUM_STATES) return;
    if (state == p_element->mCurrentState && !b_force) return;
    // Must run before mCurrentState changes, since it selects the block to stop. The off state
    // needs no stopping: the sound was ended on the way into it.
    if (p_element->mCurrentState != UI_STATE_OFF) {
        ui_element_stop_sound(p_element);
        UiStateBlock* p_old = &p_element->mStates[p_element->mCurrentState];
        ui_track_stop(&p_old->mPosition);
        ui_track_stop(&p_old->mScale);
        ui_track_stop(&p_old->mColor);
    }
    p_element->mCurrentState = state;
    if (state == UI_STATE_OFF) return;
    UiStateBlock* p_block = &p_element->mStates[state];
    ui_track_start(&p_block->mPosition);
    ui_track_start(&p_block->mScale);
    ui_track_start(&p_block->mColor);
    if (p_block->mSound < UI_SOUND_NONE_FROM)
        p_element->mSound = spSoundOps->mpPlay(p_block->mSound, p_block->mSoundLoop, 1.0f);
}

void ui_element_update(UiElement* p_element)
{
    if (p_element == nullptr || p_element->mCurrentState == UI_STATE_OFF) return;
    UiStateBlock* p_block = &p_element->mStates[p_element->mCurrentState];
    bool b_done = ui_track_evaluate(&p_block->mPosition);
    // The evaluation stands to the left of && so that it runs even when an earlier track is
    // unfinished. The other way round, one unfinished track would freeze those after it.
    b_done = ui_track_evaluate(&p_block->mScale) && b_done;
    b_done = ui_track_evaluate(&p_block->mColor) && b_done;
    if (!b_done) return;
    // All three tracks must be done, so a repeating track with a period above 0 holds the element
    // in entering or leaving until a caller changes the state.
    if (p_element->mCurrentState == UI_STATE_ENTERING) ui_element_set_state(p_element, UI_STATE_SHOWN, false);
    else if (p_element->mCurrentState == UI_STATE_LEAVING) ui_element_set_state(p_element, UI_STATE_GONE, false);
}

// The picture over the rectangle (y pointing down), only its part that can show.
static void ui_element_quad(const TextureHandle* p_texture, float left, float top, float right, float bottom,
                            bool b_flip_x, bool b_flip_y)
{
    // Flipping swaps texture coordinates, not corners, so the rectangle and the vertex order stay
    // the same.
    float s_left = b_flip_x ? 1.0f : 0.0f, s_right = b_flip_x ? 0.0f : 1.0f;
    float t_top = b_flip_y ? 1.0f : 0.0f, t_bottom = b_flip_y ? 0.0f : 1.0f;
    // Turns y upward for the 2D pass: a top of 100 becomes 380.
    const Draw2dVertex v[4] = {
        { left, 480.0f - top, 0.0f, s_left, t_top },
        { left, 480.0f - bottom, 0.0f, s_left, t_bottom },
        { right, 480.0f - top, 0.0f, s_right, t_top },
        { right, 480.0f - bottom, 0.0f, s_right, t_bottom },
    };
    tex2d_draw_visible_quad(p_texture, v);
}

void ui_element_draw(UiElement* p_element, bool b_additive, bool b_flip_x, bool b_flip_y)
{
    if (p_element == nullptr || p_element->mCurrentState == UI_STATE_OFF) return;
    if (p_element->mCurrentState < 0 || p_element->mCurrentState >= UI_NUM_STATES) return;
    UiStateBlock* p_block = &p_element->mStates[p_element->mCurrentState];
    const float* p_color = p_block->mColor.mValue;
    float a = p_color[3] * p_element->mAlpha;
    // A fully transparent element returns before its texture is looked up.
    if (a == 0.0f) return;
    TextureHandle* p_texture = tex2d_get(p_block->mPicture);
    if (p_texture == nullptr) return;

    float w = (float)p_texture->getDownloadedWidth(), h = (float)p_texture->getDownloadedHeight();
    float sx = p_block->mScale.mValue[0] * p_element->mXScale;
    float sy = p_block->mScale.mValue[1] * p_element->mYScale;
    // The anchor is in picture pixels, so it scales with the picture, while the track's offset
    // does not. With mX 320, no offset, anchor 64 and scale 0.5, left is 288; a picture 128 wide
    // then ends at 352, centred on 320.
    float left = p_element->mX + p_block->mPosition.mValue[0] - p_element->mAnchorX * sx;
    float top = p_element->mY + p_block->mPosition.mValue[1] - p_element->mAnchorY * sy;

    draw2d_texturing(true);
    draw2d_color4f(p_color[0] * p_element->mRed, p_color[1] * p_element->mGreen, p_color[2] * p_element->mBlue, a);
    DRAW2D_BIND(p_texture->getGLName());
    draw2d_blend(b_additive);  // stays for the rest of the 2D pass
    ui_element_quad(p_texture, left, top, left + w * sx, top + h * sy, b_flip_x, b_flip_y);
    draw2d_texturing(false);
}

void ui_element_set_position(UiElement* p_element, float x, float y)
{
    if (p_element == nullptr) return;
    p_element->mX = x;
    p_element->mY = y;
}

void ui_element_set_color(UiElement* p_element, float red, float green, float blue, float alpha)
{
    if (p_element == nullptr) return;
    p_element->mRed = red;
    p_element->mGreen = green;
    p_element->mBlue = blue;
    p_element->mAlpha = alpha;
}

// Null for a missing element or a state out of range, in which case the getters leave the caller's
// variables unchanged. The off state is in range and gives block 0.
static const UiStateBlock* ui_element_current_block(const UiElement* p_element)
{
    if (p_element == nullptr || p_element->mCurrentState < 0 || p_element->mCurrentState >= UI_NUM_STATES)
        return nullptr;
    return &p_element->mStates[p_element->mCurrentState];
}

// Gives the position track's offset alone, without mX and mY. Either pointer may be null.
void ui_element_get_offset(const UiElement* p_element, float* p_x, float* p_y)
{
    const UiStateBlock* p_block = ui_element_current_block(p_element);
    if (p_block == nullptr) return;
    if (p_x != nullptr) *p_x = p_block->mPosition.mValue[0];
    if (p_y != nullptr) *p_y = p_block->mPosition.mValue[1];
}

// Gives the colour track's values before the element's own colour and alpha are multiplied in.
void ui_element_get_track_color(const UiElement* p_element, float* p_red, float* p_green, float* p_blue,
                                float* p_alpha)
{
    const UiStateBlock* p_block = ui_element_current_block(p_element);
    if (p_block == nullptr) return;
    const float* p_color = p_block->mColor.mValue;
    if (p_red != nullptr) *p_red = p_color[0];
    if (p_green != nullptr) *p_green = p_color[1];
    if (p_blue != nullptr) *p_blue = p_color[2];
    if (p_alpha != nullptr) *p_alpha = p_color[3];
}

// Needs no element or state. It sets no blend mode, so the one chosen by an earlier
// ui_element_draw in the same pass still applies.
void ui_element_draw_image(const char* p_file, float x, float y, float x_scale, float y_scale)
{
    TextureHandle* p_texture = tex2d_get(p_file);
    if (p_texture == nullptr) return;
    float w = (float)p_texture->getDownloadedWidth() * x_scale;
    float h = (float)p_texture->getDownloadedHeight() * y_scale;
    draw2d_texturing(true);
    draw2d_color(0xFFFFFFFFu);
    DRAW2D_BIND(p_texture->getGLName());
    ui_element_quad(p_texture, x, y, x + w, y + h, false, false);
    draw2d_texturing(false);
}
