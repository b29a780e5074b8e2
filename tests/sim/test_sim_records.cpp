// Simulation records: defaults, the ".og" forms written and read (current
// and older keys), the version check, refused values, the loaders and the
// queries on a state.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/debug_mem.h"
#include "foundation/lib_file.h"
#include "foundation/parser.h"
#include "sim/shot_simulator.h"
#include "sim/sim_state.h"
#include "tests/sim/sim_core_fixture.h"
#include "tests/support/file_text.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

// Parses the text in a scope of the reader with the record types and hands
// the first variable of the type to the check.
static void with_parsed(const std::string& text, const char* p_type, const std::function<void(ParserVar*)>& check)
{
    // The order matters: the scope is opened first so that the record types and the parsed
    // variables belong to it, the types are registered before the text that uses them is parsed,
    // and the check runs before the pop, while its variable is still in scope.
    parser_scope_push();
    shot_register_types();
    parser_parse_buffer("test.og", text.c_str(), (int32_t)text.size());
    ParserVar* p_var = parser_find_first_of_type(p_type);
    // ASSERT_NE returns from the enclosing function, which therefore has to return void. That is
    // why callers get results out through what their check captures. A failure here skips the
    // check but does not stop the calling test.
    ASSERT_NE(p_var, nullptr) << text;
    check(p_var);
    parser_scope_pop();
}

// Wraps the body in a SIM_PUCK block, so a case lists only the keys it is about. The defaults go
// in before sim_puck_init, and the puck comes back by value, so it can be used after the parser
// scope has closed. Bodies end with a newline, which puts the closing brace on its own line.
static SIM_PUCK read_puck(const std::string& body, int rules = RULES_BEGINNER)
{
    SIM_PUCK puck;
    sim_puck_set_defaults(&puck);
    with_parsed("SIM_PUCK Puck\n{\n" + body + "}\n", "SIM_PUCK",
                [&](ParserVar* p_var) { sim_puck_init(rules, &puck, p_var); });
    return puck;
}

// The stream is closed by its destructor on return, so the whole text is in the file before a
// loader opens it.
static void write_file(const std::string& path, const std::string& text)
{
    std::ofstream out(path);
    out << text;
}

// The formatter hands over a buffer that the caller must release with MEM_FREE. The string is
// built from the reported length before that release, and a null buffer turns into an empty
// string.
static std::string format_state(const SIM_STATE& state)
{
    uint32_t length = 0;
    char* p_text = shot_simulator_format_state(&state, &length);
    std::string text = p_text != nullptr ? std::string(p_text, length) : std::string();
    MEM_FREE(p_text);
    return text;
}

// ---------------------------------------------------------------------------
// Defaults

TEST(SimRecords, DefaultsOfPuckTableStateAndShot)
{
    SHOT shot;
    // The rules given for the shot must reach the table nested in its state, so a value other than
    // Beginner is used to show that they are passed down.
    shot_set_defaults(&shot, RULES_PYRAMID);
    const SIM_STATE& state = shot.SimState;
    EXPECT_EQ(state.Version, SIM_STATE_VERSION);
    EXPECT_EQ(state.mNumPucks, 0);
    EXPECT_EQ(state.Table.Rules, RULES_PYRAMID);
    // The extents and the sizes are separate fields that have to agree: a MinX of -0.254 with a
    // width of 0.508 puts the other edge at 0.254, and the length 6.7056 is twice the MaxZ of
    // 3.3528.
    EXPECT_FLOAT_EQ(state.Table.MinX, -0.254f);
    EXPECT_FLOAT_EQ(state.Table.MaxZ, 3.3528f);
    EXPECT_FLOAT_EQ(state.Table.Length, 6.7056f);
    EXPECT_FLOAT_EQ(state.Table.Width, 0.508f);
    EXPECT_FLOAT_EQ(state.Table.Friction, 0.4f);
    EXPECT_EQ(state.Table.Version, 1);
    EXPECT_EQ(state.Table.mbUnbounded, 0);
    // Runs over all slots although mNumPucks is 0, because slots beyond the count must hold valid
    // defaults too, each with its own index as Id.
    for (int ii = 0; ii < MAX_NUM_PUCKS; ii++) {
        const SIM_PUCK& puck = state.Puck[ii];
        EXPECT_EQ(puck.Id, ii);
        EXPECT_EQ(puck.Team, TEAM_LEFT);
        EXPECT_EQ(puck.State, INACTIVE);
        EXPECT_FLOAT_EQ(puck.Radius, 0.02923f);
        EXPECT_FLOAT_EQ(puck.Height, 0.0254f);
        EXPECT_FLOAT_EQ(puck.FrictionFract, 1.0f);
        EXPECT_EQ(puck.Pose.mVy.mY, 1.0f);
        // The centre lies half the puck's height above its position: 0.0254 / 2 = 0.0127.
        EXPECT_FLOAT_EQ(puck.mCentre.mY, 0.0127f);
    }
    EXPECT_EQ(shot.LeftColor, RED);
    EXPECT_EQ(shot.RightColor, BLUE);
    EXPECT_EQ(shot.LeftDecal, DECAL_0);
    EXPECT_EQ(shot.RightDecal, DECAL_0);
}

