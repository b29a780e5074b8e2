// Tutorial files: the tutorials and the file's own texts in file order, the
// defaults of a tutorial without cameras or timing, a timing that gives one
// key, texts with a percent sign, a text too long for its field, a missing
// file, and the draw of a tutorial (its texts as text, never as a format).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "game/modes/tutorial.h"
#include "game/pucks/game_cameras.h"
#include "game/ui/text_element.h"
#include "game/ui/ui.h"
#include "graphics/2d/fonts.h"
#include "tests/support/draw2d_recorder.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

namespace {

// Every test begins with the fonts of ui_font_defs() installed and both list heads null. Loads
// fill mpList and mpTexts, and TearDown frees whatever is left in them, so a test that stops at a
// failed ASSERT still gives its lists back.
class TutorialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fonts_set_defs(ui_font_defs(), FNT_NUM_FONTS);
        // The timing is a global that one of the tests changes, so the copy goes back in TearDown
        // and the order of the tests does not matter.
        mSavedTiming = g_game_timing;
    }
    void TearDown() override
    {
        tutorial_list_free(&mpList);
        text_element_list_free(&mpTexts);
        g_game_timing = mSavedTiming;
        fonts_set_defs(nullptr, 0);
    }
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on to load a
    // file that was not written.
    void write(const char* p_name, const std::string& text)
    {
        FILE* p_file = fopen(p_name, "w");
        ASSERT_NE(p_file, nullptr);
        fputs(text.c_str(), p_file);
        fclose(p_file);
    }
    // As a member it is made before SetUp and destroyed after TearDown, so the directory outlives
    // all the work of both.
    TempDirScope mTemp{ "tutorial" };
    GAME_TIMING mSavedTiming;
    TUTORIAL* mpList = nullptr;
    TextElement* mpTexts = nullptr;
};

// The file's own texts stand before and between the tutorials, which mixes the two kinds on
// purpose: each must come out in its own list, in order. A brings one camera and a timing with one
// key, B and C only a title, so the defaults have something to fill. The timing block is named
// Anything and is still expected in mTiming.
const char* const kThreeTutorials =
    "TEXT_ELEMENT Top1 { FONT F { STRING Font = \"KOZUKA17\"; VECTOR Pos = 10 20 0; } STRING Text = \"first\"; }\n"
    "TUTORIAL A {\n"
    "  STRING ShotFilename = \"data/tutorials/shots/a.og\";\n"
    "  STRING Title = \"Alpha\";\n"
    "  STRING Text = \"100% of the points\";\n"
    "  PUCK_CAMERA ShotCamera { STRING Mode = \"FOLLOW_RPY\"; VECTOR TargetOffset = 0 0.1 0; FLOAT EyePitch = 30;"
    " FLOAT EyeYaw = 180; FLOAT EyeDist = 3; }\n"
    "  GAME_TIMING Anything { FLOAT PostShotPause = 7.5; }\n"
    "  TEXT_ELEMENT One { FONT F { STRING Font = \"KOZUKA17\"; VECTOR Pos = 1 2 0; } STRING Text = \"one\"; }\n"
    "  TEXT_ELEMENT Two { FONT F { STRING Font = \"KOZUKA17\"; VECTOR Pos = 3 4 0; } STRING Text = \"two\"; }\n"
    "}\n"
    "TUTORIAL B { STRING Title = \"Bravo\"; }\n"
    "TEXT_ELEMENT Top2 { FONT F { STRING Font = \"KOZUKA17\"; VECTOR Pos = 30 40 0; } STRING Text = \"second\"; }\n"
    "TUTORIAL C { STRING Title = \"Charlie\"; }\n";

