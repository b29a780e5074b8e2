// Record files: a 12-byte little-endian header {header size, record count,
// record size} followed by the records back to back. The player tables and
// the tournament entry files share this form.
//
// A file is valid when it holds a whole header, its header size is at least
// 12, header and record sizes are at most RECORD_FILE_MAX_READ_SIZE, and its
// length is exactly header size + count x record size (computed in 64 bits).
// A reader keeps the first bytes of each stored record that its in-memory
// record has and zero-fills the rest; writers always write header size 12
// and the current record size, through the "~" file and a rename.
//
// Every read-modify-write of these files, and of the competition files, is
// done under the records lock, which the main thread and the file-sync
// thread share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

enum {
    RECORD_FILE_HEADER_SIZE = 12,
    RECORD_FILE_MAX_READ_SIZE = 2048,            // MAX_READ_SIZE
    RECORD_FILE_MAX_RECORDS = 1 << 20,           // beyond this a file is refused
};

struct RECORD_FILE_HEADER {
    uint32_t mHeaderSize;
    uint32_t mCount;
    uint32_t mRecordSize;
};
static_assert(sizeof(RECORD_FILE_HEADER) == 12, "RECORD_FILE_HEADER size");

// The records lock (recursive): held around every change of a record file.
void records_lock(void);
void records_unlock(void);
struct RecordsLockGuard {
    RecordsLockGuard() { records_lock(); }
    ~RecordsLockGuard() { records_unlock(); }
    RecordsLockGuard(const RecordsLockGuard&) = delete;
    RecordsLockGuard& operator=(const RecordsLockGuard&) = delete;
};

// Reads the header of an open file and tests validity. A length that does
// not match goes to the log through `p_mismatch_format` (two %d: the file's
// length and the length the header asks for); null for none.
bool record_file_read_header(FILE* p_file, RECORD_FILE_HEADER* p_header, const char* p_mismatch_format);
// The file exists and its header is valid.
bool record_file_is_valid(const char* p_path, const char* p_mismatch_format);

// Reads record `index` of a valid open file into p_record (record_size
// bytes kept, zero-filled beyond the stored size). False beyond the count or
// on a read error.
bool record_file_read_at(FILE* p_file, const RECORD_FILE_HEADER* p_header, uint32_t index, void* p_record,
                         size_t record_size);

// A whole table in memory: mCount records of mRecordSize bytes.
struct RecordTable {
    uint8_t* mpRecords;
    uint32_t mCount;
    uint32_t mRecordSize;
};

void record_table_init(RecordTable* p_table, uint32_t record_size);
void record_table_free(RecordTable* p_table);
// Record i (no check beyond an assertion).
void* record_table_at(RecordTable* p_table, uint32_t index);
// Appends a copy of the record; false when memory runs out or the table is full.
bool record_table_append(RecordTable* p_table, const void* p_record);
// Removes record i, keeping the order.
void record_table_remove(RecordTable* p_table, uint32_t index);

// Loads a valid file into an initialised table (records read at the stored
// size and kept at the table's size). False, with the table empty, for a
// missing or invalid file.
bool record_table_load(const char* p_path, RecordTable* p_table, const char* p_mismatch_format);
// Writes the table as a record file {12, count, record size} through the
// "~" file and a rename; false, with the old file unchanged, on any failure.
bool record_table_save(const char* p_path, const RecordTable* p_table);
// Before an invalid file is replaced by a new one: a file that exists but
// is not valid is moved aside (file_keep_damaged) so its bytes stay on disk.
void record_file_keep_if_damaged(const char* p_path, const char* p_mismatch_format);
// Makes the folders above a file path (those that exist are left alone).
void record_file_make_parents(const char* p_path);
