// Round manager: set-up, aim and throw, the end of a shot with its save and
// reload (and a save that fails), the shot events, dead pucks, and throws
// refused.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

#include "sim/round_manager.h"
#include "sim/scoring.h"
#include "sim/shot_hooks.h"
#include "tests/sim/scoring_fixture.h"
#include "tests/sim/sim_core_fixture.h"
#include "tests/support/file_text.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

// The paths are relative, so this must run once the working directory is the one the shots are
// saved from; two tests below call it a second time after opening a GeneratedMapsScope. Parents
// come before children because mkdir creates one level at a time. The results are ignored, so
// folders that already exist do no harm.
static void make_shot_dirs(void)
{
    mkdir("var", 0700);
    mkdir("var/shots", 0700);
    mkdir("var/shots/temp", 0700);
}

// Sets up, throws and steps one puck until round_update reports the shot
// finished; returns the steps, or -1.
static int throw_to_rest(ROUND* p_round, int rules, float x, float z, float vx, float vz, int team)
{
    // One position serves both the setup and the throw, so the puck leaves from exactly where it
    // was held.
    const Vec4 pos = sim_test_vec(x, 0.0f, z);
    const Vec4 vel = sim_test_vec(vx, 0.0f, vz);
    p_round->mTeamOnTurn = team;
    // The short circuit matters: a refused setup leaves no held puck, so the throw is not tried
    // and the caller gets -1.
    if (!round_setup_puck(rules, p_round, &pos, team) || !round_throw_puck(p_round, &pos, &vel, team)) {
        return -1;
    }
    // Steps count from 1, so a finished shot returns a positive number and callers can assert on
    // "greater than 0". The bound turns a shot that does not finish into -1 instead of a hang.
    for (int step = 1; step < 5000; step++) {
        if (round_update(rules, p_round, 1.0f / 60.0f, nullptr, nullptr)) {
            return step;
        }
    }
    return -1;
}

// mDir is constructed before the constructor body runs, so the shot folders are made after the
// temporary directory exists. Each test gets a new fixture object, so shot1.og from one test is
// not there to satisfy another.
class RoundTest : public ::testing::Test {
protected:
    RoundTest() : mDir("round") { make_shot_dirs(); }
    TempDirScope mDir;
};

// Kept at file scope because the hook below is a lambda without captures, which could not reach a
// local counter.
static int sUseRoundCalls = 0;

TEST_F(RoundTest, InitCountsARoundKeepsTheTieFlagAndClearsTheRest)
{
    shot_hooks_set_use_round([]() -> int32_t { return ++sUseRoundCalls; });
    ROUND round;
    // The fill makes every byte non-zero, so a field that round_init forgot to clear would show up
    // in the checks for 0 below. mbTie is set after the fill because it is the value that has to
    // survive.
    memset(&round, 0x5a, sizeof(round));
    round.mbTie = 1;
    sUseRoundCalls = 0;
    round_init(RULES_PYRAMID, &round);
    // Unhooked before the checks, so rounds started by later tests do not run this lambda and the
    // count stays that of the single round_init above.
    shot_hooks_set_use_round(nullptr);
    EXPECT_EQ(sUseRoundCalls, 1);
    EXPECT_EQ(round.mbTie, 1);
    EXPECT_EQ(round.mbScored, 0);
    EXPECT_EQ(round.mbShotFinished, 0);
    EXPECT_EQ(round.mRulePoints, 0);
    EXPECT_EQ(round.mPucksThrown, 0);
    EXPECT_EQ(round.mTeamOnTurn, TEAM_LEFT);
    // A late slot is checked because clearing just the first entry of the array would otherwise go
    // unnoticed.
    EXPECT_EQ(round.mShotEvents[7].mNumCollisions, 0);
    EXPECT_EQ(round.mShotSim.mStage, SHOT_SETUP);
    EXPECT_EQ(round.mShotSim.mCurrentState.Table.Rules, RULES_PYRAMID);
    EXPECT_EQ(round.mShotSim.mCurrentState.mNumPucks, 0);
}