// The returned count is that of the tutorials alone: 3, although the file has five blocks at its
// top level. Each link is asserted before it is followed, so a short list fails the test instead
// of crashing it.
TEST_F(TutorialTest, AFileGivesItsTutorialsAndTextsInFileOrder)
{
    write("t.og", kThreeTutorials);
    EXPECT_EQ(tutorial_list_load(&mpList, &mpTexts, "t.og"), 3);
    ASSERT_NE(mpList, nullptr);
    EXPECT_STREQ(mpList->Title, "Alpha");
    ASSERT_NE(mpList->mpNext, nullptr);
    EXPECT_STREQ(mpList->mpNext->Title, "Bravo");
    ASSERT_NE(mpList->mpNext->mpNext, nullptr);
    EXPECT_STREQ(mpList->mpNext->mpNext->Title, "Charlie");
    EXPECT_EQ(mpList->mpNext->mpNext->mpNext, nullptr);
    ASSERT_NE(mpTexts, nullptr);
    EXPECT_STREQ(mpTexts->mText, "first");
    ASSERT_NE(mpTexts->mpNext, nullptr);
    EXPECT_STREQ(mpTexts->mpNext->mText, "second");
    // The tutorial's own texts, in member order.
    ASSERT_NE(mpList->mpTextElements, nullptr);
    EXPECT_STREQ(mpList->mpTextElements->mText, "one");
    ASSERT_NE(mpList->mpTextElements->mpNext, nullptr);
    EXPECT_STREQ(mpList->mpTextElements->mpNext->mText, "two");
    EXPECT_STREQ(mpList->ShotFilename, "data/tutorials/shots/a.og");
    EXPECT_STREQ(mpList->Text, "100% of the points");
}

TEST_F(TutorialTest, MissingCamerasAndTimingKeysTakeTheDefaults)
{
    game_timing_set_defaults(&g_game_timing);
    // A value set by hand before the load tells a copy of the game's current timing from a fresh
    // set of defaults.
    g_game_timing.ViewShotPause = 4.25f;
    write("t.og", kThreeTutorials);
    ASSERT_EQ(tutorial_list_load(&mpList, &mpTexts, "t.og"), 3);
    PUCK_CAMERA normal, after;
    game_camera_default(&normal, GAME_CAMERA_NORMAL);
    game_camera_default(&after, GAME_CAMERA_DEFAULT_AFTER_SHOT);
    const TUTORIAL* p_a = mpList;
    const TUTORIAL* p_b = mpList->mpNext;
    // A: its own shot camera; the others built in.
    EXPECT_FLOAT_EQ(p_a->ShotCamera.EyeDist, 3.0f);
    // Comparing the bytes covers the whole camera without naming its fields, so a new field is
    // checked too. It also means that any padding has to match.
    EXPECT_EQ(memcmp(&p_a->SetupCamera, &normal, sizeof normal), 0);
    EXPECT_EQ(memcmp(&p_a->PostShotCamera, &after, sizeof after), 0);
    // B: no cameras at all.
    EXPECT_EQ(memcmp(&p_b->SetupCamera, &normal, sizeof normal), 0);
    EXPECT_EQ(memcmp(&p_b->ShotCamera, &normal, sizeof normal), 0);
    EXPECT_EQ(memcmp(&p_b->PostShotCamera, &after, sizeof after), 0);
    // The comparisons above only tie the loader to game_camera_default; these two numbers pin what
    // that function itself gives.
    EXPECT_FLOAT_EQ(normal.EyeDist, 1.5f);
    EXPECT_FLOAT_EQ(after.EyeDist, 2.2f);
    // A's timing gives only PostShotPause: the other eight are the game's.
    GAME_TIMING expected = g_game_timing;
    // The copy already holds the 4.25 from above, so A must show both that value and its own 7.5.
    expected.PostShotPause = 7.5f;
    EXPECT_EQ(memcmp(&p_a->mTiming, &expected, sizeof expected), 0);
    EXPECT_EQ(memcmp(&p_b->mTiming, &g_game_timing, sizeof g_game_timing), 0);
    EXPECT_STREQ(p_b->ShotFilename, "");
}

TEST_F(TutorialTest, AMissingFileGivesNoTutorialAndATooLongTextIsCut)
{
    ReportCapture capture;
    EXPECT_EQ(tutorial_list_load(&mpList, &mpTexts, "missing.og"), 0);
    EXPECT_EQ(mpList, nullptr);
    EXPECT_EQ(mpTexts, nullptr);
    // It must be longer than the field for the cut to show. Were TUTORIAL_TEXT_SIZE raised past
    // 401, all 400 characters would fit and the length checks below would fail.
    std::string long_text(400, 'x');
    write("long.og", "TUTORIAL L { STRING Title = \"" + long_text + "\"; STRING Text = \"" + long_text + "\"; }\n");
    ASSERT_EQ(tutorial_list_load(&mpList, &mpTexts, "long.og"), 1);
    // One byte of the field stays for the terminator.
    EXPECT_EQ(strlen(mpList->Title), (size_t)TUTORIAL_TEXT_SIZE - 1);
    EXPECT_EQ(strlen(mpList->Text), (size_t)TUTORIAL_TEXT_SIZE - 1);
}

