// Start-up and shutdown of the engine platform services (graphics_core_startup
// installs the graphics extensions first, then calls these), in their fixed
// order: assertion object, frame allocator, string table, texture manager,
// resource manager with its loaders, console, processor and math detection,
// platform state, shape-runtime globals.
#pragma once

int  engine_core_startup(void);
void engine_core_shutdown(void);
bool engine_core_is_started(void);

// Processor features found at start-up (for the "Math Init:" line).
struct EngineProcessorInfo {
    char mVendor[16];
    bool mbMMX, mbSSE, mbSSE2, mbSSE3;
};
const EngineProcessorInfo* engine_processor_info(void);
