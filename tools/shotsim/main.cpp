// shotsim: throws pucks through the round manager from a shell, for tuning
// and checking shots.
//
//   shotsim [--in FILE] [--rules N] [--throw X Z VX VZ]...
//           [--ai INDEX [--seed S] [--ai-throws N]] --out FILE
//
// Starts from the state in FILE (a SIM_STATE or SHOT file; without --in an
// empty state on the default table), sets the rule set when --rules is
// given, throws each --throw in turn (position x, z on the table, velocity
// vx, vz in m/s; the slot's parity picks the team, even slots LEFT) and
// steps each to rest at the fixed step. With --ai, computer opponent INDEX
// (0-7) then plays N more throws in turn (--ai-throws, 1 when not given):
// before each it chooses the shot on the state as it stands (the random
// generator seeded with S, 0 when not given), throws it and steps it to
// rest. Writes the end state to the --out file and prints:
//   ai START_X START_Z VX VZ                 (one per opponent throw, first)
//   steps N
//   puck I team T state S X Y Z POINTS      (one per puck in use)
//   score RULEPOINTS LEFT RIGHT SCORE
// Exit status 0, or 1 with a message for a bad file or argument.
//
// The round saves and reloads each finished shot under "./var/shots/temp",
// so shotsim runs the round inside a private temporary folder. The table
// point maps are read from the game directory: the working directory when
// it holds "data/", else the build's game directory beside the tools.
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/debug.h"
#include "foundation/lib_file.h"
#include "foundation/lib_math.h"
#include "sim/ai_data.h"
#include "sim/ai_shot.h"
#include "sim/round_manager.h"
#include "sim/scoring.h"
#include "sim/shot_simulator.h"
#include "sim/sim_state.h"

// Steps after which a shot that has not come to rest is given up.
enum { SHOTSIM_MAX_STEPS_PER_THROW = 100000 };

static const char* const spPointsMapProbe = "data/models/tables/table_beginner_points.png";

struct ShotsimThrow {
    float mX, mZ, mVx, mVz;
};

struct ShotsimArgs {
    std::string mIn;
    std::string mOut;
    int mRules = -1;
    std::vector<ShotsimThrow> mThrows;
    int mAiIndex = -1;        // the computer opponent that plays after the throws
    int mAiThrows = -1;       // its throws; 1 when not given
    long long mSeed = -1;     // the random seed; 0 when not given
};

// A whole number within [min, max] that is all of the text.
static bool shotsim_parse_int(long long* p_out, const char* p_text, long long min, long long max)
{
    char* p_end = NULL;
    const long long value = strtoll(p_text, &p_end, 10);
    if (*p_text == '\0' || *p_end != '\0' || value < min || value > max) {
        return false;
    }
    *p_out = value;
    return true;
}

static void shotsim_usage(FILE* p_out)
{
    fprintf(p_out, "usage: shotsim [--in FILE] [--rules N] [--throw X Z VX VZ]...\n"
                   "               [--ai INDEX [--seed S] [--ai-throws N]] --out FILE\n");
}

static int shotsim_fail(const char* p_format, ...)
{
    va_list args;
    va_start(args, p_format);
    fprintf(stderr, "shotsim: ");
    vfprintf(stderr, p_format, args);
    fprintf(stderr, "\n");
    va_end(args);
    return 1;
}

static bool shotsim_parse_float(float* p_out, const char* p_text)
{
    char* p_end = NULL;
    const float value = strtof(p_text, &p_end);
    if (p_end == p_text || *p_end != '\0' || !std::isfinite(value)) {
        return false;
    }
    *p_out = value;
    return true;
}

