#include "graphics/2d/tex2d.h"

#include <cstring>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "foundation/lib_string.h"
#include "foundation/mono_clock.h"
#include "graphics/2d/draw2d.h"
#include "graphics/engine_ext/texture_ext.h"

static Tex2DEntry sTex2DEntries[TEX2D_NUM_ENTRIES];

static void tex2d_clear_slot(Tex2DEntry* p_entry)
{
    p_entry->mName[0] = '\0';
    p_entry->mpHandle = nullptr;
    p_entry->mLastUse = 0;
}

void tex2D_startup(void)
{
    for (Tex2DEntry& entry : sTex2DEntries) tex2d_clear_slot(&entry);
}

TextureHandle* tex2d_get(const char* p_name)
{
    if (p_name == nullptr || p_name[0] == '\0') return nullptr;
    Tex2DEntry* p_free = nullptr;
    for (Tex2DEntry& entry : sTex2DEntries) {
        if (entry.mName[0] == '\0') {
            if (p_free == nullptr) p_free = &entry;
            continue;
        }
        if (strcmp(entry.mName, p_name) == 0) {
            entry.mLastUse = mono_clock_usec();
            return entry.mpHandle;
        }
    }
    if (p_free == nullptr) return nullptr;

    TextureHandle* p_handle = MEM_NEW(TextureHandle);
    if (p_handle == nullptr) return nullptr;
    *p_handle = texture_get_by_name(p_name, TEXTURE_TYPE_PLAIN, true);
    texture_hold(*p_handle);
    string_copy_bounded(p_free->mName, p_name, TEX2D_NAME_SIZE);
    p_free->mpHandle = p_handle;
    p_free->mLastUse = mono_clock_usec();
    return p_handle;
}

void tex2d_expire(void)
{
    uint64_t now = mono_clock_usec();
    for (Tex2DEntry& entry : sTex2DEntries) {
        if (entry.mName[0] == '\0') continue;
        int64_t age = (int64_t)(now - entry.mLastUse);
        if (age < TEX2D_EXPIRE_USEC) continue;
        if (entry.mpHandle != nullptr) {
            texture_release(entry.mpHandle);
            MEM_FREE(entry.mpHandle);
        }
        tex2d_clear_slot(&entry);
    }
}

TextureHandle* tex2d_draw(int x, int y, int w, int h, const char* p_name)
{
    TextureHandle* p_handle = tex2d_get(p_name);
    if (p_handle == nullptr) return nullptr;

    // Only the picture's own part of a padded texture is shown; a picture
    // that did not load has no sizes and is drawn untextured.
    int tex_w = p_handle->getDownloadedWidth(), tex_h = p_handle->getDownloadedHeight();
    float u = tex_w > 0 ? (float)p_handle->getWidth() / (float)tex_w : 1.0f;
    float v = tex_h > 0 ? (float)p_handle->getHeight() / (float)tex_h : 1.0f;
    float hw = (float)w * 0.5f, hh = (float)h * 0.5f;
    float fx = (float)x, fy = (float)y;

    draw2d_texturing(true);
    draw2d_color(0xFFFFFFFFu);
    DRAW2D_BIND(p_handle->getGLName());
    const Draw2dVertex quad[4] = {
        { fx - hw, fy + hh, 0.0f, 0.0f, 0.0f },
        { fx - hw, fy - hh, 0.0f, 0.0f, v },
        { fx + hw, fy + hh, 0.0f, u, 0.0f },
        { fx + hw, fy - hh, 0.0f, u, v },
    };
    draw2d_quad_strip(quad, true);
    draw2d_texturing(false);
    return p_handle;
}

const Tex2DEntry* tex2d_get_entry(int index)
{
    if (index < 0 || index >= TEX2D_NUM_ENTRIES) return nullptr;
    return &sTex2DEntries[index];
}

int tex2d_used_count(void)
{
    int count = 0;
    for (const Tex2DEntry& entry : sTex2DEntries) count += entry.mName[0] != '\0' ? 1 : 0;
    return count;
}
