// The shared memory with the outside updater (System V segments).
#include "net/updater_shm.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include "foundation/debug.h"
#include "foundation/game_path.h"

// Attaches the three shared memory segments through which the game and the outside updater
// exchange state, and gives bounds-checked access to them. updater_shm_attach takes each segment's
// key from one base key plus its index, creates or opens it, and keeps the address in spSegments,
// where null means not attached. The readers go through that array and give 0 for a segment that
// is not there, so they may be called before the attach or after the detach. The two update
// segments are mapped read-only and count as valid only when their size and version words match;
// the game's own segment is writable and gets those words here.
struct UpdaterShmSlot {
    const char* mpName;
    int mSize;
    bool mbReadOnly;
};

static const UpdaterShmSlot sSlots[UPDATER_SHM_COUNT] = {
    {"UPDATE_PROGRESS_SHM", UPDATE_PROGRESS_SHM_SIZE, true},
    {"UPDATE_STATUS_SHM", UPDATE_STATUS_SHM_SIZE, true},
    {"GAME_STATUS_SHM", GAME_STATUS_SHM_SIZE, false},
};

// Filled only by updater_shm_attach and cleared by updater_shm_detach; the accessors rely on null
// for every segment that could not be got.
static uint8_t* spSegments[UPDATER_SHM_COUNT];

enum UpdaterShmKeySource { KEY_FROM_SETTING, KEY_FROM_SYSROOT, KEY_CABINET };

// The first key: the setting, else one taken from the game folder's path
// under a GAME_SYSROOT, else the cabinet's.
static uint32_t updater_shm_first_key_from(UpdaterShmKeySource* p_source)
{
    *p_source = KEY_FROM_SETTING;
    const char* p_setting = getenv("GAME_UPDATER_SHM_KEY");
    if (p_setting != nullptr && p_setting[0] != '\0') {
        char* p_end = nullptr;
        // Base 0 lets the setting be decimal, 0x hexadecimal or 0-prefixed octal: "0x100" gives
        // 256, and segment 2 then has key 258.
        const unsigned long value = strtoul(p_setting, &p_end, 0);
        // The whole text must be a number. Zero is refused because it is IPC_PRIVATE, which would
        // make a new private segment at each call, and the upper limit keeps the key from wrapping
        // when the segment index is added.
        if (p_end != nullptr && *p_end == '\0' && value != 0 && value <= 0xFFFFFFFCul) return (uint32_t)value;
        debug_printf("updater_shm_first_key: GAME_UPDATER_SHM_KEY '%s' is not a key; using the default\n", p_setting);
    }
    const char* p_root = game_sysroot();
    if (p_root != nullptr && p_root[0] != '\0') {
        uint32_t hash = 2166136261u;   // FNV-1a over the path
        for (const char* p = p_root; *p != '\0'; p++) hash = (hash ^ (uint8_t)*p) * 16777619u;
        // Clearing the low two bits leaves room for the index: a hash ending in 7 becomes one
        // ending in 4, and its segments end in 4, 5 and 6. Two folders thus share all their keys
        // or none.
        hash &= ~3u;
        // Neither the private key 0 nor the cabinet's own group of keys may come out of a path.
        if (hash == 0 || hash == (UPDATER_SHM_FIRST_KEY & ~3u)) hash = 0x10000000u;
        *p_source = KEY_FROM_SYSROOT;
        return hash;
    }
    *p_source = KEY_CABINET;
    return UPDATER_SHM_FIRST_KEY;
}

static uint32_t updater_shm_first_key(void)
{
    UpdaterShmKeySource source;
    return updater_shm_first_key_from(&source);
}

uint32_t updater_shm_key(int segment)
{
    ASSERT_OR_RETURN(segment >= 0 && segment < UPDATER_SHM_COUNT, 0);
    return updater_shm_first_key() + (uint32_t)segment;
}

int updater_shm_size(int segment)
{
    if (segment < 0 || segment >= UPDATER_SHM_COUNT) return 0;
    return sSlots[segment].mSize;
}

const uint8_t* updater_shm_segment(int segment)
{
    if (segment < 0 || segment >= UPDATER_SHM_COUNT) return nullptr;
    return spSegments[segment];
}

size_t updater_shm_request_size(int segment)
{
    if (segment < 0 || segment >= UPDATER_SHM_COUNT) return 0;
    const long page = sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096;
    // Rounds up to whole pages: with 4096-byte pages, 5000 bytes become 9095 / 4096 * 4096 = 8192.
    return (size_t)((sSlots[segment].mSize + page - 1) / page * page);
}

