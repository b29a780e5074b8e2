// The data kit's texture painting.
#include "tools/datakit/kit_image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "tools/datakit/png_writer.h"

// Paints procedural textures into a float RGBA image in memory and writes it out as a PNG. Pixels
// lie row by row, four floats each, with y growing downward and colour not multiplied by alpha.
// Shapes, glows, gradients, text and pasted images work out a coverage per pixel and composite
// through kit_image_blend, while the surface painters overwrite opaque pixels through
// kit_image_set. Randomness comes from kit_hash, a pure function of coordinates and seed, so equal
// arguments repeat a picture. An image must pass through kit_image_init before painting, and
// kit_image_write makes the final clamp to bytes. The only state kept between calls is the
// FreeType library and its opened faces.
static const float KIT_IMG_PI = 3.14159265358979f;

// zlib level of the kit's pictures: much faster than the best on noisy
// surfaces, for files a little larger.
enum { KIT_IMAGE_PNG_LEVEL = 6 };

// Takes red from the high byte, green from the middle and blue from the low one: 0x804020 gives
// about 0.50, 0.25 and 0.13. Bits above the low 24 are ignored.
KitColor kit_rgb(uint32_t rgb, float alpha)
{
    return KitColor{ (float)((rgb >> 16) & 0xff) / 255.f, (float)((rgb >> 8) & 0xff) / 255.f,
                     (float)(rgb & 0xff) / 255.f, alpha };
}

// Alpha is interpolated too. t is not clamped, so callers that can leave 0..1 must clamp it first,
// as kit_image_vgradient does.
KitColor kit_mix(KitColor a, KitColor b, float t)
{
    return KitColor{ a.mR + (b.mR - a.mR) * t, a.mG + (b.mG - a.mG) * t, a.mB + (b.mB - a.mB) * t,
                     a.mA + (b.mA - a.mA) * t };
}

// Alpha stays as it is, and the channels may go above 1. Such values can stay in the image until a
// filter or kit_image_write clamps them.
KitColor kit_scale(KitColor c, float f) { return KitColor{ c.mR * f, c.mG * f, c.mB * f, c.mA }; }

static float kit_clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }

void kit_image_init(KitImage* p_img, int width, int height, KitColor fill)
{
    p_img->mWidth = width;
    p_img->mHeight = height;
    // Widening to size_t before multiplying keeps large sizes from overflowing int. The loop below
    // writes every pixel, because resize leaves old contents in an image that is used again.
    p_img->mPx.resize((size_t)width * (size_t)height * 4);
    for (size_t i = 0; i < (size_t)width * (size_t)height; i++) {
        p_img->mPx[i * 4 + 0] = fill.mR;
        p_img->mPx[i * 4 + 1] = fill.mG;
        p_img->mPx[i * 4 + 2] = fill.mB;
        p_img->mPx[i * 4 + 3] = fill.mA;
    }
}

// Coordinates outside the image read the nearest edge pixel, so the image must hold at least one
// pixel.
KitColor kit_image_get(const KitImage* p_img, int x, int y)
{
    x = std::max(0, std::min(p_img->mWidth - 1, x));
    y = std::max(0, std::min(p_img->mHeight - 1, y));
    const float* p = &p_img->mPx[((size_t)y * (size_t)p_img->mWidth + (size_t)x) * 4];
    return KitColor{ p[0], p[1], p[2], p[3] };
}

// Replaces all four channels without compositing. Writes outside the image are dropped, so
// painters need not clip.
void kit_image_set(KitImage* p_img, int x, int y, KitColor c)
{
    if (x < 0 || y < 0 || x >= p_img->mWidth || y >= p_img->mHeight) return;
    float* p = &p_img->mPx[((size_t)y * (size_t)p_img->mWidth + (size_t)x) * 4];
    p[0] = c.mR;
    p[1] = c.mG;
    p[2] = c.mB;
    p[3] = c.mA;
}

