// libFuzzer target for the settings record "var/nonvol.bin": every input is
// the start of a record as init_nonvol reads it over the defaults; the
// validation leaves a record that a second validation does not change, and
// its text form fits its buffer.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/debug.h"
#include "operator/nonvol.h"
#include "operator/nonvol_text.h"

static int fuzz_nonvol_quiet(const char*, ...) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_data, size_t size)
{
    lib_debug_set_callback(fuzz_nonvol_quiet);
    nonvol_set_defaults(true);
    memcpy(&g_nonvol, p_data, size < sizeof g_nonvol ? size : sizeof g_nonvol);
    nonvol_validate();
    NonvolStruct validated = g_nonvol;
    if (nonvol_validate() != 0) abort();
    if (memcmp(&validated, &g_nonvol, sizeof validated) != 0) abort();
    static char sText[NONVOL_TXT_BUF_SIZE];
    int length = nonvol_write_text(&g_nonvol, sText, (int)sizeof sText);
    if (length < 0 || length >= (int)sizeof sText) abort();
    if (strlen(sText) != (size_t)length) abort();
    return 0;
}
