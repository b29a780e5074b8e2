// Variables: creation and destruction, the constructors for savers, list
// heads and the searches over the visible variables.
#include <cstring>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "foundation/lib_string.h"
#include "foundation/parser_internal.h"

// Ids follow the order of creation and are not reused when a variable is destroyed.
static uint32_t sNextVarId = 0;
static uint32_t sVisitStamp = 0;

// Variable records come from chunks taken from the memory manager: a large
// file makes hundreds of thousands of them, and a free list serves them far
// faster than one allocation each. The chunks go back to the manager once no
// scope and no variable is left. Sanitizer builds allocate each record on its
// own so that the sanitizer sees every use after free.
#ifndef DEBUG_MEM_PASSTHROUGH
#define DEBUG_MEM_PASSTHROUGH 0
#endif
// One request to the memory manager serves this many variables.
enum { PARSER_VAR_CHUNK_SIZE = 256 };

// The records lie inside the chunk, so a variable keeps its address for its whole life and a chunk
// can only be given back as a whole.
struct ParserVarChunk {
    ParserVarChunk* mpNext;
    ParserVar mVars[PARSER_VAR_CHUNK_SIZE];
};

static ParserVarChunk* spVarChunks = nullptr;
static ParserVar* spFreeVars = nullptr;  // linked through mpNext
// Records handed out from the chunks and not yet returned; parser_var_pool_trim frees nothing
// until this is 0.
static int32_t sLiveVars = 0;

// Returns a record with its old contents still in it, or null when memory ran out;
// parser_var_create clears it.
static ParserVar* var_record_alloc(void)
{
    if (DEBUG_MEM_PASSTHROUGH) return (ParserVar*)MEM_ALLOC(sizeof(ParserVar));
    if (spFreeVars == nullptr) {
        ParserVarChunk* p_chunk = (ParserVarChunk*)MEM_ALLOC(sizeof(ParserVarChunk));
        if (p_chunk == nullptr) return nullptr;
        p_chunk->mpNext = spVarChunks;
        spVarChunks = p_chunk;
        // Filled from the last slot to the first, so slot 0 ends up at the head and a new chunk is
        // handed out in address order.
        for (int32_t i = PARSER_VAR_CHUNK_SIZE - 1; i >= 0; i--) {
            // The same mark that var_record_free sets: a null type means that the record is not in
            // use.
            p_chunk->mVars[i].mpType = nullptr;
            p_chunk->mVars[i].mpNext = spFreeVars;
            spFreeVars = &p_chunk->mVars[i];
        }
    }
    ParserVar* p_var = spFreeVars;
    spFreeVars = p_var->mpNext;
    sLiveVars++;
    return p_var;
}

// Puts the record at the front of the free list, so it is the next one handed out. Its mpNext
// becomes the free-list link, so the variable must already be out of every list.
static void var_record_free(ParserVar* p_var)
{
    p_var->mpType = nullptr;  // marks the record free
    if (DEBUG_MEM_PASSTHROUGH) {
        MEM_FREE(p_var);
        return;
    }
    p_var->mpNext = spFreeVars;
    spFreeVars = p_var;
    sLiveVars--;
}

void parser_var_pool_trim(void)
{
    // A single live variable keeps all the chunks, since it lies inside one of them.
    if (sLiveVars != 0) return;
    while (spVarChunks != nullptr) {
        ParserVarChunk* p_chunk = spVarChunks;
        spVarChunks = p_chunk->mpNext;
        MEM_FREE(p_chunk);
    }
    // The free list ran through the chunks just freed, so it has to be emptied with them; the next
    // creation then takes a new chunk.
    spFreeVars = nullptr;
}

uint32_t parser_next_visit_stamp(void)
{
    // Each call gives a number different from the one before. After 4294967295 the count wraps to
    // 0 and is moved on to 1.
    sVisitStamp++;
    if (sVisitStamp == 0) sVisitStamp = 1;  // 0 is the stamp of a new variable
    return sVisitStamp;
}

