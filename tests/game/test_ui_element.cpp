// Animated UI elements from small scripts: state changes with their sounds,
// track evaluation (repeating, zero-length, interpolation), the drawn quad,
// loading once or again, damaged scripts; and the countdown timer.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "foundation/mono_clock.h"
#include "game/ui/ui.h"
#include "game/ui/ui_element.h"
#include "graphics/2d/fonts.h"
#include "graphics/2d/tex2d.h"
#include "graphics/engine_ext/graphics_core.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/res_manager.h"
#include "tests/support/draw2d_recorder.h"
#include "tests/support/png_fixture.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

// The time in microseconds as the code under test sees it. It moves only when a test moves it, so
// elapsed times come out exact.
static uint64_t sFakeUsec = 0;
static uint64_t fake_mono(void) { return sFakeUsec; }

// One entry of the log shared by play and stop, which keeps their order: a state change must show
// the stop of the old sound before the start of the new one.
struct SoundCall {
    bool mbPlay;
    int mIndex;  // sound index (play) or handle (stop)
    int mLoop;
};
static std::vector<SoundCall> sSoundCalls;
// Handles count up from 0x10001, well away from the sound indexes, so a handle in the log cannot
// pass for an index.
static SoundHandle sNextHandle = 0x10000;

static SoundHandle fake_play(int sound_index, int loop, float volume)
{
    // Checked on each play, so every test that starts a sound also tests for full volume.
    EXPECT_FLOAT_EQ(volume, 1.0f);
    sSoundCalls.push_back(SoundCall{ true, sound_index, loop });
    return ++sNextHandle;
}

static void fake_stop(SoundHandle handle) { sSoundCalls.push_back(SoundCall{ false, (int)handle, 0 }); }

static const UiElementSoundOps sFakeSound = { fake_play, fake_stop };

// One state's part of a script.
struct StateScript {
    std::string mPicture = "data/UI/test/pic.png";
    // Sound 255 is among those that play nothing, so a state left at its defaults adds no play to
    // the log.
    std::string mSound = "255 false";
    std::string mPositionLoop = "false";
    // A key is its time in seconds followed by its values. With all times at zero the track has no
    // length and counts as ended at once; the neutral scale and white colour below work the same
    // way.
    std::vector<std::string> mPositionKeys = std::vector<std::string>(5, "0 0 0 0");
    std::string mScaleLoop = "false";
    std::vector<std::string> mScaleKeys = std::vector<std::string>(5, "0 1 1 0");
    std::string mColorLoop = "false";
    std::vector<std::string> mColorKeys = std::vector<std::string>(5, "0 1 1 1 1");
};

// The script is grouped by kind, not by state: four pictures, four sounds, then four position,
// scale and colour tracks. Each block has a heading line, and a track goes on with its loop word
// and five keys. The reader depends on this order, so a new block must be added in the same place
// on both sides.
static std::string script_text(const StateScript states[4])
{
    std::string out;
    const char* names[] = { "entering", "shown", "leaving", "gone" };
    for (int ss = 0; ss < 4; ss++) out += std::string(names[ss]) + " picture\n" + states[ss].mPicture + "\n";
    for (int ss = 0; ss < 4; ss++) out += std::string(names[ss]) + " sound\n" + states[ss].mSound + "\n\n";
    for (int ss = 0; ss < 4; ss++) {
        out += std::string(names[ss]) + " position track\n" + states[ss].mPositionLoop + "\n";
        for (const std::string& key : states[ss].mPositionKeys) out += key + "\n";
    }
    for (int ss = 0; ss < 4; ss++) {
        out += std::string(names[ss]) + " scale track\n" + states[ss].mScaleLoop + "\n";
        for (const std::string& key : states[ss].mScaleKeys) out += key + "\n";
    }
    for (int ss = 0; ss < 4; ss++) {
        out += std::string(names[ss]) + " colour track\n" + states[ss].mColorLoop + "\n";
        for (const std::string& key : states[ss].mColorKeys) out += key + "\n";
    }
    return out;
}

