// Typed access to the members of a record, the read marks and the report of
// variables never read.
#include <cstring>

#include "foundation/debug.h"
#include "foundation/lib_string.h"
#include "foundation/parser_internal.h"

// Steps 1 and 2 of every getter: an alias is marked and left for its target,
// which is marked too. Asserts the kind; null when it is no LIST.
static ParserVar* getter_target(ParserVar* p_var, bool b_init_text)
{
    ASSERT_OR_RETURN(p_var != NULL, nullptr);
    if (p_var->mpAlias != nullptr) {
        // The alias record carries its own read mark, apart from its target's. Without this line
        // the report would list the alias as unused although its value was fetched through it.
        p_var->mUsed = true;
        p_var = p_var->mpAlias;
    }
    p_var->mUsed = true;
    if (p_var->mpType == nullptr || p_var->mpType->mType != PARSER_TYPE_LIST) {
        // Both branches reject the same variables and differ only in the condition text shown:
        // lookups that fetch a value by name pass true, the member functions pass false.
        if (b_init_text) {
            ASSERT_TEXT(false, "p_init_var->mpType->mType == PARSER_TYPE_LIST");
        } else {
            ASSERT_TEXT(false, "p_var->mpType->mType == PARSER_TYPE_LIST");
        }
        return nullptr;
    }
    return p_var;
}

// Step 3: the first member whose name and registered type name both match.
static ParserVar* member_named(ParserVar* p_list, const char* p_type_name, const char* p_name)
{
    for (ParserVar* p_member = p_list->mpList; p_member != nullptr; p_member = p_member->mpNext) {
        // Comparing first characters spares a strcmp for most mismatches; two empty names still
        // match. A member with the right name but another type is passed over, so with INT "x"
        // before FLOAT "x", a request for FLOAT "x" returns the second.
        if (p_member->mName[0] == p_name[0] && strcmp(p_member->mName, p_name) == 0 &&
            strcmp(p_member->mpType->mName, p_type_name) == 0) {
            return p_member;
        }
    }
    return nullptr;
}

static ParserVar* getter_member(ParserVar* p_var, const char* p_type_name, const char* p_name)
{
    ASSERT(p_name != NULL);
    ParserVar* p_list = getter_target(p_var, true);
    // The name is tested only after the target was resolved, so a null name still leaves the list,
    // and its alias if there is one, marked as read.
    if (p_list == nullptr || p_name == nullptr) return nullptr;
    ParserVar* p_member = member_named(p_list, p_type_name, p_name);
    if (p_member != nullptr) p_member->mUsed = true;
    return p_member;
}

// Marks the list but none of its members, so a caller that walks them leaves each one open to the
// unused report. Null can mean an empty list as well as a failed lookup.
ParserVar* parser_var_get_members(ParserVar* p_var)
{
    ParserVar* p_list = getter_target(p_var, false);
    return p_list != nullptr ? p_list->mpList : nullptr;
}

ParserVar* parser_var_find_member_of_type(ParserVar* p_var, const char* p_type_name)
{
    ASSERT(p_type_name != NULL);
    ParserVar* p_list = getter_target(p_var, false);
    if (p_list == nullptr || p_type_name == nullptr) return nullptr;
    for (ParserVar* p_member = p_list->mpList; p_member != nullptr; p_member = p_member->mpNext) {
        if (strcmp(p_member->mpType->mName, p_type_name) == 0) {
            // Only the first member of the type in list order is marked; later ones of the same
            // type stay unread.
            p_member->mUsed = true;
            return p_member;
        }
    }
    return nullptr;
}

ParserVar* parser_var_find_member(ParserVar* p_var, const char* p_type_name, const char* p_name)
{
    ASSERT(p_type_name != NULL);
    ASSERT(p_name != NULL);
    ParserVar* p_list = getter_target(p_var, false);
    if (p_list == nullptr || p_type_name == nullptr || p_name == nullptr) return nullptr;
    ParserVar* p_member = member_named(p_list, p_type_name, p_name);
    if (p_member != nullptr) p_member->mUsed = true;
    return p_member;
}

