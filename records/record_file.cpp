// Record files: header checks, record reads at the stored size, whole
// tables in memory and their crash-safe rewrite.
#include "records/record_file.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/stat.h>

#include "foundation/debug.h"
#include "foundation/lib_file.h"

// Recursive, so a function that holds the lock can call another that takes it again; each lock
// needs its own unlock. No function below takes it for its caller: a load, change and save
// sequence has to hold it from before the load until after the save, or a change made by the other
// thread in between is overwritten.
static std::recursive_mutex sRecordsMutex;

void records_lock(void) { sRecordsMutex.lock(); }
void records_unlock(void) { sRecordsMutex.unlock(); }

// Built byte by byte, so the result does not depend on the machine's byte order or on alignment:
// 0C 00 00 00 gives 12. The casts come before the shifts so that a high top byte is not shifted
// into the sign bit of an int.
static uint32_t record_file_u32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }

// Finds the length by seeking to the end, then reads the 12 bytes from the start. The header is
// filled in before its values are tested, so after a false return it may hold refused values and
// must not be used.
bool record_file_read_header(FILE* p_file, RECORD_FILE_HEADER* p_header, const char* p_mismatch_format)
{
    ASSERT_OR_RETURN(p_file != NULL && p_header != NULL, false);
    memset(p_header, 0, sizeof *p_header);
    if (fseek(p_file, 0, SEEK_END) != 0) return false;
    const long end = ftell(p_file);
    if (end < 0 || fseek(p_file, 0, SEEK_SET) != 0) return false;
    const uint64_t length = (uint64_t)end;
    if (length < RECORD_FILE_HEADER_SIZE) return false;
    uint8_t bytes[RECORD_FILE_HEADER_SIZE];
    if (fread(bytes, 1, sizeof bytes, p_file) != sizeof bytes) return false;
    p_header->mHeaderSize = record_file_u32(bytes);
    p_header->mCount = record_file_u32(bytes + 4);
    p_header->mRecordSize = record_file_u32(bytes + 8);
    // A header larger than 12 is accepted: its extra bytes are skipped, because records are
    // located from the stored header size.
    if (p_header->mHeaderSize < RECORD_FILE_HEADER_SIZE) return false;
    if (p_header->mHeaderSize > RECORD_FILE_MAX_READ_SIZE) {
        debug_logf("record_file_read_header: header size %u above %d; file refused\n", (unsigned)p_header->mHeaderSize,
                   RECORD_FILE_MAX_READ_SIZE);
        return false;
    }
    if (p_header->mRecordSize > RECORD_FILE_MAX_READ_SIZE) {
        debug_logf("record_file_read_header: record size %u above %d; file refused\n", (unsigned)p_header->mRecordSize,
                   RECORD_FILE_MAX_READ_SIZE);
        return false;
    }
    // A record size of 0 passes only with a count of 0; the file is then just its header.
    if (p_header->mCount > RECORD_FILE_MAX_RECORDS || (p_header->mCount > 0 && p_header->mRecordSize == 0)) {
        debug_logf("record_file_read_header: %u records of %u bytes; file refused\n", (unsigned)p_header->mCount,
                   (unsigned)p_header->mRecordSize);
        return false;
    }
    // Three records of 100 bytes behind a 12-byte header ask for 312 bytes; a file of 311 or 313
    // is refused, which catches cut-off files as well as trailing bytes. The limits above keep
    // this sum far from 64-bit overflow.
    const uint64_t expected = (uint64_t)p_header->mHeaderSize + (uint64_t)p_header->mCount * p_header->mRecordSize;
    if (expected != length) {
        if (p_mismatch_format != nullptr) debug_logf(p_mismatch_format, (int)length, (int)expected);
        return false;
    }
    return true;
}

// Judges the header and the length only; the contents of the records are not looked at.
bool record_file_is_valid(const char* p_path, const char* p_mismatch_format)
{
    ASSERT_OR_RETURN(p_path != NULL, false);
    FILE* p_file = fopen(p_path, "rb");
    if (p_file == nullptr) return false;
    RECORD_FILE_HEADER header;
    const bool b_valid = record_file_read_header(p_file, &header, p_mismatch_format);
    fclose(p_file);
    return b_valid;
}

// Seeks for each read, so records can be read in any order. The header must have passed
// record_file_read_header for this same file. After a read error p_record may be partly filled.
bool record_file_read_at(FILE* p_file, const RECORD_FILE_HEADER* p_header, uint32_t index, void* p_record,
                         size_t record_size)
{
    ASSERT_OR_RETURN(p_file != NULL && p_header != NULL && p_record != NULL, false);
    if (index >= p_header->mCount) return false;
    memset(p_record, 0, record_size);
    const uint64_t offset = (uint64_t)p_header->mHeaderSize + (uint64_t)index * p_header->mRecordSize;
    if (fseek(p_file, (long)offset, SEEK_SET) != 0) return false;
    // With 80 bytes stored and 100 in memory, 80 are read and the last 20 stay zero. With 100
    // stored and 80 in memory, the first 80 are read, while the offset still steps by 100.
    const size_t keep = record_size < p_header->mRecordSize ? record_size : p_header->mRecordSize;
    return fread(p_record, 1, keep, p_file) == keep;
}

// Does not free anything, so it is for a fresh table; one that already holds records goes through
// record_table_free.
void record_table_init(RecordTable* p_table, uint32_t record_size)
{
    ASSERT_OR_RETURN(p_table != NULL);
    p_table->mpRecords = nullptr;
    p_table->mCount = 0;
    p_table->mRecordSize = record_size;
}

