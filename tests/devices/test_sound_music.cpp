// Music streaming without threads: reader passes and mixed fragments taken in
// turn, as the music and mixing threads do.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "devices/sound_mixer.h"
#include "devices/sound_music.h"
#include "tests/devices/sound_fixture.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

using namespace sound_test;

namespace {

// Plays the parts of both the music thread and the mixing thread from a single test thread.
// music_play selects a file, music_reader_pass reads ahead from it, and sound_mix_fragment
// consumes what was read; stream() alternates the last two and collects the output. The tracks are
// ramps, so comparing the output with them sample by sample reveals a gap, a repeat or a wrong
// start. A fragment mixed before the reader has run is silent. The music state is global, so the
// fixture stops it before and after each test.
struct SoundMusicTest : ::testing::Test {
    TempDirScope mDir{"sound-music"};
    void SetUp() override
    {
        music_init();
        music_stop();
        sound_voices_init();
        sound_set_master_volume(100);
    }
    void TearDown() override { music_stop(); }

    // `count` output samples, with a reader pass before every 441 of them
    // (the reader keeps up easily, as on a cabinet).
    std::vector<int16_t> stream(int count)
    {
        std::vector<int16_t> out;
        while ((int)out.size() < count) {
            music_reader_pass();
            // The last part is shortened so that exactly `count` samples are mixed, and a
            // following call continues at the next sample of the music.
            int n = count - (int)out.size() < 441 ? count - (int)out.size() : 441;
            std::vector<int16_t> part(n);
            sound_mix_fragment(part.data(), n);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }
};

// Sample i of a track: distinct over a few thousand samples.
std::vector<int16_t> track(int count, int offset) { return ramp(count, (int16_t)(offset - count / 2), 1); }

TEST_F(SoundMusicTest, LoopingStreamWrapsToTheDataStartWithoutAPause)
{
    std::vector<int16_t> samples = track(5000, 0);
    ASSERT_TRUE(write_mono16("a.wav", samples));
    music_play("a.wav", 1.0f, 1);
    ASSERT_TRUE(music_is_playing());
    // 15123 samples pass the end of the track three times; output 5000 must already be sample 0
    // again.
    std::vector<int16_t> out = stream(3 * 5000 + 123);
    for (size_t ii = 0; ii < out.size(); ii++) {
        ASSERT_EQ(out[ii], samples[ii % 5000]) << ii;
    }
    EXPECT_TRUE(music_is_playing());
}

TEST_F(SoundMusicTest, StreamWithoutLoopEndsAfterExactlyItsSamples)
{
    // This ramp runs from 500 to 5499 and never contains 0, so silence put in its place would be
    // noticed.
    std::vector<int16_t> samples = track(5000, 3000);
    ASSERT_TRUE(write_mono16("a.wav", samples));
    music_play("a.wav", 1.0f, 0);
    // Split just before the final sample: the music must still count as playing after 4999 samples
    // and stop with the 5000th.
    std::vector<int16_t> out = stream(4999);
    EXPECT_TRUE(music_is_playing());
    out.push_back(stream(1)[0]);
    EXPECT_FALSE(music_is_playing());
    EXPECT_EQ(out, samples);
    EXPECT_EQ(stream(500), constant(500, 0));
}

TEST_F(SoundMusicTest, NewTrackStartsFromItsBeginning)
{
    std::vector<int16_t> first = track(6000, 0);
    // The values of this track, 8500 to 11499, do not occur in the first one, which runs from
    // -3000 to 2999. Anything still buffered from the old track would fail the comparison below.
    std::vector<int16_t> second = track(3000, 10000);
    ASSERT_TRUE(write_mono16("a.wav", first));
    ASSERT_TRUE(write_mono16("b.wav", second));
    music_play("a.wav", 1.0f, 1);
    std::vector<int16_t> out = stream(1500);
    EXPECT_EQ(out, std::vector<int16_t>(first.begin(), first.begin() + 1500));
    music_play("b.wav", 1.0f, 1);
    out = stream(3000 + 700);
    for (size_t ii = 0; ii < out.size(); ii++) ASSERT_EQ(out[ii], second[ii % 3000]) << ii;
}

TEST_F(SoundMusicTest, MissingFileStopsThePreviousMusicAndCreatesNothing)
{
    ASSERT_TRUE(write_mono16("a.wav", track(5000, 0)));
    music_play("a.wav", 1.0f, 1);
    stream(100);
    TraceCapture trace;
    music_play("absent.wav", 1.0f, 1);
    EXPECT_FALSE(music_is_playing());
    EXPECT_TRUE(trace.has("Could not open wav file absent.wav"));
    // A failed attempt to play must not leave a new file behind.
    EXPECT_NE(access("absent.wav", F_OK), 0);
    EXPECT_EQ(stream(1000), constant(1000, 0));
}

// The operator learns of music that cannot play from the error log, once per
// file however often it is retried.
TEST_F(SoundMusicTest, MusicThatCannotPlayIsLoggedOnceNamingTheFile)
{
    sound_unplayable_reset();
    WavSpec layout;
    layout.mChannels = 2;
    layout.mData = std::vector<uint8_t>(4000, 0x40);
    ASSERT_TRUE(write_bytes("stereo.wav", wav_bytes(layout)));
    ReportCapture reports;
    for (int retry = 0; retry < 5; retry++) {
        // The two names alternate, so remembering just the latest failure would not be enough to
        // keep each file to one report.
        music_play("absent.wav", 1.0f, 1);
        music_play("stereo.wav", 1.0f, 1);
    }
    EXPECT_EQ(reports.count("sound: absent.wav cannot be played"), 1);
    EXPECT_EQ(reports.count("sound: stereo.wav cannot be played"), 1);
    EXPECT_EQ(reports.mTexts.size(), 2u);
}

TEST_F(SoundMusicTest, FormatsItCannotPlayAreRefused)
{
    struct Case {
        const char* mpName;
        uint16_t mChannels;
        uint16_t mBits;
    };
    // Each case breaks one condition only: stereo with 16 bits, then mono with 8 bits.
    for (const Case& c : {Case{"stereo", 2, 16}, Case{"8-bit", 1, 8}}) {
        SCOPED_TRACE(c.mpName);
        WavSpec layout;
        layout.mChannels = c.mChannels;
        layout.mBits = c.mBits;
        layout.mData = std::vector<uint8_t>(4000, 0x40);
        ASSERT_TRUE(write_bytes("odd.wav", wav_bytes(layout)));
        TraceCapture trace;
        music_play("odd.wav", 1.0f, 1);
        EXPECT_FALSE(music_is_playing());
        // The refusal leaves two messages, one with the reason and one saying that the file could
        // not be opened.
        EXPECT_TRUE(trace.has("odd.wav is not 16-bit mono music\n"));
        EXPECT_TRUE(trace.has("Could not open wav file odd.wav"));
        EXPECT_EQ(stream(300), constant(300, 0));
    }
}

TEST_F(SoundMusicTest, ChunkAfterTheDataIsNeverPlayed)
{
    std::vector<int16_t> samples = track(3000, 0);
    WavSpec layout;
    layout.mData = samples16(samples);
    // Appends a chunk of tag, length 400 and 400 bytes behind the samples. Read as music, a pair
    // of those bytes would be 32639, far outside the track's -1500 to 1499. Four passes reach the
    // end of the data often enough to show it.
    put_tag(&layout.mAfter, "LIST");
    put32(&layout.mAfter, 400);
    layout.mAfter.resize(layout.mAfter.size() + 400, 0x7f);   // loud noise if played
    ASSERT_TRUE(write_bytes("tagged.wav", wav_bytes(layout)));
    music_play("tagged.wav", 1.0f, 1);
    std::vector<int16_t> out = stream(4 * 3000);
    for (size_t ii = 0; ii < out.size(); ii++) ASSERT_EQ(out[ii], samples[ii % 3000]) << ii;
}

TEST_F(SoundMusicTest, VolumeZeroSilencesButKeepsStreaming)
{
    std::vector<int16_t> samples = track(4000, 0);
    ASSERT_TRUE(write_mono16("a.wav", samples));
    music_play("a.wav", 0.5f, 1);
    std::vector<int16_t> out = stream(1000);
    for (int ii = 0; ii < 1000; ii++) ASSERT_EQ(out[ii], (int16_t)(0.5f * samples[ii])) << ii;
    music_set_volume(0.0f);
    // Muted music keeps its place: 1000 samples at half volume and 1000 silent ones mean that it
    // resumes at sample 2000.
    EXPECT_EQ(stream(1000), constant(1000, 0));
    EXPECT_TRUE(music_is_playing());
    music_set_volume(1.0f);
    out = stream(10);
    EXPECT_EQ(out, std::vector<int16_t>(samples.begin() + 2000, samples.begin() + 2010));
}

TEST_F(SoundMusicTest, BufferNotReadyIsSilenceAndIsNotCounted)
{
    std::vector<int16_t> samples = track(100, 500);
    ASSERT_TRUE(write_mono16("short.wav", samples));
    music_play("short.wav", 1.0f, 0);
    std::vector<int16_t> out(1000);
    // The fragment is ten times as long as the track. If silence counted as music played, the
    // track would be over before its first sample was heard.
    sound_mix_fragment(out.data(), 1000);   // the reader has not run yet
    EXPECT_EQ(out, constant(1000, 0));
    EXPECT_TRUE(music_is_playing());
    out = stream(150);
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 100), samples);
    EXPECT_FALSE(music_is_playing());
}