// Composites c over the pixel, with coverage scaling the colour's own alpha. Pixels outside the
// image are ignored, so shapes may hang over the edges.
void kit_image_blend(KitImage* p_img, int x, int y, KitColor c, float coverage)
{
    if (x < 0 || y < 0 || x >= p_img->mWidth || y >= p_img->mHeight) return;
    float a = kit_clamp01(c.mA * coverage);
    if (a <= 0.f) return;
    float* p = &p_img->mPx[((size_t)y * (size_t)p_img->mWidth + (size_t)x) * 4];
    float out_a = a + p[3] * (1.f - a);
    if (out_a <= 0.f) return;
    const float src[3] = { c.mR, c.mG, c.mB };
    // Each colour is weighted by its alpha and the sum divided by the resulting alpha, since
    // stored colour is not premultiplied. With a = 0.5 over a pixel of alpha 0.5, out_a is 0.75
    // and the new colour counts for two thirds. Over a fully transparent pixel the old colour
    // drops out entirely. p[3] must be updated after this loop, which still reads the old alpha.
    for (int k = 0; k < 3; k++) p[k] = (src[k] * a + p[k] * p[3] * (1.f - a)) / out_a;
    p[3] = out_a;
}

// Overlap of the pixel [i, i + 1) with [a, b).
static float kit_overlap(int i, float a, float b)
{
    float lo = std::max((float)i, a), hi = std::min((float)i + 1.f, b);
    return hi > lo ? hi - lo : 0.f;
}

// Edges may fall between pixels: each pixel's coverage is its horizontal overlap times its
// vertical overlap. From x0 = 2.25 to x1 = 4.5, columns 2, 3 and 4 get 0.75, 1 and 0.5. Corners
// may come in either order.
void kit_image_rect(KitImage* p_img, float x0, float y0, float x1, float y1, KitColor c)
{
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    // The ceilf bound is inclusive and can take in one column too many; its overlap is then 0 and
    // kit_image_blend leaves it alone.
    int ix0 = std::max(0, (int)floorf(x0)), ix1 = std::min(p_img->mWidth - 1, (int)ceilf(x1));
    int iy0 = std::max(0, (int)floorf(y0)), iy1 = std::min(p_img->mHeight - 1, (int)ceilf(y1));
    for (int y = iy0; y <= iy1; y++) {
        float cy = kit_overlap(y, y0, y1);
        if (cy <= 0.f) continue;
        for (int x = ix0; x <= ix1; x++) kit_image_blend(p_img, x, y, c, cy * kit_overlap(x, x0, x1));
    }
}

void kit_image_rect_outline(KitImage* p_img, float x0, float y0, float x1, float y1, float t, KitColor c)
{
    kit_image_rect(p_img, x0, y0, x1, y0 + t, c);
    kit_image_rect(p_img, x0, y1 - t, x1, y1, c);
    // The side bars stop short of the top and bottom bars. If they overlapped, a translucent
    // colour would be blended twice at the corners and show darker or denser there.
    kit_image_rect(p_img, x0, y0 + t, x0 + t, y1 - t, c);
    kit_image_rect(p_img, x1 - t, y0 + t, x1, y1 - t, c);
}

void kit_image_disc(KitImage* p_img, float cx, float cy, float radius, KitColor c)
{
    int x0 = (int)floorf(cx - radius - 1), x1 = (int)ceilf(cx + radius + 1);
    int y0 = (int)floorf(cy - radius - 1), y1 = (int)ceilf(cy + radius + 1);
    for (int y = std::max(0, y0); y <= std::min(p_img->mHeight - 1, y1); y++) {
        for (int x = std::max(0, x0); x <= std::min(p_img->mWidth - 1, x1); x++) {
            float d = hypotf((float)x + 0.5f - cx, (float)y + 0.5f - cy);
            // Distance is measured from the pixel's centre, and coverage falls from 1 to 0 across
            // one pixel around the edge. With radius 10, a distance of 9.5 gives 1, 10 gives 0.5
            // and 10.5 gives 0. The extra pixel in the bounds above leaves room for this ramp.
            kit_image_blend(p_img, x, y, c, kit_clamp01(radius - d + 0.5f));
        }
    }
}

// The band is centred on radius, half the thickness to each side: radius 10 and thickness 4 cover
// distances from 8 to 12.
void kit_image_ring(KitImage* p_img, float cx, float cy, float radius, float thickness, KitColor c)
{
    float outer = radius + thickness * 0.5f, inner = radius - thickness * 0.5f;
    int x0 = (int)floorf(cx - outer - 1), x1 = (int)ceilf(cx + outer + 1);
    int y0 = (int)floorf(cy - outer - 1), y1 = (int)ceilf(cy + outer + 1);
    for (int y = std::max(0, y0); y <= std::min(p_img->mHeight - 1, y1); y++) {
        for (int x = std::max(0, x0); x <= std::min(p_img->mWidth - 1, x1); x++) {
            float d = hypotf((float)x + 0.5f - cx, (float)y + 0.5f - cy);
            // The first factor fades out past the outer edge and the second fades out inside the
            // inner one. Multiplying them leaves full coverage only where both are 1.
            float cov = kit_clamp01(outer - d + 0.5f) * kit_clamp01(d - inner + 0.5f);
            kit_image_blend(p_img, x, y, c, cov);
        }
    }
}

