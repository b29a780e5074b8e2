// High-score lists over a year of play: every game of the year fills an
// entry (its shot file saved) and adds it to its table's list, which is
// saved each time, as the practice mode does. Reported beside the time per
// game: what var/ holds at the end (bytes and files) and the start-up's load
// of the six lists afterwards. A second benchmark loads a list file of an
// older game, which kept every entry, at several lengths: the time grows
// with the length, not with its square.
//
// BENCH_HIGH_SCORE_GAMES sets the year's games (100000 when not set).
#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/lib_math.h"
#include "game/play/game_records.h"
#include "records/high_score.h"
#include "sim/shot_simulator.h"
#include "sim/sim_motion.h"
#include "sim/sim_puck.h"
#include "sim/sim_state.h"

namespace {

int remove_entry(const char* p_path, const struct stat*, int, struct FTW*) { return remove(p_path); }

// A private folder with "var/hs" and "var/shots", in memory when the
// machine has /dev/shm (the figures are the game's work, not the disk's).
struct BenchVarFolder {
    std::string mDir;
    std::string mPrevious;
    bool mbReady = false;
    BenchVarFolder()
    {
        char previous[PATH_MAX];
        mPrevious = getcwd(previous, sizeof previous) != nullptr ? previous : ".";
        struct stat st;
        std::string dir = stat("/dev/shm", &st) == 0 ? "/dev/shm/bench_hsXXXXXX" : "/tmp/bench_hsXXXXXX";
        if (mkdtemp(&dir[0]) == nullptr) return;
        mDir = dir;
        mkdir((mDir + "/var").c_str(), 0700);
        mkdir((mDir + "/var/hs").c_str(), 0700);
        mkdir((mDir + "/var/shots").c_str(), 0700);
        mbReady = chdir(mDir.c_str()) == 0;
    }
    ~BenchVarFolder()
    {
        if (chdir(mPrevious.c_str()) != 0) {}
        if (!mDir.empty()) nftw(mDir.c_str(), remove_entry, 8, FTW_DEPTH | FTW_PHYS);
    }
};

struct VarTotals {
    long long mBytes = 0;
    long long mFiles = 0;
};

VarTotals sVarTotals;

int count_entry(const char*, const struct stat* p_st, int flag, struct FTW*)
{
    if (flag == FTW_F) {
        sVarTotals.mFiles++;
        sVarTotals.mBytes += (long long)p_st->st_size;
    }
    return 0;
}

VarTotals var_totals(void)
{
    sVarTotals = VarTotals();
    nftw("var", count_entry, 8, FTW_PHYS);
    return sVarTotals;
}

// A finished practice round: eight pucks at rest, the score the rule points.
void make_round(SHOT_SIMULATOR* p_sim, int rules, int points)
{
    SIM_STATE state;
    sim_state_set_defaults(&state, rules);
    for (int i = 0; i < 8; i++) {
        SIM_PUCK* p_puck = &state.Puck[i];
        sim_puck_set_defaults(p_puck);
        p_puck->Id = i;
        p_puck->Team = TEAM_LEFT;
        const Vec4 pos = { -0.2f + 0.05f * (float)i, state.Table.Height, 1.0f + 0.2f * (float)i, 1.0f };
        const Vec4 vel = { 0.0f, 0.0f, 0.0f, 0.0f };
        sim_puck_launch(p_puck, &pos, &vel);
        p_puck->State = RESTING;
        sim_puck_copy_to_next(p_puck);
    }
    state.mNumPucks = 8;
    shot_simulator_set_initial_state(p_sim, &state);
    p_sim->mCurrentState.mRulePoints = points;
    p_sim->mCurrentState.mScore = points;
}

int year_games(void)
{
    const char* p_games = getenv("BENCH_HIGH_SCORE_GAMES");
    const int games = p_games != nullptr ? atoi(p_games) : 100000;
    return games > 0 ? games : 100000;
}

void BM_HighScoreYearOfPlay(benchmark::State& state)
{
    BenchVarFolder folder;
    if (!folder.mbReady) {
        state.SkipWithError("no private folder");
        return;
    }
    const int games = year_games();
    math_set_seed(1234u);
    const int32_t colors[2] = { 0, 1 };
    const int32_t decals[2] = { 0, 0 };
    game_load_high_scores();
    for (auto _ : state) {
        SHOT_SIMULATOR sim;
        const int32_t year_start = 1767225600;  // 2026-01-01, one game every five minutes
        for (int game = 0; game < games; game++) {
            const int rules = game % 5;
            make_round(&sim, rules, (int)math_rand_mod(400u));
            HIGH_SCORE* p_entry = high_score_create();
            high_score_fill(p_entry, year_start + 300 * game, "PLAYER", colors, decals, &sim);
            game_add_high_score(p_entry, rules);
        }
    }
    const VarTotals totals = var_totals();
    state.counters["games"] = games;
    state.counters["us_per_game"] = benchmark::Counter(
        (double)games, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["var_files"] = (double)totals.mFiles;
    state.counters["var_kbytes"] = (double)totals.mBytes / 1024.0;

    // The start-up after the year: the six lists loaded.
    const int loads = 20;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < loads; i++) game_load_high_scores();
    const double usec =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / loads;
    state.counters["startup_load_us"] = usec;
    for (int i = 0; i < GAME_NUM_HIGH_SCORE_LISTS; i++) game_clear_high_scores(i);
}
BENCHMARK(BM_HighScoreYearOfPlay)->Iterations(1)->Unit(benchmark::kMillisecond);

// Loading one list file of `entries` entries written by an older game.
void BM_HighScoreLoadLongListFile(benchmark::State& state)
{
    BenchVarFolder folder;
    if (!folder.mbReady) {
        state.SkipWithError("no private folder");
        return;
    }
    const int entries = (int)state.range(0);
    std::string text = "HIGH_SCORE_LIST HighScoreList\n{\n";
    char entry[512];
    for (int i = 0; i < entries; i++) {
        snprintf(entry, sizeof entry,
                 "    HIGH_SCORE HighScore\n    {\n        STRING Name = \"PLAYER\";\n        INT Score = %d;\n"
                 "        INT Style = 0;\n        INT TimeStamp = %d;\n        INT PuckColor = 0;\n"
                 "        INT PuckDecal = 0;\n        STRING ShotFilename = \"shot%09d.og\";\n    }\n",
                 400 - i * 400 / entries, 1767225600 + i, 1767225600 + i);
        text += entry;
    }
    text += "    INT NumScores = " + std::to_string(entries) + ";\n}\n";
    FILE* p_file = fopen("var/hs/pro.og", "wb");
    if (p_file == nullptr) {
        state.SkipWithError("cannot write the list");
        return;
    }
    fwrite(text.data(), 1, text.size(), p_file);
    fclose(p_file);
    for (auto _ : state) {
        HIGH_SCORE_LIST list = { nullptr, 0 };
        high_score_list_load(&list, "var/hs/pro.og");
        benchmark::DoNotOptimize(list.mNumScores);
        high_score_list_free(&list);
    }
    state.counters["entries"] = entries;
    state.counters["us_per_entry"] = benchmark::Counter(
        (double)entries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HighScoreLoadLongListFile)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
