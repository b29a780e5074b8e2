// File library: whole-file reads and writes, file facts and checksums.
#include "foundation/lib_file.h"

#include <dirent.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/debug.h"
#include "foundation/lib_string.h"

static bool sbLibFileStarted = false;

// Longest name handled by the "~" writers (name, "~" and NUL).
enum { FILE_REPLACE_NAME_SIZE = 4096 };

// The string library must be started first. The flag only records the start; no read or write
// function here tests it.
void lib_file_init(void)
{
    if (!lib_string_is_started()) debug_assert_failed(DEBUG_FILE, __LINE__, "lib_string_is_started()");
    debug_lib_startup_checks(sbLibFileStarted, "!sbLibFileStarted", "lib_file_init\n", DEBUG_FILE,
                             __LINE__);
    sbLibFileStarted = true;
}

void lib_file_shutdown(void) { sbLibFileStarted = false; }
bool lib_file_is_started(void) { return sbLibFileStarted; }

// Seeks to the end of an open stream and back; the position at the end is
// the size. False when a seek fails or the size does not fit in 32 bits.
static bool file_stream_size(FILE* p_file, const char* p_name, uint32_t* p_size)
{
    *p_size = 0;
    if (fseeko(p_file, 0, SEEK_END) != 0) {
        debug_printf("error seeking in file: %s\n", p_name);
        return false;
    }
    off_t end = ftello(p_file);
    // Going back to the start matters to file_read, which reads on from this same stream.
    if (end < 0 || fseeko(p_file, 0, SEEK_SET) != 0) {
        debug_printf("error seeking in file: %s\n", p_name);
        return false;
    }
    if ((uint64_t)end > UINT32_MAX) {
        debug_printf("file too large: %s\n", p_name);
        return false;
    }
    *p_size = (uint32_t)end;
    return true;
}

bool file_get_size(uint32_t* p_size, const char* p_name)
{
    ASSERT(p_size != NULL);
    ASSERT(p_name != NULL);
    uint32_t size = 0;
    bool ok = false;
    if (p_name != NULL) {
        FILE* p_file = fopen(p_name, "rb");
        if (p_file != NULL) {
            ok = file_stream_size(p_file, p_name, &size);
            fclose(p_file);
        }
    }
    if (p_size != NULL) *p_size = size;
    return ok;
}

// Opens the file rather than asking for its status, so one that may not be read counts as absent,
// as does one of 4 GiB or more.
bool file_exists(const char* p_name)
{
    uint32_t size;
    return file_get_size(&size, p_name);
}

int64_t file_get_mtime(const char* p_path)
{
    if (p_path == NULL || p_path[0] == '\0') return 0;
    struct stat info;
    if (stat(p_path, &info) != 0) return 0;
    return (int64_t)info.st_mtime;
}

uint32_t file_read(void* p_dest, const char* p_name, uint32_t dest_capacity)
{
    ASSERT(p_name != NULL);
    ASSERT(p_dest != NULL);
    if (p_name == NULL) return 0;
    FILE* p_file = fopen(p_name, "rb");
    if (p_file == NULL) {
        debug_logf("file not found: %s\n", p_name);
        return 0;
    }
    uint32_t size = 0;
    uint32_t num_read = 0;
    if (!file_stream_size(p_file, p_name, &size)) {
        ERROR_REPORT("file error");
    } else if (p_dest != NULL) {
        // The count comes from the size taken above, so bytes added since are not read. A 100-byte
        // file with a capacity of 64 gives 64; only the log tells this from a complete read.
        if (size > dest_capacity) {
            debug_logf("file larger than its buffer, read cut at %u bytes: %s\n",
                       (unsigned)dest_capacity, p_name);
            size = dest_capacity;
        }
        num_read = (uint32_t)fread(p_dest, 1, size, p_file);
    }
    fclose(p_file);
    return num_read;
}

// Writes the bytes to an open stream and flushes them; true when all arrived.
static bool file_stream_write_all(FILE* p_file, const void* p_src, uint32_t num_bytes)
{
    if (num_bytes > 0 && fwrite(p_src, 1, num_bytes, p_file) != num_bytes) return false;
    // fwrite may only have filled the buffer; flushing here brings a full disk to light while it
    // can still be reported.
    return fflush(p_file) == 0 && !ferror(p_file);
}

bool file_write(const void* p_src, const char* p_name, uint32_t num_bytes)
{
    ASSERT(p_name != NULL);
    ASSERT((p_src != NULL) || (num_bytes == 0));
    if (p_name == NULL) return false;
    if (p_src == NULL) num_bytes = 0;
    FILE* p_file = fopen(p_name, "wb");
    if (p_file == NULL) {
        debug_logf("unable to create file: %s\n", p_name);
        return false;
    }
    bool ok = file_stream_write_all(p_file, p_src, num_bytes);
    if (fclose(p_file) != 0) ok = false;
    if (!ok) debug_logf("unable to write file: %s\n", p_name);
    return ok;
}