void kit_image_line(KitImage* p_img, float x0, float y0, float x1, float y1, float width, KitColor c)
{
    float half = width * 0.5f;
    int bx0 = (int)floorf(std::min(x0, x1) - half - 1), bx1 = (int)ceilf(std::max(x0, x1) + half + 1);
    int by0 = (int)floorf(std::min(y0, y1) - half - 1), by1 = (int)ceilf(std::max(y0, y1) + half + 1);
    float dx = x1 - x0, dy = y1 - y0;
    float len2 = dx * dx + dy * dy;
    for (int y = std::max(0, by0); y <= std::min(p_img->mHeight - 1, by1); y++) {
        for (int x = std::max(0, bx0); x <= std::min(p_img->mWidth - 1, bx1); x++) {
            float px = (float)x + 0.5f, py = (float)y + 0.5f;
            // t is the position of the pixel's projection along the segment, 0 at the start and 1
            // at the end. A segment of zero length would divide by zero, so it takes t = 0 and is
            // drawn as a dot of diameter width.
            float t = len2 > 0.f ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0.f;
            // Clamping makes pixels beyond an end measure their distance to the end point, which
            // gives the line round caps.
            t = kit_clamp01(t);
            float d = hypotf(px - (x0 + t * dx), py - (y0 + t * dy));
            kit_image_blend(p_img, x, y, c, kit_clamp01(half - d + 0.5f));
        }
    }
}

// Even-odd test: counts how many edges a ray going right from the point crosses, flipping the
// answer at each. p_xy holds n pairs of x and y, and the last point joins the first.
static bool kit_point_in_polygon(const float* p_xy, int n, float px, float py)
{
    bool b_in = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        float xi = p_xy[i * 2], yi = p_xy[i * 2 + 1], xj = p_xy[j * 2], yj = p_xy[j * 2 + 1];
        // The first condition holds only when the edge's ends lie on different sides of the ray,
        // so yj - yi cannot be zero in the division. Using the same strict comparison for both
        // ends makes a ray through a vertex count consistently for the two edges that share it.
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) b_in = !b_in;
    }
    return b_in;
}

// Fills by the even-odd rule, so areas an outline wraps twice stay empty. Fewer than three points
// paint nothing.
void kit_image_polygon(KitImage* p_img, const float* p_xy, int n, KitColor c)
{
    if (n < 3) return;
    float minx = p_xy[0], maxx = p_xy[0], miny = p_xy[1], maxy = p_xy[1];
    for (int i = 1; i < n; i++) {
        minx = std::min(minx, p_xy[i * 2]);
        maxx = std::max(maxx, p_xy[i * 2]);
        miny = std::min(miny, p_xy[i * 2 + 1]);
        maxy = std::max(maxy, p_xy[i * 2 + 1]);
    }
    for (int y = std::max(0, (int)floorf(miny)); y <= std::min(p_img->mHeight - 1, (int)ceilf(maxy)); y++) {
        for (int x = std::max(0, (int)floorf(minx)); x <= std::min(p_img->mWidth - 1, (int)ceilf(maxx)); x++) {
            int inside = 0;
            // Tests a 4 by 4 grid of points at offsets 0.125, 0.375, 0.625 and 0.875 in each
            // direction. The share that falls inside becomes the coverage, so 8 hits of 16 give
            // 0.5. The cost is 16 tests per pixel of the bounding box, each walking all the edges.
            for (int sy = 0; sy < 4; sy++)
                for (int sx = 0; sx < 4; sx++)
                    inside += kit_point_in_polygon(p_xy, n, (float)x + (sx + 0.5f) / 4.f, (float)y + (sy + 0.5f) / 4.f);
            if (inside > 0) kit_image_blend(p_img, x, y, c, (float)inside / 16.f);
        }
    }
}

void kit_image_star(KitImage* p_img, float cx, float cy, float outer, float inner, int points, float turn, KitColor c)
{
    std::vector<float> xy;
    for (int i = 0; i < points * 2; i++) {
        float r = (i % 2 == 0) ? outer : inner;
        // The -90 degrees puts the first tip straight up when turn is 0, because y grows downward;
        // a positive turn rotates clockwise. Tips and notches alternate at half steps: five points
        // give ten vertices 36 degrees apart.
        float a = (turn - 90.f) * KIT_IMG_PI / 180.f + (float)i * KIT_IMG_PI / (float)points;
        xy.push_back(cx + r * cosf(a));
        xy.push_back(cy + r * sinf(a));
    }
    kit_image_polygon(p_img, xy.data(), points * 2, c);
}

