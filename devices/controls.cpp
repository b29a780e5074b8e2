// Controls: the button words, the polling tick that merges the sources, and
// the latch.
#include "devices/controls.h"

#include <initializer_list>

#include "devices/ioboard.h"
#include "devices/trackball.h"
#include "foundation/debug.h"

std::atomic<uint32_t> g_controls_live{0};
uint32_t g_controls_held = 0;
uint32_t g_controls_changed = 0;
uint32_t g_controls_previous = 0;

static std::atomic<ControlsCallback> spEscapeCallback{nullptr};
static std::atomic<ControlsCallback> spUnusedCallback{nullptr};

// The sources, each with its copy from the previous poll (controls thread).
struct ControlsSource {
    std::atomic<uint32_t> mWord;
    uint32_t mPrevious;
};
static ControlsSource sKeyboard;
static ControlsSource sMouse;
static ControlsSource sBoard;
// The keyboard's own copy for coin edges, and the first-poll flag.
static uint32_t sKeyboardCoinPrevious = 0;
static bool sbFirstPollDone = false;
static std::atomic<bool> sbDeskInput{true};
static std::atomic<uint32_t> sInputActivity{0};
static std::atomic<uint32_t> sLatchCount{0};
// Swipes seen by the controls thread since the last latch: a swipe lasts one
// poll in the live word, and a frame longer than a poll would miss it.
static std::atomic<uint32_t> sSwipesPending{0};

void controls_set_escape_callback(ControlsCallback callback) { spEscapeCallback.store(callback); }
void controls_set_unused_callback(ControlsCallback callback) { spUnusedCallback.store(callback); }

uint32_t controls_keyboard_word(void) { return sKeyboard.mWord.load(std::memory_order_relaxed); }
uint32_t controls_mouse_word(void) { return sMouse.mWord.load(std::memory_order_relaxed); }

void controls_set_desk_input(bool b_enabled) { sbDeskInput.store(b_enabled); }
bool controls_desk_input_enabled(void) { return sbDeskInput.load(); }
uint32_t controls_input_activity(void) { return sInputActivity.load(); }
uint32_t controls_latch_count(void) { return sLatchCount.load(); }

void controls_latch(void)
{
    g_controls_held = g_controls_live.load(std::memory_order_relaxed) | sSwipesPending.exchange(0);
    g_controls_changed = g_controls_held ^ g_controls_previous;
    g_controls_previous = g_controls_held;
    sLatchCount.fetch_add(1);
}

uint32_t controls_merge(uint32_t live, uint32_t source, uint32_t previous)
{
    uint32_t changed = source ^ previous;
    return (live & ~changed) | (source & changed);
}

static uint32_t controls_merge_source(uint32_t live, ControlsSource* p_source)
{
    uint32_t word = p_source->mWord.load(std::memory_order_relaxed);
    live = controls_merge(live, word, p_source->mPrevious);
    p_source->mPrevious = word;
    return live;
}

void controls_poll(void)
{
    // 1-3: the desk's keyboard and mouse, then the trackball's sample, which
    // sets the swipe bits in the mouse word.
    // On a cabinet the keyboard and mouse stand-ins are off: their words stay
    // 0 and book no coins.
    const bool b_desk = sbDeskInput.load();
    uint32_t keyboard = sKeyboard.mWord.load(std::memory_order_relaxed);
    if (b_desk) controls_read_keyboard(&keyboard, spEscapeCallback.load());
    sKeyboard.mWord.store(keyboard, std::memory_order_relaxed);
    uint32_t mouse = sMouse.mWord.load(std::memory_order_relaxed);
    if (b_desk) controls_read_mouse(&mouse);
    int32_t raw_x = 0, raw_y = 0, new_raw_x = 0, new_raw_y = 0;
    trackball_get_raw(&raw_x, &raw_y);
    trackball_update(&mouse);
    trackball_get_raw(&new_raw_x, &new_raw_y);
    sMouse.mWord.store(mouse, std::memory_order_relaxed);

    // 4: the C key books a coin like the COIN1 switch; a key held at the
    // first poll books nothing.
    if (sbFirstPollDone && b_desk) controls_coin_switches(keyboard, keyboard ^ sKeyboardCoinPrevious);
    sKeyboardCoinPrevious = keyboard;
    sbFirstPollDone = true;

    // 5: keyboard, mouse, board.
    sBoard.mWord.store(ioboard_board_word(), std::memory_order_relaxed);
    uint32_t live = g_controls_live.load(std::memory_order_relaxed);
    const uint32_t previous_live = live;
    live = controls_merge_source(live, &sKeyboard);
    live = controls_merge_source(live, &sMouse);
    live = controls_merge_source(live, &sBoard);
    g_controls_live.store(live, std::memory_order_relaxed);
    sSwipesPending.fetch_or(live & ~previous_live & TRACKBALL_SWIPE_BITS);
    // Player input: a player button that closed, a swipe, or the ball (or the
    // desk mouse) moved. Coins and the service switches are no play.
    if ((live & ~previous_live & CONTROLS_PLAYER_BITS) != 0 || new_raw_x != raw_x || new_raw_y != raw_y)
        sInputActivity.fetch_add(1);

    // 6-7: coins from the card, the meter, the outputs.
    if (!controls_coins_suspended()) {
        controls_coin_card_poll();
        coin_meter_step();
    }
    if (ioboard_is_open()) ioboard_write_outputs();
}

void controls_reset(void)
{
    g_controls_live.store(0);
    g_controls_held = 0;
    g_controls_changed = 0;
    g_controls_previous = 0;
    spEscapeCallback.store(nullptr);
    spUnusedCallback.store(nullptr);
    for (ControlsSource* p_source : {&sKeyboard, &sMouse, &sBoard}) {
        p_source->mWord.store(0);
        p_source->mPrevious = 0;
    }
    sKeyboardCoinPrevious = 0;
    sbFirstPollDone = false;
    sbDeskInput.store(true);
    sInputActivity.store(0);
    sLatchCount.store(0);
    sSwipesPending.store(0);
    controls_input_reset();
}