TEST(SimRecords, NamesOfStatesAndRules)
{
    EXPECT_EQ(sim_puck_state_from_name("free_fall"), FREE_FALL);
    EXPECT_EQ(sim_puck_state_from_name("Held"), HELD);
    // An unknown word gives INACTIVE, so a misspelt state in a file cannot put a puck in play.
    EXPECT_EQ(sim_puck_state_from_name("flying"), INACTIVE);
    EXPECT_STREQ(sim_puck_state_name(SLIDING), "SLIDING");
    // The two name lookups differ for a number without a name: the state lookup returns an empty
    // string, but sim_state_rules_name returns null, so its result has to be checked before it is
    // used as text.
    EXPECT_STREQ(sim_puck_state_name(9), "");
    EXPECT_STREQ(sim_state_rules_name(RULES_LUCKY13), "Lucky 13");
    EXPECT_STREQ(sim_state_rules_name(RULES_PROFESSIONAL), "Professional");
    EXPECT_EQ(sim_state_rules_name(5), nullptr);
    EXPECT_EQ(sim_state_rules_from_name("lucky 13"), RULES_LUCKY13);
    EXPECT_EQ(sim_state_rules_from_name("BUMPER"), RULES_BUMPER);
    EXPECT_EQ(sim_state_rules_from_name("Curling"), RULES_BEGINNER);
}

// ---------------------------------------------------------------------------
// Writer

TEST(SimRecords, WrittenStateHasTheKeysInOrder)
{
    SIM_STATE state = sim_test_state(RULES_BUMPER);
    sim_test_add_puck(&state, 0.1f, 2.5f, 0.0f, 0.0f, TEAM_RIGHT);
    // One flag differs from its neighbours, so a writer that mixed up the flag fields would put
    // the 1 under the wrong key.
    state.Puck[0].mbInChannel = 1;
    const std::string text = format_state(state);
    // Floats have six decimals. Team and State are written as words but Rules as a number, here 1
    // for RULES_BUMPER. The arguments 0.1 and 2.5 of the added puck come out as X and Z of Vpos,
    // and the table follows the pucks.
    const char* const expected =
        "SIM_STATE SimState\n"
        "{\n"
        "    INT Version = 6;\n"
        "    INT NumPucks = 1;\n"
        "    SIM_PUCK Puck\n"
        "    {\n"
        "        INT Id = 0;\n"
        "        INT bMoved = 0;\n"
        "        INT bFoul = 0;\n"
        "        INT bBounced = 0;\n"
        "        INT bInChannel = 1;\n"
        "        INT bGutter = 0;\n"
        "        INT bHadCollision = 0;\n"
        "        STRING Team = \"RIGHT\";\n"
        "        FLOAT Radius = 0.029230;\n"
        "        FLOAT Height = 0.025400;\n"
        "        FLOAT FrictionFract = 1.000000;\n"
        "        STRING State = \"RESTING\";\n"
        "        VECTOR Vx = 1.000000 0.000000 0.000000;\n"
        "        VECTOR Vy = 0.000000 1.000000 0.000000;\n"
        "        VECTOR Vz = 0.000000 0.000000 1.000000;\n"
        "        VECTOR Vpos = 0.100000 0.000000 2.500000;\n"
        "        VECTOR Vel = 0.000000 0.000000 0.000000;\n"
        "        VECTOR AngularVel = 0.000000 0.000000 0.000000;\n"
        "        FLOAT RPM = 0.000000;\n"
        "        FLOAT TotalShotShapeX = 0.000000;\n"
        "        FLOAT TotalShotShapeY = 0.000000;\n"
        "    }\n"
        "    SIM_TABLE Table\n"
        "    {\n"
        "        INT Version = 1;\n"
        "        FLOAT MinX = -0.254000;\n"
        "        FLOAT MaxX = 0.254000;\n"
        "        FLOAT MinZ = -3.352800;\n"
        "        FLOAT MaxZ = 3.352800;\n"
        "        FLOAT Height = 0.000000;\n"
        "        FLOAT Length = 6.705600;\n"
        "        FLOAT Width = 0.508000;\n"
        "        FLOAT Friction = 0.400000;\n"
        "        INT Rules = 1;\n"
        "    }\n"
        "}\n";
    // The whole text is compared, so a key that is added, renamed or moved must be changed here as
    // well.
    EXPECT_EQ(text, expected);
}

// Shot and state files replace the old file whole ("~", sync, rename): a
// save that cannot be completed leaves the old file as it was, and a
// completed one is a new file (a hard link to the old one keeps the old bytes).
TEST(SimRecords, ShotAndStateFilesAreReplacedWholeNeverWrittenInPlace)
{
    TempDirScope dir("sim_records");
    SIM_STATE state = sim_test_state();
    sim_test_add_puck(&state, 0.0f, 1.0f);
    const int32_t colors[2] = { GREEN, PINK };
    const int32_t decals[2] = { DECAL_0, DECAL_0 };
    SHOT_SIMULATOR sim;
    shot_simulator_set_initial_state(&sim, &state);
    // Both savers take only a file name, so the shot file and the state file go through exactly
    // the same two checks: a save that succeeds and one that cannot.
    std::function<bool(const char*)> savers[] = {
        [&](const char* p_name) { return shot_simulator_save_shot(&state, colors, decals, p_name); },
        [&](const char* p_name) { return shot_simulator_save_state(&sim, p_name); },
    };
    for (auto& save : savers) {
        std::ofstream("kept.og") << "old bytes";
        // Both names now refer to the same file data. Writing into kept.og would show through
        // link.og, whereas a rename only changes what the name kept.og refers to.
        ASSERT_EQ(link("kept.og", "link.og"), 0);
        ASSERT_TRUE(save("kept.og"));
        EXPECT_EQ(test_read_file("link.og"), "old bytes") << "written in place";
        EXPECT_NE(test_read_file("kept.og"), "old bytes");
        // A completed save must also leave no temporary file behind, since the rename takes its
        // name away.
        EXPECT_FALSE(file_exists("kept.og~"));
        // The link has to go before the next saver runs, because link() fails when the new name
        // already exists.
        ASSERT_EQ(unlink("link.og"), 0);

        std::ofstream("kept.og") << "old bytes";
        // A directory under that name cannot be opened as a file for writing, which holds for any
        // user, unlike a file made read-only, which root could still write.
        ASSERT_EQ(mkdir("kept.og~", 0700), 0);  // the "~" file cannot be made
        ReportCapture capture;
        EXPECT_FALSE(save("kept.og"));
        EXPECT_EQ(test_read_file("kept.og"), "old bytes");
        // Needed for the next saver, which must be able to make its own "~" file in the first
        // half. As rmdir only removes an empty directory, it also shows that nothing was put
        // inside.
        ASSERT_EQ(rmdir("kept.og~"), 0);
    }
}

