// High-score lists: sorted insertion, the data-language file form, saving
// through a synced "~" file and reading with every stored value checked.
#include "records/high_score.h"

#include <cstring>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "foundation/lib_file.h"
#include "foundation/lib_string.h"
#include "foundation/parser.h"
#include "records/list_file.h"
#include "records/shot_files.h"
#include "sim/team.h"

// Keeps high scores as a singly linked chain sorted by score and moves it to and from a
// data-language file. Saving turns the chain into parser variables inside a temporary scope and
// hands them to the list file writer. Loading reads the file into memory, parses it in another
// temporary scope, checks each entry and links it in. The header's count and each entry's place
// are derived from the links, so code that relinks entries must bring both up to date. Play and
// file reading use different tie rules: a new score goes ahead of its equals, a read one behind
// them.
static const char* const skListTypeName = "HIGH_SCORE_LIST";
static const char* const skScoreTypeName = "HIGH_SCORE";
// The reader picks variables by type name alone, so these two names matter to the written text but
// are not compared on loading.
static const char* const skListVarName = "HighScoreList";
static const char* const skScoreVarName = "HighScore";

// Room for a stored shot file name that is too long, so that it can be told
// from one that fits (a cut name would point at some other file).
enum { HIGH_SCORE_SHOT_READ_SIZE = 256 };

// Types belong to the current scope, so saving and reading each call this straight after pushing
// one; without it the type lookups that build variables find nothing.
void high_score_register_types(void)
{
    parser_type_register_list(skScoreTypeName);
    parser_type_register_list(skListTypeName);
}

HIGH_SCORE* high_score_create(void)
{
    HIGH_SCORE* p_score = (HIGH_SCORE*)MEM_ALLOC(sizeof(HIGH_SCORE));
    ASSERT(p_score != NULL);
    if (p_score != NULL) {
        // All-zero bytes make both texts empty and the link null, so a fresh entry is a valid one
        // that belongs to no list.
        memset(p_score, 0, sizeof *p_score);
    }
    return p_score;
}

// Forgets the chain without walking it, so it also suits a header whose contents are not yet set.
// A caller that still owns linked entries must free them first or they are lost.
void high_score_list_clear(HIGH_SCORE_LIST* p_list)
{
    ASSERT_OR_RETURN(p_list != NULL);
    p_list->mpScores = NULL;
    p_list->mNumScores = 0;
}

void high_score_list_free(HIGH_SCORE_LIST* p_list)
{
    ASSERT_OR_RETURN(p_list != NULL);
    HIGH_SCORE* p_score = p_list->mpScores;
    while (p_score != NULL) {
        // The link is read before the entry is freed, because the entry's memory may not be
        // touched afterwards.
        HIGH_SCORE* p_next = p_score->mpNext;
        MEM_FREE(p_score);
        p_score = p_next;
    }
    high_score_list_clear(p_list);
}

// Compares addresses, not contents: two separate entries with the same name and score are both
// allowed in a list.
static bool high_score_list_holds(const HIGH_SCORE_LIST* p_list, const HIGH_SCORE* p_score)
{
    for (const HIGH_SCORE* p_entry = p_list->mpScores; p_entry != NULL; p_entry = p_entry->mpNext) {
        if (p_entry == p_score) {
            return true;
        }
    }
    return false;
}

// Walks the whole chain, so the places are 0, 1, 2 and so on without gaps, whatever the header's
// count says.
static void high_score_list_renumber(HIGH_SCORE_LIST* p_list)
{
    int32_t place = 0;
    for (HIGH_SCORE* p_entry = p_list->mpScores; p_entry != NULL; p_entry = p_entry->mpNext) {
        p_entry->mPlace = place++;
    }
}

