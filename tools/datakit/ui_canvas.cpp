// The data kit's picture canvas and UI element script writer.
#include "tools/datakit/ui_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "tools/datakit/png_writer.h"

#define UI_CANVAS_FONT_DIR "/usr/share/fonts/truetype/dejavu/"

static const char* const sFaceFiles[] = { "DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif-Bold.ttf" };

UiColor ui_rgba(uint32_t rgba)
{
    return UiColor{ (float)((rgba >> 24) & 0xFF) / 255.0f, (float)((rgba >> 16) & 0xFF) / 255.0f,
                    (float)((rgba >> 8) & 0xFF) / 255.0f, (float)(rgba & 0xFF) / 255.0f };
}

void ui_canvas_init(UiCanvas* p_canvas, int width, int height)
{
    p_canvas->mWidth = width;
    p_canvas->mHeight = height;
    p_canvas->mRgba.assign((size_t)width * height * 4, 0.0f);
}

void ui_canvas_blend(UiCanvas* p_canvas, int x, int y, UiColor color, float coverage)
{
    if (x < 0 || y < 0 || x >= p_canvas->mWidth || y >= p_canvas->mHeight) return;
    float a = std::min(1.0f, std::max(0.0f, coverage)) * color.mA;
    if (a <= 0.0f) return;
    float* p_px = &p_canvas->mRgba[((size_t)y * p_canvas->mWidth + x) * 4];
    float out_a = a + p_px[3] * (1.0f - a);
    if (out_a <= 0.0f) return;
    const float src[3] = { color.mR, color.mG, color.mB };
    for (int cc = 0; cc < 3; cc++) p_px[cc] = (src[cc] * a + p_px[cc] * p_px[3] * (1.0f - a)) / out_a;
    p_px[3] = out_a;
}

// Signed distance from (x, y) to a rounded rectangle (negative inside).
static float ui_round_rect_distance(float x, float y, float x0, float y0, float x1, float y1, float radius)
{
    float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    float hx = (x1 - x0) * 0.5f - radius, hy = (y1 - y0) * 0.5f - radius;
    float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    float inside = std::min(std::max(qx, qy), 0.0f);
    return outside + inside - radius;
}

static UiColor ui_mix(UiColor a, UiColor b, float t)
{
    return UiColor{ a.mR + (b.mR - a.mR) * t, a.mG + (b.mG - a.mG) * t, a.mB + (b.mB - a.mB) * t,
                    a.mA + (b.mA - a.mA) * t };
}

void ui_canvas_panel(UiCanvas* p_canvas, float x0, float y0, float x1, float y1, float radius, UiColor top,
                     UiColor bottom)
{
    int ya = std::max(0, (int)std::floor(y0) - 1), yb = std::min(p_canvas->mHeight, (int)std::ceil(y1) + 1);
    int xa = std::max(0, (int)std::floor(x0) - 1), xb = std::min(p_canvas->mWidth, (int)std::ceil(x1) + 1);
    for (int yy = ya; yy < yb; yy++) {
        float t = y1 > y0 ? std::min(1.0f, std::max(0.0f, ((float)yy + 0.5f - y0) / (y1 - y0))) : 0.0f;
        UiColor color = ui_mix(top, bottom, t);
        for (int xx = xa; xx < xb; xx++) {
            float d = ui_round_rect_distance((float)xx + 0.5f, (float)yy + 0.5f, x0, y0, x1, y1, radius);
            ui_canvas_blend(p_canvas, xx, yy, color, 0.5f - d);
        }
    }
}

void ui_canvas_outline(UiCanvas* p_canvas, float x0, float y0, float x1, float y1, float radius, float thickness,
                       UiColor color)
{
    float half = thickness * 0.5f;
    int ya = std::max(0, (int)std::floor(y0 - half) - 1), yb = std::min(p_canvas->mHeight, (int)std::ceil(y1 + half) + 1);
    int xa = std::max(0, (int)std::floor(x0 - half) - 1), xb = std::min(p_canvas->mWidth, (int)std::ceil(x1 + half) + 1);
    for (int yy = ya; yy < yb; yy++) {
        for (int xx = xa; xx < xb; xx++) {
            float d = ui_round_rect_distance((float)xx + 0.5f, (float)yy + 0.5f, x0, y0, x1, y1, radius);
            ui_canvas_blend(p_canvas, xx, yy, color, half - std::fabs(d) + 0.5f);
        }
    }
}