void updater_shm_put_i32(uint8_t* p_base, int offset, int32_t value)
{
    ASSERT_OR_RETURN(p_base != nullptr && offset >= 0);
    const uint32_t bits = (uint32_t)value;
    // Low byte first on any host: 0x01020304 is stored as 04 03 02 01. The function does not know
    // the segment's size, so the caller must keep offset + 4 within it.
    for (int ii = 0; ii < 4; ii++) p_base[offset + ii] = (uint8_t)(bits >> (8 * ii));
}

int32_t updater_shm_read_i32(int segment, int offset)
{
    const uint8_t* p_base = updater_shm_segment(segment);
    // The null test comes first because it also covers a segment number out of range, which must
    // not index sSlots. The last readable offset is mSize - 4.
    if (p_base == nullptr || offset < 0 || offset + 4 > sSlots[segment].mSize) return 0;
    // One whole read of the word, then its bytes in little-endian order.
    uint32_t word;
    memcpy(&word, p_base + offset, sizeof word);
    uint8_t bytes[4];
    memcpy(bytes, &word, sizeof bytes);
    return (int32_t)((uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) | ((uint32_t)bytes[2] << 16) |
                     ((uint32_t)bytes[3] << 24));
}

uint8_t updater_shm_read_u8(int segment, int offset)
{
    const uint8_t* p_base = updater_shm_segment(segment);
    if (p_base == nullptr || offset < 0 || offset >= sSlots[segment].mSize) return 0;
    return p_base[offset];
}

void updater_shm_attach(void)
{
    for (int ii = 0; ii < UPDATER_SHM_COUNT; ii++) {
        // A repeated call leaves attached segments alone and tries again only those that failed
        // before.
        if (spSegments[ii] != nullptr) continue;
        const UpdaterShmSlot* p_slot = &sSlots[ii];
        const size_t rounded = updater_shm_request_size(ii);
        UpdaterShmKeySource source;
        const key_t key = (key_t)(updater_shm_first_key_from(&source) + (uint32_t)ii);
        // A segment this game makes under a game folder (a desk or test run)
        // goes with the process: it is marked for removal once attached, so
        // runs leave nothing behind in the system. The cabinet's and the
        // set keys' segments stay for the updater.
        int id = shmget(key, rounded, IPC_CREAT | IPC_EXCL | UPDATER_SHM_MODE);
        // Noted before the second shmget, which also gives a valid id but for a segment somebody
        // else made.
        const bool b_made = id >= 0;
        if (id < 0 && errno == EEXIST) id = shmget(key, rounded, UPDATER_SHM_MODE);
        if (id < 0) {
            debug_printf("updater_shm_attach: %s (key 0x%08x) cannot be got: %s\n", p_slot->mpName, (unsigned)key,
                         strerror(errno));
            continue;
        }
        void* p_addr = shmat(id, nullptr, p_slot->mbReadOnly ? SHM_RDONLY : 0);
        // shmat reports failure as -1, not as null, so a null test would store a bad address.
        if (p_addr == (void*)-1) {
            debug_printf("updater_shm_attach: %s (key 0x%08x) cannot be attached: %s\n", p_slot->mpName,
                         (unsigned)key, strerror(errno));
            continue;
        }
        spSegments[ii] = (uint8_t*)p_addr;
        // Removal has to follow the attach: a segment marked while nobody is attached is destroyed
        // at once.
        if (b_made && source == KEY_FROM_SYSROOT) shmctl(id, IPC_RMID, nullptr);
    }
    uint8_t* p_game = spSegments[GAME_STATUS_SHM];
    if (p_game != nullptr) {
        updater_shm_put_i32(p_game, UPDATER_SHM_VERSION_OFFSET, UPDATER_SHM_VERSION);
        updater_shm_put_i32(p_game, UPDATER_SHM_SIZE_OFFSET, GAME_STATUS_SHM_SIZE);
    }
}

void updater_shm_detach(void)
{
    for (int ii = 0; ii < UPDATER_SHM_COUNT; ii++) {
        if (spSegments[ii] != nullptr) shmdt(spSegments[ii]);
        // Without the null, the readers would go to unmapped memory and a later attach would skip
        // the segment.
        spSegments[ii] = nullptr;
    }
}

static bool updater_shm_valid(int segment)
{
    // The segment number is not checked here; both callers pass constants. A newly created segment
    // is zero-filled, so its size word does not match a nonzero size until it has been written.
    return spSegments[segment] != nullptr &&
           updater_shm_read_i32(segment, UPDATER_SHM_SIZE_OFFSET) == sSlots[segment].mSize &&
           updater_shm_read_i32(segment, UPDATER_SHM_VERSION_OFFSET) == UPDATER_SHM_VERSION;
}

bool updater_shm_progress_valid(void) { return updater_shm_valid(UPDATE_PROGRESS_SHM); }
bool updater_shm_status_valid(void) { return updater_shm_valid(UPDATE_STATUS_SHM); }

uint8_t* updater_shm_game_status(void) { return spSegments[GAME_STATUS_SHM]; }