// The name with "~" appended; false when it does not fit.
static bool file_replace_name(char* p_out, const char* p_name)
{
    int n = snprintf(p_out, FILE_REPLACE_NAME_SIZE, "%s~", p_name);
    // snprintf returns the length it wanted, so a cut name is noticed here. The longest name that
    // passes has 4094 characters.
    return n > 0 && n < FILE_REPLACE_NAME_SIZE;
}

// The caller gets an open stream and ends it with file_replace_commit or file_replace_abort,
// passing the same name, since both rebuild the "~" name from it.
FILE* file_replace_open(const char* p_name, const char* p_mode)
{
    ASSERT(p_name != NULL);
    ASSERT(p_mode != NULL);
    char temp_name[FILE_REPLACE_NAME_SIZE];
    if (p_name == NULL || p_mode == NULL || !file_replace_name(temp_name, p_name)) return NULL;
    FILE* p_file = fopen(temp_name, p_mode);
    if (p_file == NULL) debug_logf("unable to create file: %s\n", temp_name);
    return p_file;
}

// Makes a rename inside the file's directory durable; best effort.
static void file_sync_parent_dir(const char* p_name)
{
    char dir[FILE_REPLACE_NAME_SIZE];
    const char* p_slash = strrchr(p_name, '/');
    if (p_slash == NULL) {
        string_copy_bounded(dir, ".", sizeof dir);
    } else {
        size_t len = (size_t)(p_slash - p_name) + 1;
        // len includes the slash and the extra 1 makes room for the NUL: "/a/b.txt" gives "/a/",
        // and a file in the root directory gives "/" instead of an empty name.
        string_copy_bounded(dir, p_name, len + 1 < sizeof dir ? len + 1 : sizeof dir);
    }
    int fd = open(dir, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Takes over the stream: with a non-null name it is closed on every path, so the caller must not
// use or abort it afterwards.
bool file_replace_commit(FILE* p_file, const char* p_name)
{
    ASSERT(p_file != NULL);
    ASSERT(p_name != NULL);
    char temp_name[FILE_REPLACE_NAME_SIZE];
    if (p_file == NULL || p_name == NULL) return false;
    if (!file_replace_name(temp_name, p_name)) {
        fclose(p_file);
        return false;
    }
    // The order carries the guarantee: fflush hands the bytes to the system, fsync puts them on
    // the disk, and only then does rename switch the name. Renaming earlier could leave the name
    // on a half-written file after a power cut.
    bool ok = fflush(p_file) == 0 && !ferror(p_file);
    if (ok && fsync(fileno(p_file)) != 0) ok = false;
    if (fclose(p_file) != 0) ok = false;
    if (ok && rename(temp_name, p_name) != 0) ok = false;
    if (!ok) {
        debug_logf("unable to write file: %s\n", temp_name);
        remove(temp_name);
        return false;
    }
    // The rename is already done, so a failed directory sync does not change the result.
    file_sync_parent_dir(p_name);
    return true;
}

void file_replace_abort(FILE* p_file, const char* p_name)
{
    char temp_name[FILE_REPLACE_NAME_SIZE];
    if (p_file != NULL) fclose(p_file);
    if (p_name != NULL && file_replace_name(temp_name, p_name)) remove(temp_name);
}

bool file_write_replace(const void* p_src, const char* p_name, uint32_t num_bytes)
{
    ASSERT(p_name != NULL);
    ASSERT((p_src != NULL) || (num_bytes == 0));
    if (p_src == NULL) num_bytes = 0;
    FILE* p_file = file_replace_open(p_name, "wb");
    if (p_file == NULL) return false;
    if (num_bytes > 0 && fwrite(p_src, 1, num_bytes, p_file) != num_bytes) {
        debug_logf("unable to write file: %s~\n", p_name);
        file_replace_abort(p_file, p_name);
        return false;
    }
    return file_replace_commit(p_file, p_name);
}

bool file_keep_damaged(const char* p_name, char* p_kept, size_t kept_size)
{
    ASSERT(p_name != NULL);
    if (p_kept != NULL && kept_size > 0) p_kept[0] = '\0';
    if (p_name == NULL) return false;
    struct stat st;
    if (stat(p_name, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    char kept[FILE_REPLACE_NAME_SIZE + 16];
    // Stops at the first name that stat cannot find. For "rec" with "rec.damaged" and
    // "rec.damaged.2" present, the third pass breaks with kept holding "rec.damaged.3". Without a
    // break, kept still holds the ".damaged.9" name, which rename then overwrites.
    for (int copy = 1; copy <= FILE_DAMAGED_COPIES_MAX; copy++) {
        int n = copy == 1 ? snprintf(kept, sizeof kept, "%s.damaged", p_name)
                          : snprintf(kept, sizeof kept, "%s.damaged.%d", p_name, copy);
        if (n <= 0 || n >= (int)sizeof kept) {
            debug_logf("file_keep_damaged: name too long: %s\n", p_name);
            return false;
        }
        if (stat(kept, &st) != 0) break;  // free; the ninth is replaced when all are taken
    }
    if (rename(p_name, kept) != 0) {
        debug_logf("file_keep_damaged: %s could not be moved aside: %s\n", p_name, strerror(errno));
        return false;
    }
    file_sync_parent_dir(p_name);
    debug_logf("file_keep_damaged: %s could not be read; kept as %s\n", p_name, kept);
    if (p_kept != NULL && kept_size > 0) string_copy_bounded(p_kept, kept, kept_size);
    return true;
}

// bits must be 1 to 31: at 0 the right shift would be by 32, which is undefined for a 32-bit
// value.
static uint32_t file_rotl(uint32_t v, unsigned bits) { return (v << bits) | (v >> (32u - bits)); }

uint32_t file_checksum_bytes(uint32_t previous, const void* p_bytes, uint32_t count)
{
    if (p_bytes == NULL) return 0;
    const unsigned char* p = (const unsigned char*)p_bytes;
    uint32_t h = FILE_CHECKSUM_SEED;
    for (uint32_t i = 0; i < count; i++) {
        // Each byte counts as a signed 8-bit value extended to 32 bits.
        uint32_t extended = (uint32_t)(int32_t)(int8_t)p[i];
        // If the first byte is 0x41, the seed 0xABDEFE12 rotates to 0xEF7F0955 and h becomes
        // 0xEF7F0914. A first byte of 0xFF extends to 0xFFFFFFFF and flips every bit instead,
        // giving 0x1080F6AA.
        h = file_rotl(h, 7) ^ extended;
    }
    return h ^ file_rotl(previous, 9);
}

// A missing file is no error: it still gets a value, made from its name with time 0 and size 0.
// The name counts as spelled, so "a.dat" and "./a.dat" feed in different bytes for the same file.
uint32_t file_checksum_seeded(uint32_t seed, const char* p_name)
{
    uint32_t mtime = (uint32_t)file_get_mtime(p_name);
    uint32_t name_len = (p_name != NULL) ? (uint32_t)string_length(p_name) : 0;
    uint32_t c = file_checksum_bytes(mtime, p_name, name_len);
    uint32_t size = 0;
    if (p_name != NULL) file_get_size(&size, p_name);
    // Splitting by shifts fixes the byte order on any machine: 0x00012345 goes in as 45, 23, 01,
    // 00 (hex).
    unsigned char size_bytes[4] = {(unsigned char)(size & 0xFFu), (unsigned char)((size >> 8) & 0xFFu),
                                   (unsigned char)((size >> 16) & 0xFFu), (unsigned char)(size >> 24)};
    c = file_checksum_bytes(c, size_bytes, 4);
    return c ^ file_rotl(seed, 9);
}

int file_remove_matching(const char* p_dir, const char* p_prefix, const char* p_suffix)
{
    ASSERT_OR_RETURN(p_dir != NULL && p_prefix != NULL && p_suffix != NULL, 0);
    DIR* p_listing = opendir(p_dir);
    if (p_listing == nullptr) return 0;
    const size_t prefix_len = strlen(p_prefix);
    const size_t suffix_len = strlen(p_suffix);
    int removed = 0;
    for (struct dirent* p_entry = readdir(p_listing); p_entry != nullptr; p_entry = readdir(p_listing)) {
        const char* p_name = p_entry->d_name;
        const size_t len = strlen(p_name);
        // The length test keeps prefix and suffix from sharing characters: with "ab" and "bc", the
        // name "abc" is 3 long, under 4, and stays. It also keeps len - suffix_len from going
        // below zero.
        if (len < prefix_len + suffix_len || strncmp(p_name, p_prefix, prefix_len) != 0) continue;
        if (strcmp(p_name + len - suffix_len, p_suffix) != 0) continue;
        char path[1024];
        // A cut path could name a different file, so the entry is skipped instead.
        if (snprintf(path, sizeof path, "%s/%s", p_dir, p_name) >= (int)sizeof path) continue;
        struct stat info;
        // lstat looks at the link itself, so symbolic links fail the regular-file test, as do "."
        // and ".." and other folders.
        if (lstat(path, &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (unlink(path) == 0) removed++;
        else debug_logf("file_remove_matching: %s not removed: %s\n", path, strerror(errno));
    }
    closedir(p_listing);
    return removed;
}
