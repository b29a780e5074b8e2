// The speech queue: one clip at a time, pauses in ticks, the full ring, the
// switch, the flush that the announcer thread carries out; and the thread
// with the real sound library recording into a WAV file.
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "foundation/debug_mem.h"
#include "tests/announcer/announcer_fixture.h"
#include "tests/devices/sound_fixture.h"
#include "tests/support/temp_dir.h"
#include "devices/sound_wav.h"

using namespace announcer_test;

// Drives the speech queue tick by tick against a fake player with its own clock, then once on its
// real thread with the sound library. Queueing a clip or pause just fills the ring and a flush is
// just posted; the work happens in scope.pump(), so what is called between two pumps decides the
// outcome. The fake logs the clips that start in mStarted, and the tests turn differences of start
// times into whole ticks, rounded down, by dividing by ANNOUNCER_PUMP_USEC. The thread test has no
// such log and measures the samples recorded in a WAV file.
static int ticks_between(uint64_t from_usec, uint64_t to_usec)
{
    return (int)((to_usec - from_usec) / ANNOUNCER_PUMP_USEC);
}

TEST(AnnouncerQueue, ClipsPlayOneAfterAnotherEachAfterThePreviousEnded)
{
    AnnouncerScope scope;
    announcer_queue_clip("data/anno/a.wav");
    announcer_queue_clip("data/anno/b.wav");
    announcer_queue_clip("data/anno/c.wav");
    // Nothing has been pumped yet, so all three clips still wait in the ring.
    EXPECT_EQ(announcer_queued_count(), 3);
    scope.pump(200);
    const std::vector<FakePlayer::Clip>& started = fake().mStarted;
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[0].mPath, "data/anno/a.wav");
    EXPECT_EQ(started[1].mPath, "data/anno/b.wav");
    EXPECT_EQ(started[2].mPath, "data/anno/c.wav");
    // The distance is exactly one clip length: the tick that finds a clip ended also starts the
    // next, with no idle tick between them and no overlap.
    EXPECT_EQ(ticks_between(started[0].mStartUsec, started[1].mStartUsec), fake().mClipTicks);
    EXPECT_EQ(ticks_between(started[1].mStartUsec, started[2].mStartUsec), fake().mClipTicks);
    EXPECT_EQ(fake().mMostAtOnce, 1);
    EXPECT_FLOAT_EQ(started[0].mVolume, 1.0f);
    EXPECT_FALSE(announcer_clip_is_playing());
    EXPECT_EQ(announcer_queued_count(), 0);
}

// The hook reports the setting in percent, while the player takes a factor: 50 becomes 0.5 and 0
// becomes 0.0.
static uint32_t volume_zero(void) { return 0; }
static uint32_t volume_half(void) { return 50; }

TEST(AnnouncerQueue, TheVolumeSettingScalesTheClipsAndZeroKeepsThePace)
{
    AnnouncerScope scope;
    AnnouncerGameHooks hooks = {volume_half, nullptr};
    announcer_set_game_hooks(&hooks);
    announcer_queue_clip("data/anno/a.wav");
    scope.pump(1);
    ASSERT_EQ(fake().mStarted.size(), 1u);
    EXPECT_FLOAT_EQ(fake().mStarted[0].mVolume, 0.5f);

    hooks.mpVolumePercent = volume_zero;
    // The hooks are handed over again after the change, so the test holds whether the announcer
    // copies the struct or keeps the pointer.
    announcer_set_game_hooks(&hooks);
    announcer_queue_clip("data/anno/b.wav");
    announcer_queue_clip("data/anno/c.wav");
    scope.pump(100);
    ASSERT_EQ(fake().mStarted.size(), 3u);
    EXPECT_FLOAT_EQ(fake().mStarted[2].mVolume, 0.0f);
    // At volume zero a clip is still started and still takes its full length. Skipping it would
    // let c follow b early and change the timing of speech with the volume.
    EXPECT_EQ(ticks_between(fake().mStarted[1].mStartUsec, fake().mStarted[2].mStartUsec), fake().mClipTicks);
}