TEST_F(RoundTest, SetupHoldsThePuckAndAimMovesIt)
{
    ROUND round;
    round_init(RULES_BEGINNER, &round);
    const Vec4 pos = sim_test_vec(0.05f, 0.0f, -3.1f);
    ASSERT_TRUE(round_setup_puck(RULES_BEGINNER, &round, &pos, TEAM_RIGHT));
    // A reference, not a copy: the checks after the aim read the live puck through it.
    const SIM_STATE& state = round.mShotSim.mCurrentState;
    ASSERT_EQ(state.mNumPucks, 1);
    EXPECT_EQ(state.Puck[0].State, HELD);
    EXPECT_EQ(state.Puck[0].Team, TEAM_RIGHT);
    EXPECT_EQ(round.mShotSim.mStage, SHOT_SETUP);
    // Setup also records the held puck in the initial state, not just in the current one.
    EXPECT_EQ(round.mShotSim.mInitialState.mNumPucks, 1);
    const Vec4 aim = sim_test_vec(-0.1f, 0.0f, -3.2f);
    // Aiming changes the pose alone; the puck stays HELD and can still be moved or thrown.
    round_move_held_puck(&round, &aim);
    EXPECT_FLOAT_EQ(state.Puck[0].Pose.mPos.mX, -0.1f);
    EXPECT_EQ(state.Puck[0].State, HELD);
    // A held puck does not move and the shot does not end.
    EXPECT_FALSE(round_update(RULES_BEGINNER, &round, 0.0f, nullptr, nullptr));
    // Still the aimed z, although an update has run since, so stepping leaves a held puck where
    // the aim put it.
    EXPECT_FLOAT_EQ(state.Puck[0].Pose.mPos.mZ, -3.2f);
}

TEST_F(RoundTest, FirstThrowAtRestIsSavedAsShotOneAndReloaded)
{
    ROUND round;
    round_init(RULES_BEGINNER, &round);
    // Setup, throw and stepping all happen in here; the save and the reload are done by the
    // round_update call that reports the end.
    ASSERT_GT(throw_to_rest(&round, RULES_BEGINNER, 0.0f, -3.0f, 0.0f, 2.0f, TEAM_LEFT), 0);
    EXPECT_TRUE(round.mbShotFinished);
    EXPECT_EQ(round.mPucksThrown, 1);
    const std::string text = test_read_file("var/shots/temp/shot1.og");
    // rfind with position 0 can match only at the start, so this is a "begins with" check on the
    // header of the saved text.
    EXPECT_EQ(text.rfind("SIM_STATE SimState\n{\n    INT Version = 6;\n    INT NumPucks = 1;\n", 0), 0u) << text;
    // The second search starts one character past the first hit and must find nothing, so the file
    // holds no second puck block.
    EXPECT_EQ(text.find("SIM_PUCK Puck", text.find("SIM_PUCK Puck") + 1), std::string::npos);
    // The state in memory is the one read back: rounded through "%f".
    const SIM_PUCK& puck = round.mShotSim.mCurrentState.Puck[0];
    char written[32];
    // "%f" keeps six decimals. For a z between 2 and 4, neighbouring floats lie about 0.00000024
    // apart, so a value read from six decimals prints as the same six decimals again. That is why
    // the reloaded puck can be used to rebuild the text that was saved.
    snprintf(written, sizeof(written), "%f", (double)puck.Pose.mPos.mZ);
    EXPECT_NE(text.find(std::string("VECTOR Vpos = 0.000000 0.000000 ") + written), std::string::npos);
    // Exact equality is intended: a state that had kept its unrounded z would in general differ
    // from the parsed text in its last bits.
    EXPECT_EQ(puck.Pose.mPos.mZ, strtof(written, nullptr));
    EXPECT_EQ(round.mShotEvents[0].mThrowerAfter, 1);
    EXPECT_EQ(round.mShotEvents[0].mOpponentAfter, 0);
}

TEST_F(RoundTest, ShotEndsWhenTheTableRestsWhileAChannelPuckStillMoves)
{
    ROUND round;
    round_init(RULES_BEGINNER, &round);
    const Vec4 pos = sim_test_vec(0.0f, 0.0f, -3.0f);
    const Vec4 vel = sim_test_vec(0.0f, 0.0f, 3.2f);
    ASSERT_TRUE(round_setup_puck(RULES_BEGINNER, &round, &pos, TEAM_LEFT));
    ASSERT_TRUE(round_throw_puck(&round, &pos, &vel, TEAM_LEFT));
    int finished_at = -1;
    bool b_moving_when_finished = false;
    // The loop runs on until the stage is SHOT_FINISHED, not until round_update first returns
    // true, because the two moments differ here: the first is when the table is at rest, the
    // second when the channel puck has stopped as well.
    for (int step = 1; step < 5000 && round.mShotSim.mStage != SHOT_FINISHED; step++) {
        const bool b_done = round_update(RULES_BEGINNER, &round, 0.0f, nullptr, nullptr);
        // Only the first true result is recorded; finished_at then stays positive and blocks this
        // branch for the remaining steps.
        if (b_done && finished_at < 0) {
            finished_at = step;
            b_moving_when_finished = !sim_state_is_stopped(&round.mShotSim.mCurrentState);
            // Deleting the file right after the first save makes a second save visible, since it
            // would create the file again.
            remove("var/shots/temp/shot1.og");
        }
    }
    EXPECT_GT(finished_at, 0);
    EXPECT_TRUE(b_moving_when_finished) << "the puck in the channel was still moving";
    EXPECT_EQ(round.mShotSim.mStage, SHOT_FINISHED);
    struct stat st;
    // A non-zero result from stat means the file is still absent after all the later steps.
    EXPECT_NE(stat("var/shots/temp/shot1.og", &st), 0) << "saved only once";
}

