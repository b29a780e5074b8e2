// The generated game data: every effect of the game's sound table loads
// through the header check, and every music track is in the one form the
// streamer plays (16-bit mono, the data chunk last).
#include <gtest/gtest.h>

#include <dirent.h>
#include <set>
#include <string>
#include <vector>

#include "devices/sound_music.h"
#include "devices/sound_wav.h"
#include "foundation/debug_mem.h"
#include "game/play/game_sounds.h"
#include "tests/devices/sound_fixture.h"

using namespace sound_test;

namespace {

// Walks the sound files under GAME_DIR. The first test loads each row of game_sound_defs in full
// and looks at its samples. The second reads headers alone, first of six tracks by name and then
// of the .wav files found in the music directory. SCOPED_TRACE puts the file's name into a failure
// message.
const std::string kData = std::string(GAME_DIR) + "/data/";

TEST(SoundData, EveryEffectOfTheTableLoads)
{
    // Holds whole sample buffers, so two rows with the same sound collapse into one element and
    // the size at the end falls short of GAME_SOUND_COUNT.
    std::set<std::vector<int16_t>> distinct;
    for (int ii = 0; ii < GAME_SOUND_COUNT; ii++) {
        std::string path = kData + "sounds/" + game_sound_defs[ii].mpFileName;
        SCOPED_TRACE(path);
        TraceCapture trace;
        WavInfo info = {};
        int16_t* p_samples = wav_load(path.c_str(), &info, nullptr, 0);
        ASSERT_NE(p_samples, nullptr);
        EXPECT_TRUE(TraceCapture::texts().empty());
        EXPECT_GT(info.mSampleCount, 1000u);
        EXPECT_LE(info.mSampleCount, 5u * 44100);
        int peak = 0;
        // The sample is widened to int first, because -32768 has no positive counterpart in 16
        // bits.
        for (uint32_t ss = 0; ss < info.mSampleCount; ss++) peak = std::max(peak, std::abs((int)p_samples[ss]));
        EXPECT_GT(peak, 8000);   // audible, not silence
        distinct.insert(std::vector<int16_t>(p_samples, p_samples + info.mSampleCount));
        // The caller owns the buffer. The set already has its own copy.
        MEM_FREE(p_samples);
    }
    EXPECT_EQ(distinct.size(), (size_t)GAME_SOUND_COUNT);   // each row its own sound
}

TEST(SoundData, EveryMusicTrackIsStreamable)
{
    const char* named[] = {"Good_Time_Rock.wav", "gridiron.wav", "Working_The_Beat_full.wav", "Maduro_alt.wav",
                           "Ultra_Violet_Day_full.wav", "Disco_Disco.wav"};
    for (const char* p_name : named) {
        SCOPED_TRACE(p_name);
        WavInfo info = {};
        EXPECT_TRUE(wav_read_header((kData + "music/" + p_name).c_str(), &info));
    }
    DIR* p_dir = opendir((kData + "music").c_str());
    ASSERT_NE(p_dir, nullptr);
    int tracks = 0;
    while (dirent* p_entry = readdir(p_dir)) {
        std::string name = p_entry->d_name;
        // The length is tested first: for "." or ".." the unsigned size() - 4 would wrap around
        // and substr would throw.
        if (name.size() < 4 || name.substr(name.size() - 4) != ".wav") continue;
        SCOPED_TRACE(name);
        WavInfo info = {};
        ASSERT_TRUE(wav_read_header((kData + "music/" + name).c_str(), &info));
        EXPECT_EQ(info.mChannels, 1);
        EXPECT_EQ(info.mBitsPerSample, 16);
        EXPECT_EQ(info.mDataOffset + info.mDataLength, info.mFileSize);
        EXPECT_GE(info.mSampleCount, 4u * 44100);   // a few bars
        tracks++;
    }
    closedir(p_dir);
    EXPECT_GE(tracks, 26);
}

}  // namespace
