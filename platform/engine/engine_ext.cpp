/*
 * Forwards engine calls to functions held in one shared table pointer, which is stored and loaded
 * atomically. Each wrapper looks up its slot at call time, so installing another table, or null,
 * takes effect from the next call. Only the pointer is kept and nothing is copied, so the table
 * must stay alive for as long as it is installed.
 */
#include "platform/engine/engine_ext.h"

#include <atomic>

static std::atomic<const EngineExtTable*> spExt{nullptr};

void engine_ext_install(const EngineExtTable* p_table) { spExt.store(p_table); }

// The slot of the installed table, or null.
#define ENGINE_EXT_SLOT(slot) (spExt.load() != nullptr ? spExt.load()->slot : nullptr)

void engine_ext_install_console(void)
{
    if (auto fn = ENGINE_EXT_SLOT(mpInstallConsole)) fn();
}

void engine_ext_free_pregenerated_textures(void)
{
    if (auto fn = ENGINE_EXT_SLOT(mpFreePreGeneratedTextures)) fn();
}

TextureHandle engine_ext_texture_get_by_name(const char* p_name, int type, bool b_clamp)
{
    if (auto fn = ENGINE_EXT_SLOT(mpTextureGetByName)) return fn(p_name, type, b_clamp);
    // A result is needed even when no slot can supply one, so the caller gets a value-initialised
    // handle instead of an error.
    return TextureHandle();
}

void engine_ext_texture_hold(TextureHandle handle)
{
    if (auto fn = ENGINE_EXT_SLOT(mpTextureHold)) fn(handle);
}

void engine_ext_texture_release(TextureHandle* p_handle)
{
    if (auto fn = ENGINE_EXT_SLOT(mpTextureRelease)) fn(p_handle);
}

void engine_ext_skinning_reserve_buffers(void)
{
    if (auto fn = ENGINE_EXT_SLOT(mpSkinningReserveBuffers)) fn();
}

void engine_ext_skinning_free_buffers(void)
{
    if (auto fn = ENGINE_EXT_SLOT(mpSkinningFreeBuffers)) fn();
}

void engine_ext_pose_default(TSPose* p_pose, const TSShape* p_shape)
{
    if (auto fn = ENGINE_EXT_SLOT(mpPoseDefault)) fn(p_pose, p_shape);
}

void engine_ext_animate_nodes(TSShapeInstance* p_instance, int subtree)
{
    if (auto fn = ENGINE_EXT_SLOT(mpAnimateNodes)) fn(p_instance, subtree);
}

void engine_ext_render_detail(TSShapeInstance* p_instance, int detail, float intra_detail, float scale)
{
    if (auto fn = ENGINE_EXT_SLOT(mpRenderDetail)) fn(p_instance, detail, intra_detail, scale);
}