TEST_F(RoundTest, MissingShotFolderKeepsTheStateAndTheShotStillEnds)
{
    // rmdir removes only empty folders, which holds here because the fixture has just made it and
    // nothing has been saved yet. Without the folder the shot file cannot be created.
    rmdir("var/shots/temp");
    ROUND round;
    round_init(RULES_BEGINNER, &round);
    ReportCapture capture;
    // A positive step count shows that the failed save did not keep round_update from reporting
    // the end of the shot.
    ASSERT_GT(throw_to_rest(&round, RULES_BEGINNER, 0.0f, -3.0f, 0.0f, 1.9f, TEAM_LEFT), 0);
    EXPECT_TRUE(capture.contains("unable to save shot to file ./var/shots/temp/shot1.og"));
    // After a failed save no load is tried, which is what keeps the finished state in memory from
    // being replaced.
    EXPECT_FALSE(capture.contains("unable to load shot from file"));
    EXPECT_EQ(round.mShotSim.mCurrentState.mNumPucks, 1);
    EXPECT_EQ(round.mShotSim.mCurrentState.Puck[0].State, RESTING);
}

TEST_F(RoundTest, TruncatedSaveIsNeverReadBack)
{
    ROUND round;
    round_init(RULES_BEGINNER, &round);
    // Two pucks on separate lines: x -0.1 at speed 1.5 for team 0, then x 0.1 at speed 1.6 for
    // team 1. The third goes up the middle between them.
    for (int ii = 0; ii < 2; ii++) {
        ASSERT_GT(throw_to_rest(&round, RULES_BEGINNER, -0.1f + 0.2f * ii, -3.0f, 0.0f, 1.5f + 0.1f * ii, ii % 2), 0);
        // All pucks so far are valued again after each shot, since every reload sets mPoints back
        // to 0 and the next setup would then park them as dead.
        for (int jj = 0; jj <= ii; jj++) {
            round.mShotSim.mCurrentState.Puck[jj].mPoints = 1;  // valued by the play mode
        }
    }
    // The third save is cut off after a few hundred bytes, as on a full disk.
    const SIM_STATE before_third = round.mShotSim.mCurrentState;
    struct rlimit old_limit;
    getrlimit(RLIMIT_FSIZE, &old_limit);
    struct rlimit small = old_limit;
    // Only the soft limit is lowered. The hard limit stays as it was, so the old value can be put
    // back without privileges.
    small.rlim_cur = 900;
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, the write fails
    // with an error instead, which is the case under test. It has to be ignored before the limit
    // takes effect.
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    ReportCapture capture;
    // The result is kept and asserted later: a failing ASSERT returns at once and would leave the
    // small limit and the ignored signal in place for the rest of the run.
    const int steps = throw_to_rest(&round, RULES_BEGINNER, 0.0f, -3.0f, 0.0f, 1.7f, TEAM_LEFT);
    // The limit goes back up before the handler does, so no write can meet the small limit with
    // the default action restored.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);
    ASSERT_GT(steps, 0);
    EXPECT_TRUE(capture.contains("unable to save shot to file ./var/shots/temp/shot3.og"));
    // The cut text never takes the name (nor stays under the "~" name): the
    // state in memory keeps all three pucks.
    struct stat st;
    EXPECT_NE(stat("var/shots/temp/shot3.og", &st), 0);
    // The save writes under the "~" name first, so a cut file could be left there even when the
    // final name is clean.
    EXPECT_NE(stat("var/shots/temp/shot3.og~", &st), 0);
    const SIM_STATE& state = round.mShotSim.mCurrentState;
    ASSERT_EQ(state.mNumPucks, 3);
    EXPECT_EQ(state.Puck[2].State, RESTING);
    // The third throw does not touch puck 0, so its z must match the earlier copy bit for bit.
    EXPECT_EQ(state.Puck[0].Pose.mPos.mZ, before_third.Puck[0].Pose.mPos.mZ);
    EXPECT_GT(state.Puck[2].Pose.mPos.mZ, 0.0f);
}

