// The venue scene manager without a display: the venue table, the venue
// order and the program-name rule, scenes that are missing or hold no SCENE,
// and the venue music with the MUSIC button and the back-off of a venue
// whose music cannot play.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "devices/controls.h"
#include "devices/sound.h"
#include "game/scene/crowd.h"
#include "game/app/main.h"
#include "game/scene/scene_manager.h"
#include "operator/nonvol.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

namespace {

const char* const kVenueNames[SCENEMGR_NUM_VENUES] = {"redlounge", "bigtex",  "omalleys",
                                                      "thedugout", "theloft", "whiskeythieves"};

// A recorder in place of the music stream: every start, with whether it
// plays, and every stop.
struct MusicRecord {
    std::vector<std::string> mPlayed;
    std::vector<float> mVolumes;
    int mStops = 0;
    bool mbPlaying = false;
    bool mbFilesPlay = true;  // false: every start fails
};
MusicRecord* spRecord = nullptr;

void fake_play(const char* p_path, float volume, uint8_t loop)
{
    EXPECT_EQ(loop, 0) << "venue music never loops";
    spRecord->mPlayed.push_back(p_path);
    spRecord->mVolumes.push_back(volume);
    spRecord->mbPlaying = spRecord->mbFilesPlay;
}
void fake_stop(void)
{
    spRecord->mStops++;
    spRecord->mbPlaying = false;
}
bool fake_is_playing(void)
{
    return spRecord->mbPlaying;
}
const ScenemgrMusicOps kFakeMusic = {fake_play, fake_stop, fake_is_playing};

void set_program_name(const char* p_name)
{
    snprintf(g_program_name, sizeof g_program_name, "%s", p_name);
}

void press_music(void)
{
    g_controls_held = BUTTON_MUSIC;
    g_controls_changed = BUTTON_MUSIC;
}

void release_all(void)
{
    g_controls_held = 0;
    g_controls_changed = 0;
}

class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        spRecord = &mMusic;
        scenemgr_set_music_ops(&kFakeMusic);
        set_program_name("");
        release_all();
        g_nonvol.music = 30;
        scenemgr_init();
    }
    void TearDown() override
    {
        scenemgr_unload_scene();
        scenemgr_set_music_ops(nullptr);
        set_program_name("");
        release_all();
        spRecord = nullptr;
    }
    // The whole track list of the venue at that index.
    static std::string track(int venue, int index)
    {
        return scenemgr_get_venue_by_index(venue)->mMusicFiles[index];
    }
    // One frame of music with no button.
    static void frame(float dt = 1.0f / 60.0f)
    {
        release_all();
        scenemgr_update_music(dt);
    }
    TempDirScope mTemp{"scenemgr"};
    MusicRecord mMusic;
};

