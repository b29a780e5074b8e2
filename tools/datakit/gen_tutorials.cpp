// Generator "tutorials": the attract loop's three tutorial files
// ("tutorials/basic.og", "offense.og", "defense.og") and the shot files they
// replay ("tutorials/shots/*.og"). Every shot is simulated here: the pucks
// already on the table are thrown and stepped to rest with the game's own
// simulation, then the shot the tutorial explains is saved as it leaves the
// hand, so the replay shows what the text says (a puck in the three zone, a
// puck over the end, a hanger, a knock-off, a guard).
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/shot_simulator.h"
#include "sim/sim_motion.h"
#include "sim/sim_puck.h"
#include "sim/sim_state.h"
#include "sim/team.h"
#include "tools/datakit/datakit.h"

// Builds tutorial scripts together with the shots they replay. For each page, tutorial_write_file
// has tutorial_write_shot play the page's throws in order on one simulator, and then appends the
// page's text, cameras and timing to the script. All throws but the last are stepped to rest, so
// each later puck meets the table as the earlier ones left it. The limit here bounds that
// stepping, so a throw that never settles ends as an error instead of an endless loop.
enum { TUTORIAL_STEP_LIMIT = 20000 };

// Filled by position, so the field order matters: { 0.05f, 2.1f, 0.0f, R } is a start 0.05 off the
// middle, a speed of 2.1 along the table, no sideways speed, and the right team. Note that mVz
// comes before mVx.
struct TutorialThrow {
    float mX, mVz, mVx;  // from z = TUTORIAL_THROW_Z
    int mTeam;
};
// The speeds in the page tables are positive, so the pucks travel from here towards greater z.
#define TUTORIAL_THROW_Z (-3.0f)
// The same rules value goes to the shot defaults, the simulator's setup and each step, so that all
// three agree.
#define TUTORIAL_RULES 3  // Professional

// Throws one puck into the state and steps the table to rest.
static bool tutorial_throw(SHOT_SIMULATOR* p_sim, const TutorialThrow& t, bool b_step)
{
    SIM_STATE* p_state = &p_sim->mCurrentState;
    // The next free slot is the current count, since pucks are only ever added at the end here. A
    // full table makes the throw fail.
    const int slot = sim_state_num_pucks(p_state);
    if (slot >= MAX_NUM_PUCKS) return false;
    SIM_PUCK* p_puck = &p_state->Puck[slot];
    sim_puck_set_defaults(p_puck);
    p_puck->Id = slot;
    p_puck->Team = t.mTeam;
    // The fourth component is 1 for a position and 0 for a velocity. The puck starts at the height
    // of the table that is in the state.
    const Vec4 pos = { t.mX, p_state->Table.Height, TUTORIAL_THROW_Z, 1.0f };
    const Vec4 vel = { t.mVx, 0.0f, t.mVz, 0.0f };
    sim_puck_launch(p_puck, &pos, &vel);
    p_state->mNumPucks = slot + 1;
    // The last throw stops here: its puck is launched and counted but has not moved yet, which is
    // the state the shot file needs.
    if (!b_step) return true;
    // The state handed over is the simulator's own current one, now with the new puck, so the run
    // goes on from the table the earlier throws left. This must follow the count update above.
    shot_simulator_set_initial_state(p_sim, p_state);
    p_sim->mStage = SHOT_RUNNING;
    for (int step = 0; step < TUTORIAL_STEP_LIMIT; step++) {
        shot_simulator_step(TUTORIAL_RULES, p_sim, SHOT_STEP, nullptr, nullptr, nullptr);
        // Tested after the step, so a fresh puck is moved at least once before the table can count
        // as resting.
        if (shot_simulator_is_at_rest(p_sim)) return true;
    }
    fprintf(stderr, "datakit: tutorial throw did not come to rest\n");
    return false;
}

