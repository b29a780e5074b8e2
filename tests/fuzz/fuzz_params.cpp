// libFuzzer target for the parameter files "data/ai_params.txt" and
// "data/shot_shape_params.txt": the first input byte picks the file, the
// rest is its text; no more rows are taken than the files have, and the
// sanitizers watch every conversion.
#include <cstdint>
#include <cstdlib>

#include "foundation/debug.h"
#include "game/play/common_mode.h"
#include "sim/ai_data.h"
#include "tests/fuzz/fuzz_memfile.h"

static int fuzz_params_quiet(const char*, ...) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_data, size_t size)
{
    if (size < 1 || size > 16384) return 0;
    lib_debug_set_callback(fuzz_params_quiet);
    const char* p_path = fuzz_memfile_write(p_data + 1, size - 1);
    if (p_data[0] & 1) {
        int rows = common_mode_read_shot_shape_params(p_path);
        if (rows < 0 || rows > SHOT_SHAPE_NUM_RULE_SETS) abort();
    } else {
        int lines = ai_data_load_params(p_path);
        if (lines < 0 || lines > 16) abort();
    }
    return 0;
}
