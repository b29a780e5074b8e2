// The sound output: the real-time pacer of the device-less sinks, the WAV
// recording sink, and the whole library with its threads recording into a
// WAV file (GAME_SOUND_WAV) what was played by handle.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "devices/sound.h"
#include "devices/sound_music.h"
#include "devices/sound_wav.h"
#include "foundation/debug_mem.h"
#include "platform/sound_out.h"
#include "tests/devices/sound_fixture.h"
#include "tests/support/temp_dir.h"

using namespace sound_test;

namespace {

// Tests the output in three layers. The pacer is checked as arithmetic on times passed in, without
// sleeping. The sinks are opened directly and fed fragments, with a wait before each write where
// real time matters. The whole library then runs with its threads, and its recording is searched
// for the exact samples that were played. That last layer needs GAME_SOUND_WAV set before
// InitSoundFX and sound_shutdown called before the recording is read.
const uint64_t kSec = 1000000000ull;
const uint32_t kFragment = 2048;

// Multiplies before dividing so as not to lose the fraction. Three hours at 44100 a second are
// about 476 million frames, or 4.8e17 after the multiplication, which still fits in 64 bits.
uint64_t frames_nsec(uint64_t frames) { return frames * kSec / SOUND_OUT_RATE; }

TEST(SoundPacer, ThreeFragmentsFitAtOnceThenOneAFragmentTime)
{
    SoundPacer pacer;
    const uint64_t t0 = 5 * kSec;
    sound_pacer_init(&pacer, 3 * kFragment, t0);
    for (int ii = 0; ii < 3; ii++) {
        EXPECT_EQ(sound_pacer_ready_time(&pacer, kFragment, t0), t0);
        sound_pacer_written(&pacer, kFragment);
    }
    // The buffer holds three fragments, so a fourth fits once the first has played, one fragment
    // time after t0.
    EXPECT_EQ(sound_pacer_ready_time(&pacer, kFragment, t0), t0 + frames_nsec(kFragment));
    sound_pacer_written(&pacer, kFragment);
    // Asked 1000 ns later, the answer is still counted from t0. Counting from the moment of asking
    // would add every delay to the schedule.
    EXPECT_EQ(sound_pacer_ready_time(&pacer, kFragment, t0 + 1000), t0 + frames_nsec(2 * kFragment));
    // Asked late, but before the device ran dry: ready at once.
    uint64_t late = t0 + frames_nsec(3 * kFragment);
    EXPECT_EQ(sound_pacer_ready_time(&pacer, kFragment, late), late);
}

TEST(SoundPacer, DeviceThatRanDryRestartsFromNow)
{
    SoundPacer pacer;
    sound_pacer_init(&pacer, 3 * kFragment, 0);
    // Four fragments last about 186 ms at 44100 a second, so the device has long been idle at ten
    // seconds.
    sound_pacer_written(&pacer, 4 * kFragment);
    const uint64_t later = 10 * kSec;   // long after everything played
    EXPECT_EQ(sound_pacer_ready_time(&pacer, kFragment, later), later);
    // The idle time must not count as room in the buffer. If it did, a long run of fragments would
    // be accepted at once before pacing set in again.
    for (int ii = 0; ii < 3; ii++) sound_pacer_written(&pacer, kFragment);
    // Three fragments were queued at `later`: the next fits one fragment on.
    EXPECT_EQ(sound_pacer_ready_time(&pacer, kFragment, later), later + frames_nsec(kFragment));
}

TEST(SoundPacer, KeepsTimeAcrossHoursWithoutDrift)
{
    SoundPacer pacer;
    sound_pacer_init(&pacer, 3 * kFragment, 0);
    const uint64_t fragments = 3ull * 3600 * SOUND_OUT_RATE / kFragment;   // three hours
    for (uint64_t ii = 0; ii < fragments; ii++) sound_pacer_written(&pacer, kFragment);
    // One more fragment fits when everything written, plus that fragment, exceeds what has played
    // by no more than the three-fragment buffer.
    uint64_t expected = frames_nsec((fragments + 1) * kFragment - 3 * kFragment);
    uint64_t ready = sound_pacer_ready_time(&pacer, kFragment, 0);
    // The larger value comes first because an unsigned difference would wrap. The limit is one
    // microsecond in total: losing up to 1 ns on each of the 232558 fragments could add up to over
    // 200.
    EXPECT_LE(ready > expected ? ready - expected : expected - ready, 1000u);
}

TEST(SoundOut, NullSinkKeepsRealTime)
{
    SoundOut out;
    sound_out_open_null(&out, kFragment);
    EXPECT_EQ(out.mKind, SOUND_OUT_NULL);
    std::vector<int16_t> fragment(kFragment, 1);
    auto start = std::chrono::steady_clock::now();
    for (int ii = 0; ii < 8; ii++) {
        sound_out_wait(&out, kFragment);
        sound_out_write(&out, fragment.data(), kFragment);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Eight fragments through a three-fragment buffer take five fragment times.
    EXPECT_GE(seconds, 5.0 * kFragment / SOUND_OUT_RATE - 0.002);
    sound_out_close(&out);
}

TEST(SoundOut, WavSinkFileIsCompleteAfterEveryFragment)
{
    TempDirScope dir("sound-out");
    SoundOut out;
    ASSERT_TRUE(sound_out_open_wav(&out, "rec.wav", 4));
    EXPECT_EQ(out.mKind, SOUND_OUT_WAV);
    WavInfo info = {};
    // The header must already be readable with a count of zero, before any fragment is written.
    ASSERT_TRUE(wav_read_header("rec.wav", &info));
    EXPECT_EQ(info.mSampleCount, 0u);
    // Includes both ends of the 16-bit range: the sink stores samples as they come, whereas the
    // mixer limits its sums to 32765.
    const int16_t first[4] = {1, -2, 32767, -32768};
    const int16_t second[4] = {5, 6, 7, 8};
    sound_out_write(&out, first, 4);
    ASSERT_TRUE(wav_read_header("rec.wav", &info));
    EXPECT_EQ(info.mSampleCount, 4u);
    sound_out_write(&out, second, 4);
    sound_out_close(&out);
    int16_t* p_samples = wav_load("rec.wav", &info, nullptr, 0);
    ASSERT_NE(p_samples, nullptr);
    EXPECT_EQ(std::vector<int16_t>(p_samples, p_samples + 8), (std::vector<int16_t>{1, -2, 32767, -32768, 5, 6, 7, 8}));
    EXPECT_EQ(info.mChannels, 1);
    EXPECT_EQ(info.mBitsPerSample, 16);
    // With no buffer passed in, wav_load returns memory that the caller has to release.
    MEM_FREE(p_samples);
}

TEST(SoundOut, UnwritableRecordingFallsBackToAPacedSink)
{
    setenv("GAME_SOUND_WAV", "/nonexistent-folder/rec.wav", 1);
    SoundOut out;
    sound_out_open(&out, kFragment);
    unsetenv("GAME_SOUND_WAV");
    // Which of the two sinks opens depends on the machine, so both are accepted; what matters is
    // that it is not the WAV sink.
    EXPECT_TRUE(out.mKind == SOUND_OUT_ALSA || out.mKind == SOUND_OUT_NULL) << sound_out_name(&out);
    sound_out_close(&out);
    EXPECT_EQ(out.mKind, SOUND_OUT_CLOSED);
}

TEST(SoundOut, AlsaNullDeviceTakesFragments)
{
    SoundOut out;
    if (!sound_out_open_alsa(&out, "null", kFragment)) GTEST_SKIP() << "ALSA's null device is not configured";
    EXPECT_EQ(out.mKind, SOUND_OUT_ALSA);
    std::vector<int16_t> fragment(kFragment, 3);
    for (int ii = 0; ii < 4; ii++) {
        sound_out_wait(&out, kFragment);
        sound_out_write(&out, fragment.data(), kFragment);
    }
    EXPECT_EQ(out.mKind, SOUND_OUT_ALSA);   // no failure, no fall-back
    sound_out_close(&out);
}

// ---------------------------------------------------------------------------
// The library with its threads, recording into a WAV file.

struct SoundRecordingTest : ::testing::Test {
    TempDirScope mDir{"sound-rec"};
    EffectTable mTable;

    // The variable has to be set while InitSoundFX opens the output. It is removed straight
    // afterwards so that no later opening records over the same file.
    void start(const std::vector<std::vector<int16_t>>& effects)
    {
        mTable.load(effects);
        setenv("GAME_SOUND_WAV", "capture.wav", 1);
        InitSoundFX();
        unsetenv("GAME_SOUND_WAV");
        sound_set_master_volume(100);
    }
    void TearDown() override
    {
        // Some tests shut the library down themselves in order to read the recording, so this can
        // be a second call.
        sound_shutdown();
        unsetenv("GAME_SOUND_WAV");
    }
    // Checks every 5 ms and gives up after the given time, so a sound that never ends fails the
    // test instead of hanging it.
    static bool wait_until_silent(SoundHandle handle, double seconds)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (sound_is_playing(handle)) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    std::vector<int16_t> capture()
    {
        WavInfo info = {};
        int16_t* p_samples = wav_load("capture.wav", &info, nullptr, 0);
        std::vector<int16_t> samples;
        if (p_samples != nullptr) samples.assign(p_samples, p_samples + info.mSampleCount);
        MEM_FREE(p_samples);
        return samples;
    }
    static size_t find(const std::vector<int16_t>& haystack, const std::vector<int16_t>& needle, size_t from = 0)
    {
        // Written as a sum because haystack.size() - needle.size() would wrap to a huge number for
        // a needle longer than the haystack.
        for (size_t at = from; at + needle.size() <= haystack.size(); at++) {
            if (std::equal(needle.begin(), needle.end(), haystack.begin() + at)) return at;
        }
        return std::string::npos;
    }
};

TEST_F(SoundRecordingTest, EffectPlayedByHandleIsRecordedAndEndsInRealTime)
{
    // The ramp from -11025 to 11024 holds no value twice, so the effect can match the recording at
    // one place only, and a lost sample prevents the match.
    std::vector<int16_t> effect = ramp(22050, -11025, 1);   // half a second
    start({effect});
    auto started = std::chrono::steady_clock::now();
    SoundHandle handle = sound_play(0, 0, 1.0f);
    ASSERT_NE(handle, SOUND_HANDLE_NONE);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_TRUE(sound_is_playing(handle));   // not mixed away faster than it plays
    ASSERT_TRUE(wait_until_silent(handle, 10.0));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // A voice ends when its last sample is mixed, which can be three fragments, about 0.139 s,
    // before that sample is due. With 50 ms of tolerance the least time is about 0.31 s.
    EXPECT_GE(seconds, 0.5 - 3.0 * 2048 / 44100 - 0.05);
    sound_shutdown();
    std::vector<int16_t> recorded = capture();
    size_t at = find(recorded, effect);
    ASSERT_NE(at, std::string::npos) << recorded.size() << " samples recorded";
    // Everything recorded ahead of the effect must be plain silence.
    for (size_t ii = 0; ii < at; ii++) ASSERT_EQ(recorded[ii], 0) << ii;
}

TEST_F(SoundRecordingTest, WithoutARecordingSoundsStillEnd)
{
    // No GAME_SOUND_WAV: a device when one opens, else the null sink; either
    // way a sound ends, and the voices come back for the next ones.
    mTable.load({constant(2205, 100)});
    unsetenv("GAME_SOUND_WAV");
    InitSoundFX();
    // Every round takes all the voices, so the second and third succeed only if each voice of the
    // round before has ended.
    for (int round = 0; round < 3; round++) {
        std::vector<SoundHandle> handles;
        for (int ii = 0; ii < SOUND_NUM_VOICES; ii++) handles.push_back(sound_play(0, 0, 1.0f));
        for (SoundHandle handle : handles) {
            ASSERT_NE(handle, SOUND_HANDLE_NONE);
            ASSERT_TRUE(wait_until_silent(handle, 10.0));
        }
    }
}

TEST_F(SoundRecordingTest, LinesPlayedOneAfterAnotherAreAllHeard)
{
    start({constant(4, 1)});
    // The ramps differ in start and step, so none of the lines can be found inside another.
    std::vector<std::vector<int16_t>> lines = {ramp(3000, 1, 1), ramp(2000, -9000, 2), ramp(4000, 100, 3)};
    for (size_t ii = 0; ii < lines.size(); ii++) {
        ASSERT_TRUE(write_mono16("line" + std::to_string(ii) + ".wav", lines[ii]));
    }
    for (size_t ii = 0; ii < lines.size(); ii++) {
        SoundHandle handle = sound_play_file(("line" + std::to_string(ii) + ".wav").c_str(), 1.0f);
        ASSERT_NE(handle, SOUND_FILE_FAILED);
        // A new file sound replaces the one still playing, so each line has to end before the next
        // begins.
        ASSERT_TRUE(wait_until_silent(handle, 10.0)) << "line " << ii << " never ended";
    }
    sound_shutdown();
    std::vector<int16_t> recorded = capture();
    size_t at = 0;
    for (size_t ii = 0; ii < lines.size(); ii++) {
        // The search goes on from the previous match, which also proves that the lines were
        // recorded in the order they were played.
        at = find(recorded, lines[ii], at);
        ASSERT_NE(at, std::string::npos) << "line " << ii;
    }
}

TEST_F(SoundRecordingTest, MusicThreadStreamsIntoTheRecording)
{
    start({constant(4, 1)});
    std::vector<int16_t> music = ramp(8000, -4000, 1);
    ASSERT_TRUE(write_mono16("tune.wav", music));
    music_play("tune.wav", 1.0f, 1);
    // The tune lasts about 0.18 s at 44100 samples a second, so this leaves time for a full pass
    // and the start of the next.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    music_stop();
    sound_shutdown();
    std::vector<int16_t> recorded = capture();
    size_t at = find(recorded, std::vector<int16_t>(music.begin(), music.begin() + 8000));
    ASSERT_NE(at, std::string::npos);
    // The second pass follows the first without a gap.
    EXPECT_EQ(find(recorded, std::vector<int16_t>(music.begin(), music.begin() + 500), at + 8000), at + 8000);
}

}  // namespace
