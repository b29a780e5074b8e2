// The diagnostic screens, each reached through the service menu and drawn:
// the texts they print (font, colour, text), the CONTROL TEST pictures and
// exit hold, the SERVER STATUS rows and requests, the UPDATE STATUS lines
// and METER EMULATION's meter choice. The network floor is a fake table of
// calls; the 2D drawing goes to the recorder.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "devices/card_reader.h"
#include "devices/cctalk.h"
#include "devices/coins.h"
#include "devices/controls.h"
#include "devices/trackball.h"
#include "foundation/lib_timer.h"
#include "graphics/2d/fonts.h"
#include "graphics/2d/tex2d.h"
#include "graphics/engine_ext/graphics_core.h"
#include "operator/diag_screens.h"
#include "operator/nonvol.h"
#include "operator/nonvol_menus.h"
#include "operator/operator_menu.h"
#include "operator/operator_screens.h"
#include "platform/cctalk_layout.h"
#include "platform/engine/res_manager.h"
#include "platform/pci.h"
#include "platform/pci_memory.h"
#include "tests/support/held_switches.h"
#include "tests/support/draw2d_recorder.h"
#include "tests/support/temp_dir.h"

namespace {

// One printed text as the observer reports it. The font and colour are kept beside the text so
// that a test can check all three together.
struct PrintedText {
    int mFont;
    uint32_t mColor;
    std::string mText;
};
// Shared by the observer and the fixture. It grows as texts are printed and is emptied by SetUp
// and at the start of draw(), so it holds the texts of one draw at a time.
std::vector<PrintedText> sTexts;

// The text is copied into a std::string here, so the record does not depend on how long the
// caller's buffer lives.
void record_text(int font, uint32_t rgba, const char* p_text) { sTexts.push_back({font, rgba, p_text}); }

// Colours are packed with red in the top byte and alpha in the lowest: 0xFFFF00FF is full red,
// full green, no blue and opaque, which is yellow.
const uint32_t kBlue = 0x0000FFFFu, kGreen = 0x00FF00FFu, kRed = 0xFF0000FFu, kYellow = 0xFFFF00FFu,
               kWhite = 0xFFFFFFFFu;

// The fake network floor.
DiagLanView sLan;
// The tests change these views between draws. The fakes below copy the whole struct on a call, so
// a change shows the next time a screen asks.
DiagServerView sServers;
DiagUpdaterView sUpdater;
// What a running ping reports. With all words zero a row reads "Unable to contact server".
int32_t sPingWords[DIAG_PING_WORDS];
bool sbPingPending = false;
int sPingStarts = 0, sPingStops = 0, sRefreshes = 0, sRestarts = 0;
bool sbRestartPending = false;

void fake_lan(DiagLanView* p_view) { *p_view = sLan; }
void fake_servers(DiagServerView* p_view) { *p_view = sServers; }
// The first call only starts the ping: it returns false and leaves the caller's words untouched.
// Later calls copy the results and return true. The ping stays pending until fake_ping_stop, so
// sPingStarts rises once for a run of draws, not once a draw.
bool fake_ping_step(int32_t* p_words)
{
    if (!sbPingPending) {
        sbPingPending = true;
        sPingStarts++;
        return false;
    }
    memcpy(p_words, sPingWords, sizeof sPingWords);
    return true;
}
// Only a stop that ends a running ping is counted, so a second stop in a row leaves sPingStops as
// it was.
void fake_ping_stop(void)
{
    if (sbPingPending) sPingStops++;
    sbPingPending = false;
}
bool fake_ping_pending(void) { return sbPingPending; }
void fake_refresh(void) { sRefreshes++; }
// Nothing but SetUp clears the pending flag again, so after one restart the screen sees it as
// pending for the rest of the test.
bool fake_restart(void)
{
    sRestarts++;
    sbRestartPending = true;
    return true;
}
bool fake_restart_pending(void) { return sbRestartPending; }
void fake_updater(DiagUpdaterView* p_view) { *p_view = sUpdater; }

// The entries are matched to the table by position. Several share a signature, such as
// fake_ping_stop and fake_refresh, so the compiler would not notice two of them swapped.
const DiagNetCalls kFakeNet = {fake_lan,     fake_servers, fake_ping_step,       fake_ping_stop, fake_ping_pending,
                               fake_refresh, fake_restart, fake_restart_pending, fake_updater};

// Drives the screens the way an operator does: frame() and the helpers built on it feed switches
// into the menu's tick, and draw() runs the 2D draw and returns what was printed. No test calls a
// screen's draw directly; it goes through whatever the menu has installed.
class DiagScreensTest : public ::testing::Test {
protected:
    // Puts the process-wide state into a known condition before a test. The fakes, the version
    // text and the sysroot are in place before the menu is opened on the last line.
    void SetUp() override
    {
        ASSERT_EQ(graphics_core_startup(), 1);
        res_set_mod_paths("data");
        tex2D_startup();
        mkdir("var", 0755);
        nonvol_set_defaults(true);
        nonvol_menus_build_labels();
        controls_reset();
        operator_menu_set_door_flag(false);
        // These file-level variables outlive the fixture object, which googletest builds anew for
        // a test, so they have to be reset by hand or counts would carry over.
        sTexts.clear();
        sLan = DiagLanView{};
        sLan.mOwnAddress = 0x0A000105u;   // 10.0.1.5
        sServers = DiagServerView{};
        sUpdater = DiagUpdaterView{};
        memset(sPingWords, 0, sizeof sPingWords);
        sbPingPending = false;
        sPingStarts = sPingStops = sRefreshes = sRestarts = 0;
        sbRestartPending = false;
        // The card status is a global of the program; the old value is kept so that TearDown can
        // put it back.
        mSavedCardStatus = g_coin_card_status;
        g_coin_card_status = 1;   // no coin-handling card
        diag_screens_set_net_calls(&kFakeNet);
        diag_screens_set_version_text("7.3.1 test");
        diag_screens_set_text_observer(record_text);
        // No route table: SERVER STATUS finds no gateway.
        setenv("GAME_SYSROOT", mTemp.path().c_str(), 1);
        operator_menu_open();
    }
    // Undoes the settings that outlive the fixture: the environment variable, the observer, the
    // call table, the version text and the card status. googletest runs this even when an
    // assertion in SetUp failed.
    void TearDown() override
    {
        unsetenv("GAME_SYSROOT");
        diag_screens_set_text_observer(nullptr);
        diag_screens_set_net_calls(nullptr);
        diag_screens_set_version_text(nullptr);
        g_coin_card_status = mSavedCardStatus;
        controls_reset();
        graphics_core_shutdown();
    }
    // Runs one tick with exactly these switches down; a bit left out counts as released. The clock
    // does not move here, so tests that depend on time add to gMasterTimer.mClockMsec themselves.
    void frame(uint32_t held)
    {
        held_switches_set(&mSwitches, held);
        operator_menu_run_tick(0);
    }
    // Two ticks, down and then nothing held, so the same switch can be pressed again at once. The
    // second tick releases the door as well, which is why the tests of the open door call frame()
    // instead.
    void press(uint32_t bits)
    {
        frame(bits);
        frame(0);
    }
    // A menu opens on its EXIT: DOWN wraps to the first item.
    void choose(int index)
    {
        // The loop runs index + 1 times because the first DOWN only leaves EXIT: choose(3) presses
        // four times and passes items 0, 1 and 2. It needs the cursor on EXIT; select_at() works
        // from any place.
        for (int ii = 0; ii <= index; ii++) press(TRACKBALL_DOWN);
        press(BUTTON_SELECT);
    }
    // Moves the cursor to the item and chooses it.
    void select_at(int index)
    {
        // The limit of 16 presses ends the search when the cursor never reaches the item. The
        // assertion after it then fails, but it leaves only this helper and the calling test runs
        // on.
        for (int ii = 0; ii < 16 && operator_menu_cursor() != index; ii++) press(TRACKBALL_DOWN);
        ASSERT_EQ(operator_menu_cursor(), index);
        press(BUTTON_SELECT);
    }
    // The 64 by 64 pictures drawn.
    std::vector<RecordedQuad> pictures() const
    {
        // Works on the quads of the last draw(), so a draw must come first. The choice is by size
        // alone, which leaves out the background and the letters. Top is the larger y, hence top
        // minus bottom.
        std::vector<RecordedQuad> out;
        for (const RecordedQuad& q : mQuads) {
            if (q.right() - q.left() == 64.0f && q.top() - q.bottom() == 64.0f) out.push_back(q);
        }
        return out;
    }
    void open_diagnostics_item(int index)
    {
        // Needs the operator menu freshly opened. The index counts the items of the DIAGNOSTICS
        // MENU: 0 NETWORK STATUS, 1 MONITOR TEST, 2 CONTROL TEST, 3 ccTalk TESTS, 4 CARD READER
        // TEST, 5 SERVER STATUS, 6 UPDATE STATUS.
        choose(3);   // DIAGNOSTICS
        ASSERT_STREQ(operator_menu_current()->mTitle, "DIAGNOSTICS MENU");
        choose(index);
    }
    // The texts of one 2D draw.
    std::vector<PrintedText> draw()
    {
        // Old texts are dropped first, so the result belongs to this draw only. The recorder lives
        // just for this call, and its quads are copied to mQuads before it goes out of scope.
        sTexts.clear();
        Draw2dRecorder rec;
        operator_menu_run_draw_2d();
        mQuads = rec.mQuads;
        return sTexts;
    }
    // Matches the whole text, newline included, and gives the first match. The pointer leads into
    // the vector passed in: with a temporary, as in find(draw(), ...), it may only be compared
    // within the same expression, while reading the entry needs a named vector.
    static const PrintedText* find(const std::vector<PrintedText>& texts, const std::string& text)
    {
        for (const PrintedText& t : texts) {
            if (t.mText == text) return &t;
        }
        return nullptr;
    }
    // Screens print a line in several pieces. Joining them lets a test search for a phrase that
    // crosses the pieces, or show everything printed when a check fails.
    static std::string joined(const std::vector<PrintedText>& texts)
    {
        std::string all;
        for (const PrintedText& t : texts) all += t.mText;
        return all;
    }
    // A font of -1 means the font is not checked. The colour and font compared are those of the
    // first text that matches.
    void expect_text(const std::vector<PrintedText>& texts, const std::string& text, uint32_t color,
                     int font = -1)
    {
        const PrintedText* p_text = find(texts, text);
        ASSERT_NE(p_text, nullptr) << "'" << text << "' not printed; printed: " << joined(texts);
        EXPECT_EQ(p_text->mColor, color) << text;
        if (font >= 0) EXPECT_EQ(p_text->mFont, font) << text;
    }