static bool shotsim_parse_args(ShotsimArgs* p_args, int argc, char** argv, std::string* p_error)
{
    for (int ii = 1; ii < argc; ii++) {
        const char* p_arg = argv[ii];
        const int left = argc - ii - 1;
        if (strcmp(p_arg, "--in") == 0 && left >= 1) {
            p_args->mIn = argv[++ii];
        } else if (strcmp(p_arg, "--out") == 0 && left >= 1) {
            p_args->mOut = argv[++ii];
        } else if (strcmp(p_arg, "--rules") == 0 && left >= 1) {
            char* p_end = NULL;
            const long rules = strtol(argv[++ii], &p_end, 10);
            if (*argv[ii] == '\0' || *p_end != '\0' || !sim_rules_is_valid((int)rules) ||
                rules != (int)rules) {
                *p_error = std::string("bad rule set '") + argv[ii] + "' (0-4)";
                return false;
            }
            p_args->mRules = (int)rules;
        } else if (strcmp(p_arg, "--throw") == 0 && left >= 4) {
            ShotsimThrow t;
            float* fields[4] = { &t.mX, &t.mZ, &t.mVx, &t.mVz };
            for (float* p_field : fields) {
                if (!shotsim_parse_float(p_field, argv[++ii])) {
                    *p_error = std::string("bad number '") + argv[ii] + "' in --throw";
                    return false;
                }
            }
            p_args->mThrows.push_back(t);
        } else if (strcmp(p_arg, "--ai") == 0 && left >= 1) {
            long long index = 0;
            if (!shotsim_parse_int(&index, argv[++ii], 0, ai_data_get_count() - 1)) {
                *p_error = std::string("bad opponent '") + argv[ii] + "' (0-7)";
                return false;
            }
            p_args->mAiIndex = (int)index;
        } else if (strcmp(p_arg, "--ai-throws") == 0 && left >= 1) {
            long long throws = 0;
            if (!shotsim_parse_int(&throws, argv[++ii], 0, MAX_NUM_PUCKS)) {
                *p_error = std::string("bad throw count '") + argv[ii] + "' (0-8)";
                return false;
            }
            p_args->mAiThrows = (int)throws;
        } else if (strcmp(p_arg, "--seed") == 0 && left >= 1) {
            if (!shotsim_parse_int(&p_args->mSeed, argv[++ii], 0, UINT32_MAX)) {
                *p_error = std::string("bad seed '") + argv[ii] + "' (0-4294967295)";
                return false;
            }
        } else {
            *p_error = std::string("bad argument '") + p_arg + "'";
            return false;
        }
    }
    if (p_args->mOut.empty()) {
        *p_error = "--out FILE is required";
        return false;
    }
    if (p_args->mAiIndex < 0 && (p_args->mAiThrows >= 0 || p_args->mSeed >= 0)) {
        *p_error = "--ai-throws and --seed need --ai INDEX";
        return false;
    }
    return true;
}

static std::string shotsim_absolute(const std::string& dir, const std::string& path)
{
    if (path.empty() || path[0] == '/') {
        return path;
    }
    return dir + "/" + path;
}

static std::string shotsim_current_dir(void)
{
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof(buffer)) == NULL) {
        return ".";
    }
    return buffer;
}

// Reads the point maps and the opponents' parameters from the game
// directory (see the top of the file).
static void shotsim_load_points_maps(const std::string& start_dir)
{
    std::string game_dir = start_dir;
    if (!file_exists(spPointsMapProbe)) {
        char exe[PATH_MAX];
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
        if (n > 0) {
            exe[n] = '\0';
            std::string dir(exe);
            dir = dir.substr(0, dir.rfind('/'));
            game_dir = dir + "/../gamedir";
        }
    }
    if (chdir(game_dir.c_str()) != 0) {
        debug_stderr_log("shotsim: no game directory at %s; every puck scores 0\n", game_dir.c_str());
        return;
    }
    sim_puck_load_points_maps();
    if (file_exists("data/ai_params.txt")) {
        ai_data_load_params("data/ai_params.txt");
    }
    if (chdir(start_dir.c_str()) != 0) {
        debug_stderr_log("shotsim: cannot return to %s\n", start_dir.c_str());
    }
}

static int shotsim_remove_entry(const char* p_path, const struct stat*, int, struct FTW*)
{
    return remove(p_path);
}

