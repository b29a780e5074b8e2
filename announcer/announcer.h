// The spoken announcer: a queue of speech clips played by its own thread.
//
// The game thread appends clip paths and pauses to a ring of 128 slots
// (at most 127 wait); the announcer thread plays them one after another
// through the sound library's file player, never starting a clip before
// the one before it has ended. Each index of the ring has one writer: the
// game thread writes the slots and the write index, the announcer thread
// the read index, the playing handle and the pause. A flush is posted by
// the game thread and carried out by the announcer thread, so the clip that
// plays finishes and no stale slot plays again.
#pragma once

#include <cstdint>

#include "devices/sound.h"
#include "sim/team.h"

enum {
    ANNOUNCER_QUEUE_SLOTS = 128,
    ANNOUNCER_PATH_SIZE = 128,            // a clip path of at most 127 characters
    ANNOUNCER_PUMP_USEC = 16666,          // the thread's period: one tick
    ANNOUNCER_TICKS_PER_SECOND = 60,
};
#define ANNOUNCER_PAUSE_MARKER (0xaa55aa55u)
// The pause that ends most event calls.
#define ANNOUNCER_EVENT_PAUSE (0.33f)

// What the announcer asks of the game: its volume (the settings' `anno` 2,
// percent of the game volume) and the puck colour of a side. Installed by
// the game at start-up; a null table or null field keeps the default
// (100 percent; RED for the left side and BLUE for the right).
struct AnnouncerGameHooks {
    uint32_t (*mpVolumePercent)(void);
    TEAM_COLOR (*mpTeamColor)(int team);
};
void announcer_set_game_hooks(const AnnouncerGameHooks* p_hooks);

// The sound and the clock the queue uses: by default the sound library's
// file player and the microsecond clock. Tests put in their own; null
// puts the defaults back.
struct AnnouncerPlayer {
    SoundHandle (*mpPlayFile)(const char* p_path, float volume);
    bool (*mpIsPlaying)(SoundHandle handle);
    uint64_t (*mpNowUsec)(void);
};
void announcer_set_player(const AnnouncerPlayer* p_player);

// Start-up step: announcer_reset, then announcer_thread, which pumps the
// queue every ANNOUNCER_PUMP_USEC.
void announcer_startup(void);
// Ends the thread (tests, and an orderly end of a recording); the queue
// keeps its state. announcer_startup may run again.
void announcer_shutdown(void);

// Empties the ring, forgets the playing clip, clears the choice state and
// the history, time of the last speech = now. Not while the thread runs.
void announcer_reset(void);

// One step of the player: the thread calls it every ANNOUNCER_PUMP_USEC.
void announcer_pump(void);

// Queues a clip (the common step of every phrase): nothing while disabled;
// else the time of the last speech becomes now, and the path goes into the
// ring, or, when the ring is full, is dropped with "Announcer Choking" to
// the trace hook. A path of 128 characters or more is refused
// ("announcer_queue_clip: path too long: %s").
void announcer_queue_clip(const char* p_path);
// Queues a pause of seconds x 60 ticks (truncated); also while disabled;
// dropped silently when the ring is full; the last speech time is kept.
void announcer_queue_pause(float seconds);

// What the chooser and tests read.
bool     announcer_clip_is_playing(void);   // a clip plays (as far as the pump knows)
uint64_t announcer_last_speech_usec(void);
int      announcer_queued_count(void);       // entries waiting (0..127)

// Who hears the queue's texts ("Announcer Choking"): log_trace unless
// replaced; null restores it. Returns the previous hook.
typedef void (*AnnouncerTraceHook)(const char* p_text);
AnnouncerTraceHook announcer_set_trace_hook(AnnouncerTraceHook hook);

// Every clip path that a phrase queues while enabled (also one that a full
// ring drops) goes to this hook when one is installed (the tests that walk the phrases over their inputs). Null
// removes it. Returns the previous hook.
typedef void (*AnnouncerClipHook)(const char* p_path);
AnnouncerClipHook announcer_set_clip_hook(AnnouncerClipHook hook);

// Now, on the player's clock (microseconds).
uint64_t announcer_now_usec(void);

// The game facts through the installed hooks.
float      announcer_volume(void);
TEAM_COLOR announcer_team_color(int team);
