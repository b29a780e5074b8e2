/*
 * Runs the change from one screen to the next and passes ticks and draws to the current submode.
 * Requests wait in a queue; mode_update takes one at a time, steps its fade-out, swaps the mode or
 * submode while the screen is covered, then steps the fade-in. The request records circulate
 * between a fixed pool and the queue, so mode_startup must run before a request can succeed. The
 * active record goes back to the pool only when its fade-in ends, and it counts as a pending
 * change until then.
 */
#include "game/flow/mode.h"

#include "foundation/debug.h"
#include "foundation/qnode.h"
#include "game/flow/fade.h"
#include "game/flow/fs_overlay.h"
#include "game/flow/movie.h"

#include <cstdio>

static ModeDef* spCurrentMode = nullptr;
static SubmodeDef* spCurrentSubmode = nullptr;
static int32_t sCurrentSubmodeIndex = 0;
static float sSubmodeTime = 0.0f;
static ModeChangeControlStruct sModeChanges[MODE_NUM_CHANGE_REQUESTS];
static QNODE* spModeChangePool = nullptr;
static QNODE* spModeChangeQueue = nullptr;
static ModeChangeControlStruct* spActiveChange = nullptr;
static int32_t sChangePhase = 0;  // 0 fading out, 1 fading in
static int32_t sChangeTransition = FADE_NONE;

void mode_startup(void)
{
    spModeChangePool = qnode_queue_create();
    spModeChangeQueue = qnode_queue_create();
    for (int i = 0; i < MODE_NUM_CHANGE_REQUESTS; i++) {
        sModeChanges[i].mpMode = nullptr;
        sModeChanges[i].mSubmodeIndex = 0;
        qnode_add_tail(spModeChangePool, &sModeChanges[i]);
    }
    spActiveChange = nullptr;
    spCurrentMode = nullptr;
    spCurrentSubmode = nullptr;
    sCurrentSubmodeIndex = 0;
    sSubmodeTime = 0.0f;
}

// Takes a request from the pool and queues it; false when the pool is empty.
static bool mode_queue_request(ModeDef* p_mode, int32_t submode_index)
{
    ModeChangeControlStruct* p_change =
        spModeChangePool ? (ModeChangeControlStruct*)qnode_remove_head(spModeChangePool) : nullptr;
    if (p_change == nullptr) return false;
    p_change->mpMode = p_mode;
    p_change->mSubmodeIndex = submode_index;
    qnode_add_tail(spModeChangeQueue, p_change);
    return true;
}

// p_mode must not be null: a null target marks a submode change, so the request would lead to row
// 0 of the current mode.
void mode_change(ModeDef* p_mode)
{
    if (!mode_queue_request(p_mode, 0))
        debug_error("mode.cpp", __LINE__, "mode_change: no ModeChangeControlStruct available");
}

void submode_change(int32_t submode_index)
{
    if (!mode_queue_request(nullptr, submode_index))
        debug_error("mode.cpp", __LINE__, "submode_change: no ModeChangeControlStruct available");
}

void submode_next(void)
{
    if (spCurrentMode == nullptr || spCurrentMode->mNumSubmodes <= 0) return;
    int32_t next = sCurrentSubmodeIndex + 1;
    if (next >= spCurrentMode->mNumSubmodes) next = 0;
    // The index moves only when the request could be queued.
    if (!mode_queue_request(nullptr, next)) {
        debug_error("mode.cpp", __LINE__, "submode_change: no ModeChangeControlStruct available");
        return;
    }
    // Moved before the switch happens, so a second call made while the first is still queued goes
    // one row further: from row 2, with enough rows, the two calls queue 3 and 4.
    sCurrentSubmodeIndex = next;
}

bool mode_change_pending(void)
{
    return spActiveChange != nullptr || (spModeChangeQueue && !qnode_queue_is_empty(spModeChangeQueue));
}

bool mode_is_changing(void) { return spActiveChange != nullptr; }
int32_t submode_get_index(void) { return sCurrentSubmodeIndex; }
ModeDef* mode_get_current(void) { return spCurrentMode; }
SubmodeDef* submode_get_current(void) { return spCurrentSubmode; }

static void submode_leave_current(void)
{
    if (spCurrentSubmode == nullptr) return;
    SubmodeDef* p_submode = spCurrentSubmode;
    fs_olay_clear();
    movie_stop();
    // mpExit runs while spCurrentSubmode is still set, so submode_get_current returns the submode
    // being left.
    if (p_submode->mpExit) p_submode->mpExit();
    spCurrentSubmode = nullptr;
}