TEST(AnnouncerQueue, PauseOfAThirdOfASecondHoldsTheNextClipNineteenTicks)
{
    AnnouncerScope scope;
    announcer_queue_clip("data/anno/a.wav");
    announcer_queue_pause(0.33f);
    announcer_queue_clip("data/anno/b.wav");
    scope.pump(150);
    const std::vector<FakePlayer::Clip>& started = fake().mStarted;
    ASSERT_EQ(started.size(), 2u);
    // The pause starts counting when a has ended, not when it was queued, so its 19 ticks come on
    // top of a's length.
    EXPECT_EQ(ticks_between(started[0].mStartUsec, started[1].mStartUsec), fake().mClipTicks + 19);
}

TEST(AnnouncerQueue, TheRingHoldsOneHundredTwentySevenAndChokesOnTheNext)
{
    AnnouncerScope scope;
    TraceTexts trace;
    // The ring takes one entry fewer than it has slots: with 128 slots the loop queues clips 0 to
    // 126.
    for (int ii = 0; ii < ANNOUNCER_QUEUE_SLOTS - 1; ii++) {
        announcer_queue_clip(("data/anno/" + std::to_string(ii) + ".wav").c_str());
    }
    EXPECT_EQ(announcer_queued_count(), 127);
    EXPECT_TRUE(trace.texts().empty());
    announcer_queue_clip("data/anno/dropped.wav");
    announcer_queue_pause(1.0f);   // dropped silently
    EXPECT_EQ(announcer_queued_count(), 127);
    // Just the refused clip leaves a trace; the refused pause adds no second text.
    ASSERT_EQ(trace.texts().size(), 1u);
    EXPECT_EQ(trace.texts()[0], "Announcer Choking");
    // One-tick clips let all 127 play within the 400 ticks. The last must be number 126, which
    // shows that the refused entries overwrote nothing.
    fake().mClipTicks = 1;
    scope.pump(400);
    ASSERT_EQ(fake().mStarted.size(), 127u);
    EXPECT_EQ(fake().mStarted.back().mPath, "data/anno/126.wav");
}

TEST(AnnouncerQueue, DisabledQueuesNoClipButWhatWaitsStillPlaysAndPausesAreKept)
{
    AnnouncerScope scope;
    announcer_queue_clip("data/anno/a.wav");
    uint64_t spoke = announcer_last_speech_usec();
    // The clock moves on five seconds, so a refused clip that wrongly renewed the time of last
    // speech would give a different value below.
    fake().mNowUsec += 5000000;
    announcer_disable();
    EXPECT_FALSE(announcer_is_enabled());
    announcer_queue_clip("data/anno/b.wav");
    announcer_queue_pause(0.5f);
    EXPECT_EQ(announcer_last_speech_usec(), spoke);   // a refused clip is no speech
    EXPECT_EQ(announcer_queued_count(), 2);            // the clip before and the pause
    scope.pump(100);
    ASSERT_EQ(fake().mStarted.size(), 1u);
    EXPECT_EQ(fake().mStarted[0].mPath, "data/anno/a.wav");
    announcer_enable();
    announcer_queue_clip("data/anno/c.wav");
    scope.pump(100);
    ASSERT_EQ(fake().mStarted.size(), 2u);
}

