// The movie thread MOV_Main and the start and stop requests of the mode
// manager. The main thread writes the directory and then raises the flag;
// the thread reads them while the flag is up. The flag, the directory and
// the running script's process group are handed over under one mutex, so a
// stop can never miss a script that is just being started.
#include "game/flow/movie.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "devices/sound_music.h"
#include "foundation/debug.h"
#include "foundation/lib_file.h"
#include "foundation/lib_string.h"

static std::atomic<bool> bMoviePlaying{false};
static char sMovieDir[MOVIE_DIR_SIZE] = "";
static std::mutex sMovieMutex;
static pid_t sMovieGroup = 0;  // the running script's pid and group; 0 when none
static bool sbMovieThreadStarted = false;

// A plain file name: no directory part, not "." or "..", no control bytes.
static bool movie_sound_name_is_plain(const char* p_name)
{
    if (p_name[0] == '\0' || strcmp(p_name, ".") == 0 || strcmp(p_name, "..") == 0) return false;
    for (const char* p = p_name; *p != '\0'; p++) {
        const unsigned char c = (unsigned char)*p;
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

void movie_pick_sound_file(const char* p_dir, char* p_out, size_t out_size)
{
    if (p_out == nullptr || out_size == 0) return;
    if (p_dir == nullptr) p_dir = ".";
    char path[MOVIE_DIR_SIZE + 32];
    snprintf(path, sizeof path, "%s/audio_file", p_dir);
    FILE* p_file = fopen(path, "r");
    if (p_file != nullptr) {
        static char sLine[MOVIE_AUDIO_LINE_MAX + 1];
        bool b_read = fgets(sLine, sizeof sLine, p_file) != nullptr;
        fclose(p_file);
        if (b_read) {
            sLine[strcspn(sLine, "\r\n")] = '\0';
            char named[MOVIE_DIR_SIZE + MOVIE_AUDIO_LINE_MAX + 2];
            if (!movie_sound_name_is_plain(sLine)) {
                if (sLine[0] != '\0')
                    debug_logf("movie_pick_sound_file: %s names \"%.64s\", not a file of the movie's folder; "
                               "audio.wav is played\n", path, sLine);
            } else if (snprintf(named, sizeof named, "%s/%s", p_dir, sLine) < (int)out_size && file_exists(named)) {
                string_copy_bounded(p_out, named, out_size);
                return;
            }
        }
    }
    snprintf(p_out, out_size, "%s/audio.wav", p_dir);
}

// Starts "./play" inside the directory in a new process group; the pid, or
// -1 when no process could be made. The child calls only what is safe after
// a fork in a threaded program.
static pid_t movie_spawn_play(const char* p_dir)
{
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        signal(SIGPIPE, SIG_DFL);
        if (chdir(p_dir) != 0) _exit(127);
        execl("./play", "./play", (char*)nullptr);
        _exit(127);
    }
    if (pid > 0) setpgid(pid, pid);  // both sides, so the group exists before any stop
    return pid;
}

// Clears the request; with the mutex held.
static void movie_clear_locked(void)
{
    sMovieDir[0] = '\0';
    music_stop();
    bMoviePlaying.store(false);
}

static void* MOV_Main(void*)
{
    debug_printf("started pid %d (MOV_Main thread)\n", (int)getpid());
    for (;;) {
        while (!bMoviePlaying.load()) usleep(16666);

        char dir[MOVIE_DIR_SIZE];
        {
            std::lock_guard<std::mutex> lock(sMovieMutex);
            string_copy_bounded(dir, sMovieDir, sizeof dir);
        }
        char sound[MOVIE_AUDIO_LINE_MAX + 1];
        movie_pick_sound_file(dir, sound, sizeof sound);
        music_play(sound, 1.0f, 0);

        pid_t pid;
        {
            std::lock_guard<std::mutex> lock(sMovieMutex);
            if (!bMoviePlaying.load()) continue;  // stopped meanwhile: nothing to start
            pid = movie_spawn_play(dir);
            sMovieGroup = pid > 0 ? pid : 0;
        }
        bool b_waited = false;
        if (pid > 0) {
            // Waits for the script's end without reaping it: until it is
            // reaped its pid (the group's id) cannot be handed to anyone else.
            siginfo_t info;
            int rc;
            while ((rc = waitid(P_PID, (id_t)pid, &info, WEXITED | WNOWAIT)) != 0 && errno == EINTR) {
            }
            b_waited = rc == 0;
        } else {
            debug_logf("MOV_Main: could not start the play script of %s\n", dir);
        }

        std::lock_guard<std::mutex> lock(sMovieMutex);
        if (b_waited) {
            kill(-pid, SIGKILL);  // whatever the script left running in its group
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
        sMovieGroup = 0;
        if (bMoviePlaying.load()) movie_clear_locked();
    }
    return nullptr;
}

void movie_startup(void)
{
    bMoviePlaying.store(false);
    if (sbMovieThreadStarted) return;
    pthread_t thread;
    if (pthread_create(&thread, nullptr, MOV_Main, nullptr) != 0) {
        ERROR_REPORT("movie_startup: could not start the movie thread");
        return;
    }
    pthread_detach(thread);
    sbMovieThreadStarted = true;
}

void movie_start(const char* directory)
{
    if (bMoviePlaying.load()) {
        debug_assert_failed("movies.cpp", __LINE__, "bMoviePlaying == FALSE");
        return;
    }
    std::lock_guard<std::mutex> lock(sMovieMutex);
    string_copy_bounded(sMovieDir, directory != nullptr ? directory : "", sizeof sMovieDir);
    bMoviePlaying.store(true);
}

void movie_stop(void)
{
    std::lock_guard<std::mutex> lock(sMovieMutex);
    if (bMoviePlaying.load()) movie_clear_locked();
    // Only the group of the script this program started, while it is known.
    if (sMovieGroup > 0) kill(-sMovieGroup, SIGKILL);
}

bool movie_is_playing(void) { return bMoviePlaying.load(); }