TEST(SimRecords, SavedShotHoldsColoursDecalsAndTheState)
{
    TempDirScope dir("sim_records");
    SIM_STATE state = sim_test_state();
    sim_test_add_puck(&state, 0.0f, 1.0f);
    const int32_t colors[2] = { GREEN, PINK };
    // 99 is no decal number. It must not fail the save: it is written as DECAL_0 and so reads back
    // as DECAL_0.
    const int32_t decals[2] = { DECAL_ZEPPA, 99 };
    ASSERT_TRUE(shot_simulator_save_shot(&state, colors, decals, "shot.og"));
    const std::string text = test_read_file("shot.og");
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test: the four words come first, in this order, and the nested state after them.
    EXPECT_EQ(text.rfind("SHOT Shot\n{\n    STRING LeftColor = \"GREEN\";\n    STRING RightColor = \"PINK\";\n"
                         "    STRING LeftDecal = \"DECAL_ZEPPA\";\n    STRING RightDecal = \"DECAL_0\";\n"
                         "    SIM_STATE SimState\n",
                         0),
              0u)
        << text;
    SHOT shot;
    // The shot gets no defaults from the caller beforehand, so everything checked below has to
    // come from the loader.
    ASSERT_TRUE(shot_simulator_load_shot(&shot, "shot.og"));
    EXPECT_EQ(shot.LeftColor, GREEN);
    EXPECT_EQ(shot.RightColor, PINK);
    EXPECT_EQ(shot.LeftDecal, DECAL_ZEPPA);
    EXPECT_EQ(shot.RightDecal, DECAL_0);
    EXPECT_EQ(shot.SimState.mNumPucks, 1);
}

// ---------------------------------------------------------------------------
// Round trip

TEST(SimRecords, RoundTripKeepsStoredFieldsAndClearsTheRest)
{
    TempDirScope dir("sim_records");
    SIM_STATE state = sim_test_break_state();
    // Stepping the state in place, with the same record as source and destination, gives positions
    // and velocities that are less tidy than hand-written ones, so rounding in the text is put to
    // the test.
    for (int ii = 0; ii < 60; ii++) {
        sim_state_step(RULES_BEGINNER, &state, &state, SHOT_STEP, nullptr, nullptr, nullptr);
    }
    // The two flags of one puck get opposite values, so a reader that took one key for the other
    // would be noticed. They are checked by value again after the loop.
    state.Puck[2].bHadCollision = 1;
    state.Puck[2].bGutter = 0;
    state.Puck[3].bFoul = 1;
    // 123.25 is exact both as a float and in six decimals, so the text itself adds no error.
    state.Puck[3].RPM = 123.25f;
    state.Puck[4].TotalShotShapeX = 7.0f;
    // These fields, like mRulePoints and mbUnbounded below, have no key in the written form. They
    // get values other than zero so that the checks can tell a cleared field from one that was
    // never set.
    state.Puck[1].mPoints = 3;
    state.Puck[1].mbEarlierShot = 1;
    state.Puck[1].mLaunchTime = 1234;
    state.mRulePoints = 5;
    state.Table.mbUnbounded = 1;
    SHOT_SIMULATOR sim;
    // shot_simulator_save_state takes a simulator, not a state, so the state has to be made the
    // simulator's own first.
    shot_simulator_set_initial_state(&sim, &state);
    ASSERT_TRUE(shot_simulator_save_state(&sim, "state.og"));
    SHOT_SIMULATOR back;
    shot_simulator_init(RULES_BEGINNER, &back);
    ASSERT_TRUE(shot_simulator_load_state(&back, "state.og"));
    const SIM_STATE& got = back.mCurrentState;
    ASSERT_EQ(got.mNumPucks, state.mNumPucks);
    for (int ii = 0; ii < state.mNumPucks; ii++) {
        const SIM_PUCK& a = state.Puck[ii];
        const SIM_PUCK& b = got.Puck[ii];
        EXPECT_EQ(b.Id, a.Id);
        EXPECT_EQ(b.Team, a.Team);
        EXPECT_EQ(b.State, a.State);
        EXPECT_EQ(b.bMoved, a.bMoved);
        EXPECT_EQ(b.bFoul, a.bFoul);
        EXPECT_EQ(b.bHadCollision, a.bHadCollision);
        EXPECT_EQ(b.bGutter, a.bGutter);
        EXPECT_EQ(b.mbInChannel, a.mbInChannel);
        // Six decimals round a value by at most 0.0000005, so a tolerance of 0.000001 accepts the
        // loss from the text and little more. The flags and words above are compared exactly.
        EXPECT_NEAR(b.Pose.mPos.mZ, a.Pose.mPos.mZ, 1e-6f);
        EXPECT_NEAR(b.Vel.mZ, a.Vel.mZ, 1e-6f);
        EXPECT_NEAR(b.RPM, a.RPM, 1e-6f);
        EXPECT_NEAR(b.TotalShotShapeX, a.TotalShotShapeX, 1e-6f);
        EXPECT_EQ(b.mPoints, 0);
        EXPECT_EQ(b.mbEarlierShot, 0);
        EXPECT_EQ(b.mLaunchTime, 0u);
        // The next values are not in the file either. They must be set equal to the current ones
        // on reading, or the puck would carry a different state or centre for its next step.
        EXPECT_EQ(b.mNextState, b.State);
        EXPECT_EQ(b.mNextCentre.mZ, b.mCentre.mZ);
    }
    EXPECT_TRUE(got.Puck[2].bHadCollision);
    EXPECT_FALSE(got.Puck[2].bGutter);
    EXPECT_EQ(got.mRulePoints, 0);
    EXPECT_EQ(got.Table.mbUnbounded, 0);
    // A second pass through the text changes nothing.
    EXPECT_EQ(format_state(got), test_read_file("state.og"));
}