// Returns 1 once the member exists, even if it holds no value; p_dest then keeps its old contents.
// Only mX, mY and mZ are written, never a fourth component.
int parser_var_get_vector(Vec4* p_dest, ParserVar* p_var, const char* p_name)
{
    ASSERT(p_dest != NULL);
    ParserVar* p_member = getter_member(p_var, "VECTOR", p_name);
    if (p_member == nullptr || p_dest == nullptr) return 0;
    const Vec4* p_value = (const Vec4*)p_member->mpValue;
    if (p_value != nullptr) {
        p_dest->mX = p_value->mX;
        p_dest->mY = p_value->mY;
        p_dest->mZ = p_value->mZ;
    }
    return 1;
}

int parser_var_get_float(float* p_dest, ParserVar* p_var, const char* p_name)
{
    ASSERT(p_dest != NULL);
    ParserVar* p_member = getter_member(p_var, "FLOAT", p_name);
    // On failure the destination is left untouched, so a default stored there beforehand survives.
    // An INT member of the same name does not match and is not converted.
    if (p_member == nullptr || p_dest == nullptr) return 0;
    *p_dest = p_member->mFloatValue;
    return 1;
}

int parser_var_get_int(int32_t* p_dest, ParserVar* p_var, const char* p_name)
{
    ASSERT(p_dest != NULL);
    ParserVar* p_member = getter_member(p_var, "INT", p_name);
    if (p_member == nullptr || p_dest == nullptr) return 0;
    *p_dest = p_member->mIntValue;
    return 1;
}

// Copies a member's text into a destination of dest_size characters.
static int copy_text(char* p_dest, size_t dest_size, ParserVar* p_member)
{
    ASSERT(p_dest != NULL);
    ASSERT(dest_size > 0);
    if (p_dest == nullptr || dest_size == 0) return 0;
    const char* p_text = p_member->mpValue != nullptr ? (const char*)p_member->mpValue : "";
    size_t copied = (size_t)string_copy_bounded(p_dest, p_text, dest_size);
    // The copy's result serves as an index into the source: anything but the terminator there
    // means text was left over. For "abcdef" and a result of 3, p_text[3] is 'd', and the warning
    // says 6 characters were cut to 3. The caller still gets 1.
    if (p_text[copied] != '\0') {
        parser_var_warning(p_member, "%s %s: text of %d characters cut to %d", p_member->mpType->mName,
                           p_member->mName, (int)strlen(p_text), (int)copied);
    }
    return 1;
}

int parser_var_get_string(char* p_dest, ParserVar* p_var, const char* p_name, size_t dest_size)
{
    ParserVar* p_member = getter_member(p_var, "STRING", p_name);
    if (p_member == nullptr) return 0;
    return copy_text(p_dest, dest_size, p_member);
}

int parser_var_get_path(char* p_dest, ParserVar* p_var, const char* p_name, size_t dest_size)
{
    ParserVar* p_list = getter_target(p_var, true);
    if (p_list == nullptr || p_name == nullptr) return 0;
    ParserVar* p_member = member_named(p_list, "PATH", p_name);
    // The whole list is searched for a PATH first, so a PATH wins over a STRING of the same name
    // that stands earlier.
    if (p_member == nullptr) p_member = member_named(p_list, "STRING", p_name);
    if (p_member == nullptr) return 0;
    p_member->mUsed = true;
    return copy_text(p_dest, dest_size, p_member);
}

// Reads the variable itself, not a member of it. The result points at the variable's own text, not
// a copy, so it must not be used after that text is released or replaced.
const char* parser_var_string_value(ParserVar* p_var)
{
    ASSERT_OR_RETURN(p_var != NULL, "");
    if (p_var->mpAlias != nullptr) {
        p_var->mUsed = true;
        p_var = p_var->mpAlias;
    }
    p_var->mUsed = true;
    ASSERT((p_var->mpType->mType == PARSER_TYPE_STRING) || (p_var->mpType->mType == PARSER_TYPE_PATH));
    if (p_var->mpType->mType != PARSER_TYPE_STRING && p_var->mpType->mType != PARSER_TYPE_PATH) return "";
    return p_var->mpValue != nullptr ? (const char*)p_var->mpValue : "";
}

// Marks and report. Each walk visits a variable once (an alias and its
// target share members), so shared members cost nothing twice.

