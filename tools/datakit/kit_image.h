// The data kit's texture painting: an RGBA picture in floats (0..1, rows
// top first) with filled and anti-aliased shapes, deterministic noise and
// the procedural surfaces of the venues (wood, planks, bricks, tiles,
// fabric), text through FreeType (DejaVu faces), blur and compositing, and
// the PNG output. Everything depends only on its arguments, so a generator
// paints the same picture on every run.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/datakit/datakit.h"

struct KitColor {
    float mR, mG, mB, mA;
};

// 0xRRGGBB with alpha 1 (or the given one).
KitColor kit_rgb(uint32_t rgb, float alpha = 1.f);
// a + (b - a) t per channel.
KitColor kit_mix(KitColor a, KitColor b, float t);
KitColor kit_scale(KitColor c, float factor);  // colour channels only

struct KitImage {
    int mWidth, mHeight;
    std::vector<float> mPx;  // 4 per pixel
};

void kit_image_init(KitImage* p_img, int width, int height, KitColor fill);
KitColor kit_image_get(const KitImage* p_img, int x, int y);  // clamped to the edges
void kit_image_set(KitImage* p_img, int x, int y, KitColor c);
// Source-over with a coverage 0..1 (outside the picture: nothing).
void kit_image_blend(KitImage* p_img, int x, int y, KitColor c, float coverage);

// Shapes in pixel coordinates (x right, y down), edges anti-aliased.
void kit_image_rect(KitImage* p_img, float x0, float y0, float x1, float y1, KitColor c);
void kit_image_rect_outline(KitImage* p_img, float x0, float y0, float x1, float y1, float thickness, KitColor c);
void kit_image_disc(KitImage* p_img, float cx, float cy, float radius, KitColor c);
void kit_image_ring(KitImage* p_img, float cx, float cy, float radius, float thickness, KitColor c);
void kit_image_line(KitImage* p_img, float x0, float y0, float x1, float y1, float width, KitColor c);
// A filled convex polygon of n corners (2 floats each).
void kit_image_polygon(KitImage* p_img, const float* p_xy, int n, KitColor c);
// A star of `points` spikes.
void kit_image_star(KitImage* p_img, float cx, float cy, float outer, float inner, int points, float turn_degrees,
                    KitColor c);
// Fades from c at the centre to nothing at the radius.
void kit_image_glow(KitImage* p_img, float cx, float cy, float radius, KitColor c);
void kit_image_vgradient(KitImage* p_img, float y0, float y1, KitColor top, KitColor bottom);

// Deterministic noise: a hash of integer coordinates in [0, 1), and smooth
// value noise over cells of `cell` pixels (repeating every `period` cells
// when period > 0, so textures tile).
float kit_hash(int x, int y, int seed);
float kit_value_noise(float x, float y, float cell, int seed, int period = 0);
// Brightness times 1 + amount * (noise - 0.5), fine grain plus coarse blotches.
void kit_image_noise(KitImage* p_img, float amount, float cell, int seed);

// Procedural surfaces, each filling the whole picture and tiling.
void kit_image_wood(KitImage* p_img, KitColor light, KitColor dark, int seed, float grain, bool b_along_y);
// Boards `board_px` wide running along y (or x), each its own tone.
void kit_image_planks(KitImage* p_img, KitColor light, KitColor dark, int boards, int seed, bool b_along_y);
void kit_image_bricks(KitImage* p_img, KitColor brick, KitColor mortar, int rows, int per_row, int seed);
void kit_image_tiles(KitImage* p_img, KitColor a, KitColor b, int cells, KitColor grout);
// Vertical stripes of two colours (wallpaper, velvet).
void kit_image_stripes(KitImage* p_img, KitColor a, KitColor b, int stripes, float soft);

enum KitFace { KIT_FACE_SANS_BOLD = 0, KIT_FACE_SERIF_BOLD = 1, KIT_FACE_SANS = 2, KIT_FACE_CONDENSED_BOLD = 3 };
// Text centred on (cx, cy), the capitals `height` pixels tall, drawn with
// its coverage; wider than `max_width` (when > 0) it is made smaller.
bool kit_image_text(KitImage* p_img, const char* p_text, float cx, float cy, float height, KitColor c, int face,
                    float max_width = 0.f);

// A box blur of the given radius, run three times (close to a Gaussian).
void kit_image_blur(KitImage* p_img, int radius);
// Source-over of src onto dst with its top-left corner at (x, y).
void kit_image_draw(KitImage* p_dst, const KitImage* p_src, int x, int y, float opacity = 1.f);
// Multiplies every colour channel by the factor.
void kit_image_tint(KitImage* p_img, KitColor factor);

// Writes RGB, or RGBA with b_alpha.
bool kit_image_write(DatakitContext* p_ctx, const char* p_relative, const KitImage* p_img, bool b_alpha);