// Walks a pointer to the link rather than to the entry, so that inserting at the head, in the
// middle and at the tail is the same two assignments. The strict comparison stops at the first
// equal score: adding 300 to 500, 300, 300 passes only the 500, and the new entry gets place 1.
int high_score_list_insert_sorted(HIGH_SCORE_LIST* p_list, HIGH_SCORE* p_score)
{
    ASSERT_OR_RETURN(p_list != NULL, -1);
    ASSERT_OR_RETURN(p_score != NULL, -1);
    // Linking an entry twice would close the list into a ring.
    if (high_score_list_holds(p_list, p_score)) {
        debug_logf("high_score_list_insert_sorted: entry already in the list\n");
        return p_score->mPlace;
    }
    HIGH_SCORE** pp_link = &p_list->mpScores;
    while (*pp_link != NULL && (*pp_link)->Score > p_score->Score) {
        pp_link = &(*pp_link)->mpNext;
    }
    p_score->mpNext = *pp_link;
    *pp_link = p_score;
    high_score_list_renumber(p_list);
    return p_score->mPlace;
}

int high_score_list_add(HIGH_SCORE_LIST* p_list, HIGH_SCORE* p_score)
{
    ASSERT_OR_RETURN(p_list != NULL, -1);
    ASSERT_OR_RETURN(p_score != NULL, -1);
    // Must be asked before the insertion, since afterwards the entry is in the list either way.
    // The answer keeps a repeated add from counting the same entry twice.
    const bool b_new = !high_score_list_holds(p_list, p_score);
    const int place = high_score_list_insert_sorted(p_list, p_score);
    if (b_new) {
        p_list->mNumScores++;
    }
    return place;
}

// Cuts the chain at the link after the last kept entry. With max_entries 0 that link is the head
// itself, so the whole list is handed back; with a list that is short enough the link is already
// null and so is the result. Places of the kept entries stay right because only the tail goes.
HIGH_SCORE* high_score_list_trim(HIGH_SCORE_LIST* p_list, int32_t max_entries)
{
    ASSERT(p_list != NULL);
    ASSERT(max_entries >= 0);
    if (p_list == NULL || max_entries < 0) {
        return NULL;
    }
    HIGH_SCORE** pp_link = &p_list->mpScores;
    int32_t kept = 0;
    while (*pp_link != NULL && kept < max_entries) {
        pp_link = &(*pp_link)->mpNext;
        kept++;
    }
    HIGH_SCORE* p_dropped = *pp_link;
    *pp_link = NULL;
    // Taken from the walk, not from max_entries: a list of 4 trimmed to 10 has a count of 4.
    p_list->mNumScores = kept;
    return p_dropped;
}

// ---------------------------------------------------------------------------
// Writing

ParserVar* high_score_create_parser_var(const HIGH_SCORE* p_score, const char* p_name)
{
    ASSERT(p_score != NULL);
    ASSERT(p_name != NULL);
    // The type is looked up in the open scope, so this works only between registering the types
    // and popping that scope.
    ParserType* p_type = parser_type_find(skScoreTypeName);
    ASSERT(p_type != NULL);
    if (p_score == NULL || p_name == NULL || p_type == NULL) {
        return NULL;
    }
    ParserVar* p_var = parser_var_create(p_type, p_name);
    if (p_var == NULL) {
        return NULL;
    }
    // The name array is terminated here even if a caller filled all of it.
    char name[HIGH_SCORE_NAME_SIZE];
    string_copy_bounded(name, p_score->Name, sizeof name);
    parser_var_add_member(p_var, parser_var_create_string("Name", name));
    parser_var_add_member(p_var, parser_var_create_int("Score", p_score->Score));
    parser_var_add_member(p_var, parser_var_create_int("Style", p_score->Style));
    parser_var_add_member(p_var, parser_var_create_int("TimeStamp", p_score->TimeStamp));
    parser_var_add_member(p_var, parser_var_create_int("PuckColor", p_score->PuckColor));
    parser_var_add_member(p_var, parser_var_create_int("PuckDecal", p_score->PuckDecal));
    char shot[HIGH_SCORE_SHOT_FILE_SIZE];
    string_copy_bounded(shot, p_score->ShotFilename, sizeof shot);
    // The key is left out rather than written empty; the reader treats a missing one as no shot.
    if (shot[0] != '\0') {
        parser_var_add_member(p_var, parser_var_create_string("ShotFilename", shot));
    }
    return p_var;
}