TEST_F(SceneManagerTest, VenueTableHoldsEveryVenuesScenesTwinsTracksCameraAndLight)
{
    const char* const rules[SCENEMGR_NUM_RULE_SETS] = {"lucky", "bumper", "pyramid", "pro", "beginner"};
    for (int v = 0; v < SCENEMGR_NUM_VENUES; v++) {
        const VenueDef* p_venue = scenemgr_get_venue_by_index(v);
        ASSERT_NE(p_venue, nullptr);
        EXPECT_STREQ(p_venue->mName, kVenueNames[v]);
        for (int r = 0; r < SCENEMGR_NUM_RULE_SETS; r++) {
            EXPECT_EQ(std::string(p_venue->mSceneFiles[r][0]),
                      std::string("data/scenes/") + kVenueNames[v] + "_" + rules[r] + ".og");
            EXPECT_EQ(std::string(p_venue->mSceneFiles[r][1]), std::string("data/scenes/lowres_") + rules[r] + ".og");
        }
        for (int t = 0; t < SCENEMGR_NUM_MUSIC_TRACKS; t++) {
            EXPECT_EQ(std::string(p_venue->mMusicFiles[t]).rfind("data/music/", 0), 0u) << p_venue->mMusicFiles[t];
            EXPECT_NE(std::string(p_venue->mMusicFiles[t]).find(".wav"), std::string::npos);
        }
        EXPECT_FLOAT_EQ(p_venue->mCameraPos.mY, 1.3f);
        EXPECT_FLOAT_EQ(p_venue->mCameraPos.mZ, -4.5f);
        EXPECT_FLOAT_EQ(p_venue->mCameraRot.mX, 0.4f);
        ASSERT_EQ(p_venue->mNumLights, 1);
        EXPECT_FLOAT_EQ(p_venue->mLights[0].mAmbient.mX, 0.7f);
        EXPECT_FLOAT_EQ(p_venue->mLights[0].mDiffuse.mY, 0.8f);
        EXPECT_FLOAT_EQ(p_venue->mLights[0].mSpecular.mZ, 0.0f);
        EXPECT_FLOAT_EQ(p_venue->mLights[0].mDirection.mY, -1.0f);
    }
    // First and last tracks of each list, as the venues play them.
    const char* const firsts[] = {"Working_The_Beat_full.wav", "Eda.wav", "Urban_Sprawl.wav",
                                  "Six_String_Pawn_full.wav", "Maduro_alt.wav", "Slide_On_Over_full.wav"};
    const char* const lasts[] = {"Your_Momma_full.wav", "Still_Sublime_full.wav", "Omega_Max_full.wav",
                                 "Good_Time_Rock.wav", "School_Girl.wav", "Maduro_alt.wav"};
    for (int v = 0; v < SCENEMGR_NUM_VENUES; v++) {
        EXPECT_EQ(track(v, 0), std::string("data/music/") + firsts[v]);
        EXPECT_EQ(track(v, 11), std::string("data/music/") + lasts[v]);
    }
    EXPECT_EQ(track(0, 7), "data/music/Ultra_Violet_Day_full.wav");
}

