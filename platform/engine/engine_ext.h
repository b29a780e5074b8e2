// The system's own extensions inside the engine stand-in (the texture
// counting, the shape runtime's posing, animation, drawing and skinning
// scratch, the console's sinks) live with the graphics library. The engine
// reaches them only through this table, which the graphics library installs
// before it starts the engine services. Without a table, or with a null
// slot, the engine goes without: no console sinks, no textures, default
// poses untouched, nothing animated or drawn.
#pragma once

#include "platform/engine/texture_manager.h"

struct TSPose;
struct TSShape;
struct TSShapeInstance;

struct EngineExtTable {
    void (*mpInstallConsole)(void);
    void (*mpFreePreGeneratedTextures)(void);
    TextureHandle (*mpTextureGetByName)(const char* p_name, int type, bool b_clamp);
    void (*mpTextureHold)(TextureHandle handle);
    void (*mpTextureRelease)(TextureHandle* p_handle);
    void (*mpSkinningReserveBuffers)(void);
    void (*mpSkinningFreeBuffers)(void);
    void (*mpPoseDefault)(TSPose* p_pose, const TSShape* p_shape);
    void (*mpAnimateNodes)(TSShapeInstance* p_instance, int subtree);
    void (*mpRenderDetail)(TSShapeInstance* p_instance, int detail, float intra_detail, float scale);
};

// The table stays the caller's; null removes it.
void engine_ext_install(const EngineExtTable* p_table);

// The slots through the installed table (each does nothing without one).
void engine_ext_install_console(void);
void engine_ext_free_pregenerated_textures(void);
TextureHandle engine_ext_texture_get_by_name(const char* p_name, int type, bool b_clamp);
void engine_ext_texture_hold(TextureHandle handle);
void engine_ext_texture_release(TextureHandle* p_handle);
void engine_ext_skinning_reserve_buffers(void);
void engine_ext_skinning_free_buffers(void);
void engine_ext_pose_default(TSPose* p_pose, const TSShape* p_shape);
void engine_ext_animate_nodes(TSShapeInstance* p_instance, int subtree);
void engine_ext_render_detail(TSShapeInstance* p_instance, int detail, float intra_detail, float scale);
