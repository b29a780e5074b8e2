// Best and worst shot lists: ordered by the size of the shot value, and
// their data-language file form.
#include "records/shot_record.h"

#include <cstdlib>
#include <cstring>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "foundation/lib_file.h"
#include "foundation/lib_string.h"
#include "foundation/parser.h"
#include "records/list_file.h"
#include "records/shot_files.h"
#include "sim/sim_table.h"

static const char* const skListTypeName = "SHOT_RECORD_LIST";
static const char* const skRecordTypeName = "SHOT_RECORD";
static const char* const skListVarName = "RecordList";
static const char* const skRecordVarName = "ShotRecord";

// Room for a stored text that is too long, so that it can be told from one
// that fits.
enum { SHOT_RECORD_READ_SIZE = 256 };

// NumRecords brought into the range of the array before it is used as a loop bound or index: -3
// gives 0, 14 gives 10.
static int shot_record_list_count(const SHOT_RECORD_LIST* p_list)
{
    const int count = p_list->NumRecords;
    return (count < 0) ? 0 : (count > SHOT_RECORD_LIST_MAX ? SHOT_RECORD_LIST_MAX : count);
}

// Relies on the list already being in order of falling |Style|. With 50, -40, 30 in the list, a
// new 40 passes 50 and -40, takes place 2 and pushes 30 to place 3.
int shot_record_list_insert(SHOT_RECORD_LIST* p_list, const SHOT_RECORD* p_record)
{
    ASSERT_OR_RETURN(p_list != NULL, -1);
    ASSERT_OR_RETURN(p_record != NULL, -1);
    ASSERT_TEXT(p_record->mbValid, "p_record->mbValid");
    if (!p_record->mbValid) return -1;
    const int count = shot_record_list_count(p_list);
    int place = 0;
    while (place < count && abs(p_list->Records[place].Style) >= abs(p_record->Style)) place++;
    // The list is full and no record in it is smaller than the new one.
    if (place >= SHOT_RECORD_LIST_MAX) return -1;
    // In a full list the last record gives way: kept is 9, so an insert at place 3 moves six
    // records and the count stays 10. Without this the move would run past the end of the array.
    const int kept = count < SHOT_RECORD_LIST_MAX ? count : SHOT_RECORD_LIST_MAX - 1;
    memmove(&p_list->Records[place + 1], &p_list->Records[place], (size_t)(kept - place) * sizeof(SHOT_RECORD));
    p_list->Records[place] = *p_record;
    p_list->NumRecords = kept + 1;
    // The records moved down still carry their old places, and the new one carries whatever the
    // caller had in it.
    for (int ii = 0; ii < p_list->NumRecords; ii++) p_list->Records[ii].mPlace = ii;
    return place;
}

// Looks at all ten slots and goes by mbValid alone, so the count is rebuilt rather than trusted.
// With slot 1 of four invalid, slots 2 and 3 move to 1 and 2, slot 3 is cleared and the count
// becomes 3. The order of the remaining records does not change.
void shot_record_list_remove_invalid(SHOT_RECORD_LIST* p_list)
{
    ASSERT_OR_RETURN(p_list != NULL);
    const int before = shot_record_list_count(p_list);
    int kept = 0;
    for (int ii = 0; ii < SHOT_RECORD_LIST_MAX; ii++) {
        if (!p_list->Records[ii].mbValid) continue;
        if (ii != kept) {
            p_list->Records[kept] = p_list->Records[ii];
            // A source left in place would still be marked valid, and the next pass would count
            // the same record twice.
            memset(&p_list->Records[ii], 0, sizeof p_list->Records[ii]);
        }
        // A moved record takes its new place, so that places match indices.
        p_list->Records[kept].mPlace = kept;
        kept++;
    }
    if (kept != before) {
        debug_logf("shot_record_list_remove_invalid: reduced from %d to %d records\n", before, kept);
    }
    p_list->NumRecords = kept;
}

