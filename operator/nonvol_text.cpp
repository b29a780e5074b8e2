// The settings record as text, written at every save and imported from the
// online service.
#include "operator/nonvol_text.h"

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "devices/cabinet_serial.h"
#include "devices/credits.h"
#include "foundation/debug.h"
#include "operator/nonvol.h"

// The kind decides both directions: how nonvol_write_text prints a field and how
// nonvol_import_line reads it back. NT_UNSIGNED, NT_COMP and NT_VERS share the writer's default
// branch, while only NT_HEX is parsed in base 16.
enum NonvolTextKind {
    NT_UNSIGNED,      // "%u", words separated by one blank
    NT_UNSIGNED_TAIL, // "%u " per word (a blank after each)
    NT_HEX,           // "%x"
    NT_TEXT,          // up to the terminator
    NT_SECRET,        // a text never logged by value
    NT_COMP,          // the eight comp words, split around compout
    NT_SERIAL,        // written only
    NT_VERS,          // written only
};

// Ties a key of the text to a place in NonvolStruct by byte offset. The rows for serial and comp
// carry offset 0 because it is not used for them: the serial comes from the cabinet, and comp
// words are found through nonvol_comp_word.
struct NonvolTextField {
    const char* mpKey;
    NonvolTextKind mKind;
    size_t mOffset;
    int mCount;  // words, or the width of a text
};

// The key is the member's own name turned into a string, so renaming a member of NonvolStruct also
// changes the written key and the key the import accepts.
#define NT_WORDS(name, kind, count) {#name, kind, offsetof(NonvolStruct, name), count}
// The sizeof operand is not evaluated, so the null pointer is never read. The count is the full
// array width, terminator included.
#define NT_TEXT_FIELD(name, kind) {#name, kind, offsetof(NonvolStruct, name), (int)sizeof(((NonvolStruct*)0)->name)}

// The order here is the line order of the written text. The import finds rows by key, so received
// lines may come in another order.
static const NonvolTextField sFields[] = {
    {"serial", NT_SERIAL, 0, 0},
    {"vers", NT_VERS, offsetof(NonvolStruct, vers), 2},
    NT_WORDS(free, NT_UNSIGNED, 1),
    NT_WORDS(chute, NT_UNSIGNED, 2),
    NT_WORDS(centscredit, NT_UNSIGNED, 1),
    NT_WORDS(centscontinue, NT_UNSIGNED, 1),
    NT_WORDS(maxroundscredit2p, NT_UNSIGNED, 1),
    NT_WORDS(centstourn, NT_UNSIGNED, 1),
    NT_WORDS(creditaward, NT_UNSIGNED, 1),
    NT_WORDS(vol, NT_UNSIGNED, 2),
    NT_WORDS(ust, NT_UNSIGNED, 1),
    NT_WORDS(ctry, NT_UNSIGNED, 1),
    NT_TEXT_FIELD(arc, NT_TEXT),
    NT_TEXT_FIELD(str, NT_TEXT),
    NT_TEXT_FIELD(cty, NT_TEXT),
    NT_TEXT_FIELD(zip, NT_TEXT),
    NT_TEXT_FIELD(fon, NT_TEXT),
    NT_TEXT_FIELD(fax, NT_TEXT),
    NT_TEXT_FIELD(em, NT_TEXT),
    NT_TEXT_FIELD(pw, NT_SECRET),
    NT_TEXT_FIELD(tpw, NT_SECRET),
    NT_WORDS(tz, NT_UNSIGNED, 1),
    NT_WORDS(ds, NT_UNSIGNED, 1),
    NT_WORDS(dhcp, NT_UNSIGNED, 1),
    NT_WORDS(ip, NT_HEX, 1),
    NT_WORDS(nmsk, NT_HEX, 1),
    NT_WORDS(gwy, NT_HEX, 1),
    NT_WORDS(ltyp, NT_UNSIGNED, 1),
    NT_WORDS(modes, NT_UNSIGNED, 1),
    NT_WORDS(igm, NT_UNSIGNED, 1),
    NT_WORDS(anno, NT_UNSIGNED, 2),
    NT_WORDS(music, NT_UNSIGNED, 1),
    NT_WORDS(astart, NT_UNSIGNED, 1),
    NT_WORDS(tball, NT_UNSIGNED, 4),
    NT_TEXT_FIELD(compdesc, NT_TEXT),
    {"comp", NT_COMP, 0, NONVOL_NUM_COMP_WORDS},
    NT_WORDS(compout, NT_UNSIGNED_TAIL, NONVOL_NUM_PAYOUTS),
    NT_WORDS(tenab, NT_UNSIGNED, 1),
    NT_WORDS(cenab, NT_UNSIGNED, 1),
    NT_WORDS(ptspergame, NT_UNSIGNED_TAIL, NONVOL_NUM_RULE_SETS),
    NT_TEXT_FIELD(compname, NT_TEXT),
    NT_WORDS(camerasidetosidefollow, NT_UNSIGNED, 1),
    NT_WORDS(tballshotshape, NT_UNSIGNED, 3),
};
enum { NUM_NONVOL_TEXT_FIELDS = (int)(sizeof sFields / sizeof sFields[0]) };
static_assert(NUM_NONVOL_TEXT_FIELDS == 43, "the text form has 43 lines");