    TempDirScope mTemp{"diag-screens"};
    HeldSwitches mSwitches;
    int32_t mSavedCardStatus = 0;
    // The quads of the last draw(), kept for pictures() and for tests that look at the drawing
    // itself.
    std::vector<RecordedQuad> mQuads;
};

}  // namespace

TEST_F(DiagScreensTest, SystemInfoShowsTheCabinetAndAnySwitchReturns)
{
    // 2 h 3 min 4 s is 7,384,000 ms; the extra 999 ms show that the rest of a second is dropped,
    // so the screen must say 2:03:04 and not 2:03:05.
    gMasterTimer.mClockMsec = (2 * 3600 + 3 * 60 + 4) * 1000ull + 999;
    choose(0);
    const std::vector<PrintedText> texts = draw();
    expect_text(texts, "SYSTEM INFO", kBlue, FNT_KOZUKA17);
    for (const char* p_label : {"GAME VERSION:\n", "DATE/TIME:\n", "ON TIME:\n", "HARD DRIVE S/N:\n", "IP:\n"}) {
        expect_text(texts, p_label, kBlue);
    }
    expect_text(texts, "7.3.1 test\n", kWhite);
    expect_text(texts, "2:03:04\n", kWhite);
    expect_text(texts, "10.0.1.5\n", kWhite);
    expect_text(texts, "Hit Any Button to Exit", kWhite);
    press(TRACKBALL_LEFT);   // a swipe counts as a switch
    EXPECT_EQ(operator_menu_current(), &sOperatorMenu);
    EXPECT_EQ(find(draw(), "SYSTEM INFO"), nullptr) << "the menu's own draw is back";
}