TEST(AnnouncerQueue, FlushDuringAClipLetsItFinishAndNoStaleSlotEverPlays)
{
    AnnouncerScope scope;
    announcer_queue_clip("data/anno/a.wav");
    announcer_queue_clip("data/anno/b.wav");
    announcer_queue_pause(2.0f);
    announcer_queue_clip("data/anno/c.wav");
    // One tick starts a, so the flush below meets a clip that is playing while b, the pause and c
    // still wait.
    scope.pump(1);
    ASSERT_EQ(fake().mStarted.size(), 1u);
    SoundHandle playing = fake().mPlaying;
    // The flush is posted; a clip queued after it survives it.
    announcer_flush();
    announcer_queue_clip("data/anno/d.wav");
    scope.pump(1);
    EXPECT_EQ(fake().mPlaying, playing);            // a is not cut
    EXPECT_EQ(fake().mStarted.size(), 1u);          // d waits for a to end
    EXPECT_TRUE(announcer_clip_is_playing());
    scope.pump(300);
    ASSERT_EQ(fake().mStarted.size(), 2u);
    EXPECT_EQ(fake().mStarted[1].mPath, "data/anno/d.wav");
    // d starts as soon as a ends. The two-second pause queued before the flush must be gone too,
    // or the distance would be longer.
    EXPECT_EQ(ticks_between(fake().mStarted[0].mStartUsec, fake().mStarted[1].mStartUsec), fake().mClipTicks);
    EXPECT_EQ(fake().mMostAtOnce, 1);
    // Much later, the ring wraps past the flushed slots: only new clips play.
    for (int round = 0; round < 3; round++) {
        // The 300 clips go in as three lots of 100, since the ring holds 127 at once. Together
        // they carry the ring past its end more than twice and so over the slots where b and c
        // were left.
        for (int ii = 0; ii < 100; ii++) announcer_queue_clip("data/anno/new.wav");
        fake().mClipTicks = 1;
        scope.pump(400);
    }
    for (size_t ii = 2; ii < fake().mStarted.size(); ii++) ASSERT_EQ(fake().mStarted[ii].mPath, "data/anno/new.wav");
    // a and d, then 3 times 100 new clips: 302. A flushed clip that came back or a new one that
    // got lost would change the sum.
    EXPECT_EQ(fake().mStarted.size(), 302u);
}

TEST(AnnouncerQueue, FlushWhileNothingPlaysEndsAPauseAndDropsTheQueue)
{
    AnnouncerScope scope;
    announcer_queue_pause(10.0f);
    announcer_queue_clip("data/anno/a.wav");
    scope.pump(2);   // the pause runs
    announcer_flush();
    announcer_queue_clip("data/anno/b.wav");
    // Two ticks are far less than the ten-second pause, so b can start here only if the flush
    // ended the running pause as well as dropping a.
    scope.pump(2);
    ASSERT_EQ(fake().mStarted.size(), 1u);
    EXPECT_EQ(fake().mStarted[0].mPath, "data/anno/b.wav");
}

TEST(AnnouncerQueue, AClipThatCannotPlayIsFollowedAtTheNextTick)
{
    AnnouncerScope scope;
    fake().mbFail = true;
    announcer_queue_clip("data/anno/missing.wav");
    announcer_queue_clip("data/anno/b.wav");
    // The failed clip is used up in this tick and not tried again. b must wait for the next tick:
    // tried now, it would fail as well and be lost.
    scope.pump(1);
    EXPECT_FALSE(announcer_clip_is_playing());
    fake().mbFail = false;
    scope.pump(1);
    ASSERT_EQ(fake().mStarted.size(), 1u);
    EXPECT_EQ(fake().mStarted[0].mPath, "data/anno/b.wav");
}

TEST(AnnouncerQueue, APathTooLongForASlotIsRefused)
{
    AnnouncerScope scope;
    // The slot size includes the terminator, so ANNOUNCER_PATH_SIZE - 1 characters just fit. One
    // more is refused whole, as a cut path would name another file.
    std::string longest(ANNOUNCER_PATH_SIZE - 1, 'a');
    std::string too_long(ANNOUNCER_PATH_SIZE, 'a');
    announcer_queue_clip(too_long.c_str());
    EXPECT_EQ(announcer_queued_count(), 0);
    announcer_queue_clip(longest.c_str());
    scope.pump(1);
    ASSERT_EQ(fake().mStarted.size(), 1u);
    EXPECT_EQ(fake().mStarted[0].mPath, longest);
}

