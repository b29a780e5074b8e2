// The diagnostic screens of the service menu.
#include "operator/diag_screens.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <GL/gl.h>

#include "devices/cabinet_serial.h"
#include "devices/card_reader.h"
#include "devices/cctalk.h"
#include "devices/coins.h"
#include "devices/controls.h"
#include "devices/trackball.h"
#include "foundation/debug.h"
#include "foundation/game_path.h"
#include "foundation/lib_timer.h"
#include "foundation/timezone.h"
#include "graphics/2d/fonts.h"
#include "graphics/2d/tex2d.h"
#include "graphics/window/blink_timers.h"
#include "operator/accounting.h"
#include "operator/nonvol.h"
#include "operator/operator_menu.h"
#include "platform/cctalk_layout.h"

// Draws the service menu's diagnostic screens and handles their input, with the menu tables at the
// end tying callbacks to menu items. Screens with state keep it in file statics, which an enter or
// open function resets before the tick and draw functions use them. Network, server and updater
// data come through sNetCalls, a table of optional callbacks, so each screen still draws when none
// is installed. Text is laid out by pens that go on from where their last print ended, which is
// why line breaks are part of the printed strings.
static const uint32_t kBlue = 0x0000FFFFu;
static const uint32_t kGreen = 0x00FF00FFu;
static const uint32_t kRed = 0xFF0000FFu;
static const uint32_t kYellow = 0xFFFF00FFu;
static const uint32_t kWhite = 0xFFFFFFFFu;

enum {
    DIAG_TITLE_FONT = FNT_KOZUKA17,
    DIAG_LIST_FONT = FNT_VERDANA14,
    DIAG_NAME_FONT = FNT_KOZUKA24,
    DIAG_TEXT_MAX = 512,
    CONTROL_TEST_ROWS = 10,
    CONTROL_TEST_PICTURE = 64,
    CONTROL_TEST_EXIT_MSEC = 1000,
    CONTROL_TEST_SPEED_MSEC = 125,
    // Used for the countdown on the server screen; reaching zero does not end the lookup here.
    SERVER_DNS_ALLOWANCE_SEC = 20,
    // meter_emulation_draw indexes MeterNames up to this count, so it must not exceed the nine
    // names there.
    METER_COUNT = 9,
};

// ---------------------------------------------------------------------------
// Text: every screen text goes through one pen, which the tests may watch.

static DiagTextObserver spTextObserver = nullptr;
static const char* spVersionText = "";

// Passing null turns the watching off.
void diag_screens_set_text_observer(DiagTextObserver p_observer) { spTextObserver = p_observer; }

static DiagNetCalls sNetCalls;

// The table is copied, so the caller's struct need not outlive the call. Null resets the copy, and
// the users of each callback test it before calling.
void diag_screens_set_net_calls(const DiagNetCalls* p_calls)
{
    if (p_calls == nullptr) sNetCalls = DiagNetCalls{};
    else sNetCalls = *p_calls;
}

// The view is reset before the callback fills it, so callers can read it even when no callback is
// installed.
static void diag_lan_view(DiagLanView* p_view)
{
    *p_view = DiagLanView{};
    if (sNetCalls.mpLanView != nullptr) sNetCalls.mpLanView(p_view);
}

// The pointer is kept and the text is not copied, so the string must stay valid as long as the
// screens can be drawn. Null becomes an empty string, which keeps the %s prints valid.
void diag_screens_set_version_text(const char* p_version) { spVersionText = p_version != nullptr ? p_version : ""; }

struct DiagPen {
    TextContext mCtx;
    // Font and colour are kept beside the context for the observer; a change made to mCtx directly
    // would leave these two stale.
    int mFont;
    uint32_t mColor;
};

// Must run before any other call on a pen, because a DiagPen is declared without initial values.
static void diag_pen_start(DiagPen* p_pen, int font, int alignment, float x, float y, uint32_t rgba)
{
    font_context_clear(&p_pen->mCtx);
    font_set_font(&p_pen->mCtx, font);
    font_set_color(&p_pen->mCtx, rgba);
    font_set_alignment(&p_pen->mCtx, alignment);
    font_set_position(&p_pen->mCtx, x, y, 0.0f);
    p_pen->mFont = font;
    p_pen->mColor = rgba;
}

// Lets one line of text change colour part way, as the ping row does between its numbers and their
// captions.
static void diag_pen_color(DiagPen* p_pen, uint32_t rgba)
{
    font_set_color(&p_pen->mCtx, rgba);
    p_pen->mColor = rgba;
}

// The observer is called before the text is drawn and gets each piece exactly as passed, line
// breaks included.
static void diag_pen_print(DiagPen* p_pen, const char* p_text)
{
    if (spTextObserver != nullptr) spTextObserver(p_pen->mFont, p_pen->mColor, p_text);
    font_print(&p_pen->mCtx, p_text);
}

// The format attribute makes the compiler check the arguments against the format string, as it
// does for printf.
static void diag_pen_printf(DiagPen* p_pen, const char* p_format, ...) __attribute__((format(printf, 2, 3)));
static void diag_pen_printf(DiagPen* p_pen, const char* p_format, ...)
{
    char text[DIAG_TEXT_MAX];
    va_list args;
    va_start(args, p_format);
    // Output is limited to 511 characters plus the terminator; anything longer is cut.
    vsnprintf(text, sizeof text, p_format, args);
    va_end(args);
    diag_pen_print(p_pen, text);
}

static void diag_print(int font, int alignment, float x, float y, uint32_t rgba, const char* p_text)
{
    DiagPen pen;
    diag_pen_start(&pen, font, alignment, x, y, rgba);
    diag_pen_print(&pen, p_text);
}

static void diag_title(const char* p_title) { diag_print(DIAG_TITLE_FONT, FONT_ALIGN_CENTER, 320.0f, 448.0f, kBlue, p_title); }

static void diag_ip_text(char* p_out, int size, uint32_t address)
{
    // The highest byte is printed first: 0x01020304 becomes 1.2.3.4.
    snprintf(p_out, (size_t)size, "%d.%d.%d.%d", (int)(address >> 24) & 255, (int)(address >> 16) & 255,
             (int)(address >> 8) & 255, (int)address & 255);
}

// Any bit of the button word changed and held at this frame's latch.
static bool diag_any_switch_pressed(void) { return (g_controls_changed & g_controls_held) != 0; }