void ui_canvas_disc(UiCanvas* p_canvas, float cx, float cy, float radius, UiColor color)
{
    for (int yy = std::max(0, (int)(cy - radius) - 1); yy < std::min(p_canvas->mHeight, (int)(cy + radius) + 2); yy++)
        for (int xx = std::max(0, (int)(cx - radius) - 1); xx < std::min(p_canvas->mWidth, (int)(cx + radius) + 2); xx++) {
            float d = std::hypot((float)xx + 0.5f - cx, (float)yy + 0.5f - cy) - radius;
            ui_canvas_blend(p_canvas, xx, yy, color, 0.5f - d);
        }
}

void ui_canvas_ring(UiCanvas* p_canvas, float cx, float cy, float radius, float thickness, UiColor color)
{
    float reach = radius + thickness;
    for (int yy = std::max(0, (int)(cy - reach) - 1); yy < std::min(p_canvas->mHeight, (int)(cy + reach) + 2); yy++)
        for (int xx = std::max(0, (int)(cx - reach) - 1); xx < std::min(p_canvas->mWidth, (int)(cx + reach) + 2); xx++) {
            float d = std::fabs(std::hypot((float)xx + 0.5f - cx, (float)yy + 0.5f - cy) - radius);
            ui_canvas_blend(p_canvas, xx, yy, color, thickness * 0.5f - d + 0.5f);
        }
}

void ui_canvas_glow(UiCanvas* p_canvas, float cx, float cy, float radius, UiColor color)
{
    for (int yy = std::max(0, (int)(cy - radius)); yy < std::min(p_canvas->mHeight, (int)(cy + radius) + 1); yy++)
        for (int xx = std::max(0, (int)(cx - radius)); xx < std::min(p_canvas->mWidth, (int)(cx + radius) + 1); xx++) {
            float r = std::hypot((float)xx + 0.5f - cx, (float)yy + 0.5f - cy) / radius;
            if (r >= 1.0f) continue;
            float glow = (1.0f - r) * (1.0f - r);
            ui_canvas_blend(p_canvas, xx, yy, color, glow);
        }
}

void ui_canvas_burst(UiCanvas* p_canvas, float cx, float cy, float inner, float outer, int spikes, UiColor color)
{
    const float pi = 3.14159265f;
    for (int yy = std::max(0, (int)(cy - outer) - 1); yy < std::min(p_canvas->mHeight, (int)(cy + outer) + 2); yy++)
        for (int xx = std::max(0, (int)(cx - outer) - 1); xx < std::min(p_canvas->mWidth, (int)(cx + outer) + 2); xx++) {
            float dx = (float)xx + 0.5f - cx, dy = (float)yy + 0.5f - cy;
            float angle = std::atan2(dy, dx);
            // Alternating long and short spikes, linear between tips and notches.
            float phase = std::fmod((angle + pi) * (float)spikes / (2.0f * pi), 1.0f);
            float tri = 1.0f - std::fabs(phase * 2.0f - 1.0f);
            int spike = (int)((angle + pi) * (float)spikes / (2.0f * pi));
            float tip = (spike % 2) ? outer : outer * 0.75f;
            float edge = inner + (tip - inner) * tri;
            float d = std::hypot(dx, dy) - edge;
            ui_canvas_blend(p_canvas, xx, yy, color, 0.5f - d);
        }
}

// ---- text ----

struct UiGlyphMask {
    int mWidth = 0, mHeight = 0;
    std::vector<float> mAlpha;
};

static FT_Library ui_freetype(void)
{
    static FT_Library s_library = nullptr;
    if (s_library == nullptr && FT_Init_FreeType(&s_library) != 0) {
        fprintf(stderr, "datakit: FreeType does not start\n");
        s_library = nullptr;
    }
    return s_library;
}

static FT_Face ui_face(int face)
{
    static FT_Face s_faces[3] = { nullptr, nullptr, nullptr };
    if (face < 0 || face > 2) face = 0;
    if (s_faces[face] == nullptr) {
        FT_Library library = ui_freetype();
        std::string path = std::string(UI_CANVAS_FONT_DIR) + sFaceFiles[face];
        if (library == nullptr || FT_New_Face(library, path.c_str(), 0, &s_faces[face]) != 0) {
            fprintf(stderr, "datakit: cannot open the face %s\n", path.c_str());
            s_faces[face] = nullptr;
        }
    }
    return s_faces[face];
}