TEST_F(RoundTest, EventsCountRestingPucksBeforeAndAfterByTheThrower)
{
    ROUND round;
    round_init(RULES_BEGINNER, &round);
    ASSERT_GT(throw_to_rest(&round, RULES_BEGINNER, 0.0f, -3.0f, 0.0f, 2.1f, TEAM_LEFT), 0);
    // Gives the resting puck a value by hand, or the setup of the second throw would move it into
    // the channel and there would be nothing to hit.
    round.mShotSim.mCurrentState.Puck[0].mPoints = 1;
    // Straight into the first puck.
    ASSERT_GT(throw_to_rest(&round, RULES_BEGINNER, 0.0f, -3.0f, 0.0f, 2.1f, TEAM_RIGHT), 0);
    const SHOT_EVENTS& events = round.mShotEvents[1];
    // Before and after are seen from the thrower's side: the right team throws, so the left team's
    // resting puck counts as the opponent's.
    EXPECT_EQ(events.mOpponentBefore, 1);
    EXPECT_EQ(events.mThrowerBefore, 0);
    EXPECT_GE(events.mNumCollisions, 1);
    // mNumCollisions counts on past the record array while mNumRecords stops at its size, so loops
    // over mCollisions must use mNumRecords.
    EXPECT_EQ(events.mNumRecords, std::min(events.mNumCollisions, (int32_t)SHOT_EVENTS_MAX_RECORDS));
    // The pair is stored with the lower puck index first, although puck 1 is the one that was
    // moving.
    EXPECT_EQ(events.mCollisions[0].mDerId, 0);
    EXPECT_EQ(events.mCollisions[0].mDeeId, 1);
    const int on_table = sim_state_count_pucks_on_table(&round.mShotSim.mCurrentState);
    // The hit may push a puck off the table, so the sum is compared with the actual count rather
    // than with a fixed 2.
    EXPECT_EQ(events.mOpponentAfter + events.mThrowerAfter, on_table);
    EXPECT_EQ(round.mShotEvents[0].mNumCollisions, 0);
}