// ---------------------------------------------------------------------------
// Reader

TEST(SimRecords, PhysicsVersionTwoOrOlderIsRefusedNewerIsRead)
{
    // The cases sit on both sides of the limit: 2 is refused and 3 is read. 7 is newer than the
    // current 6 and is still read, so the check is a lower bound and not a test for equality.
    const struct {
        int mVersion;
        bool mbRead;
    } cases[] = { { 1, false }, { 2, false }, { 3, true }, { 5, true }, { 6, true }, { 7, true } };
    for (const auto& c : cases) {
        const std::string text = "SIM_STATE SimState\n{\n INT Version = " + std::to_string(c.mVersion) +
                                 ";\n INT NumPucks = 1;\n SIM_PUCK Puck\n {\n  STRING State = \"RESTING\";\n"
                                 "  VECTOR Vpos = 0 0 1;\n }\n}\n";
        ReportCapture capture;
        with_parsed(text, "SIM_STATE", [&](ParserVar* p_var) {
            SIM_STATE state;
            EXPECT_EQ(sim_state_init(RULES_BEGINNER, &state, p_var), c.mbRead) << c.mVersion;
            if (!c.mbRead) {
                EXPECT_TRUE(capture.contains("physics version mismatch: " + std::to_string(c.mVersion) + " != 6 (current)"));
                // A refused read still leaves a usable empty state: the one puck in the file is
                // not counted, and Version holds the current 6 instead of the number from the
                // file.
                EXPECT_EQ(state.mNumPucks, 0);
                EXPECT_EQ(state.Version, 6);
            } else {
                EXPECT_EQ(state.mNumPucks, 1);
                EXPECT_EQ(state.Puck[0].State, RESTING);
            }
        });
    }
}

TEST(SimRecords, OlderTeamKeys)
{
    // The older Color key may be a word or a number. Blue and 1 mean the right team, red and 0 the
    // left. Other values fall back to the left, including green, which is a colour but not a side.
    // In the last case Team wins over a Color that says the opposite.
    const struct {
        const char* mpBody;
        int mTeam;
    } cases[] = {
        { "STRING Color = \"blue\";\n", TEAM_RIGHT },
        { "STRING Color = \"RED\";\n", TEAM_LEFT },
        { "STRING Color = \"green\";\n", TEAM_LEFT },
        { "INT Color = 1;\n", TEAM_RIGHT },
        { "INT Color = 0;\n", TEAM_LEFT },
        { "INT Color = 7;\n", TEAM_LEFT },
        { "INT Color = -1;\n", TEAM_LEFT },
        { "STRING Team = \"right\";\nSTRING Color = \"red\";\n", TEAM_RIGHT },
    };
    for (const auto& c : cases) {
        // The bodies leave out keys such as Vpos, so only the team of the resulting puck means
        // anything here.
        EXPECT_EQ(read_puck(c.mpBody).Team, c.mTeam) << c.mpBody;
    }
}

TEST(SimRecords, StateKeyAsWordOrNumberOutOfRangeIsInactive)
{
    // A number is taken as the state's own value, so 4 reads as FREE_FALL. 6, -3 and an unknown
    // word all end as INACTIVE. The two moving cases carry a Vel because it is required for them.
    const struct {
        const char* mpBody;
        int mState;
    } cases[] = {
        { "STRING State = \"sliding\";\nVECTOR Vel = 0 0 1;\n", SLIDING },
        { "INT State = 4;\nVECTOR Vel = 0 0 1;\n", FREE_FALL },
        { "INT State = 6;\n", INACTIVE },
        { "INT State = -3;\n", INACTIVE },
        { "STRING State = \"hovering\";\n", INACTIVE },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read_puck(std::string("VECTOR Vpos = 0 0 0;\n") + c.mpBody).State, c.mState) << c.mpBody;
    }
}