// Ownership is decided by the address, not the contents: a copy of a listed record removes
// nothing. After a removal p_record points at a slot that may hold the following record.
bool shot_record_list_remove(SHOT_RECORD_LIST* p_list, SHOT_RECORD* p_record)
{
    ASSERT_OR_RETURN(p_list != NULL, false);
    const bool b_own = p_record >= &p_list->Records[0] && p_record < &p_list->Records[SHOT_RECORD_LIST_MAX];
    if (b_own) {
        p_record->mbValid = 0;
    }
    shot_record_list_remove_invalid(p_list);
    return b_own;
}

// All zero means a count of 0 and every slot invalid, which is what the compacting pass needs to
// see in an empty list.
void shot_record_list_clear(SHOT_RECORD_LIST* p_list)
{
    if (p_list != NULL) memset(p_list, 0, sizeof(*p_list));
}

// ---------------------------------------------------------------------------
// Writing

void shot_record_register_types(void)
{
    // Has to run in the scope where the variables are built or parsed, because the create
    // functions look the types up by name. Saving and parsing both call it right after pushing
    // their own scope.
    parser_type_register_list(skRecordTypeName);
    parser_type_register_list(skListTypeName);
}

// mPlace and mbValid are not written; the reader sets them again from the order in the file.
ParserVar* shot_record_create_parser_var(const SHOT_RECORD* p_record, const char* p_name)
{
    ASSERT_OR_RETURN(p_record != NULL, NULL);
    ASSERT_OR_RETURN(p_name != NULL, NULL);
    ParserType* p_type = parser_type_find(skRecordTypeName);
    ASSERT_OR_RETURN(p_type != NULL, NULL);
    ParserVar* p_var = parser_var_create(p_type, p_name);
    if (p_var == NULL) return NULL;
    char name[SHOT_RECORD_NAME_SIZE];
    string_copy_bounded(name, p_record->Name, sizeof name);
    char shot[SHOT_RECORD_FILE_SIZE];
    string_copy_bounded(shot, p_record->ShotFilename, sizeof shot);
    const char* p_rules = sim_state_rules_name(p_record->Rules);
    parser_var_add_member(p_var, parser_var_create_string("Name", name));
    parser_var_add_member(p_var, parser_var_create_int("Style", p_record->Style));
    parser_var_add_member(p_var, parser_var_create_int("StyleVersion", p_record->StyleVersion));
    parser_var_add_member(p_var, parser_var_create_string("ShotFilename", shot));
    parser_var_add_member(p_var, parser_var_create_int("TimeStamp", p_record->TimeStamp));
    // A Rules number without a name is written under the name of rules 4, so the member always
    // goes through the same call.
    parser_var_add_member(p_var, parser_var_create_string("Rules", p_rules != NULL ? p_rules : sim_state_rules_name(4)));
    return p_var;
}

ParserVar* shot_record_list_create_parser_var(const SHOT_RECORD_LIST* p_list, const char* p_name)
{
    ASSERT_OR_RETURN(p_list != NULL, NULL);
    ASSERT_OR_RETURN(p_name != NULL, NULL);
    ParserType* p_type = parser_type_find(skListTypeName);
    ASSERT_OR_RETURN(p_type != NULL, NULL);
    ParserVar* p_var = parser_var_create(p_type, p_name);
    if (p_var == NULL) return NULL;
    const int count = shot_record_list_count(p_list);
    // Records are taken by the clamped count; mbValid is not looked at here.
    for (int ii = 0; ii < count; ii++) {
        parser_var_add_member(p_var, shot_record_create_parser_var(&p_list->Records[ii], skRecordVarName));
    }
    parser_var_add_member(p_var, parser_var_create_int("NumRecords", count));
    return p_var;
}

bool shot_record_list_save(SHOT_RECORD_LIST* p_list, const char* p_path)
{
    ASSERT_OR_RETURN(p_list != NULL, false);
    ASSERT_OR_RETURN(p_path != NULL, false);
    // The scope keeps the registered types and the built variables apart from the caller's. It is
    // popped only after the write, which still needs p_root.
    parser_scope_push();
    shot_record_register_types();
    ParserVar* p_root = shot_record_list_create_parser_var(p_list, skListVarName);
    const bool b_saved = list_file_write(p_root, p_path, "shot_record_list_save");
    parser_scope_pop();
    return b_saved;
}

