#include "platform/engine/ts_runtime.h"

#include "graphics/engine_ext/ts_skinning_scratch.h"

static bool sbTsRuntimeStarted = false;

void ts_runtime_startup(void)
{
    ts_skinning_reserve_buffers();
    sbTsRuntimeStarted = true;
}

void ts_runtime_shutdown(void)
{
    ts_skinning_free_buffers();
    sbTsRuntimeStarted = false;
}

bool ts_runtime_is_started(void) { return sbTsRuntimeStarted; }