static void set_used_walk(ParserVar* p_var, uint32_t stamp, int32_t depth)
{
    if (p_var->mVisitStamp == stamp) return;
    // Stamping before the descent ends the walk when members or aliases lead back here.
    p_var->mVisitStamp = stamp;
    p_var->mUsed = true;
    ParserVar* p_list = parser_var_resolve(p_var);
    p_list->mUsed = true;
    if (p_list->mpType == nullptr || p_list->mpType->mType != PARSER_TYPE_LIST) return;
    // The root has depth 0, so variables at depth 256 are still marked, but their members are not.
    if (depth >= PARSER_WALK_DEPTH_MAX) return;
    for (ParserVar* p_member = p_list->mpList; p_member != nullptr; p_member = p_member->mpNext) {
        set_used_walk(p_member, stamp, depth + 1);
    }
}

void parser_var_set_used(ParserVar* p_var)
{
    ASSERT_OR_RETURN(p_var != NULL);
    set_used_walk(p_var, parser_next_visit_stamp(), 0);
}

static void report_unused_walk(ParserVar* p_var, uint32_t stamp, int32_t depth)
{
    if (p_var->mVisitStamp == stamp) return;
    p_var->mVisitStamp = stamp;
    const char* p_type_name = p_var->mpType != nullptr ? p_var->mpType->mName : "";
    if (!p_var->mUsed) {
        if (p_var->mpFileInfo != nullptr) {
            debug_logf("unused var: %s: %s\nin %s line %d\n", p_type_name, p_var->mName,
                       p_var->mpFileInfo->mFilename, p_var->mLineNumber);
        } else {
            debug_logf("unused var: %s: %s\n", p_type_name, p_var->mName);
        }
        // An unused list gives one line for itself; its members are not listed one by one.
        return;
    }
    // Below a used alias the walk continues with the target's members; the target's own mark is
    // not tested here.
    ParserVar* p_list = parser_var_resolve(p_var);
    if (p_list->mpType == nullptr || p_list->mpType->mType != PARSER_TYPE_LIST) return;
    if (depth >= PARSER_WALK_DEPTH_MAX) return;
    for (ParserVar* p_member = p_list->mpList; p_member != nullptr; p_member = p_member->mpNext) {
        report_unused_walk(p_member, stamp, depth + 1);
    }
}

void parser_var_report_unused(ParserVar* p_var)
{
    ASSERT_OR_RETURN(p_var != NULL);
    report_unused_walk(p_var, parser_next_visit_stamp(), 0);
}

// Alias loops: the variables p_target reaches through members and aliases.

static void mark_reachable(ParserVar* p_var, uint32_t stamp, int32_t depth, bool* p_too_deep)
{
    if (p_var->mVisitStamp == stamp) return;
    p_var->mVisitStamp = stamp;
    if (depth >= PARSER_WALK_DEPTH_MAX) {
        *p_too_deep = true;
        return;
    }
    // Aliases are followed one hop per call, so each link of a chain gets the stamp, not just its
    // end.
    if (p_var->mpAlias != nullptr) {
        mark_reachable(p_var->mpAlias, stamp, depth + 1, p_too_deep);
        return;
    }
    for (ParserVar* p_member = p_var->mpList; p_member != nullptr; p_member = p_member->mpNext) {
        mark_reachable(p_member, stamp, depth + 1, p_too_deep);
    }
}

bool parser_alias_would_loop(ParserVar* p_var, ParserVar* p_target)
{
    if (p_target == nullptr) return false;
    uint32_t stamp = parser_next_visit_stamp();
    bool b_too_deep = false;
    mark_reachable(p_target, stamp, 0, &b_too_deep);
    if (b_too_deep) return true;  // too deep to tell: refuse
    // Example: if p_target is a list containing p_var, the walk has stamped p_var, and the alias
    // would make the list contain itself. The stamps must be tested before another walk starts,
    // since that would overwrite them.
    if (p_var != nullptr && p_var->mVisitStamp == stamp) return true;
    // Goes from the innermost open block outwards through its parents.
    for (ParserVar* p_block = parser_open_lists(); p_block != nullptr; p_block = p_block->mpParent) {
        if (p_block->mVisitStamp == stamp) return true;
    }
    return false;
}
