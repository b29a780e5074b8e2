// Controls: the merge of keyboard, mouse and board into the live word, the
// latch with its presses and releases, the key table by GLFW 3 name, Escape,
// keyboard coins and the desk mouse as trackball.
#include "tests/devices/devices_fixture.h"

#include <GLFW/glfw3.h>

using devtest::gButtons;
using devtest::gKeys;

class ControlsTest : public DevicesTest {
protected:
    void board(uint8_t low, uint8_t high)
    {
        const uint8_t report[4] = {0, 0, low, high};
        ioboard_handle_report(report);
    }
};

// Each row changes the sources, then polls and/or latches, and checks the
// latched words. The rows run in order on one set of words.
TEST_F(ControlsTest, LatchingAndEdgesTable)
{
    enum { KEEP = -1 };
    struct Row {
        const char* mpWhat;
        int mEnterDown;        // 1 down, 0 up, KEEP
        int mBoardSelect;      // board's SELECT switch, KEEP
        bool bPoll;            // a poll falls between the change and the latch
        int mEnterAfterPoll;   // key change after the poll, before the latch
        uint32_t mHeld;
        uint32_t mChanged;
    };
    const uint32_t S = BUTTON_SELECT;
    const Row rows[] = {
        {"press shows at the next latch", 1, KEEP, true, KEEP, S, S},
        {"held, no change", KEEP, KEEP, true, KEEP, S, 0},
        {"release", 0, KEEP, true, KEEP, 0, S},
        {"idle", KEEP, KEEP, true, KEEP, 0, 0},
        {"press and release between polls never shows", 1, KEEP, false, 0, 0, 0},
        {"press spanning one poll shows", 1, KEEP, true, 0, S, S},
        {"then its release", KEEP, KEEP, true, KEEP, 0, S},
        {"board press", KEEP, 1, true, KEEP, S, S},
        {"Enter while the board holds SELECT: no change", 1, KEEP, true, KEEP, S, 0},
        {"board releases while Enter is held: the board changed last", KEEP, 0, true, KEEP, 0, S},
        {"Enter released: a change to what the word already says", 0, KEEP, true, KEEP, 0, 0},
        {"same poll: Enter down, board down", 1, 1, true, KEEP, S, S},
        {"same poll: Enter up, board still down -> keyboard wins", 0, KEEP, true, KEEP, 0, S},
        {"same poll: Enter down, board up -> board (later) wins", 1, 0, true, KEEP, 0, 0},
        {"a second latch in the frame without a poll", KEEP, KEEP, false, KEEP, 0, 0},
    };
    for (const Row& row : rows) {
        if (row.mEnterDown != KEEP) gKeys[GLFW_KEY_ENTER] = row.mEnterDown == 1;
        if (row.mBoardSelect != KEEP) board(row.mBoardSelect ? 0x10 : 0x00, 0);
        if (row.bPoll) poll();
        if (row.mEnterAfterPoll != KEEP) gKeys[GLFW_KEY_ENTER] = row.mEnterAfterPoll == 1;
        controls_latch();
        EXPECT_EQ(g_controls_held, row.mHeld) << row.mpWhat;
        EXPECT_EQ(g_controls_changed, row.mChanged) << row.mpWhat;
        EXPECT_EQ(g_controls_previous, g_controls_held) << row.mpWhat;
        EXPECT_EQ(controls_pressed(S), (row.mHeld & row.mChanged & S) != 0) << row.mpWhat;
        EXPECT_EQ(controls_released(S), (~row.mHeld & row.mChanged & S) != 0) << row.mpWhat;
    }
}

TEST(ControlsMerge, ChangedBitsFollowTheSource)
{
    struct Case { uint32_t mLive, mSource, mPrevious, mResult; };
    const Case cases[] = {
        {0x0000, 0x1000, 0x0000, 0x1000},  // source pressed
        {0x1000, 0x1000, 0x1000, 0x1000},  // unchanged source leaves the bit
        {0x1000, 0x0000, 0x0000, 0x1000},  // another source's bit is kept
        {0x1100, 0x0000, 0x1000, 0x0100},  // released in this source only
        {0xFFFFFFFF, 0x0, 0x80000000, 0x7FFFFFFF},
    };
    for (const Case& c : cases) EXPECT_EQ(controls_merge(c.mLive, c.mSource, c.mPrevious), c.mResult);
}

