// The writer. One walk serves both the size and the text, so the size always
// equals what is written.
#include <charconv>
#include <cstdio>
#include <cstring>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "foundation/parser_internal.h"

enum {
    // The root is level 0, so a LIST reached at level 256 still gets its name and braces but no
    // members. This also bounds the recursion of write_var when an alias leads back into a list
    // that contains it.
    PARSER_WRITE_DEPTH_MAX = 256,  // member levels written; deeper members are left out
    // Characters that alias expansions may add to one write: an alias LIST is
    // written with its target's members, so aliases of aliases multiply.
    PARSER_WRITE_ALIAS_CHARS_MAX = 4 * 1024 * 1024
};

// Blanks in front of the current line, 4 more for each open LIST. It is shared by every write, so
// two writes must not run at the same time.
static int32_t sWriteIndent = 0;

// Carried through one walk. mLength is both the count so far and the offset of the next character
// in mpOut, so measuring and writing advance in step.
struct WriteState {
    char* mpOut;          // null while only measuring
    int64_t mLength;
    int64_t mAliasChars;  // characters written inside alias expansions
    int32_t mAliasDepth;  // alias expansions currently open
    // Shared by the depth and the alias limit: after the first report of either, later cuts in the
    // same walk are silent.
    bool mbLimitReported;
};

// There is no capacity check here: mpOut must have room for the size that parser_var_write_size
// gave for the same tree.
static void put_chars(WriteState* p_state, const char* p_chars, size_t n)
{
    if (p_state->mpOut != nullptr) memcpy(p_state->mpOut + p_state->mLength, p_chars, n);
    p_state->mLength += (int64_t)n;
    if (p_state->mAliasDepth > 0) p_state->mAliasChars += (int64_t)n;
}

static void put_text(WriteState* p_state, const char* p_text) { put_chars(p_state, p_text, strlen(p_text)); }

static void put_blanks(WriteState* p_state, int32_t count)
{
    if (count <= 0) return;
    if (p_state->mpOut != nullptr) memset(p_state->mpOut + p_state->mLength, ' ', (size_t)count);
    p_state->mLength += count;
    if (p_state->mAliasDepth > 0) p_state->mAliasChars += count;
}

// A STRING or PATH text: a double quote would end the text on reading, so a
// single quote stands in its place.
static void put_quoted_text(WriteState* p_state, ParserVar* p_var, const char* p_text)
{
    size_t n = strlen(p_text);
    // The replacement swaps one character for one, so the plain length is already right for
    // measuring. Returning here also keeps the warning to the writing walk.
    if (p_state->mpOut == nullptr) {
        put_chars(p_state, p_text, n);
        return;
    }
    char* p_dest = p_state->mpOut + p_state->mLength;
    bool b_replaced = false;
    for (size_t i = 0; i < n; i++) {
        char c = p_text[i];
        if (c == '"') {
            c = '\'';
            b_replaced = true;
        }
        p_dest[i] = c;
    }
    p_state->mLength += (int64_t)n;
    // This path bypasses put_chars, so it has to count alias characters itself. Otherwise the
    // alias limit could trip at a different list when writing than when measuring, and the two
    // lengths would differ.
    if (p_state->mAliasDepth > 0) p_state->mAliasChars += (int64_t)n;
    if (b_replaced) {
        parser_var_warning(p_var, "%s %s: double quote written as a single quote", p_var->mpType->mName,
                           p_var->mName);
    }
}

// "%d" and "%f" (six decimals) in the C locale: std::to_chars with these
// formats gives exactly the text of printf in the "C" locale, whatever locale
// the process runs in.
static size_t format_int(char* p_out, size_t size, int32_t value)
{
    std::to_chars_result result = std::to_chars(p_out, p_out + size, value);
    return (size_t)(result.ptr - p_out);
}

static size_t format_float(char* p_out, size_t size, float value)
{
    // No terminator is written; callers use the returned length. The largest finite float takes 39
    // digits before the point, so with sign, point and six decimals it needs 47 characters.
    std::to_chars_result result = std::to_chars(p_out, p_out + size, (double)value, std::chars_format::fixed, 6);
    if (result.ec != std::errc()) return (size_t)snprintf(p_out, size, "%f", (double)value);
    return (size_t)(result.ptr - p_out);
}

static void put_number_value(WriteState* p_state, const char* p_number, size_t n)
{
    put_chars(p_state, " = ", 3);
    put_chars(p_state, p_number, n);
    put_chars(p_state, ";\n", 2);
}