// Each test gets a fresh element, a fake clock, a fake sound player and one real picture on disk.
// The element is driven by hand: load it, move the clock, update, then look at its state, the
// sound log or the recorded quads.
class UiElementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(graphics_core_startup(), 1);
        res_set_mod_paths("data");
        // Starting from the same 5 s each time keeps a test independent of how far an earlier one
        // moved the clock.
        sFakeUsec = 5000000;
        mono_clock_set_source(fake_mono);
        mono_clock_usec();
        sSoundCalls.clear();
        // Set before any load, because loading already plays the sound of the initial state.
        ui_element_set_sound_ops(&sFakeSound);
        tex2D_startup();
        mkdir("data", 0755);
        mkdir("data/UI", 0755);
        mkdir("data/UI/test", 0755);
        // 512 white pixels, 32 by 16. The quad sizes expected in the drawing tests rest on these
        // dimensions.
        ASSERT_TRUE(png_fixture_write(png_fixture_rgba(32, 16, std::vector<uint32_t>(512, 0xFFFFFFFFu)),
                                      "data/UI/test/pic.png"));
        mElement = UiElement();
    }
    void TearDown() override
    {
        // The clock jumps 100 s so that tex2d_expire finds the textures long unused. This has to
        // happen while the fake clock is in place and the graphics core is still up.
        sFakeUsec += 100000000;
        tex2d_expire();
        ui_element_set_sound_ops(nullptr);
        mono_clock_set_source(nullptr);
        graphics_core_shutdown();
    }
    void write_script(const char* p_path, const StateScript states[4])
    {
        FILE* p_file = fopen(p_path, "w");
        ASSERT_NE(p_file, nullptr);
        fputs(script_text(states).c_str(), p_file);
        fclose(p_file);
    }
    // Puts the element at (100, 50) with scale and colour 1 and the anchor at (16, 8), the middle
    // of the 32 by 16 picture. The script is written anew on each call, whether or not the element
    // reads it again.
    void load(int initial_state, const StateScript states[4], int reload = 0)
    {
        write_script("data/UI/test/element.txt", states);
        ui_element_load(&mElement, 100.0f, 50.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, "data/UI/test/element.txt",
                        initial_state, reload, 16.0f, 8.0f);
    }
    void advance_ms(uint64_t ms) { sFakeUsec += ms * 1000; }
    TempDirScope mTemp{"uielement"};
    UiElement mElement;
};

// Entering: 0.5 s tracks; shown and gone: still; leaving: 0.25 s.
static void standard_states(StateScript states[4])
{
    states[0].mSound = "7 false";
    // Key times count from the start of the track, not from the key before. The last four keys
    // share 0.5, so the move from -100 to 0 takes half a second and the track ends there.
    states[0].mPositionKeys = { "0 -100 0 0", "0.5 0 0 0", "0.5 0 0 0", "0.5 0 0 0", "0.5 0 0 0" };
    // The loop word is in capitals here and in small letters elsewhere; both are expected to be
    // understood.
    states[1].mSound = "19 TRUE";
    states[2].mSound = "263 false";  // 263 modulo 256: sound 7
    states[2].mColorKeys = { "0 1 1 1 1", "0.25 1 1 1 0", "0.25 1 1 1 0", "0.25 1 1 1 0", "0.25 1 1 1 0" };
    states[3].mSound = "50 false";  // 47 and above: no sound
    states[3].mColorKeys = std::vector<std::string>(5, "0 1 1 1 0");
}