// Returns a variable that is in no list and belongs to the caller until it is linked. Null means a
// null argument or no memory.
ParserVar* parser_var_create(ParserType* p_type, const char* p_var_name)
{
    ASSERT_OR_RETURN(p_type != NULL, nullptr);
    ASSERT_OR_RETURN(p_var_name != NULL, nullptr);
    ParserVar* p_var = var_record_alloc();
    if (p_var == nullptr) return nullptr;
    // A recycled record still holds the values and links of its former variable.
    memset(p_var, 0, sizeof *p_var);
    string_copy_bounded(p_var->mName, p_var_name, sizeof p_var->mName);
    p_var->mpType = p_type;
    p_var->mId = sNextVarId++;
    // A VECTOR has its storage from the start, zeroed, while STRING and PATH begin with a null
    // value. If this allocation fails the variable is still returned, so users of mpValue test it.
    if (p_type->mType == PARSER_TYPE_VECTOR) {
        Vec4* p_vec = (Vec4*)MEM_ALLOC(sizeof(Vec4));
        if (p_vec != nullptr) memset(p_vec, 0, sizeof *p_vec);
        p_var->mpValue = p_vec;
    }
    return p_var;
}

// Frees the variable with everything it owns, members included. It must have been taken out of its
// list first, as parser_var_list_pop does.
void parser_var_destroy(ParserVar* p_var)
{
    ASSERT_OR_RETURN(p_var != NULL);
    // Returning a record to the pool clears its type, which is how a second destruction is
    // noticed.
    if (p_var->mpType == nullptr) {
        ERROR_REPORT("destroying a variable already destroyed");
        return;
    }
    ASSERT(p_var->mpNext == NULL);
    ASSERT(p_var->mpPrev == NULL);
    if (p_var->mpNext != nullptr || p_var->mpPrev != nullptr) return;  // still linked: leave it

    // An alias only borrows its value and members from the target, so nothing of them is freed
    // here.
    if (p_var->mpAlias == nullptr) {
        if (p_var->mpValue != nullptr) {
            int32_t type = p_var->mpType != nullptr ? p_var->mpType->mType : PARSER_TYPE_NULL;
            if (type == PARSER_TYPE_VECTOR || type == PARSER_TYPE_STRING || type == PARSER_TYPE_PATH) {
                MEM_FREE(p_var->mpValue);
            } else {
                ERROR_REPORT("non-null mpValue with illegal type");
            }
            p_var->mpValue = nullptr;
        }
        if (p_var->mpList != nullptr) {
            // Each member is popped first, which clears the links checked above, and then
            // destroyed the same way, so the recursion goes as deep as the lists are nested.
            ASSERT(p_var->mpType->mType == PARSER_TYPE_LIST);
            while (p_var->mpList != nullptr) parser_var_destroy(parser_var_list_pop(&p_var->mpList));
        }
    }
    // Done for aliases too: the file information belongs to the variable itself and is not
    // borrowed.
    parser_file_info_release(p_var->mpFileInfo);
    // Must come last, because it overwrites mpType and mpNext.
    var_record_free(p_var);
}

// The type's parse function does the work, so a record type is read by the LIST function. Returns
// the number of tokens consumed, 0 when there is no function to call.
int32_t parser_var_parse_value(ParserVar* p_var, ParserToken* p_tokens, int32_t num_tokens)
{
    ASSERT_OR_RETURN(p_var != NULL, 0);
    if (p_var->mpType == nullptr || p_var->mpType->mpParseFunc == nullptr) return 0;
    return p_var->mpType->mpParseFunc(p_var, p_tokens, num_tokens);
}

// Constructors.

static ParserVar* create_builtin(const char* p_type_name, const char* p_name)
{
    // The built-in types exist only while a scope does. If the type is not found,
    // parser_var_create asserts and the constructor returns null.
    ParserType* p_type = parser_type_find(p_type_name);
    ParserVar* p_var = parser_var_create(p_type, p_name != nullptr ? p_name : "");
    // Set from the start here, while parser_var_create alone leaves it false.
    if (p_var != nullptr) p_var->mUsed = true;
    return p_var;
}