// The opponent's throw for the puck held at the near end: its position and
// velocity, and its "ai" line.
static ShotsimThrow shotsim_ai_throw(ROUND* p_round, int rules, int ai_index, int team,
                                     std::vector<std::string>* p_ai_lines)
{
    Vec4 start;
    Vec4 vel;
    ai_generate_shot(rules, &start, &vel, &ai_data_get(ai_index)->mParams, &p_round->mShotSim.mCurrentState,
                     team);
    char line[128];
    snprintf(line, sizeof(line), "ai %f %f %f %f\n", (double)start.mX, (double)start.mZ, (double)vel.mX,
             (double)vel.mZ);
    p_ai_lines->push_back(line);
    ShotsimThrow t = { start.mX, start.mZ, vel.mX, vel.mZ };
    return t;
}

// Runs the throws, then the opponent's throws, in a private folder holding
// "var/shots/temp". Returns the steps, or -1 with the error text.
static long shotsim_run_round(ROUND* p_round, int rules, const std::vector<ShotsimThrow>& throws,
                              int ai_index, int ai_throws, std::vector<std::string>* p_ai_lines,
                              std::string* p_error)
{
    char work_dir[] = "/tmp/shotsimXXXXXX";
    if (mkdtemp(work_dir) == NULL) {
        *p_error = "cannot make a temporary folder";
        return -1;
    }
    const std::string start_dir = shotsim_current_dir();
    const std::string temp_dir = std::string(work_dir) + "/var/shots/temp";
    if (mkdir((std::string(work_dir) + "/var").c_str(), 0700) != 0 ||
        mkdir((std::string(work_dir) + "/var/shots").c_str(), 0700) != 0 ||
        mkdir(temp_dir.c_str(), 0700) != 0 || chdir(work_dir) != 0) {
        nftw(work_dir, shotsim_remove_entry, 8, FTW_DEPTH | FTW_PHYS);
        *p_error = "cannot prepare the temporary folder";
        return -1;
    }

    long steps = 0;
    SHOT_SIMULATOR* p_sim = &p_round->mShotSim;
    const size_t turns = throws.size() + (size_t)(ai_index >= 0 ? ai_throws : 0);
    for (size_t ii = 0; ii < turns && p_error->empty(); ii++) {
        const bool b_ai = ii >= throws.size();
        ShotsimThrow t = b_ai ? ShotsimThrow{ 0.0f, 0.0f, 0.0f, 0.0f } : throws[ii];
        // The finished shot is valued before the next puck is set up, as the
        // play modes do, so that only pucks that score nothing are removed.
        sim_state_compute_score(rules, &p_sim->mCurrentState);
        const int slot = sim_state_num_pucks(&p_sim->mCurrentState);
        const int team = slot % 2;
        const float y = p_sim->mCurrentState.Table.Height;
        if (b_ai) {
            // The opponent chooses with its puck in the hand at the near end.
            t.mZ = p_sim->mCurrentState.Table.MinZ + AI_PUCK_DIAMETER;
        }
        Vec4 pos = { t.mX, y, t.mZ, 1.0f };
        p_round->mTeamOnTurn = team;
        if (!round_setup_puck(rules, p_round, &pos, team)) {
            *p_error = "no puck slot left for throw " + std::to_string(ii + 1);
            break;
        }
        if (b_ai) {
            t = shotsim_ai_throw(p_round, rules, ai_index, team, p_ai_lines);
            pos.mX = t.mX;
            pos.mZ = t.mZ;
            round_move_held_puck(p_round, &pos);
        }
        const Vec4 vel = { t.mVx, 0.0f, t.mVz, 0.0f };
        if (!round_throw_puck(p_round, &pos, &vel, team)) {
            *p_error = "throw " + std::to_string(ii + 1) + " refused (off the table or too fast)";
            break;
        }
        long shot_steps = 0;
        for (;;) {
            const bool b_finished = round_update(rules, p_round, SHOT_STEP, NULL, NULL);
            shot_steps++;
            if (b_finished && p_sim->mStage == SHOT_FINISHED) {
                break;
            }
            if (shot_steps >= SHOTSIM_MAX_STEPS_PER_THROW) {
                *p_error = "throw " + std::to_string(ii + 1) + " did not come to rest";
                break;
            }
        }
        steps += shot_steps;
    }

    if (chdir(start_dir.c_str()) != 0) {
        debug_stderr_log("shotsim: cannot return to %s\n", start_dir.c_str());
    }
    nftw(work_dir, shotsim_remove_entry, 8, FTW_DEPTH | FTW_PHYS);
    return p_error->empty() ? steps : -1;
}