// The scale and colour tracks have no length, so the position track alone holds the element in
// entering. The change comes with the update at exactly 0.5 s, so the end time itself already
// counts as ended.
TEST_F(UiElementTest, EnteringBecomesShownAfterItsTracksEndAndPlaysTheShownSound)
{
    StateScript states[4];
    standard_states(states);
    load(UI_STATE_ENTERING, states);
    EXPECT_EQ(mElement.mCurrentState, UI_STATE_ENTERING);
    // Loading enters the initial state at once, with its sound, before any update.
    ASSERT_EQ(sSoundCalls.size(), 1u);
    EXPECT_TRUE(sSoundCalls[0].mbPlay);
    EXPECT_EQ(sSoundCalls[0].mIndex, 7);
    SoundHandle entering = mElement.mSound;

    advance_ms(250);
    ui_element_update(&mElement);
    EXPECT_EQ(mElement.mCurrentState, UI_STATE_ENTERING);
    float x = 1, y = 1;
    ui_element_get_offset(&mElement, &x, &y);
    EXPECT_FLOAT_EQ(x, -50.0f);  // half way from -100 to 0

    advance_ms(250);
    ui_element_update(&mElement);
    EXPECT_EQ(mElement.mCurrentState, UI_STATE_SHOWN);
    // The log now reads: play 7, stop the handle that play returned, play 19 looping.
    ASSERT_EQ(sSoundCalls.size(), 3u);
    EXPECT_FALSE(sSoundCalls[1].mbPlay);
    EXPECT_EQ((SoundHandle)sSoundCalls[1].mIndex, entering);
    EXPECT_TRUE(sSoundCalls[2].mbPlay);
    EXPECT_EQ(sSoundCalls[2].mIndex, 19);
    EXPECT_EQ(sSoundCalls[2].mLoop, 1);

    // Shown stays shown however long its tracks have ended.
    for (int ii = 0; ii < 5; ii++) {
        advance_ms(1000);
        ui_element_update(&mElement);
    }
    EXPECT_EQ(mElement.mCurrentState, UI_STATE_SHOWN);
    EXPECT_EQ(sSoundCalls.size(), 3u);
}

TEST_F(UiElementTest, LeavingBecomesGoneAndSoundsFromFortySevenPlayNothing)
{
    StateScript states[4];
    standard_states(states);
    load(UI_STATE_SHOWN, states);
    // Drops the play of sound 19 made by the load, so the counts below begin at the state change.
    sSoundCalls.clear();
    ui_element_set_state(&mElement, UI_STATE_LEAVING, false);
    ASSERT_EQ(sSoundCalls.size(), 2u);  // the shown sound stops, sound 263 % 256 starts
    EXPECT_EQ(sSoundCalls[1].mIndex, 7);
    // 50 ms past the end of the 0.25 s colour track, the longest of the leaving state.
    advance_ms(300);
    ui_element_update(&mElement);
    EXPECT_EQ(mElement.mCurrentState, UI_STATE_GONE);
    EXPECT_EQ(sSoundCalls.size(), 3u);  // only the stop of the leaving sound
    EXPECT_FALSE(sSoundCalls[2].mbPlay);
    // With no new sound started, the old handle must be cleared, or a later change would stop a
    // sound that has already ended.
    EXPECT_EQ(mElement.mSound, SOUND_HANDLE_NONE);
    // Off: no sound and no drawing.
    ui_element_set_state(&mElement, UI_STATE_OFF, false);
    Draw2dRecorder rec;
    ui_element_draw(&mElement, false, false, false);
    EXPECT_TRUE(rec.mQuads.empty());
}