TEST_F(ControlsTest, BoardBytesBecomeButtonBits)
{
    struct Case { uint8_t mLow, mHigh; uint32_t mWord; };
    const Case cases[] = {
        {0x01, 0, BUTTON_CAMERA}, {0x02, 0, BUTTON_MUSIC}, {0x04, 0, BUTTON_COMM}, {0x08, 0, BUTTON_MENU},
        {0x10, 0, BUTTON_SELECT}, {0, 0x01, BUTTON_COIN1}, {0, 0x02, BUTTON_COIN2}, {0, 0x04, BUTTON_TEST},
        {0, 0x08, BUTTON_SERV},   {0, 0x10, BUTTON_DOOR},  {0xE0, 0xE0, 0xE000E000u},
    };
    controls_coins_disable();  // the coin rows are about bits, not money
    for (const Case& c : cases) {
        board(c.mLow, c.mHigh);
        poll();
        controls_latch();
        EXPECT_EQ(g_controls_held, c.mWord);
    }
}

// The key table names GLFW 3 keys; the old GLFW 2 numbers (Enter 294,
// arrows 283-286, Escape 257) are other keys in GLFW 3.
TEST_F(ControlsTest, KeyboardMappedByName)
{
    struct Case { const char* mpName; int mKey; uint32_t mBits; };
    const Case cases[] = {
        {"Enter", GLFW_KEY_ENTER, BUTTON_SELECT}, {"Up", GLFW_KEY_UP, TRACKBALL_UP},
        {"Down", GLFW_KEY_DOWN, TRACKBALL_DOWN},  {"Left", GLFW_KEY_LEFT, TRACKBALL_LEFT},
        {"Right", GLFW_KEY_RIGHT, TRACKBALL_RIGHT}, {"M", GLFW_KEY_M, BUTTON_MENU},
        {"T", GLFW_KEY_T, BUTTON_TEST},           {"C", GLFW_KEY_C, BUTTON_COIN1},
        {"Q", GLFW_KEY_Q, BUTTON_CAMERA},         {"R", GLFW_KEY_R, BUTTON_MUSIC},
        {"E", GLFW_KEY_E, BUTTON_COMM},
    };
    controls_coins_disable();
    for (const Case& c : cases) {
        const ControlsKey* p_key = controls_key_by_name(c.mpName);
        ASSERT_NE(p_key, nullptr) << c.mpName;
        EXPECT_EQ(p_key->mGlfwKey, c.mKey) << c.mpName;
        EXPECT_EQ(p_key->mBits, c.mBits) << c.mpName;
        gKeys[c.mKey] = true;
        poll();
        EXPECT_EQ(controls_keyboard_word(), c.mBits) << c.mpName;
        gKeys[c.mKey] = false;
        poll();
        EXPECT_EQ(controls_keyboard_word(), 0u) << c.mpName;
    }
    EXPECT_EQ(controls_key_by_name("Escape"), nullptr);
    EXPECT_EQ(g_controls_escape_key, GLFW_KEY_ESCAPE);
    EXPECT_EQ(GLFW_KEY_ENTER, 257);  // GLFW 2's Escape

    for (int old_code : {294, 283, 284, 285, 286}) {
        gKeys[old_code] = true;
        poll();
        EXPECT_EQ(controls_keyboard_word(), 0u) << old_code;
        gKeys[old_code] = false;
    }
}

static std::atomic<int> sEscapeCalls{0};
static void count_escape(void) { sEscapeCalls++; }

TEST_F(ControlsTest, EscapeCallsTheCallbackAndSkipsTheScan)
{
    sEscapeCalls = 0;
    gKeys[GLFW_KEY_ESCAPE] = true;
    gKeys[GLFW_KEY_ENTER] = true;
    poll();
    EXPECT_EQ(controls_keyboard_word(), BUTTON_SELECT) << "no callback: the other keys are scanned";
    EXPECT_EQ(sEscapeCalls, 0);

    controls_set_escape_callback(count_escape);
    gKeys[GLFW_KEY_ENTER] = false;
    poll();
    EXPECT_EQ(sEscapeCalls, 1);
    EXPECT_EQ(controls_keyboard_word(), BUTTON_SELECT) << "the scan was skipped this tick";

    gKeys[GLFW_KEY_ESCAPE] = false;
    poll();
    EXPECT_EQ(sEscapeCalls, 1);
    EXPECT_EQ(controls_keyboard_word(), 0u);
}

TEST_F(ControlsTest, MouseButtons)
{
    struct Case { int mButton; uint32_t mBits; };
    const Case cases[] = {{GLFW_MOUSE_BUTTON_LEFT, BUTTON_SELECT},
                          {GLFW_MOUSE_BUTTON_RIGHT, BUTTON_TEST},
                          {GLFW_MOUSE_BUTTON_MIDDLE, BUTTON_COIN1}};
    for (const Case& c : cases) {
        gButtons[c.mButton] = true;
        poll();
        EXPECT_EQ(controls_mouse_word() & ~TRACKBALL_SWIPE_BITS, c.mBits);
        gButtons[c.mButton] = false;
        poll();
        EXPECT_EQ(controls_mouse_word() & ~TRACKBALL_SWIPE_BITS, 0u);
    }
}