ParserVar* high_score_list_create_parser_var(const HIGH_SCORE_LIST* p_list, const char* p_name)
{
    ASSERT(p_list != NULL);
    ASSERT(p_name != NULL);
    ParserType* p_type = parser_type_find(skListTypeName);
    ASSERT(p_type != NULL);
    if (p_list == NULL || p_name == NULL || p_type == NULL) {
        return NULL;
    }
    ParserVar* p_var = parser_var_create(p_type, p_name);
    if (p_var == NULL) {
        return NULL;
    }
    // Counted along with the entries written. If the header says 3 but 2 are linked, the mismatch
    // is reported and the file gets NumScores 2, which agrees with its contents.
    int32_t num_scores = 0;
    for (const HIGH_SCORE* p_entry = p_list->mpScores; p_entry != NULL; p_entry = p_entry->mpNext) {
        parser_var_add_member(p_var, high_score_create_parser_var(p_entry, skScoreVarName));
        num_scores++;
    }
    if (num_scores != p_list->mNumScores) {
        debug_logf("high_score_list_create_parser_var: %d != %d\n", (int)num_scores, (int)p_list->mNumScores);
        ASSERT(num_scores == p_list->mNumScores);
    }
    // The entries written are what a reader gets back, so they are the count.
    parser_var_add_member(p_var, parser_var_create_int("NumScores", num_scores));
    return p_var;
}

bool high_score_list_save(HIGH_SCORE_LIST* p_list, const char* p_path)
{
    ASSERT_OR_RETURN(p_list != NULL, false);
    ASSERT_OR_RETURN(p_path != NULL, false);
    parser_scope_push();
    high_score_register_types();
    ParserVar* p_root = high_score_list_create_parser_var(p_list, skListVarName);
    // The text is made while the types are registered.
    const bool b_saved = list_file_write(p_root, p_path, "high_score_list_save");
    parser_scope_pop();
    return b_saved;
}

// ---------------------------------------------------------------------------
// Reading

static void high_score_read_required(int32_t* p_dest, ParserVar* p_var, const char* p_key)
{
    const bool b_found = parser_var_get_int(p_dest, p_var, p_key) != 0;
    ASSERT(b_found);
    if (!b_found) {
        parser_var_warning(p_var, "HIGH_SCORE: %s missing", p_key);
    }
}

// A colour or decal out of its range would index the tables that draw it.
static void high_score_check_range(int32_t* p_value, bool (*p_is_valid)(int), ParserVar* p_var, const char* p_key)
{
    if (!p_is_valid(*p_value)) {
        parser_var_warning(p_var, "HIGH_SCORE: %s %d out of range, 0 taken", p_key, (int)*p_value);
        *p_value = 0;
    }
}

bool high_score_init(HIGH_SCORE* p_score, ParserVar* p_var)
{
    ASSERT(p_score != NULL);
    ASSERT(p_var != NULL);
    if (p_score == NULL) {
        return false;
    }
    // The link is carried over the clearing, so an entry that is already in a list can be read
    // again without cutting off those behind it.
    HIGH_SCORE* p_next = p_score->mpNext;
    memset(p_score, 0, sizeof *p_score);
    p_score->mpNext = p_next;
    if (p_var == NULL) {
        return false;
    }
    bool b_found = parser_var_get_string(p_score->Name, p_var, "Name") != 0;
    ASSERT(b_found);
    if (!b_found) {
        parser_var_warning(p_var, "HIGH_SCORE: Name missing");
    }
    high_score_read_required(&p_score->Score, p_var, "Score");
    high_score_read_required(&p_score->Style, p_var, "Style");
    high_score_read_required(&p_score->TimeStamp, p_var, "TimeStamp");
    parser_var_get_int(&p_score->PuckColor, p_var, "PuckColor");
    parser_var_get_int(&p_score->PuckDecal, p_var, "PuckDecal");
    // Runs after both optional reads, so a value from the file is checked before anything can use
    // it; an absent key is checked as the 0 left by the clearing.
    high_score_check_range(&p_score->PuckColor, team_color_is_valid, p_var, "PuckColor");
    high_score_check_range(&p_score->PuckDecal, team_decal_is_valid, p_var, "PuckDecal");
    if (p_score->TimeStamp < 0) {
        parser_var_warning(p_var, "HIGH_SCORE: TimeStamp %d out of range, 0 taken", (int)p_score->TimeStamp);
        p_score->TimeStamp = 0;
    }
    char shot[HIGH_SCORE_SHOT_READ_SIZE] = "";
    if (parser_var_get_string(shot, p_var, "ShotFilename") != 0) {
        if (shot[0] == '\0' || game_shot_name_is_plain(shot)) {
            string_copy_bounded(p_score->ShotFilename, shot, sizeof p_score->ShotFilename);
        } else {
            parser_var_warning(p_var, "HIGH_SCORE: ShotFilename refused, the entry keeps no shot");
        }
    }
    parser_var_report_unused(p_var);
    // The one value that refuses the whole entry. It is tested last, so the other keys of a
    // refused entry have still been read and reported, and the structure is filled although the
    // result is false.
    if (p_score->Score < 0) {
        parser_var_warning(p_var, "HIGH_SCORE: Score %d refused", (int)p_score->Score);
        return false;
    }
    return true;
}