TEST_F(UiElementTest, TheSameStateWithoutForceChangesNothingAndWithForceRestarts)
{
    StateScript states[4];
    standard_states(states);
    load(UI_STATE_ENTERING, states);
    advance_ms(200);
    ui_element_update(&mElement);
    // The element's states are numbered one higher than the script's: states[0] is read into
    // mStates[1], entering, and states[1] into mStates[2], shown.
    uint64_t started = mElement.mStates[1].mPosition.mStartMsec;
    size_t calls = sSoundCalls.size();
    ui_element_set_state(&mElement, UI_STATE_ENTERING, false);
    EXPECT_EQ(mElement.mStates[1].mPosition.mStartMsec, started);
    EXPECT_EQ(sSoundCalls.size(), calls);
    ui_element_set_state(&mElement, UI_STATE_ENTERING, true);
    // The clock has moved 200 ms since the load, so a restart shifts the start time by exactly
    // that much.
    EXPECT_EQ(mElement.mStates[1].mPosition.mStartMsec, started + 200);
    ASSERT_EQ(sSoundCalls.size(), calls + 2);  // stop, then the entering sound again
    EXPECT_EQ(sSoundCalls.back().mIndex, 7);
    float x = 0;
    // The offset is back at the first key without an update in between. A null pointer for y is
    // accepted.
    ui_element_get_offset(&mElement, &x, nullptr);
    EXPECT_FLOAT_EQ(x, -100.0f);
    // Out-of-range states and null elements are ignored.
    ui_element_set_state(&mElement, 5, true);
    EXPECT_EQ(mElement.mCurrentState, UI_STATE_ENTERING);
    ui_element_set_state(nullptr, 1, true);
    ui_element_update(nullptr);
    ui_element_draw(nullptr, false, false, false);
}

// The keys lie at 0 to 4 s with values 0 to 40, so the period is 4 s. After 5.5 s one period comes
// off and 1.5 s remain: key 1 is current, and half way to key 2 the value is 15.
TEST_F(UiElementTest, ARepeatingTrackTakesItsPeriodOffAndStartsAgain)
{
    UiTrack track = {};
    track.mKind = UI_TRACK_POSITION;
    track.mLoop = 1;
    for (int kk = 0; kk < 5; kk++) {
        track.mKeys[kk].mTime = (float)kk;
        track.mKeys[kk].mValue[0] = 10.0f * kk;
    }
    track.mStartMsec = mono_clock_msec();
    advance_ms(5500);
    EXPECT_FALSE(ui_track_evaluate(&track));
    EXPECT_EQ(track.mCurrentKey, 1);
    EXPECT_FLOAT_EQ(track.mElapsed, 1.5f);
    EXPECT_FLOAT_EQ(track.mValue[0], 15.0f);  // f = 0.5 between keys 1 and 2
    // Hours later the track is still in step.
    advance_ms(3600000);
    EXPECT_FALSE(ui_track_evaluate(&track));
    EXPECT_FLOAT_EQ(track.mElapsed, 1.5f);
}

// Taking off a period of zero would not shorten the elapsed time, so a loop that repeats until it
// fits would run for good. Such a track must report itself done although it is marked as looping.
TEST_F(UiElementTest, ARepeatingTrackWhoseTimesAreAllZeroEndsInsteadOfHanging)
{
    StateScript states[4];
    states[1].mPositionLoop = "true";
    states[1].mScaleLoop = "TRUE";
    states[1].mColorLoop = "true";
    load(UI_STATE_SHOWN, states);
    advance_ms(16);
    ui_element_update(&mElement);
    EXPECT_EQ(mElement.mStates[2].mPosition.mLoop, 1);
    EXPECT_EQ(mElement.mStates[2].mPosition.mDone, 1);
    EXPECT_EQ(mElement.mCurrentState, UI_STATE_SHOWN);
    // An entering element with such tracks goes on to shown at its first update.
    StateScript entering[4];
    entering[0].mPositionLoop = "true";
    // The element has already read a script, so only a reload of 1 makes it take the new one. The
    // clock does not move before the update, which shows that no time needs to pass.
    load(UI_STATE_ENTERING, entering, 1);
    ui_element_update(&mElement);
    EXPECT_EQ(mElement.mCurrentState, UI_STATE_SHOWN);
}

