/*
 * Reserves the skinning buffers at start-up, frees them at shutdown, and keeps one flag telling
 * which came last.
 */
#include "platform/engine/ts_runtime.h"

#include "platform/engine/engine_ext.h"

static bool sbTsRuntimeStarted = false;

void ts_runtime_startup(void)
{
    engine_ext_skinning_reserve_buffers();
    sbTsRuntimeStarted = true;
}

void ts_runtime_shutdown(void)
{
    engine_ext_skinning_free_buffers();
    sbTsRuntimeStarted = false;
}

bool ts_runtime_is_started(void) { return sbTsRuntimeStarted; }
