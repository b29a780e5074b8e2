// The mixer's cost: one 2048-sample fragment (46 ms of sound) with 32 looping
// voices and the music stream, against the fragment's real-time budget.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "devices/sound.h"
#include "devices/sound_mixer.h"
#include "devices/sound_music.h"

// Measures how fast the mixer turns voices and music into sample fragments. Each run builds its
// own temporary folder with a short effect and a music file, both mono 16-bit WAV at 44100 Hz, and
// enters it so that relative names resolve there. The sound definitions are set before the voices
// start and the files are loaded. Only the loop over the state is timed, so the set-up and
// clean-up around it cost nothing in the result.
static void bench_write_wav(const char* p_path, int count)
{
    std::vector<unsigned char> bytes(44 + 2 * count, 0);
    auto put32 = [&](int at, unsigned v) { for (int ii = 0; ii < 4; ii++) bytes[at + ii] = (unsigned char)(v >> (8 * ii)); };
    auto put16 = [&](int at, unsigned v) { bytes[at] = (unsigned char)v; bytes[at + 1] = (unsigned char)(v >> 8); };
    memcpy(&bytes[0], "RIFFxxxxWAVEfmt ", 16);
    // The RIFF size leaves out the first 8 bytes of the file: 44100 samples make 44 + 88200 bytes,
    // so 88236 is stored.
    put32(4, 36 + 2 * count);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, 44100);
    put32(28, 88200);
    put16(32, 2);
    put16(34, 16);
    memcpy(&bytes[36], "data", 4);
    put32(40, 2 * count);
    // A sawtooth from -1000 to 999: sample 0 is -1000, sample 54 is 998 and sample 55 wraps to
    // -965. The unsigned cast keeps the two's complement bits that put16 splits into bytes.
    for (int ii = 0; ii < count; ii++) put16(44 + 2 * ii, (unsigned)((ii * 37) % 2000 - 1000));
    FILE* p_file = fopen(p_path, "wb");
    fwrite(bytes.data(), 1, bytes.size(), p_file);
    fclose(p_file);
}

static void BM_MixFragment(benchmark::State& state)
{
    char dir[] = "/tmp/bench-sound-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::string root = dir;
    mkdir((root + "/data").c_str(), 0755);
    mkdir((root + "/data/sounds").c_str(), 0755);
    bench_write_wav((root + "/data/sounds/loop.wav").c_str(), 44100);
    bench_write_wav((root + "/music.wav").c_str(), 88200);
    char previous[4096];
    if (getcwd(previous, sizeof previous) == nullptr || chdir(dir) != 0) {
        state.SkipWithError("cannot enter the temporary folder");
        return;
    }
    static const SoundDef defs[] = {{"loop.wav", 0}};
    sound_set_defs(defs, 1);
    sound_voices_init();
    sound_preload_all();
    music_init();
    int voices = (int)state.range(0);
    for (int ii = 0; ii < voices; ii++) sound_play(0, 1, 0.1f);
    music_play("music.wav", 0.5f, 1);
    int16_t fragment[SOUND_FRAGMENT_SAMPLES];
    for (auto _ : state) {
        // The reader pass runs once per fragment on this thread, so its cost is part of the
        // measured time.
        music_reader_pass();
        sound_mix_fragment(fragment, SOUND_FRAGMENT_SAMPLES);
        benchmark::DoNotOptimize(fragment[0]);
    }
    // Seconds of sound mixed per second of work.
    state.counters["realtime_factor"] = benchmark::Counter(
        (double)state.iterations() * SOUND_FRAGMENT_SAMPLES / 44100.0, benchmark::Counter::kIsRate);
    music_stop();
    sound_stop_all();
    // The old working directory comes back before the folder goes, since the next voice count runs
    // in the same process. rmdir takes only empty folders, hence files first and the innermost
    // folder before its parent.
    if (chdir(previous) != 0) perror("chdir");
    std::string cleanup = root + "/data/sounds/loop.wav";
    unlink(cleanup.c_str());
    rmdir((root + "/data/sounds").c_str());
    rmdir((root + "/data").c_str());
    unlink((root + "/music.wav").c_str());
    rmdir(dir);
}
BENCHMARK(BM_MixFragment)->Arg(1)->Arg(8)->Arg(32);

BENCHMARK_MAIN();