TEST_F(UiElementTest, TheQuadFollowsPositionAnchorScaleColourAndFlips)
{
    StateScript states[4];
    states[1].mPositionKeys = std::vector<std::string>(5, "0 10 20 0");
    states[1].mScaleKeys = std::vector<std::string>(5, "0 2 0.5 0");
    states[1].mColorKeys = std::vector<std::string>(5, "0 0.5 1 0.25 0.5");
    load(UI_STATE_SHOWN, states);
    ui_element_set_color(&mElement, 1.0f, 0.5f, 1.0f, 0.5f);
    Draw2dRecorder rec;
    // The first flag asks for additive drawing; the other two, set further down, turn the picture
    // round in s and t.
    ui_element_draw(&mElement, true, false, false);
    ASSERT_EQ(rec.mQuads.size(), 1u);
    const RecordedQuad& q = rec.mQuads[0];
    // left = 100 + 10 - 16 x 2; top = 50 + 20 - 8 x 0.5; size 32 x 2 by 16 x 0.5.
    float left = 78.0f, top = 66.0f, right = left + 64.0f, bottom = top + 8.0f;
    // Positions count downwards from the top of a 480 high screen, while the quad's y counts
    // upwards: top 66 becomes 414 and bottom 74 becomes 406. The corners run top left, bottom
    // left, top right, bottom right.
    const float expected[4][4] = {
        { left, 480 - top, 0, 0 }, { left, 480 - bottom, 0, 1 }, { right, 480 - top, 1, 0 }, { right, 480 - bottom, 1, 1 },
    };
    for (int ii = 0; ii < 4; ii++) {
        EXPECT_FLOAT_EQ(q.mV[ii].mX, expected[ii][0]) << ii;
        EXPECT_FLOAT_EQ(q.mV[ii].mY, expected[ii][1]) << ii;
        EXPECT_FLOAT_EQ(q.mV[ii].mS, expected[ii][2]) << ii;
        EXPECT_FLOAT_EQ(q.mV[ii].mT, expected[ii][3]) << ii;
    }
    // Each channel is the track's value times the element's own colour: 0.5 x 1, 1 x 0.5, 0.25 x 1
    // and 0.5 x 0.5.
    EXPECT_FLOAT_EQ(q.mColor[0], 0.5f);
    EXPECT_FLOAT_EQ(q.mColor[1], 0.5f);
    EXPECT_FLOAT_EQ(q.mColor[2], 0.25f);
    EXPECT_FLOAT_EQ(q.mColor[3], 0.25f);
    EXPECT_TRUE(q.mbAdditive);
    EXPECT_TRUE(q.mbTexturing);
    // The quad was drawn with texturing on, and the draw must switch it off again for whatever
    // comes next.
    EXPECT_FALSE(rec.mbTexturing);

    rec.clear();
    ui_element_draw(&mElement, false, true, true);
    ASSERT_EQ(rec.mQuads.size(), 1u);
    // With both flips the top left corner takes the texture's opposite corner, (1, 1) in place of
    // (0, 0).
    EXPECT_FLOAT_EQ(rec.mQuads[0].mV[0].mS, 1.0f);
    EXPECT_FLOAT_EQ(rec.mQuads[0].mV[0].mT, 1.0f);
    EXPECT_FALSE(rec.mQuads[0].mbAdditive);

    float r = 0, g = 0, b = 0, a = 0;
    // This gives the track's colour alone. The element's own 0.5 is not multiplied in, so green
    // stays 1 and alpha 0.5.
    ui_element_get_track_color(&mElement, &r, &g, &b, &a);
    EXPECT_FLOAT_EQ(g, 1.0f);
    EXPECT_FLOAT_EQ(a, 0.5f);

    rec.clear();
    ui_element_set_color(&mElement, 1.0f, 1.0f, 1.0f, 0.0f);  // no alpha: nothing drawn
    ui_element_draw(&mElement, false, false, false);
    EXPECT_TRUE(rec.mQuads.empty());
}

// Neither picture exists on disk; only the stored names are compared. A second load without reload
// keeps the first script but still switches to the state it is given.
TEST_F(UiElementTest, TheScriptIsReadOnceUnlessReloadIsOne)
{
    StateScript states[4];
    states[1].mPicture = "data/UI/test/first.png";
    load(UI_STATE_SHOWN, states);
    EXPECT_STREQ(mElement.mStates[2].mPicture, "data/UI/test/first.png");
    states[1].mPicture = "data/UI/test/second.png";
    load(UI_STATE_ENTERING, states);
    EXPECT_STREQ(mElement.mStates[2].mPicture, "data/UI/test/first.png");
    EXPECT_EQ(mElement.mCurrentState, UI_STATE_ENTERING);
    load(UI_STATE_SHOWN, states, 1);
    EXPECT_STREQ(mElement.mStates[2].mPicture, "data/UI/test/second.png");
}