static void submode_switch(int32_t submode_index)
{
    if (spCurrentMode == nullptr) return;
    if (submode_index < 0 || submode_index >= spCurrentMode->mNumSubmodes) {
        debug_assert_failed("mode.cpp", __LINE__, "submode_index < spCurrentMode->mNumSubmodes");
        return;  // the current submode stays
    }
    submode_leave_current();
    SubmodeDef* p_submode = spCurrentMode->mpSubmodes[submode_index].mpSubmode;
    spCurrentSubmode = p_submode;
    if (p_submode != nullptr) {
        // mpInit comes before the overlay is loaded, so it can still write mOverlayFile;
        // attract_board_init picks its picture this way.
        if (p_submode->mpInit) p_submode->mpInit();
        if (p_submode->mHasOverlay) fs_olay_set(p_submode->mOverlayFile);
        if (p_submode->mMovieId) {
            printf("starting movie: %d %s\n", p_submode->mMovieId, p_submode->mMovieDir);
            movie_start(p_submode->mMovieDir);
        }
    }
    sCurrentSubmodeIndex = submode_index;
    sSubmodeTime = 0.0f;
}

static void mode_switch(ModeDef* p_mode)
{
    submode_leave_current();
    if (spCurrentMode != nullptr) {
        ModeDef* p_old = spCurrentMode;
        if (p_old->mpExit) p_old->mpExit();
        spCurrentMode = nullptr;
    }
    spCurrentMode = p_mode;
    sCurrentSubmodeIndex = 0;
    if (p_mode == nullptr) return;
    // A submode_change made inside mpInit only queues: row 0 is entered first, and the queued row
    // follows after this change has faded in.
    if (p_mode->mpInit) p_mode->mpInit();
    if (spCurrentSubmode == nullptr && p_mode->mpSubmodes != nullptr && p_mode->mNumSubmodes > 0)
        submode_switch(0);
}

void mode_shutdown(void)
{
    // With a null target, mode_switch runs both exits, submode first, and starts nothing.
    mode_switch(nullptr);
    spActiveChange = nullptr;
    sChangePhase = 0;
}

// The fade a request is carried out with.
static int32_t mode_request_transition(const ModeChangeControlStruct* p_change)
{
    // A mode change uses the fade of row 0 of the target, since that is the row mode_switch
    // enters; a submode change uses the fade of its own row.
    const ModeDef* p_mode = p_change->mpMode ? p_change->mpMode : spCurrentMode;
    int32_t row = p_change->mpMode ? 0 : p_change->mSubmodeIndex;
    if (p_mode == nullptr || p_mode->mpSubmodes == nullptr || row < 0 || row >= p_mode->mNumSubmodes)
        return FADE_NONE;
    return p_mode->mpSubmodes[row].mTransition;
}

void mode_update(float dt)
{
    (void)dt;
    if (spActiveChange == nullptr) {
        spActiveChange = spModeChangeQueue
            ? (ModeChangeControlStruct*)qnode_remove_head(spModeChangeQueue) : nullptr;
        if (spActiveChange == nullptr) return;
        sChangeTransition = mode_request_transition(spActiveChange);
        sChangePhase = 0;
        fade_out_start(sChangeTransition);
    }
    if (sChangePhase == 0) {
        // Before the first mode nothing is on the screen, so there is nothing
        // to fade out: the first mode starts at once and fades in.
        const bool b_nothing_shown = spCurrentMode == nullptr && spActiveChange->mpMode != nullptr;
        if (!b_nothing_shown) {
            fade_out_step();
            // Returns until the fade covers the screen. With FADE_NONE nothing waits, so the
            // switch and the end of the change fall in this same call.
            if (!fade_out_done()) return;
        }
        if (spActiveChange->mpMode != nullptr) mode_switch(spActiveChange->mpMode);
        else submode_switch(spActiveChange->mSubmodeIndex);
        sChangePhase = 1;
        fade_in_start(sChangeTransition);
    }
    // Also runs in the call that switched, so a coloured fade-in already stands at 0.95 after it.
    fade_in_step();
    if (fade_in_done()) {
        qnode_add_tail(spModeChangePool, spActiveChange);
        spActiveChange = nullptr;
    }
}

void mode_tick(float dt)
{
    if (spCurrentMode != nullptr) {
        // Time runs from the switch, so the fade-in counts towards mDuration. A negative duration
        // never ends the submode by time.
        sSubmodeTime += dt;
        if (sCurrentSubmodeIndex >= 0 && sCurrentSubmodeIndex < spCurrentMode->mNumSubmodes) {
            float duration = spCurrentMode->mpSubmodes[sCurrentSubmodeIndex].mDuration;
            // Waiting for a pending change keeps a submode that is past its time from queuing a
            // request on every tick.
            if (duration >= 0.0f && sSubmodeTime >= duration && !mode_change_pending()) submode_next();
        }
    }
    if (spCurrentSubmode && spCurrentSubmode->mpUpdate) spCurrentSubmode->mpUpdate(dt);
}

void mode_draw(void)
{
    if (spCurrentSubmode && spCurrentSubmode->mpDraw) spCurrentSubmode->mpDraw();
}

void mode_draw_late(void)
{
    if (spCurrentSubmode && spCurrentSubmode->mpDrawLate) spCurrentSubmode->mpDrawLate();
}

void mode_draw_2d(void)
{
    if (spCurrentSubmode && spCurrentSubmode->mpDraw2D) spCurrentSubmode->mpDraw2D();
}

void mode_draw_overlay(void)
{
    if (spCurrentSubmode && spCurrentSubmode->mHasOverlay) fs_olay_draw();
}