void diag_any_switch_tick(int32_t arg)
{
    (void)arg;
    // A button still down from opening the screen does not close it, because its bit must also
    // have changed in this frame.
    if (diag_any_switch_pressed()) operator_menu_return();
}

// ---------------------------------------------------------------------------
// SYSTEM INFO

void system_info_draw(int32_t arg)
{
    (void)arg;
    diag_title("SYSTEM INFO");
    DiagPen labels, values;
    // The two pens start at the same height and print the same number of line breaks, which keeps
    // each value beside its label. A new row needs a print on both.
    diag_pen_start(&labels, DIAG_TITLE_FONT, FONT_ALIGN_RIGHT, 310.0f, 360.0f, kBlue);
    diag_pen_start(&values, DIAG_TITLE_FONT, FONT_ALIGN_LEFT, 330.0f, 360.0f, kWhite);
    diag_pen_print(&labels, "GAME VERSION:\n");
    diag_pen_printf(&values, "%s\n", spVersionText);
    diag_pen_print(&labels, "DATE/TIME:\n");
    char date[TIMEZONE_DATE_TIME_SIZE + 8];
    timezone_format_date_time(date, time(nullptr), time_zones_get_name((int)g_nonvol.tz));
    diag_pen_printf(&values, "%s\n", date);
    diag_pen_print(&labels, "ON TIME:\n");
    // Hours are not wrapped into days: 3725 seconds print as 1:02:05 and 90000 seconds as
    // 25:00:00.
    const uint64_t seconds = gMasterTimer.mClockMsec / 1000;
    diag_pen_printf(&values, "%d:%02d:%02d\n", (int)(seconds / 3600), (int)(seconds / 60 % 60), (int)(seconds % 60));
    diag_pen_print(&labels, "HARD DRIVE S/N:\n");
    // Starts empty so the row prints blank if the read stores nothing.
    char serial[64] = "";
    cabinet_serial_read(serial, (int)sizeof serial);
    diag_pen_printf(&values, "%s\n", serial);
    diag_pen_print(&labels, "IP:\n");
    DiagLanView lan;
    diag_lan_view(&lan);
    const uint32_t ip = lan.mOwnAddress;
    diag_pen_printf(&values, "%d.%d.%d.%d\n", (int)(ip >> 24) & 255, (int)(ip >> 16) & 255, (int)(ip >> 8) & 255,
                    (int)ip & 255);
    diag_print(DIAG_TITLE_FONT, FONT_ALIGN_CENTER, 320.0f, 80.0f, kWhite, "Hit Any Button to Exit");
}

// ---------------------------------------------------------------------------
// NETWORK STATUS

void network_status_draw(int32_t arg)
{
    (void)arg;
    diag_title("NETWORK STATUS");
    DiagLanView lan;
    diag_lan_view(&lan);
    DiagPen pen;
    diag_pen_start(&pen, DIAG_LIST_FONT, FONT_ALIGN_LEFT, 48.0f, 410.0f, kWhite);
    diag_pen_printf(&pen, "TxError %d\n", (int)lan.mTxError);
    diag_pen_printf(&pen, "SmallCountError %d\n", (int)lan.mSmallCountError);
    diag_pen_printf(&pen, "LargeCountError %d\n", (int)lan.mLargeCountError);
    diag_pen_printf(&pen, "ChecksumError %d\n", (int)lan.mChecksumError);
    diag_pen_printf(&pen, "RxMsgCount %d\n", (int)lan.mRxMsgCount);
    diag_pen_printf(&pen, "TxMsgCount %d\n", (int)lan.mTxMsgCount);
    for (int ii = 0; ii < DIAG_LAN_PEERS; ii++) {
        const DiagLanPeer* p_peer = &lan.mPeers[ii];
        // Unflagged slots take no line, so the listed peers close up and a line's place does not
        // tell the slot number.
        if (!p_peer->mFlag) continue;
        // Row flag, address, the peer's packet counter, its game-state
        // number and the milliseconds since it was last heard.
        char line[128];
        snprintf(line, sizeof line, "%d  %d.%d.%d.%d %8.8X %d %d", (int)p_peer->mFlag,
                 (int)(p_peer->mAddress >> 24) & 255, (int)(p_peer->mAddress >> 16) & 255,
                 (int)(p_peer->mAddress >> 8) & 255, (int)p_peer->mAddress & 255, (unsigned)p_peer->mCounter,
                 (int)p_peer->mStateId, (int)p_peer->mAgeMsec);
        diag_pen_printf(&pen, "%s\n", line);
    }
    diag_print(DIAG_TITLE_FONT, FONT_ALIGN_CENTER, 320.0f, 80.0f, kGreen, "Hit Any Button to Exit");
}

// ---------------------------------------------------------------------------
// MONITOR TEST