void kit_image_glow(KitImage* p_img, float cx, float cy, float radius, KitColor c)
{
    for (int y = std::max(0, (int)(cy - radius)); y <= std::min(p_img->mHeight - 1, (int)(cy + radius)); y++) {
        for (int x = std::max(0, (int)(cx - radius)); x <= std::min(p_img->mWidth - 1, (int)(cx + radius)); x++) {
            float d = hypotf((float)x + 0.5f - cx, (float)y + 0.5f - cy) / radius;
            if (d >= 1.f) continue;
            // The squared falloff is strongest at the centre and flattens out towards the rim, so
            // no edge shows: halfway out it is 0.25.
            float f = (1.f - d) * (1.f - d);
            kit_image_blend(p_img, x, y, c, f);
        }
    }
}

// Fills the full width of the rows from y0 to y1 and leaves the others alone. The colours are
// blended, so a gradient with alpha below 1 tints what is already there.
void kit_image_vgradient(KitImage* p_img, float y0, float y1, KitColor top, KitColor bottom)
{
    for (int y = std::max(0, (int)y0); y < std::min(p_img->mHeight, (int)ceilf(y1)); y++) {
        float t = y1 > y0 ? ((float)y + 0.5f - y0) / (y1 - y0) : 0.f;
        KitColor c = kit_mix(top, bottom, kit_clamp01(t));
        for (int x = 0; x < p_img->mWidth; x++) kit_image_blend(p_img, x, y, c, 1.f);
    }
}

// ---------------------------------------------------------------------------
// Noise

float kit_hash(int x, int y, int seed)
{
    // The casts to unsigned make negative coordinates valid and let the products wrap, where
    // signed overflow would be undefined. Changing any constant here changes every noisy picture.
    uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u + (uint32_t)seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Keeps 24 bits, which a float holds exactly, so the result is at least 0 and stays strictly
    // below 1. Callers that scale it to an index depend on that.
    return (float)(h & 0xffffff) / 16777216.f;
}