// Program name -> the venues of seven scenes in a row.
TEST_F(SceneManagerTest, VenuesRotateFromTheDugoutUnlessTheProgramNameFixesOne)
{
    struct Case {
        const char* mpProgram;
        int mVenues[7];
    };
    const Case cases[] = {
        {"", {3, 4, 5, 0, 1, 2, 3}},
        {"game", {3, 4, 5, 0, 1, 2, 3}},
        {"theloft", {4, 4, 4, 4, 4, 4, 4}},
        {"redlounge", {0, 0, 0, 0, 0, 0, 0}},
        {"whiskeythieves", {5, 5, 5, 5, 5, 5, 5}},
        {"TheLoft", {3, 4, 5, 0, 1, 2, 3}},       // the comparison is exact
        {"theloft2", {3, 4, 5, 0, 1, 2, 3}},      // the whole name must match
        {"theloF", {3, 4, 5, 0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        scenemgr_init();
        set_program_name(c.mpProgram);
        for (int i = 0; i < 7; i++) {
            scenemgr_choose_venue();
            EXPECT_EQ(scenemgr_get_venue_index(), c.mVenues[i]) << "program \"" << c.mpProgram << "\" scene " << i;
            EXPECT_STREQ(scenemgr_get_venue()->mName, kVenueNames[c.mVenues[i]]);
        }
    }
}

TEST_F(SceneManagerTest, AFixedVenueStillAdvancesTheRotationUnderneath)
{
    // The name takes the venue after the index has advanced, so dropping the
    // name later goes on from the fixed venue.
    set_program_name("bigtex");
    scenemgr_choose_venue();
    EXPECT_EQ(scenemgr_get_venue_index(), 1);
    set_program_name("");
    scenemgr_choose_venue();
    EXPECT_EQ(scenemgr_get_venue_index(), 2);
}

TEST_F(SceneManagerTest, MissingSceneFilesAreReportedAndLeaveADarkRoomThatStillUpdates)
{
    ReportCapture capture;
    scenemgr_choose_venue();
    scenemgr_load_scene(0, scenemgr_get_venue());
    EXPECT_EQ(gpScene, nullptr);
    EXPECT_EQ(gpSceneLowres, nullptr);
    EXPECT_TRUE(capture.contains("data/scenes/thedugout_lucky.og")) << "the missing scene is named in the log";
    EXPECT_TRUE(capture.contains("data/scenes/lowres_lucky.og"));
    EXPECT_EQ(crowd_get_count(), 0);
    // The camera takes the venue pose even without a scene.
    EXPECT_FLOAT_EQ(g_game_camera.mMatrix.mPos.mY, 1.3f);
    EXPECT_FLOAT_EQ(g_game_camera.mMatrix.mPos.mZ, -4.5f);
    EXPECT_FLOAT_EQ(g_game_camera.mFar, 100.0f);
    EXPECT_FLOAT_EQ(g_game_camera.mNear, 0.1f);
    // The music of the venue starts anyway.
    ASSERT_EQ(mMusic.mPlayed.size(), 1u);
    EXPECT_EQ(mMusic.mPlayed[0], track(3, 0));
    EXPECT_FLOAT_EQ(mMusic.mVolumes[0], 0.3f);
    // No scene: the update does nothing, the music is not cycled either.
    mMusic.mbPlaying = false;
    for (int i = 0; i < 10; i++) scenemgr_update(1.0f / 60.0f);
    EXPECT_EQ(mMusic.mPlayed.size(), 1u);
    scenemgr_unload_scene();
    EXPECT_GE(mMusic.mStops, 1);
}

TEST_F(SceneManagerTest, AFileWithoutASceneRecordLeavesTheSceneNull)
{
    mkdir("data", 0755);
    mkdir("data/scenes", 0755);
    FILE* p_file = fopen("data/scenes/thedugout_pro.og", "w");
    ASSERT_NE(p_file, nullptr);
    fputs("INT Nothing = 3;\n", p_file);
    fclose(p_file);
    ReportCapture capture;
    scenemgr_choose_venue();
    scenemgr_load_scene(3, scenemgr_get_venue());
    EXPECT_EQ(gpScene, nullptr);
    EXPECT_TRUE(capture.contains("no SCENE in data/scenes/thedugout_pro.og"));
}

TEST_F(SceneManagerTest, MusicButtonStopsThePlayingTrackAndTheNextPressPlaysTheFollowingOne)
{
    g_nonvol.music = 55;
    scenemgr_load_scene(1, scenemgr_get_venue_by_index(4));
    ASSERT_EQ(mMusic.mPlayed.size(), 1u);
    EXPECT_EQ(mMusic.mPlayed[0], track(4, 0));
    EXPECT_FLOAT_EQ(mMusic.mVolumes[0], 0.55f);

    testing::internal::CaptureStdout();
    press_music();
    scenemgr_update_music(1.0f / 60.0f);
    std::string off_text = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(mMusic.mbPlaying);
    EXPECT_NE(off_text.find("Music OFF"), std::string::npos);

    // Held on: nothing more; nothing plays while the music is off.
    g_controls_changed = 0;
    for (int i = 0; i < 120; i++) scenemgr_update_music(1.0f / 60.0f);
    frame();
    EXPECT_EQ(mMusic.mPlayed.size(), 1u);

    testing::internal::CaptureStdout();
    press_music();
    scenemgr_update_music(1.0f / 60.0f);
    std::string on_text = testing::internal::GetCapturedStdout();
    ASSERT_EQ(mMusic.mPlayed.size(), 2u);
    EXPECT_EQ(mMusic.mPlayed[1], track(4, 1)) << "the following track, not the same one";
    EXPECT_EQ(on_text, "Music ON: " + track(4, 1) + "\n");
    EXPECT_TRUE(mMusic.mbPlaying);
}

TEST_F(SceneManagerTest, TracksThatEndAreFollowedByTheNextAndTrackElevenByTrackZero)
{
    scenemgr_load_scene(0, scenemgr_get_venue_by_index(0));
    testing::internal::CaptureStdout();
    for (int i = 1; i <= 13; i++) {
        mMusic.mbPlaying = false;  // the stream reached its end
        frame();
        ASSERT_EQ(mMusic.mPlayed.size(), (size_t)i + 1);
        EXPECT_EQ(mMusic.mPlayed.back(), track(0, i % 12));
        frame();  // playing: nothing happens
        EXPECT_EQ(mMusic.mPlayed.size(), (size_t)i + 1);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a track change prints nothing";
}

TEST_F(SceneManagerTest, TheTrackCarriesOverToTheNextSceneAndTheMusicIsOnAgain)
{
    scenemgr_load_scene(0, scenemgr_get_venue_by_index(2));
    mMusic.mbPlaying = false;
    frame();  // track 1
    press_music();
    scenemgr_update_music(1.0f / 60.0f);  // off
    scenemgr_unload_scene();
    release_all();
    scenemgr_load_scene(0, scenemgr_get_venue_by_index(5));
    ASSERT_EQ(mMusic.mPlayed.size(), 3u);
    EXPECT_EQ(mMusic.mPlayed[2], track(5, 1));
    EXPECT_TRUE(mMusic.mbPlaying);
    // On again: a press switches it off.
    press_music();
    scenemgr_update_music(1.0f / 60.0f);
    EXPECT_FALSE(mMusic.mbPlaying);
}

TEST_F(SceneManagerTest, AVenueWhoseMusicCannotPlayBacksOffInsteadOfOpeningAFileEveryFrame)
{
    mMusic.mbFilesPlay = false;
    scenemgr_load_scene(0, scenemgr_get_venue_by_index(1));
    ASSERT_EQ(mMusic.mPlayed.size(), 1u);
    // Ten seconds of frames: attempts after 1, 2 and 4 s more (at 1, 3 and 7 s).
    for (int i = 0; i < 600; i++) frame();
    ASSERT_EQ(mMusic.mPlayed.size(), 4u);
    for (int i = 1; i < 4; i++) EXPECT_EQ(mMusic.mPlayed[i], track(1, i)) << "each attempt tries the next track";
    // The wait stops growing at its limit.
    for (int i = 0; i < 60 * 200; i++) frame(1.0f / 60.0f);
    size_t attempts = mMusic.mPlayed.size();
    EXPECT_GE(attempts, 4u + 200 / 32);
    EXPECT_LE(attempts, 4u + 200 / 32 + 2);

    // MUSIC is honoured while it waits: off, and nothing is tried while off.
    testing::internal::CaptureStdout();
    press_music();
    scenemgr_update_music(1.0f / 60.0f);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Music OFF"), std::string::npos);
    for (int i = 0; i < 60 * 60; i++) frame();
    EXPECT_EQ(mMusic.mPlayed.size(), attempts);

    // A file that plays again ends the back-off: on at once, then the next
    // track right after this one ends.
    mMusic.mbFilesPlay = true;
    testing::internal::CaptureStdout();
    press_music();
    scenemgr_update_music(1.0f / 60.0f);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(mMusic.mPlayed.size(), attempts + 1);
    EXPECT_TRUE(mMusic.mbPlaying);
    mMusic.mbPlaying = false;
    frame();
    EXPECT_EQ(mMusic.mPlayed.size(), attempts + 2);
}

int sOpenFailures = 0;
void count_open_failures(const char* p_text)
{
    if (strstr(p_text, "Could not open wav file") != nullptr) sOpenFailures++;
}

TEST_F(SceneManagerTest, ARealStreamWithMissingFilesDoesNotReopenEveryFrame)
{
    // The real music stream: the venue's files do not exist here.
    scenemgr_set_music_ops(nullptr);
    sOpenFailures = 0;
    SoundTraceHook p_previous = sound_set_trace_hook(count_open_failures);
    scenemgr_load_scene(0, scenemgr_get_venue_by_index(0));
    for (int i = 0; i < 120; i++) scenemgr_update_music(1.0f / 60.0f);
    sound_set_trace_hook(p_previous);
    int opens = sOpenFailures;
    EXPECT_GE(opens, 1);
    EXPECT_LE(opens, 3) << "two seconds of frames open the missing files at most a few times";
}

}  // namespace
