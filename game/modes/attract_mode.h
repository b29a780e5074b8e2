// The attract loop: the screens that run whenever nobody plays, and the
// requests of the play modes for its next entry.
//
// Nine screens follow each other for fixed times (tournament leaderboards,
// high scores with a replay of the best shot, logo, title, warning, the
// online lobby, tips, a tutorial replay, the next table type's scoring),
// then the computer-played versus game (vs_attract_mode_def), then the loop
// starts again. SELECT without enough credit, CAMERA, COMM and MENU skip to
// the next screen; holding MUSIC freezes the current one. Screen times are
// taken on the monotonic clock (foundation/mono_clock.h) with unsigned
// differences, so neither setting the wall clock nor a wrap freezes or skips
// a screen. Main thread only.
#pragma once

#include <cstdint>

struct ModeDef;

enum {
    ATTRACT_NUM_SCREENS = 9,
    ATTRACT_IDLE_AFTER_MSEC = 300000,   // the updater sees the cabinet idle after 5 minutes
    ATTRACT_LOBBY_REQUEST_MSEC = 2000,  // the lobby is asked for at most this often
    ATTRACT_BOARD_RECENT_SECONDS = 604800,
    ATTRACT_NUM_TUTORIAL_FILES = 4,
};

extern ModeDef attract_mode_def;
// Milliseconds of each screen, in row order.
extern const uint32_t ATTRACT_DURATIONS[ATTRACT_NUM_SCREENS];
// The table type of the score-background screen and of the attract game.
extern int32_t g_attract_table_type;

void attract_startup(void);
bool attract_is_running(void);
void attract_enter(void);
void attract_exit(void);

// The screen timer and the skip buttons (the first step of every screen's
// update).
void attract_tick(float dt);
// The updater's two activity bytes: in use while a game can be played and
// the attract loop has run at most 5 minutes, else idle.
void attract_update_idle_flags(void);

// The next attract entry opens on the high-score screen of list `list`.
void attract_request_high_scores(int32_t list);
// The next attract entry shows tournament board `index`.
void attract_set_board(int32_t index);
// What was requested (the attract loop reads and clears it).
bool attract_high_scores_requested(int32_t* p_list);

// ---- rules, for the screens and for tests ----

// The screen counter (the row shown, or 9 once the attract game is next).
int32_t attract_get_screen_index(void);
// The current screen is over: more than `duration` ms since `start`
// (unsigned difference, so a wrapped clock still counts forward).
bool attract_screen_is_over(uint64_t now_msec, uint64_t start_msec, uint32_t duration_msec);
// In use for the updater: a game can be played and at most 5 minutes of attract.
bool attract_idle_in_use(bool b_can_play, uint64_t attract_msec);
// Time for another lobby request: none asked yet, or 2 s since the last.
bool attract_lobby_request_due(bool b_asked, uint64_t now_msec, uint64_t last_msec);
// Beginner, Pyramid and Professional go to Bumper, Bumper to Lucky 13,
// Lucky 13 to Beginner; anything else stays.
int32_t attract_next_table_type(int32_t table_type);
// "basic.og", "offense.og", "basic.og", "defense.og" for positions 0-3 (mod 4).
const char* attract_tutorial_file_name(int32_t position);
// A leaderboard is recent until 7 days after its stop time.
bool attract_board_is_recent(uint32_t stop_time, uint32_t now);
// From `from`, `step` (+1 or -1) at a time with wrapping, the next board
// whose flag is set; `from` itself when none is (count 0 gives 0).
uint32_t attract_board_step(const bool* p_recent, int32_t count, uint32_t from, int32_t step);
// The high-score list after `list` (0-5, back to 0 after 5).
int32_t attract_next_high_score_list(int32_t list);
