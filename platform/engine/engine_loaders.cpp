#include "platform/engine/engine_loaders.h"

#include "foundation/debug.h"
#include "platform/engine/res_manager.h"

// The engine's own bitmap and material-list formats are not part of this
// system's data: such files are refused with a log line.
static void* engine_refuse_format(ResStream* p_stream)
{
    debug_logf("unsupported engine format: %s\n", p_stream ? p_stream->mPath : "");
    return nullptr;
}

void engine_register_loaders(void)
{
    const char* refused[] = { ".dbm", ".bm8", ".dml" };
    for (const char* p_ext : refused) res_register_loader(p_ext, engine_refuse_format, nullptr);
}
