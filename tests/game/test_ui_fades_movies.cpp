// Fades through the mode manager (frame counts and strengths), the
// full-screen overlay, and the movie player: "./play" run directly in a
// process group of its own, stopped by that group only.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "foundation/qnode.h"
#include "game/flow/fade.h"
#include "game/flow/fs_overlay.h"
#include "game/flow/mode.h"
#include "game/flow/movie.h"
#include "graphics/window/gl_window.h"
#include "graphics/engine_ext/graphics_core.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/res_manager.h"
#include "tests/support/draw2d_recorder.h"
#include "tests/support/gl_test_window.h"
#include "tests/support/png_fixture.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

// ---------------------------------------------------------------------------
// Fades

static Draw2dRecorder* spFadeRecorder = nullptr;
// Holds how many quads were recorded when the target submode's init ran, or -1 if it has not run
// or ran without a recorder. FadeTest resets it before each run, so a 21 left by the black fade
// cannot pass for the white one.
static int sFramesBeforeInit = -1;
static void fade_target_init(void) { sFramesBeforeInit = spFadeRecorder ? (int)spFadeRecorder->mQuads.size() : -1; }

static SubmodeDef sStill = {};
static SubmodeDef sTarget = { fade_target_init, nullptr, nullptr, nullptr, nullptr, nullptr, 0, "", 0, "" };
static SubmodeEntry sStillRows[] = { { &sStill, FADE_NONE, -1.0f } };
static SubmodeEntry sBlackRows[] = { { &sTarget, FADE_BLACK, -1.0f } };
static SubmodeEntry sWhiteRows[] = { { &sTarget, FADE_WHITE, -1.0f } };
// The 7 is a transition that is neither the black nor the white fade; FadeCut expects a row like
// this to switch in a single update.
static SubmodeEntry sCutRows[] = { { &sTarget, 7, -1.0f } };
static ModeDef sStillMode = { nullptr, nullptr, sStillRows, 1 };
static ModeDef sBlackMode = { nullptr, nullptr, sBlackRows, 1 };
static ModeDef sWhiteMode = { nullptr, nullptr, sWhiteRows, 1 };
static ModeDef sCutMode = { nullptr, nullptr, sCutRows, 1 };

class FadeTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        init_qnodes();
        mode_startup();
        // Start from a settled submode entered without a fade, so the frames counted later belong
        // to the change under test alone.
        mode_change(&sStillMode);
        mode_update(0.016f);
        sFramesBeforeInit = -1;
    }
    // Frames as the main loop runs them: update, then the fade in the 2D pass.
    int run(ModeDef* p_mode, Draw2dRecorder* p_rec)
    {
        // Set before mode_change so that fade_target_init finds it, and cleared after the loop
        // because the recorder is a local of the calling test.
        spFadeRecorder = p_rec;
        mode_change(p_mode);
        int frames = 0;
        // The change stays pending until the fade-in is over, so this loop covers both halves of
        // the fade. The limit of 1000 ends the loop if a change never finishes; the expected run
        // takes 41 frames.
        while (mode_change_pending() && frames < 1000) {
            mode_update(1.0f / 60.0f);
            fade_draw();
            frames++;
        }
        spFadeRecorder = nullptr;
        return frames;
    }
};

