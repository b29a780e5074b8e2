// The opponents at play: on a fixed set of seeded boards, opponents of
// rising skill gain more by their throw on average; and the shotsim tool
// lets an opponent play whole rounds, the same in two processes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "foundation/lib_math.h"
#include "sim/ai_data.h"
#include "sim/ai_shot.h"
#include "sim/scoring.h"
#include "sim/shot_simulator.h"
#include "sim/sim_motion.h"
#include "tests/sim/scoring_fixture.h"
#include "tests/sim/shotsim_run.h"
#include "tests/support/file_text.h"

namespace {

// The boards' own generator, apart from the game's, so that the boards stay
// the same whatever the opponents draw.
struct BoardRandom {
    uint32_t mState;
    float next()
    {
        mState = mState * 1103515245u + 12345u;
        return (float)((mState >> 8) & 0xFFFFu) / 65536.0f;
    }
};

// Board b: 0 to 6 pucks of alternating teams resting in the far half, the
// next puck held at the near end for the side on turn (slot parity).
SIM_STATE seeded_board(int rules, int b)
{
    BoardRandom random = { 2654435761u * (uint32_t)(b + 1) };
    SIM_STATE state;
    sim_state_set_defaults(&state, rules);
    const int count = b % 7;
    for (int ii = 0; ii < count; ii++) {
        const float x = (random.next() - 0.5f) * (state.Table.Width - 0.07f);
        const float z = 1.0f + random.next() * 2.3f;
        scoring_add_puck(&state, ii % 2, x, z);
    }
    SIM_PUCK* p_held = scoring_add_puck(&state, count % 2, 0.0f, state.Table.MinZ + AI_PUCK_DIAMETER, HELD);
    (void)p_held;
    sim_state_compute_score(rules, &state);
    return state;
}

// The thrower's gain in its signed score by the opponent's throw on board b.
int throw_gain(int rules, int opponent, int b)
{
    SIM_STATE state = seeded_board(rules, b);
    const int slot = state.mNumPucks - 1;
    const int team = state.Puck[slot].Team;
    const int before = team_score_sign(team) * state.mScore;
    math_set_seed(1000u + (uint32_t)b);
    Vec4 start, vel;
    ai_generate_shot(rules, &start, &vel, &ai_data_get(opponent)->mParams, &state, team);
    sim_puck_launch(&state.Puck[slot], &start, &vel);
    for (int step = 0; step < 20000 && !sim_state_is_stopped(&state); step++) {
        sim_state_step(rules, &state, &state, SHOT_STEP, nullptr, nullptr, nullptr);
    }
    EXPECT_TRUE(sim_state_is_stopped(&state));
    sim_state_compute_score(rules, &state);
    return team_score_sign(team) * state.mScore - before;
}

const int kBoards = 140;

int lucky_points_to_win(int) { return 21; }
int lucky_team_total(int) { return 0; }

}  // namespace

double group_mean(const double* p_mean, int first, int last)
{
    double sum = 0.0;
    for (int ii = first; ii <= last; ii++) sum += p_mean[ii];
    return sum / (last - first + 1);
}

TEST(AiPlay, OpponentsOfRisingSkillGainMoreOnAverage)
{
    GeneratedMapsScope maps;
    REQUIRE_GENERATED_MAPS(maps);
    sim_scoring_set_game_hooks(lucky_points_to_win, lucky_team_total);
    ai_data_reset_params();
    for (int rules = 0; rules < RULES_MAX; rules++) {
        double mean[8];
        std::ostringstream figures;
        for (int opponent = 0; opponent < 8; opponent++) {
            long total = 0;
            for (int b = 0; b < kBoards; b++) total += throw_gain(rules, opponent, b);
            mean[opponent] = (double)total / kBoards;
            figures << " " << mean[opponent];
        }
        SCOPED_TRACE(testing::Message() << sim_state_rules_name(rules) << ", mean gains:" << figures.str());
        // The beginners, the middle and the masters rise as groups; one
        // opponent may fall below a weaker one (Zeppa's wild shots), the
        // strongest clearly beats the middle and the first.
        EXPECT_LT(group_mean(mean, 0, 1), group_mean(mean, 2, 4));
        EXPECT_LT(group_mean(mean, 2, 4), group_mean(mean, 5, 7));
        EXPECT_LT(mean[0], mean[4]);
        EXPECT_LT(mean[4], mean[7]);
        EXPECT_GE(mean[7] - mean[0], (double)SIM_SCORE_RULE_POINT);
    }
}

// ---------------------------------------------------------------------------
// shotsim --ai