TEST_F(TutorialTest, PushPopAndFreeKeepTheListWhole)
{
    write("t.og", kThreeTutorials);
    ASSERT_EQ(tutorial_list_load(&mpList, &mpTexts, "t.og"), 3);
    TUTORIAL* p_first = tutorial_list_pop(&mpList);
    ASSERT_NE(p_first, nullptr);
    // The popped tutorial is cut off from the rest and belongs to the caller until it is pushed
    // back; TearDown would not find it through mpList.
    EXPECT_EQ(p_first->mpNext, nullptr);
    EXPECT_STREQ(mpList->Title, "Bravo");
    // A push goes to the front, so popping and pushing the same tutorial restores the order.
    tutorial_list_push(&mpList, p_first);
    EXPECT_STREQ(mpList->Title, "Alpha");
    tutorial_list_free(&mpList);
    EXPECT_EQ(mpList, nullptr);
    // An empty list gives null, which is how a caller popping in a loop can see the end.
    EXPECT_EQ(tutorial_list_pop(&mpList), nullptr);
}

// The title has five characters and the text four, and each gives one quad: nine in all. Used as a
// format, \"%%\" would shrink to one character and \"%n\" would write through an argument that was
// not passed.
TEST_F(TutorialTest, ATitleOrTextWithAPercentSignIsDrawnUnchanged)
{
    write("t.og", "TUTORIAL P { STRING Title = \"%s%n%\"; STRING Text = \"%d%%\"; }\n");
    ASSERT_EQ(tutorial_list_load(&mpList, &mpTexts, "t.og"), 1);
    EXPECT_STREQ(mpList->Title, "%s%n%");
    EXPECT_STREQ(mpList->Text, "%d%%");
    Draw2dRecorder recorder;
    tutorial_draw(mpList);
    EXPECT_EQ(recorder.mQuads.size(), 9u) << "nine characters as written, none formatted";
}

}  // namespace

// ---- the data kit's tutorials ----

#include <unistd.h>

#include "sim/points_map.h"
#include "sim/scoring.h"
#include "sim/shot_simulator.h"

