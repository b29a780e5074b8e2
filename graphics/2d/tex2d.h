// The 2D picture cache: screens draw small pictures by file name without
// keeping texture handles. A fixed table of 1024 entries maps a file name to
// a held engine texture; every use refreshes the entry's time and entries
// unused for 3 s are released once per frame. Ages run on the monotonic
// clock, so setting the wall clock neither frees nor pins pictures.
// Main thread only.
#pragma once

#include <cstdint>

#include "graphics/2d/draw2d.h"
#include "platform/engine/texture_manager.h"

enum { TEX2D_NUM_ENTRIES = 1024, TEX2D_NAME_SIZE = 1024 };
static const int64_t TEX2D_EXPIRE_USEC = 3000000;

struct Tex2DEntry {
    char mName[TEX2D_NAME_SIZE];  // empty: the slot is free
    TextureHandle* mpHandle;      // owned, one hold on its texture (none when the picture did not load)
    uint64_t mLastUse;            // monotonic microseconds of the last lookup
};

// Marks every slot free (start-up, after the window and the fonts).
void tex2D_startup(void);
// The handle of the picture, loaded (type 0, clamped) into the first free
// slot on a miss; null when the name is null or empty or every slot is in use.
TextureHandle* tex2d_get(const char* p_name);
// Releases every entry 3 s or more old. Once per rendered frame.
void tex2d_expire(void);
// Draws the picture as a w by h rectangle centred at (x, y) in the 2D pass
// and returns its handle; null (nothing drawn) when the cache gives none. A
// picture that did not load is reported ("gl_name != 0") and drawn as a
// plain white rectangle.
TextureHandle* tex2d_draw(int x, int y, int w, int h, const char* p_name);

// Draws a textured quad strip (top-left, bottom-left, top-right,
// bottom-right; axis-aligned, its texture coordinates running linearly
// across it) with the texture bound, cut down to the part where the
// texture's visible texels (alpha above 0, see TextureObject) can show: the
// picture on the screen stays the same, fewer pixels are shaded. The cut
// keeps a margin of texels around the visible rectangle for the linear and
// mipmap filtering, keeps every side where the visible texels reach the
// texture's edge (clamping or wrapping repeats them), and leaves a quad that
// is rotated, or a wrapped texture's quad that repeats it, whole. Draws
// nothing for a wholly transparent picture or a quad wholly off the
// 640 by 480 screen, and returns false then; a handle without a texture
// draws the whole quad.
bool tex2d_draw_visible_quad(const TextureHandle* p_texture, const Draw2dVertex* p_quad);
// The quad that tex2d_draw_visible_quad draws, in `p_out`; false when it
// draws none.
bool tex2d_visible_quad(const TextureHandle* p_texture, const Draw2dVertex* p_quad, Draw2dVertex* p_out);

// For tests and diagnostics: the slot, in index order.
const Tex2DEntry* tex2d_get_entry(int index);
int tex2d_used_count(void);
