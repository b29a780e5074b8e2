// The shared memory with the outside updater: three System V segments. The
// updater writes the progress and status segments, which the game only reads
// (the operator's UPDATE STATUS screen); the game writes its own status
// segment, whose two activity bytes tell the updater whether the cabinet is
// in use. Every segment begins with a version word and a size word (i32,
// little-endian) and is valid only when the version is 3 and the size is the
// segment's own.
//
// The keys are 0xc0edbac3, 0xc0edbac4 and 0xc0edbac5 on a cabinet. Under a
// GAME_SYSROOT (tests, a desk run) the three keys are taken from that folder's
// path instead, so test runs never meet the segments of another run or user;
// GAME_UPDATER_SHM_KEY (a number, the first key) overrides both. Segments the
// game makes itself under a GAME_SYSROOT key go when the process ends.
//
// Main thread only for the game's writes; the updater's segments are read
// without a lock, one whole value at a time.
#pragma once

#include <cstddef>
#include <cstdint>

enum UpdaterShmSegment {
    UPDATE_PROGRESS_SHM = 0,
    UPDATE_STATUS_SHM = 1,
    GAME_STATUS_SHM = 2,
    UPDATER_SHM_COUNT = 3,
};

#define UPDATER_SHM_FIRST_KEY 0xc0edbac3u

enum {
    UPDATER_SHM_VERSION = 3,
    UPDATER_SHM_MODE = 0660,

    // Every segment.
    UPDATER_SHM_VERSION_OFFSET = 0,
    UPDATER_SHM_SIZE_OFFSET = 4,

    // UPDATE_PROGRESS_SHM.
    UPDATE_PROGRESS_SHM_SIZE = 1740,
    UPDATE_PROGRESS_UPLOAD_OFFSET = 11,       // byte: an upload runs
    UPDATE_PROGRESS_DOWNLOAD_OFFSET = 12,     // byte: a download runs
    UPDATE_PROGRESS_FILE_OFFSET = 13,         // NUL-terminated file name
    UPDATE_PROGRESS_FILE_SIZE = 131,
    UPDATE_PROGRESS_TOTAL_OFFSET = 144,       // i32 bytes in total
    UPDATE_PROGRESS_DONE_OFFSET = 148,        // i32 bytes so far
    UPDATE_PROGRESS_CONTACT_OFFSET = 432,     // i32 seconds of the last contact, 0 never
    UPDATE_PROGRESS_ATTEMPT_OFFSET = 436,     // i32 seconds of the last attempt, 0 never

    // UPDATE_STATUS_SHM.
    UPDATE_STATUS_SHM_SIZE = 212,
    UPDATE_STATUS_CONNECTED_OFFSET = 9,       // byte: the last attempt reached the server

    // GAME_STATUS_SHM.
    GAME_STATUS_SHM_SIZE = 88,
    GAME_STATUS_ACTIVITY_OFFSET_0 = 10,       // both 1 in use, both 0 idle
    GAME_STATUS_ACTIVITY_OFFSET_1 = 11,
};

// Gets each segment by its key (size rounded up to whole pages), creating it
// zero-filled with mode 0660 when missing, and attaches it: the updater's two
// read-only, the game's read-write (its version then becomes 3 and its size
// 88; nothing else is touched). A segment that cannot be got or attached
// stays unattached and is reported. Start-up calls it once, early.
void updater_shm_attach(void);
// Detaches every segment (tests; the game never detaches).
void updater_shm_detach(void);

// The key of a segment as the game uses it now.
uint32_t updater_shm_key(int segment);
// The segment's size as the table gives it; 0 for a bad index.
int updater_shm_size(int segment);
// The size asked of the system for the segment: its size rounded up to
// whole memory pages (0 for a bad index).
size_t updater_shm_request_size(int segment);
// Writes a little-endian i32 at the offset of a segment's bytes (the
// updater's side and the game's stamp).
void updater_shm_put_i32(uint8_t* p_base, int offset, int32_t value);
// The attached address, or null.
const uint8_t* updater_shm_segment(int segment);

bool updater_shm_progress_valid(void);
bool updater_shm_status_valid(void);

// A little-endian i32 of an attached segment (0 when not attached or past
// its size).
int32_t updater_shm_read_i32(int segment, int offset);
uint8_t updater_shm_read_u8(int segment, int offset);

// The game's status segment (read-write), null when it is not attached; the
// attract mode writes its two activity bytes (both 1: in use; both 0: idle).
uint8_t* updater_shm_game_status(void);