// The address of word `index` (0-based) of a numeric field.
static uint32_t* nonvol_text_word(NonvolStruct* p_nonvol, const NonvolTextField* p_field, int index)
{
    // Comp words are numbered from 1 and do not lie in one run, so plain offset arithmetic would
    // land in compout. Reader, writer and import all go through this function for that reason.
    if (p_field->mKind == NT_COMP) return nonvol_comp_word(p_nonvol, index + 1);
    return (uint32_t*)((unsigned char*)p_nonvol + p_field->mOffset) + index;
}

static const uint32_t* nonvol_text_word_const(const NonvolStruct* p_nonvol, const NonvolTextField* p_field, int index)
{
    // The cast only lets the const side share the address calculation; the result is const again,
    // and the writer just reads through it.
    return nonvol_text_word(const_cast<NonvolStruct*>(p_nonvol), p_field, index);
}

// ---------------------------------------------------------------------------
// Writer

struct NonvolTextOut {
    char* mpBuffer;
    int mSize;
    int mLength;  // as formatted, possibly beyond the buffer
};

static void nonvol_text_append(NonvolTextOut* p_out, const char* p_format, ...) __attribute__((format(printf, 2, 3)));
static void nonvol_text_append(NonvolTextOut* p_out, const char* p_format, ...)
{
    va_list args;
    va_start(args, p_format);
    // Once the text has outgrown the buffer, room is 0 and vsnprintf only counts. With mSize 10
    // and mLength 8, appending 5 characters stores one and the terminator, and mLength becomes 13.
    const int room = p_out->mLength < p_out->mSize ? p_out->mSize - p_out->mLength : 0;
    char* p_at = room > 0 ? p_out->mpBuffer + p_out->mLength : NULL;
    const int n = vsnprintf(p_at, (size_t)room, p_format, args);
    va_end(args);
    // A formatting error returns a negative number and must not shorten the length.
    if (n > 0) p_out->mLength += n;
}

// Walks sFields and prints one line per row. Lengths are counted even past the end of the buffer,
// which is how the overflow is noticed after the loop.
int nonvol_write_text(const NonvolStruct* p_nonvol, char* p_buffer, int buffer_size)
{
    ASSERT_OR_RETURN(p_nonvol != NULL && p_buffer != NULL && buffer_size > 0, 0);
    NonvolTextOut out = {p_buffer, buffer_size, 0};
    p_buffer[0] = '\0';
    for (const NonvolTextField& field : sFields) {
        nonvol_text_append(&out, "%s:", field.mpKey);
        switch (field.mKind) {
        case NT_SERIAL: nonvol_text_append(&out, "%s", cabinet_serial_get()); break;
        case NT_TEXT:
        case NT_SECRET: {
            const char* p_text = (const char*)p_nonvol + field.mOffset;
            // The length is bounded by the field width, so a text that fills its array without a
            // terminator does not run on into the next member.
            nonvol_text_append(&out, "%.*s", (int)strnlen(p_text, (size_t)field.mCount), p_text);
            break;
        }
        case NT_HEX: nonvol_text_append(&out, "%x", *nonvol_text_word_const(p_nonvol, &field, 0)); break;
        // Words 5 and 7 give "5 7 " here, but "5 7" in the default branch. The import skips
        // blanks, so it reads both forms.
        case NT_UNSIGNED_TAIL:
            for (int ii = 0; ii < field.mCount; ii++) {
                nonvol_text_append(&out, "%u ", *nonvol_text_word_const(p_nonvol, &field, ii));
            }
            break;
        default:
            for (int ii = 0; ii < field.mCount; ii++) {
                nonvol_text_append(&out, ii == 0 ? "%u" : " %u", *nonvol_text_word_const(p_nonvol, &field, ii));
            }
            break;
        }
        nonvol_text_append(&out, "\n");
    }
    ASSERT(out.mLength < buffer_size);
    // The buffer then holds buffer_size - 1 characters, probably ending inside a line. Stepping
    // back to the last line feed keeps a half-written value from being taken for a whole one;
    // without any line feed the result is empty.
    if (out.mLength >= buffer_size) {
        // Cut at the last whole line that fits.
        int cut = buffer_size - 1;
        while (cut > 0 && p_buffer[cut - 1] != '\n') cut--;
        p_buffer[cut] = '\0';
        return cut;
    }
    return out.mLength;
}