TEST_F(DiagScreensTest, NetworkStatusListsTheCountersAndTheUsedPeers)
{
    sLan.mTxError = 1;
    sLan.mSmallCountError = 2;
    sLan.mLargeCountError = 3;
    sLan.mChecksumError = 4;
    sLan.mRxMsgCount = 500;
    sLan.mTxMsgCount = 600;
    sLan.mPeers[0] = {1, 0x0A000102u, 0xABCu, 7, 250};
    sLan.mPeers[3] = {1, 0xC0A80009u, 0x1u, 0, 0};
    open_diagnostics_item(0);
    const std::vector<PrintedText> texts = draw();
    expect_text(texts, "NETWORK STATUS", kBlue);
    const char* const kCounters[] = {"TxError 1\n",       "SmallCountError 2\n", "LargeCountError 3\n",
                                     "ChecksumError 4\n", "RxMsgCount 500\n",    "TxMsgCount 600\n"};
    for (const char* p_line : kCounters) expect_text(texts, p_line, kWhite, FNT_VERDANA14);
    expect_text(texts, "1  10.0.1.2 00000ABC 7 250\n", kWhite);
    expect_text(texts, "1  192.168.0.9 00000001 0 0\n", kWhite);
    int peer_lines = 0;
    // rfind with position 0 can match only at the start of the text, so this counts the lines that
    // begin with "1  ", as both used peers do.
    for (const PrintedText& t : texts) peer_lines += t.mText.rfind("1  ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(peer_lines, 2) << "unused rows print nothing";
    expect_text(texts, "Hit Any Button to Exit", kGreen);
}

TEST_F(DiagScreensTest, MonitorTestPatternsAndColours)
{
    open_diagnostics_item(1);
    ASSERT_STREQ(operator_menu_current()->mTitle, "MONITOR TEST");
    choose(0);   // COLOR BARS
    EXPECT_TRUE(draw().empty());
    // draw() refilled mQuads just above, so the count covers that draw alone: one quad of 640 by
    // 480 and no text.
    ASSERT_EQ(mQuads.size(), 1u) << "the picture over the whole screen";
    EXPECT_FLOAT_EQ(mQuads[0].right() - mQuads[0].left(), 640.0f);
    EXPECT_FLOAT_EQ(mQuads[0].top() - mQuads[0].bottom(), 480.0f);
    press(BUTTON_CAMERA);
    EXPECT_STREQ(operator_menu_current()->mTitle, "MONITOR TEST");
    // RED: the colour is cleared in the background slot; the 2D draw adds nothing.
    choose(4);
    EXPECT_TRUE(draw().empty());
    EXPECT_TRUE(mQuads.empty());
    press(BUTTON_SELECT);
    draw();
    EXPECT_FALSE(mQuads.empty()) << "the sub-menu's list again";
}

TEST_F(DiagScreensTest, ControlTestPicturesFollowTheSwitchesAndMenuMustBeHeld)
{
    trackball_set_position(1024 + 1024, 1024);   // right edge, middle
    open_diagnostics_item(2);
    frame(0);
    std::vector<PrintedText> texts = draw();
    expect_text(texts, "CONTROL TEST", kBlue);
    expect_text(texts, "HOLD MENU TO EXIT", kGreen);
    expect_text(texts, "J3 P2\n", kWhite);
    expect_text(texts, "DOOR", kWhite);
    // A button shows the unknown picture until its switch has been seen down. After that it goes
    // between the down and up pictures and does not return to unknown while the screen is open.
    for (int row = 0; row < 10; row++) EXPECT_STREQ(control_test_picture(row), "data/tex2d/button_unk.png");
    // Ten buttons and the cross-hair, each 64 by 64; the cross-hair at the
    // trackball's place.
    const std::vector<RecordedQuad> drawn = pictures();
    ASSERT_EQ(drawn.size(), 11u);
    EXPECT_FLOAT_EQ((drawn[0].left() + drawn[0].right()) / 2.0f, 90.0f);
    EXPECT_FLOAT_EQ((drawn[9].left() + drawn[9].right()) / 2.0f, 450.0f);
    // The cross-hair is the last picture drawn, after the ten buttons. The trackball's x of 2048
    // has to land on 640, the right edge of the 640 wide screen.
    const RecordedQuad& cross = drawn.back();
    EXPECT_FLOAT_EQ((cross.left() + cross.right()) / 2.0f, 640.0f);
    EXPECT_FLOAT_EQ(cross.right() - cross.left(), 64.0f);

    frame(BUTTON_COMM);
    draw();
    EXPECT_STREQ(control_test_picture(2), "data/tex2d/button_down.png");
    EXPECT_STREQ(control_test_picture(0), "data/tex2d/button_unk.png");
    frame(0);
    draw();
    EXPECT_STREQ(control_test_picture(2), "data/tex2d/button_up.png");

    // A short MENU press stays; more than a second held leaves.
    frame(BUTTON_MENU);
    // MENU is held for 300 ms and then released, which is too short to leave.
    gMasterTimer.mClockMsec += 300;
    frame(BUTTON_MENU);
    frame(0);
    // The current menu is DIAGNOSTICS MENU while the test screen is up as well, so the title
    // cannot tell whether the screen was left. The printed "CONTROL TEST" can.
    EXPECT_STREQ(operator_menu_current()->mTitle, "DIAGNOSTICS MENU");
    EXPECT_NE(find(draw(), "CONTROL TEST"), nullptr);
    frame(BUTTON_MENU);
    // After the first step MENU has been held for 600 ms, which is not enough; the second brings
    // it to 1200 ms and the screen closes. The earlier 300 ms do not count, since the release
    // between them started the hold anew.
    gMasterTimer.mClockMsec += 600;
    frame(BUTTON_MENU);
    gMasterTimer.mClockMsec += 600;
    frame(BUTTON_MENU);
    EXPECT_EQ(find(draw(), "CONTROL TEST"), nullptr) << "held more than a second";
    // Letting go of MENU after the exit must not act on the menu that has come back.
    frame(0);
    EXPECT_STREQ(operator_menu_current()->mTitle, "DIAGNOSTICS MENU");
}

TEST_F(DiagScreensTest, ControlTestMenuHeldOnEntryMustBeReleasedFirst)
{
    choose(3);
    // Three presses lead from EXIT over items 0 and 1 to item 2. choose() would not do here,
    // because it releases SELECT before MENU could be pressed.
    for (int ii = 0; ii < 3; ii++) press(TRACKBALL_DOWN);   // CONTROL PANEL TEST
    frame(BUTTON_SELECT);
    frame(BUTTON_SELECT | BUTTON_MENU);   // MENU down while the screen opens
    // MENU stays down for 4000 ms in two steps, far beyond the one second limit, yet the screen
    // must stay because the hold counts only after a release.
    gMasterTimer.mClockMsec += 2000;
    frame(BUTTON_MENU);
    gMasterTimer.mClockMsec += 2000;
    frame(BUTTON_MENU);
    EXPECT_NE(find(draw(), "CONTROL TEST"), nullptr) << "MENU was not released since the screen opened";
    frame(0);
    frame(BUTTON_MENU);
    // 1001 ms is just over the limit. The release in the tick before is what makes this hold
    // count.
    gMasterTimer.mClockMsec += 1001;
    frame(BUTTON_MENU);
    EXPECT_EQ(find(draw(), "CONTROL TEST"), nullptr);
}

TEST_F(DiagScreensTest, CctalkWithoutTheCardSaysNotInstalled)
{
    open_diagnostics_item(3);
    ASSERT_STREQ(operator_menu_current()->mTitle, "ccTalk TESTS");
    const std::vector<PrintedText> texts = draw();
    expect_text(texts, "ccTalk PCI card: ", kWhite, FNT_VERDANA14);
    expect_text(texts, "not installed\n", kWhite);
    EXPECT_EQ(find(texts, "Acceptors:\n"), nullptr);
}

TEST_F(DiagScreensTest, CardReaderTestWaitsForASwipeAndMenuReturns)
{
    open_diagnostics_item(4);
    const std::vector<PrintedText> texts = draw();
    expect_text(texts, "CARD READER TEST", kBlue);
    expect_text(texts, "Swipe Card to Test\n", kWhite, FNT_KOZUKA17);
    expect_text(texts, "Press SELECT To Clear Card Info\n", kWhite);
    expect_text(texts, "Press MENU To Exit", kGreen);
    // A swipe as the reader sends it: its holder's name in font 8.
    const std::string swipe = "%TB4111111111111111^DOE/JOHN Q^2512101000000\r;T4111111111111111=0912101000000\r";
    // Both tracks arrive in one call. The card stores the holder as surname/given names, "DOE/JOHN
    // Q", and the screen must turn it round to "JOHN Q DOE".
    cc_reader_feed((const uint8_t*)swipe.data(), (int)swipe.size(), 10);
    expect_text(draw(), "JOHN Q DOE\n", kWhite, FNT_KOZUKA24);
    press(BUTTON_SELECT);
    EXPECT_NE(find(draw(), "Swipe Card to Test\n"), nullptr) << "SELECT clears the card and stays";
    // Unlike in CONTROL TEST, a short press of MENU is enough to leave here.
    press(BUTTON_MENU);
    EXPECT_EQ(find(draw(), "CARD READER TEST"), nullptr);
    EXPECT_STREQ(operator_menu_current()->mTitle, "DIAGNOSTICS MENU");
}

TEST_F(DiagScreensTest, ServerStatusRowsByLookupAndPing)
{
    // The lookup time is in seconds and is printed in milliseconds: 0.042 gives "LUT: 42". The
    // third value is the number before "-OK", green for 1 and yellow for 2. Row 2 has its second
    // flag false and reports no response.
    sServers.mRows[0] = {true, true, 1, 0.042f};
    sServers.mRows[1] = {true, true, 2, 0.010f};
    sServers.mRows[2] = {true, false, 0, 0.0f};
    // Row 0: last 35 ms, average 40, 12 received, no failures; row 1: last
    // 150, average 120, 3 received, 2 failures.
    sPingWords[0] = 35;
    // A row takes ten words: offset 0 is the last time, 6 the average, 8 the packets received and
    // 9 the failures. Row 1 starts at word 10, so its failures are word 19.
    sPingWords[6] = 40;
    sPingWords[8] = 12;
    sPingWords[10] = 150;
    sPingWords[16] = 120;
    sPingWords[18] = 3;
    sPingWords[19] = 2;
    open_diagnostics_item(5);
    ASSERT_STREQ(operator_menu_current()->mTitle, "SERVER STATUS");
    std::vector<PrintedText> texts = draw();
    EXPECT_EQ(sPingStarts, 1) << "the first draw starts the ping";
    expect_text(texts, "IP: 10.0.1.5", kWhite, FNT_VERDANA14);
    expect_text(texts, "None assigned", kRed) ;
    expect_text(texts, "    Ping time: ", kWhite);
    expect_text(texts, "Unable to contact server", kRed) ;   // cleared words until the ping answers

    // The ping was started by the first draw and answers on this one, so the times appear now
    // without a second start.
    texts = draw();
    EXPECT_EQ(sPingStarts, 1);
    expect_text(texts, "UPDATE SERVER:\n", kWhite);
    expect_text(texts, "1-OK", kGreen);
    expect_text(texts, ",   LUT: 42\n", kWhite);
    expect_text(texts, "35", kGreen);
    expect_text(texts, "40", kGreen);
    expect_text(texts, ", Pkts rcvd: 12", kWhite);
    expect_text(texts, "2-OK", kYellow);
    expect_text(texts, "150", kYellow);
    expect_text(texts, "120", kYellow);
    expect_text(texts, "Errors: 2", kYellow);
    expect_text(texts, "No response from nameserver\n", kRed);

    // A lookup of the game row runs: that row waits, the others name it.
    sServers.mLookupRow = 2;
    // The lookup began 5 seconds ago and 15 are left, so the countdown starts from 20. The check
    // below also accepts 14, because the clock may pass to the next second before the draw.
    sServers.mLookupStartSec = (int32_t)time(nullptr) - 5;
    texts = draw();
    expect_text(texts, "Waiting for response from nameserver", kYellow);
    const PrintedText* p_left = find(texts, " (15)\n");
    if (p_left == nullptr) p_left = find(texts, " (14)\n");
    EXPECT_NE(p_left, nullptr) << joined(texts);
    expect_text(texts, "Waiting for GAME SERVER to finish\n", kYellow);

    // FLUSH ALL DNS ENTRIES: the rows looked up again and the ping stopped.
    select_at(0);
    EXPECT_EQ(sRefreshes, 1);
    EXPECT_EQ(sPingStops, 1);
    draw();
    // The flush ended the running ping, so this draw finds none pending and starts another.
    EXPECT_EQ(sPingStarts, 2) << "a new ping at the next draw";
    // RESTART NETWORK once while pending.
    select_at(1);
    // The fake still reports the first restart as pending, so this second choice must not ask for
    // another.
    select_at(1);
    EXPECT_EQ(sRestarts, 1);
    // EXIT stops the ping.
    select_at(2);
    // The second stop belongs to the ping started after the flush. The count also shows that
    // RESTART NETWORK stopped none.
    EXPECT_EQ(sPingStops, 2);
    EXPECT_STREQ(operator_menu_current()->mTitle, "DIAGNOSTICS MENU");
}

TEST_F(DiagScreensTest, ServerStatusGatewayFromTheRouteTable)
{
    struct Case {
        const char* mpText;
        bool mbFound;
        uint32_t mGateway;
    };
    const char* kHeader = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    // Linux writes these addresses as hex words in the machine's byte order, so on a little-endian
    // machine 0101000A reads backwards as 0A000101, 10.0.1.1. The row must have destination 0,
    // flags with both up (1) and gateway (2), and a gateway other than 0. A row that fails is
    // passed over and the search goes on to the next.
    const Case kCases[] = {
        {"eth0\t00000000\t0101000A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", true, 0x0A000101u},
        // Not up and gateway; then a good one.
        {"eth0\t00000000\t0101000A\t0001\t0\t0\t0\t00000000\t0\t0\t0\n"
         "eth0\t00000000\t0201000A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", true, 0x0A000102u},
        {"eth0\t0001000A\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n", false, 0},
        {"eth0\t00000000\t00000000\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", false, 0},
        {"garbage\n", false, 0},
        {"", false, 0},
    };
    for (const Case& c : kCases) {
        const std::string text = std::string(kHeader) + c.mpText;
        uint32_t gateway = 0;
        EXPECT_EQ(diag_route_default_gateway(text.c_str(), &gateway), c.mbFound) << c.mpText;
        // The address is compared only when a gateway was found; otherwise just the false result
        // counts.
        if (c.mbFound) EXPECT_EQ(gateway, c.mGateway) << c.mpText;
    }
}

TEST_F(DiagScreensTest, ServerStatusGatewayColourByClassfulNetwork)
{
    // mkdir makes only the last part of a path, so the levels are created one by one. They land in
    // the temporary directory, where the sysroot set below points.
    mkdir("root", 0755);
    mkdir("root/proc", 0755);
    mkdir("root/proc/net", 0755);
    FILE* p_file = fopen("root/proc/net/route", "w");
    ASSERT_NE(p_file, nullptr);
    // This table is rougher than the kernel's: a leading space before the interface and no columns
    // after the flags. The gateway must be found all the same.
    fputs("Iface\tDestination\tGateway\tFlags\n eth0\t00000000\t0101000A\t0003\n", p_file);
    fclose(p_file);
    const std::string root = mTemp.path() + "/root";
    // Replaces the sysroot from SetUp, which has no route table, before SERVER STATUS is opened.
    setenv("GAME_SYSROOT", root.c_str(), 1);
    open_diagnostics_item(5);
    std::vector<PrintedText> texts = draw();
    expect_text(texts, "10.0.1.1", kWhite);   // 10.0.1.5 and 10.0.1.1: one class A network
    sLan.mOwnAddress = 0xC0A80105u;           // 192.168.1.5: a class C network without 10.0.1.1
    texts = draw();
    expect_text(texts, "10.0.1.1", kRed);
    sLan.mOwnAddress = 0x7F000001u;
    texts = draw();
    expect_text(texts, "  No Internet connection", kRed);
    unsetenv("GAME_SYSROOT");
}

TEST_F(DiagScreensTest, UpdateStatusWithoutAnUpdaterShowsTheInvalidSegments)
{
    // Attached but not valid: the screen then describes the segments by size and version instead
    // of showing an update. The version text is padded to 16 characters, six spaces after "7.3.1
    // test".
    sUpdater.mbProgressAttached = true;
    sUpdater.mbStatusAttached = true;
    open_diagnostics_item(6);
    std::vector<PrintedText> texts = draw();
    expect_text(texts, "UPDATE STATUS", kBlue);
    expect_text(texts, "kupd share  size:0000  version:0000\n", kWhite, FNT_VERDANA14);
    expect_text(texts, "kgame share  size:0000  version:0000\n", kWhite);
    expect_text(texts, "Version: 7.3.1 test      \n", kWhite);
    expect_text(texts, "IP: 10.0.1.5\n", kWhite);
    expect_text(texts, "Hit Any Button to Exit", kGreen);
    // Unattached segments are not described.
    sUpdater.mbProgressAttached = false;
    sUpdater.mbStatusAttached = false;
    texts = draw();
    EXPECT_EQ(joined(texts).find("share"), std::string::npos);
    press(BUTTON_SELECT);
    EXPECT_EQ(find(draw(), "UPDATE STATUS"), nullptr);
}

TEST_F(DiagScreensTest, UpdateStatusConnectionAgeAndTransfer)
{
    struct Case {
        bool mbConnected;
        int32_t mAgoSec;
        bool mbUpload, mbDownload;
        int32_t mTotal, mDone;
        const char* mpLead;
        const char* mpAgo;
        uint32_t mAgoColor;
        const char* mpTransfer;   // null: none
    };
    // 65 s gives 01:05, and 500 of 2000 is 25%. In the second case both directions are set and the
    // upload line is shown; a total of 0 is taken as 1, and 10 of 1 is held at 100%. In the third,
    // 86461 s is one day and 00:01:01, red although connected.
    const Case kCases[] = {
        {true, 65, false, true, 2000, 500, "Connected to update server ", "01:05 ago", kWhite,
         "D/L:        500 of       2000, 25.00%: 'data/pucks.og'\n"},
        {false, 2 * 3600 + 5, true, true, 0, 10, "Tried to connect to update server ", "02:00:05 ago", kRed,
         "U/L:         10 of          1, 100.00%: 'data/pucks.og'\n"},
        {true, 86400 + 61, false, false, 0, 0, "Connected to update server ", "1 00:01:01 ago", kRed, nullptr},
    };
    open_diagnostics_item(6);
    for (const Case& c : kCases) {
        sUpdater = DiagUpdaterView{};
        sUpdater.mbProgressAttached = sUpdater.mbStatusAttached = true;
        sUpdater.mbProgressValid = sUpdater.mbStatusValid = true;
        sUpdater.mbConnected = c.mbConnected;
        const int32_t when = (int32_t)time(nullptr) - c.mAgoSec;
        // Without a connection the contact time stays 0, so the age in the "Tried to connect" line
        // has to come from the attempt time.
        sUpdater.mContactSec = c.mbConnected ? when : 0;
        sUpdater.mAttemptSec = when;
        sUpdater.mbUpload = c.mbUpload;
        sUpdater.mbDownload = c.mbDownload;
        sUpdater.mTotal = c.mTotal;
        sUpdater.mDone = c.mDone;
        snprintf(sUpdater.mFile, sizeof sUpdater.mFile, "%s", "data/pucks.og");
        const std::vector<PrintedText> texts = draw();
        EXPECT_EQ(joined(texts).find("share"), std::string::npos);
        expect_text(texts, c.mpLead, kWhite);
        expect_text(texts, c.mpAgo, c.mAgoColor);
        if (c.mpTransfer != nullptr) expect_text(texts, c.mpTransfer, kWhite);
        else EXPECT_EQ(joined(texts).find("/L:"), std::string::npos);
    }
}

TEST_F(DiagScreensTest, MeterEmulationFromTheDoorAndFromTheMenu)
{
    // With the door flag set, opening the menu leads straight to METER EMULATION. SetUp has
    // already opened it without the flag, so it is opened again below.
    operator_menu_set_door_flag(true);
    g_controls_held = BUTTON_DOOR;
    // The door is entered as already down in the previous frame, so the first tick does not see it
    // as newly opened.
    mSwitches.mPrevious = BUTTON_DOOR;
    operator_menu_open();
    frame(BUTTON_DOOR);
    std::vector<PrintedText> texts = draw();
    expect_text(texts, "Meter Serial Num\n", kWhite);
    expect_text(texts, "METER EMULATION\n", kRed);
    expect_text(texts, "CASH IN\n", kWhite);
    expect_text(texts, "PRIZE PLAY TOTAL\n", kWhite);
    expect_text(texts, "Use UP and DOWN Keys to Select Meter\n", kWhite);
    expect_text(texts, "Press SELECT to Print Receipt\n", kWhite);
    EXPECT_EQ(find(texts, "Press MENU to Exit\n"), nullptr) << "opened by the door";
    EXPECT_EQ(meter_emulation_chosen(), 0);
    frame(BUTTON_DOOR | TRACKBALL_UP);
    frame(BUTTON_DOOR);
    EXPECT_EQ(meter_emulation_chosen(), 0) << "not below 0";
    // Twelve presses are more than the nine meters, 0 to 8. The choice has to stop at the last one
    // and not wrap round as the menu cursor does.
    for (int ii = 0; ii < 12; ii++) {
        frame(BUTTON_DOOR | TRACKBALL_DOWN);
        frame(BUTTON_DOOR);
    }
    EXPECT_EQ(meter_emulation_chosen(), 8) << "not above 8";
    frame(BUTTON_DOOR | BUTTON_MENU);
    frame(BUTTON_DOOR);
    EXPECT_EQ(operator_menu_result(), 0) << "MENU does not leave the door's screen";
    frame(0);
    EXPECT_EQ(operator_menu_result(), 1) << "the door closing ends the test mode";
    EXPECT_FALSE(operator_menu_door_flag());

    // From the menu (not the door): MENU gives the menu back.
    operator_menu_open();
    EXPECT_EQ(operator_menu_result(), 0);
    // The door flag is clear now, so opening gave the ordinary menu; the screen's functions are
    // installed by hand to reach it from there.
    operator_menu_install(meter_emulation_tick, operator_menu_draw_background, meter_emulation_draw);
    texts = draw();
    expect_text(texts, "Press MENU to Exit\n", kWhite);
    press(BUTTON_MENU);
    // The result is still 0: MENU closed only this screen and the test mode goes on, whereas
    // closing the door ended it.
    EXPECT_EQ(operator_menu_result(), 0);
    EXPECT_EQ(find(draw(), "Meter Serial Num\n"), nullptr);
}

// A coin-handling card in memory (interface level 3, a meter unit).
class DiagScreensCardTest : public DiagScreensTest {
protected:
    // The base runs first because it saves the real card status and sets it to "no card". The card
    // must be on the installed bus before cctalk_open() looks for it, and the status becomes 0
    // only after that has succeeded.
    void SetUp() override
    {
        DiagScreensTest::SetUp();
        cctalk_card_unmap();
        mpBus = pci_memory_bus_create(1);
        mpCard = pci_memory_bus_insert_card(mpBus, 0, 3);
        pci_memory_bus_install(mpBus);
        ASSERT_EQ(cctalk_open(), 1);
        g_coin_card_status = 0;
        pci_memory_card_set_meter_unit(mpCard, METER_OK, 4711);
    }
    // Goes backwards: the card is unmapped and the bus taken out of use before its memory is
    // freed, and the base then restores the saved card status.
    void TearDown() override
    {
        cctalk_card_unmap();
        pci_set_layer(nullptr);
        pci_memory_bus_free(mpBus);
        DiagScreensTest::TearDown();
    }
    PciMemoryBus* mpBus = nullptr;
    PciMemoryCard* mpCard = nullptr;
};

TEST_F(DiagScreensCardTest, CctalkListsTheAcceptorsDispensersAndMeters)
{
    const int32_t coins[10] = {5, 10, 25, 50, 100, 200, 500, 1000, 2000, 1};
    // The arguments after the unit id come out as stat, Intf and Addr. This id is known and prints
    // as CONDOR, while the next one, 0x7777, prints as its decimal number, unit=30583.
    pci_memory_card_add_acceptor(mpCard, 0x02020106u, 0, 1, 2, coins, 10);   // CONDOR
    pci_memory_card_add_acceptor(mpCard, 0x7777u, 3, 1, 3, coins, 1);        // not in the table
    pci_memory_card_add_dispenser(mpCard, 9, 0, 1, 4, 25);
    cctalk_meter_set_caption(1, "REFILL METER");
    cctalk_meter_add(1, 12);
    open_diagnostics_item(3);
    const std::string all = joined(draw());
    EXPECT_NE(all.find("ccTalk PCI card: installed\n"), std::string::npos) << all;
    EXPECT_NE(all.find("Acceptors:\n#0 CONDOR stat=0 Intf=1 Addr=2 \nCoins: 0=5; 1=10; "), std::string::npos) << all;
    // Coins 0 to 7 fill the first line, and coins 8 and 9 go on an indented second one.
    EXPECT_NE(all.find("7=1000; \n       8=2000; 9=1; \n"), std::string::npos) << "a new line after every eighth";
    EXPECT_NE(all.find("#1 unit=30583 stat=3 "), std::string::npos) << all;
    EXPECT_NE(all.find("Dispensors:\n#0 unit=9 stat=0 Intf=1 Addr=4 Val=25 \n"), std::string::npos) << all;
    EXPECT_NE(all.find("Meter Serial #: 4711  METER_OK\n"), std::string::npos) << all;
    EXPECT_NE(all.find("Cntr #1 REFILL METER =12 "), std::string::npos) << all;
}

TEST_F(DiagScreensCardTest, MeterEmulationShowsTheCardsMetersAndSetsItsDisplay)
{
    operator_menu_set_door_flag(true);
    mSwitches.mPrevious = BUTTON_DOOR;
    operator_menu_open();
    frame(BUTTON_DOOR);
    // The display output holds the complement of the chosen meter, so meter 0, chosen on opening,
    // reads as all ones.
    EXPECT_EQ(pci_memory_card_output(mpCard, CCTALK_OUT_METER_DISPLAY), ~0u);
    for (int ii = 0; ii < 4; ii++) {
        frame(BUTTON_DOOR | TRACKBALL_DOWN);
        frame(BUTTON_DOOR);
    }
    EXPECT_EQ(meter_emulation_chosen(), 4);
    EXPECT_EQ(pci_memory_card_output(mpCard, CCTALK_OUT_METER_DISPLAY), ~4u) << "the complement of meter 4";
    // The count is added while the screen is already open, so the 33 shows only if the draw reads
    // the meters afresh.
    cctalk_meter_add(5, 33);   // TOTAL PLAYS is the card's meter 5
    const std::vector<PrintedText> texts = draw();
    expect_text(texts, "4711\n", kWhite);
    expect_text(texts, "33\n", kWhite);
    // Without a card the red "METER EMULATION" stands where the serial would be; with the card's
    // 4711 it must be gone.
    EXPECT_EQ(find(texts, "METER EMULATION\n"), nullptr) << "a serial is shown instead";
}