TEST(SimRecords, VelocityRequiredUnlessResting)
{
    {
        // Each part has its own capture in its own block, so a report from one puck cannot satisfy
        // or spoil the check on the next.
        ReportCapture capture;
        const SIM_PUCK puck = read_puck("STRING State = \"RESTING\";\nVECTOR Vpos = 0 0 1;\n");
        EXPECT_FALSE(capture.contains("Vel is required"));
        EXPECT_EQ(puck.State, RESTING);
    }
    {
        ReportCapture capture;
        const SIM_PUCK puck = read_puck("STRING State = \"SLIDING\";\nVECTOR Vpos = 0 0 1;\n");
        EXPECT_TRUE(capture.contains("SIM_PUCK: VECTOR Vel is required unless State is RESTING"));
        // The missing velocity is reported but the puck is still read, with a velocity of zero
        // rather than an undefined one.
        EXPECT_EQ(length3(&puck.Vel), 0.0f);
    }
    {
        ReportCapture capture;
        read_puck("STRING State = \"RESTING\";\n");
        EXPECT_TRUE(capture.contains("SIM_PUCK: VECTOR Vpos is required"));
    }
}

TEST(SimRecords, OlderPositionKeysAndTheEndPosLaunch)
{
    EXPECT_FLOAT_EQ(read_puck("STRING State = \"RESTING\";\nVECTOR Pos = 0.1 0 2;\n").Pose.mPos.mX, 0.1f);
    EXPECT_FLOAT_EQ(read_puck("STRING State = \"RESTING\";\nVECTOR StartPos = 0.2 0 2;\n").Pose.mPos.mX, 0.2f);
    // Vpos wins over the older Pos even when Pos stands later in the text, so the choice depends
    // on the key and not on the order.
    EXPECT_FLOAT_EQ(read_puck("STRING State = \"RESTING\";\nVECTOR Vpos = 0.3 0 2;\nVECTOR Pos = 9 9 9;\n").Pose.mPos.mX, 0.3f);
    // Without a Vel, the launch velocity comes from the two end points, here 6 apart along Z. The
    // expected speed squared is 4.8 = 2 * 0.4 * 6, which is the speed that a steady deceleration
    // of 0.4 brings to rest over that distance.
    const SIM_PUCK puck = read_puck("STRING State = \"SLIDING\";\nVECTOR StartPos = 0 0 -3;\nVECTOR EndPos = 0 0 3;\n");
    EXPECT_FLOAT_EQ(length3(&puck.Vel), 2.1908902f);
    // The length has no sign, so this separate check makes sure the puck heads from StartPos
    // towards EndPos.
    EXPECT_GT(puck.Vel.mZ, 0.0f);
    EXPECT_EQ(puck.mNextVel.mZ, puck.Vel.mZ);
}

TEST(SimRecords, ChannelAndFoulFlagsWhenTheKeysAreMissing)
{
    // Without the keys, the flags follow from position and state. A sliding puck 0.002 below the
    // surface is in the channel, but one only 0.0005 below is not. A free-falling puck counts as
    // in the channel even at height 0.5. The foul needs the near end: Z -3.3727 lies beyond the
    // table's -3.3528. A key that is present wins, and bInChannel = 0 also keeps the foul from
    // being derived.
    const struct {
        const char* mpBody;
        bool mbInChannel;
        bool mbFoul;
    } cases[] = {
        { "STRING State = \"SLIDING\";\nVECTOR Vel = 0 0 1;\nVECTOR Vpos = 0 -0.002 0;\n", true, false },
        { "STRING State = \"SLIDING\";\nVECTOR Vel = 0 0 1;\nVECTOR Vpos = 0 -0.0005 0;\n", false, false },
        { "STRING State = \"RESTING\";\nVECTOR Vpos = 0 -0.0762 -3.3727;\n", true, true },
        { "STRING State = \"FREE_FALL\";\nVECTOR Vel = 0 0 1;\nVECTOR Vpos = 0 0.5 0;\n", true, false },
        { "STRING State = \"RESTING\";\nVECTOR Vpos = 0 -0.0762 -3.5;\nINT bFoul = 0;\n", true, false },
        { "STRING State = \"RESTING\";\nVECTOR Vpos = 0 -0.0762 -3.5;\nINT bInChannel = 0;\n", false, false },
    };
    for (const auto& c : cases) {
        const SIM_PUCK puck = read_puck(c.mpBody);
        EXPECT_EQ(puck.mbInChannel != 0, c.mbInChannel) << c.mpBody;
        EXPECT_EQ(puck.bFoul != 0, c.mbFoul) << c.mpBody;
    }
}

TEST(SimRecords, AbsurdPuckValuesAreRefused)
{
    ReportCapture capture;
    // Only the state and position are valid. Each bad value has to be replaced on its own, without
    // the puck as a whole being rejected.
    const SIM_PUCK puck = read_puck(
        "STRING State = \"SLIDING\";\nVECTOR Vpos = 0 0 0;\nVECTOR Vel = 0 0 1000000;\n"
        "FLOAT Radius = 0;\nFLOAT Height = -1;\nFLOAT FrictionFract = -0.5;\nVECTOR Vy = 0 0 0;\n");
    // A speed of 1000000 is dropped to zero rather than limited to some maximum.
    EXPECT_EQ(length3(&puck.Vel), 0.0f);
    EXPECT_FLOAT_EQ(puck.Radius, SIM_PUCK_DEFAULT_RADIUS);
    EXPECT_FLOAT_EQ(puck.Height, SIM_PUCK_DEFAULT_HEIGHT);
    EXPECT_FLOAT_EQ(puck.FrictionFract, 1.0f);
    // A zero up axis gives no orientation, so the puck is expected to stand upright as in the
    // defaults.
    EXPECT_EQ(puck.Pose.mVy.mY, 1.0f);
    EXPECT_TRUE(capture.contains("refused"));
}