// The text's coverage mask with the baseline at `*p_baseline` rows from its top.
static bool ui_text_mask(FT_Face face, const char* p_text, int pixel_size, UiGlyphMask* p_mask, int* p_baseline)
{
    if (FT_Set_Pixel_Sizes(face, 0, (FT_UInt)pixel_size) != 0) return false;
    int ascent = (int)(face->size->metrics.ascender >> 6), descent = (int)(-face->size->metrics.descender >> 6);
    int width = 0;
    for (const char* p_c = p_text; *p_c != '\0'; p_c++) {
        if (FT_Load_Char(face, (unsigned char)*p_c, FT_LOAD_DEFAULT) != 0) continue;
        width += (int)((face->glyph->advance.x + 32) >> 6);
    }
    p_mask->mWidth = width + 4;
    p_mask->mHeight = ascent + descent + 4;
    p_mask->mAlpha.assign((size_t)p_mask->mWidth * p_mask->mHeight, 0.0f);
    *p_baseline = ascent + 2;
    int pen = 2;
    for (const char* p_c = p_text; *p_c != '\0'; p_c++) {
        if (FT_Load_Char(face, (unsigned char)*p_c, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        for (int yy = 0; yy < (int)bitmap.rows; yy++) {
            for (int xx = 0; xx < (int)bitmap.width; xx++) {
                int mx = pen + slot->bitmap_left + xx, my = *p_baseline - slot->bitmap_top + yy;
                if (mx < 0 || my < 0 || mx >= p_mask->mWidth || my >= p_mask->mHeight) continue;
                float value = (float)bitmap.buffer[(ptrdiff_t)yy * bitmap.pitch + xx] / 255.0f;
                float& dst = p_mask->mAlpha[(size_t)my * p_mask->mWidth + mx];
                dst = std::max(dst, value);
            }
        }
        pen += (int)((slot->advance.x + 32) >> 6);
    }
    return true;
}

static void ui_canvas_mask(UiCanvas* p_canvas, const UiGlyphMask& mask, int left, int top, UiColor color, float grow)
{
    int reach = (int)std::ceil(grow);
    for (int yy = -reach; yy < mask.mHeight + reach; yy++) {
        for (int xx = -reach; xx < mask.mWidth + reach; xx++) {
            float coverage = 0.0f;
            for (int dy = -reach; dy <= reach; dy++) {
                for (int dx = -reach; dx <= reach; dx++) {
                    int sx = xx + dx, sy = yy + dy;
                    if (sx < 0 || sy < 0 || sx >= mask.mWidth || sy >= mask.mHeight) continue;
                    float fall = std::min(1.0f, std::max(0.0f, grow + 1.0f - std::hypot((float)dx, (float)dy)));
                    coverage = std::max(coverage, mask.mAlpha[(size_t)sy * mask.mWidth + sx] * fall);
                }
            }
            if (coverage > 0.0f) ui_canvas_blend(p_canvas, left + xx, top + yy, color, coverage);
        }
    }
}

bool ui_canvas_text(UiCanvas* p_canvas, const char* p_text, int face, int pixel_size, float cx, float cy,
                    float max_width, UiColor color, float outline, UiColor outline_color, float shadow)
{
    FT_Face p_face = ui_face(face);
    if (p_face == nullptr) return false;
    UiGlyphMask mask;
    int baseline = 0;
    int size = pixel_size;
    for (;;) {
        if (!ui_text_mask(p_face, p_text, size, &mask, &baseline)) return false;
        if (max_width <= 0.0f || (float)(mask.mWidth - 4) <= max_width || size <= 6) break;
        size = std::max(6, (int)((float)size * max_width / (float)(mask.mWidth - 4)));
    }
    float cap = 0.72f * (float)size;
    int left = (int)std::lround(cx - (float)mask.mWidth * 0.5f);
    int top = (int)std::lround(cy + cap * 0.5f) - baseline;
    if (shadow > 0.0f) {
        int offset = (int)std::lround(shadow);
        ui_canvas_mask(p_canvas, mask, left + offset, top + offset, UiColor{ 0, 0, 0, 0.6f * color.mA }, outline);
    }
    if (outline > 0.0f) ui_canvas_mask(p_canvas, mask, left, top, outline_color, outline);
    ui_canvas_mask(p_canvas, mask, left, top, color, 0.0f);
    return true;
}

bool ui_canvas_write(DatakitContext* p_ctx, const UiCanvas* p_canvas, const char* p_relative)
{
    std::vector<uint8_t> pixels(p_canvas->mRgba.size());
    for (size_t ii = 0; ii < pixels.size(); ii++)
        pixels[ii] = (uint8_t)std::lround(std::min(1.0f, std::max(0.0f, p_canvas->mRgba[ii])) * 255.0f);
    return datakit_write_png(p_ctx, p_relative, p_canvas->mWidth, p_canvas->mHeight, DATAKIT_PNG_RGBA, pixels.data());
}

// ---- scripts ----

UiScriptTrack ui_track_hold(float a, float b, float c, float d)
{
    UiScriptTrack track;
    track.mbLoop = false;
    for (UiScriptKey& key : track.mKeys) key = UiScriptKey{ 0.0f, { a, b, c, d } };
    return track;
}

UiScriptTrack ui_track_move(const float from[4], const float to[4], float seconds, bool b_ease)
{
    // Five keys at 0, 1/4, 1/2, 3/4 and 1 of the time; eased keys approach
    // the end quickly, then slowly.
    UiScriptTrack track;
    track.mbLoop = false;
    for (int kk = 0; kk < 5; kk++) {
        float t = (float)kk / 4.0f;
        float f = b_ease ? 1.0f - (1.0f - t) * (1.0f - t) : t;
        UiScriptKey& key = track.mKeys[kk];
        key.mTime = seconds * t;
        for (int vv = 0; vv < 4; vv++) key.mV[vv] = from[vv] + (to[vv] - from[vv]) * f;
    }
    return track;
}

UiScriptTrack ui_track_keys(const std::vector<UiScriptKey>& keys, bool b_loop)
{
    UiScriptTrack track;
    track.mbLoop = b_loop;
    for (int kk = 0; kk < 5; kk++) {
        size_t from = keys.empty() ? 0 : std::min(keys.size() - 1, (size_t)kk);
        track.mKeys[kk] = keys.empty() ? UiScriptKey{ 0.0f, { 0, 0, 0, 0 } } : keys[from];
    }
    return track;
}

UiScriptState ui_state_still(const std::string& picture)
{
    UiScriptState state;
    state.mPicture = picture;
    state.mSound = 255;
    state.mbSoundLoop = false;
    state.mPosition = ui_track_hold(0.0f, 0.0f);
    state.mScale = ui_track_hold(1.0f, 1.0f);
    state.mColor = ui_track_hold(1.0f, 1.0f, 1.0f, 1.0f);
    return state;
}

static void ui_script_track(std::string* p_out, const char* p_label, int state, const UiScriptTrack& track, bool b_color)
{
    char line[256];
    snprintf(line, sizeof line, "%s, state %d\n%s\n", p_label, state + 1, track.mbLoop ? "true" : "false");
    *p_out += line;
    for (const UiScriptKey& key : track.mKeys) {
        if (b_color)
            snprintf(line, sizeof line, "%.3f %.4f %.4f %.4f %.4f\n", key.mTime, key.mV[0], key.mV[1], key.mV[2], key.mV[3]);
        else
            snprintf(line, sizeof line, "%.3f %.3f %.3f 0\n", key.mTime, key.mV[0], key.mV[1]);
        *p_out += line;
    }
}

bool ui_script_write(DatakitContext* p_ctx, const char* p_relative, const UiScriptState states[4])
{
    std::string text;
    char line[256];
    for (int ss = 0; ss < 4; ss++) {
        snprintf(line, sizeof line, "picture, state %d\n%s\n", ss + 1,
                 states[ss].mPicture.empty() ? "none" : states[ss].mPicture.c_str());
        text += line;
    }
    for (int ss = 0; ss < 4; ss++) {
        snprintf(line, sizeof line, "sound and loop, state %d\n%d %s\n", ss + 1, states[ss].mSound,
                 states[ss].mbSoundLoop ? "true" : "false");
        text += line;
    }
    for (int ss = 0; ss < 4; ss++) ui_script_track(&text, "position track (time x y unused)", ss, states[ss].mPosition, false);
    for (int ss = 0; ss < 4; ss++) ui_script_track(&text, "scale track (time x y unused)", ss, states[ss].mScale, false);
    for (int ss = 0; ss < 4; ss++) ui_script_track(&text, "colour track (time red green blue alpha)", ss, states[ss].mColor, true);
    return datakit_write_file(p_ctx, p_relative, text.data(), text.size());
}
