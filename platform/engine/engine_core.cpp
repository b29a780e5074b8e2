/*
 * Starts the engine's shared services in a fixed order and takes them down again, with one started
 * flag guarding both directions. Startup creates the managers first, then the console, and then
 * detects the processor so that it can print a report. The detected features stay in a static
 * record that other code reads through engine_processor_info().
 */
#include "platform/engine/engine_core.h"

#include <cstring>

#include "foundation/debug.h"
#include "platform/engine/console.h"
#include "platform/engine/engine_gl.h"
#include "platform/engine/engine_loaders.h"
#include "platform/engine/frame_allocator.h"
#include "platform/engine/platform_assert.h"
#include "platform/engine/res_manager.h"
#include "platform/engine/string_table.h"
#include "platform/engine/texture_manager.h"
#include "platform/engine/ts_runtime.h"
#include "platform/engine/engine_ext.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

static bool sbGraphicsCoreStarted = false;
static bool sbPlatformStateInit = false;
static bool sbNetStringTableInit = false;
static EngineProcessorInfo sProcessorInfo;

static void engine_detect_processor(void)
{
    // Without CPUID the record stays zero, and startup then prints "unknown processor".
    memset(&sProcessorInfo, 0, sizeof sProcessorInfo);
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(0, &eax, &ebx, &ecx, &edx)) {
        // CPUID leaf 0 gives the vendor text in the order EBX, EDX, ECX, so the registers must not
        // be copied alphabetically.
        memcpy(sProcessorInfo.mVendor + 0, &ebx, 4);
        memcpy(sProcessorInfo.mVendor + 4, &edx, 4);
        memcpy(sProcessorInfo.mVendor + 8, &ecx, 4);
    }
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        // Each shift and mask yields 0 or 1. An edx of 0x06800000 has bits 23, 25 and 26 set and
        // so reports MMX, SSE and SSE2; SSE3 comes from ecx.
        sProcessorInfo.mbMMX = (edx >> 23) & 1u;
        sProcessorInfo.mbSSE = (edx >> 25) & 1u;
        sProcessorInfo.mbSSE2 = (edx >> 26) & 1u;
        sProcessorInfo.mbSSE3 = ecx & 1u;
    }
#endif
}

const EngineProcessorInfo* engine_processor_info(void) { return &sProcessorInfo; }

int engine_core_startup(void)
{
    // A second startup needs a shutdown in between.
    ASSERT(!sbGraphicsCoreStarted);
    platform_assert_create();
    frame_allocator_init(FRAME_ALLOCATOR_SIZE);
    string_table_create();
    string_table_resize(STRING_TABLE_DEFAULT_BUCKETS);
    TextureManager::create();
    res_manager_create();
    engine_register_loaders();
    con_init();
    engine_ext_install_console();
    sbNetStringTableInit = true;
    // Must run before the report below, which reads the record.
    engine_detect_processor();
    con_printf("Processor Init:\n");
    con_printf("   %s\n", sProcessorInfo.mVendor[0] ? sProcessorInfo.mVendor : "unknown processor");
    con_printf("Math Init:\n");
    con_printf("   Installing Standard C extensions\n");
    if (sProcessorInfo.mbMMX) con_printf("   Installing MMX extensions\n");
    if (sProcessorInfo.mbSSE) con_printf("   Installing SSE extensions\n");
    if (sProcessorInfo.mbSSE2) con_printf("   Installing SSE2 extensions\n");
    sbPlatformStateInit = true;
    ts_runtime_startup();
    sbGraphicsCoreStarted = true;
    return 1;
}

void engine_core_shutdown(void)
{
    if (!sbGraphicsCoreStarted) return;
    // Resources are purged while the managers and the runtime still exist.
    res_purge();
    ts_runtime_shutdown();
    TextureManager::preDestroy();
    sbPlatformStateInit = false;
    sbNetStringTableInit = false;
    con_shutdown();
    // From here the order is the reverse of the creation in startup, so the assert support,
    // created first, goes last.
    res_manager_destroy();
    TextureManager::destroy();
    string_table_destroy();
    frame_allocator_destroy();
    platform_assert_destroy();
    sbGraphicsCoreStarted = false;
}

bool engine_core_is_started(void) { return sbGraphicsCoreStarted; }
