// A practice game's frame times and the start-up time of the real game.
// Each run makes a private game directory (the build's generated data linked
// in, a board FIFO, the res file asking for 640 by 480), starts build/gamedir/
// game there with GAME_FRAME_LOG under the display it was given (Mesa's
// software renderer), plays coins, SELECT and eight throws into the board
// FIFO with build/tools/boardplay, waits for the game-over screen, stops the
// game by its pid and reads the frame log (game/app/frame_log.h). A second start
// in the same directory finds the font cache warm.
//
// Counters: frame_p50_ms, frame_p99_ms, frame_max_ms over the frames from
// the first throw to the game-over screen, frames (their number),
// startup_cold_ms (first start, font cache built) and startup_warm_ms
// (second start), each from the process start to the end of the first drawn
// frame's swap, attract_cold_ms and attract_warm_ms to the end of the first
// frame of the attract mode itself, and over the same frames as the times the
// fragment shader runs a frame (fragments_p50, fragments_max) and per window
// pixel (fragments_per_pixel_p50, fragments_per_pixel_max), where the
// renderer counts them. Run it under a display: scripts/with-xvfb build/bench/bench_practice_frames
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const int kShots = 8;
const int kStopWaitMsec = 5000;

uint64_t now_usec(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint64_t)now.tv_sec * 1000000u + (uint64_t)(now.tv_nsec / 1000);
}

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string tail(const std::string& text, size_t bytes)
{
    return text.size() > bytes ? text.substr(text.size() - bytes) : text;
}

// The build's directories, from this program's place in build/bench/.
std::string build_dir(void)
{
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n <= 0) return "";
    exe[n] = '\0';
    std::string path(exe);
    path = path.substr(0, path.rfind('/'));
    return path.substr(0, path.rfind('/'));
}

int remove_entry(const char* p_path, const struct stat*, int, struct FTW*) { return remove(p_path); }

// What the frame log holds.
struct FrameLogText {
    bool mbStarted = false;
    uint64_t mStartupUsec = 0;
    int mWidth = 0, mHeight = 0;
    std::vector<std::pair<uint64_t, uint64_t>> mFrames;           // start, work
    std::vector<std::pair<std::string, uint64_t>> mModes;         // name, frame start
    std::vector<std::pair<uint64_t, uint64_t>> mFragments;        // frame start, fragment shader runs
};

FrameLogText read_frame_log(const std::string& path)
{
    FrameLogText log;
    std::istringstream in(read_file(path));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string word;
        fields >> word;
        if (word == "f") {
            uint64_t start = 0, work = 0;
            if (fields >> start >> work) log.mFrames.emplace_back(start, work);
        } else if (word == "mode") {
            std::string name;
            uint64_t start = 0;
            if (fields >> name >> start) log.mModes.emplace_back(name, start);
        } else if (word == "frag") {
            uint64_t start = 0, count = 0;
            if (fields >> start >> count) log.mFragments.emplace_back(start, count);
        } else if (word == "start") {
            uint64_t from_main = 0;
            if (fields >> log.mStartupUsec >> from_main >> log.mWidth >> log.mHeight) log.mbStarted = true;
        }
    }
    return log;
}

// Nearest rank: the smallest value with at least `fraction` of the values at
// or below it.
double percentile_ms(std::vector<uint64_t> values, double fraction)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    size_t rank = (size_t)std::ceil(fraction * (double)values.size());
    if (rank < 1) rank = 1;
    if (rank > values.size()) rank = values.size();
    return (double)values[rank - 1] / 1000.0;
}

double percentile(std::vector<uint64_t> values, double fraction) { return percentile_ms(std::move(values), fraction) * 1000.0; }