TEST(SimRecords, PucksBeyondEightAndOutOfRangeCountsAreBounded)
{
    // Nine blocks for eight slots: the ninth must not be stored, whatever the count in the file
    // says.
    std::string pucks;
    for (int ii = 0; ii < 9; ii++) {
        pucks += " SIM_PUCK Puck\n {\n  INT Id = " + std::to_string(ii) +
                 ";\n  STRING State = \"RESTING\";\n  VECTOR Vpos = 0 0 " + std::to_string(ii * 0.1) + ";\n }\n";
    }
    // The stored count and the number of blocks are bounded separately. A count of 8 is valid in
    // itself, yet the ninth block still brings the report. A count of -3 becomes 0 and is reported
    // as well.
    const struct {
        int mStored;
        int mExpected;
        bool mbTooMany;
    } cases[] = { { 9, 8, true }, { 12, 8, true }, { -3, 0, true }, { 8, 8, true } };
    for (const auto& c : cases) {
        ReportCapture capture;
        const std::string text = "SIM_STATE S\n{\n INT Version = 6;\n INT NumPucks = " + std::to_string(c.mStored) +
                                 ";\n" + pucks + "}\n";
        with_parsed(text, "SIM_STATE", [&](ParserVar* p_var) {
            SIM_STATE state;
            // Too many pucks is no reason to refuse the state: it is cut to size, reported and
            // still read.
            EXPECT_TRUE(sim_state_init(RULES_BEGINNER, &state, p_var));
            EXPECT_EQ(state.mNumPucks, c.mExpected) << c.mStored;
            EXPECT_EQ(capture.contains("sim_state_init: too many pucks!"), c.mbTooMany);
            // Holds for the count of -3 too: the last slot has its own number even when no puck is
            // counted.
            EXPECT_EQ(state.Puck[7].Id, 7);
        });
    }
    // A puck number outside the slots becomes the slot.
    with_parsed("SIM_STATE S\n{\n INT Version = 6;\n INT NumPucks = 1;\n SIM_PUCK P\n {\n  INT Id = 40;\n }\n}\n",
                "SIM_STATE", [&](ParserVar* p_var) {
                    SIM_STATE state;
                    sim_state_init(RULES_BEGINNER, &state, p_var);
                    EXPECT_EQ(state.Puck[0].Id, 0);
                });
}

TEST(SimRecords, TableRulesDefaultsAndDegenerateTables)
{
    // A missing Rules key gives Lucky 13, but a number that names no rules, such as 9, gives
    // Beginner. A partial table takes its missing values from the defaults, so MaxX is 0.254
    // beside a stored MinX of -0.25. Zero width, zero length, friction of zero or less, and a MinZ
    // above MaxZ are replaced by default values.
    const struct {
        const char* mpName;
        const char* mpTable;
        int mRules;
        float mMaxX;
        float mFriction;
        float mLength;
    } cases[] = {
        { "full, no Rules",
          "SIM_TABLE T\n{\nINT Version = 1;\nFLOAT MinX = -0.3;\nFLOAT MaxX = 0.3;\nFLOAT MinZ = -3;\nFLOAT MaxZ = 3;\n"
          "FLOAT Height = 0;\nFLOAT Length = 6;\nFLOAT Width = 0.6;\nFLOAT Friction = 0.5;\n}\n",
          RULES_LUCKY13, 0.3f, 0.5f, 6.0f },
        { "partial", "SIM_TABLE T\n{\nINT Version = 1;\nFLOAT MinX = -0.25;\nINT Rules = 2;\n}\n", RULES_PYRAMID, 0.254f,
          0.4f, 6.7056f },
        { "zero width and friction",
          "SIM_TABLE T\n{\nFLOAT MinX = 0;\nFLOAT MaxX = 0;\nFLOAT Friction = 0;\nFLOAT Length = 0;\nINT Rules = 9;\n}\n",
          RULES_BEGINNER, 0.254f, 0.4f, 6.7056f },
        { "negative friction, inside-out", "SIM_TABLE T\n{\nFLOAT MinZ = 3;\nFLOAT MaxZ = -3;\nFLOAT Friction = -1;\n}\n",
          RULES_LUCKY13, 0.254f, 0.4f, 6.7056f },
    };
    for (const auto& c : cases) {
        with_parsed(c.mpTable, "SIM_TABLE", [&](ParserVar* p_var) {
            SIM_TABLE table;
            sim_table_init(&table, p_var);
            EXPECT_EQ(table.Rules, c.mRules) << c.mpName;
            EXPECT_FLOAT_EQ(table.MaxX, c.mMaxX) << c.mpName;
            // Whatever the file says, the table must come out with a positive extent on both axes.
            EXPECT_GT(table.MaxX, table.MinX) << c.mpName;
            EXPECT_GT(table.MaxZ, table.MinZ) << c.mpName;
            EXPECT_FLOAT_EQ(table.Friction, c.mFriction) << c.mpName;
            EXPECT_FLOAT_EQ(table.Length, c.mLength) << c.mpName;
        });
    }
    // A state without any table gets the default table with Beginner rules.
    with_parsed("SIM_STATE S\n{\nINT Version = 6;\nINT NumPucks = 0;\n}\n", "SIM_STATE", [&](ParserVar* p_var) {
        SIM_STATE state;
        // Lucky 13 is passed in on purpose: the Beginner rules expected below show that the
        // argument does not decide the rules of a missing table.
        EXPECT_TRUE(sim_state_init(RULES_LUCKY13, &state, p_var));
        EXPECT_EQ(state.Table.Rules, RULES_BEGINNER);
        EXPECT_FLOAT_EQ(state.Table.Friction, 0.4f);
    });
}

