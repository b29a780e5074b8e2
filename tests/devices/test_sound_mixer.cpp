// The mixer as a pure function: effects loaded from small fixture files,
// voices started by handle, fragments mixed without a device or a thread.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "devices/sound.h"
#include "devices/sound_mixer.h"
#include "devices/sound_music.h"
#include "tests/devices/sound_fixture.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

using namespace sound_test;

namespace {

// Drives the mixer on the test's own thread, so a voice advances by exactly the number of samples
// asked from mix(). EffectTable loads sample vectors as effects, sound_play and sound_play_file
// start voices on them, and the returned handle is used to query or stop the sound. A handle holds
// a voice number in its low 16 bits and an id above them, which lets an old handle be told from
// the sound now using that voice. Voices, music and master volume are global, so the fixture
// resets them around each test.
struct SoundMixerTest : ::testing::Test {
    TempDirScope mDir{"sound-mixer"};
    EffectTable mTable;
    void SetUp() override
    {
        music_stop();
        sound_set_master_volume(100);
    }
    void TearDown() override { sound_stop_all(); }

    std::vector<int16_t> mix(int count)
    {
        // Filled with a value that is not silence, so a sample the mixer failed to write shows up
        // in the comparison.
        std::vector<int16_t> out(count, 12345);
        sound_mix_fragment(out.data(), count);
        return out;
    }
};

TEST_F(SoundMixerTest, VoicePlaysItsSamplesOnceThenEnds)
{
    // The ramp runs from -50 to 49. After 99 samples only the 49 is left, and the voice must end
    // in the very fragment that takes it.
    mTable.load({ramp(100, -50, 1)});
    SoundHandle handle = sound_play(0, 0, 1.0f);
    ASSERT_NE(handle, SOUND_HANDLE_NONE);
    std::vector<int16_t> out = mix(99);
    EXPECT_EQ(out, std::vector<int16_t>(ramp(99, -50, 1)));
    EXPECT_TRUE(sound_is_playing(handle));
    out = mix(1);
    EXPECT_EQ(out[0], 49);
    EXPECT_FALSE(sound_is_playing(handle));
    EXPECT_EQ(mix(5), constant(5, 0));
}

TEST_F(SoundMixerTest, VolumeScalesByItsMagnitudeTruncatingTowardZero)
{
    // At volume 0.5 the samples 3 and -3 become 1.5 and -1.5, which must give 1 and -1; rounding
    // down would give -2. The sign of the volume is dropped, so -0.5 sounds like 0.5.
    mTable.load({{1000, 3, -3, -1000}});
    struct Case {
        float mVolume;
        std::vector<int16_t> mExpected;
    };
    const Case cases[] = {
        {1.0f, {1000, 3, -3, -1000}}, {0.5f, {500, 1, -1, -500}}, {-0.5f, {500, 1, -1, -500}},
        {0.0f, {0, 0, 0, 0}},         {2.0f, {2000, 6, -6, -2000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mVolume);
        ASSERT_NE(sound_play(0, 0, c.mVolume), SOUND_HANDLE_NONE);
        EXPECT_EQ(mix(4), c.mExpected);
    }
}

TEST_F(SoundMixerTest, TwoVoicesAddUpAndAreClampedNotWrapped)
{
    mTable.load({{1000, 30000, -30000, 5}, {300, 30000, -30000}});
    ASSERT_NE(sound_play(0, 0, 1.0f), SOUND_HANDLE_NONE);
    ASSERT_NE(sound_play(1, 0, 1.0f), SOUND_HANDLE_NONE);
    // 30000 + 30000 is 60000, which would wrap to -5536 in 16 bits; the limit is 32765 on both
    // sides. The second effect has three samples, so the 5 is heard alone and the fifth sample is
    // silence.
    EXPECT_EQ(mix(5), (std::vector<int16_t>{1300, 32765, -32765, 5, 0}));
}

TEST_F(SoundMixerTest, MasterVolumeIsAGainAfterTheClamp)
{
    mTable.load({{1000, 30000, -7}});
    struct Case {
        uint32_t mLevel;
        std::vector<int16_t> mExpected;   // the effect twice at once
    };
    // Two samples of 30000 are first clamped to 32765 and then halved to 16382. With the gain
    // applied before the clamp, level 50 would give 30000 instead. Level 306 has 50 in its low 8
    // bits and so sounds like 50.
    const Case cases[] = {
        {100, {2000, 32765, -14}}, {50, {1000, 16382, -7}}, {0, {0, 0, 0}},
        {200, {2000, 32765, -14}},   // above 100 is full level
        {256 + 50, {1000, 16382, -7}},   // only the low 8 bits count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mLevel);
        sound_set_master_volume(c.mLevel);
        // The level is read back as it was set, such as 306 or 200, although the mixer uses 50 and
        // 100 for them.
        EXPECT_EQ(sound_get_master_volume(), c.mLevel);
        ASSERT_NE(sound_play(0, 0, 1.0f), SOUND_HANDLE_NONE);
        ASSERT_NE(sound_play(0, 0, 1.0f), SOUND_HANDLE_NONE);
        EXPECT_EQ(mix(3), c.mExpected);
    }
}

TEST_F(SoundMixerTest, LoopingVoicePlaysUntilStopped)
{
    mTable.load({{1, 2, 3}});
    SoundHandle handle = sound_play(0, 1, 1.0f);
    ASSERT_NE(handle, SOUND_HANDLE_NONE);
    EXPECT_EQ(mix(8), (std::vector<int16_t>{1, 2, 3, 1, 2, 3, 1, 2}));
    EXPECT_TRUE(sound_is_playing(handle));
    // Eight samples were taken before, so the last of these 3000 has index 3007 in the endless
    // sequence; 3007 % 3 is 1, which is the sample 2.
    EXPECT_EQ(mix(3000).back(), (3000 + 8 - 1) % 3 + 1);
    sound_stop(handle);
    EXPECT_FALSE(sound_is_playing(handle));
    EXPECT_EQ(mix(4), constant(4, 0));
}

TEST_F(SoundMixerTest, StopAllFreesEveryVoice)
{
    mTable.load({constant(50, 10)});
    std::vector<SoundHandle> handles;
    // Only the first of the three loops, so both looping and single sounds are stopped.
    for (int ii = 0; ii < 3; ii++) handles.push_back(sound_play(0, ii == 0, 1.0f));
    EXPECT_EQ(sound_voices_playing(), 3);
    sound_stop_all();
    for (SoundHandle handle : handles) EXPECT_FALSE(sound_is_playing(handle));
    EXPECT_EQ(mix(4), constant(4, 0));
    int started = 0;
    // Filling all the voices again shows that none stayed occupied after the stop.
    for (int ii = 0; ii < SOUND_NUM_VOICES; ii++) started += sound_play(0, 0, 1.0f) != SOUND_HANDLE_NONE;
    EXPECT_EQ(started, SOUND_NUM_VOICES);
}

TEST_F(SoundMixerTest, ThirtyThirdSoundGetsNoVoiceAndIsNotHeard)
{
    mTable.load({constant(10, 1)});
    std::set<SoundHandle> handles;
    std::set<uint32_t> voices;
    for (int ii = 0; ii < SOUND_NUM_VOICES; ii++) {
        SoundHandle handle = sound_play(0, 0, 1.0f);
        ASSERT_NE(handle, SOUND_HANDLE_NONE);
        handles.insert(handle);
        // The low half of the handle is the voice number; the set proves that no voice was given
        // out twice.
        voices.insert(handle & 0xffff);
    }
    EXPECT_EQ(handles.size(), 32u);
    EXPECT_EQ(voices.size(), 32u);
    SoundHandle extra = sound_play(0, 0, 1.0f);
    EXPECT_EQ(extra, SOUND_HANDLE_NONE);
    // Each voice adds 1, so the sum counts the voices heard; a refused sound that still played
    // would make it 33.
    EXPECT_EQ(mix(1)[0], 32);
    // The refused start used no id: the next sound after a voice frees takes
    // the id after the 32nd.
    mix(9);
    // One and then nine samples have been mixed, which ends all the ten-sample sounds and leaves
    // the voices free.
    SoundHandle next = sound_play(0, 0, 1.0f);
    EXPECT_EQ(next >> 16, 33u);
}

TEST_F(SoundMixerTest, HandlesCarryIdAndVoiceAndIdsWrapToOne)
{
    mTable.load({constant(1, 1)});
    SoundHandle first = sound_play(0, 0, 1.0f);
    // Expects the first sound of the test to get id 1, so the id count must start afresh and not
    // go on from another test.
    EXPECT_EQ(first >> 16, 1u);
    EXPECT_LT(first & 0xffff, 32u);
    sound_stop(first);
    uint32_t last_id = 1;
    // Here ii counts the sounds started. The 65535th gets id 65535, the 65536th gets 1 because 0
    // is skipped, and the 65537th gets 2. Each sound is stopped at once so that the voices do not
    // run out.
    for (int ii = 2; ii <= 65535 + 2; ii++) {
        SoundHandle handle = sound_play(0, 0, 1.0f);
        ASSERT_NE(handle, SOUND_HANDLE_NONE);
        last_id = handle >> 16;
        sound_stop(handle);
        if (ii == 65535) {
            ASSERT_EQ(last_id, 65535u);
        }
    }
    EXPECT_EQ(last_id, 2u);   // 65535 was followed by 1, then 2
}

TEST_F(SoundMixerTest, OldHandleIsIgnoredOnceItsVoicePlaysAnotherSound)
{
    mTable.load({constant(2, 100), constant(50, 7)});
    SoundHandle old_handle = sound_play(0, 0, 1.0f);
    mix(2);
    EXPECT_FALSE(sound_is_playing(old_handle));
    SoundHandle new_handle = sound_play(1, 0, 1.0f);
    ASSERT_EQ(new_handle & 0xffff, old_handle & 0xffff);   // the same voice, reused first
    EXPECT_FALSE(sound_is_playing(old_handle));
    // The old handle names the same voice with an earlier id. Stopping by voice number alone would
    // silence the new sound.
    sound_stop(old_handle);
    EXPECT_TRUE(sound_is_playing(new_handle));
    EXPECT_EQ(mix(1)[0], 7);
}

TEST_F(SoundMixerTest, HandlesOutsideTheVoicesAreIgnored)
{
    mTable.load({constant(20, 1)});
    SoundHandle handle = sound_play(0, 0, 1.0f);
    // In turn: no handle at all, the first voice number past the end, the largest voice number,
    // and the right voice with an id one too high.
    for (SoundHandle bad : {SoundHandle(0), (handle & 0xffff0000u) | 32u, (handle & 0xffff0000u) | 0xffffu,
                            handle + 0x10000u}) {
        EXPECT_FALSE(sound_is_playing(bad));
        sound_stop(bad);
    }
    EXPECT_TRUE(sound_is_playing(handle));
}

TEST_F(SoundMixerTest, InvalidOrUnloadedEffectsAreRefusedWithTheirText)
{
    TraceCapture trace;
    mkdir("data", 0755);
    mkdir("data/sounds", 0755);
    ASSERT_TRUE(write_mono16("data/sounds/good.wav", constant(4, 1)));
    // Four bytes are too few for a WAV header, whereas empty.wav has a whole header and no
    // samples. The empty file gets no error report but cannot be played either.
    ASSERT_TRUE(write_bytes("data/sounds/bad.wav", {'R', 'I', 'F', 'F'}));
    ASSERT_TRUE(write_mono16("data/sounds/empty.wav", {}));
    SoundDef defs[] = {{"good.wav", 0}, {"missing.wav", 0}, {"bad.wav", 0}, {"empty.wav", 0}};
    sound_set_defs(defs, 4);
    sound_voices_init();
    sound_preload_all();
    EXPECT_TRUE(trace.has("Could not open ./data/sounds/missing.wav"));
    EXPECT_TRUE(trace.has("Could not open ./data/sounds/bad.wav"));
    {
        // Reloaded, each broken file still reaches the error log only once.
        sound_unplayable_reset();
        ReportCapture reports;
        sound_preload_all();
        sound_preload_all();
        EXPECT_EQ(reports.count("sound: ./data/sounds/missing.wav cannot be played"), 1);
        EXPECT_EQ(reports.count("sound: ./data/sounds/bad.wav cannot be played"), 1);
        EXPECT_EQ(reports.count("sound: ./data/sounds/empty.wav"), 0);
        // This path lacks the leading \"./\", so it counts as a different file from the table's
        // entry and gets a report of its own.
        sound_play_file("data/sounds/missing.wav", 1.0f);
        sound_play_file("data/sounds/missing.wav", 1.0f);
        EXPECT_EQ(reports.count("sound: data/sounds/missing.wav cannot be played (missing)"), 1);
    }
    EXPECT_NE(sound_play(0, 0, 1.0f), SOUND_HANDLE_NONE);
    // Covers an index below the table, the three rows that loaded nothing, the first index past
    // the end and one far beyond.
    for (int index : {-1, 1, 2, 3, 4, 200}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(sound_play(index, 0, 1.0f), SOUND_HANDLE_NONE);
        EXPECT_TRUE(trace.has("Invalid Sound " + std::to_string(index)));
    }
}

TEST_F(SoundMixerTest, TableLoadStopsAtTheFirstRowWithoutAFile)
{
    mkdir("data", 0755);
    mkdir("data/sounds", 0755);
    ASSERT_TRUE(write_mono16("data/sounds/a.wav", constant(4, 1)));
    // The third row names a file that exists, so its refusal can only come from the load ending at
    // the row without a name.
    SoundDef defs[] = {{"a.wav", 0}, {nullptr, 0}, {"a.wav", 0}};
    sound_set_defs(defs, 3);
    sound_voices_init();
    sound_preload_all();
    EXPECT_NE(sound_play(0, 0, 1.0f), SOUND_HANDLE_NONE);
    EXPECT_EQ(sound_play(2, 0, 1.0f), SOUND_HANDLE_NONE);
}

TEST_F(SoundMixerTest, ReplacingTheTableWarns)
{
    mTable.load({constant(4, 1)});
    ReportCapture reports;
    SoundDef defs[] = {{"fx0.wav", 0}};
    // The fixture's load has already set a table, so this call is the one that replaces it.
    sound_set_defs(defs, 1);
    EXPECT_TRUE(reports.contains("replacing existing SoundDefs"));
}

TEST_F(SoundMixerTest, FileSoundPlaysFromTheSharedBufferOneAtATime)
{
    mTable.load({constant(4, 1)});
    ASSERT_TRUE(write_mono16("line1.wav", constant(10, 100)));
    ASSERT_TRUE(write_mono16("line2.wav", constant(10, 200)));
    SoundHandle first = sound_play_file("line1.wav", 1.0f);
    ASSERT_NE(first, SOUND_FILE_FAILED);
    EXPECT_EQ(mix(3), constant(3, 100));
    SoundHandle second = sound_play_file("line2.wav", 0.5f);
    ASSERT_NE(second, SOUND_FILE_FAILED);
    EXPECT_FALSE(sound_is_playing(first));   // the new line replaced it
    // 200 at half volume equals the 100 of the first line, but the first had only seven samples
    // left. Ten samples of 100 therefore show that the second line played from its start.
    EXPECT_EQ(mix(10), constant(10, 100));
    EXPECT_FALSE(sound_is_playing(second));
}

TEST_F(SoundMixerTest, FileSoundRefusals)
{
    mTable.load({constant(4, 1)});
    TraceCapture trace;
    EXPECT_EQ(sound_play_file("absent.wav", 1.0f), SOUND_FILE_FAILED);
    EXPECT_TRUE(trace.has("Invalid Sound File absent.wav"));
    // The buffer size is in bytes and a sample takes two, so this file is one sample too long and
    // the later one of exactly half the size just fits.
    ASSERT_TRUE(write_mono16("long.wav", constant(SOUND_FILE_BUFFER_BYTES / 2 + 1, 1)));
    EXPECT_EQ(sound_play_file("long.wav", 1.0f), SOUND_FILE_FAILED);
    EXPECT_TRUE(trace.has("Sound buffer too small for long.wav\n"));
    ASSERT_TRUE(write_mono16("fits.wav", constant(SOUND_FILE_BUFFER_BYTES / 2, 1)));
    EXPECT_NE(sound_play_file("fits.wav", 1.0f), SOUND_FILE_FAILED);
    // The line from fits.wav still holds one voice, and these looping sounds take all the others.
    for (int ii = 0; ii < SOUND_NUM_VOICES - 1; ii++) ASSERT_NE(sound_play(0, 1, 1.0f), SOUND_HANDLE_NONE);
    ASSERT_TRUE(write_mono16("short.wav", constant(4, 1)));
    // The old line's voice frees for the new one.
    EXPECT_NE(sound_play_file("short.wav", 1.0f), SOUND_FILE_FAILED);
    EXPECT_EQ(sound_play(0, 0, 1.0f), SOUND_HANDLE_NONE);
    sound_stop_all();
    // Now effects hold every voice and no file sound is playing, so there is no voice for a new
    // line to take over.
    for (int ii = 0; ii < SOUND_NUM_VOICES; ii++) ASSERT_NE(sound_play(0, 1, 1.0f), SOUND_HANDLE_NONE);
    EXPECT_EQ(sound_play_file("short.wav", 1.0f), SOUND_FILE_FAILED);
}

}  // namespace
