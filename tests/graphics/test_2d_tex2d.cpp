// The 2D picture cache: one slot and one hold per name, expiry 3 s after
// the last use on the monotonic clock, slot order, cut names, a full table,
// the drawn rectangle and the fallback for a picture that did not load.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "foundation/lib_timer.h"
#include "foundation/mono_clock.h"
#include "graphics/engine_ext/texture_ext.h"
#include "graphics/2d/tex2d.h"
#include "graphics/engine_ext/graphics_core.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/res_manager.h"
#include "tests/support/draw2d_recorder.h"
#include "tests/support/png_fixture.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

// Runs the picture cache on a fake monotonic clock that moves only when a test moves it, so ages
// can be checked to the microsecond. tex2d_get() finds or fills a slot and counts as a use,
// tex2d_expire() frees slots that have gone unused too long, and tex2d_draw() draws through the
// same slots. Time alone frees nothing until tex2d_expire() is called. What was drawn is read back
// from a recorder, and lookups on disk are counted through the captured reports.
static uint64_t sFakeUsec = 0;
static uint64_t fake_mono(void) { return sFakeUsec; }
static uint64_t fake_wall(void) { return 4000000000000000ull; }

class Tex2DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(graphics_core_startup(), 1);
        res_set_mod_paths("data");
        sFakeUsec = 1000;
        // Has to come before the clock is first read and before tex2D_startup(), or real and fake
        // times would mix.
        mono_clock_set_source(fake_mono);
        mono_clock_usec();  // the clock's origin
        tex2D_startup();
        // 20 by 10 pixels, neither a power of two, which gives the drawing test a padded texture.
        ASSERT_TRUE(png_fixture_write(png_fixture_rgba(20, 10, std::vector<uint32_t>(200, 0xFF0000FFu)),
                                      "data/tex2d/red.png"));
        ASSERT_TRUE(png_fixture_write(png_fixture_rgba(8, 8, std::vector<uint32_t>(64, 0x00FF00FFu)),
                                      "data/tex2d/green.png"));
    }
    void TearDown() override
    {
        // 100 s is far beyond the 3 s limit. The expiry must run while the fake clock is still
        // installed, since the real one knows nothing of this jump.
        sFakeUsec += 100000000;  // everything expires: the holds go before the engine stops
        tex2d_expire();
        mono_clock_set_source(nullptr);
        timer_set_time_source(nullptr);
        graphics_core_shutdown();
    }
    // Only moves the clock. Follow it with tex2d_expire() to see the effect.
    void advance(uint64_t usec) { sFakeUsec += usec; }
    TempDirScope mTemp{"tex2d"};
};

TEST_F(Tex2DTest, TheSameNameKeepsOneSlotAndOneHoldUntilThreeSecondsWithoutUse)
{
    TextureHandle* p_first = tex2d_get("data/tex2d/red.png");
    ASSERT_NE(p_first, nullptr);
    ASSERT_TRUE(p_first->isValid());
    // Ten seconds pass in all, but no gap between uses is longer than one second, so each call
    // renews the slot.
    for (int frame = 0; frame < 10; frame++) {
        advance(1000000);
        tex2d_expire();
        EXPECT_EQ(tex2d_get("data/tex2d/red.png"), p_first);
    }
    EXPECT_EQ(tex2d_used_count(), 1);
    // Eleven calls, still one hold.
    EXPECT_EQ(texture_get_hold_count(*p_first), 1);
    // The last use was in the final loop pass. 2,999,999 us later the picture stays, and one more
    // microsecond frees it, so the limit itself counts as expired.
    advance(2999999);
    tex2d_expire();
    EXPECT_EQ(tex2d_used_count(), 1);  // not yet
    advance(1);
    tex2d_expire();
    EXPECT_EQ(tex2d_used_count(), 0);  // exactly 3,000,000 us after the last use
    // An empty name marks a free slot.
    EXPECT_EQ(tex2d_get_entry(0)->mName[0], '\0');
}

TEST_F(Tex2DTest, NewNamesTakeTheLowestFreeSlots)
{
    tex2d_get("data/tex2d/red.png");
    advance(2000000);
    tex2d_get("data/tex2d/green.png");
    EXPECT_STREQ(tex2d_get_entry(0)->mName, "data/tex2d/red.png");
    EXPECT_STREQ(tex2d_get_entry(1)->mName, "data/tex2d/green.png");
    advance(1000000);
    tex2d_expire();  // red is 3 s old, green 1 s
    EXPECT_EQ(tex2d_get_entry(0)->mName[0], '\0');
    // There is no blue.png, yet the name takes a slot like any other. It goes to the freed slot 0,
    // in front of green, and not to slot 2.
    tex2d_get("data/tex2d/blue.png");
    EXPECT_STREQ(tex2d_get_entry(0)->mName, "data/tex2d/blue.png");
}

TEST_F(Tex2DTest, ANameOf1024CharactersIsStoredCutAndMissesNextTime)
{
    std::string name = "data/tex2d/" + std::string(1100, 'x') + ".png";
    ReportCapture capture;
    ASSERT_NE(tex2d_get(name.c_str()), nullptr);
    // The full name has 11 + 1100 + 4 = 1115 characters. The stored 1023 can't equal it, so the
    // second request finds no match and takes another slot.
    EXPECT_EQ(strlen(tex2d_get_entry(0)->mName), 1023u);
    tex2d_get(name.c_str());
    EXPECT_EQ(tex2d_used_count(), 2);
}

