// The practice mode: the one-player game. One round of eight pucks, all
// thrown by the left side, on one table under that table's rules, then a
// results screen that replays the last shot while it shows the score and
// the place the score took in the table's high-score list. The same mode
// plays the tournament game (play type 2): no credit is charged and the
// score goes to the competition instead. It leaves for the game-over screen
// after a practice game or after a minute without input, and for the
// attract loop after a tournament game.
#pragma once

#include <cstdint>

#include "sim/round_manager.h"
#include "sim/sim_state.h"

struct ModeDef;
struct PuckHandler;
struct GameVisuals;

enum {
    SOLO_ROW_LOADING = 0,
    SOLO_ROW_FIRST_SHOT = 1,
    SOLO_ROW_NEXT_SHOT = 2,
    SOLO_ROW_RESULTS = 3,
    SOLO_ROW_TOURNAMENT_RESULTS = 4,
    SOLO_NUM_ROWS = 5,
    SOLO_NUM_PUCKS = 8,
    SOLO_STATE_ID = 6,
    SOLO_RANK_TEXT_SIZE = 16,
    SOLO_GAUGE_TICKS = 12,
    SOLO_NAMED_PLACES = 10,  // a high score this high asks an unnamed player's name
};

#define SOLO_FOV 0.6981317f           // 40 degrees
#define SOLO_IDLE_EXIT_SECONDS 60.0f
#define SOLO_IDLE_COUNTDOWN_FROM 10.99f
#define SOLO_BOUNCE_TEXT "You must BOUNCE the puck off the rails in order to score."
#define SOLO_NOT_ZERO_TEXT "Some pucks were not used because your score did not subtract to an exact score of zero."

extern ModeDef solo_mode_def;
// The rule set of a practice or tournament game (RULES 0-4).
extern int32_t g_practice_table_type;

void solo_enter(void);
void solo_exit(void);
void solo_new_game(void);
void solo_round_init(void);
void solo_round_main(float dt);
void solo_round_draw(void);
void solo_results_init(void);
void solo_results_main(float dt);
void solo_results_draw(void);
void solo_tournament_results_draw(void);
void solo_enter_high_score(SHOT_SIMULATOR* p_sim);
void solo_submit_tournament_score(SHOT_SIMULATOR* p_sim);
// The place (0 the top) as an ordinal ("1st", "2nd", "11th" ...), in a
// buffer that the next call overwrites.
const char* solo_rank_suffix(int32_t place);

// The flick gauge's zones: twelve (low, high) pairs per rule set, and the
// colour of each tick.
struct SoloGaugeZone {
    float mLow, mHigh;
    float mRed, mGreen, mBlue;
};
extern const SoloGaugeZone practice_gauge_zones[5][SOLO_GAUGE_TICKS];

// Whether a resting puck lies in the hanger zone of the rule set.
bool solo_puck_is_hanger(int rules, const SIM_PUCK* p_puck);
// The score the screens show for the rule points: the points-per-game
// setting minus them on Lucky 13, the points themselves on the other
// tables; false (nothing shown) for an unknown rule set.
bool solo_shown_score(int rules, int32_t points, int32_t* p_shown);
// One drawn frame's step of the shown points toward the target.
int32_t solo_step_toward(int32_t shown, int32_t target);
// The idle countdown: true when it shows, with the minutes and seconds.
bool solo_idle_countdown(float idle_seconds, int32_t* p_minutes, int32_t* p_seconds);
// A game screen's idle exit, once a drawn frame: a button or swipe at this
// latch, or any press or trackball motion the controls saw since the last
// frame (*p_seen_activity, their count), restarts *p_idle_seconds;
// otherwise the countdown shows, and at SOLO_IDLE_EXIT_SECONDS the game
// ends with the game-over screen.
void solo_idle_exit(float* p_idle_seconds, uint32_t* p_seen_activity);

// The mode's state (tests and the draw).
ROUND* solo_get_round(void);
GameVisuals* solo_get_visuals(void);
float solo_get_idle_seconds(void);
void solo_set_idle_seconds(float seconds);
int32_t solo_get_shown_points(void);
int32_t solo_get_final_score(void);
int32_t solo_get_result_place(void);
bool solo_score_entered(void);
