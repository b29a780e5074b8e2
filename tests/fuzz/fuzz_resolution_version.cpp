// libFuzzer target for the resolution file "/game/data/misc.dat/res" and the
// version file "game_version": every input is both files; the resolution
// code gives one of the three screen sizes, and the version text is
// terminated, at most 32 bytes and free of line ends.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/debug.h"
#include "game/app/main.h"
#include "tests/fuzz/fuzz_memfile.h"

static int fuzz_res_quiet(const char*, ...) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_data, size_t size)
{
    if (size > 4096) return 0;
    lib_debug_set_callback(fuzz_res_quiet);
    fuzz_enter_private_dir();
    const char* p_path = fuzz_memfile_write(p_data, size);
    int width = 640, height = 480;
    main_get_screen_size(&width, &height, main_resolution_code_from_file(p_path));
    if (!((width == 640 && height == 480) || (width == 512 && height == 384) || (width == 576 && height == 240)))
        abort();
    FILE* p_file = fopen("game_version", "wb");
    if (p_file == nullptr) abort();
    if (size > 0 && fwrite(p_data, 1, size, p_file) != size) abort();
    fclose(p_file);
    main_read_game_version();
    const void* p_end = memchr(g_game_version, '\0', sizeof g_game_version);
    if (p_end == nullptr) abort();
    const size_t length = strlen(g_game_version);
    if (length > 32 || strpbrk(g_game_version, "\r\n") != nullptr) abort();
    return 0;
}
