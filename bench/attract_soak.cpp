// The attract soak: the real game left alone in its attract loop (the nine
// screens and the computer-played game, over and over) in a private game
// directory under the display it was given, sampled every minute: the
// memory manager's allocated bytes (the frame log's "mem" lines), the
// process's resident size and its open descriptors, and the lines its
// daily error log gained. The longest frame over the run is read from the
// frame log. Not part of the normal test pass; run it under a display:
//
//   GAME_SOAK_SECONDS=3600 scripts/with-xvfb build/bench/bench_attract_soak
//
// (GAME_SOAK_SECONDS defaults to 20, so that the benchmarks' short pass only
// starts the game and takes one sample; GAME_SOAK_SAMPLE_SECONDS to 60, at
// most the whole run). Each
// sample prints one line "sample MIN alloc_bytes rss_kb fds log_lines
// max_frame_ms mode"; the counters give the growth from the first sample
// after the first whole cycle (the first return to attract from the
// computer-played game) to the last one, the longest frame after the first
// minute, the frames after the first minute whose work took over 100 ms
// (each one listed with its mode and row, then counted by place), and the
// error-log lines written after start-up (each one printed at the end). The private game
// directory is removed afterwards unless GAME_SOAK_KEEP is set.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <ftw.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string soak_build_dir(void)
{
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n <= 0) return ".";
    exe[n] = '\0';
    std::string path(exe);
    path = path.substr(0, path.rfind('/'));  // build/bench
    return path.substr(0, path.rfind('/'));
}

long soak_env(const char* p_name, long fallback)
{
    const char* p = getenv(p_name);
    if (p == nullptr || *p == '\0') return fallback;
    long value = strtol(p, nullptr, 10);
    return value > 0 ? value : fallback;
}

long soak_rss_kb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

int soak_fds(pid_t pid)
{
    DIR* p_dir = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
    if (p_dir == nullptr) return -1;
    int count = 0;
    while (dirent* p_entry = readdir(p_dir))
        if (p_entry->d_name[0] != '.') count++;
    closedir(p_dir);
    return count;
}

// The error log's lines (every file of var/toserver/logs named error_*, in
// the order of their names); with `p_lines`, the lines themselves.
int soak_log_lines(const std::string& dir, std::vector<std::string>* p_lines = nullptr)
{
    std::vector<std::string> names;
    DIR* p_dir = opendir((dir + "/var/toserver/logs").c_str());
    if (p_dir == nullptr) return 0;
    while (dirent* p_entry = readdir(p_dir))
        if (strncmp(p_entry->d_name, "error_", 6) == 0) names.push_back(p_entry->d_name);
    closedir(p_dir);
    std::sort(names.begin(), names.end());
    int lines = 0;
    for (const std::string& name : names) {
        std::ifstream in(dir + "/var/toserver/logs/" + name);
        std::string line;
        while (std::getline(in, line)) {
            lines++;
            if (p_lines != nullptr) p_lines->push_back(line);
        }
    }
    return lines;
}

enum { SOAK_STALL_USEC = 100000 };

// A frame whose work took longer than SOAK_STALL_USEC: where it happened
// (the mode and its row, or the mode or row the frame changed to).
struct SoakStall {
    unsigned long long mStartUsec = 0;
    double mMs = 0.0;
    std::string mWhere;
};

struct SoakLog {
    long long mAllocBytes = -1;  // the last "mem" line
    double mMaxFrameMs = 0.0;    // over the frames read since the last reset
    int mAttractEntries = 0;     // "mode attract" lines
    std::string mMode;
    int mRow = -1;               // the mode's current row ("submode" lines)
    bool mbCountStalls = false;  // stalls are collected once start-up is over
    std::vector<SoakStall> mStalls;
    std::streampos mRead = 0;
};

// A mode or row line of the frame that began at `start_usec` names the last
// stall if it was that frame: the frame's work began the change.
void soak_name_stall_change(SoakLog* p_log, unsigned long long start_usec, const std::string& change)
{
    if (p_log->mStalls.empty()) return;
    SoakStall& stall = p_log->mStalls.back();
    if (stall.mStartUsec == start_usec) stall.mWhere += " -> " + change;
}

void soak_read_log(const std::string& path, SoakLog* p_log)
{
    std::ifstream in(path);
    in.seekg(p_log->mRead);
    std::string line;
    while (std::getline(in, line)) {
        if (in.eof()) break;  // a line still being written
        p_log->mRead = in.tellg();
        std::istringstream fields(line);
        std::string word;
        fields >> word;
        if (word == "f") {
            unsigned long long t = 0, w = 0;
            if (!(fields >> t >> w)) continue;
            p_log->mMaxFrameMs = std::max(p_log->mMaxFrameMs, (double)w / 1000.0);
            if (p_log->mbCountStalls && w > SOAK_STALL_USEC) {
                SoakStall stall;
                stall.mStartUsec = t;
                stall.mMs = (double)w / 1000.0;
                stall.mWhere = p_log->mMode + " row " + std::to_string(p_log->mRow);
                p_log->mStalls.push_back(stall);
            }
        } else if (word == "mem") {
            unsigned long long t = 0, bytes = 0;
            if (fields >> t >> bytes) p_log->mAllocBytes = (long long)bytes;
        } else if (word == "mode") {
            unsigned long long t = 0;
            fields >> p_log->mMode >> t;
            p_log->mRow = -1;
            if (p_log->mMode == "attract") p_log->mAttractEntries++;
            soak_name_stall_change(p_log, t, "mode " + p_log->mMode);
        } else if (word == "submode") {
            unsigned long long t = 0;
            if (!(fields >> p_log->mRow >> t)) continue;
            soak_name_stall_change(p_log, t, "row " + std::to_string(p_log->mRow));
        }
    }
}