TEST_F(Tex2DTest, AFullTableGivesNoneForANewNameAndStillFindsOldOnes)
{
    ReportCapture capture;  // the missing pictures are logged
    tex2d_get("data/tex2d/red.png");
    // Starts at 1 because red.png already has slot 0. Missing pictures use up slots too, so no
    // files are needed to fill the table.
    for (int ii = 1; ii < TEX2D_NUM_ENTRIES; ii++) {
        std::string name = "data/tex2d/missing" + std::to_string(ii) + ".png";
        ASSERT_NE(tex2d_get(name.c_str()), nullptr) << ii;
    }
    EXPECT_EQ(tex2d_used_count(), TEX2D_NUM_ENTRIES);
    // green.png does exist on disk, so the null result comes from the full table. The fake clock
    // has not moved, so no slot could have expired.
    EXPECT_EQ(tex2d_get("data/tex2d/green.png"), nullptr);
    Draw2dRecorder rec;
    EXPECT_EQ(tex2d_draw(10, 10, 5, 5, "data/tex2d/green.png"), nullptr);
    EXPECT_TRUE(rec.mQuads.empty());
    EXPECT_NE(tex2d_get("data/tex2d/red.png"), nullptr);
}

TEST_F(Tex2DTest, EmptyOrNullNamesGiveNone)
{
    EXPECT_EQ(tex2d_get(""), nullptr);
    EXPECT_EQ(tex2d_get(nullptr), nullptr);
    // Such names use up no slot.
    EXPECT_EQ(tex2d_used_count(), 0);
}

TEST_F(Tex2DTest, DrawingShowsOnlyThePicturesPartOfThePaddedTexture)
{
    Draw2dRecorder rec;
    TextureHandle* p_handle = tex2d_draw(100, 50, 40, 20, "data/tex2d/red.png");
    ASSERT_NE(p_handle, nullptr);
    ASSERT_EQ(rec.mQuads.size(), 1u);
    const RecordedQuad& q = rec.mQuads[0];
    // The picture's share of the texture as loaded. If that were 32 by 16, both u and v would be
    // 0.625.
    float u = 20.0f / p_handle->getDownloadedWidth(), v = 10.0f / p_handle->getDownloadedHeight();
    // Position is the centre: 100 ± 20 and 50 ± 10. Corners come as the left pair, then the right
    // pair, and the larger y has v = 0, the picture's first row.
    const float expected[4][4] = {
        { 80, 60, 0, 0 }, { 80, 40, 0, v }, { 120, 60, u, 0 }, { 120, 40, u, v },
    };
    for (int ii = 0; ii < 4; ii++) {
        EXPECT_FLOAT_EQ(q.mV[ii].mX, expected[ii][0]) << ii;
        EXPECT_FLOAT_EQ(q.mV[ii].mY, expected[ii][1]) << ii;
        EXPECT_FLOAT_EQ(q.mV[ii].mZ, 0.0f);
        EXPECT_FLOAT_EQ(q.mV[ii].mS, expected[ii][2]) << ii;
        EXPECT_FLOAT_EQ(q.mV[ii].mT, expected[ii][3]) << ii;
    }
    EXPECT_TRUE(q.mbTexturing);
    // Texturing is on for the quad and off again after the draw.
    EXPECT_FALSE(rec.mbTexturing);
    for (float c : q.mColor) EXPECT_FLOAT_EQ(c, 1.0f);
}

TEST_F(Tex2DTest, AMissingPictureDrawsAPlainRectangleAndIsLookedUpAgainOnlyAfterExpiry)
{
    ReportCapture capture;
    Draw2dRecorder rec;
    TextureHandle* p_handle = tex2d_draw(10, 10, 4, 4, "data/tex2d/nothing.png");
    ASSERT_NE(p_handle, nullptr);
    // The handle exists but holds no texture, unlike the null returned when the table is full.
    EXPECT_FALSE(p_handle->isValid());
    ASSERT_EQ(rec.mQuads.size(), 1u);
    EXPECT_EQ(rec.mQuads[0].mTexture, 0u);
    EXPECT_TRUE(capture.contains("gl_name != 0"));
    // The number of reports per lookup is left open; what counts is that it doesn't grow below.
    int lookups = capture.count("Could not locate texture: data/tex2d/nothing.png");
    EXPECT_GE(lookups, 1);
    for (int frame = 0; frame < 5; frame++) {
        // Five frames add up to 83,335 us, far short of expiry, so the failed slot is used again
        // without another search.
        advance(16667);
        tex2d_expire();
        tex2d_draw(10, 10, 4, 4, "data/tex2d/nothing.png");
    }
    EXPECT_EQ(capture.count("Could not locate texture: data/tex2d/nothing.png"), lookups);
}

TEST_F(Tex2DTest, SettingTheWallClockNeitherFreesNorKeepsPictures)
{
    tex2d_get("data/tex2d/red.png");
    timer_set_time_source(fake_wall);  // the wall clock jumps years ahead
    // Age on the monotonic clock is still 0 here, so a slot freed now would mean the wall clock
    // was consulted.
    tex2d_expire();
    EXPECT_EQ(tex2d_used_count(), 1);
    advance(3000000);
    tex2d_expire();
    EXPECT_EQ(tex2d_used_count(), 0);
}