TEST_P(FadeTest, TwentyRisingFramesTwoAtFullStrengthThenTheSwitchAndTwentySteps)
{
    Draw2dRecorder rec;
    bool b_white = GetParam() == FADE_WHITE;
    int frames = run(b_white ? &sWhiteMode : &sBlackMode, &rec);
    // Fatal on a mismatch, because the loops below index the first 21 quads.
    ASSERT_EQ(sFramesBeforeInit, 21);
    for (int ii = 0; ii < 20; ii++) {
        SCOPED_TRACE(ii);
        // Strength rises by 0.05 a frame: quad 0 has 0.05, quad 9 has 0.5 and quad 19 has 1.0.
        EXPECT_NEAR(rec.mQuads[ii].mColor[3], 0.05f * (ii + 1), 1e-5f);
        if (ii > 0) {
            EXPECT_GT(rec.mQuads[ii].mColor[3], rec.mQuads[ii - 1].mColor[3]);
        }
    }
    int full = 0;
    // An exact comparison on purpose: quads 19 and 20 must be 1.0f itself, not merely close, so
    // the old picture is fully covered when the submodes change.
    for (int ii = 0; ii < sFramesBeforeInit; ii++) full += rec.mQuads[ii].mColor[3] == 1.0f ? 1 : 0;
    EXPECT_GE(full, 2);
    // The fade-in's first step runs in the update of the switch: 19 more frames drawn.
    ASSERT_EQ(rec.mQuads.size(), 21u + 19u);
    // Quad 21 is the first drawn after the switch, one step down from full strength: 1.0 - 0.05 =
    // 0.95. Eighteen more steps lead to the last quad at 0.05.
    EXPECT_NEAR(rec.mQuads[21].mColor[3], 0.95f, 1e-5f);
    EXPECT_NEAR(rec.mQuads.back().mColor[3], 0.05f, 1e-4f);
    // 21 + 19 = 40 quads in 41 frames: the last update takes the strength from 0.05 to 0, which
    // leaves nothing to draw and ends the change.
    EXPECT_EQ(frames, 41);
    for (const RecordedQuad& q : rec.mQuads) {
        EXPECT_FLOAT_EQ(q.mColor[0], b_white ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(q.left(), 0.0f);
        EXPECT_FLOAT_EQ(q.right(), 640.0f);
        EXPECT_FLOAT_EQ(q.top(), 480.0f);
        EXPECT_FLOAT_EQ(q.mV[0].mZ, -1.0f);
    }
    EXPECT_FLOAT_EQ(fade_get_alpha(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Colours, FadeTest, ::testing::Values((int)FADE_BLACK, (int)FADE_WHITE));

TEST(FadeCut, AnyOtherTypeSwitchesAtOnceAndDrawsNothing)
{
    init_qnodes();
    mode_startup();
    Draw2dRecorder rec;
    spFadeRecorder = &rec;
    mode_change(&sCutMode);
    mode_update(0.016f);
    fade_draw();
    spFadeRecorder = nullptr;
    EXPECT_FALSE(mode_change_pending());
    // 0 means that init ran with the recorder set and nothing drawn yet. A -1 would mean it had
    // not run, and a real fade would have left 21.
    EXPECT_EQ(sFramesBeforeInit, 0);
    EXPECT_TRUE(rec.mQuads.empty());
    EXPECT_TRUE(fade_out_done());
    EXPECT_TRUE(fade_in_done());
}

// ---------------------------------------------------------------------------
// Full-screen overlay

class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(graphics_core_startup(), 1);
        res_set_mod_paths("data");
        // The vector must hold width times height pixels: 40 * 30 = 1200.
        ASSERT_TRUE(png_fixture_write(png_fixture_rgba(40, 30, std::vector<uint32_t>(1200, 0x336699FFu)),
                                      "data/bkgs/back.png"));
    }
    void TearDown() override
    {
        // The overlay's texture is released while the graphics core is still up, hence before the
        // shutdown.
        fs_olay_clear();
        graphics_core_shutdown();
    }
    TempDirScope mTemp{"overlay"};
};

TEST_F(OverlayTest, WithoutAGLTextureThereIsNoOverlayAndNothingIsDrawn)
{
    // The window belongs to the whole test program, so one opened by an earlier test would let the
    // texture load and defeat this case.
    if (gl_window_is_open()) GTEST_SKIP() << "a GL window is open in this program";
    ReportCapture capture;
    fs_olay_set("data/bkgs/back.png");
    EXPECT_STREQ(fs_olay_get_file(), "");
    fs_olay_set("data/bkgs/missing.png");
    EXPECT_STREQ(fs_olay_get_file(), "");
    Draw2dRecorder rec;
    fs_olay_draw();
    EXPECT_TRUE(rec.mQuads.empty());
}

TEST_F(OverlayTest, ThePictureFillsTheScreenAndConsecutiveSubmodesLoadItAgain)
{
    if (!gl_test_window_open()) GTEST_SKIP() << "no display for GL tests";
    fs_olay_set("data/bkgs/back.png");
    ASSERT_STREQ(fs_olay_get_file(), "data/bkgs/back.png");
    Draw2dRecorder rec;
    fs_olay_draw();
    ASSERT_EQ(rec.mQuads.size(), 1u);
    const RecordedQuad& q = rec.mQuads[0];
    EXPECT_NE(q.mTexture, 0u);
    // Vertex 0 is the top left corner and vertex 3 the bottom right, in a 640 by 480 space with y
    // growing upward.
    EXPECT_FLOAT_EQ(q.mV[0].mX, 0.0f);
    EXPECT_FLOAT_EQ(q.mV[0].mY, 480.0f);
    EXPECT_FLOAT_EQ(q.mV[3].mX, 640.0f);
    EXPECT_FLOAT_EQ(q.mV[3].mY, 0.0f);
    // Only a range is required, since the picture may fill just part of its texture: 40 pixels in
    // a 64 pixel wide texture would give 0.625.
    EXPECT_GT(q.mV[3].mS, 0.0f);
    EXPECT_LE(q.mV[3].mS, 1.0f);
    EXPECT_FLOAT_EQ(q.mV[0].mT, 0.0f);

    // Setting the same name keeps the overlay; a submode exit releases it, so
    // the next submode with the same picture loads it again.
    unsigned name = q.mTexture;
    fs_olay_set("data/bkgs/back.png");
    EXPECT_STREQ(fs_olay_get_file(), "data/bkgs/back.png");
    fs_olay_clear();
    EXPECT_STREQ(fs_olay_get_file(), "");
    // The GL name was noted before the clear, so this shows that the texture itself was deleted
    // and not just the file name forgotten.
    EXPECT_FALSE(glIsTexture(name));
    fs_olay_set("data/bkgs/back.png");
    EXPECT_STREQ(fs_olay_get_file(), "data/bkgs/back.png");
}

// ---------------------------------------------------------------------------
// Movies

static bool wait_for(const std::function<bool()>& condition, int timeout_ms = 5000)
{
    // Polls every 10 ms, so the default allows 500 tries, and checks once more after the last
    // sleep. Only the sleeps are counted, so a slow condition stretches the real time.
    for (int waited = 0; waited < timeout_ms; waited += 10) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// Returns 0 when the file is missing or does not begin with a number. Callers check for that
// before using the result, because 0 given to kill or getpgid means the caller's own group or
// process.
static int read_pid(const std::string& path)
{
    std::ifstream in(path);
    int pid = 0;
    in >> pid;
    return pid;
}

// Gone, or a zombie waiting for a parent that never reaps it.
static bool process_gone(int pid)
{
    // kill treats 0 and negative values as process groups, so these are never looked up and count
    // as not gone.
    if (pid <= 0) return false;
    // Only ESRCH says that no such process exists; EPERM would mean it is there but belongs to
    // someone else.
    if (kill(pid, 0) != 0) return errno == ESRCH;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The line reads like "1234 (sleep) Z 1", with the state two places after the closing bracket.
    // The program name may itself contain brackets, hence the search from the end. If the process
    // vanishes before the file is read, the text is empty, the answer is false and the next poll
    // sees ESRCH.
    size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

static void write_script(const std::string& path, const std::string& body)
{
    // The temporary stream closes at the end of this statement. The script is therefore complete
    // before it is started, and no open write handle makes the exec fail.
    std::ofstream(path) << "#!/bin/sh\n" << body;
    chmod(path.c_str(), 0755);
}

class MovieTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        movie_startup();
        // The player's state is shared by the whole program, so a movie left by an earlier test is
        // ended before this one starts.
        movie_stop();
        ASSERT_TRUE(wait_for([] { return !movie_is_playing(); }));
    }
    void TearDown() override
    {
        movie_stop();
        wait_for([] { return !movie_is_playing(); });
    }
    std::string make_dir(const std::string& name)
    {
        std::string dir = mTemp.path() + "/" + name;
        mkdir(dir.c_str(), 0755);
        return dir;
    }
    TempDirScope mTemp{"movie"};
};

TEST_F(MovieTest, ThePlayScriptRunsInItsOwnGroupAndStopEndsOnlyThatGroup)
{
    // A directory name a shell would take as two commands.
    std::string dir = make_dir("intro; touch pwned");
    // The rename comes last, so once "started" exists both pid files are complete. The relative
    // names also require the script to run with the movie's directory as its working directory.
    // The final wait keeps the shell alive beside its child.
    write_script(dir + "/play", "echo $$ > started.tmp\nsleep 30 &\necho $! > child\nmv started.tmp started\nwait\n");
    // A process of the same name outside the movie must survive the stop.
    pid_t bystander = fork();
    if (bystander == 0) {
        execlp("sleep", "sleep", "30", (char*)nullptr);
        // _exit and not exit, so that a failed exec does not run the test program's exit handlers
        // in the forked copy.
        _exit(127);
    }
    ASSERT_GT(bystander, 0);

    movie_start(dir.c_str());
    EXPECT_TRUE(movie_is_playing());
    ASSERT_TRUE(wait_for([&] { return access((dir + "/started").c_str(), F_OK) == 0; }));
    int script = read_pid(dir + "/started");
    int child = read_pid(dir + "/child");
    ASSERT_GT(script, 0);
    ASSERT_GT(child, 0);
    // A group id equal to the script's pid makes the script the group's leader. Its background
    // child inherits the group, so one signal to the group reaches both.
    EXPECT_EQ(getpgid(script), script);
    EXPECT_EQ(getpgid(child), script);
    EXPECT_NE(getpgid(script), getpgid(0));

    movie_stop();
    EXPECT_FALSE(movie_is_playing());
    // The flag drops at once, but the processes need a moment to die, so their end is polled.
    EXPECT_TRUE(wait_for([&] { return process_gone(script) && process_gone(child); }));
    EXPECT_EQ(kill(bystander, 0), 0);  // untouched
    kill(bystander, SIGKILL);
    waitpid(bystander, nullptr, 0);
    // A shell given the directory name would have run "touch pwned" after the semicolon; both
    // likely working directories are searched for the file.
    EXPECT_NE(access((mTemp.path() + "/pwned").c_str(), F_OK), 0);
    EXPECT_NE(access((dir + "/pwned").c_str(), F_OK), 0);
}

TEST_F(MovieTest, AScriptThatEndsClearsTheMovieAndWhatItLeftInItsGroup)
{
    std::string dir = make_dir("short");
    // The shell exits at once and leaves the sleep behind in its group. The rename precedes the
    // exit, so the child's pid can be read as soon as the movie has ended.
    write_script(dir + "/play", "sleep 30 &\necho $! > child.tmp\nmv child.tmp child\nexit 0\n");
    movie_start(dir.c_str());
    ASSERT_TRUE(wait_for([] { return !movie_is_playing(); }));
    int child = read_pid(dir + "/child");
    ASSERT_GT(child, 0);
    EXPECT_TRUE(wait_for([&] { return process_gone(child); }));
}

TEST_F(MovieTest, ADirectoryWithoutAPlayScriptEndsAtOnce)
{
    std::string dir = make_dir("empty");
    movie_start(dir.c_str());
    EXPECT_TRUE(wait_for([] { return !movie_is_playing(); }));
    movie_start((mTemp.path() + "/no_such_dir").c_str());
    EXPECT_TRUE(wait_for([] { return !movie_is_playing(); }));
}

TEST_F(MovieTest, AStartWhilePlayingIsRefusedAndTheMovieGoesOn)
{
    std::string dir = make_dir("long");
    // exec turns the shell into the sleep, so the pid in "started" is the one process of this
    // movie.
    write_script(dir + "/play", "echo $$ > started.tmp\nmv started.tmp started\nexec sleep 30\n");
    movie_start(dir.c_str());
    ASSERT_TRUE(wait_for([&] { return access((dir + "/started").c_str(), F_OK) == 0; }));
    int script = read_pid(dir + "/started");
    ReportCapture capture;
    movie_start((mTemp.path() + "/other").c_str());
    EXPECT_TRUE(capture.contains("bMoviePlaying == FALSE"));
    EXPECT_TRUE(capture.contains("movies.cpp"));
    EXPECT_TRUE(movie_is_playing());
    EXPECT_EQ(kill(script, 0), 0);
    movie_stop();
    EXPECT_TRUE(wait_for([&] { return process_gone(script); }));
}

TEST_F(MovieTest, StopWithoutAMovieEndsNothing)
{
    pid_t bystander = fork();
    if (bystander == 0) {
        execlp("sleep", "sleep", "30", (char*)nullptr);
        _exit(127);
    }
    ASSERT_GT(bystander, 0);
    // Nothing plays here, so both calls must send no signal: group 0, for instance, would be the
    // test program's own.
    movie_stop();
    movie_stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(kill(bystander, 0), 0);
    kill(bystander, SIGKILL);
    waitpid(bystander, nullptr, 0);
}

TEST_F(MovieTest, TheSoundFileIsNamedByAudioFileWhenThatFileExists)
{
    std::string dir = make_dir("sound");
    char out[512];
    // Nothing has been written to the folder yet, so the default name comes back without a check
    // that the file exists.
    movie_pick_sound_file(dir.c_str(), out, sizeof out);
    EXPECT_EQ(std::string(out), dir + "/audio.wav");
    std::string named = dir + "/track.wav";
    std::ofstream(named) << "RIFF";
    // Only the first line counts and its carriage return is dropped, so this names "track.wav".
    // Opening the stream again further down truncates the file and replaces the name.
    std::ofstream(dir + "/audio_file") << "track.wav\r\nignored\n";
    movie_pick_sound_file(dir.c_str(), out, sizeof out);
    EXPECT_EQ(std::string(out), named);
    std::ofstream(dir + "/audio_file") << "missing.wav\n";
    movie_pick_sound_file(dir.c_str(), out, sizeof out);
    EXPECT_EQ(std::string(out), dir + "/audio.wav");
}

// The named file is a plain name inside the movie's folder: an absolute name
// or one that climbs out is refused (and logged), even when it exists.
TEST_F(MovieTest, TheAudioFileNameCannotLeaveTheMoviesFolder)
{
    std::string dir = make_dir("hostile");
    std::ofstream(mTemp.path() + "/outside.wav") << "RIFF";
    std::ofstream(dir + "/track.wav") << "RIFF";
    // Some of these lead to files that exist. "./track.wav" even means the valid file in the
    // folder, yet it is refused because it is not a plain name.
    const std::string kNames[] = {
        mTemp.path() + "/outside.wav", "../outside.wav", "./track.wav", "sub/../track.wav", "..", "/etc/passwd",
    };
    for (const std::string& name : kNames) {
        std::ofstream(dir + "/audio_file") << name << "\n";
        // A new capture for each name, so a message about an earlier name cannot satisfy the check
        // for this one.
        ReportCapture capture;
        char out[512];
        movie_pick_sound_file(dir.c_str(), out, sizeof out);
        EXPECT_EQ(std::string(out), dir + "/audio.wav") << name;
        EXPECT_TRUE(capture.contains("movie_pick_sound_file: ")) << name;
    }
}