ParserVar* parser_var_create_string(const char* p_name, const char* p_value)
{
    ParserVar* p_var = create_builtin("STRING", p_name);
    if (p_var == nullptr) return nullptr;
    // A null value is stored as an empty text.
    if (p_value == nullptr) p_value = "";
    size_t length = strlen(p_value);
    char* p_text = (char*)MEM_ALLOC_ARRAY(length + 1);
    // The extra byte copies the terminator as well. The variable owns this copy, so the caller
    // keeps its own text.
    if (p_text != nullptr) memcpy(p_text, p_value, length + 1);
    p_var->mpValue = p_text;
    return p_var;
}

ParserVar* parser_var_create_int(const char* p_name, int32_t value)
{
    ParserVar* p_var = create_builtin("INT", p_name);
    if (p_var != nullptr) p_var->mIntValue = value;
    return p_var;
}

ParserVar* parser_var_create_float(const char* p_name, float value)
{
    ParserVar* p_var = create_builtin("FLOAT", p_name);
    if (p_var != nullptr) p_var->mFloatValue = value;
    return p_var;
}

ParserVar* parser_var_create_vector(const char* p_name, const Vec4* p_value)
{
    ParserVar* p_var = create_builtin("VECTOR", p_name);
    if (p_var == nullptr) return nullptr;
    Vec4* p_vec = (Vec4*)p_var->mpValue;
    // With a null p_value the vector stays all zero, mW included.
    if (p_vec != nullptr && p_value != nullptr) {
        p_vec->mX = p_value->mX;
        p_vec->mY = p_value->mY;
        p_vec->mZ = p_value->mZ;
        // The caller's mW is not used: (2, 3, 4, 9) is stored as (2, 3, 4, 1).
        p_vec->mW = 1.0f;
    }
    return p_var;
}

// List heads.

void parser_var_list_push(ParserVar** pp_head, ParserVar* p_var)
{
    ASSERT_OR_RETURN(pp_head != NULL);
    ASSERT_OR_RETURN(p_var != NULL);
    // Both links are overwritten, so the variable must not be in another list.
    p_var->mpPrev = nullptr;
    p_var->mpNext = *pp_head;
    // The old head needs its back link while *pp_head still points at it.
    if (*pp_head != nullptr) (*pp_head)->mpPrev = p_var;
    *pp_head = p_var;
}

// Walks the whole list to find its end, so the cost grows with the length; parser_var_add_member
// avoids this for the block being read.
void parser_var_list_append(ParserVar** pp_head, ParserVar* p_var)
{
    ASSERT_OR_RETURN(pp_head != NULL);
    ASSERT_OR_RETURN(p_var != NULL);
    p_var->mpNext = nullptr;
    if (*pp_head == nullptr) {
        p_var->mpPrev = nullptr;
        *pp_head = p_var;
        return;
    }
    ParserVar* p_last = *pp_head;
    while (p_last->mpNext != nullptr) p_last = p_last->mpNext;
    p_last->mpNext = p_var;
    p_var->mpPrev = p_last;
}

// Takes the first variable out and hands it to the caller, or returns null for an empty list. Both
// of its links are cleared, as parser_var_destroy requires.
ParserVar* parser_var_list_pop(ParserVar** pp_head)
{
    ASSERT_OR_RETURN(pp_head != NULL, nullptr);
    if (*pp_head == nullptr) return nullptr;
    ParserVar* p_var = *pp_head;
    *pp_head = p_var->mpNext;
    if (*pp_head != nullptr) (*pp_head)->mpPrev = nullptr;
    p_var->mpNext = nullptr;
    p_var->mpPrev = nullptr;
    return p_var;
}

void parser_var_add_member(ParserVar* p_list_var, ParserVar* p_member)
{
    ASSERT_OR_RETURN(p_list_var != NULL);
    ASSERT_OR_RETURN(p_member != NULL);
    ASSERT(p_list_var->mpType->mType == PARSER_TYPE_LIST);
    // A member lives as long as the list that holds it, whichever scope is
    // being read when it is made.
    if (p_member->mpOwnerScope == nullptr) p_member->mpOwnerScope = p_list_var->mpOwnerScope;
    // Only the innermost open block uses the cursor; any other list is appended to by walking.
    if (p_list_var != parser_open_lists()) {
        parser_var_list_append(&p_list_var->mpList, p_member);
        return;
    }
    // The block being read appends through its cursor instead of walking.
    ParserVar* p_tail = p_list_var->mpListTail;
    // Without a cursor the end is looked for once. If the list already holds a and b, adding c
    // walks to b and sets the cursor to c, and the next member goes straight behind c.
    if (p_tail == nullptr) {
        p_tail = p_list_var->mpList;
        while (p_tail != nullptr && p_tail->mpNext != nullptr) p_tail = p_tail->mpNext;
    }
    p_member->mpNext = nullptr;
    p_member->mpPrev = p_tail;
    if (p_tail == nullptr) {
        p_list_var->mpList = p_member;
    } else {
        p_tail->mpNext = p_member;
    }
    // The cursor must stay on the last member, or the next append would cut off what follows it.
    p_list_var->mpListTail = p_member;
}

