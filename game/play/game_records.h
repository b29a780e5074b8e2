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