TEST_F(RoundTest, ThrowsRefused)
{
    const float nan = std::nanf("");
    // Each case departs from an acceptable throw in its position or its velocity, so a refusal can
    // be traced to that one value.
    const struct {
        const char* mpName;
        Vec4 mPos;
        Vec4 mVel;
    } cases[] = {
        { "not a number", sim_test_vec(0.0f, 0.0f, -3.0f), sim_test_vec(0.0f, 0.0f, nan) },
        { "infinite", sim_test_vec(0.0f, 0.0f, -3.0f), sim_test_vec(INFINITY, 0.0f, 1.0f) },
        { "too fast", sim_test_vec(0.0f, 0.0f, -3.0f), sim_test_vec(0.0f, 0.0f, 50.0f) },
        { "off the side", sim_test_vec(0.4f, 0.0f, -3.0f), sim_test_vec(0.0f, 0.0f, 1.0f) },
        { "behind the near end", sim_test_vec(0.0f, 0.0f, -9.0f), sim_test_vec(0.0f, 0.0f, 1.0f) },
        { "in the air", sim_test_vec(0.0f, 2.0f, -3.0f), sim_test_vec(0.0f, 0.0f, 1.0f) },
        { "position not a number", sim_test_vec(nan, 0.0f, -3.0f), sim_test_vec(0.0f, 0.0f, 1.0f) },
        { "downwards", sim_test_vec(0.0f, 0.0f, -3.0f), sim_test_vec(0.0f, -3.0f, 0.0f) },
        { "up the table and downwards", sim_test_vec(0.0f, 0.0f, -3.0f), sim_test_vec(0.0f, -0.5f, 2.0f) },
        { "into the air", sim_test_vec(0.0f, 0.0f, -3.0f), sim_test_vec(0.0f, 1.0f, 2.0f) },
        { "backwards", sim_test_vec(0.0f, 0.0f, -3.0f), sim_test_vec(0.0f, 0.0f, -1.0f) },
        { "sideways", sim_test_vec(0.0f, 0.0f, -3.0f), sim_test_vec(1.0f, 0.0f, 0.0f) },
    };
    // A new round for each case keeps one outcome from influencing the next. The puck is held at a
    // valid spot, so only the arguments of the throw can cause the refusal.
    for (const auto& c : cases) {
        ROUND round;
        round_init(RULES_BEGINNER, &round);
        const Vec4 hold = sim_test_vec(0.0f, 0.0f, -3.0f);
        ASSERT_TRUE(round_setup_puck(RULES_BEGINNER, &round, &hold, TEAM_LEFT));
        EXPECT_FALSE(round_throw_puck(&round, &c.mPos, &c.mVel, TEAM_LEFT)) << c.mpName;
        // A refused throw must leave no trace: the count stays 0 and the stage stays at setup, so
        // the player can still throw.
        EXPECT_EQ(round.mPucksThrown, 0) << c.mpName;
        EXPECT_EQ(round.mShotSim.mStage, SHOT_SETUP) << c.mpName;
    }
    // Up the table in its plane, or let go where it is held: taken.
    const Vec4 taken[] = { sim_test_vec(0.1f, 0.0f, 2.0f), sim_test_vec(0.0f, 0.0f, 0.0f) };
    for (const Vec4& vel : taken) {
        ROUND round;
        round_init(RULES_BEGINNER, &round);
        const Vec4 hold = sim_test_vec(0.0f, 0.0f, -3.0f);
        ASSERT_TRUE(round_setup_puck(RULES_BEGINNER, &round, &hold, TEAM_LEFT));
        EXPECT_TRUE(round_throw_puck(&round, &hold, &vel, TEAM_LEFT)) << vel.mX << " " << vel.mZ;
    }
    // No puck set up: nothing to throw.
    ROUND round;
    // A position and velocity that would otherwise be fine, so the missing held puck is the sole
    // reason for the refusal.
    round_init(RULES_BEGINNER, &round);
    const Vec4 pos = sim_test_vec(0.0f, 0.0f, -3.0f);
    const Vec4 vel = sim_test_vec(0.0f, 0.0f, 1.0f);
    EXPECT_FALSE(round_throw_puck(&round, &pos, &vel, TEAM_LEFT));
}

TEST_F(RoundTest, NinthThrowAndAFullStateAreRefused)
{
    GeneratedMapsScope maps;
    REQUIRE_GENERATED_MAPS(maps);
    // Repeated after the scope is opened, because the shot paths depend on the current working
    // directory.
    make_shot_dirs();
    ROUND round;
    round_init(RULES_BEGINNER, &round);
    for (int ii = 0; ii < MAX_NUM_PUCKS; ii++) {
        // Start positions run in steps of 0.05 from x -0.2 up, with the teams taking turns. The
        // assertion matters because a failed throw would leave the count short of the maximum
        // tested below.
        ASSERT_GT(throw_to_rest(&round, RULES_BEGINNER, -0.2f + 0.05f * ii, -3.0f, 0.0f, 0.6f, ii % 2), 0) << ii;
        // Values the shot that has just been reloaded before the loop sets up the next puck.
        sim_state_compute_score(RULES_BEGINNER, &round.mShotSim.mCurrentState);
    }
    const Vec4 pos = sim_test_vec(0.0f, 0.0f, -3.0f);
    ReportCapture capture;
    EXPECT_FALSE(round_setup_puck(RULES_BEGINNER, &round, &pos, TEAM_LEFT));
    // The report quotes the failed condition, which shows that the number of throws caused this
    // refusal.
    EXPECT_TRUE(capture.contains("p_round->mPucksThrown < MAX_NUM_PUCKS"));
    EXPECT_EQ(round.mShotSim.mCurrentState.mNumPucks, MAX_NUM_PUCKS);
    // A state that arrived with every slot in use cannot take another puck.
    ROUND full;
    round_init(RULES_BEGINNER, &full);
    // The copied state is full, but this round has thrown nothing, so the throw limit passes and
    // only the check for a free slot can refuse.
    full.mShotSim.mCurrentState = round.mShotSim.mCurrentState;
    EXPECT_FALSE(round_setup_puck(RULES_BEGINNER, &full, &pos, TEAM_LEFT));
}

