// The chat menu: which message the trackball points at, the outer circle,
// the pages and their 2 s rule, the ticker line of a sent message (also
// offline), and the canned texts and colours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "devices/controls.h"
#include "devices/trackball.h"
#include "foundation/lib_timer.h"
#include "game/app/main.h"
#include "game/modes/comm_menu.h"
#include "game/play/game_state.h"

namespace {

uint64_t sNow = 1700000000000000ull;
uint64_t fake_now(void) { return sNow; }

struct CommMenuFixture : ::testing::Test {
    CommMenu mMenu;
    GameVisuals mVisuals;
    void SetUp() override
    {
        timer_set_time_source(fake_now);
        trackball_init();
        trackball_set_limits(2048, 2048);
        comm_menu_init(&mMenu);
        game_visuals_reset(&mVisuals);
        message_ticker_init(&mVisuals.mTicker);
        gLocalTeam = 0;
        g_team_color[0] = (TEAM_COLOR)2;  // green
        memset(&g_player_data[0], 0, sizeof g_player_data[0]);
        strcpy(g_player_data[0].mName, "Ada");
        g_controls_held = 0;
    }
    void TearDown() override
    {
        message_ticker_uninit(&mVisuals.mTicker);
        game_visuals_forget(&mVisuals);
        g_controls_held = 0;
        timer_set_time_source(nullptr);
    }
    // Opens the ring, moves the trackball by (dx, dy) from the centre with
    // COMM held, and returns the message pointed.
    int point(int dx, int dy)
    {
        g_controls_held = BUTTON_COMM;
        if (!comm_menu_is_open(&mMenu)) comm_menu_launch(&mMenu);
        trackball_set_position(1024 + dx, 1024 + dy);
        EXPECT_TRUE(comm_menu_process(&mMenu));
        return mMenu.mPointed;
    }
    void release()
    {
        g_controls_held = 0;
        EXPECT_FALSE(comm_menu_process(&mMenu));
    }
    int ticker_count()
    {
        int n = 0;
        for (TickerMessage* p = mVisuals.mTicker.mpHead; p; p = p->mpNext) n++;
        return n;
    }
};

}  // namespace

TEST_F(CommMenuFixture, TheTrackballPointsAtTheMessagesClockwiseFromTheTop)
{
    struct Case {
        int mDx, mDy, mPointed;
    };
    const Case cases[] = {
        {0, -150, 0},    {106, -106, 1}, {150, 0, 3},   {106, 106, 5}, {0, 150, 6},
        {-150, 0, 9},    {-106, -106, 10}, {-40, -145, 11}, {30, -145, 0}, {40, -145, 1}, {-40, 145, 7},
        {0, -133, -1},   {90, 90, -1},   {0, 0, -1},    // within radius 133: nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(point(c.mDx, c.mDy), c.mPointed) << c.mDx << ", " << c.mDy;
    }
    // Far out, the position is pulled back onto the radius-200 circle.
    EXPECT_EQ(point(0, -600), 0);
    int32_t x = 0, y = 0;
    trackball_get_position(&x, &y);
    EXPECT_EQ(x, 1024);
    EXPECT_EQ(y, 1024 - 200);
    EXPECT_EQ(point(600, 600), 5);
    trackball_get_position(&x, &y);
    EXPECT_NEAR(std::hypot(x - 1024.0, y - 1024.0), 200.0, 1.5);
}

TEST_F(CommMenuFixture, ReleasingOnAMessagePostsItOfflineInTheLocalColour)
{
    trackball_set_position(700, 900);
    ASSERT_EQ(point(0, -160), 0);
    EXPECT_FALSE(g_game_has_trackball);
    release();
    EXPECT_FALSE(comm_menu_is_open(&mMenu));
    EXPECT_TRUE(g_game_has_trackball);
    ASSERT_EQ(ticker_count(), 1);
    EXPECT_STREQ(mVisuals.mTicker.mpHead->mText, "Ada: Yes");
    EXPECT_EQ(mVisuals.mTicker.mpHead->mColor, 0x00FF00FFu);
    int32_t x = 0, y = 0;
    trackball_get_position(&x, &y);
    EXPECT_EQ(x, 700);  // the trackball goes back where it was
    EXPECT_EQ(y, 900);

    // Message 7 of page 0 has a line break: it becomes a blank.
    point(-60, 150);
    ASSERT_EQ(mMenu.mPointed, 7);
    release();
    ASSERT_EQ(ticker_count(), 3);  // a separator may stand between
    EXPECT_STREQ(mVisuals.mTicker.mpTail->mText, "Ada: Same Time Tomorrow?");
}

TEST_F(CommMenuFixture, ReleasingEmptyAndPressingAgainWithinTwoSecondsTurnsThePage)
{
    point(0, 0);
    release();
    EXPECT_EQ(ticker_count(), 0);
    sNow += 1500000;
    point(0, 0);
    EXPECT_EQ(mMenu.mPage, 1);
    release();
    sNow += 2100000;  // too late: the same page
    point(0, 0);
    EXPECT_EQ(mMenu.mPage, 1);
    release();
    for (int expected : {2, 3, 0}) {
        sNow += 100000;
        point(0, 0);
        EXPECT_EQ(mMenu.mPage, expected);
        release();
    }
    // A sent message does not turn the page next time.
    sNow += 2100000;
    point(0, -150);
    release();
    sNow += 100000;
    point(0, -150);
    EXPECT_EQ(mMenu.mPage, 0);
    release();
    EXPECT_STREQ(mVisuals.mTicker.mpTail->mText, "Ada: Yes");
}

TEST(CommMenuTexts, CannedMessagesColoursAndLines)
{
    EXPECT_STREQ(comm_menu_message_text(0, 0), "Yes");
    EXPECT_STREQ(comm_menu_message_text(1, 4), "Good Game");
    EXPECT_STREQ(comm_menu_message_text(2, 11), "Pwned");
    EXPECT_STREQ(comm_menu_message_text(3, 9), "Oh No You Didn't");
    for (auto bad : {std::make_pair(-1, 0), std::make_pair(4, 0), std::make_pair(0, 12), std::make_pair(0, -1),
                     std::make_pair(0x7fffffff, 3)})
        EXPECT_EQ(comm_menu_message_text(bad.first, bad.second), nullptr);
    EXPECT_EQ(comm_menu_team_rgba(0), 0xFF0000FFu);
    EXPECT_EQ(comm_menu_team_rgba(6), 0x888888FFu);
    EXPECT_EQ(comm_menu_team_rgba(7), 0xFF7F00FFu);
    EXPECT_EQ(comm_menu_team_rgba(8), 0xFFFFFFFFu);
    EXPECT_EQ(comm_menu_team_rgba(-1), 0xFFFFFFFFu);
    char line[TICKER_TEXT_SIZE];
    std::string long_name(200, 'n');
    comm_menu_format_line(line, sizeof line, long_name.c_str(), "x");
    EXPECT_EQ(strlen(line), 127u);
    comm_menu_format_line(line, sizeof line, "Bo", "a\nb\rc");
    EXPECT_STREQ(line, "Bo: a b c");
}
