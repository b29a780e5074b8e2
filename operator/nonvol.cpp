// The settings record: defaults, validation, loading and saving of
// "var/nonvol.bin".
#include "operator/nonvol.h"

#include "foundation/debug.h"
#include "foundation/lib_file.h"
#include "operator/accounting.h"
#include "operator/menu_value.h"
#include "operator/nonvol_menus.h"
#include "operator/nonvol_text.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

// Keeps the cabinet's settings in this one global record, which the functions below change in
// place. At start-up init_nonvol fills it with defaults, lays the file's bytes over them, repairs
// what is out of range and saves the result. The menu descriptors supply most ranges and defaults;
// volumes and texts without a menu item have their own tables here. Saving validates again, then
// writes the binary record and a text form of it.
NonvolStruct g_nonvol;

// Presents two separate arrays as one run of words counted from 1: word 5 is comp[4] and word 6 is
// comp_tail[0]. A number outside the range gives NULL, which the caller must check.
uint32_t* nonvol_comp_word(NonvolStruct* p_nonvol, int word)
{
    ASSERT_OR_RETURN(p_nonvol != NULL, NULL);
    if (word < 1 || word > NONVOL_NUM_COMP_WORDS) return NULL;
    return word <= 5 ? &p_nonvol->comp[word - 1] : &p_nonvol->comp_tail[word - 6];
}

// ---------------------------------------------------------------------------
// Validation and defaults

// Text fields that no menu item edits: they are only terminated.
struct NonvolPlainText {
    const char* mpName;
    size_t mOffset;
    size_t mWidth;
};
// The field is kept as offset and width, so one loop can treat arrays of different sizes; sizeof
// does not evaluate the null pointer. The field must be an array, since its last byte is taken as
// the terminator.
#define NV_PLAIN_TEXT(field) {#field, offsetof(NonvolStruct, field), sizeof(((NonvolStruct*)0)->field)}
static const NonvolPlainText sPlainTexts[] = {
    NV_PLAIN_TEXT(str), NV_PLAIN_TEXT(zip), NV_PLAIN_TEXT(fon), NV_PLAIN_TEXT(fax),
    NV_PLAIN_TEXT(em),  NV_PLAIN_TEXT(pw),  NV_PLAIN_TEXT(tpw),
};

// The volumes have no value item: a value above 100 takes its default.
struct NonvolVolume {
    const char* mpName;
    uint32_t* mpValue;
    uint32_t mDefault;
};
// The pointers lead into g_nonvol itself, so resetting and checking volumes work on the global
// record only.
static const NonvolVolume sVolumes[] = {
    {"vol 1", &g_nonvol.vol[0], NONVOL_DEFAULT_VOLUME},
    {"vol 2", &g_nonvol.vol[1], NONVOL_DEFAULT_VOLUME},
    {"anno 2", &g_nonvol.anno[1], NONVOL_DEFAULT_ANNOUNCER},
    {"music", &g_nonvol.music, NONVOL_DEFAULT_MUSIC},
};

static void nonvol_reset_volumes(void)
{
    for (const NonvolVolume& volume : sVolumes) *volume.mpValue = volume.mDefault;
}

// Runs `p_action` on the value every item of the menu stands for now.
static void nonvol_menu_for_each_value(const NonvolSettingsMenu* p_menu,
                                       void (*p_action)(const NonvolSettingItem* p_item, const MenuValueStruct* p_value,
                                                        int* p_repairs),
                                       int* p_repairs)
{
    for (int32_t ii = 0; ii < p_menu->mCount; ii++) {
        const NonvolSettingItem* p_item = &p_menu->mpItems[ii];
        // An item with sub-items stands for the one its index selects at this moment, so only that
        // value is visited. NULL means there is nothing to act on.
        const MenuValueStruct* p_value = nonvol_setting_current_value(p_item);
        if (p_value != NULL) p_action(p_item, p_value, p_repairs);
    }
}

static void nonvol_validate_value(const NonvolSettingItem* p_item, const MenuValueStruct* p_value, int* p_repairs)
{
    const bool b_text = menu_value_is_text(p_value->mType);
    // Validation overwrites the word, so the old value is saved for the log. A text is not a word
    // and is not read as one.
    const uint32_t before = b_text ? 0 : *(const uint32_t*)p_value->mpValue;
    if (!menu_value_validate(p_value)) return;
    (*p_repairs)++;
    // Names the selected sub-item where there is one, the same choice the value came from.
    const char* p_label = p_item->mpSubItems != NULL ? p_item->mpSubItems[*p_item->mpIndex].mpLabel : p_item->mpLabel;
    // Texts are named, never shown.
    if (b_text) {
        debug_logf("nonvol_validate: the text of %s was not terminated or held a control character; cut\n",
                   p_label);
    } else {
        debug_logf("nonvol_validate: %s = %u is outside %u..%u; set to %u\n", p_label, before, p_value->mMin,
                   p_value->mMax, *(const uint32_t*)p_value->mpValue);
    }
}