// ---------------------------------------------------------------------------
// Import

static bool nonvol_import_default_busy(void) { return credits_get() > 0.0f; }
static bool (*spBusy)(void) = nonvol_import_default_busy;
static int sPollMsec = 1000;

// Null brings back the credit check, so spBusy can be called without a test.
void nonvol_import_set_busy_check(bool (*busy)(void)) { spBusy = busy != NULL ? busy : nonvol_import_default_busy; }
// At least 1, so the waiting loop sleeps between two checks instead of spinning.
void nonvol_import_set_poll_msec(int msec) { sPollMsec = msec > 0 ? msec : 1; }

// The cast matters where char is signed: bytes from 0x80 up would be negative there and count as
// control characters, which would reject lines with accented or UTF-8 text.
static bool nonvol_text_is_control(char c) { return (unsigned char)c < 0x20 || c == 0x7f; }

static const NonvolTextField* nonvol_text_find(const char* p_key, size_t key_len)
{
    for (const NonvolTextField& field : sFields) {
        // p_key is not terminated at key_len, and some keys begin with others. Comparing the
        // lengths first keeps "comp" from matching "compout" or "compdesc".
        if (strlen(field.mpKey) == key_len && strncmp(field.mpKey, p_key, key_len) == 0) return &field;
    }
    return NULL;
}

// Parses up to `count` numbers of `base` from p_value into p_words; returns
// how many were read (the rest stay as they were).
static int nonvol_text_parse_words(const char* p_value, int base, uint32_t* p_words, int count)
{
    int read = 0;
    const char* p = p_value;
    while (read < count) {
        while (*p == ' ') p++;
        if (*p == '\0') break;
        char* p_end = NULL;
        // strtoull sets errno on failure but does not clear it on success, so an old ERANGE would
        // turn a good number into the largest one.
        errno = 0;
        unsigned long long value = strtoull(p, &p_end, base);
        // Something that is no number ends the reading: "25 x 50" yields one word, and the 50 is
        // not reached.
        if (p_end == p) break;
        // A number beyond 32 bits keeps the largest; the validation repairs it.
        if (errno == ERANGE || value > 0xffffffffull) value = 0xffffffffull;
        p_words[read++] = (uint32_t)value;
        p = p_end;
    }
    return read;
}

static void nonvol_text_log_words(const char* p_key, const uint32_t* p_old, const uint32_t* p_new, int count,
                                  bool b_hex)
{
    char before[128] = "";
    char after[128] = "";
    int nb = 0;
    int na = 0;
    for (int ii = 0; ii < count; ii++) {
        nb += snprintf(before + nb, sizeof before - (size_t)nb, b_hex ? "%s%x" : "%s%u", ii ? " " : "", p_old[ii]);
        na += snprintf(after + na, sizeof after - (size_t)na, b_hex ? "%s%x" : "%s%u", ii ? " " : "", p_new[ii]);
    }
    debug_logf("nonvol_import_line: %s %s -> %s\n", p_key, before, after);
}