// The record size is kept, so the table can be loaded or appended to again without a new init.
void record_table_free(RecordTable* p_table)
{
    ASSERT_OR_RETURN(p_table != NULL);
    free(p_table->mpRecords);
    p_table->mpRecords = nullptr;
    p_table->mCount = 0;
}

// The pointer goes into the table's block: an append, load or free can invalidate it, and a remove
// can put another record under it.
void* record_table_at(RecordTable* p_table, uint32_t index)
{
    ASSERT_OR_RETURN(p_table != NULL && index < p_table->mCount, nullptr);
    return p_table->mpRecords + (size_t)index * p_table->mRecordSize;
}

// p_record must not point into this table, since realloc may move the block before the copy is
// made.
bool record_table_append(RecordTable* p_table, const void* p_record)
{
    ASSERT_OR_RETURN(p_table != NULL && p_record != NULL, false);
    if (p_table->mCount >= RECORD_FILE_MAX_RECORDS) return false;
    // The result goes to its own pointer first: when realloc fails, the old block and the count
    // are still intact.
    uint8_t* p_grown = (uint8_t*)realloc(p_table->mpRecords, ((size_t)p_table->mCount + 1) * p_table->mRecordSize);
    if (p_grown == nullptr) return false;
    p_table->mpRecords = p_grown;
    memcpy(p_grown + (size_t)p_table->mCount * p_table->mRecordSize, p_record, p_table->mRecordSize);
    p_table->mCount++;
    return true;
}

void record_table_remove(RecordTable* p_table, uint32_t index)
{
    ASSERT_OR_RETURN(p_table != NULL && index < p_table->mCount);
    uint8_t* p_at = p_table->mpRecords + (size_t)index * p_table->mRecordSize;
    // Removing index 1 of 5 moves three records down; removing the last moves none. The block is
    // not shrunk here.
    memmove(p_at, p_at + p_table->mRecordSize, (size_t)(p_table->mCount - index - 1) * p_table->mRecordSize);
    p_table->mCount--;
}

// The old contents are dropped first, even if the file turns out to be missing. A valid file with
// no records gives true and a null mpRecords.
bool record_table_load(const char* p_path, RecordTable* p_table, const char* p_mismatch_format)
{
    ASSERT_OR_RETURN(p_path != NULL && p_table != NULL && p_table->mRecordSize > 0, false);
    record_table_free(p_table);
    FILE* p_file = fopen(p_path, "rb");
    if (p_file == nullptr) return false;
    RECORD_FILE_HEADER header;
    bool b_ok = record_file_read_header(p_file, &header, p_mismatch_format);
    if (b_ok && header.mCount > 0) {
        p_table->mpRecords = (uint8_t*)calloc(header.mCount, p_table->mRecordSize);
        b_ok = p_table->mpRecords != nullptr;
        for (uint32_t i = 0; b_ok && i < header.mCount; i++) {
            b_ok = record_file_read_at(p_file, &header, i, p_table->mpRecords + (size_t)i * p_table->mRecordSize,
                                       p_table->mRecordSize);
        }
        // Set only once every record has been read, so a partly read table never shows a count.
        if (b_ok) p_table->mCount = header.mCount;
    }
    fclose(p_file);
    if (!b_ok) record_table_free(p_table);
    return b_ok;
}

void record_file_make_parents(const char* p_path)
{
    char folder[512];
    snprintf(folder, sizeof folder, "%s", p_path);
    // Cuts the text at each slash in turn: "a/b/c.dat" makes "a", then "a/b", and leaves the last
    // part alone. Starting at the second character keeps a leading slash from giving an empty
    // name.
    for (char* p = folder + 1; *p != '\0'; p++) {
        if (*p != '/') continue;
        *p = '\0';
        mkdir(folder, 0755);
        *p = '/';
    }
}

bool record_table_save(const char* p_path, const RecordTable* p_table)
{
    ASSERT_OR_RETURN(p_path != NULL && p_table != NULL, false);
    record_file_make_parents(p_path);
    FILE* p_file = file_replace_open(p_path, "wb");
    if (p_file == nullptr) {
        debug_logf("record_table_save: %s cannot be written\n", p_path);
        return false;
    }
    // The player tables hold PINs: the files are the owner's alone.
    if (fchmod(fileno(p_file), 0600) != 0) debug_logf("record_table_save: %s: mode not set\n", p_path);
    const uint32_t words[3] = {RECORD_FILE_HEADER_SIZE, p_table->mCount, p_table->mRecordSize};
    uint8_t header[RECORD_FILE_HEADER_SIZE];
    for (int i = 0; i < 3; i++) {
        for (int b = 0; b < 4; b++) header[i * 4 + b] = (uint8_t)(words[i] >> (8 * b));
    }
    fwrite(header, 1, sizeof header, p_file);
    // An empty table may have a null mpRecords, so nothing but the header is written for it.
    if (p_table->mCount > 0) fwrite(p_table->mpRecords, p_table->mRecordSize, p_table->mCount, p_file);
    if (!file_replace_commit(p_file, p_path)) {
        debug_logf("record_table_save: %s not written; the previous file is kept\n", p_path);
        return false;
    }
    return true;
}

void record_file_keep_if_damaged(const char* p_path, const char* p_mismatch_format)
{
    ASSERT_OR_RETURN(p_path != NULL);
    struct stat st;
    if (stat(p_path, &st) != 0 || !S_ISREG(st.st_mode)) return;
    // A regular file that cannot be opened also counts as not valid here and is moved aside.
    if (record_file_is_valid(p_path, p_mismatch_format)) return;
    file_keep_damaged(p_path, nullptr, 0);
}