static void nonvol_default_value(const NonvolSettingItem* p_item, const MenuValueStruct* p_value, int* p_repairs)
{
    (void)p_item;
    (void)p_repairs;
    menu_value_set_default(p_value);
}

// Repairs the global record in place and returns how many fields were changed, 0 when all were
// acceptable. Running it again on a repaired record costs only the checks.
int nonvol_validate(void)
{
    int repairs = 0;
    const NonvolSettingsMenu* p_menus = nonvol_settings_menus();
    for (int mm = 0; mm < NONVOL_NUM_SETTINGS_MENUS; mm++) {
        nonvol_menu_for_each_value(&p_menus[mm], nonvol_validate_value, &repairs);
    }
    for (const NonvolVolume& volume : sVolumes) {
        // The field is unsigned, so one upper limit is enough; 100 itself is kept.
        if (*volume.mpValue > 100) {
            debug_logf("nonvol_validate: %s = %u is above 100; set to %u\n", volume.mpName, *volume.mpValue,
                       volume.mDefault);
            *volume.mpValue = volume.mDefault;
            repairs++;
        }
    }
    // Every text is read with "%s" somewhere: none may run past its field.
    for (const NonvolPlainText& text : sPlainTexts) {
        char* p_text = (char*)&g_nonvol + text.mOffset;
        if (p_text[text.mWidth - 1] != '\0') {
            p_text[text.mWidth - 1] = '\0';
            debug_logf("nonvol_validate: the text of %s was not terminated; cut\n", text.mpName);
            repairs++;
        }
    }
    return repairs;
}

// The location fields that a factory reset keeps.
struct NonvolKeptField {
    size_t mOffset;
    size_t mWidth;
};
#define NV_KEPT(field) {offsetof(NonvolStruct, field), sizeof(((NonvolStruct*)0)->field)}
// A location field missing from this table is zeroed by a partial reset, because menu 0 is not
// given its defaults then.
static const NonvolKeptField sLocationFields[] = {
    NV_KEPT(arc), NV_KEPT(str), NV_KEPT(cty), NV_KEPT(zip), NV_KEPT(fon), NV_KEPT(fax), NV_KEPT(em),
    NV_KEPT(pw),  NV_KEPT(tpw), NV_KEPT(tz),  NV_KEPT(ds),  NV_KEPT(ust), NV_KEPT(ctry),
};

// Clears the whole record and builds it up again, so a field that has no default and is not kept
// ends as zero. With full set, menu 0 gets its defaults too; without it, the location fields are
// copied back instead. The change is in memory only until nonvol_save runs.
void nonvol_set_defaults(bool full)
{
    static NonvolStruct sKept;
    // The copy must be taken before the memset, which wipes the fields to be kept.
    sKept = g_nonvol;
    memset(&g_nonvol, 0, sizeof g_nonvol);
    g_nonvol.vers[0] = NONVOL_MAGIC;
    g_nonvol.vers[1] = NONVOL_VERSION;

    const NonvolSettingsMenu* p_menus = nonvol_settings_menus();
    if (full) {
        nonvol_menu_for_each_value(&p_menus[0], nonvol_default_value, NULL);
    } else {
        for (const NonvolKeptField& field : sLocationFields) {
            memcpy((char*)&g_nonvol + field.mOffset, (const char*)&sKept + field.mOffset, field.mWidth);
        }
    }
    // Starts at 1 because menu 0 was dealt with above, by defaults or by the kept fields.
    for (int mm = 1; mm < NONVOL_NUM_SETTINGS_MENUS; mm++) {
        nonvol_menu_for_each_value(&p_menus[mm], nonvol_default_value, NULL);
    }
    nonvol_reset_volumes();
}

// ---------------------------------------------------------------------------
// Loading