// Smooth noise in 0..1: hashes the four corners of the lattice square around the point and
// interpolates between them. cell is the lattice spacing in the units of x and y and must not be
// zero. A positive period repeats the lattice after that many cells on both axes; 0 leaves it
// unrepeated.
float kit_value_noise(float x, float y, float cell, int seed, int period)
{
    float fx = x / cell, fy = y / cell;
    int ix = (int)floorf(fx), iy = (int)floorf(fy);
    float tx = fx - (float)ix, ty = fy - (float)iy;
    // Eases the fractions so that the slope is zero at the lattice lines; plain linear weights
    // would leave visible creases there.
    tx = tx * tx * (3.f - 2.f * tx);
    ty = ty * ty * (3.f - 2.f * ty);
    auto corner = [&](int cx, int cy) {
        if (period > 0) {
            // The remainder of a negative number is negative in C++, so the period is added and
            // the remainder taken again: with period 4, -1 becomes 3.
            cx = ((cx % period) + period) % period;
            cy = ((cy % period) + period) % period;
        }
        return kit_hash(cx, cy, seed);
    };
    float a = corner(ix, iy), b = corner(ix + 1, iy), c = corner(ix, iy + 1), d = corner(ix + 1, iy + 1);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

void kit_image_noise(KitImage* p_img, float amount, float cell, int seed)
{
    // The lattice wraps after as many whole cells as fit across the width. At width 256 and cell
    // 32 the period is 8, so the corners at x = 256 equal those at x = 0.
    int period = cell > 0.f ? std::max(1, (int)((float)p_img->mWidth / cell)) : 0;
    for (int y = 0; y < p_img->mHeight; y++) {
        for (int x = 0; x < p_img->mWidth; x++) {
            float n = 0.6f * kit_hash(x, y, seed) + 0.4f * kit_value_noise((float)x, (float)y, cell, seed + 7, period);
            // n stays within 0..1, so the factor stays within half of amount around 1: amount 0.2
            // gives 0.9 to 1.1. All three channels share it, which varies brightness without
            // shifting hue, and alpha is not touched.
            float f = 1.f + amount * (n - 0.5f);
            float* p = &p_img->mPx[((size_t)y * (size_t)p_img->mWidth + (size_t)x) * 4];
            for (int k = 0; k < 3; k++) p[k] = kit_clamp01(p[k] * f);
        }
    }
}

// ---------------------------------------------------------------------------
// Surfaces

// Grain value 0..1 at (s across the grain, t along it) of a board.
static float kit_grain(float s, float t, float width, float length, int seed, float grain)
{
    // The lattice has three cells along the length and a period of 3, so the warp at t = length
    // meets the warp at t = 0. It shifts the rings by up to 2.2 cycles, which bends them.
    float warp = kit_value_noise(s * 2.f, t, length / 3.f, seed, 3) * 2.2f;
    float rings = (s / width) * grain + warp;
    float band = 0.5f + 0.5f * sinf(rings * 2.f * KIT_IMG_PI);
    // Squaring narrows the dark bands and widens the light ones: a middle value of 0.5 drops to
    // 0.25.
    band = band * band;
    // Scaling s up and t down stretches the noise along the grain: one cell spans about 13 pixels
    // along it but less than one across.
    float streak = kit_value_noise(s * 3.f, t * 0.15f, 2.f, seed + 3);
    return kit_clamp01(0.65f * band + 0.35f * streak);
}

// Treats the whole image as one board. grain is the number of rings across it before warping, and
// b_along_y makes the grain run vertically.
void kit_image_wood(KitImage* p_img, KitColor light, KitColor dark, int seed, float grain, bool b_along_y)
{
    float w = (float)(b_along_y ? p_img->mWidth : p_img->mHeight);
    float l = (float)(b_along_y ? p_img->mHeight : p_img->mWidth);
    for (int y = 0; y < p_img->mHeight; y++) {
        for (int x = 0; x < p_img->mWidth; x++) {
            float s = (float)(b_along_y ? x : y), t = (float)(b_along_y ? y : x);
            float g = kit_grain(s, t, w, l, seed, grain);
            KitColor c = kit_mix(light, dark, g);
            c.mA = 1.f;
            kit_image_set(p_img, x, y, c);
        }
    }
}

void kit_image_planks(KitImage* p_img, KitColor light, KitColor dark, int boards, int seed, bool b_along_y)
{
    int across = b_along_y ? p_img->mWidth : p_img->mHeight;
    int along = b_along_y ? p_img->mHeight : p_img->mWidth;
    float board_w = (float)across / (float)boards;
    for (int y = 0; y < p_img->mHeight; y++) {
        for (int x = 0; x < p_img->mWidth; x++) {
            int s = b_along_y ? x : y, t = b_along_y ? y : x;
            int board = (int)((float)s / board_w);
            float in_board = (float)s - (float)board * board_w;
            // Each board has its own tone and one end joint.
            float tone = 0.75f + 0.5f * kit_hash(board, 0, seed);
            int joint = (int)(kit_hash(board, 1, seed) * (float)along);
            // Distance along the board from its end joint, wrapped so that the board continues
            // over the image's edge. With along = 100 and joint = 30, t = 30 gives 0 and t = 10
            // gives 80.
            int rel = ((t - joint) % along + along) % along;
            // The offset by board and the separate seed keep neighbouring boards from showing the
            // same grain. Passing rel instead of t makes the grain start at the joint.
            float g = kit_grain(in_board + (float)board * 37.f, (float)rel, board_w, (float)along, seed + board, 3.f);
            KitColor c = kit_scale(kit_mix(light, dark, g), tone);
            float edge = std::min(in_board, board_w - in_board);
            // Draws the seams between boards and the end joint as dark lines. With boards 32
            // pixels wide only in_board = 0 qualifies, as 31 is still a full pixel from the far
            // edge, so each seam is one pixel wide.
            if (edge < 1.f || rel < 1) c = kit_scale(dark, 0.45f);
            c.mA = 1.f;
            kit_image_set(p_img, x, y, c);
        }
    }
}

void kit_image_bricks(KitImage* p_img, KitColor brick, KitColor mortar, int rows, int per_row, int seed)
{
    float row_h = (float)p_img->mHeight / (float)rows;
    float brick_w = (float)p_img->mWidth / (float)per_row;
    // Mortar takes 12 percent of a row's height, but at least one pixel so that it does not vanish
    // in small pictures. The same thickness serves the vertical joints.
    float joint = std::max(1.f, row_h * 0.12f);
    for (int y = 0; y < p_img->mHeight; y++) {
        int row = (int)((float)y / row_h);
        float in_row = (float)y - (float)row * row_h;
        float shift = (row % 2) ? brick_w * 0.5f : 0.f;
        for (int x = 0; x < p_img->mWidth; x++) {
            // Odd rows move by half a brick and wrap at the width. The brick cut by the right edge
            // thus goes on at the left with the same col, and so with the same tone.
            float xs = fmodf((float)x + shift, (float)p_img->mWidth);
            int col = (int)(xs / brick_w);
            float in_col = xs - (float)col * brick_w;
            KitColor c;
            if (in_row < joint || in_col < joint) {
                c = kit_scale(mortar, 0.9f + 0.2f * kit_hash(x, y, seed));
            } else {
                // Tone is hashed from the brick's column and row, so it is constant over one
                // brick, while speck is hashed per pixel. The second seed keeps the two patterns
                // apart.
                float tone = 0.8f + 0.35f * kit_hash(col, row, seed);
                float speck = 0.9f + 0.2f * kit_hash(x, y, seed + 1);
                c = kit_scale(brick, tone * speck);
            }
            c.mA = 1.f;
            kit_image_set(p_img, x, y, c);
        }
    }
}

void kit_image_tiles(KitImage* p_img, KitColor a, KitColor b, int cells, KitColor grout)
{
    float cw = (float)p_img->mWidth / (float)cells, ch = (float)p_img->mHeight / (float)cells;
    for (int y = 0; y < p_img->mHeight; y++) {
        for (int x = 0; x < p_img->mWidth; x++) {
            int cx = (int)((float)x / cw), cy = (int)((float)y / ch);
            float ix = (float)x - (float)cx * cw, iy = (float)y - (float)cy * ch;
            // Neighbouring cells differ by one in cx + cy, so the colours alternate like a
            // chessboard. An even number of cells keeps them alternating when the picture repeats.
            KitColor c = ((cx + cy) % 2 == 0) ? a : b;
            // Grout fills the first pixel row and column of each cell: with 16-pixel cells, x = 16
            // begins cell 1 with ix = 0.
            if (ix < 1.f || iy < 1.f) c = grout;
            c.mA = 1.f;
            kit_image_set(p_img, x, y, c);
        }
    }
}

// stripes counts pairs, one stripe of a and one of b. The colour depends on x alone, so it is
// worked out once per column.
void kit_image_stripes(KitImage* p_img, KitColor a, KitColor b, int stripes, float soft)
{
    float w = (float)p_img->mWidth / (float)stripes;
    for (int x = 0; x < p_img->mWidth; x++) {
        float t = fmodf((float)x + 0.5f, w) / w;  // 0..1 across one stripe pair
        float f = 0.5f + 0.5f * cosf(t * 2.f * KIT_IMG_PI);
        // A cosine gives a at the ends of the pair and b in its middle. Dividing by soft steepens
        // it around 0.5: soft = 1 keeps the plain cosine, and 0.5 saturates where f is below 0.25
        // or above 0.75. Zero or less gives hard edges.
        if (soft > 0.f) f = kit_clamp01((f - 0.5f) / soft + 0.5f);
        else f = f > 0.5f ? 1.f : 0.f;
        KitColor c = kit_mix(b, a, f);
        c.mA = 1.f;
        for (int y = 0; y < p_img->mHeight; y++) kit_image_set(p_img, x, y, c);
    }
}

// ---------------------------------------------------------------------------
// Text

#define KIT_FONT_DIR "/usr/share/fonts/truetype/dejavu/"

// The position here is the face number that callers pass. New faces belong at the end, or existing
// numbers would change meaning; entry 0 also serves for numbers out of range.
static const char* const sKitFaceFiles[] = {
    KIT_FONT_DIR "DejaVuSans-Bold.ttf",
    KIT_FONT_DIR "DejaVuSerif-Bold.ttf",
    KIT_FONT_DIR "DejaVuSans.ttf",
    KIT_FONT_DIR "DejaVuSansCondensed-Bold.ttf",
};
enum { KIT_NUM_FACES = (int)(sizeof sKitFaceFiles / sizeof sKitFaceFiles[0]) };

static FT_Library sKitFreeType;
static FT_Face spKitFaces[KIT_NUM_FACES];
static bool sbKitFreeTypeTried;

// Starts FreeType on first use and opens each face when it is first asked for, then keeps it for
// later calls. Returns null on failure. A failed start is not tried again, but a face that did not
// open is tried at each request.
static FT_Face kit_face(int face)
{
    if (face < 0 || face >= KIT_NUM_FACES) face = 0;
    if (!sbKitFreeTypeTried) {
        sbKitFreeTypeTried = true;
        if (FT_Init_FreeType(&sKitFreeType) != 0) {
            fprintf(stderr, "datakit: FreeType does not start\n");
            sKitFreeType = nullptr;
        }
    }
    if (sKitFreeType == nullptr) return nullptr;
    if (spKitFaces[face] == nullptr && FT_New_Face(sKitFreeType, sKitFaceFiles[face], 0, &spKitFaces[face]) != 0) {
        fprintf(stderr, "datakit: cannot open the face %s\n", sKitFaceFiles[face]);
        spKitFaces[face] = nullptr;
    }
    return spKitFaces[face];
}

// Sums the glyph advances at the size currently set on the face, so FT_Set_Pixel_Sizes must come
// first. Each byte is taken as one character code, and glyphs that fail to load add nothing, just
// as the drawing loop skips them.
static float kit_text_width(FT_Face p_face, const char* p_text)
{
    float width = 0.f;
    for (const char* p = p_text; *p != '\0'; p++) {
        if (FT_Load_Char(p_face, (unsigned char)*p, FT_LOAD_DEFAULT) != 0) continue;
        // Advances are in 64ths of a pixel.
        width += (float)p_face->glyph->advance.x / 64.f;
    }
    return width;
}

// Centres the text on (cx, cy), with height as the height of its capitals. Text wider than a
// positive max_width is shrunk as a whole. Returns false, painting nothing, when the face is
// unavailable, the text is null or height is below 1.
bool kit_image_text(KitImage* p_img, const char* p_text, float cx, float cy, float height, KitColor c, int face,
                    float max_width)
{
    FT_Face p_face = kit_face(face);
    if (p_face == nullptr || p_text == nullptr || height < 1.f) return false;
    // The capitals of the DejaVu faces stand about 0.73 of the em.
    float em = height / 0.73f;
    // Opened faces are shared between calls and remember their size, so it must be set each time.
    // Capitals of 73 pixels need an em of 100.
    FT_Set_Pixel_Sizes(p_face, 0, (FT_UInt)std::max(1.f, roundf(em)));
    float width = kit_text_width(p_face, p_text);
    if (max_width > 0.f && width > max_width) {
        em *= max_width / width;
        // height shrinks along with em because the baseline below is derived from it; otherwise
        // shrunk text would sit too low.
        height *= max_width / width;
        FT_Set_Pixel_Sizes(p_face, 0, (FT_UInt)std::max(1.f, roundf(em)));
        width = kit_text_width(p_face, p_text);
    }
    float pen = cx - width * 0.5f;
    int baseline = (int)roundf(cy + height * 0.5f);
    for (const char* p = p_text; *p != '\0'; p++) {
        if (FT_Load_Char(p_face, (unsigned char)*p, FT_LOAD_RENDER) != 0) continue;
        FT_GlyphSlot g = p_face->glyph;
        // bitmap_top counts upward from the baseline while image rows go downward, hence the
        // subtraction. Only the drawing position is rounded; pen keeps its fraction, so rounding
        // errors do not add up along the text.
        int left = (int)roundf(pen) + g->bitmap_left, top = baseline - g->bitmap_top;
        for (unsigned row = 0; row < g->bitmap.rows; row++) {
            for (unsigned col = 0; col < g->bitmap.width; col++) {
                unsigned char v = g->bitmap.buffer[row * (unsigned)g->bitmap.pitch + col];
                if (v != 0) kit_image_blend(p_img, left + (int)col, top + (int)row, c, (float)v / 255.f);
            }
        }
        pen += (float)g->advance.x / 64.f;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Filters

static void kit_box_pass(std::vector<float>* p_px, int w, int h, int radius, bool b_horizontal)
{
    // Results go to a separate buffer because the sliding window still needs original values
    // behind the current pixel.
    std::vector<float> out(p_px->size());
    int n = b_horizontal ? w : h, lines = b_horizontal ? h : w;
    for (int line = 0; line < lines; line++) {
        for (int k = 0; k < 4; k++) {
            float sum = 0.f;
            int count = 0;
            auto at = [&](int i) -> float {
                int x = b_horizontal ? i : line, y = b_horizontal ? line : i;
                return (*p_px)[((size_t)y * (size_t)w + (size_t)x) * 4 + (size_t)k];
            };
            // Fills the window for pixel 0. Positions outside the line are left out of both sum
            // and count, so edges average only real pixels instead of darkening: with radius 1,
            // the values 1, 2, 6 become 1.5, 3, 4.
            for (int i = -radius; i <= radius; i++) {
                if (i >= 0 && i < n) {
                    sum += at(i);
                    count++;
                }
            }
            for (int i = 0; i < n; i++) {
                int x = b_horizontal ? i : line, y = b_horizontal ? line : i;
                out[((size_t)y * (size_t)w + (size_t)x) * 4 + (size_t)k] = count > 0 ? sum / (float)count : 0.f;
                // Moves the window one step by dropping one value and adding one, so the cost per
                // pixel does not grow with radius.
                int leave = i - radius, enter = i + radius + 1;
                if (leave >= 0 && leave < n) {
                    sum -= at(leave);
                    count--;
                }
                if (enter >= 0 && enter < n) {
                    sum += at(enter);
                    count++;
                }
            }
        }
    }
    *p_px = out;
}

void kit_image_blur(KitImage* p_img, int radius)
{
    if (radius <= 0) return;
    // Blur colour weighted by alpha so that transparent pixels carry no colour.
    size_t n = (size_t)p_img->mWidth * (size_t)p_img->mHeight;
    for (size_t i = 0; i < n; i++)
        for (int k = 0; k < 3; k++) p_img->mPx[i * 4 + (size_t)k] *= p_img->mPx[i * 4 + 3];
    // Three box blurs in a row come close to a Gaussian, and each splits into a horizontal and a
    // vertical pass.
    for (int pass = 0; pass < 3; pass++) {
        kit_box_pass(&p_img->mPx, p_img->mWidth, p_img->mHeight, radius, true);
        kit_box_pass(&p_img->mPx, p_img->mWidth, p_img->mHeight, radius, false);
    }
    for (size_t i = 0; i < n; i++) {
        float a = p_img->mPx[i * 4 + 3];
        // Undoes the weighting by alpha. Pixels whose alpha is zero become black, which also
        // avoids dividing by zero.
        for (int k = 0; k < 3; k++) p_img->mPx[i * 4 + (size_t)k] = a > 0.f ? kit_clamp01(p_img->mPx[i * 4 + (size_t)k] / a) : 0.f;
    }
}

// Pastes p_src with its top left corner at (x, y), which may be negative or run past the far
// edges, since the blend clips. opacity multiplies the source's own alpha.
void kit_image_draw(KitImage* p_dst, const KitImage* p_src, int x, int y, float opacity)
{
    for (int sy = 0; sy < p_src->mHeight; sy++) {
        for (int sx = 0; sx < p_src->mWidth; sx++) {
            KitColor c = kit_image_get(p_src, sx, sy);
            kit_image_blend(p_dst, x + sx, y + sy, c, opacity);
        }
    }
}

// Multiplies colour channel by channel; the alpha of f is not used and the image's alpha stays.
void kit_image_tint(KitImage* p_img, KitColor f)
{
    size_t n = (size_t)p_img->mWidth * (size_t)p_img->mHeight;
    for (size_t i = 0; i < n; i++) {
        p_img->mPx[i * 4 + 0] = kit_clamp01(p_img->mPx[i * 4 + 0] * f.mR);
        p_img->mPx[i * 4 + 1] = kit_clamp01(p_img->mPx[i * 4 + 1] * f.mG);
        p_img->mPx[i * 4 + 2] = kit_clamp01(p_img->mPx[i * 4 + 2] * f.mB);
    }
}

// Without b_alpha the fourth channel is simply left out, not composited onto a background, so
// translucent pixels keep their full colour.
bool kit_image_write(DatakitContext* p_ctx, const char* p_relative, const KitImage* p_img, bool b_alpha)
{
    int channels = b_alpha ? 4 : 3;
    std::vector<uint8_t> bytes((size_t)p_img->mWidth * (size_t)p_img->mHeight * (size_t)channels);
    for (size_t i = 0; i < (size_t)p_img->mWidth * (size_t)p_img->mHeight; i++) {
        for (int k = 0; k < channels; k++) {
            // Painters may leave values outside 0..1, and without the clamp the conversion to a
            // byte would wrap. Rounding sends 0.5 to 128.
            float v = kit_clamp01(p_img->mPx[i * 4 + (size_t)k]);
            bytes[i * (size_t)channels + (size_t)k] = (uint8_t)lroundf(v * 255.f);
        }
    }
    return datakit_write_png_level(p_ctx, p_relative, p_img->mWidth, p_img->mHeight,
                                   b_alpha ? DATAKIT_PNG_RGBA : DATAKIT_PNG_RGB, bytes.data(), KIT_IMAGE_PNG_LEVEL);
}