// Trims the line, splits it at the first colon, looks up the key and writes straight into the
// record. Lines it cannot use are dropped without a message. Values are not range-checked here;
// that is left to the validation when the record is saved.
int nonvol_import_line(const char* p_line, NonvolStruct* p_nonvol)
{
    ASSERT_OR_RETURN(p_line != NULL && p_nonvol != NULL, 0);
    char work[NONVOL_IMPORT_LINE_SIZE];
    snprintf(work, sizeof work, "%s", p_line);
    size_t len = strlen(work);
    while (len > 0 && nonvol_text_is_control(work[len - 1])) work[--len] = '\0';
    if (len == 0) return 0;
    const char* p = work;
    while (*p == ' ' || nonvol_text_is_control(*p)) p++;
    if (*p == '\0') return 0;
    // Control characters at both ends were trimmed, so one found now sits inside the line, and the
    // whole line is refused.
    for (const char* q = p; *q != '\0'; q++) {
        if (nonvol_text_is_control(*q)) return 0;
    }
    const char* p_colon = strchr(p, ':');
    if (p_colon == NULL) return 0;
    const char* p_value = p_colon + 1;
    while (*p_value == ' ') p_value++;
    // An empty value changes nothing. The writer prints "arc:" for an empty text, so importing
    // such a line keeps the present text and cannot clear it.
    if (*p_value == '\0') return 0;
    // The key ends at a blank or the colon, so "free : 1" works too. The colon is known to exist,
    // which ends this loop.
    size_t key_len = 0;
    while (p[key_len] != ':' && p[key_len] != ' ') key_len++;
    const NonvolTextField* p_field = nonvol_text_find(p, key_len);
    if (p_field == NULL || p_field->mKind == NT_SERIAL || p_field->mKind == NT_VERS) return 0;

    if (p_field->mKind == NT_TEXT || p_field->mKind == NT_SECRET) {
        char* p_text = (char*)p_nonvol + p_field->mOffset;
        char old_text[NONVOL_TEXT_WIDTH + 1] = {};
        memcpy(old_text, p_text, (size_t)p_field->mCount);
        // Cuts the value to the width less one and terminates it. The old text was copied first
        // because it is overwritten here.
        snprintf(p_text, (size_t)p_field->mCount, "%s", p_value);
        if (strncmp(old_text, p_text, (size_t)p_field->mCount) != 0) {
            if (p_field->mKind == NT_SECRET) {
                debug_logf("nonvol_import_line: %s changed (not shown)\n", p_field->mpKey);
            } else {
                debug_logf("nonvol_import_line: %s \"%.*s\" -> \"%s\"\n", p_field->mpKey, p_field->mCount,
                           old_text, p_text);
            }
        }
        return 0;
    }
    uint32_t words[NONVOL_NUM_COMP_WORDS];
    uint32_t old_words[NONVOL_NUM_COMP_WORDS];
    // Both arrays start with the present words, so a line with fewer numbers leaves the rest
    // alone: "chute:50" on 25 25 gives 50 25, and the comparison below sees only the real change.
    for (int ii = 0; ii < p_field->mCount; ii++) old_words[ii] = words[ii] = *nonvol_text_word(p_nonvol, p_field, ii);
    const int read = nonvol_text_parse_words(p_value, p_field->mKind == NT_HEX ? 16 : 10, words, p_field->mCount);
    for (int ii = 0; ii < read; ii++) *nonvol_text_word(p_nonvol, p_field, ii) = words[ii];
    if (memcmp(old_words, words, sizeof(uint32_t) * (size_t)p_field->mCount) != 0) {
        nonvol_text_log_words(p_field->mpKey, old_words, words, p_field->mCount, p_field->mKind == NT_HEX);
    }
    return 0;
}

void nonvol_import_lines(NonvolStruct* p_nonvol, const char* p_text)
{
    ASSERT_OR_RETURN(p_nonvol != NULL && p_text != NULL);
    const char* p = p_text;
    while (*p != '\0') {
        const char* p_end = strchr(p, '\n');
        const size_t len = p_end != NULL ? (size_t)(p_end - p) : strlen(p);
        char line[NONVOL_IMPORT_LINE_SIZE] = {};
        // What exceeds the line buffer is dropped. p still moves on past the whole line, so the
        // tail is not read as a line of its own.
        memcpy(line, p, len < sizeof line - 1 ? len : sizeof line - 1);
        nonvol_import_line(line, p_nonvol);
        if (p_end == NULL) break;
        p = p_end + 1;
    }
}

bool nonvol_import_file(const char* p_path)
{
    ASSERT_OR_RETURN(p_path != NULL, false);
    FILE* p_file = fopen(p_path, "r");
    if (p_file == NULL) return false;
    // Static, so two imports must not run at once. The file is read and closed before the wait, so
    // changes made to it while waiting are not seen.
    static char sText[NONVOL_TXT_BUF_SIZE + 1];
    long size = 0;
    if (fseek(p_file, 0, SEEK_END) == 0) size = ftell(p_file);
    rewind(p_file);
    // Only a message: the import goes on with the first NONVOL_TXT_BUF_SIZE bytes, and its last
    // line may be cut short.
    if (size > NONVOL_TXT_BUF_SIZE) {
        debug_logf("rcvd NONVOL_TXT_BUF_SIZE Went %d bytes beyond %d\n", (int)(size - NONVOL_TXT_BUF_SIZE),
                     NONVOL_TXT_BUF_SIZE);
    }
    const size_t got = fread(sText, 1, NONVOL_TXT_BUF_SIZE, p_file);
    fclose(p_file);
    sText[got] = '\0';
    bool b_said = false;
    // Blocks the caller until the check clears. The check comes before the first sleep, so an idle
    // cabinet imports at once.
    while (spBusy()) {
        if (!b_said) debug_logf("nonvol_import_file: a player holds credits or a game runs; the import waits\n");
        b_said = true;
        usleep((useconds_t)sPollMsec * 1000u);
    }
    debug_logf("nonvol_import_file: importing %s\n", p_path);
    nonvol_import_lines(&g_nonvol, sText);
    nonvol_save();
    return true;
}