// The rest of the long word has to be skipped. Left in the stream, it would be taken for the next
// item and shift all that follows, so the test looks at a later picture, a sound and a track key.
TEST_F(UiElementTest, AnOverlongPictureWordIsCutAndTheRestStillReads)
{
    StateScript states[4];
    standard_states(states);
    states[0].mPicture = "data/UI/test/" + std::string(300, 'p') + ".png";
    load(UI_STATE_ENTERING, states);
    EXPECT_EQ(strlen(mElement.mStates[1].mPicture), (size_t)UI_PICTURE_SIZE - 1);
    EXPECT_STREQ(mElement.mStates[2].mPicture, "data/UI/test/pic.png");
    EXPECT_EQ(mElement.mStates[2].mSound, 19);
    EXPECT_FLOAT_EQ(mElement.mStates[1].mPosition.mKeys[0].mValue[0], -100.0f);
}

// The load reports the file's name, and the element stays usable: update and draw may still be
// called and have no visible effect.
TEST_F(UiElementTest, AMissingScriptLeavesASilentInvisibleElement)
{
    ReportCapture capture;
    ui_element_load(&mElement, 0, 0, 1, 1, 1, 1, 1, 1, "data/UI/test/none.txt", UI_STATE_ENTERING, 0, 0, 0);
    EXPECT_TRUE(capture.contains("data/UI/test/none.txt"));
    EXPECT_TRUE(sSoundCalls.empty());
    Draw2dRecorder rec;
    ui_element_update(&mElement);
    ui_element_draw(&mElement, false, false, false);
    EXPECT_TRUE(rec.mQuads.empty());
}

TEST_F(UiElementTest, AScriptCutShortKeepsWhatItHeld)
{
    StateScript states[4];
    standard_states(states);
    std::string text = script_text(states);
    // The cut falls after all pictures, all sounds and the entering position track, which is why
    // those can be checked below while the later tracks are absent.
    text.resize(text.find("shown position track"));
    FILE* p_file = fopen("data/UI/test/short.txt", "w");
    fputs(text.c_str(), p_file);
    fclose(p_file);
    ReportCapture capture;
    ui_element_load(&mElement, 0, 0, 1, 1, 1, 1, 1, 1, "data/UI/test/short.txt", UI_STATE_SHOWN, 0, 0, 0);
    EXPECT_TRUE(capture.contains("incomplete"));
    EXPECT_EQ(mElement.mStates[2].mSound, 19);
    EXPECT_FLOAT_EQ(mElement.mStates[1].mPosition.mKeys[0].mValue[0], -100.0f);
    // The requested state is entered even though the script was incomplete.
    EXPECT_EQ(mElement.mCurrentState, UI_STATE_SHOWN);
}

// No anchor is taken off here, unlike with an element. 32 x 0.5 gives a width of 16, from 10 to
// 26; 16 x 2 gives a height of 32, from 480 - 20 = 460 down to 428.
TEST_F(UiElementTest, DrawImagePutsThePicturesTopLeftCornerAtThePoint)
{
    Draw2dRecorder rec;
    ui_element_draw_image("data/UI/test/pic.png", 10.0f, 20.0f, 0.5f, 2.0f);
    ASSERT_EQ(rec.mQuads.size(), 1u);
    EXPECT_FLOAT_EQ(rec.mQuads[0].left(), 10.0f);
    EXPECT_FLOAT_EQ(rec.mQuads[0].right(), 26.0f);
    EXPECT_FLOAT_EQ(rec.mQuads[0].top(), 460.0f);
    EXPECT_FLOAT_EQ(rec.mQuads[0].bottom(), 428.0f);
    rec.clear();
    ui_element_draw_image("", 0, 0, 1, 1);
    EXPECT_TRUE(rec.mQuads.empty());
}

