// The play modes' shot and score files: the best and worst shot records, the
// shot files of recent throws, and the six high-score lists.
#pragma once

#include <cstddef>
#include <cstdint>

#include "records/high_score.h"
#include "records/shot_files.h"
#include "records/shot_record.h"

struct SHOT_SIMULATOR;

#define GAME_BEST_SHOTS_FILE   "var/shots/best.og"
#define GAME_WORST_SHOTS_FILE  "var/shots/worst.og"
#define GAME_RECENT_SHOT_FORMAT "var/shots/recent/shot%d.og"
enum { GAME_SHOT_STYLE_VERSION = 2 };

enum {
    GAME_HS_LUCKY13 = 0,
    GAME_HS_BUMPER,
    GAME_HS_PYRAMID,
    GAME_HS_PRO,
    GAME_HS_BEGINNER,
    GAME_HS_VASTREL,       // games against the strongest computer opponent
    GAME_NUM_HIGH_SCORE_LISTS = 6,
};

extern SHOT_RECORD_LIST g_best_shots;
extern SHOT_RECORD_LIST g_worst_shots;

// Start-up: a list that does not load is cleared and saved again.
void game_load_shot_records(void);
// Offers a shot of value v (not 0) to the best or worst list; when it gets a
// place its shot file and the list are saved.
void game_save_best_worst_shot(const SHOT_SIMULATOR* p_sim, int shot_value, const int32_t colors[2],
                               const int32_t decals[2], int team);
// "var/shots/recent/shot%d.og" numbered by the pucks of the initial state.
void game_save_recent_shot(const SHOT_SIMULATOR* p_sim, const int32_t colors[2], const int32_t decals[2]);

// Loads the six lists; a list longer than HIGH_SCORE_LIST_MAX_ENTRIES (kept
// by an older game) keeps its top entries, the others' shot files are
// deleted and the list is saved.
void game_load_high_scores(void);
HIGH_SCORE_LIST* game_get_high_scores(int list_index);
const char* game_high_score_file(int list_index);
// Adds the entry (the list owns it from then on) and saves the list; an
// entry pushed past HIGH_SCORE_LIST_MAX_ENTRIES (maybe this one) is freed
// and its shot file deleted unless another list or shot record names it.
// Returns the place the entry took (-1 for bad arguments); read it here,
// not from the entry, which may be gone.
int game_add_high_score(HIGH_SCORE* p_score, int list_index);
void game_clear_high_scores(int list_index);
// An entry whose shot file cannot be replayed loses only its shot: the
// entries of the list that name the file keep their place and score, and
// the list is saved. One bad shot file never empties a list.
void game_forget_high_score_shot(int list_index, const char* p_shot_filename);
// The best or worst list without the records whose shot file is missing
// (saved when it changed).
void game_prune_shot_records(void);
// The operator's CLEAR HIGH SCORES and factory resets: deletes every shot
// and list file under "var/shots" and "var/hs", and empties the six
// high-score lists and the best and worst lists in memory too (the emptied
// lists are saved).
void game_clear_all_records(void);
// The entry of the list with the time stamp and score (a game's new entry)
// takes the name (a bounded copy) and the list is saved; false when no such
// entry is in the list (it may have dropped out).
bool game_rename_high_score(int list_index, int32_t time_stamp, int32_t score, const char* p_name);