// ---------------------------------------------------------------------------
// The thread with the sound library: no device, so the WAV sink keeps time.

TEST(AnnouncerThread, ClipsEndOnTimeAndPlayInTurnThroughTheSoundLibrary)
{
    using namespace sound_test;
    TempDirScope dir("announcer-thread");
    EffectTable table;
    table.load({constant(100, 0)});
    mkdir("data/anno", 0755);
    // Two clips of a fifth of a second with samples of their own.
    std::vector<int16_t> first = constant(8820, 1111), second = constant(8820, -2222);
    ASSERT_TRUE(write_mono16("data/anno/first.wav", first));
    ASSERT_TRUE(write_mono16("data/anno/second.wav", second));
    // The variable is set just around InitSoundFX(), so the sink is chosen for this test and does
    // not carry over to later ones.
    setenv("GAME_SOUND_WAV", "capture.wav", 1);
    InitSoundFX();
    unsetenv("GAME_SOUND_WAV");
    // Full volume, with no volume hook set below, keeps the samples unscaled; the exact
    // comparisons with 1111 and -2222 depend on it.
    sound_set_master_volume(100);
    announcer_set_player(nullptr);
    announcer_set_game_hooks(nullptr);
    announcer_enable();
    announcer_startup();
    auto started = std::chrono::steady_clock::now();
    announcer_queue_clip("data/anno/first.wav");
    announcer_queue_pause(0.25f);
    announcer_queue_clip("data/anno/second.wav");
    auto until = started + std::chrono::seconds(20);
    // An empty queue is not yet silence, as the last clip may still be playing, so both conditions
    // are needed. The 20 s limit keeps a stuck thread from hanging the test.
    while ((announcer_queued_count() > 0 || announcer_clip_is_playing()) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(announcer_queued_count(), 0);
    EXPECT_FALSE(announcer_clip_is_playing());
    // Clips and pause add up to 0.65 s. Taking off three stretches of 2048 samples (about 0.14 s)
    // and 0.05 s leaves a lower bound of about 0.46 s.
    EXPECT_GE(seconds, 0.2 + 0.25 + 0.2 - 3.0 * 2048 / 44100 - 0.05);   // nothing was rushed
    // The announcer thread plays through the sound library, so it is stopped first. Both are down
    // before the recording is read.
    announcer_shutdown();
    sound_shutdown();
    WavInfo info = {};
    int16_t* p_samples = wav_load("capture.wav", &info, nullptr, 0);
    ASSERT_NE(p_samples, nullptr);
    std::vector<int16_t> recorded(p_samples, p_samples + info.mSampleCount);
    MEM_FREE(p_samples);
    size_t first_start = std::string::npos, first_end = 0, second_start = std::string::npos;
    for (size_t ii = 0; ii < recorded.size(); ii++) {
        if (recorded[ii] == 1111) {
            if (first_start == std::string::npos) first_start = ii;
            first_end = ii;
        }
        if (recorded[ii] == -2222 && second_start == std::string::npos) second_start = ii;
        // Two clips mixed would add up to 1111 - 2222 = -1111, which is none of the three allowed
        // values.
        ASSERT_TRUE(recorded[ii] == 0 || recorded[ii] == 1111 || recorded[ii] == -2222) << "two clips at once at " << ii;
    }
    ASSERT_NE(first_start, std::string::npos);
    ASSERT_NE(second_start, std::string::npos);
    // first_end is the last sample at 1111, hence the + 1. The length must be exactly 8820: a cut
    // end or a hole inside the clip would change it.
    EXPECT_EQ(first_end - first_start + 1, first.size());
    // The pause of 0.25 s lies between them (give or take a tick and a fragment).
    double gap = (double)(second_start - first_end) / 44100.0;
    // A quarter second is 11025 samples; a dropped pause would bring the gap near zero and fail
    // here.
    EXPECT_GT(gap, 0.2);
    EXPECT_LT(gap, 1.5);
}