static std::atomic<int> sCoins{0};
static void count_coin(float) { sCoins++; }

TEST_F(ControlsTest, KeyboardCoinsBookButTheMouseCoinDoesNot)
{
    sCoins = 0;
    controls_set_coin_callback(count_coin);
    gKeys[GLFW_KEY_C] = true;  // held at the first poll: nothing booked
    poll();
    EXPECT_EQ(sCoins, 0);
    EXPECT_EQ(credits_get(), 0.0f);
    poll(3);
    EXPECT_EQ(sCoins, 0) << "a held key is one coin at most";
    gKeys[GLFW_KEY_C] = false;
    poll();
    gKeys[GLFW_KEY_C] = true;
    poll();
    EXPECT_EQ(sCoins, 1);
    EXPECT_FLOAT_EQ(credits_get(), 0.25f);
    gKeys[GLFW_KEY_C] = false;

    gButtons[GLFW_MOUSE_BUTTON_MIDDLE] = true;
    poll();
    controls_latch();
    EXPECT_TRUE(g_controls_held & BUTTON_COIN1) << "the mouse's COIN1 reaches the word";
    EXPECT_EQ(sCoins, 1) << "but books nothing";
}

// On a desk the mouse rolls the trackball while the window has the cursor.
TEST_F(ControlsTest, MouseMotionDrivesTheTrackball)
{
    using devtest::gCursorInside;
    using devtest::gCursorX;
    using devtest::gCursorY;
    int32_t x0 = 0, y0 = 0, x = 0, y = 0;
    trackball_get_position(&x0, &y0);
    gCursorInside = true;
    gCursorX = 300.0;
    gCursorY = 400.0;
    poll();  // the first reading only takes the cursor
    trackball_get_position(&x, &y);
    EXPECT_EQ(x, x0);
    EXPECT_EQ(y, y0);

    gCursorX = 310.0;
    gCursorY = 350.0;  // up the screen: away from the player
    poll();
    trackball_get_position(&x, &y);
    const int32_t units = (int32_t)CONTROLS_MOUSE_UNITS_PER_PIXEL;
    EXPECT_EQ(x, x0 + 10 * units);
    EXPECT_EQ(y, y0 - 50 * units) << "forward is negative y";

    // Out of the window and back somewhere else: no jump.
    gCursorInside = false;
    poll();
    gCursorX = 100.0;
    gCursorY = 100.0;
    gCursorInside = true;
    poll();
    int32_t x2 = 0, y2 = 0;
    trackball_get_position(&x2, &y2);
    EXPECT_EQ(x2, x);
    EXPECT_EQ(y2, y);
}

// A person can throw: a quick upward stroke that slows down is a flick.
TEST_F(ControlsTest, MouseStrokeIsAFlick)
{
    using devtest::gCursorInside;
    using devtest::gCursorY;
    gCursorInside = true;
    devtest::gCursorX = 320.0;
    double cursor = 470.0;
    gCursorY = cursor;
    poll(4);
    trackball_history_clear();
    int32_t vx = 0, vy = 0;
    // 22 ticks of upward motion, 20 pixels a tick falling to 9.
    for (int i = 0; i < 22; i++) {
        cursor -= 20.0 - i * 0.5;
        gCursorY = cursor;
        poll();
    }
    EXPECT_TRUE(trackball_detect_flick(false, &vx, &vy));
    EXPECT_LT(vy, 0);
    EXPECT_EQ(vx, 0);
}

TEST_F(ControlsTest, TheThreadPollsOnItsOwn)
{
    timer_set_time_source(nullptr);
    gKeys[GLFW_KEY_M] = true;
    init_controls();
    EXPECT_TRUE(devtest::wait_until([] { return (g_controls_live.load() & BUTTON_MENU) != 0; }));
    gKeys[GLFW_KEY_M] = false;
    EXPECT_TRUE(devtest::wait_until([] { return (g_controls_live.load() & BUTTON_MENU) == 0; }));
    controls_stop_threads();
}

