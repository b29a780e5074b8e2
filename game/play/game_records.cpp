// The play modes' shot files (best, worst and recent shots) and the six
// high-score lists.
#include "game/play/game_records.h"

#include "foundation/lib_file.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "game/app/main.h"
#include "sim/player_data.h"
#include "sim/shot_simulator.h"

// Keeps the best and worst shots and the high-score lists in memory and saves a list to its file
// when it changes. The lists name shot files in a common directory, so before deleting the file of
// a dropped score the code looks for the name in all of them. Shot records can also be pruned when
// their file is gone. Loading has to come before the first addition, because adding saves the list
// in memory over its file.
SHOT_RECORD_LIST g_best_shots;
SHOT_RECORD_LIST g_worst_shots;

static HIGH_SCORE_LIST sHighScores[GAME_NUM_HIGH_SCORE_LISTS];
// The same index selects the list in sHighScores and its path here, so the two orders must stay in
// step; index 0 goes with var/hs/lucky13.og.
static const char* const skHighScoreFiles[GAME_NUM_HIGH_SCORE_LISTS] = {
    "var/hs/lucky13.og", "var/hs/bumper.og", "var/hs/pyramid.og",
    "var/hs/pro.og",     "var/hs/beginner.og", "var/hs/vastrel.og",
};

static void game_load_shot_record_list(SHOT_RECORD_LIST* p_list, const char* p_path)
{
    // A list that cannot be loaded becomes an empty one and is written out at once, so that the
    // file exists for the next load.
    if (!shot_record_list_load(p_list, p_path)) {
        shot_record_list_clear(p_list);
        shot_record_list_save(p_list, p_path);
    }
}

void game_load_shot_records(void)
{
    game_load_shot_record_list(&g_best_shots, GAME_BEST_SHOTS_FILE);
    game_load_shot_record_list(&g_worst_shots, GAME_WORST_SHOTS_FILE);
}

// Builds the record first and offers it to the list; the shot itself is written only if the record
// gets a place. A positive shot_value competes among the best shots and a negative one among the
// worst, so -20 goes to g_worst_shots.
void game_save_best_worst_shot(const SHOT_SIMULATOR* p_sim, int shot_value, const int32_t colors[2],
                               const int32_t decals[2], int team)
{
    ASSERT_OR_RETURN(p_sim != NULL);
    if (shot_value == 0) {
        return;
    }
    // The team only decides whose name goes into the record, so a bad one falls back to the left
    // side and the shot is still kept.
    if (!team_is_valid(team)) {
        team = TEAM_LEFT;
    }
    const int32_t now = (int32_t)time(NULL);
    SHOT_RECORD record;
    memset(&record, 0, sizeof record);
    snprintf(record.Name, sizeof record.Name, "%s", player_data_get_name_or_location(&g_player_data[team]));
    // The file name is needed before the insertion because the list stores it as part of the
    // record.
    if (!game_make_unique_shot_filename(record.ShotFilename, sizeof record.ShotFilename, now)) {
        debug_logf("game_save_best_worst_shot: no free shot file name for %d\n", (int)now);
        return;
    }
    record.TimeStamp = now;
    record.Style = shot_value;
    record.StyleVersion = GAME_SHOT_STYLE_VERSION;
    record.Rules = p_sim->mInitialState.Table.Rules;
    record.mbValid = 1;

    SHOT_RECORD_LIST* p_list = (shot_value > 0) ? &g_best_shots : &g_worst_shots;
    const char* p_list_file = (shot_value > 0) ? GAME_BEST_SHOTS_FILE : GAME_WORST_SHOTS_FILE;
    // A negative result means that the record got no place, and nothing has been written to disk
    // yet.
    if (shot_record_list_insert(p_list, &record) < 0) {
        return;
    }
    // sizeof the directory string includes its terminator, so the directory and a name of full
    // size fit together.
    char path[GAME_SHOT_FILENAME_SIZE + sizeof GAME_SHOTS_DIR];
    snprintf(path, sizeof path, "%s%s", GAME_SHOTS_DIR, record.ShotFilename);
    // The shot goes to disk before the list that names it. An interruption between the two leaves
    // an unlisted file, not a record without its shot.
    shot_simulator_save_shot(&p_sim->mInitialState, colors, decals, path);
    shot_record_list_save(p_list, p_list_file);
}

void game_save_recent_shot(const SHOT_SIMULATOR* p_sim, const int32_t colors[2], const int32_t decals[2])
{
    ASSERT_OR_RETURN(p_sim != NULL);
    // The initial state holds the thrown puck too: the file is numbered by
    // the pucks before it (0-7), so each of the eight throws keeps its own.
    int number = sim_state_num_pucks(&p_sim->mInitialState) - 1;
    // A state without pucks would give -1; it shares number 0 with a state of one puck.
    if (number < 0) {
        number = 0;
    }
    char path[64];
    snprintf(path, sizeof path, GAME_RECENT_SHOT_FORMAT, number);
    shot_simulator_save_shot(&p_sim->mInitialState, colors, decals, path);
}