// The earlier throws stepped to rest, then the last throw saved as it
// leaves the hand.
static bool tutorial_write_shot(DatakitContext* p_ctx, const char* p_relative, const std::vector<TutorialThrow>& throws)
{
    SHOT shot;
    shot_set_defaults(&shot, TUTORIAL_RULES);
    SHOT_SIMULATOR sim;
    shot_simulator_init(TUTORIAL_RULES, &sim);
    shot_simulator_set_initial_state(&sim, &shot.SimState);
    // With three throws, 0 and 1 are stepped to rest and 2 is only launched. A page with one throw
    // is therefore saved without any stepping.
    for (size_t ii = 0; ii < throws.size(); ii++)
        if (!tutorial_throw(&sim, throws[ii], ii + 1 < throws.size())) return false;
    std::string path = datakit_output_path(p_ctx, p_relative);
    if (path.empty()) return false;
    const int32_t colors[2] = { RED, BLUE };
    const int32_t decals[2] = { DECAL_0, DECAL_0 };
    if (!shot_simulator_save_shot(&sim.mCurrentState, colors, decals, path.c_str())) {
        fprintf(stderr, "datakit: cannot write %s\n", path.c_str());
        return false;
    }
    // The shot is saved by the simulator's own writer and not through datakit_write_file, so the
    // file is counted here, and only once the save has succeeded.
    p_ctx->mFilesWritten++;
    return true;
}

// Filled by position in the tables below, so a field added in the middle shifts the values of
// every page. The strings are not copied; they point to literals.
struct TutorialPage {
    const char* mpShot;   // under "tutorials/shots/"
    const char* mpTitle;
    const char* mpText;
    const char* mpHint;   // the page's own screen text, lower on the screen
    std::vector<TutorialThrow> mThrows;
    float mViewShotPause;
    bool mbOverview;      // after the shot, look down on the whole far end
};

static std::string tutorial_camera(const char* p_name, float target_z, float pitch_deg, float dist)
{
    // The longest block written here takes a little over 200 characters. snprintf cuts off what
    // does not fit, so a longer name or another member needs a larger buffer. Pitch and yaw are
    // given in degrees here, without conversion.
    char text[256];
    snprintf(text, sizeof text,
             "    PUCK_CAMERA %s {\n        STRING Mode = \"FOLLOW_RPY\";\n        VECTOR TargetOffset = 0 0.0508 %g;\n"
             "        FLOAT EyePitch = %g;\n        FLOAT EyeYaw = 180;\n        FLOAT EyeDist = %g;\n    }\n",
             p_name, (double)target_z, (double)pitch_deg, (double)dist);
    return text;
}

static bool tutorial_write_file(DatakitContext* p_ctx, const char* p_file, const char* p_heading,
                                const std::vector<TutorialPage>& pages)
{
    bool b_ok = true;
    std::string text = "// Tutorial replays shown by the attract loop (written by the data kit).\n\n";
    text += "TEXT_ELEMENT Heading {\n    FONT Look { STRING Font = \"KOZUKA24\"; STRING Color = \"FFFF00FF\";"
            " STRING Justify = \"CENTER\"; VECTOR Pos = 320 90 0; }\n    STRING Text = \"";
    // Headings and page strings are placed between the quotes as they are, so they must not
    // contain a double quote themselves.
    text += p_heading;
    text += "\";\n}\n\n";
    int index = 0;
    for (const TutorialPage& page : pages) {
        // This path is relative to the data root, as the writer takes it. The script names the
        // same file with "data/" in front.
        std::string shot = std::string("tutorials/shots/") + page.mpShot;
        // A shot that fails does not stop the loop; the page is still written and the failure
        // shows in the result.
        b_ok = tutorial_write_shot(p_ctx, shot.c_str(), page.mThrows) && b_ok;
        char name[32];
        // Numbering starts at Page1 and begins anew in each file.
        snprintf(name, sizeof name, "Page%d", ++index);
        text += std::string("TUTORIAL ") + name + " {\n";
        text += "    STRING ShotFilename = \"data/" + shot + "\";\n";
        text += std::string("    STRING Title = \"") + page.mpTitle + "\";\n";
        text += std::string("    STRING Text = \"") + page.mpText + "\";\n";
        text += tutorial_camera("SetupCamera", 0.0f, 18.0f, 1.5f);
        text += tutorial_camera("ShotCamera", 0.0f, 20.0f, 1.6f);
        // The overview camera aims at z -0.6 from a pitch of 45 degrees, the other one at -0.8
        // from a flatter 25 degrees and slightly farther away.
        text += page.mbOverview ? tutorial_camera("PostShotCamera", -0.6f, 45.0f, 2.0f)
                                : tutorial_camera("PostShotCamera", -0.8f, 25.0f, 2.2f);
        char timing[160];
        // ViewShotPause is the only timing a page sets.
        snprintf(timing, sizeof timing, "    GAME_TIMING Timing {\n        FLOAT ViewShotPause = %g;\n    }\n",
                 (double)page.mViewShotPause);
        text += timing;
        text += "    TEXT_ELEMENT Hint {\n        FONT Look { STRING Font = \"KOZUKA17\"; STRING Color = \"FFFFFFFF\";"
                " STRING Justify = \"CENTER\"; VECTOR Pos = 320 60 0; }\n        STRING Text = \"";
        text += page.mpHint;
        text += "\";\n    }\n}\n\n";
    }
    return datakit_write_file(p_ctx, p_file, text.data(), text.size()) && b_ok;
}