// ---------------------------------------------------------------------------
// Reading

static void shot_record_required(bool b_found, ParserVar* p_var, const char* p_key)
{
    ASSERT(b_found);
    if (!b_found) {
        // A missing member is reported but does not stop the reading: the field stays as
        // shot_record_init cleared it.
        parser_var_warning(p_var, "SHOT_RECORD: %s missing", p_key);
    }
}

void shot_record_init(SHOT_RECORD* p_record, ParserVar* p_var)
{
    ASSERT_OR_RETURN(p_record != NULL);
    memset(p_record, 0, sizeof *p_record);
    // Set before p_var is tested, so a null variable still leaves a valid record with empty
    // fields.
    p_record->mbValid = 1;
    ASSERT_OR_RETURN(p_var != NULL);
    shot_record_required(parser_var_get_string(p_record->Name, p_var, "Name") != 0, p_var, "Name");
    shot_record_required(parser_var_get_int(&p_record->Style, p_var, "Style") != 0, p_var, "Style");
    char shot[SHOT_RECORD_READ_SIZE] = "";
    const bool b_shot = parser_var_get_string(shot, p_var, "ShotFilename") != 0;
    shot_record_required(b_shot, p_var, "ShotFilename");
    if (b_shot) {
        // The name is tested in the larger buffer, before any copy. One of 40 characters or more
        // is therefore refused as a whole instead of being cut to a name that could belong to
        // another file.
        if (game_shot_name_is_plain(shot)) {
            string_copy_bounded(p_record->ShotFilename, shot, sizeof p_record->ShotFilename);
        } else {
            parser_var_warning(p_var, "SHOT_RECORD: ShotFilename refused, the record keeps no shot");
        }
    }
    char rules[SHOT_RECORD_READ_SIZE] = "";
    const bool b_rules = parser_var_get_string(rules, p_var, "Rules") != 0;
    shot_record_required(b_rules, p_var, "Rules");
    // Without a Rules member the record gets 0, and the name lookup is not run on the empty
    // buffer.
    p_record->Rules = b_rules ? (int32_t)sim_state_rules_from_name(rules) : 0;
    shot_record_required(parser_var_get_int(&p_record->TimeStamp, p_var, "TimeStamp") != 0, p_var, "TimeStamp");
    // The result is ignored because the member is optional; a record without it keeps version 0.
    parser_var_get_int(&p_record->StyleVersion, p_var, "StyleVersion");
    parser_var_report_unused(p_var);
}

static bool shot_record_var_is_of_type(const ParserVar* p_var, const char* p_type_name)
{
    return p_var->mpType != NULL && strcmp(p_var->mpType->mName, p_type_name) == 0;
}

// Records are kept in the order of the file and are not sorted again, and their places are
// numbered from that order. Members of another type are reported and passed over without using up
// a place.
void shot_record_list_init(SHOT_RECORD_LIST* p_list, ParserVar* p_var)
{
    ASSERT_OR_RETURN(p_list != NULL);
    shot_record_list_clear(p_list);
    ASSERT_OR_RETURN(p_var != NULL);
    int32_t file_count = 0;
    const bool b_found = parser_var_get_int(&file_count, p_var, "NumRecords") != 0;
    ASSERT(b_found);
    int num_read = 0;
    for (ParserVar* p_member = parser_var_get_members(p_var); p_member != NULL; p_member = p_member->mpNext) {
        if (!shot_record_var_is_of_type(p_member, skRecordTypeName)) {
            parser_var_report_unused(p_member);
            continue;
        }
        // The eleventh record ends the reading. For a file of twelve that claims twelve, this
        // warning is followed by the one below, with ten found and twelve expected.
        if (num_read >= SHOT_RECORD_LIST_MAX) {
            parser_var_warning(p_var, "SHOT_RECORD_LIST: exceeded maximum number of SHOT_RECORDs (%d)\n",
                               (int)SHOT_RECORD_LIST_MAX);
            break;
        }
        shot_record_init(&p_list->Records[num_read], p_member);
        p_list->Records[num_read].mPlace = num_read;
        num_read++;
    }
    if (!b_found || num_read != file_count) {
        parser_var_warning(p_var, "SHOT_RECORD_LIST: found %d SHOT_RECORDs expecting %d\n", num_read,
                           (int)file_count);
    }
    // The count is what the list holds, whatever the file claimed.
    p_list->NumRecords = num_read;
}