// The timer is shared by the whole program, so each case starts with a reset. An extension moves
// seconds from a reserve to the time left: from 8 s and a reserve of 20, adding 5 gives 13 and 15.
// It is refused while enough time is left, and it cannot give more than the reserve holds.
TEST(UiTimer, ResetExtendAndExpiry)
{
    ui_timer_reset(30.0f, 0.0f);
    EXPECT_FLOAT_EQ(ui_timer_get_reserve(), 20.0f);
    ui_timer_reset(8.0f, 0.0f);
    ui_timer_extend(5.0f);
    EXPECT_FLOAT_EQ(ui_timer_get_seconds(), 13.0f);
    EXPECT_FLOAT_EQ(ui_timer_get_reserve(), 15.0f);
    ui_timer_extend(5.0f);  // 13 s left: no more
    EXPECT_FLOAT_EQ(ui_timer_get_seconds(), 13.0f);
    // A second argument of 3 becomes the reserve, where 0 gave the usual 20.
    ui_timer_reset(12.0f, 3.0f);
    ui_timer_extend(5.0f);
    EXPECT_FLOAT_EQ(ui_timer_get_seconds(), 12.0f);
    ui_timer_update(4.0f);
    ui_timer_extend(5.0f);  // 8 s left, only 3 in the reserve
    EXPECT_FLOAT_EQ(ui_timer_get_seconds(), 11.0f);
    EXPECT_FLOAT_EQ(ui_timer_get_reserve(), 0.0f);
    EXPECT_FALSE(ui_timer_expired());
    // Far more than the 11 s left: the time stops at zero instead of going negative.
    ui_timer_update(100.0f);
    EXPECT_FLOAT_EQ(ui_timer_get_seconds(), 0.0f);
    EXPECT_TRUE(ui_timer_expired());
}

// Halves go up: 0.5 shows 1, where rounding to even would show 0. At 0.4 the display already reads
// 0 although time is left, so it cannot stand in for ui_timer_expired().
TEST(UiTimer, TheShownSecondsRoundToTheNearestWhole)
{
    struct { float mLeft; int mShown; } cases[] = { { 9.5f, 10 }, { 0.4f, 0 }, { 0.5f, 1 }, { 29.49f, 29 } };
    for (const auto& c : cases) {
        ui_timer_reset(c.mLeft, 0.0f);
        EXPECT_EQ(ui_timer_shown_seconds(), c.mShown) << c.mLeft;
    }
}

TEST(UiTimer, DrawPrintsTwoDigitsInFontTenWithTheAlpha)
{
    ASSERT_EQ(graphics_core_startup(), 1);
    {
        // The inner block makes the recorder, the capture and the temporary directory end before
        // the graphics core is shut down.
        TempDirScope temp("uitimer");
        ReportCapture capture;  // the font pictures are missing here
        fonts_set_defs(ui_font_defs(), FNT_NUM_FONTS);
        fonts_init();
        ui_timer_reset(0.4f, 0.0f);
        Draw2dRecorder rec;
        ui_timer_draw(0.5f, 600.0f, 40.0f);
        ASSERT_EQ(rec.mQuads.size(), 2u);  // "00"
        // The alpha passes through a whole number from 0 to 255: 0.5 x 255 = 127.5 is cut to 127,
        // so the result is slightly under one half.
        EXPECT_FLOAT_EQ(rec.mQuads[0].mColor[3], 127.0f / 255.0f);
        EXPECT_FLOAT_EQ(rec.mQuads[0].mColor[0], 1.0f);
        rec.clear();
        ui_timer_draw(7.0f, 600.0f, 40.0f);  // alpha clamped to 1
        ASSERT_EQ(rec.mQuads.size(), 2u);
        EXPECT_FLOAT_EQ(rec.mQuads[0].mColor[3], 1.0f);
        fonts_unload();
        fonts_set_defs(nullptr, 0);
    }
    graphics_core_shutdown();
}