// ---------------------------------------------------------------------------
// Loaders

TEST(ShotLoaders, BareStateFileLoadsAsAShotWithDefaultColours)
{
    TempDirScope dir("sim_records");
    SIM_STATE state = sim_test_state();
    sim_test_add_puck(&state, 0.0f, 1.0f, 0.0f, 0.0f, TEAM_RIGHT);
    // The formatter writes only the SIM_STATE block, with no SHOT around it, so this file has no
    // colours to read.
    write_file("bare.og", format_state(state));
    SHOT shot;
    shot_set_defaults(&shot, RULES_BEGINNER);
    // A colour other than the default is set first, so that RED afterwards shows the loader reset
    // it and did not just leave the target's colour in place.
    shot.LeftColor = ORANGE;
    ASSERT_TRUE(shot_simulator_load_shot(&shot, "bare.og"));
    EXPECT_EQ(shot.LeftColor, RED);
    EXPECT_EQ(shot.RightColor, BLUE);
    EXPECT_EQ(shot.SimState.Puck[0].Team, TEAM_RIGHT);
}

TEST(ShotLoaders, FailedLoadsReportAndLeaveTheirTargetsAlone)
{
    TempDirScope dir("sim_records");
    // Three ways to fail: a file that parses but holds no shot or state, a state whose version is
    // refused, and a file that does not exist.
    write_file("empty.og", "INT Nothing = 3;\n");
    write_file("old.og", "SIM_STATE S\n{\nINT Version = 2;\nINT NumPucks = 0;\n}\n");
    const char* const paths[] = { "empty.og", "old.og", "missing.og" };
    for (const char* p_path : paths) {
        ReportCapture capture;
        SHOT shot;
        shot_set_defaults(&shot, RULES_BEGINNER);
        // The count serves as a marker. A loader that reset or partly filled its target before it
        // knew the load would succeed would change the 3.
        shot.SimState.mNumPucks = 3;
        EXPECT_FALSE(shot_simulator_load_shot(&shot, p_path));
        EXPECT_TRUE(capture.contains(std::string("shot_simulator_load_shot: unable to load shot from file ") + p_path));
        EXPECT_EQ(shot.SimState.mNumPucks, 3);

        SHOT_SIMULATOR sim;
        shot_simulator_init(RULES_BEGINNER, &sim);
        sim.mCurrentState.mNumPucks = 2;
        EXPECT_FALSE(shot_simulator_load_state(&sim, p_path));
        // The state loader's message speaks of a shot as well, so the text is checked without the
        // function name in front.
        EXPECT_TRUE(capture.contains(std::string("unable to load shot from file ") + p_path));
        EXPECT_EQ(sim.mCurrentState.mNumPucks, 2);
    }
}

// ---------------------------------------------------------------------------
// Queries

TEST(SimStateQueries, StoppedAtRestAndPucksOnTheTable)
{
    SIM_STATE state = sim_test_state();
    // A state without pucks counts as both stopped and at rest.
    EXPECT_TRUE(sim_state_is_stopped(&state));
    EXPECT_TRUE(sim_state_is_at_rest(&state));
    sim_test_add_puck(&state, 0.0f, 1.0f);
    sim_test_add_puck(&state, 0.0f, 2.0f);
    // This puck lies beyond the table's edges of 0.254 and 3.3528 and still moves. Marked as in
    // the channel, it separates the two queries: the state is not stopped, yet it is at rest, and
    // only the other two pucks count as on the table.
    sim_test_add_puck(&state, 0.3f, 3.4f, 0.0f, 0.5f);
    state.Puck[2].mbInChannel = 1;
    EXPECT_FALSE(sim_state_is_stopped(&state));
    EXPECT_TRUE(sim_state_is_at_rest(&state));
    EXPECT_EQ(sim_state_count_pucks_on_table(&state), 2);
    // A held puck does not move, but it keeps the state from being at rest and no longer counts as
    // on the table, which leaves one.
    state.Puck[1].State = HELD;
    EXPECT_FALSE(sim_state_is_at_rest(&state));
    EXPECT_EQ(sim_state_count_pucks_on_table(&state), 1);
    sim_state_mark_moved_pucks(&state);
    // Only the resting puck stays unmarked. The held one and the one moving in the channel both
    // count as moved.
    EXPECT_FALSE(state.Puck[0].bMoved);
    EXPECT_TRUE(state.Puck[1].bMoved);
    EXPECT_TRUE(state.Puck[2].bMoved);
    // A count beyond the slots is never followed past them.
    state.mNumPucks = 40;
    EXPECT_EQ(sim_state_num_pucks(&state), MAX_NUM_PUCKS);
    state.mNumPucks = -2;
    // A negative count is treated as no pucks. The index of -1 lets a loop up to the last puck run
    // zero times, and the state counts as stopped although slot 2 still holds a moving puck.
    EXPECT_EQ(sim_state_last_puck_index(&state), -1);
    EXPECT_TRUE(sim_state_is_stopped(&state));
}