// Keys and buttons are read as presses between polls too: taps shorter than
// a poll reach the coin switches, the Escape callback and the latched word,
// each tap once.
TEST_F(ControlsTest, TapsBetweenPollsAreNotLost)
{
    sCoins = 0;
    controls_set_coin_callback(count_coin);
    poll();  // the first poll takes the counters as they stand
    devtest::tap_key(GLFW_KEY_C);
    devtest::tap_key(GLFW_KEY_C);
    devtest::tap_key(GLFW_KEY_C);  // three quick presses within one frame
    for (int i = 0; i < 12; i++) {
        poll();
        controls_latch();
    }
    EXPECT_EQ(sCoins, 3) << "each press books its coin";
    EXPECT_FLOAT_EQ(credits_get(), 0.75f);
    EXPECT_EQ(controls_keyboard_word(), 0u) << "the key is up again";

    // A quick SELECT click is seen by the game's latch even when no latch
    // falls in the poll that first shows it.
    devtest::tap_button(GLFW_MOUSE_BUTTON_LEFT);
    poll();
    poll();
    controls_latch();
    EXPECT_TRUE(controls_pressed(BUTTON_SELECT)) << "the click shows until a latch took it";
    poll();
    controls_latch();
    EXPECT_TRUE(controls_released(BUTTON_SELECT));

    // A press while the key is held (released and pressed again between two
    // polls) gives a release and a new press.
    devtest::press_key(GLFW_KEY_ENTER);
    poll();
    controls_latch();
    ASSERT_TRUE(controls_pressed(BUTTON_SELECT));
    devtest::tap_key(GLFW_KEY_ENTER);  // released and pressed again, still down
    poll();
    controls_latch();
    EXPECT_TRUE(controls_released(BUTTON_SELECT));
    poll();
    controls_latch();
    EXPECT_TRUE(controls_pressed(BUTTON_SELECT));
    poll(3);
    controls_latch();
    EXPECT_TRUE(g_controls_held & BUTTON_SELECT) << "held: stays down";
    gKeys[GLFW_KEY_ENTER] = false;

    // A quick Escape.
    sEscapeCalls = 0;
    controls_set_escape_callback(count_escape);
    poll();
    devtest::tap_key(GLFW_KEY_ESCAPE);
    poll();
    EXPECT_EQ(sEscapeCalls, 1);
}

// On a cabinet (GAME_CABINET=1) the desk stand-ins are off: the C key, the
// mouse buttons and mouse motion give nothing; the board still does.
TEST_F(ControlsTest, OnACabinetOnlyTheBoardGivesCoinsAndSwitches)
{
    sCoins = 0;
    controls_set_coin_callback(count_coin);
    setenv("GAME_CABINET", "1", 1);
    init_controls();
    unsetenv("GAME_CABINET");
    controls_stop_threads();
    EXPECT_FALSE(controls_desk_input_enabled());
    poll();
    devtest::tap_key(GLFW_KEY_C);
    devtest::press_key(GLFW_KEY_ENTER);
    gButtons[GLFW_MOUSE_BUTTON_RIGHT] = true;
    devtest::gCursorInside = true;
    devtest::gCursorX = 10.0;
    poll();
    devtest::gCursorX = 200.0;
    poll(3);
    controls_latch();
    EXPECT_EQ(sCoins, 0);
    EXPECT_EQ(g_controls_held & (BUTTON_SELECT | BUTTON_TEST | BUTTON_COIN1), 0u);
    int32_t raw_x = 0;
    trackball_get_raw(&raw_x, nullptr);
    EXPECT_EQ(raw_x, 0) << "the mouse does not roll the trackball";

    board(0x10, 0x00);
    board(0x10, 0x01);  // SELECT and a coin from the board
    poll();
    controls_latch();
    EXPECT_EQ(sCoins, 1);
    EXPECT_TRUE(g_controls_held & BUTTON_SELECT);
}

// Every input that a player makes moves the activity count: a key, a board
// button, trackball motion; a quiet poll or a coin does not.
TEST_F(ControlsTest, InputActivityCountsPressesAndMotion)
{
    poll();
    struct Case { const char* mpName; std::function<void()> mInput; bool bActive; };
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"a key tap", [] { devtest::tap_key(GLFW_KEY_M); }, true},
        {"nothing after the tap", [] {}, false},
        {"a board button", [] { const uint8_t r[4] = {0, 0, 0x01, 0}; ioboard_handle_report(r); }, true},
        {"the button stays closed", [] {}, false},
        {"trackball motion", [] { const uint8_t r[4] = {0, 5, 0x01, 0}; ioboard_handle_report(r); }, true},
        {"a coin is no play", [] { const uint8_t r[4] = {0, 0, 0x01, 0x01}; ioboard_handle_report(r); }, false},
    };
    for (const Case& c : cases) {
        c.mInput();
        const uint32_t before = controls_input_activity();
        poll();
        controls_latch();
        poll(3);  // a tap shows for a few polls, then goes up (a release is no input)
        controls_latch();
        EXPECT_EQ(controls_input_activity() != before, c.bActive) << c.mpName;
    }
}