// Takes one step only, so the result may itself be an alias if the target was made equal to
// another variable later. Null is passed through.
ParserVar* parser_var_resolve(ParserVar* p_var)
{
    if (p_var == nullptr) return nullptr;
    return p_var->mpAlias != nullptr ? p_var->mpAlias : p_var;
}

// Searches.

static inline bool name_matches(const ParserVar* p_var, const char* p_name)
{
    // Comparing the first characters rejects most names without a call. An empty name matches a
    // variable without a name.
    return p_var->mName[0] == p_name[0] && strcmp(p_var->mName, p_name) == 0;
}

// Compares the registered name and not the kind, so a search for "LIST" passes over variables of a
// record type although their kind is LIST.
static inline bool type_matches(const ParserVar* p_var, const char* p_type_name)
{
    return p_var->mpType != nullptr && strcmp(p_var->mpType->mName, p_type_name) == 0;
}

ParserVar* parser_var_list_find(ParserVar* p_list, const char* p_name)
{
    if (p_name == nullptr) return nullptr;
    for (ParserVar* p_var = p_list; p_var != nullptr; p_var = p_var->mpNext) {
        if (name_matches(p_var, p_name)) return p_var;
    }
    return nullptr;
}

// The search includes p_list itself, so to get past a match the caller passes that match's mpNext.
ParserVar* parser_var_list_find_next(ParserVar* p_list, const char* p_name)
{
    return parser_var_list_find(p_list, p_name);
}

// Returns the first variable in list order that has either type; the first name gets no
// preference. In a list holding a B and then an A, asking for A or B returns the B. The second
// name may be null.
ParserVar* parser_var_list_find_type(ParserVar* p_list, const char* p_type_name, const char* p_type_name2)
{
    if (p_type_name == nullptr) return nullptr;
    for (ParserVar* p_var = p_list; p_var != nullptr; p_var = p_var->mpNext) {
        if (type_matches(p_var, p_type_name)) return p_var;
        if (p_type_name2 != nullptr && type_matches(p_var, p_type_name2)) return p_var;
    }
    return nullptr;
}

// A variable with the right name but another type is passed over and the search goes on.
ParserVar* parser_var_list_find_typed(ParserVar* p_list, const char* p_type_name, const char* p_name)
{
    if (p_type_name == nullptr || p_name == nullptr) return nullptr;
    for (ParserVar* p_var = p_list; p_var != nullptr; p_var = p_var->mpNext) {
        if (name_matches(p_var, p_name) && type_matches(p_var, p_type_name)) return p_var;
    }
    return nullptr;
}

// The visible lists in search order: the open blocks from the innermost,
// then the scopes' top-level lists from the current one outwards.
template <typename Match>
static ParserVar* find_visible(Match match)
{
    // The first match ends the search, so an inner variable hides an outer one of the same name.
    // Only the members of open blocks are looked at; lists already closed are not entered.
    for (ParserVar* p_block = parser_open_lists(); p_block != nullptr; p_block = p_block->mpParent) {
        for (ParserVar* p_var = parser_var_resolve(p_block)->mpList; p_var != nullptr; p_var = p_var->mpNext) {
            if (match(p_var)) return p_var;
        }
    }
    for (ParserScopeInfo* p_scope = parser_scope_current(); p_scope != nullptr; p_scope = p_scope->mpNext) {
        for (ParserVar* p_var = p_scope->mpVars; p_var != nullptr; p_var = p_var->mpNext) {
            if (match(p_var)) return p_var;
        }
    }
    return nullptr;
}