static bool datakit_generate_tutorials(DatakitContext* p_ctx)
{
    const int L = TEAM_LEFT, R = TEAM_RIGHT;
    // The code checks that the earlier throws come to rest, not where they stop. After a change to
    // the simulation or to a speed, compare the replay with the page's words.
    bool b_ok = tutorial_write_file(
        p_ctx, "tutorials/basic.og", "HOW TO PLAY",
        {
            { "basic_score.og", "Slide your puck", "Roll the trackball forward to throw.",
              "A puck in the far zone scores 3 points.", { { 0.0f, 2.2f, 0.0f, L } }, 3.0f, true },
            { "basic_long.og", "Not too hard!", "A puck over the end scores nothing.",
              "The far end is the place to be, not the floor.",
              { { 0.0f, 2.3f, 0.0f, L } }, 2.5f, true },
            { "basic_short.og", "Every zone counts", "The nearer zones score 1 and 2 points.",
              "The farthest puck wins the round.",
              { { 0.0f, 2.2f, 0.0f, L }, { 0.05f, 2.1f, 0.0f, R } }, 3.0f, true },
        });
    // In the knock-off page the right team's puck is played out at 2.2, then the left team's
    // leaves at 2.6 on the same line x = 0. The bump page uses a last throw of 2.22, so the
    // contact is gentler.
    b_ok = tutorial_write_file(
               p_ctx, "tutorials/offense.og", "OFFENSE",
               {
                   { "offense_knock.og", "Knock them off", "Hit the other puck hard to knock it off.",
                     "Only the side with the farthest puck scores.",
                     { { 0.0f, 2.2f, 0.0f, R }, { 0.0f, 2.6f, 0.0f, L } }, 3.0f, true },
                   { "offense_bump.og", "Bump up your score", "A gentle tap moves your puck deeper.",
                     "Push it on, but not over the end.",
                     { { 0.0f, 2.1f, 0.0f, L }, { 0.0f, 2.05f, 0.0f, R }, { 0.0f, 2.22f, 0.0f, L } }, 3.0f, true },
               }) &&
           b_ok;
    // The guard is the slower last throw, 1.9 against 2.2 on the same line, so it is meant to stop
    // short of the first puck.
    b_ok = tutorial_write_file(
               p_ctx, "tutorials/defense.og", "DEFENSE",
               {
                   { "defense_guard.og", "Guard your lead", "A short puck in front of yours blocks.",
                     "Your opponent must get around it.",
                     { { 0.0f, 2.2f, 0.0f, L }, { 0.1f, 2.3f, 0.0f, R }, { 0.0f, 1.9f, 0.0f, L } }, 3.0f, true },
                   { "defense_last.og", "Save your last puck", "The last puck of a round has the final say.",
                     "Use it to knock off the puck that beats yours.",
                     { { 0.0f, 2.2f, 0.0f, R }, { 0.15f, 2.15f, 0.0f, L }, { 0.0f, 2.6f, 0.0f, L } }, 3.0f, true },
               }) &&
           b_ok;
    return b_ok;
}

DATAKIT_GENERATOR(tutorials, datakit_generate_tutorials);