// Pucks read from a file lie within the table or the channel, and a puck on
// a surface has no vertical velocity: a SLIDING puck with Vel 0 -3 0 does not
// sink through the table.
TEST(SimRecords, PucksFromAFileArePlacedWithinTheTableAndChannel)
{
    // Holds the keys of one puck, where it should end up, its vertical velocity and whether a
    // correction is reported. mRules comes last with a default, so only the bumper cases need to
    // name it.
    struct Case {
        const char* mpName;
        const char* mpPuck;
        float mX, mY, mZ;
        float mVelY;
        bool bReported;
        int mRules = RULES_BEGINNER;  // the file's table
    };
    // The limits depend on the state and the table. A resting puck at X 5 is put back to the edge
    // at 0.254, while one in flight may go out to 0.254 + 0.138818 = 0.392818. On the bumper table
    // -0.3378 is kept, being inside -0.254 - 0.0945 = -0.3485, and -0.5 is moved to that limit.
    // Vertical velocity is cleared for the sliding puck but kept at -1 for the one in flight.
    const Case cases[] = {
        {"on the table", "STRING State = \"RESTING\"; VECTOR Vpos = 0.1 0 1;", 0.1f, 0.0f, 1.0f, 0.0f, false},
        {"sliding downwards", "STRING State = \"SLIDING\"; VECTOR Vpos = 0 0 1; VECTOR Vel = 0 -3 0;", 0.0f, 0.0f,
         1.0f, 0.0f, true},
        {"beside the table", "STRING State = \"RESTING\"; VECTOR Vpos = 5 0 1; INT bInChannel = 0;", 0.254f, 0.0f,
         1.0f, 0.0f, true},
        {"below the table", "STRING State = \"RESTING\"; VECTOR Vpos = 0 -12 1; INT bInChannel = 0;", 0.0f, 0.0f,
         1.0f, 0.0f, true},
        {"far beyond the channel", "STRING State = \"RESTING\"; VECTOR Vpos = 0 -0.0762 40;", 0.0f, -0.0762f,
         3.3528f + 0.260475f, 0.0f, true},
        {"in the channel", "STRING State = \"RESTING\"; VECTOR Vpos = 0.35 -0.0762 1;", 0.35f, -0.0762f, 1.0f, 0.0f,
         false},
        {"in flight", "STRING State = \"FREE_FALL\"; VECTOR Vpos = 0 0.2 3.4; VECTOR Vel = 0 -1 1;", 0.0f, 0.2f, 3.4f,
         -1.0f, false},
        {"tipping over the side", "STRING State = \"FALLING\"; VECTOR Vpos = 0.32 -0.01 1.5; INT bInChannel = 0;",
         0.32f, -0.01f, 1.5f, 0.0f, false},
        {"flying off the side", "STRING State = \"FREE_FALL\"; VECTOR Vpos = -0.36 0.05 2; INT bInChannel = 0;",
         -0.36f, 0.05f, 2.0f, 0.0f, false},
        {"far beside the table in flight", "STRING State = \"FREE_FALL\"; VECTOR Vpos = 3 0.05 2; INT bInChannel = 0;",
         0.254f + 0.138818f, 0.05f, 2.0f, 0.0f, true},
        {"by the bumper table's rail", "STRING State = \"RESTING\"; VECTOR Vpos = -0.3378 0 1.5; INT bInChannel = 0;",
         -0.3378f, 0.0f, 1.5f, 0.0f, false, RULES_BUMPER},
        {"beyond the bumper table's rail", "STRING State = \"RESTING\"; VECTOR Vpos = -0.5 0 1.5; INT bInChannel = 0;",
         -0.254f - 0.0945f, 0.0f, 1.5f, 0.0f, true, RULES_BUMPER},
    };
    for (const Case& c : cases) {
        ReportCapture capture;
        // The rules go both into the table block and into the call below, so the two agree and the
        // case does not depend on which of them is used.
        const std::string text = std::string("SIM_STATE S\n{\n INT Version = 6;\n INT NumPucks = 1;\n SIM_PUCK Puck\n {\n  INT Id = 0;\n  ") +
                                 c.mpPuck + "\n }\n SIM_TABLE Table\n {\n  INT Version = 1;\n  INT Rules = " +
                                 std::to_string(c.mRules) + ";\n }\n}\n";
        with_parsed(text, "SIM_STATE", [&](ParserVar* p_var) {
            SIM_STATE state;
            // Inside the lambda, ASSERT_TRUE only leaves the lambda, so a state that fails to load
            // skips its own checks and the remaining cases still run.
            ASSERT_TRUE(sim_state_init(c.mRules, &state, p_var)) << c.mpName;
            const SIM_PUCK& puck = state.Puck[0];
            EXPECT_NEAR(puck.Pose.mPos.mX, c.mX, 1e-4f) << c.mpName;
            EXPECT_NEAR(puck.Pose.mPos.mY, c.mY, 1e-4f) << c.mpName;
            EXPECT_NEAR(puck.Pose.mPos.mZ, c.mZ, 1e-4f) << c.mpName;
            EXPECT_EQ(puck.Vel.mY, c.mVelY) << c.mpName;
            // A corrected position has to be copied to the next pose too, or the puck would still
            // have its old place there.
            EXPECT_EQ(puck.mNextPose.mPos.mZ, puck.Pose.mPos.mZ) << c.mpName;
            // Checked in both directions: a moved or changed puck must be reported under its
            // number, and one that was valid must pass without a report.
            EXPECT_EQ(capture.contains("SIM_PUCK 0:"), c.bReported) << c.mpName;
        });
    }
}