// Compares type names, and a variable without a type matches none. This is how plain members such
// as NumScores are told from entries.
static bool high_score_var_is_of_type(const ParserVar* p_var, const char* p_type_name)
{
    return p_var->mpType != NULL && strcmp(p_var->mpType->mName, p_type_name) == 0;
}

// Links an entry read from a file: after every entry whose score is not
// below its own, so that equal scores keep the order of the file. A file
// written by the game is in list order, so each entry goes at the tail and
// the whole read is linear; only an out-of-order entry walks the list.
static void high_score_list_link_in_file_order(HIGH_SCORE_LIST* p_list, HIGH_SCORE** pp_tail, HIGH_SCORE* p_score)
{
    p_score->mpNext = NULL;
    if (*pp_tail == NULL) {
        p_list->mpScores = p_score;
        *pp_tail = p_score;
        return;
    }
    if ((*pp_tail)->Score >= p_score->Score) {
        (*pp_tail)->mpNext = p_score;
        *pp_tail = p_score;
        return;
    }
    // Reached only when the new score is above the tail's, so the walk stops at the tail at the
    // latest and the tail stays the same. For a file holding 500, 200, 300, the last entry passes
    // 500, stops at 200 and goes between them.
    HIGH_SCORE** pp_link = &p_list->mpScores;
    while (*pp_link != NULL && (*pp_link)->Score >= p_score->Score) {
        pp_link = &(*pp_link)->mpNext;
    }
    p_score->mpNext = *pp_link;
    *pp_link = p_score;
}

void high_score_list_init(HIGH_SCORE_LIST* p_list, ParserVar* p_var)
{
    ASSERT(p_list != NULL);
    ASSERT(p_var != NULL);
    if (p_list == NULL) {
        return;
    }
    high_score_list_clear(p_list);
    if (p_var == NULL) {
        return;
    }
    int32_t file_num_scores = 0;
    const bool b_found = parser_var_get_int(&file_num_scores, p_var, "NumScores") != 0;
    ASSERT(b_found);
    int32_t num_read = 0;
    HIGH_SCORE* p_tail = NULL;
    for (ParserVar* p_member = parser_var_get_members(p_var); p_member != NULL; p_member = p_member->mpNext) {
        if (!high_score_var_is_of_type(p_member, skScoreTypeName)) {
            parser_var_report_unused(p_member);  // each entry reports its own keys
            continue;
        }
        HIGH_SCORE* p_score = high_score_create();
        // Out of memory ends the reading, but the entries linked so far stay in the list and are
        // counted below.
        if (p_score == NULL) {
            break;
        }
        // A refused entry was never linked, so it is freed here and does not count.
        if (!high_score_init(p_score, p_member)) {
            MEM_FREE(p_score);
            continue;
        }
        high_score_list_link_in_file_order(p_list, &p_tail, p_score);
        num_read++;
    }
    // With NumScores 3 and one entry refused for a negative score, 2 are read and the difference
    // is reported. A missing NumScores is reported even when no entry was read, where 0 would
    // equal 0.
    if (!b_found || num_read != file_num_scores) {
        parser_var_warning(p_var, "HIGH_SCORE_LIST: found %d HIGH_SCOREs expecting %d\n", (int)num_read,
                           (int)file_num_scores);
    }
    // The count is what the list holds, whatever the file claimed.
    p_list->mNumScores = num_read;
    // Linking does not set places, so one pass at the end numbers them all instead of one pass per
    // entry.
    high_score_list_renumber(p_list);
}

