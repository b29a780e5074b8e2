// End to end: a practice game in the real game binary, played through the
// I/O board's FIFO with tools/boardplay, its whole sound output recorded by
// the WAV sink (GAME_SOUND_WAV). The recording holds the announcer's
// speech: the clips that open nearly every practice call (the left side is
// red: "the red player" or "red") are found in it by normalised
// cross-correlation, over the music and the effects mixed with them.
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "devices/sound_wav.h"
#include "foundation/debug_mem.h"

namespace {

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The samples of a 16-bit WAV file at a quarter of its rate (each four
// samples averaged), as doubles.
std::vector<double> load_quarter_rate(const std::string& path)
{
    std::vector<double> out;
    WavInfo info = {};
    int16_t* p_samples = wav_load(path.c_str(), &info, nullptr, 0);
    if (p_samples == nullptr) return out;
    for (uint32_t ii = 0; ii + 4 <= info.mSampleCount; ii += 4) {
        out.push_back((p_samples[ii] + p_samples[ii + 1] + p_samples[ii + 2] + p_samples[ii + 3]) / 4.0);
    }
    MEM_FREE(p_samples);
    return out;
}

typedef std::complex<double> Complex;

// In-place radix-2 FFT (size a power of two); `b_inverse` without scaling.
void fft(std::vector<Complex>* p_data, bool b_inverse)
{
    std::vector<Complex>& a = *p_data;
    const size_t n = a.size();
    for (size_t ii = 1, jj = 0; ii < n; ii++) {
        size_t bit = n >> 1;
        for (; jj & bit; bit >>= 1) jj ^= bit;
        jj ^= bit;
        if (ii < jj) std::swap(a[ii], a[jj]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        double angle = 2.0 * M_PI / (double)len * (b_inverse ? 1.0 : -1.0);
        Complex step(cos(angle), sin(angle));
        for (size_t at = 0; at < n; at += len) {
            Complex w(1.0, 0.0);
            for (size_t kk = 0; kk < len / 2; kk++) {
                Complex u = a[at + kk], v = a[at + kk + len / 2] * w;
                a[at + kk] = u + v;
                a[at + kk + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

// The best normalised cross-correlation of the clip with any stretch of the
// recording of the clip's length (1 where the recording is the clip scaled).
double best_match(const std::vector<double>& recording, const std::vector<double>& clip)
{
    if (clip.empty() || recording.size() < clip.size()) return 0.0;
    size_t n = 1;
    while (n < recording.size() + clip.size()) n <<= 1;
    std::vector<Complex> a(n), b(n);
    for (size_t ii = 0; ii < recording.size(); ii++) a[ii] = recording[ii];
    for (size_t ii = 0; ii < clip.size(); ii++) b[ii] = clip[ii];
    fft(&a, false);
    fft(&b, false);
    for (size_t ii = 0; ii < n; ii++) a[ii] *= std::conj(b[ii]);
    fft(&a, true);
    double clip_energy = 0.0;
    for (double s : clip) clip_energy += s * s;
    std::vector<double> prefix(recording.size() + 1, 0.0);
    for (size_t ii = 0; ii < recording.size(); ii++) prefix[ii + 1] = prefix[ii] + recording[ii] * recording[ii];
    double best = 0.0;
    for (size_t at = 0; at + clip.size() <= recording.size(); at++) {
        double window = prefix[at + clip.size()] - prefix[at];
        if (window <= clip_energy * 1.0e-3) continue;   // silence matches nothing
        double ncc = a[at].real() / (double)n / std::sqrt(window * clip_energy);
        best = std::max(best, ncc);
    }
    return best;
}

}  // namespace

TEST(AnnouncerEndToEnd, APracticeGameRecordedThroughTheWavSinkHoldsTheAnnouncersSpeech)
{
    if (getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    const std::string game = std::string(GAME_DIR) + "/game";
    const std::string boardplay = std::string(GAME_TOOLS_DIR) + "/boardplay";
    const std::string data = std::string(GAME_DIR) + "/data";
    if (!exists(game) || !exists(boardplay)) GTEST_SKIP() << "game or boardplay not built";
    if (!exists(data + "/anno/theredplayer.wav")) GTEST_SKIP() << "no announcer data";

    TempDirScope dir("announcer-e2e");
    ASSERT_EQ(symlink(data.c_str(), "data"), 0);
    ASSERT_EQ(system("mkdir -p dev/usb && mkfifo dev/usb/oxaio0"), 0);
    pid_t pid = fork();
    if (pid == 0) {
        setenv("GAME_SYSROOT", dir.path().c_str(), 1);
        setenv("GAME_SOUND_WAV", "capture.wav", 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        unsetenv("GAME_CABINET");
        if (freopen("stdout.txt", "w", stdout) == nullptr) _exit(126);
        execl(game.c_str(), "game", (char*)nullptr);
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    auto board = [&](const std::string& script) {
        std::string command = "GAME_SYSROOT=" + dir.path() + " " + boardplay + " --wait 30 -c '" + script + "' 2>&1";
        return system(command.c_str()) == 0;
    };
    // Coins, SELECT into the main menu, SELECT for practice, SELECT for the
    // Lucky 13 table, SELECT past the loading screen, then three throws at the
    // game's own pace, so that every call is spoken (a shot run fast with
    // SELECT held mutes the announcer). A flick that slow frames leave in
    // the hand is thrown again.
    bool b_played = board("wait 1500; coin; coin; coin; wait 500; tap SELECT; wait 2000; tap SELECT; wait 2000; tap SELECT; "
                          "wait 3000; tap SELECT; wait 1500; tap SELECT; wait 1000");
    int shots = 0;
    for (int shot = 1; shot <= 3 && b_played; shot++) {
        const std::string file = "var/shots/temp/shot" + std::to_string(shot) + ".og";
        bool b_thrown = false;
        for (int attempt = 0; attempt < 6 && b_played && !b_thrown; attempt++) {
            b_played = board("throw 2000 400");
            for (int waited = 0; waited < 12000 && !b_thrown; waited += 200) {
                b_thrown = exists(file);
                if (!b_thrown) std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        }
        if (!b_thrown) break;
        shots++;
        std::this_thread::sleep_for(std::chrono::milliseconds(4000));   // the result and the next set-up speak
    }
    int status = 0;
    bool b_alive = waitpid(pid, &status, WNOHANG) == 0;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    ASSERT_TRUE(b_played) << "boardplay failed";
    EXPECT_TRUE(b_alive) << "the game ended during the game";
    EXPECT_EQ(shots, 3) << "pucks thrown";

    std::vector<double> recording = load_quarter_rate("capture.wav");
    ASSERT_GT(recording.size(), 11025u * 20u) << "less than 20 s recorded";
    double best = 0.0;
    std::string best_clip;
    for (const char* p_clip : {"theredplayer.wav", "red.wav"}) {
        std::vector<double> clip = load_quarter_rate(data + "/anno/" + p_clip);
        ASSERT_FALSE(clip.empty()) << p_clip;
        double match = best_match(recording, clip);
        if (match > best) {
            best = match;
            best_clip = p_clip;
        }
    }
    // Speech mixed with music of the same loudness still correlates far above
    // what a clip that practice never says does.
    std::vector<double> never = load_quarter_rate(data + "/anno/thatwasashutout.wav");
    double unrelated = best_match(recording, never);
    printf("%d shots, best match %.3f (%s), a clip never said %.3f\n", shots, best, best_clip.c_str(), unrelated);
    EXPECT_GT(best, 0.6) << "best match " << best << " (" << best_clip << ")";
    EXPECT_LT(unrelated, 0.4);
}