static bool game_high_score_index_ok(int list_index)
{
    return list_index >= 0 && list_index < GAME_NUM_HIGH_SCORE_LISTS;
}

// Whether a list or a shot record other than the dropped entries names the
// shot file (a file named twice, by hand or by an old game, stays).
static bool game_shot_file_in_use(const char* p_name)
{
    for (int ii = 0; ii < GAME_NUM_HIGH_SCORE_LISTS; ii++) {
        for (const HIGH_SCORE* p = sHighScores[ii].mpScores; p != NULL; p = p->mpNext) {
            if (strcmp(p->ShotFilename, p_name) == 0) {
                return true;
            }
        }
    }
    const SHOT_RECORD_LIST* lists[] = { &g_best_shots, &g_worst_shots };
    for (const SHOT_RECORD_LIST* p_list : lists) {
        // Bounded by the array size as well as the stored count, so a count that is too large
        // cannot lead past Records.
        for (int ii = 0; ii < p_list->NumRecords && ii < SHOT_RECORD_LIST_MAX; ii++) {
            if (strcmp(p_list->Records[ii].ShotFilename, p_name) == 0) {
                return true;
            }
        }
    }
    return false;
}

// Frees the entries that dropped out of a list and deletes their shot files.
// Returns how many there were.
static int game_free_dropped_high_scores(HIGH_SCORE* p_dropped)
{
    int count = 0;
    while (p_dropped != NULL) {
        // The link has to be read before MEM_FREE releases the entry that holds it.
        HIGH_SCORE* p_next = p_dropped->mpNext;
        // The dropped entries must already be out of their list, or the search would find their
        // own names and keep every file. An empty name is skipped because the path would then be
        // the directory itself.
        if (p_dropped->ShotFilename[0] != '\0' && !game_shot_file_in_use(p_dropped->ShotFilename)) {
            char path[GAME_SHOT_FILENAME_SIZE + sizeof GAME_SHOTS_DIR];
            snprintf(path, sizeof path, "%s%s", GAME_SHOTS_DIR, p_dropped->ShotFilename);
            unlink(path);
        }
        MEM_FREE(p_dropped);
        p_dropped = p_next;
        count++;
    }
    return count;
}

void game_load_high_scores(void)
{
    // All lists are loaded before the first is trimmed, because trimming deletes shot files that
    // no list names. Done in one loop, it could delete a file that a list not loaded yet still
    // refers to. The best and worst shots are searched too, so game_load_shot_records should run
    // first.
    for (int ii = 0; ii < GAME_NUM_HIGH_SCORE_LISTS; ii++) {
        high_score_list_free(&sHighScores[ii]);
        high_score_list_load(&sHighScores[ii], skHighScoreFiles[ii]);
    }
    // Lists kept by older games had no bound: what is past it goes now, and
    // the shorter list is saved.
    for (int ii = 0; ii < GAME_NUM_HIGH_SCORE_LISTS; ii++) {
        HIGH_SCORE* p_dropped = high_score_list_trim(&sHighScores[ii], HIGH_SCORE_LIST_MAX_ENTRIES);
        if (p_dropped != NULL) {
            const int count = game_free_dropped_high_scores(p_dropped);
            debug_logf("game_load_high_scores: %s kept its top %d entries, %d dropped\n", skHighScoreFiles[ii],
                       (int)HIGH_SCORE_LIST_MAX_ENTRIES, count);
            high_score_list_save(&sHighScores[ii], skHighScoreFiles[ii]);
        }
    }
}

HIGH_SCORE_LIST* game_get_high_scores(int list_index)
{
    ASSERT(game_high_score_index_ok(list_index));
    // The test is repeated so that a bad index gives NULL even where ASSERT lets execution
    // continue.
    return game_high_score_index_ok(list_index) ? &sHighScores[list_index] : NULL;
}

const char* game_high_score_file(int list_index)
{
    return game_high_score_index_ok(list_index) ? skHighScoreFiles[list_index] : "";
}

int game_add_high_score(HIGH_SCORE* p_score, int list_index)
{
    ASSERT(p_score != NULL);
    ASSERT(game_high_score_index_ok(list_index));
    if (p_score == NULL || !game_high_score_index_ok(list_index)) {
        return -1;
    }
    HIGH_SCORE_LIST* p_list = &sHighScores[list_index];
    // The place is determined before the trim, so it can belong to an entry that the trim then
    // drops and frees. For that reason callers should not rely on p_score after this call.
    const int place = high_score_list_add(p_list, p_score);
    game_free_dropped_high_scores(high_score_list_trim(p_list, HIGH_SCORE_LIST_MAX_ENTRIES));
    // Saved after the trim, so the file holds no entry whose shot file was just deleted.
    high_score_list_save(p_list, skHighScoreFiles[list_index]);
    return place;
}

