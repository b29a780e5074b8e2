// The announcer's speech queue and its thread.
#include "announcer/announcer.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include "announcer/announcer_choice.h"
#include "foundation/debug.h"
#include "foundation/lib_timer.h"

struct AnnouncerQueueEntry {
    char mText[ANNOUNCER_PATH_SIZE];  // a path, or the pause marker and its ticks
};

static AnnouncerQueueEntry sQueue[ANNOUNCER_QUEUE_SLOTS];
// Written by the game thread only.
static std::atomic<int32_t> sWriteIndex{0};
// Written by the announcer thread only (and by announcer_reset while no
// thread runs).
static std::atomic<int32_t> sReadIndex{0};
static std::atomic<uint32_t> sPlaying{SOUND_FILE_FAILED};
static std::atomic<bool> sbEnabled{true};
static std::atomic<uint64_t> sLastSpeechUsec{0};
// A posted flush: the sequence (upper 32 bits) and the write index at the
// time of the flush (lower bits). The pump moves the read index there.
static std::atomic<uint64_t> sFlushRequest{0};
static uint32_t sFlushSeen;
// The pause: ticks counted by the pump.
static uint64_t sTick;
static uint64_t sPauseStart;
static uint32_t sPauseTicks;

static pthread_t sThread;
static std::atomic<bool> sbThreadRunning{false};
static std::atomic<bool> sbThreadStop{false};

// ---- hooks ----

static SoundHandle announcer_default_play_file(const char* p_path, float volume)
{
    return sound_play_file(p_path, volume);
}
static bool announcer_default_is_playing(SoundHandle handle) { return sound_is_playing(handle); }
static uint32_t announcer_default_volume(void) { return 100; }
static TEAM_COLOR announcer_default_team_color(int team) { return team == TEAM_LEFT ? RED : BLUE; }

static const AnnouncerPlayer sDefaultPlayer = {announcer_default_play_file, announcer_default_is_playing,
                                               timer_get_usec};
static AnnouncerPlayer sPlayer = sDefaultPlayer;
static AnnouncerGameHooks sGameHooks = {announcer_default_volume, announcer_default_team_color};
static AnnouncerTraceHook spTraceHook = log_trace;
static std::atomic<AnnouncerClipHook> spClipHook{nullptr};

void announcer_set_game_hooks(const AnnouncerGameHooks* p_hooks)
{
    sGameHooks.mpVolumePercent = p_hooks && p_hooks->mpVolumePercent ? p_hooks->mpVolumePercent
                                                                     : announcer_default_volume;
    sGameHooks.mpTeamColor = p_hooks && p_hooks->mpTeamColor ? p_hooks->mpTeamColor : announcer_default_team_color;
}

void announcer_set_player(const AnnouncerPlayer* p_player)
{
    sPlayer.mpPlayFile = p_player && p_player->mpPlayFile ? p_player->mpPlayFile : sDefaultPlayer.mpPlayFile;
    sPlayer.mpIsPlaying = p_player && p_player->mpIsPlaying ? p_player->mpIsPlaying : sDefaultPlayer.mpIsPlaying;
    sPlayer.mpNowUsec = p_player && p_player->mpNowUsec ? p_player->mpNowUsec : sDefaultPlayer.mpNowUsec;
}

AnnouncerTraceHook announcer_set_trace_hook(AnnouncerTraceHook hook)
{
    AnnouncerTraceHook p_previous = spTraceHook;
    spTraceHook = hook ? hook : log_trace;
    return p_previous;
}

AnnouncerClipHook announcer_set_clip_hook(AnnouncerClipHook hook) { return spClipHook.exchange(hook); }

uint64_t announcer_now_usec(void) { return sPlayer.mpNowUsec(); }

float announcer_volume(void) { return (float)sGameHooks.mpVolumePercent() / 100.0f; }

TEAM_COLOR announcer_team_color(int team)
{
    TEAM_COLOR color = sGameHooks.mpTeamColor(team);
    return team_color_is_valid(color) ? color : RED;
}

// ---- the ring ----

static int32_t announcer_next_index(int32_t index) { return (index + 1) % ANNOUNCER_QUEUE_SLOTS; }

static bool announcer_ring_full(void)
{
    int32_t read = sReadIndex.load(std::memory_order_acquire);
    int32_t before_read = (read + ANNOUNCER_QUEUE_SLOTS - 1) % ANNOUNCER_QUEUE_SLOTS;
    return sWriteIndex.load(std::memory_order_relaxed) == before_read;
}

// Fills the slot at the write index and publishes it.
static void announcer_publish(const AnnouncerQueueEntry* p_entry)
{
    int32_t write = sWriteIndex.load(std::memory_order_relaxed);
    sQueue[write] = *p_entry;
    sWriteIndex.store(announcer_next_index(write), std::memory_order_release);
}

static bool announcer_entry_is_pause(const AnnouncerQueueEntry* p_entry, uint32_t* p_ticks)
{
    uint32_t marker;
    memcpy(&marker, p_entry->mText, sizeof marker);
    if (marker != ANNOUNCER_PAUSE_MARKER) return false;
    memcpy(p_ticks, p_entry->mText + sizeof marker, sizeof *p_ticks);
    return true;
}

void announcer_queue_clip(const char* p_path)
{
    ASSERT_OR_RETURN(p_path != NULL);
    if (!sbEnabled.load()) return;
    sLastSpeechUsec.store(sPlayer.mpNowUsec());
    size_t length = strlen(p_path);
    if (length >= ANNOUNCER_PATH_SIZE) {
        debug_logf("announcer_queue_clip: path too long: %.64s", p_path);
        return;
    }
    AnnouncerClipHook p_hook = spClipHook.load();
    if (p_hook != nullptr) p_hook(p_path);
    if (announcer_ring_full()) {
        spTraceHook("Announcer Choking");
        return;
    }
    AnnouncerQueueEntry entry;
    memcpy(entry.mText, p_path, length + 1);
    announcer_publish(&entry);
}