TEST_F(SoundMusicTest, ReaderRetriesAFileThatDisappearsWithoutSpinning)
{
    std::vector<int16_t> samples = track(20000, 0);
    ASSERT_TRUE(write_mono16("a.wav", samples));
    music_play("a.wav", 1.0f, 1);
    std::vector<int16_t> out = stream(1000);
    // The music can fall silent after this only if the reader goes back to the file by its name; a
    // descriptor kept open would still reach the renamed file.
    ASSERT_EQ(rename("a.wav", "gone.wav"), 0);
    // One second ahead is buffered; beyond that the music falls silent.
    out = stream(44100 + 4410);
    EXPECT_EQ(out.back(), 0);
    EXPECT_TRUE(music_is_playing());
    // Restoring the name must be enough for the music to return, with no new call to music_play.
    ASSERT_EQ(rename("gone.wav", "a.wav"), 0);
    out = stream(4410 * 2);
    EXPECT_NE(out.back(), 0);
}

TEST_F(SoundMusicTest, MusicAddsToTheVoices)
{
    EffectTable table;
    table.load({constant(10, 1000)});
    ASSERT_TRUE(write_mono16("a.wav", constant(5000, 7)));
    music_play("a.wav", 1.0f, 1);
    music_reader_pass();
    ASSERT_NE(sound_play(0, 0, 1.0f), SOUND_HANDLE_NONE);
    // Two samples more than the effect has: 1000 + 7 while both sound, then the music's 7 alone.
    std::vector<int16_t> out = stream(12);
    EXPECT_EQ(out[0], 1007);
    EXPECT_EQ(out[11], 7);
}

}  // namespace