void game_clear_high_scores(int list_index)
{
    ASSERT(game_high_score_index_ok(list_index));
    if (!game_high_score_index_ok(list_index)) {
        return;
    }
    HIGH_SCORE_LIST* p_list = &sHighScores[list_index];
    high_score_list_free(p_list);
    high_score_list_save(p_list, skHighScoreFiles[list_index]);
}

void game_forget_high_score_shot(int list_index, const char* p_shot_filename)
{
    ASSERT_OR_RETURN(game_high_score_index_ok(list_index));
    ASSERT_OR_RETURN(p_shot_filename != NULL);
    bool b_changed = false;
    // The search goes on after a match, since several entries may name the same file.
    // p_shot_filename must not point into an entry of this list: clearing that entry would empty
    // the name being searched for.
    for (HIGH_SCORE* p = sHighScores[list_index].mpScores; p != NULL; p = p->mpNext) {
        if (p->ShotFilename[0] != '\0' && strcmp(p->ShotFilename, p_shot_filename) == 0) {
            p->ShotFilename[0] = '\0';
            b_changed = true;
        }
    }
    if (b_changed) {
        debug_logf("game_forget_high_score_shot: %s dropped from %s, the entries are kept\n", p_shot_filename,
                   skHighScoreFiles[list_index]);
        high_score_list_save(&sHighScores[list_index], skHighScoreFiles[list_index]);
    }
}

static bool game_shot_file_exists(const char* p_name)
{
    // A name that is not plain is never joined to the directory; it counts as missing, so its
    // record is pruned.
    if (!game_shot_name_is_plain(p_name)) {
        return false;
    }
    char path[GAME_SHOT_FILENAME_SIZE + sizeof GAME_SHOTS_DIR];
    snprintf(path, sizeof path, "%s%s", GAME_SHOTS_DIR, p_name);
    struct stat info;
    // A directory or other special file under that name counts as missing too.
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

static void game_prune_shot_record_list(SHOT_RECORD_LIST* p_list, const char* p_path)
{
    bool b_changed = false;
    // Records are only marked here and removed together afterwards, so the indices do not shift
    // during the walk.
    for (int ii = 0; ii < p_list->NumRecords && ii < SHOT_RECORD_LIST_MAX; ii++) {
        if (!game_shot_file_exists(p_list->Records[ii].ShotFilename)) {
            p_list->Records[ii].mbValid = 0;
            b_changed = true;
        }
    }
    // A list with nothing missing is not written again.
    if (b_changed) {
        shot_record_list_remove_invalid(p_list);
        shot_record_list_save(p_list, p_path);
    }
}

void game_prune_shot_records(void)
{
    game_prune_shot_record_list(&g_best_shots, GAME_BEST_SHOTS_FILE);
    game_prune_shot_record_list(&g_worst_shots, GAME_WORST_SHOTS_FILE);
}

void game_clear_all_records(void)
{
    // The files go first and the empty lists are saved afterwards. The high-score files themselves
    // lie in var/hs and end in .og, so the other order would delete the lists just written.
    file_remove_matching("var/shots", "", ".og");
    file_remove_matching("var/hs", "", ".og");
    for (int ii = 0; ii < GAME_NUM_HIGH_SCORE_LISTS; ii++) {
        game_clear_high_scores(ii);
    }
    shot_record_list_clear(&g_best_shots);
    shot_record_list_clear(&g_worst_shots);
    shot_record_list_save(&g_best_shots, GAME_BEST_SHOTS_FILE);
    shot_record_list_save(&g_worst_shots, GAME_WORST_SHOTS_FILE);
    debug_logf("game_clear_all_records: high scores and shot records cleared\n");
}

bool game_rename_high_score(int list_index, int32_t time_stamp, int32_t score, const char* p_name)
{
    ASSERT_OR_RETURN(game_high_score_index_ok(list_index), false);
    ASSERT_OR_RETURN(p_name != NULL, false);
    for (HIGH_SCORE* p = sHighScores[list_index].mpScores; p != NULL; p = p->mpNext) {
        // Time and score together pick the entry, and the first match is the one renamed. Neither
        // value changes, so the order of the list is not affected.
        if (p->TimeStamp == time_stamp && p->Score == score) {
            snprintf(p->Name, sizeof p->Name, "%s", p_name);
            // The result is that of the save; the new name stays in memory even when writing the
            // file fails.
            return high_score_list_save(&sHighScores[list_index], skHighScoreFiles[list_index]);
        }
    }
    debug_logf("game_rename_high_score: no entry of %d at %d in %s\n", (int)score, (int)time_stamp,
               skHighScoreFiles[list_index]);
    return false;
}