// Milliseconds from the process start to the end of the first frame of the
// attract mode itself (not of the fade before it); negative when the log
// has none.
double attract_ms(const FrameLogText& log)
{
    if (!log.mbStarted || log.mFrames.empty()) return -1.0;
    const uint64_t first_end = log.mFrames.front().first + log.mFrames.front().second;
    if (first_end < log.mStartupUsec) return -1.0;
    const uint64_t process_start = first_end - log.mStartupUsec;
    for (const auto& mode : log.mModes) {
        if (mode.first != "attract") continue;
        for (const auto& frame : log.mFrames)
            if (frame.first == mode.second) return (double)(frame.first + frame.second - process_start) / 1000.0;
    }
    return -1.0;
}

// A private game directory, removed with everything in it.
class BenchGameDir {
public:
    BenchGameDir()
    {
        std::string dir = "/tmp/practice-frames-XXXXXX";
        if (mkdtemp(&dir[0]) == nullptr) return;
        mPath = dir;
        const std::string data = build_dir() + "/gamedir/data";
        bool b_ok = symlink(data.c_str(), (mPath + "/data").c_str()) == 0;
        for (const char* p_sub : { "/dev", "/dev/usb", "/game", "/game/data", "/game/data/misc.dat" })
            b_ok = b_ok && mkdir((mPath + p_sub).c_str(), 0700) == 0;
        b_ok = b_ok && mkfifo((mPath + "/dev/usb/oxaio0").c_str(), 0600) == 0;
        // Any first character but 2 to 5 asks for 640 by 480.
        std::ofstream res(mPath + "/game/data/misc.dat/res");
        res << "1\n";
        mbReady = b_ok && res.good();
    }
    ~BenchGameDir()
    {
        if (!mPath.empty()) nftw(mPath.c_str(), remove_entry, 8, FTW_DEPTH | FTW_PHYS);
    }
    BenchGameDir(const BenchGameDir&) = delete;
    BenchGameDir& operator=(const BenchGameDir&) = delete;

    const std::string& path() const { return mPath; }
    bool ready() const { return mbReady; }

private:
    std::string mPath;
    bool mbReady = false;
};

// The game process started in a game directory; stopped by its pid only.
class GameProcess {
public:
    GameProcess(const std::string& game, const std::string& dir, const std::string& log) : mDir(dir), mLog(log)
    {
        mPid = fork();
        if (mPid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(126);
            setenv("GAME_SYSROOT", dir.c_str(), 1);
            setenv("GAME_FRAME_LOG", log.c_str(), 1);
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            unsetenv("GAME_CABINET");
            unsetenv("GAME_SOUND_WAV");
            int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out >= 0) {
                dup2(out, 1);
                dup2(out, 2);
                close(out);
            }
            execl(game.c_str(), "game", (char*)nullptr);
            _exit(127);
        }
    }
    ~GameProcess() { stop(); }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool running()
    {
        if (mPid <= 0) return false;
        int status = 0;
        if (waitpid(mPid, &status, WNOHANG) == mPid) {
            mPid = -1;
            return false;
        }
        return true;
    }
    // SIGTERM, then SIGKILL when it has not ended within the timeout.
    void stop()
    {
        if (mPid <= 0) return;
        kill(mPid, SIGTERM);
        for (int waited = 0; waited < kStopWaitMsec && running(); waited += 50) sleep_ms(50);
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            int status = 0;
            waitpid(mPid, &status, 0);
            mPid = -1;
        }
    }
    // Polls the frame log until `done` holds for it; false when the game
    // ended or the time ran out.
    template <typename Done>
    bool wait_log(Done done, int timeout_ms, FrameLogText* p_log)
    {
        for (int waited = 0;; waited += 100) {
            *p_log = read_frame_log(mLog);
            if (done(*p_log)) return true;
            if (waited >= timeout_ms || !running()) return false;
            sleep_ms(100);
        }
    }
    std::string output() const { return tail(read_file(mDir + "/stdout.txt"), 2000); }

private:
    std::string mDir, mLog;
    pid_t mPid = -1;
};

