// Stub of the settings text form: it is empty.
#include "operator/nonvol_text.h"

#include "foundation/debug.h"

#include <cstddef>

int nonvol_write_text(const NonvolStruct* p_nonvol, char* p_buffer, int buffer_size)
{
    (void)p_nonvol;
    ASSERT(p_buffer != NULL);
    if (p_buffer != NULL && buffer_size > 0) p_buffer[0] = '\0';
    return 0;
}

// No import yet: the received file is left as it is.
void nonvol_import_file(const char* p_path) { (void)p_path; }