void announcer_queue_pause(float seconds)
{
    if (announcer_ring_full()) return;
    float frames = seconds * (float)ANNOUNCER_TICKS_PER_SECOND;
    uint32_t ticks = frames > 0.0f && frames < 4.0e9f ? (uint32_t)frames : 0;
    AnnouncerQueueEntry entry = {};
    uint32_t marker = ANNOUNCER_PAUSE_MARKER;
    memcpy(entry.mText, &marker, sizeof marker);
    memcpy(entry.mText + sizeof marker, &ticks, sizeof ticks);
    announcer_publish(&entry);
}

// ---- switches ----

void announcer_enable(void) { sbEnabled.store(true); }
void announcer_disable(void) { sbEnabled.store(false); }
bool announcer_is_enabled(void) { return sbEnabled.load(); }

void announcer_flush(void)
{
    uint64_t request = sFlushRequest.load();
    uint32_t sequence = (uint32_t)(request >> 32) + 1;
    uint32_t write = (uint32_t)sWriteIndex.load(std::memory_order_relaxed);
    sFlushRequest.store(((uint64_t)sequence << 32) | write);
    sLastSpeechUsec.store(sPlayer.mpNowUsec());
}

void announcer_reset(void)
{
    sWriteIndex.store(0);
    sReadIndex.store(0);
    sPlaying.store(SOUND_FILE_FAILED);
    sFlushSeen = (uint32_t)(sFlushRequest.load() >> 32);
    sTick = 0;
    sPauseStart = 0;
    sPauseTicks = 0;
    announcer_choice_reset();
    sLastSpeechUsec.store(sPlayer.mpNowUsec());
}

bool announcer_clip_is_playing(void) { return sPlaying.load() != SOUND_FILE_FAILED; }
uint64_t announcer_last_speech_usec(void) { return sLastSpeechUsec.load(); }

int announcer_queued_count(void)
{
    int32_t count = sWriteIndex.load() - sReadIndex.load();
    return (count + ANNOUNCER_QUEUE_SLOTS) % ANNOUNCER_QUEUE_SLOTS;
}

// ---- the player ----

void announcer_pump(void)
{
    sTick++;
    // A posted flush: everything queued before it is dropped, the pause ends.
    uint64_t request = sFlushRequest.load();
    if ((uint32_t)(request >> 32) != sFlushSeen) {
        sFlushSeen = (uint32_t)(request >> 32);
        sReadIndex.store((int32_t)(request & 0xffffffffu) % ANNOUNCER_QUEUE_SLOTS, std::memory_order_release);
        sPauseTicks = 0;
    }
    bool b_held = false;
    if (sPauseTicks > 0) {
        if (sTick - sPauseStart < sPauseTicks) {
            b_held = true;
        } else {
            sPauseTicks = 0;
        }
    }
    SoundHandle playing = sPlaying.load();
    if (playing != SOUND_FILE_FAILED) {
        if (sPlayer.mpIsPlaying(playing)) return;
        sPlaying.store(SOUND_FILE_FAILED);
        sLastSpeechUsec.store(sPlayer.mpNowUsec());
    }
    int32_t read = sReadIndex.load(std::memory_order_relaxed);
    if (b_held || read == sWriteIndex.load(std::memory_order_acquire)) return;
    const AnnouncerQueueEntry* p_entry = &sQueue[read];
    uint32_t ticks = 0;
    if (announcer_entry_is_pause(p_entry, &ticks)) {
        sPauseStart = sTick;
        sPauseTicks = ticks;
    } else {
        char path[ANNOUNCER_PATH_SIZE];
        memcpy(path, p_entry->mText, sizeof path);
        path[sizeof path - 1] = '\0';
        SoundHandle handle = sPlayer.mpPlayFile(path, announcer_volume());
        sPlaying.store(handle == SOUND_HANDLE_NONE ? SOUND_FILE_FAILED : handle);
        debug_printf("Announcer: %s\n", path);
    }
    sReadIndex.store(announcer_next_index(read), std::memory_order_release);
}

static void* announcer_thread(void*)
{
    debug_printf("started pid %d (pthread_xxx thread)\n", (int)getpid());
    struct timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    while (!sbThreadStop.load()) {
        announcer_pump();
        deadline.tv_nsec += ANNOUNCER_PUMP_USEC * 1000L;
        while (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_nsec -= 1000000000L;
            deadline.tv_sec++;
        }
        // A thread that fell far behind (a stopped process) starts afresh.
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec > deadline.tv_sec + 1) deadline = now;
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
        }
    }
    return nullptr;
}

void announcer_startup(void)
{
    if (sbThreadRunning.load()) {
        debug_logf("announcer_startup: the announcer thread already runs");
        return;
    }
    sbThreadStop.store(false);
    // The queue starts empty before the thread runs, so that no clip queued
    // right after start-up is lost to the reset and no index has two writers.
    announcer_reset();
    if (pthread_create(&sThread, nullptr, announcer_thread, nullptr) != 0) {
        debug_logf("announcer_startup: cannot start the announcer thread");
        return;
    }
    sbThreadRunning.store(true);
}

void announcer_shutdown(void)
{
    if (!sbThreadRunning.load()) return;
    sbThreadStop.store(true);
    pthread_join(sThread, nullptr);
    sbThreadRunning.store(false);
}
