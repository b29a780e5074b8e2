// libFuzzer target for the I/O board's reports: every input is a run of
// 4-byte reports as the board thread reads them from the node; each is
// taken into the switch word and the trackball and coin counts.
#include <cstdint>

#include "devices/controls.h"
#include "devices/ioboard.h"
#include "foundation/debug.h"

static int fuzz_ioboard_quiet(const char*, ...) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_data, size_t size)
{
    if (size > 4096) return 0;
    lib_debug_set_callback(fuzz_ioboard_quiet);
    ioboard_reset();
    for (size_t at = 0; at + IOBOARD_REPORT_BYTES <= size; at += IOBOARD_REPORT_BYTES) {
        ioboard_handle_report(p_data + at);
    }
    (void)ioboard_board_word();
    return 0;
}
