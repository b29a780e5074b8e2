// libFuzzer target for a received settings text: every input is imported
// into a defaulted record as the service's text would be; the validation
// then leaves a record that a second validation does not change, and its
// export fits its buffer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/debug.h"
#include "operator/nonvol.h"
#include "operator/nonvol_text.h"

static int fuzz_nonvol_text_quiet(const char*, ...) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_data, size_t size)
{
    lib_debug_set_callback(fuzz_nonvol_text_quiet);
    if (size > NONVOL_TXT_BUF_SIZE) size = NONVOL_TXT_BUF_SIZE;
    const std::string text((const char*)p_data, size);
    nonvol_set_defaults(true);
    nonvol_import_lines(&g_nonvol, text.c_str());
    nonvol_validate();
    NonvolStruct validated = g_nonvol;
    if (nonvol_validate() != 0) abort();
    if (memcmp(&validated, &g_nonvol, sizeof validated) != 0) abort();
    static char sText[NONVOL_TXT_BUF_SIZE];
    const int length = nonvol_write_text(&g_nonvol, sText, (int)sizeof sText);
    if (length < 0 || length >= (int)sizeof sText || strlen(sText) != (size_t)length) abort();
    return 0;
}