static void write_var(WriteState* p_state, ParserVar* p_var, int32_t depth)
{
    // Large enough for a vector: three numbers of at most 60 characters and two blanks make 182.
    char number[192];
    put_blanks(p_state, sWriteIndent);
    put_text(p_state, p_var->mpType->mName);
    put_chars(p_state, " ", 1);
    put_text(p_state, p_var->mName);

    // The name and kind come from the variable itself, the value and members from its alias
    // target, so an alias is written out as a full declaration of its own.
    ParserVar* p_value = parser_var_resolve(p_var);
    switch (p_var->mpType->mType) {
    case PARSER_TYPE_INT:
        put_number_value(p_state, number, format_int(number, sizeof number, p_value->mIntValue));
        break;
    case PARSER_TYPE_FLOAT:
        put_number_value(p_state, number, format_float(number, sizeof number, p_value->mFloatValue));
        break;
    case PARSER_TYPE_VECTOR: {
        const Vec4* p_vec = (const Vec4*)p_value->mpValue;
        Vec4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
        // A vector without a value is written as three zeros.
        if (p_vec == nullptr) p_vec = &zero;
        size_t n = format_float(number, 60, p_vec->mX);
        number[n++] = ' ';
        n += format_float(number + n, 60, p_vec->mY);
        number[n++] = ' ';
        n += format_float(number + n, 60, p_vec->mZ);
        put_number_value(p_state, number, n);
        break;
    }
    case PARSER_TYPE_STRING:
    case PARSER_TYPE_PATH:
        put_chars(p_state, " = \"", 4);
        put_quoted_text(p_state, p_var, p_value->mpValue != nullptr ? (const char*)p_value->mpValue : "");
        put_chars(p_state, "\";\n", 3);
        break;
    case PARSER_TYPE_LIST: {
        put_chars(p_state, "\n", 1);
        put_blanks(p_state, sWriteIndent);
        put_chars(p_state, "{\n", 2);
        bool b_alias = p_var->mpAlias != nullptr;
        bool b_members = true;
        if (depth >= PARSER_WRITE_DEPTH_MAX) {
            b_members = false;
            if (p_state->mpOut != nullptr && !p_state->mbLimitReported) {
                parser_var_error(p_var, "%s %s: members nested too deep to write", p_var->mpType->mName, p_var->mName);
            }
            // Set while measuring too, but each walk starts with a fresh state, so the writing
            // walk still makes its report.
            p_state->mbLimitReported = true;
        } else if (b_alias && p_state->mAliasChars > PARSER_WRITE_ALIAS_CHARS_MAX) {
            b_members = false;
            if (p_state->mpOut != nullptr && !p_state->mbLimitReported) {
                parser_var_error(p_var, "%s %s: aliases expand to too much text, written empty",
                                 p_var->mpType->mName, p_var->mName);
            }
            p_state->mbLimitReported = true;
        }
        if (b_members) {
            // Raised only around the members, so the alias's own name and braces count only when
            // it lies inside another expansion. Nested expansions count each character once.
            if (b_alias) p_state->mAliasDepth++;
            sWriteIndent += 4;
            for (ParserVar* p_member = p_value->mpList; p_member != nullptr; p_member = p_member->mpNext) {
                write_var(p_state, p_member, depth + 1);
            }
            sWriteIndent -= 4;
            if (b_alias) p_state->mAliasDepth--;
        }
        put_blanks(p_state, sWriteIndent);
        put_chars(p_state, "}\n", 2);
        break;
    }
    default:
        // The type and name have been put out by now in both walks, so the measured size still
        // matches.
        if (p_state->mpOut != nullptr) ERROR_REPORT("attempting to write invalid type");
        break;
    }
}

static int32_t write_root(char* p_buffer, ParserVar* p_var)
{
    ASSERT_OR_RETURN(p_var != NULL, 0);
    ASSERT_OR_RETURN(p_var->mpType != NULL, 0);
    WriteState state = {p_buffer, 0, 0, 0, false};
    sWriteIndent = 0;
    write_var(&state, p_var, 0);
    sWriteIndent = 0;
    return (int32_t)state.mLength;
}

int32_t parser_var_write(char* p_buffer, ParserVar* p_var)
{
    ASSERT_OR_RETURN(p_buffer != NULL, 0);
    return write_root(p_buffer, p_var);
}

int32_t parser_var_write_size(ParserVar* p_var) { return write_root(nullptr, p_var); }

char* parser_var_write_text(ParserVar* p_var, uint32_t* p_length)
{
    if (p_var == nullptr) return nullptr;
    const int32_t size = parser_var_write_size(p_var);
    if (size < 0) return nullptr;
    // The extra character is for the terminator, which parser_var_write does not write.
    char* p_text = (char*)MEM_ALLOC_ARRAY((size_t)size + 1);
    if (p_text == nullptr) return nullptr;
    const int32_t written = parser_var_write(p_text, p_var);
    // Holds as long as the tree is not changed between the two walks.
    ASSERT(written == size);
    p_text[written] = '\0';
    if (p_length != nullptr) *p_length = (uint32_t)written;
    return p_text;
}
