#include "graphics/2d/tex2d.h"

#include <cmath>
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
    tex2d_draw_visible_quad(p_handle, quad);
    draw2d_texturing(false);
    return p_handle;
}

// The screen the 2D pass draws on.
static const float TEX2D_SCREEN_W = 640.0f, TEX2D_SCREEN_H = 480.0f;

// One axis of the cut: the quad runs from position p0 (coordinate c0) to p1
// (c1); the visible texels are [visible0, visible1) of `size` texels.
// Narrows the four values to the visible part with `margin` texels around
// it; false when nothing of the picture can show along this axis.
static bool tex2d_trim_axis(float* p_p0, float* p_p1, float* p_c0, float* p_c1, int visible0, int visible1,
                            int size, float margin, bool b_clamp)
{
    const float c0 = *p_c0, c1 = *p_c1;
    if (c0 == c1 || size <= 0) return true;  // one texel row or column stretched: nothing to cut
    const float lo = fminf(c0, c1), hi = fmaxf(c0, c1);
    const float fsize = (float)size;
    float keep_lo = ((float)visible0 - margin) / fsize, keep_hi = ((float)visible1 + margin) / fsize;
    if (b_clamp) {
        // Beyond the edges the clamp repeats the edge texels: a side whose
        // visible texels reach the edge stays whole.
        if (keep_lo <= 0.0f) keep_lo = lo;
        if (keep_hi >= 1.0f) keep_hi = hi;
    } else if (keep_lo <= 0.0f || keep_hi >= 1.0f || lo < 0.0f || hi > 1.0f) {
        // The wrap brings the far side's texels in, or the quad repeats the picture.
        return true;
    }
    const float new_lo = fmaxf(lo, keep_lo), new_hi = fminf(hi, keep_hi);
    if (new_lo >= new_hi) return false;
    const float scale = (*p_p1 - *p_p0) / (c1 - c0);
    const float p0 = *p_p0;
    if (c0 < c1) {
        if (new_lo > c0) { *p_c0 = new_lo; *p_p0 = p0 + (new_lo - c0) * scale; }
        if (new_hi < c1) { *p_c1 = new_hi; *p_p1 = p0 + (new_hi - c0) * scale; }
    } else {
        if (new_hi < c0) { *p_c0 = new_hi; *p_p0 = p0 + (new_hi - c0) * scale; }
        if (new_lo > c1) { *p_c1 = new_lo; *p_p1 = p0 + (new_lo - c0) * scale; }
    }
    return true;
}

// Texels around the visible rectangle that filtering can still reach. When
// the picture is drawn smaller than its texels, the mipmap levels that the
// filter reads (up to one level past the level of detail, each level's texel
// covering 2^level texels) reach further out.
static float tex2d_filter_margin(float texels_per_pixel)
{
    if (!(texels_per_pixel > 1.0f)) return 1.0f;
    return 4.0f * texels_per_pixel + 2.0f;
}

bool tex2d_visible_quad(const TextureHandle* p_texture, const Draw2dVertex* p_quad, Draw2dVertex* p_out)
{
    ASSERT_OR_RETURN(p_quad != nullptr && p_out != nullptr, false);
    for (int ii = 0; ii < 4; ii++) p_out[ii] = p_quad[ii];
    float x0 = p_quad[0].mX, x1 = p_quad[2].mX, y0 = p_quad[0].mY, y1 = p_quad[1].mY;
    float s0 = p_quad[0].mS, s1 = p_quad[2].mS, t0 = p_quad[0].mT, t1 = p_quad[1].mT;
    const bool b_axis_aligned = p_quad[1].mX == x0 && p_quad[3].mX == x1 && p_quad[2].mY == y0 &&
                                p_quad[3].mY == y1 && p_quad[1].mS == s0 && p_quad[3].mS == s1 &&
                                p_quad[2].mT == t0 && p_quad[3].mT == t1;
    float min_x = p_quad[0].mX, max_x = p_quad[0].mX, min_y = p_quad[0].mY, max_y = p_quad[0].mY;
    for (int ii = 1; ii < 4; ii++) {
        min_x = fminf(min_x, p_quad[ii].mX);
        max_x = fmaxf(max_x, p_quad[ii].mX);
        min_y = fminf(min_y, p_quad[ii].mY);
        max_y = fmaxf(max_y, p_quad[ii].mY);
    }
    if (max_x <= 0.0f || min_x >= TEX2D_SCREEN_W || max_y <= 0.0f || min_y >= TEX2D_SCREEN_H) return false;

    const TextureObject* p_object = p_texture != nullptr ? p_texture->mpObject : nullptr;
    if (p_object == nullptr) return true;
    if (p_object->mVisibleRight <= p_object->mVisibleLeft || p_object->mVisibleBottom <= p_object->mVisibleTop)
        return false;
    const int tex_w = p_object->mTextureWidth, tex_h = p_object->mTextureHeight;
    if (!b_axis_aligned || x0 == x1 || y0 == y1 || tex_w <= 0 || tex_h <= 0) return true;

    const float texels_x = fabsf(s1 - s0) * (float)tex_w / fabsf(x1 - x0);
    const float texels_y = fabsf(t1 - t0) * (float)tex_h / fabsf(y1 - y0);
    const float margin = tex2d_filter_margin(fmaxf(texels_x, texels_y));
    if (!tex2d_trim_axis(&x0, &x1, &s0, &s1, p_object->mVisibleLeft, p_object->mVisibleRight, tex_w, margin,
                         p_object->mbClamp) ||
        !tex2d_trim_axis(&y0, &y1, &t0, &t1, p_object->mVisibleTop, p_object->mVisibleBottom, tex_h, margin,
                         p_object->mbClamp))
        return false;
    const float xs[4] = { x0, x0, x1, x1 }, ys[4] = { y0, y1, y0, y1 };
    const float ss[4] = { s0, s0, s1, s1 }, ts[4] = { t0, t1, t0, t1 };
    for (int ii = 0; ii < 4; ii++) {
        p_out[ii].mX = xs[ii];
        p_out[ii].mY = ys[ii];
        p_out[ii].mS = ss[ii];
        p_out[ii].mT = ts[ii];
    }
    return true;
}

bool tex2d_draw_visible_quad(const TextureHandle* p_texture, const Draw2dVertex* p_quad)
{
    Draw2dVertex quad[4];
    if (!tex2d_visible_quad(p_texture, p_quad, quad)) return false;
    draw2d_quad_strip(quad, true);
    return true;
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