// Reads at most MAX_NONVOL_SIZE bytes of the file; false when it does not open.
static bool nonvol_read_file(const char* p_name, unsigned char* p_buffer, uint32_t* p_size)
{
    *p_size = 0;
    FILE* p_file = fopen(p_name, "rb");
    if (p_file == NULL) return false;
    struct stat info;
    long size = 0;
    // Anything but a regular file keeps size 0, so the call still returns true but delivers no
    // bytes.
    if (fstat(fileno(p_file), &info) == 0 && S_ISREG(info.st_mode)) size = (long)info.st_size;
    if (size > MAX_NONVOL_SIZE) {
        debug_logf("init_nonvol: %s went %d bytes beyond %d (MAX_NONVOL_SIZE); only the first %d are read\n",
                   p_name, (int)(size - MAX_NONVOL_SIZE), MAX_NONVOL_SIZE, MAX_NONVOL_SIZE);
        size = MAX_NONVOL_SIZE;
    }
    // The size handed back is what was really read, so a short read is treated by the caller like
    // a shorter file.
    if (size > 0) *p_size = (uint32_t)fread(p_buffer, 1, (size_t)size, p_file);
    if (*p_size < (uint32_t)size) debug_logf("init_nonvol: %s could not be read whole\n", p_name);
    fclose(p_file);
    return true;
}

void init_nonvol(void)
{
    event_log_write('K');
    // Defaults go in before the file is read, so they remain when it is absent or ends early.
    nonvol_set_defaults(true);

    static unsigned char sBuffer[MAX_NONVOL_SIZE];
    uint32_t size = 0;
    if (nonvol_read_file(NONVOL_FILE, sBuffer, &size)) {
        // Limits the copy to the record: bytes of a longer file beyond NONVOL_SIZE are ignored.
        const uint32_t used = size < (uint32_t)NONVOL_SIZE ? size : (uint32_t)NONVOL_SIZE;
        memcpy(&g_nonvol, sBuffer, used);
        if (used < (uint32_t)NONVOL_SIZE) {
            debug_logf("init_nonvol: %s holds %u of %d bytes; the fields beyond keep their defaults\n", NONVOL_FILE,
                       size, NONVOL_SIZE);
        }
        // A wrong magic word is only logged; the contents are still used, with validation deciding
        // field by field.
        if (used >= 4 && g_nonvol.vers[0] != NONVOL_MAGIC) {
            debug_logf("init_nonvol: %s starts with 0x%08x, not the magic word 0x%08x; every field is checked\n",
                       NONVOL_FILE, g_nonvol.vers[0], NONVOL_MAGIC);
        }
        // A file without a version word counts as an old one.
        if (used < 8 || g_nonvol.vers[1] <= 2) nonvol_reset_volumes();
        nonvol_validate();
    }
    // Stamped after the version test above, which needs the file's own number. The save then
    // rewrites the file in the current form, or creates it.
    g_nonvol.vers[0] = NONVOL_MAGIC;
    g_nonvol.vers[1] = NONVOL_VERSION;
    nonvol_save();
}

// ---------------------------------------------------------------------------
// Saving

// Writes the bytes through the "~" name, readable by the owner only (the
// record and its text hold the online service's secrets).
static bool nonvol_write_private(const char* p_name, const char* p_mode, const void* p_bytes, size_t size)
{
    FILE* p_file = file_replace_open(p_name, p_mode);
    if (p_file == NULL) return false;
    // The permissions are narrowed before the first byte goes in, so the contents are not readable
    // by others even while being written.
    if (fchmod(fileno(p_file), S_IRUSR | S_IWUSR) != 0 || (size > 0 && fwrite(p_bytes, 1, size, p_file) != size)) {
        debug_logf("unable to write file: %s~\n", p_name);
        file_replace_abort(p_file, p_name);
        return false;
    }
    return file_replace_commit(p_file, p_name);
}

// The result speaks for the binary record alone; the text file is written whether or not that
// succeeded.
bool nonvol_save(void)
{
    nonvol_validate();
    const bool b_saved = nonvol_write_private(NONVOL_FILE, "wb", &g_nonvol, sizeof g_nonvol);

    static char sText[NONVOL_TXT_BUF_SIZE];
    int length = nonvol_write_text(&g_nonvol, sText, (int)sizeof sText);
    if (length < 0) length = 0;
    // Bounds the length to the buffer less its terminator, so the write cannot read past sText; a
    // negative length became 0 and gives an empty file.
    if (length >= (int)sizeof sText) length = (int)sizeof sText - 1;
    nonvol_write_private(NONVOL_TEXT_FILE, "w", sText, (size_t)length);
    return b_saved;
}