// Plays a script into the board FIFO; true when every report was written.
bool board(const std::string& boardplay, const std::string& dir, const std::string& script)
{
    pid_t pid = fork();
    if (pid == 0) {
        setenv("GAME_SYSROOT", dir.c_str(), 1);
        int out = open((dir + "/boardplay.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
            close(out);
        }
        execl(boardplay.c_str(), "boardplay", "--wait", "30", "-c", script.c_str(), (char*)nullptr);
        _exit(127);
    }
    if (pid < 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool wait_for_file(GameProcess* p_game, const std::string& path, int timeout_ms)
{
    for (int waited = 0; waited < timeout_ms; waited += 100) {
        if (exists(path)) return true;
        if (!p_game->running()) return false;
        sleep_ms(100);
    }
    return exists(path);
}

bool log_started(const FrameLogText& log) { return log.mbStarted; }
bool log_in_attract(const FrameLogText& log) { return attract_ms(log) >= 0.0; }

// Starts the game, waits for its first attract frame and returns the
// start-up time in ms to its first drawn frame and to the first frame of
// the attract mode (negative when the game did not draw within the timeout).
double start_up_ms(const std::string& game, const std::string& dir, double* p_attract_ms, std::string* p_error)
{
    const std::string log_path = dir + "/frames_startup.log";
    GameProcess process(game, dir, log_path);
    FrameLogText log;
    if (!process.wait_log(log_in_attract, 30000, &log)) {
        *p_error = "the game drew no attract frame: " + process.output();
        return -1.0;
    }
    *p_attract_ms = attract_ms(log);
    return (double)log.mStartupUsec / 1000.0;
}

void BM_PracticeGame(benchmark::State& state)
{
    if (getenv("DISPLAY") == nullptr) {
        state.SkipWithError("DISPLAY is not set: run it under a display (scripts/with-xvfb)");
        return;
    }
    const std::string build = build_dir();
    const std::string game = build + "/gamedir/game";
    const std::string boardplay = build + "/tools/boardplay";
    if (!exists(game) || !exists(boardplay) || !exists(build + "/gamedir/data/UI/game_over/game.txt")) {
        state.SkipWithError("the game, tools/boardplay or the game data are not built");
        return;
    }

    for (auto _ : state) {
        BenchGameDir dir;
        if (!dir.ready()) {
            state.SkipWithError("cannot make the game directory");
            break;
        }
        const std::string log_path = dir.path() + "/frames.log";
        std::string error;
        FrameLogText log;
        uint64_t first_throw_usec = 0;
        {
            GameProcess process(game, dir.path(), log_path);
            auto fail = [&](const std::string& text) {
                error = text + "\n--- game output:\n" + process.output() + "\n--- boardplay:\n" +
                        tail(read_file(dir.path() + "/boardplay.txt"), 1000);
            };
            if (!process.wait_log(log_started, 30000, &log)) {
                fail("the game drew no frame");
            } else if (log.mWidth != 640 || log.mHeight != 480) {
                fail("the window is " + std::to_string(log.mWidth) + "x" + std::to_string(log.mHeight) +
                     ", not 640x480");
            } else if (!board(boardplay, dir.path(),
                             "wait 1500; coin; coin; coin; wait 500; tap SELECT; wait 2000; tap SELECT; "
                             "wait 2000; tap SELECT") ||
                       !process.wait_log(
                           [](const FrameLogText& l) { return !l.mModes.empty() && l.mModes.back().first == "practice"; },
                           20000, &log)) {
                fail("the practice game did not start");
            } else {
                // SELECT past the loading screen (again, should the first
                // press come during the fade); the table comes into view
                // before the first puck is in the hand.
                if (!board(boardplay, dir.path(), "wait 2500; tap SELECT; wait 1500; tap SELECT")) fail("boardplay failed");
                sleep_ms(1000);
                first_throw_usec = now_usec();
                for (int shot = 1; shot <= kShots && error.empty(); shot++) {
                    const std::string file = dir.path() + "/var/shots/temp/shot" + std::to_string(shot) + ".og";
                    bool b_rested = false;
                    // A firm flick, the shot run fast with SELECT held; again
                    // while the puck is still in the hand.
                    for (int attempt = 0; attempt < 6 && !b_rested && error.empty(); attempt++) {
                        if (!board(boardplay, dir.path(), "throw 2000 400; wait 300; press SELECT; hold 2500; release SELECT"))
                            fail("boardplay failed");
                        else
                            b_rested = wait_for_file(&process, file, 9000);
                    }
                    if (error.empty() && !b_rested) fail("puck " + std::to_string(shot) + " did not come to rest");
                    // The after-shot views, then the next puck in the hand.
                    if (error.empty() && shot < kShots) sleep_ms(3500);
                }
                auto ended = [](const FrameLogText& l) {
                    for (const auto& mode : l.mModes)
                        if (mode.first == "game_over" || mode.first == "congratulations") return true;
                    return false;
                };
                if (error.empty() && !process.wait_log(ended, 60000, &log)) fail("no game-over screen");
            }
            process.stop();
        }
        if (!error.empty()) {
            fprintf(stderr, "practice_frames: %s\n", error.c_str());
            state.SkipWithError("the practice game did not run to its end (see the message above)");
            break;
        }
        log = read_frame_log(log_path);
        const double startup_cold_ms = (double)log.mStartupUsec / 1000.0;
        const double attract_cold_ms = attract_ms(log);
        uint64_t game_over_usec = UINT64_MAX;
        for (const auto& mode : log.mModes)
            if (mode.second >= first_throw_usec && mode.first != "practice") {
                game_over_usec = mode.second;
                break;
            }
        std::vector<uint64_t> work;
        for (const auto& frame : log.mFrames)
            if (frame.first >= first_throw_usec && frame.first < game_over_usec) work.push_back(frame.second);
        std::vector<uint64_t> fragments;
        for (const auto& frame : log.mFragments)
            if (frame.first >= first_throw_usec && frame.first < game_over_usec) fragments.push_back(frame.second);

        // The second start finds the font cache the first one wrote.
        if (!exists(dir.path() + "/var/cache.bin")) fprintf(stderr, "practice_frames: no font cache after the first start\n");
        double attract_warm_ms = -1.0;
        const double startup_warm_ms = start_up_ms(game, dir.path(), &attract_warm_ms, &error);
        if (startup_warm_ms < 0.0) {
            fprintf(stderr, "practice_frames: %s\n", error.c_str());
            state.SkipWithError("the second start drew no frame");
            break;
        }

        state.counters["frames"] = (double)work.size();
        state.counters["frame_p50_ms"] = percentile_ms(work, 0.50);
        state.counters["frame_p99_ms"] = percentile_ms(work, 0.99);
        state.counters["frame_max_ms"] = percentile_ms(work, 1.0);
        state.counters["startup_cold_ms"] = startup_cold_ms;
        state.counters["startup_warm_ms"] = startup_warm_ms;
        state.counters["attract_cold_ms"] = attract_cold_ms;
        state.counters["attract_warm_ms"] = attract_warm_ms;
        // Fragment shader runs a frame (the renderer's pipeline statistics;
        // they do not move with the machine's load) and their ratio to the
        // window's pixels.
        if (!fragments.empty()) {
            const double pixels = (double)log.mWidth * (double)log.mHeight;
            state.counters["fragments_p50"] = percentile(fragments, 0.50);
            state.counters["fragments_max"] = percentile(fragments, 1.0);
            state.counters["fragments_per_pixel_p50"] = pixels > 0.0 ? percentile(fragments, 0.50) / pixels : 0.0;
            state.counters["fragments_per_pixel_max"] = pixels > 0.0 ? percentile(fragments, 1.0) / pixels : 0.0;
        }
    }
}
BENCHMARK(BM_PracticeGame)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