// The menu runs a screen's callbacks with the test mode's argument, so each
// pattern has callbacks of its own.
static void monitor_clear(float red, float green, float blue)
{
    // The clear values stay set in OpenGL after this call, so a later glClear uses them unless it
    // sets its own.
    glClearColor(red, green, blue, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

static void monitor_white_background(int32_t arg) { (void)arg; monitor_clear(1.0f, 1.0f, 1.0f); }
static void monitor_black_background(int32_t arg) { (void)arg; monitor_clear(0.0f, 0.0f, 0.0f); }
static void monitor_red_background(int32_t arg) { (void)arg; monitor_clear(1.0f, 0.0f, 0.0f); }
static void monitor_green_background(int32_t arg) { (void)arg; monitor_clear(0.0f, 1.0f, 0.0f); }
static void monitor_blue_background(int32_t arg) { (void)arg; monitor_clear(0.0f, 0.0f, 1.0f); }

static void monitor_colorbars_draw(int32_t arg)
{
    (void)arg;
    tex2d_draw(320, 240, 640, 480, "data/tex2d/colorbars.png");
}

static void monitor_converge_draw(int32_t arg)
{
    (void)arg;
    tex2d_draw(320, 240, 640, 480, "data/tex2d/converge.png");
}

// The plain colours are painted by the background callback, so the draw step stays empty and no
// text disturbs the pattern.
static void monitor_nothing_draw(int32_t arg) { (void)arg; }

// ---------------------------------------------------------------------------
// CONTROL PANEL TEST

struct ControlTestButton {
    int32_t mX, mY;
    uint32_t mMask;
    uint32_t mOutputMask;
    char mConnector[32];
    char mName[32];
};

static const ControlTestButton kControlTestButtons[CONTROL_TEST_ROWS] = {
    {90, 400, BUTTON_CAMERA, 0, "J3 P2", "CAMERA"}, {180, 400, BUTTON_MUSIC, 0, "J3 P3", "MUSIC"},
    {270, 400, BUTTON_COMM, 0, "J3 P4", "COMM"},     {360, 400, BUTTON_MENU, 0, "J3 P5", "MENU"},
    {450, 400, BUTTON_SELECT, 0, "J3 P6", "SELECT"}, {90, 272, BUTTON_COIN1, 0, "J5 P2", "COIN1"},
    {180, 272, BUTTON_COIN2, 0, "J5 P3", "COIN2"},   {270, 272, BUTTON_TEST, 0, "J5 P4", "TEST"},
    {360, 272, BUTTON_SERV, 0, "J5 P5", "SERV"},     {450, 272, BUTTON_DOOR, 0, "J5 P6", "DOOR"},
};

struct ControlTestState {
    // Button bits found held since the screen was entered; they tell a button that is up from one
    // never yet pressed.
    uint32_t mSeen;
    // Stays false until MENU has been seen up, so the press that opened the screen cannot also
    // count as the hold that leaves it.
    bool mbMenuReleased;
    bool mbMenuHeld;
    uint64_t mMenuSinceMsec;      // game clock when MENU went down
    // Trackball position at the last speed sample, not at the last frame.
    int32_t mLastX, mLastY;
    int64_t mLastMsec;            // wall clock of the last speed sample
    // Keeps its value between samples, so the number on screen changes at most once per sampling
    // interval.
    int32_t mSpeed;
};
static ControlTestState sControl;

void control_test_enter(int32_t arg)
{
    (void)arg;
    sControl.mSeen = 0;
    sControl.mbMenuReleased = false;
    sControl.mbMenuHeld = false;
    sControl.mMenuSinceMsec = gMasterTimer.mClockMsec;
    // The reset comes before the position is read, so the first speed sample is measured from the
    // position after it.
    trackball_reset();   // the motion totals and swipe baselines
    trackball_get_position(&sControl.mLastX, &sControl.mLastY);
    sControl.mLastMsec = timer_get_msec();
    sControl.mSpeed = 0;
}

// Leaving takes three steps over several ticks: MENU seen up, MENU seen down, which starts the
// clock, and MENU still down after the limit. Letting go at any point clears the hold, and the
// next press starts a new one.
void control_test_tick(int32_t arg)
{
    (void)arg;
    const bool b_menu = (g_controls_held & BUTTON_MENU) != 0;
    if (!b_menu) {
        sControl.mbMenuReleased = true;
        sControl.mbMenuHeld = false;
        return;
    }
    if (!sControl.mbMenuReleased) return;
    if (!sControl.mbMenuHeld) {
        sControl.mbMenuHeld = true;
        sControl.mMenuSinceMsec = gMasterTimer.mClockMsec;
        return;
    }
    // The hold must exceed the limit: one begun at 5000 ms leaves on the first tick after 6000 ms.
    if (gMasterTimer.mClockMsec - sControl.mMenuSinceMsec > CONTROL_TEST_EXIT_MSEC) operator_menu_return();
}

const char* control_test_picture(int row)
{
    // A row outside the table gets the same picture as an untested button, so the caller always
    // has a file to draw.
    ASSERT_OR_RETURN(row >= 0 && row < CONTROL_TEST_ROWS, "data/tex2d/button_unk.png");
    const uint32_t mask = kControlTestButtons[row].mMask;
    // The seen bit is tested first; the held state matters only once the button has been pressed.
    if ((sControl.mSeen & mask) == 0) return "data/tex2d/button_unk.png";
    return (g_controls_held & mask) != 0 ? "data/tex2d/button_down.png" : "data/tex2d/button_up.png";
}

int control_test_speed(void) { return sControl.mSpeed; }

void control_test_draw(int32_t arg)
{
    (void)arg;
    diag_title("CONTROL TEST");
    diag_print(DIAG_TITLE_FONT, FONT_ALIGN_CENTER, 320.0f, 40.0f, kGreen, "HOLD MENU TO EXIT");
    for (int ii = 0; ii < CONTROL_TEST_ROWS; ii++) {
        const ControlTestButton* p_row = &kControlTestButtons[ii];
        // Recorded before control_test_picture is asked, so a first press shows as down in the
        // same frame. This happens in the draw function, not in the tick.
        if ((g_controls_held & p_row->mMask) != 0) sControl.mSeen |= p_row->mMask;
        tex2d_draw(p_row->mX, p_row->mY, CONTROL_TEST_PICTURE, CONTROL_TEST_PICTURE, control_test_picture(ii));
        DiagPen pen;
        diag_pen_start(&pen, DIAG_LIST_FONT, FONT_ALIGN_CENTER, (float)p_row->mX, (float)p_row->mY - 44.0f, kWhite);
        diag_pen_printf(&pen, "%s\n", p_row->mConnector);
        diag_pen_print(&pen, p_row->mName);
    }
    int32_t tx = 0, ty = 0;
    trackball_get_position(&tx, &ty);
    // Position 1024 is the middle of a 2048 range stretched over the 640 by 480 screen: tx 1024
    // gives 320 and tx 2048 gives 640. The vertical axis is turned round, so ty 1536 gives 120,
    // below the middle.
    const int cross_x = (int)std::lround(320.0 + (tx - 1024) / 2048.0 * 640.0);
    const int cross_y = (int)std::lround(240.0 - (ty - 1024) / 2048.0 * 480.0);
    tex2d_draw(cross_x, cross_y, CONTROL_TEST_PICTURE, CONTROL_TEST_PICTURE, "data/tex2d/crosshair.png");
    const int64_t now = timer_get_msec();
    // Movement is gathered for at least 125 ms per sample; between samples the stored speed is
    // drawn again.
    if (now - sControl.mLastMsec >= CONTROL_TEST_SPEED_MSEC) {
        // The operands are widened to double first, so the subtraction cannot overflow a 32-bit
        // integer.
        const double dx = (double)tx - sControl.mLastX, dy = (double)ty - sControl.mLastY;
        // The figure grows with the square of the distance: a sample of 60 counts along one axis
        // gives 30, and one of 120 counts gives 120.
        sControl.mSpeed = (int32_t)std::lround((dx * dx + dy * dy) / 120.0);
        sControl.mLastX = tx;
        sControl.mLastY = ty;
        sControl.mLastMsec = now;
    }
    DiagPen pen;
    diag_pen_start(&pen, DIAG_TITLE_FONT, FONT_ALIGN_CENTER, 320.0f, 150.0f, kWhite);
    diag_pen_printf(&pen, "TRACKBALL RPM:  %04d", (int)sControl.mSpeed);
}

// ---------------------------------------------------------------------------
// ccTalk TESTS

static AcceptorInfo sAcceptor;

static const char* cctalk_meter_status_name(uint32_t status)
{
    switch (status) {
    case METER_OK: return "METER_OK";
    case METER_MISSING: return "METER_MISSING";
    case METER_DIED: return "METER_DIED";
    case METER_FAILED: return "METER_FAILED";
    default: return "METER_UNKNOWN";
    }
}

void cctalk_test_draw(int32_t arg)
{
    (void)arg;
    // This function replaces the menu's usual draw callback, so it has to draw the item list with
    // EXIT itself.
    operator_menu_draw_list(0);
    DiagPen pen;
    diag_pen_start(&pen, DIAG_LIST_FONT, FONT_ALIGN_LEFT, 32.0f, 330.0f, kWhite);
    diag_pen_print(&pen, "ccTalk PCI card: ");
    // Any status other than 0 counts as no card, and the return keeps the reads below from being
    // tried.
    if (g_coin_card_status != 0) {
        diag_pen_print(&pen, "not installed\n");
        return;
    }
    diag_pen_print(&pen, "installed\n");
    diag_pen_print(&pen, "Acceptors:\n");
    // The index limit is tested before the read, and the first record that cannot be read ends the
    // list.
    for (int nn = 0; nn < CCTALK_MAX_RECORDS && cctalk_acceptor_read(nn, &sAcceptor); nn++) {
        diag_pen_printf(&pen, "#%d ", nn);
        const char* p_model = cctalk_unit_name((uint32_t)sAcceptor.mUnitType);
        // A unit type without a known name is shown by its number instead.
        if (p_model != nullptr) diag_pen_printf(&pen, "%s ", p_model);
        else diag_pen_printf(&pen, "unit=%d ", (int)sAcceptor.mUnitType);
        diag_pen_printf(&pen, "stat=%d ", (int)sAcceptor.mStatus);
        diag_pen_printf(&pen, "Intf=%d ", (int)sAcceptor.mInterface);
        diag_pen_printf(&pen, "Addr=%d \n", (int)sAcceptor.mAddress);
        diag_pen_print(&pen, "Coins: ");
        // The count comes from the device record, so it is held within 0 and CCTALK_MAX_COINS
        // before it bounds the coin loop.
        int coins = sAcceptor.mNumCoins;
        if (coins < 0) coins = 0;
        if (coins > CCTALK_MAX_COINS) coins = CCTALK_MAX_COINS;
        for (int cc = 0; cc < coins; cc++) {
            // Starts a new line before coins 8, 16 and so on; the seven spaces match the width of
            // "Coins: ".
            if (cc > 0 && cc % 8 == 0) diag_pen_print(&pen, "\n       ");
            diag_pen_printf(&pen, "%d=%d; ", cc, (int)sAcceptor.mCoins[cc].mValue);
        }
        diag_pen_print(&pen, "\n");
    }
    diag_pen_print(&pen, "Dispensors:\n");
    for (int nn = 0; nn < 16; nn++) {
        DispenserInfo dispenser;
        // As with the acceptors, the first failed read ends the list.
        if (!cctalk_dispenser_read(nn, &dispenser)) break;
        diag_pen_printf(&pen, "#%d unit=%d stat=%d Intf=%d Addr=%d Val=%d \n", nn, (int)dispenser.mUnit,
                        (int)dispenser.mStatus, (int)dispenser.mInterface, (int)dispenser.mAddress,
                        (int)dispenser.mValue);
    }
    const uint32_t status = cctalk_meter_status();
    diag_pen_printf(&pen, "Meter Serial #: %d  %s\n", (int)cctalk_meter_serial(), cctalk_meter_status_name(status));
    // Counters are read for an OK or a FAILED meter; for the other states the screen ends with the
    // serial line.
    if (status != METER_OK && status != METER_FAILED) return;
    for (int nn = 1; nn <= METER_COUNT; nn++) {
        // Meters are numbered from 1 here, while meters_read takes an index from 0 and adds the 1
        // itself.
        const int32_t count = cctalk_meter_read(nn);
        // A negative count marks a failed read and ends the list.
        if (count < 0) break;
        diag_pen_printf(&pen, "Cntr #%d %s =%d ", nn, cctalk_meter_caption(nn), (int)count);
        if (nn % 4 == 0) diag_pen_print(&pen, "\n");
    }
}

// ---------------------------------------------------------------------------
// CARD READER TEST

void card_reader_test_enter(int32_t arg)
{
    (void)arg;
    // Drops a card read earlier, so a name on this screen comes from a swipe made after it was
    // opened.
    cc_card_clear();
}

void card_reader_test_tick(int32_t arg)
{
    (void)arg;
    // MENU is tested first, so pressing both buttons in one frame leaves the screen without
    // clearing the card.
    if (controls_pressed(BUTTON_MENU)) {
        operator_menu_return();
        return;
    }
    if (controls_pressed(BUTTON_SELECT)) cc_card_clear();
}

void card_reader_test_draw(int32_t arg)
{
    (void)arg;
    diag_title("CARD READER TEST");
    CcCardStruct card;
    if (cc_card_get(&card)) {
        // The name is ended by force before it goes to %s, which would otherwise read past a
        // completely filled field.
        card.mHolderName[CC_TEXT_SIZE - 1] = '\0';
        DiagPen pen;
        diag_pen_start(&pen, DIAG_NAME_FONT, FONT_ALIGN_CENTER, 320.0f, 280.0f, kWhite);
        diag_pen_printf(&pen, "%s\n", card.mHolderName);
    } else {
        diag_print(DIAG_TITLE_FONT, FONT_ALIGN_CENTER, 320.0f, 280.0f, kWhite, "Swipe Card to Test\n");
    }
    diag_print(DIAG_TITLE_FONT, FONT_ALIGN_CENTER, 320.0f, 110.0f, kWhite, "Press SELECT To Clear Card Info\n");
    diag_print(DIAG_TITLE_FONT, FONT_ALIGN_CENTER, 320.0f, 80.0f, kGreen, "Press MENU To Exit");
}

// ---------------------------------------------------------------------------
// SERVER STATUS

static const char* const kServerNames[DIAG_SERVER_ROWS] = {"UPDATE SERVER", "GAME SERVER", "DATA SERVER"};

// Holds DIAG_PING_ROW_WORDS words for each server row, one row after another; server_status_row
// reads its own slice.
static int32_t sPingResult[DIAG_PING_WORDS];

// Finds the first usable default route in the text of a kernel route table. The gateway is written
// only when true is returned, with its first octet in the highest byte, as diag_ip_text expects.
bool diag_route_default_gateway(const char* p_route_text, uint32_t* p_gateway)
{
    ASSERT_OR_RETURN(p_route_text != nullptr && p_gateway != nullptr, false);
    // Text without a line break has no row after the header; strchr then gives null and the search
    // ends at once.
    const char* p_line = strchr(p_route_text, '\n');   // past the header
    while (p_line != nullptr && *p_line != '\0') {
        // At the top of each pass the pointer stands on the line break before the row, so it is
        // moved on by one first.
        p_line++;
        char fields[4][64];
        const char* p_next = strchr(p_line, '\n');
        char line[256];
        const size_t length = p_next != nullptr ? (size_t)(p_next - p_line) : strlen(p_line);
        // A line too long for the buffer is skipped whole, because a cut one could yield a
        // shortened field that still parses.
        if (length < sizeof line) {
            memcpy(line, p_line, length);
            line[length] = '\0';
            // The four columns are interface, destination, gateway and flags. The width of 63
            // leaves room for the terminator in each field.
            if (sscanf(line, "%63s %63s %63s %63s", fields[0], fields[1], fields[2], fields[3]) == 4) {
                unsigned long destination = 0, gateway = 0, flags = 0;
                char* p_end = nullptr;
                destination = strtoul(fields[1], &p_end, 16);
                // The conversion must stop at the end of the field, so one with trailing
                // characters is not taken as a number.
                const bool b_dest = *p_end == '\0';
                gateway = strtoul(fields[2], &p_end, 16);
                const bool b_gate = *p_end == '\0';
                flags = strtoul(fields[3], &p_end, 16);
                const bool b_flags = *p_end == '\0';
                // RTF_UP 0x1, RTF_GATEWAY 0x2; the kernel writes the
                // addresses in network order as a host-order hex word.
                if (b_dest && b_gate && b_flags && destination == 0 && gateway != 0 && (flags & 3) == 3) {
                    // The four bytes are put in reverse order: 0x04030201 becomes 0x01020304.
                    const uint32_t g = (uint32_t)gateway;
                    *p_gateway = ((g & 255) << 24) | (((g >> 8) & 255) << 16) | (((g >> 16) & 255) << 8) | (g >> 24);
                    return true;
                }
            }
        }
        p_line = p_next;
    }
    return false;
}

// The classful network of an address holds the gateway.
static bool diag_gateway_in_network(uint32_t address, uint32_t gateway)
{
    // The mask follows the top bits of the address: a first octet of 10 compares one octet, 172
    // compares two, and 192 or above compares three. The result only picks the gateway's colour on
    // screen.
    uint32_t mask = 0xFFFFFF00u;
    if ((address >> 31) == 0) mask = 0xFF000000u;
    else if ((address >> 30) == 2) mask = 0xFFFF0000u;
    return (address & mask) == (gateway & mask);
}

static bool diag_read_default_gateway(uint32_t* p_gateway)
{
    char path[512];
    // The path is built by game_sysroot_path, so the file opened need not be the one under the
    // real root.
    game_sysroot_path("/proc/net/route", path, sizeof path);
    FILE* p_file = fopen(path, "r");
    if (p_file == nullptr) return false;
    // Static to keep 16 KB off the stack. Reading stops one byte short of the size, which leaves
    // room for the terminator that the parser's string functions need.
    static char text[16384];
    const size_t length = fread(text, 1, sizeof text - 1, p_file);
    fclose(p_file);
    text[length] = '\0';
    return diag_route_default_gateway(text, p_gateway);
}

static void server_status_ping_step(void)
{
    // With no callback installed, the stored results stay as they are.
    if (sNetCalls.mpPingStep == nullptr) return;
    int32_t words[DIAG_PING_WORDS] = {};
    // False from the callback wipes the stored results, so resolved rows fall back to "Unable to
    // contact server" instead of showing old times.
    const bool b_pending = sNetCalls.mpPingStep(words);
    if (!b_pending) memset(sPingResult, 0, sizeof sPingResult);
    else memcpy(sPingResult, words, sizeof sPingResult);
}

static void server_status_address_line(DiagPen* p_pen)
{
    DiagLanView lan;
    diag_lan_view(&lan);
    char ip[32];
    diag_ip_text(ip, (int)sizeof ip, lan.mOwnAddress);
    diag_pen_printf(p_pen, "IP: %s", ip);
    // This is the loopback address: the machine has no network address of its own, so no gateway
    // is looked up.
    if (lan.mOwnAddress == 0x7F000001u) {
        diag_pen_color(p_pen, kRed);
        diag_pen_print(p_pen, "  No Internet connection");
    } else {
        diag_pen_print(p_pen, ",  Gateway: ");
        uint32_t gateway = 0;
        // The route table is read again on every draw, so a change of gateway shows up without
        // reopening the screen.
        if (diag_read_default_gateway(&gateway)) {
            char text[32];
            diag_ip_text(text, (int)sizeof text, gateway);
            diag_pen_color(p_pen, diag_gateway_in_network(lan.mOwnAddress, gateway) ? kWhite : kRed);
            diag_pen_print(p_pen, text);
        } else {
            diag_pen_color(p_pen, kRed);
            diag_pen_print(p_pen, "None assigned");
        }
    }
    // White is restored here because any of the branches above may have left the pen red.
    diag_pen_color(p_pen, kWhite);
    diag_pen_print(p_pen, "\n\n");
}

// 99 ms is still green; 100 ms is yellow.
static uint32_t diag_ping_colour(int32_t msec) { return msec < 100 ? kGreen : kYellow; }

static void server_status_row(DiagPen* p_pen, const DiagServerView* p_status, int row)
{
    const DiagServerRow* p_row = &p_status->mRows[row];
    diag_pen_color(p_pen, kWhite);
    diag_pen_printf(p_pen, "%s:\n", kServerNames[row]);
    diag_pen_print(p_pen, "    DNS: ");
    // The view numbers the row being looked up from 1, so after the subtraction -1 means that no
    // lookup is running.
    const int lookup = p_status->mLookupRow - 1;
    bool b_resolved = false;
    if (lookup == row) {
        // A lookup started at second 1000 shows 8 at second 1012. The value stops at 0 if the
        // lookup runs longer.
        int left = p_status->mLookupStartSec + SERVER_DNS_ALLOWANCE_SEC - (int)time(nullptr);
        if (left < 0) left = 0;
        diag_pen_color(p_pen, kYellow);
        diag_pen_print(p_pen, "Waiting for response from nameserver");
        diag_pen_printf(p_pen, " (%d)\n", left);
    } else if (lookup >= 0 && lookup < DIAG_SERVER_ROWS) {
        // Another row holds the lookup, so this one names the row it waits for, even if it was
        // resolved earlier.
        diag_pen_color(p_pen, kYellow);
        diag_pen_printf(p_pen, "Waiting for %s to finish\n", kServerNames[lookup]);
    } else if (!p_row->mbResolved || p_row->mCurrentHost <= 0) {
        diag_pen_color(p_pen, kRed);
        diag_pen_print(p_pen, "No response from nameserver\n");
    } else {
        // Only this branch leaves the DNS line open, and the lookup time printed below finishes
        // it.
        b_resolved = true;
        // The first host is shown in green; a higher host number also works but is marked yellow.
        if (p_row->mCurrentHost == 1) {
            diag_pen_color(p_pen, kGreen);
            diag_pen_print(p_pen, "1-OK");
        } else {
            diag_pen_color(p_pen, kYellow);
            diag_pen_printf(p_pen, "%d-OK", (int)p_row->mCurrentHost);
        }
    }
    if (b_resolved) {
        const int32_t* p_words = &sPingResult[row * DIAG_PING_ROW_WORDS];
        // Last and average are shown only when something was received, because without a reply
        // they would say nothing.
        const int32_t last = p_words[0], average = p_words[6], received = p_words[8], failures = p_words[9];
        diag_pen_color(p_pen, kWhite);
        // The lookup time is kept in seconds and shown in milliseconds, so 0.035 prints as 35.
        diag_pen_printf(p_pen, ",   LUT: %d\n", (int)std::lround(p_row->mLookupSec * 1000.0f));
        diag_pen_print(p_pen, "    Ping time: ");
        if (received <= 0) {
            diag_pen_color(p_pen, kRed);
            diag_pen_print(p_pen, "Unable to contact server");
        } else {
            diag_pen_color(p_pen, diag_ping_colour(last));
            diag_pen_printf(p_pen, "%d", (int)last);
            diag_pen_color(p_pen, kWhite);
            diag_pen_print(p_pen, ",  average: ");
            diag_pen_color(p_pen, diag_ping_colour(average));
            diag_pen_printf(p_pen, "%d", (int)average);
            diag_pen_color(p_pen, kWhite);
            diag_pen_printf(p_pen, ", Pkts rcvd: %d", (int)received);
            if (failures > 0) {
                diag_pen_print(p_pen, ", ");
                diag_pen_color(p_pen, kYellow);
                diag_pen_printf(p_pen, "Errors: %d", (int)failures);
            }
        }
    }
    diag_pen_color(p_pen, kWhite);
    diag_pen_print(p_pen, "\n\n");
}

void server_status_draw(int32_t arg)
{
    (void)arg;
    DiagPen pen;
    diag_pen_start(&pen, DIAG_LIST_FONT, FONT_ALIGN_LEFT, 32.0f, 310.0f, kWhite);
    server_status_address_line(&pen);
    // Runs before the rows are drawn, so they show this frame's results. Since the step is made
    // from the draw function, this file moves the ping on only while the screen is being drawn.
    server_status_ping_step();
    // Zeroed first, so without a callback no row is marked in use and the server list is empty.
    DiagServerView status = {};
    if (sNetCalls.mpServerView != nullptr) sNetCalls.mpServerView(&status);
    for (int row = 0; row < DIAG_SERVER_ROWS; row++) {
        if (!status.mRows[row].mbInUse) continue;
        server_status_row(&pen, &status, row);
    }
    operator_menu_draw_list(0);
}

// FLUSH ALL DNS ENTRIES: the rows looked up again, the ping stopped (the
// next draw starts a new one).
static void server_status_flush(int32_t arg)
{
    (void)arg;
    // The two callbacks are tested separately, because either can be installed without the other.
    if (sNetCalls.mpRefreshServers != nullptr) sNetCalls.mpRefreshServers();
    if (sNetCalls.mpPingStop != nullptr) sNetCalls.mpPingStop();
}

static void server_status_restart(int32_t arg)
{
    (void)arg;
    if (sNetCalls.mpRestartNetwork == nullptr) return;
    // A second choice of the item while a restart is pending does nothing.
    if (sNetCalls.mpRestartPending != nullptr && sNetCalls.mpRestartPending()) return;
    // A refusal goes to the debug output only; the screen does not show it.
    if (!sNetCalls.mpRestartNetwork()) debug_printf("server_status_restart: the network restart was not queued\n");
}

// Set as the exit function of the EXIT item, so pings stop when the menu is left that way.
static void server_status_exit(void)
{
    if (sNetCalls.mpPingStop != nullptr) sNetCalls.mpPingStop();
}

// ---------------------------------------------------------------------------
// UPDATE STATUS

static void update_status_since(DiagPen* p_pen, int64_t since)
{
    // A time in the future, as after the clock is set back, is shown as 0 seconds ago instead of a
    // negative span.
    if (since < 0) since = 0;
    // 93784 seconds split into 1 day, 2 hours, 3 minutes and 4 seconds.
    const int days = (int)(since / 86400), hours = (int)(since / 3600 % 24), minutes = (int)(since / 60 % 60),
              seconds = (int)(since % 60);
    // Exactly 3600 seconds prints as 01:00:00 in white; red begins one second later.
    diag_pen_color(p_pen, (days > 0 || since > 3600) ? kRed : kWhite);
    if (days > 0) diag_pen_printf(p_pen, "%d %02d:%02d:%02d ago", days, hours, minutes, seconds);
    else if (since >= 3600) diag_pen_printf(p_pen, "%02d:%02d:%02d ago", hours, minutes, seconds);
    else diag_pen_printf(p_pen, "%02d:%02d ago", minutes, seconds);
    diag_pen_color(p_pen, kWhite);
    diag_pen_print(p_pen, "\n");
}

// Shared by the two ways out of update_status_draw, so the exit hint appears on both.
static void update_status_footer(void)
{
    diag_print(DIAG_TITLE_FONT, FONT_ALIGN_CENTER, 320.0f, 80.0f, kGreen, "Hit Any Button to Exit");
}

void update_status_draw(int32_t arg)
{
    (void)arg;
    diag_title("UPDATE STATUS");
    DiagUpdaterView upd = {};
    if (sNetCalls.mpUpdaterView != nullptr) sNetCalls.mpUpdaterView(&upd);
    // The file name is ended by force, because the loop that cleans it further down runs until it
    // meets a terminator.
    upd.mFile[DIAG_UPDATE_FILE_SIZE - 1] = '\0';
    DiagPen pen;
    diag_pen_start(&pen, DIAG_LIST_FONT, FONT_ALIGN_LEFT, 48.0f, 400.0f, kWhite);
    // Attached but not valid: the size and version found are printed so that a mismatch can be
    // read off. With a valid share the line is left out.
    if (upd.mbProgressAttached && !upd.mbProgressValid) {
        diag_pen_printf(&pen, "kupd share  size:%4.4X  version:%4.4X\n", (unsigned)upd.mProgressSize,
                        (unsigned)upd.mProgressVersion);
    }
    if (upd.mbStatusAttached && !upd.mbStatusValid) {
        diag_pen_printf(&pen, "kgame share  size:%4.4X  version:%4.4X\n", (unsigned)upd.mStatusSize,
                        (unsigned)upd.mStatusVersion);
    }
    // Pads and cuts the version to exactly 16 characters; the serial below gets 24.
    diag_pen_printf(&pen, "Version: %-16.16s\n", spVersionText);
    char serial[64] = "";
    cabinet_serial_read(serial, (int)sizeof serial);
    diag_pen_printf(&pen, "Serial: %-24.24s\n", serial);
    DiagLanView lan;
    diag_lan_view(&lan);
    const uint32_t ip = lan.mOwnAddress;
    diag_pen_printf(&pen, "IP: %d.%d.%d.%d\n", (int)(ip >> 24) & 255, (int)(ip >> 16) & 255, (int)(ip >> 8) & 255,
                    (int)ip & 255);
    // The lines below depend on the progress share, so without a valid one just the footer is
    // added.
    if (!upd.mbProgressValid) return update_status_footer();
    if (upd.mbStatusValid) {
        // While connected, the age is counted from the last contact, otherwise from the last
        // attempt.
        const int32_t when = upd.mbConnected ? upd.mContactSec : upd.mAttemptSec;
        diag_pen_printf(&pen, "%s update server ", upd.mbConnected ? "Connected to" : "Tried to connect to");
        // Going through uint32_t keeps times after January 2038 positive, where a signed 32-bit
        // second count would turn negative.
        update_status_since(&pen, (int64_t)time(nullptr) - (int64_t)(uint32_t)when);
    }
    if (upd.mbUpload || upd.mbDownload) {
        const long done = (long)upd.mDone;
        // A total of 0 is replaced by 1 to avoid dividing by zero; with nothing done yet, the line
        // then reads 0.00%.
        const long total = upd.mTotal == 0 ? 1L : (long)upd.mTotal;
        double percent = 100.0 * (double)done / (double)total;
        // More bytes done than the stated total still shows as 100%.
        if (percent > 100.0) percent = 100.0;
        char name[DIAG_UPDATE_FILE_SIZE];
        memcpy(name, upd.mFile, sizeof name);
        for (char* p = name; *p != '\0'; p++) {
            // Control characters become question marks, so a line break in a file name cannot
            // upset the layout. Bytes from 128 up are left alone. The cast matters where char is
            // signed, since those bytes would otherwise compare as below 32.
            if ((unsigned char)*p < 32 || (unsigned char)*p == 127) *p = '?';
        }
        // If both flags are set, the line is labelled as an upload.
        diag_pen_printf(&pen, "%s: %10ld of %10ld, %.2f%%: '%s'\n", upd.mbUpload ? "U/L" : "D/L", done, total, percent,
                        name);
    }
    update_status_footer();
}

// ---------------------------------------------------------------------------
// METER EMULATION

// SELECT starts no receipt: the card reader/printer unit is not driven from
// this screen.
struct MeterEmulationState {
    int mChosen;       // 0..8
    int mShown;        // the meter last put on the card's display, -1 none
};
static MeterEmulationState sMeter = {0, -1};

// Must run before the first tick of each visit. The shown value of -1 matches no meter, so that
// tick sends the first meter to the card even if it was also the last one shown.
void meter_emulation_open(void)
{
    sMeter.mChosen = 0;
    sMeter.mShown = -1;
}

int meter_emulation_chosen(void) { return sMeter.mChosen; }

void meter_emulation_tick(int32_t arg)
{
    (void)arg;
    // The choice stops at either end of the list and does not wrap round.
    if (controls_pressed(TRACKBALL_UP) && sMeter.mChosen > 0) sMeter.mChosen--;
    if (controls_pressed(TRACKBALL_DOWN) && sMeter.mChosen < METER_COUNT - 1) sMeter.mChosen++;
    if (sMeter.mChosen != sMeter.mShown) {
        // Noted even when no card is present, so the display call is made once per change of
        // choice and not on every tick.
        sMeter.mShown = sMeter.mChosen;
        // The display call gets the bitwise complement of the index: meter 0 is sent as 0xFFFFFFFF
        // and meter 2 as 0xFFFFFFFD.
        if (g_coin_card_status == 0) cctalk_meter_display(~(uint32_t)sMeter.mChosen);
    }
    // With the door flag set, MENU is ignored and the screen stays until the door bit clears. The
    // flag is dropped before leaving, so it is not still set for the next visit.
    if (operator_menu_door_flag()) {
        if ((g_controls_held & BUTTON_DOOR) == 0) {
            operator_menu_set_door_flag(false);
            operator_menu_leave();
        }
        return;
    }
    if (controls_pressed(BUTTON_MENU)) operator_menu_return();
}

void meter_emulation_draw(int32_t arg)
{
    (void)arg;
    // The warning needs both the door bit and the blink phase, so it flashes while the door is
    // open.
    if ((g_controls_held & BUTTON_DOOR) != 0 && g_blink_slow) {
        diag_print(DIAG_TITLE_FONT, FONT_ALIGN_CENTER, 320.0f, 448.0f, kRed, "DOOR OPEN\n");
    }
    // Marker, captions and values are three columns with the same start height. Each must print
    // the same number of line breaks, or the arrow and numbers drift away from their names.
    DiagPen marker, captions, values;
    diag_pen_start(&marker, DIAG_TITLE_FONT, FONT_ALIGN_LEFT, 60.0f, 400.0f, kWhite);
    diag_pen_start(&captions, DIAG_TITLE_FONT, FONT_ALIGN_LEFT, 80.0f, 400.0f, kWhite);
    diag_pen_start(&values, DIAG_TITLE_FONT, FONT_ALIGN_LEFT, 400.0f, 400.0f, kWhite);
    diag_pen_print(&captions, "Meter Serial Num\n");
    diag_pen_print(&captions, "\n");
    // Skips the serial line and the blank line that the other two columns print.
    diag_pen_print(&marker, "\n\n");
    const uint32_t serial = meters_serial();
    // meters_serial gives 0 when the card is not present, and the red text then takes the place of
    // the number.
    if (serial == 0) {
        diag_pen_color(&values, kRed);
        diag_pen_print(&values, "METER EMULATION\n");
        diag_pen_color(&values, kWhite);
    } else {
        diag_pen_printf(&values, "%d\n", (int)serial);
    }
    diag_pen_print(&values, "\n");
    for (int ii = 0; ii < METER_COUNT; ii++) {
        // A line break is printed for every meter, chosen or not, to keep the arrow level with its
        // caption.
        diag_pen_print(&marker, ii == sMeter.mChosen ? ">\n" : "\n");
        diag_pen_printf(&captions, "%s\n", MeterNames[ii]);
        diag_pen_printf(&values, "%d\n", (int)meters_read(ii));
    }
    DiagPen help;
    diag_pen_start(&help, DIAG_TITLE_FONT, FONT_ALIGN_CENTER, 320.0f, 110.0f, kWhite);
    diag_pen_print(&help, "Use UP and DOWN Keys to Select Meter\n");
    diag_pen_print(&help, "Press SELECT to Print Receipt\n");
    // Left out while the door flag is set, because the tick function does not act on MENU then.
    if (!operator_menu_door_flag()) diag_pen_print(&help, "Press MENU to Exit\n");
}

// ---------------------------------------------------------------------------
// The sub-menus.

#define DIAG_SCREEN(name, enter, tick, background, draw, arg) \
    {name, MENU_ITEM_SCREEN, nullptr, enter, nullptr, nullptr, tick, background, draw, arg}
// The values are given by position, so their order must follow the members of MenuItemStruct. The
// exit function may be null when leaving needs no work.
#define DIAG_EXIT(exit_fn) {"EXIT", MENU_ITEM_EXIT, nullptr, nullptr, nullptr, exit_fn, nullptr, nullptr, nullptr, 0}
// The item count is worked out with sizeof, so items must be the array itself; a pointer would
// give a wrong count.
#define DIAG_MENU(title, draw, items) {title, 160, 404, 28, operator_menu_tick, operator_menu_draw_background, \
                                       draw, (int32_t)(sizeof items / sizeof items[0]), items}

// The colour items share one tick and one empty draw and differ only in their background callback.
static const MenuItemStruct sMonitorItems[] = {
    DIAG_SCREEN("COLOR BARS", nullptr, diag_any_switch_tick, operator_menu_draw_background, monitor_colorbars_draw, 0),
    DIAG_SCREEN("CONVERGENCE", nullptr, diag_any_switch_tick, operator_menu_draw_background, monitor_converge_draw, 0),
    DIAG_SCREEN("WHITE", nullptr, diag_any_switch_tick, monitor_white_background, monitor_nothing_draw, 0),
    DIAG_SCREEN("BLACK", nullptr, diag_any_switch_tick, monitor_black_background, monitor_nothing_draw, 0),
    DIAG_SCREEN("RED", nullptr, diag_any_switch_tick, monitor_red_background, monitor_nothing_draw, 0),
    DIAG_SCREEN("GREEN", nullptr, diag_any_switch_tick, monitor_green_background, monitor_nothing_draw, 0),
    DIAG_SCREEN("BLUE", nullptr, diag_any_switch_tick, monitor_blue_background, monitor_nothing_draw, 0),
    DIAG_EXIT(nullptr),
};
// EXIT is the one item, since cctalk_test_draw itself prints the device details.
static const MenuItemStruct sCctalkItems[] = {DIAG_EXIT(nullptr)};
// The first two items do their work in the enter callback and have no tick or draw of their own.
static const MenuItemStruct sServerItems[] = {
    DIAG_SCREEN("FLUSH ALL DNS ENTRIES", server_status_flush, nullptr, nullptr, nullptr, 0),
    DIAG_SCREEN("RESTART NETWORK", server_status_restart, nullptr, nullptr, nullptr, 0),
    DIAG_EXIT(server_status_exit),
};
// Uses the menu's standard list drawing, while the two menus below pass draw functions that call
// operator_menu_draw_list themselves.
const MenuStruct g_monitor_test_menu = DIAG_MENU("MONITOR TEST", operator_menu_draw_list_cb, sMonitorItems);
const MenuStruct g_cctalk_test_menu = DIAG_MENU("ccTalk TESTS", cctalk_test_draw, sCctalkItems);
const MenuStruct g_server_status_menu = DIAG_MENU("SERVER STATUS", server_status_draw, sServerItems);