TEST_F(RoundTest, BumperPuckThatDidNotBounceIsParkedAsAFoul)
{
    GeneratedMapsScope maps;
    REQUIRE_GENERATED_MAPS(maps);
    make_shot_dirs();
    ROUND round;
    round_init(RULES_BUMPER, &round);
    // Straight up the middle: no rail.
    ASSERT_GT(throw_to_rest(&round, RULES_BUMPER, 0.0f, -3.0f, 0.0f, 1.5f, TEAM_LEFT), 0);
    EXPECT_FALSE(round.mShotSim.mCurrentState.Puck[0].bBounced);
    // An unbounced puck is worth nothing under these rules, and the following setup parks pucks
    // worth nothing. Both steps are needed for the result below.
    shot_simulator_compute_shot_value(RULES_BUMPER, &round.mShotSim);
    const Vec4 pos = sim_test_vec(0.0f, 0.0f, -3.0f);
    ASSERT_TRUE(round_setup_puck(RULES_BUMPER, &round, &pos, TEAM_RIGHT));
    const SIM_PUCK& parked = round.mShotSim.mCurrentState.Puck[0];
    EXPECT_TRUE(parked.bFoul);
    EXPECT_TRUE(parked.mbInChannel);
    EXPECT_EQ(parked.State, RESTING);
    const float r = parked.Radius;
    // Slot 0 of the parking row: the terms that depend on the index are all 0, which leaves x =
    // -0.254 - 0.0782 = -0.3322 and z two radii behind the near end.
    EXPECT_FLOAT_EQ(parked.Pose.mPos.mX, -0.254f - 0.0782f);
    EXPECT_FLOAT_EQ(parked.Pose.mPos.mY, -0.0762f);
    EXPECT_FLOAT_EQ(parked.Pose.mPos.mZ, -3.3528f - 2.0f * r);
    // The parked puck keeps index 0 and the new one takes index 1, so removal does not shift the
    // array.
    EXPECT_EQ(round.mShotSim.mCurrentState.Puck[1].State, HELD);
}

TEST_F(RoundTest, DeadPuckSlotsAreSpreadBehindTheNearEnd)
{
    SIM_STATE state = sim_test_state();
    for (int ii = 0; ii < 4; ii++) sim_test_add_puck(&state, 0.0f, 0.5f * ii);
    // One puck worth points among pucks left without any, to show that removal goes by mPoints and
    // not by position.
    state.Puck[1].mPoints = 2;
    sim_state_remove_dead_pucks(RULES_BEGINNER, &state);
    EXPECT_FALSE(state.Puck[1].mbInChannel);
    for (int ii : { 0, 2, 3 }) {
        const SIM_PUCK& p = state.Puck[ii];
        const float r = p.Radius;
        EXPECT_TRUE(p.bFoul);
        // The slot follows the puck's own index, so puck 1 leaves a gap. Puck 2 gets an extra 0.04
        // and puck 3 gets none, so their centres are 2r + 0.05 - 0.04 = 2r + 0.01 apart and still
        // do not overlap.
        EXPECT_FLOAT_EQ(p.Pose.mPos.mX, -0.254f - 0.0782f + ii * (2.0f * r + 0.05f) + (ii % 3) * 0.02f);
        // The sine takes radians and scatters the row a little: for puck 2, sin(4) is about
        // -0.757, which moves it about 0.019 towards the table.
        EXPECT_FLOAT_EQ(p.Pose.mPos.mZ, -3.3528f - 2.0f * r - 0.0254f * sinf(2.0f * ii));
        // Both poses must move together, or the puck would have a next position that is still on
        // the table.
        EXPECT_EQ(p.mNextPose.mPos.mZ, p.Pose.mPos.mZ);
    }
}

TEST_F(RoundTest, PucksNotValuedAfterTheReloadAreAllRemovedAtTheNextSetup)
{
    // The reload clears mPoints: the play mode must value the finished shot
    // before it sets up the next puck, or every puck counts as dead.
    ROUND round;
    round_init(RULES_BEGINNER, &round);
    ASSERT_GT(throw_to_rest(&round, RULES_BEGINNER, 0.0f, -3.0f, 0.0f, 2.1f, TEAM_LEFT), 0);
    // The points are 0 because of the reload, not because of where the puck stopped; nothing has
    // valued it since.
    EXPECT_EQ(round.mShotSim.mCurrentState.Puck[0].mPoints, 0);
    const Vec4 pos = sim_test_vec(0.0f, 0.0f, -3.0f);
    ASSERT_TRUE(round_setup_puck(RULES_BEGINNER, &round, &pos, TEAM_RIGHT));
    EXPECT_TRUE(round.mShotSim.mCurrentState.Puck[0].mbInChannel);
    EXPECT_TRUE(round.mShotSim.mCurrentState.Puck[0].bFoul);
}