namespace {

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(AiPlay, ShotsimPlaysAWholeRoundTheSameInTwoProcesses)
{
    TempDirScope dir("ai_shotsim");
    const ToolRun first = run_shotsim("--ai 7 --seed 11 --ai-throws 8 --rules 2 --out a.og");
    const ToolRun second = run_shotsim("--ai 7 --seed 11 --ai-throws 8 --rules 2 --out b.og");
    ASSERT_EQ(first.mStatus, 0) << test_read_file("stderr.txt");
    ASSERT_EQ(second.mStatus, 0);
    EXPECT_EQ(first.mOut, second.mOut);
    EXPECT_EQ(test_read_file("a.og"), test_read_file("b.og"));

    const std::vector<std::string> lines = lines_of(first.mOut);
    ASSERT_EQ(lines.size(), 8u + 1u + 8u + 1u);
    const std::regex ai_line("ai (-?[0-9]+\\.[0-9]{6}) (-?[0-9]+\\.[0-9]{6}) -?[0-9]+\\.[0-9]{6} ([0-9]+\\.[0-9]{6})");
    for (int ii = 0; ii < 8; ii++) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(lines[ii], match, ai_line)) << lines[ii];
        EXPECT_LT(std::stof(match[2]), -3.2f);  // thrown from the near end
        EXPECT_GT(std::stof(match[3]), 1.0f);   // up the table
    }
    EXPECT_EQ(lines[8].rfind("steps ", 0), 0u);
    for (int ii = 0; ii < 8; ii++) {
        EXPECT_EQ(lines[9 + ii].rfind("puck " + std::to_string(ii) + (ii % 2 ? " team RIGHT" : " team LEFT"), 0), 0u)
            << lines[9 + ii];
    }
    EXPECT_EQ(lines[17].rfind("score ", 0), 0u);

    // Another seed, another round.
    const ToolRun other = run_shotsim("--ai 7 --seed 12 --ai-throws 8 --rules 2 --out c.og");
    ASSERT_EQ(other.mStatus, 0);
    EXPECT_NE(other.mOut.substr(0, 40), first.mOut.substr(0, 40));
}

TEST(AiPlay, ShotsimOpponentAnswersGivenThrowsAndRefusesBadArguments)
{
    TempDirScope dir("ai_shotsim");
    // Two given throws, then two opponent throws; without --ai-throws one.
    const ToolRun run = run_shotsim("--throw 0 -3 0 2.3 --throw 0.05 -3 0 2.2 --ai 3 --seed 4 --ai-throws 2 --out a.og");
    ASSERT_EQ(run.mStatus, 0) << test_read_file("stderr.txt");
    const std::vector<std::string> lines = lines_of(run.mOut);
    ASSERT_EQ(lines.size(), 2u + 1u + 4u + 1u) << run.mOut;
    EXPECT_EQ(lines[0].rfind("ai ", 0), 0u);
    EXPECT_EQ(lines[1].rfind("ai ", 0), 0u);
    EXPECT_EQ(lines[6].rfind("puck 3 team RIGHT", 0), 0u);
    const ToolRun one = run_shotsim("--ai 0 --out b.og");
    ASSERT_EQ(one.mStatus, 0);
    EXPECT_EQ(lines_of(one.mOut).size(), 1u + 1u + 1u + 1u);
    // Without --ai the output is as before: no ai lines.
    const ToolRun plain = run_shotsim("--throw 0 -3 0 2.3 --out c.og");
    EXPECT_EQ(plain.mOut.find("ai "), std::string::npos);

    const char* const bad[] = {
        "--ai 8 --out x.og", "--ai -1 --out x.og", "--ai two --out x.og", "--ai 1 --ai-throws 9 --out x.og",
        "--ai 1 --seed -5 --out x.og", "--ai 1 --seed 4294967296 --out x.og", "--seed 3 --out x.og",
        "--ai-throws 2 --out x.og", "--ai 1 --seed --out x.og",
    };
    for (const char* p_args : bad) {
        const ToolRun refused = run_shotsim(p_args);
        EXPECT_EQ(refused.mStatus, 1) << p_args;
        EXPECT_TRUE(refused.mOut.empty()) << p_args;
    }
    // More throws than slots: refused with a message.
    const ToolRun full = run_shotsim("--throw 0 -3 0 2.3 --ai 1 --ai-throws 8 --out y.og");
    EXPECT_EQ(full.mStatus, 1);
    EXPECT_NE(test_read_file("stderr.txt").find("no puck slot left"), std::string::npos);
}
