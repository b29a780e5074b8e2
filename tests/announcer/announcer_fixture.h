// Test helpers for the announcer: a fake sound player whose clips end when
// the test says (or after a set number of pump ticks), a clock the test
// moves, a scripted random source, and the clips the phrases queue.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "announcer/announcer.h"
#include "announcer/announcer_choice.h"
#include "announcer/announcer_calls.h"

namespace announcer_test {

struct FakePlayer {
    struct Clip {
        std::string mPath;
        float mVolume;
        uint64_t mStartUsec;
        SoundHandle mHandle;
    };
    std::vector<Clip> mStarted;
    SoundHandle mPlaying = SOUND_HANDLE_NONE;
    int mTicksLeft = 0;           // pump ticks the playing clip still lasts
    int mClipTicks = 30;          // the length of every new clip in ticks
    int mMostAtOnce = 0;          // clips that ever played at once (must stay 1)
    uint64_t mNowUsec = 1000000;
    uint32_t mNextHandle = 1;
    bool mbFail = false;          // the next clips cannot be played
};
FakePlayer& fake();

// Installs the fake player, empties the queue, enables the announcer, and
// collects the clip hook; restores everything on destruction.
struct AnnouncerScope {
    AnnouncerScope();
    ~AnnouncerScope();
    // The clips the phrases queued since the last take.
    std::vector<std::string> take_queued();
    // One pump step: advances the fake clock by one tick, counts the
    // playing clip down.
    void pump(int ticks = 1);
};

// A random source the test scripts: each draw takes the next value of the
// queue (the last one repeats when it runs out).
struct ScriptedRandom {
    static std::deque<float>& frands();
    static std::deque<uint32_t>& mods();
    static float frand();
    static uint32_t rand_mod(uint32_t n);
    ScriptedRandom();
    ~ScriptedRandom();
};

// Collects the announcer's trace texts ("Announcer Choking").
struct TraceTexts {
    static std::vector<std::string>& texts();
    AnnouncerTraceHook mpPrevious;
    TraceTexts();
    ~TraceTexts();
};

}  // namespace announcer_test