int soak_remove_entry(const char* p_path, const struct stat*, int, struct FTW*) { return remove(p_path); }

}  // namespace

static void BM_AttractSoak(benchmark::State& state)
{
    const std::string build = soak_build_dir();
    const std::string game = build + "/gamedir/game";
    struct stat st;
    if (stat(game.c_str(), &st) != 0 || getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs build/gamedir/game and a display");
        for (auto _ : state) {
        }
        return;
    }
    const long seconds = soak_env("GAME_SOAK_SECONDS", 20);
    const long sample_seconds = std::min(soak_env("GAME_SOAK_SAMPLE_SECONDS", 60), seconds);
    for (auto _ : state) {
        char dir_template[] = "/tmp/attract-soak-XXXXXX";
        const std::string dir = mkdtemp(dir_template) != nullptr ? dir_template : "";
        if (dir.empty() || symlink((build + "/gamedir/data").c_str(), (dir + "/data").c_str()) != 0) {
            state.SkipWithError("cannot make the game directory");
            return;
        }
        const std::string frame_log = dir + "/frames.txt";
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(126);
            setenv("GAME_SYSROOT", dir.c_str(), 1);
            setenv("GAME_FRAME_LOG", frame_log.c_str(), 1);
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
            unsetenv("GAME_CABINET");
            if (freopen("stdout.txt", "w", stdout) == nullptr) _exit(126);
            execl(game.c_str(), "game", (char*)nullptr);
            _exit(127);
        }
        SoakLog log;
        long long first_alloc = -1, last_alloc = -1;
        long first_rss = -1, last_rss = -1, peak_rss = 0;
        int first_fds = -1, last_fds = -1, start_lines = -1, last_lines = 0;
        double max_frame_after_first_minute = 0.0;
        const auto start = std::chrono::steady_clock::now();
        for (long minute = 1; minute * sample_seconds <= seconds; minute++) {
            std::this_thread::sleep_until(start + std::chrono::seconds(minute * sample_seconds));
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                state.SkipWithError("the game ended during the soak");
                break;
            }
            soak_read_log(frame_log, &log);
            if (minute == 1) {  // start-up's frames count towards no stall
                log.mStalls.clear();
                log.mbCountStalls = true;
            }
            if (minute > 1) max_frame_after_first_minute = std::max(max_frame_after_first_minute, log.mMaxFrameMs);
            const long rss = soak_rss_kb(pid);
            const int fds = soak_fds(pid);
            const int lines = soak_log_lines(dir);
            if (start_lines < 0) start_lines = lines;
            peak_rss = std::max(peak_rss, rss);
            // The growth counts from the first sample after one whole cycle.
            if (first_rss < 0 && log.mAttractEntries >= 2) {
                first_alloc = log.mAllocBytes;
                first_rss = rss;
                first_fds = fds;
            }
            last_alloc = log.mAllocBytes;
            last_rss = rss;
            last_fds = fds;
            last_lines = lines;
            printf("sample %ld alloc_bytes %lld rss_kb %ld fds %d log_lines %d max_frame_ms %.1f mode %s cycles %d\n",
                   minute, log.mAllocBytes, rss, fds, lines, log.mMaxFrameMs, log.mMode.c_str(),
                   log.mAttractEntries > 0 ? log.mAttractEntries - 1 : 0);
            fflush(stdout);
            log.mMaxFrameMs = 0.0;
        }
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            for (int waited = 0; waited < 50 && waitpid(pid, &status, WNOHANG) != pid; waited++)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        // Every frame over the limit after the first minute, and how many
        // there were at each place.
        std::vector<std::pair<std::string, int>> places;
        for (const SoakStall& stall : log.mStalls) {
            printf("stall %.1f ms at %llu in %s\n", stall.mMs, stall.mStartUsec, stall.mWhere.c_str());
            auto it = std::find_if(places.begin(), places.end(),
                                   [&](const std::pair<std::string, int>& p) { return p.first == stall.mWhere; });
            if (it == places.end()) places.emplace_back(stall.mWhere, 1);
            else it->second++;
        }
        for (const auto& place : places) printf("stalls %d in %s\n", place.second, place.first.c_str());
        // The lines the error log gained after start-up, for the reader to
        // tell the game's progress lines from errors.
        std::vector<std::string> log_lines;
        soak_log_lines(dir, &log_lines);
        for (size_t ii = start_lines >= 0 ? (size_t)start_lines : 0; ii < log_lines.size(); ii++)
            printf("log %s\n", log_lines[ii].c_str());
        if (getenv("GAME_SOAK_KEEP") != nullptr) printf("soak directory (kept for its logs): %s\n", dir.c_str());
        else nftw(dir.c_str(), soak_remove_entry, 16, FTW_DEPTH | FTW_PHYS);
        state.counters["cycles"] = log.mAttractEntries > 0 ? log.mAttractEntries - 1 : 0;
        state.counters["alloc_growth_bytes"] = first_alloc >= 0 ? (double)(last_alloc - first_alloc) : -1.0;
        state.counters["rss_growth_kb"] = first_rss >= 0 ? (double)(last_rss - first_rss) : -1.0;
        state.counters["rss_peak_kb"] = (double)peak_rss;
        state.counters["fds_growth"] = first_fds >= 0 ? (double)(last_fds - first_fds) : -1.0;
        state.counters["log_lines_after_startup"] = start_lines >= 0 ? (double)(last_lines - start_lines) : -1.0;
        state.counters["max_frame_ms"] = max_frame_after_first_minute;
        state.counters["frames_over_100ms"] = (double)log.mStalls.size();
    }
}
BENCHMARK(BM_AttractSoak)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
