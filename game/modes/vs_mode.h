// The versus game: one game between two sides on one table (a player against
// a computer opponent, two players on this cabinet, or a player on another
// cabinet), its results, the ladder of computer opponents and the rematch.
//
// A game is rounds of eight pucks thrown in turn; after each round its
// points go to the side that scored (under Bumper each side adds its own),
// and the game ends when a side has reached the points to win and is ahead.
// The round, turn and scoring functions work on any GameModeState, so the
// computer-played attract game shares them. Main thread only.
#pragma once

#include <cstdint>

#include "graphics/screen/mode_def.h"
#include "sim/player_data.h"

struct GameModeState;
struct ROUND;
struct SHOT_SIMULATOR;

enum {
    VS_ROW_LOADING = 0,
    VS_ROW_ROUND_OPENING = 1,
    VS_ROW_NEXT_SHOT = 2,
    VS_ROW_RESULTS = 3,
    VS_ROW_NEXT_CHALLENGER = 4,
    VS_ROW_REMATCH = 5,
    VS_NUM_ROWS = 6,
    VS_NUM_PUCKS = 8,
    VS_STATE_ID = 6,
    VS_LAST_OPPONENT = 7,
};

#define VS_FOV 0.6981317f                 // 40 degrees
#define VS_CONTINUE_SECONDS 15.0f
#define VS_NEXT_CHALLENGER_SECONDS 3.0f
#define VS_REMATCH_SECONDS 15.0f
#define VS_REMATCH_RESERVE 30.0f
#define VS_REACTION_THRESHOLD 1000
#define VS_BOUNCE_TEXT "You must BOUNCE the puck off the rails in order to score."
#define VS_NOT_ZERO_TEXT "Some pucks were not used because your score did not subtract to an exact score of zero."

// Written by whoever starts a versus game, before it enters vs_mode_def.
extern GAME_INIT g_vs_game_init;
// Set when a remote match starts while this mode runs: the exit leaves the
// player records alone.
extern uint8_t g_vs_leaving_for_remote;

// Rows: 0 loading screen, 1 round opening, 2 next shot, 3 results,
// 4 next challenger, 5 rematch offer.
extern ModeDef vs_mode_def;

void vs_enter(void);
void vs_exit(void);
// Row 1 (the round opening) and row 2 (every further shot).
void vs_round_init(void);
void vs_round_start(void);
void vs_shot_setup(void);
void vs_round_main(float dt);
void vs_round_draw(void);

// Once per thrown shot after it came to rest: the round's points, the
// players' statistics, the shot records and the game's best shots.
void vs_evaluate_shot(GameModeState* p_gm);
// Adds a finished round to the totals (once) and decides who throws first
// in the next round; a round without a winner reverses the order and sets
// the round's tie flag.
void vs_score_round(GameModeState* p_gm, ROUND* p_round);
// True while the game goes on; false once a side has reached the goal and
// is ahead (equal totals at or above the goal play another round). A win
// that leaves no computer beaten clears g_game_paid_start (the ladder flag).
bool vs_check_match_winner(GameModeState* p_gm);
// The remote opponent's chat line in the ticker (remote play).
void vs_show_remote_message(void);

// Rows 3, 4 and 5.
void vs_results_init(void);
void vs_results_main(float dt);
void vs_results_draw(void);
// What follows the results replay: after a win over the computer the next
// opponent (row 4), or after the last one the ladder entry and the
// congratulations screen; otherwise the rematch offer (row 5).
void vs_results_finish(void);
void vs_next_challenger_init(void);
void vs_next_challenger_main(float dt);
void vs_next_challenger_draw(void);
void vs_rematch_init(void);
void vs_rematch_main(float dt);
void vs_rematch_draw(void);
void vs_rematch_exit(void);
// The rematch question's items: "Start" (a continue when it can be paid,
// else the error sound) and "Cancel" (the game-over screen).
void vs_rematch_start(void);
void vs_rematch_cancel(void);
// The entry in the strongest opponent's list for beating every opponent.
void vs_add_ladder_high_score(GameModeState* p_gm, SHOT_SIMULATOR* p_sim);

// ---- small rules (also for the attract game and tests) ----

// The number shown for a side's total: on Lucky 13 the points still needed
// (goal minus total), otherwise the total.
int32_t vs_shown_total(int rules, int32_t goal, int32_t total);
// The side that throws last in a round whose first shooter is given.
int vs_hammer_team(int first_shooter);
// The winner of a finished game: the left side when its total is higher.
int vs_winner(const GameModeState* p_gm);
// The side colour for a computer opponent on the right: its colour, or its
// alternate colour when the left side has that colour.
int32_t vs_opponent_color(int opponent, int32_t left_color);
// Puts the computer opponent (0-7) into the set-up's right side and the
// right player record, with its colour and decal.
void vs_setup_computer_right(GAME_INIT* p_init, int opponent);

// The continue prompt, once per play tick: what it did.
enum { VS_CONTINUE_NONE = 0, VS_CONTINUE_WAITING, VS_CONTINUE_CHARGED, VS_CONTINUE_GAME_OVER };
int vs_continue_tick(float dt, bool b_select_pressed);
// The prompt's state (the draw, tests).
bool vs_continue_active(void);
float vs_continue_seconds(void);
// A coin while the prompt shows restarts its time (the draw calls this).
void vs_continue_check_credit(void);
// Clears the mode's own state (entering the mode; tests).
void vs_reset_state(void);
// The next-challenger screen's time left.
float vs_next_challenger_seconds(void);
// The rematch offer's credit mark.
float vs_rematch_credit_mark(void);
