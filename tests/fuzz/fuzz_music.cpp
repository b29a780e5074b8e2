// libFuzzer target for music streaming past the header: every input is a
// music file (held in a memory file); an accepted one is streamed through
// reader passes and mixed fragments, looping, for a bounded number of
// output samples, as the music and mixing threads do.
#include <cstdint>
#include <cstdlib>

#include "devices/sound.h"
#include "devices/sound_mixer.h"
#include "devices/sound_music.h"
#include "foundation/debug.h"
#include "tests/fuzz/fuzz_memfile.h"

static void fuzz_music_quiet(const char* p_text) { (void)p_text; }
static int fuzz_music_quiet_log(const char*, ...) { return 0; }

enum { FUZZ_MUSIC_SAMPLES = 8192, FUZZ_MUSIC_FRAGMENT = 441 };

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_data, size_t size)
{
    static bool sbReady = false;
    if (!sbReady) {
        sound_set_trace_hook(fuzz_music_quiet);
        lib_debug_set_callback(fuzz_music_quiet_log);
        music_init();
        sound_voices_init();
        sound_set_master_volume(100);
        sbReady = true;
    }
    if (size > 262144) return 0;
    const char* p_path = fuzz_memfile_write(p_data, size);
    music_play(p_path, 1.0f, (uint8_t)(size & 1));
    static int16_t sOut[FUZZ_MUSIC_FRAGMENT];
    for (int done = 0; done < FUZZ_MUSIC_SAMPLES && music_is_playing(); done += FUZZ_MUSIC_FRAGMENT) {
        music_reader_pass();
        sound_mix_fragment(sOut, FUZZ_MUSIC_FRAGMENT);
    }
    music_stop();
    return 0;
}
