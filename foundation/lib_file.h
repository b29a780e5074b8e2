// File library: whole-file reads and writes through the C library's buffered
// streams, size, existence and modification time, and the 32-bit checksums
// that tell a cache whether its source files changed. No state beyond the
// started flag; two threads writing one file are the callers' concern.
// Failures never throw: they return false / 0 and report as stated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

void lib_file_init(void);
void lib_file_shutdown(void);
bool lib_file_is_started(void);

// Seed of the byte checksum.
enum : uint32_t { FILE_CHECKSUM_SEED = 0xABDEFE12u };

// The size of a file opened in mode "rb". True with the size when the file
// opens and its end can be sought; false with size 0 otherwise (also for a
// file of 4 GiB or more). A failed seek prints "error seeking in file: %s\n".
bool file_get_size(uint32_t* p_size, const char* p_name);

// Whether file_get_size succeeds.
bool file_exists(const char* p_name);

// Modification time in seconds since 1970; 0 for a null or empty path or one
// that cannot be examined.
int64_t file_get_mtime(const char* p_path);

// Reads the whole file into p_dest, at most dest_capacity bytes even when the
// file grew after its size was taken. Returns the number of bytes read; 0 for
// a missing file ("file not found: %s\n" reaches the log) or a failed seek
// (programmer error "file error").
uint32_t file_read(void* p_dest, const char* p_name, uint32_t dest_capacity);

// Creates or truncates the file (mode "wb"), writes the bytes and closes it,
// in place. True only when every byte was written, flushed and the file
// closed; false with "unable to create file: %s\n" or
// "unable to write file: %s\n" in the log otherwise.
bool file_write(const void* p_src, const char* p_name, uint32_t num_bytes);

// Crash-safe replacement: writes the bytes to the name with "~" appended,
// flushes and syncs it to the disk, and only then renames it over the name.
// On any failure the "~" file is removed and the old file stays as it was.
bool file_write_replace(const void* p_src, const char* p_name, uint32_t num_bytes);

// The same for writers that format as they go: file_replace_open opens the
// name with "~" appended in `mode` ("wb", "w"); file_replace_commit flushes,
// syncs and closes it and renames it over the name only when all of that (and
// every earlier write, as seen by ferror) succeeded, else removes the "~"
// file. file_replace_abort closes and removes the "~" file.
FILE* file_replace_open(const char* p_name, const char* p_mode);
bool  file_replace_commit(FILE* p_file, const char* p_name);
void  file_replace_abort(FILE* p_file, const char* p_name);

// A record file that exists but cannot be read back is moved aside before a
// new one is written over its name, so its bytes stay for an operator or the
// maker: renamed to "NAME.damaged" (the first free of "NAME.damaged",
// "NAME.damaged.2" ... "NAME.damaged.9"; with all nine taken the ninth is
// replaced), logged as "file_keep_damaged: %s could not be read; kept as
// %s\n". False, with the reason logged, when nothing was moved (no regular
// file of that name, or the rename failed). p_kept (may be null) receives
// the new name.
enum { FILE_DAMAGED_COPIES_MAX = 9 };
bool file_keep_damaged(const char* p_name, char* p_kept, size_t kept_size);

// Removes the regular files directly inside `p_dir` whose names start with
// `p_prefix` and end with `p_suffix` (no shell, no subfolders, links left
// alone). Returns the number removed; a missing folder removes none.
int file_remove_matching(const char* p_dir, const char* p_prefix, const char* p_suffix);

// Byte checksum chained to a previous value: h = seed; for each byte
// h = rotl(h, 7) ^ (byte sign-extended to 32 bits); result h ^ rotl(prev, 9).
// Null bytes give 0.
uint32_t file_checksum_bytes(uint32_t previous, const void* p_bytes, uint32_t count);

// Checksum of a file's identity, not its content: the name's characters
// chained to the modification time, then the 32-bit little-endian size (0
// when the file does not open) chained to that, folded with rotl(seed, 9).
uint32_t file_checksum_seeded(uint32_t seed, const char* p_name);