ParserVar* parser_find_var(const char* p_name)
{
    if (p_name == nullptr) return nullptr;
    return find_visible([p_name](const ParserVar* p_var) { return name_matches(p_var, p_name); });
}

ParserVar* parser_find_var_chars(const char* p_chars, int32_t num_chars)
{
    // Stored names have at most 79 characters, so a longer one cannot match. The limit also keeps
    // the comparison below inside mName.
    if (p_chars == nullptr || num_chars <= 0 || num_chars >= PARSER_NAME_SIZE) return nullptr;
    return find_visible([p_chars, num_chars](const ParserVar* p_var) {
        // The final test for the terminator rejects longer names: for the characters "ab", a
        // variable "abc" agrees in the first two but has c at index 2.
        return p_var->mName[0] == p_chars[0] && memcmp(p_var->mName, p_chars, (size_t)num_chars) == 0 &&
               p_var->mName[num_chars] == '\0';
    });
}

bool parser_var_exists(const char* p_name) { return parser_find_var(p_name) != nullptr; }

// Unlike parser_find_var, a nearer variable with the same name but another type does not hide the
// one looked for.
ParserVar* parser_find_var_typed(const char* p_type_name, const char* p_name)
{
    if (p_type_name == nullptr || p_name == nullptr) return nullptr;
    return find_visible([p_type_name, p_name](const ParserVar* p_var) {
        return name_matches(p_var, p_name) && type_matches(p_var, p_type_name);
    });
}

ParserVar* parser_find_first_of_type(const char* p_type_name)
{
    if (p_type_name == nullptr) return nullptr;
    return find_visible([p_type_name](const ParserVar* p_var) { return type_matches(p_var, p_type_name); });
}

// The search includes p_from, so callers pass the variable behind the one they have; null gives
// null.
static ParserVar* find_type_from(ParserVar* p_from, const char* p_type_name)
{
    for (ParserVar* p_var = p_from; p_var != nullptr; p_var = p_var->mpNext) {
        if (type_matches(p_var, p_type_name)) return p_var;
    }
    return nullptr;
}

// The open block whose members hold p_var, or null.
static ParserVar* open_block_holding(ParserVar* p_var)
{
    for (ParserVar* p_block = parser_open_lists(); p_block != nullptr; p_block = p_block->mpParent) {
        for (ParserVar* p_member = parser_var_resolve(p_block)->mpList; p_member != nullptr; p_member = p_member->mpNext) {
            // Compares addresses, since several members may share a name.
            if (p_member == p_var) return p_block;
        }
    }
    return nullptr;
}

ParserVar* parser_find_next_of_type(ParserVar* p_var, const char* p_type_name)
{
    if (p_var == nullptr || p_type_name == nullptr) return nullptr;
    // The variables behind p_var in its own list come first, whether it is a member or at top
    // level.
    ParserVar* p_found = find_type_from(p_var->mpNext, p_type_name);
    if (p_found != nullptr) return p_found;

    // While its block is read: the lists behind each enclosing open block.
    ParserScopeInfo* p_own_scope = p_var->mpScopeInfo;
    // A variable without scope information is looked for among the members of the open blocks. If
    // none of them holds it, the search ends with its own list.
    if (p_own_scope == nullptr) {
        ParserVar* p_block = open_block_holding(p_var);
        for (; p_block != nullptr; p_block = p_block->mpParent) {
            // Starts behind the block, because the block itself encloses p_var and comes before
            // it.
            p_found = find_type_from(p_block->mpNext, p_type_name);
            if (p_found != nullptr) return p_found;
            // The outermost open block supplies the scope from which the search goes on outwards.
            if (p_block->mpParent == nullptr) p_own_scope = p_block->mpScopeInfo;
        }
    }
    if (p_own_scope == nullptr) return nullptr;
    // Then the top-level lists of the scopes outside its own.
    for (ParserScopeInfo* p_scope = p_own_scope->mpNext; p_scope != nullptr; p_scope = p_scope->mpNext) {
        // The variable's own scope is left out, since what follows in its top-level list has been
        // searched already.
        p_found = find_type_from(p_scope->mpVars, p_type_name);
        if (p_found != nullptr) return p_found;
    }
    return nullptr;
}