namespace {

// The result of one replay. The points are read after scoring; the two counts take pucks of both
// teams, so comparing them shows whether a puck was lost or added.
struct ShotOutcome {
    int32_t mLeftPoints, mRightPoints;
    int32_t mOnTableBefore, mOnTableAfter;  // pucks resting on the table
};

// Rest alone is not enough, since a puck may also come to rest below the table top. The small
// margin forgives rounding: a resting puck at -0.005 counts, one at -0.5 does not.
int pucks_on_table(const SIM_STATE* p_state)
{
    int count = 0;
    for (int ii = 0; ii < sim_state_num_pucks(p_state); ii++) {
        const SIM_PUCK* p = &p_state->Puck[ii];
        if (p->State == RESTING && p->Pose.mPos.mY > -0.01f) count++;
    }
    return count;
}

// The shot replayed as the attract screen does: to rest, then scored.
bool replay_shot(const char* p_path, ShotOutcome* p_out)
{
    SHOT shot;
    shot_set_defaults(&shot, 3);
    // On this path p_out is left unset, so callers must check the result before they read the
    // outcome.
    if (!shot_simulator_load_shot(&shot, p_path)) return false;
    const int rules = shot.SimState.Table.Rules;
    SHOT_SIMULATOR sim;
    shot_simulator_init(rules, &sim);
    shot_simulator_set_initial_state(&sim, &shot.SimState);
    // Counted before the first step, while the pucks still lie as the file placed them.
    p_out->mOnTableBefore = pucks_on_table(&sim.mCurrentState);
    sim.mStage = SHOT_RUNNING;
    // The limit ends the loop for a shot that does not settle; the return value below then becomes
    // false, though p_out has been filled.
    for (int step = 0; step < 20000 && !shot_simulator_is_at_rest(&sim); step++)
        shot_simulator_step(rules, &sim, SHOT_STEP, nullptr, nullptr, nullptr);
    // The points are read from mTeamPoints right after this, so the scoring has to come first.
    sim_state_compute_score(rules, &sim.mCurrentState);
    p_out->mLeftPoints = sim.mCurrentState.mTeamPoints[TEAM_LEFT];
    p_out->mRightPoints = sim.mCurrentState.mTeamPoints[TEAM_RIGHT];
    p_out->mOnTableAfter = pucks_on_table(&sim.mCurrentState);
    // Only the presence of the variable counts: any value, even an empty one, prints where the
    // pucks ended.
    if (getenv("TUTORIAL_DEBUG") != nullptr)
        for (int ii = 0; ii < sim_state_num_pucks(&sim.mCurrentState); ii++)
            printf("%s puck %d team %d state %d %f %f %f\n", p_path, ii, sim.mCurrentState.Puck[ii].Team,
                   sim.mCurrentState.Puck[ii].State, sim.mCurrentState.Puck[ii].Pose.mPos.mX,
                   sim.mCurrentState.Puck[ii].Pose.mPos.mY, sim.mCurrentState.Puck[ii].Pose.mPos.mZ);
    return shot_simulator_is_at_rest(&sim);
}

class KitTutorialTest : public TutorialTest {
protected:
    void SetUp() override
    {
        TutorialTest::SetUp();
        std::string data = std::string(GAME_DIR) + "/data";
        // A skip here leaves out the test body, but TearDown still runs, so the points maps are
        // then freed without having been loaded.
        if (access((data + "/tutorials/basic.og").c_str(), R_OK) != 0) GTEST_SKIP() << "no game data";
        // The tutorials and the tests name their files relative to the working directory, as
        // data/..., and the link makes those names lead to the real data.
        ASSERT_EQ(symlink(data.c_str(), "data"), 0);
        sim_puck_load_points_maps();
    }
    void TearDown() override
    {
        sim_puck_free_points_maps();
        TutorialTest::TearDown();
    }
};

TEST_F(KitTutorialTest, EveryTutorialHasATitleATextAndAShotThatReplays)
{
    for (const char* p_file : { "data/tutorials/basic.og", "data/tutorials/offense.og", "data/tutorials/defense.og" }) {
        // A new capture for each file, so a report counts against the file that caused it.
        ReportCapture capture;
        EXPECT_GE(tutorial_list_load(&mpList, &mpTexts, p_file), 2) << p_file;
        EXPECT_NE(mpTexts, nullptr) << p_file << ": the file's heading";
        for (TUTORIAL* p = mpList; p != nullptr; p = p->mpNext) {
            EXPECT_STRNE(p->Title, "") << p_file;
            EXPECT_STRNE(p->Text, "") << p_file;
            EXPECT_LE(strlen(p->Text), 48u) << p_file << ": fits the screen: " << p->Text;
            ShotOutcome outcome;
            // EXPECT rather than ASSERT, so one bad shot does not hide the others. The outcome
            // itself is not read here.
            EXPECT_TRUE(replay_shot(p->ShotFilename, &outcome)) << p->ShotFilename;
        }
        EXPECT_FALSE(capture.contains("unused")) << p_file;
        // Both lists are emptied before the next file, so its count, heading and tutorials are
        // checked on their own.
        tutorial_list_free(&mpList);
        text_element_list_free(&mpTexts);
    }
}

// What each shot shows: the three zone, the long puck off the end, a
// knock-off, a guard in front, the last puck's knock-off.
TEST_F(KitTutorialTest, EachShotShowsWhatItsTutorialExplains)
{
    ShotOutcome o;
    ASSERT_TRUE(replay_shot("data/tutorials/shots/basic_score.og", &o));
    EXPECT_EQ(o.mLeftPoints, 3);
    ASSERT_TRUE(replay_shot("data/tutorials/shots/basic_long.og", &o));
    EXPECT_EQ(o.mOnTableAfter, 0) << "the puck went over the end";
    ASSERT_TRUE(replay_shot("data/tutorials/shots/offense_knock.og", &o));
    EXPECT_EQ(o.mOnTableBefore, 1);
    EXPECT_EQ(o.mRightPoints, 0) << "the opponent's puck was knocked off";
    ASSERT_TRUE(replay_shot("data/tutorials/shots/offense_bump.og", &o));
    EXPECT_GE(o.mLeftPoints, 3) << "the tap moved the puck into the three zone";
    ASSERT_TRUE(replay_shot("data/tutorials/shots/defense_guard.og", &o));
    EXPECT_GT(o.mLeftPoints, 0) << "the guarded puck still scores";
    // The shot puck was not resting on the table at the first count. If it stays and nothing
    // falls, the count rises by exactly one.
    EXPECT_EQ(o.mOnTableAfter, o.mOnTableBefore + 1) << "the guard stays in front";
    ASSERT_TRUE(replay_shot("data/tutorials/shots/defense_last.og", &o));
    EXPECT_EQ(o.mRightPoints, 0);
}

}  // namespace
