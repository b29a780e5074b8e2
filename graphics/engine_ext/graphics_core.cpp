/*
 * Collects functions of the graphics library in one constant table and hands it to the engine.
 * Start-up installs the table before it starts the engine's services, so the extensions are in
 * place by then; shutdown and the started query pass straight through.
 */
#include "graphics/engine_ext/graphics_core.h"

#include "graphics/engine_ext/console_ext.h"
#include "graphics/engine_ext/texture_ext.h"
#include "graphics/engine_ext/ts_pose.h"
#include "graphics/engine_ext/ts_render.h"
#include "graphics/engine_ext/ts_skinning_scratch.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/engine_ext.h"

static void graphics_core_free_pregenerated_textures(void) { TextureManager::freePreGeneratedTextures(); }

// The entries are matched to the fields of EngineExtTable by position, so their order must follow
// that struct.
static const EngineExtTable sEngineExtensions = {
    console_ext_install,
    graphics_core_free_pregenerated_textures,
    texture_get_by_name,
    texture_hold,
    texture_release,
    ts_skinning_reserve_buffers,
    ts_skinning_free_buffers,
    ts_pose_default,
    ts_animate_nodes,
    ts_render_detail,
};

void graphics_core_install_extensions(void) { engine_ext_install(&sEngineExtensions); }

int graphics_core_startup(void)
{
    graphics_core_install_extensions();
    return engine_core_startup();
}

void graphics_core_shutdown(void) { engine_core_shutdown(); }

bool graphics_core_is_started(void) { return engine_core_is_started(); }