// The file's first HIGH_SCORE_LIST: the scope holds its top-level variables
// newest first, so the last one met.
static ParserVar* high_score_find_list_var(void)
{
    ParserScopeInfo* p_scope = parser_scope_current();
    ParserVar* p_found = NULL;
    for (ParserVar* p_var = p_scope != NULL ? p_scope->mpVars : NULL; p_var != NULL; p_var = p_var->mpNext) {
        if (high_score_var_is_of_type(p_var, skListTypeName)) {
            p_found = p_var;
        }
    }
    return p_found;
}

HighScoreRead high_score_list_read(HIGH_SCORE_LIST* p_list, const char* p_name, const char* p_chars, int32_t length)
{
    ASSERT_OR_RETURN(p_list != NULL, HIGH_SCORE_READ_DAMAGED);
    high_score_list_clear(p_list);
    if (p_chars == NULL || length <= 0) {
        return HIGH_SCORE_READ_DAMAGED;
    }
    parser_scope_push();
    high_score_register_types();
    // The count is compared across the parse alone and before the list is built, so a repaired or
    // refused entry does not turn the result into a partial read.
    const int32_t errors_before = parser_error_count();
    parser_parse_buffer(p_name != NULL ? p_name : "", p_chars, length);
    const bool b_reader_errors = parser_error_count() != errors_before;
    ParserVar* p_var = high_score_find_list_var();
    // The list is built before the scope is popped, because the variables it is read from belong
    // to that scope. After the pop the pointer is only compared with null.
    if (p_var != NULL) {
        high_score_list_init(p_list, p_var);
    }
    parser_scope_pop();
    if (p_var == NULL) {
        return HIGH_SCORE_READ_DAMAGED;
    }
    return b_reader_errors ? HIGH_SCORE_READ_PARTLY : HIGH_SCORE_READ_OK;
}

bool high_score_list_load(HIGH_SCORE_LIST* p_list, const char* p_path)
{
    ASSERT(p_list != NULL);
    ASSERT(p_path != NULL);
    if (p_list == NULL) {
        return false;
    }
    high_score_list_clear(p_list);
    if (p_path == NULL) {
        return false;
    }
    // Stays as it is unless bytes were read or the file turned out to be empty or too large; other
    // read failures therefore count as a missing file, and nothing is moved aside.
    HighScoreRead result = HIGH_SCORE_READ_MISSING;
    uint32_t length = 0;
    ListFileRead state = LIST_FILE_MISSING;
    char* p_chars = list_file_read(p_path, &length, &state);
    if (p_chars != NULL) {
        result = high_score_list_read(p_list, p_path, p_chars, (int32_t)length);
        // The entries hold their texts in their own arrays, so the file's bytes are no longer
        // needed.
        MEM_FREE(p_chars);
    } else if (state == LIST_FILE_EMPTY || state == LIST_FILE_TOO_LARGE) {
        result = HIGH_SCORE_READ_DAMAGED;
    }
    // A file that holds entries the reader could not take is kept aside, so
    // the next save does not write over what is left of them.
    if ((result == HIGH_SCORE_READ_DAMAGED || result == HIGH_SCORE_READ_PARTLY) && state != LIST_FILE_EMPTY) {
        file_keep_damaged(p_path, NULL, 0);
    }
    // A partly read file passes this test: the caller gets true and the entries that could be
    // read, even though the file has just been set aside.
    if (result == HIGH_SCORE_READ_MISSING || result == HIGH_SCORE_READ_DAMAGED) {
        debug_logf("unable to load high score list from file %s\n", p_path);
        return false;
    }
    return true;
}