static ParserVar* shot_record_find_list_var(void)
{
    ParserScopeInfo* p_scope = parser_scope_current();
    ParserVar* p_found = NULL;
    // Looks only at the variables held directly by the current scope, so it must run before the
    // parsing scope is popped.
    for (ParserVar* p_var = p_scope != NULL ? p_scope->mpVars : NULL; p_var != NULL; p_var = p_var->mpNext) {
        if (shot_record_var_is_of_type(p_var, skListTypeName)) {
            p_found = p_var;  // newest first: the last one met is the file's first
        }
    }
    return p_found;
}

// 1: a list read without reader errors; 0: a list with reader errors; -1: none.
static int shot_record_list_parse(SHOT_RECORD_LIST* p_list, const char* p_name, const char* p_chars, int32_t length)
{
    // Cleared first, so that every early return leaves an empty list and not the records of an
    // earlier read.
    shot_record_list_clear(p_list);
    if (p_chars == NULL || length <= 0) return -1;
    parser_scope_push();
    shot_record_register_types();
    // The error count is compared before and after, so errors from earlier parses do not count
    // against this text: 5 before and 7 after means errors, 5 and 5 means none.
    const int32_t errors_before = parser_error_count();
    parser_parse_buffer(p_name != NULL ? p_name : "", p_chars, length);
    const bool b_errors = parser_error_count() != errors_before;
    ParserVar* p_var = shot_record_find_list_var();
    if (p_var != NULL) {
        // The error state was taken before this call, so a wrong count or a missing member
        // reported here does not by itself turn the result into 0.
        shot_record_list_init(p_list, p_var);
    }
    // The records have been copied into p_list by now; after the pop p_var is only compared with
    // NULL, not followed.
    parser_scope_pop();
    if (p_var == NULL) return -1;
    return b_errors ? 0 : 1;
}

bool shot_record_list_read(SHOT_RECORD_LIST* p_list, const char* p_name, const char* p_chars, int32_t length)
{
    ASSERT_OR_RETURN(p_list != NULL, false);
    // Reader errors alone do not make this false: whatever records could be read are kept.
    return shot_record_list_parse(p_list, p_name, p_chars, length) >= 0 && p_list->NumRecords > 0;
}

bool shot_record_list_load(SHOT_RECORD_LIST* p_list, const char* p_path)
{
    ASSERT_OR_RETURN(p_list != NULL, false);
    shot_record_list_clear(p_list);
    ASSERT_OR_RETURN(p_path != NULL, false);
    uint32_t length = 0;
    ListFileRead state = LIST_FILE_MISSING;
    char* p_chars = list_file_read(p_path, &length, &state);
    // Stays at -1 when no characters came back, which leads to the same log line as a text without
    // a list.
    int result = -1;
    if (p_chars != NULL) {
        result = shot_record_list_parse(p_list, p_path, p_chars, (int32_t)length);
        MEM_FREE(p_chars);
    }
    // What is left of a damaged file is kept aside before the list is saved
    // again over it.
    const bool b_damaged = state == LIST_FILE_TOO_LARGE || (state == LIST_FILE_READ_OK && result <= 0);
    // A file with reader errors is kept aside even when records were recovered from it, and the
    // function can still return true with those. A missing file is not treated as damaged.
    if (b_damaged) {
        file_keep_damaged(p_path, NULL, 0);
    }
    if (result < 0) {
        debug_logf("unable to load shot record list from file %s\n", p_path);
        return false;
    }
    // A list that was found but holds no records gives false without the log line above.
    return p_list->NumRecords > 0;
}