int main(int argc, char** argv)
{
    lib_debug_set_callback(debug_stderr_log);

    for (int ii = 1; ii < argc; ii++) {
        if (strcmp(argv[ii], "--help") == 0 || strcmp(argv[ii], "-h") == 0) {
            shotsim_usage(stdout);
            return 0;
        }
    }
    ShotsimArgs args;
    std::string error;
    if (!shotsim_parse_args(&args, argc, argv, &error)) {
        shotsim_usage(stderr);
        return shotsim_fail("%s", error.c_str());
    }
    const std::string start_dir = shotsim_current_dir();
    const std::string in_path = shotsim_absolute(start_dir, args.mIn);
    const std::string out_path = shotsim_absolute(start_dir, args.mOut);

    SHOT shot;
    shot_set_defaults(&shot, RULES_DEFAULT);
    if (!args.mIn.empty()) {
        if (!file_exists(in_path.c_str())) {
            return shotsim_fail("cannot read %s", args.mIn.c_str());
        }
        if (!shot_simulator_load_shot(&shot, in_path.c_str())) {
            return shotsim_fail("no state in %s", args.mIn.c_str());
        }
    }
    if (args.mRules >= 0) {
        shot.SimState.Table.Rules = args.mRules;
    }
    const int rules = shot.SimState.Table.Rules;

    shotsim_load_points_maps(start_dir);

    ROUND round;
    memset(&round, 0, sizeof(round));
    round_init(rules, &round);
    shot_simulator_set_initial_state(&round.mShotSim, &shot.SimState);

    if (args.mAiIndex >= 0) {
        math_set_seed(args.mSeed >= 0 ? (uint32_t)args.mSeed : 0u);
    }
    std::vector<std::string> ai_lines;
    const long steps = shotsim_run_round(&round, rules, args.mThrows, args.mAiIndex,
                                         args.mAiThrows >= 0 ? args.mAiThrows : 1, &ai_lines, &error);
    if (steps < 0) {
        return shotsim_fail("%s", error.c_str());
    }

    SIM_STATE* p_state = &round.mShotSim.mCurrentState;
    sim_state_compute_score(rules, p_state);
    if (!shot_simulator_save_state(&round.mShotSim, out_path.c_str())) {
        return shotsim_fail("cannot write %s", args.mOut.c_str());
    }

    for (const std::string& line : ai_lines) {
        fputs(line.c_str(), stdout);
    }
    printf("steps %ld\n", steps);
    const int count = sim_state_num_pucks(p_state);
    for (int ii = 0; ii < count; ii++) {
        const SIM_PUCK* p_puck = &p_state->Puck[ii];
        const int team = team_is_valid(p_puck->Team) ? p_puck->Team : TEAM_LEFT;
        printf("puck %d team %s state %s %f %f %f %d\n", ii, team_name(team),
               sim_puck_state_name(p_puck->State), (double)p_puck->Pose.mPos.mX,
               (double)p_puck->Pose.mPos.mY, (double)p_puck->Pose.mPos.mZ, (int)p_puck->mPoints);
    }
    printf("score %d %d %d %d\n", (int)p_state->mRulePoints, (int)p_state->mTeamPoints[TEAM_LEFT],
           (int)p_state->mTeamPoints[TEAM_RIGHT], (int)p_state->mScore);
    return 0;
}
