// The data kit's drawing of screen-element pictures and the writing of their
// scripts: an RGBA canvas with anti-aliased rounded panels, outlines, discs,
// glows and text (FreeType, DejaVu faces), and the 100-line UI element
// script (pictures, sounds, then position, scale and colour tracks of the
// states 1 to 4).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datakit/datakit.h"

struct UiCanvas {
    int mWidth, mHeight;
    std::vector<float> mRgba;  // premultiplied-free straight colour, 0..1, rows top first
};

struct UiColor {
    float mR, mG, mB, mA;
};

UiColor ui_rgba(uint32_t rgba);  // 0xRRGGBBAA

void ui_canvas_init(UiCanvas* p_canvas, int width, int height);
// Source-over blend of one pixel with coverage 0..1.
void ui_canvas_blend(UiCanvas* p_canvas, int x, int y, UiColor color, float coverage);
// A rounded rectangle [x0, x1) x [y0, y1) filled with a vertical gradient.
void ui_canvas_panel(UiCanvas* p_canvas, float x0, float y0, float x1, float y1, float radius, UiColor top,
                     UiColor bottom);
// Its outline, `thickness` wide, centred on the edge.
void ui_canvas_outline(UiCanvas* p_canvas, float x0, float y0, float x1, float y1, float radius, float thickness,
                       UiColor color);
void ui_canvas_disc(UiCanvas* p_canvas, float cx, float cy, float radius, UiColor color);
void ui_canvas_ring(UiCanvas* p_canvas, float cx, float cy, float radius, float thickness, UiColor color);
// A soft glow that fades from `color` at the centre to nothing at `radius`.
void ui_canvas_glow(UiCanvas* p_canvas, float cx, float cy, float radius, UiColor color);
// A spiky star burst (the "bang").
void ui_canvas_burst(UiCanvas* p_canvas, float cx, float cy, float inner, float outer, int spikes, UiColor color);

enum UiTextFace { UI_FACE_SANS = 0, UI_FACE_SANS_BOLD = 1, UI_FACE_SERIF_BOLD = 2 };
// Text centred at (cx, cy) (the middle of the capitals); shrunk to fit
// `max_width` when wider. A shadow of `shadow` pixels below and right when
// non-zero; an outline of `outline` pixels in the outline colour when non-zero.
bool ui_canvas_text(UiCanvas* p_canvas, const char* p_text, int face, int pixel_size, float cx, float cy,
                    float max_width, UiColor color, float outline = 0.0f, UiColor outline_color = UiColor{0, 0, 0, 1},
                    float shadow = 0.0f);

bool ui_canvas_write(DatakitContext* p_ctx, const UiCanvas* p_canvas, const char* p_relative);

// ---- scripts ----

struct UiScriptKey {
    float mTime;
    float mV[4];
};

struct UiScriptTrack {
    bool mbLoop;
    UiScriptKey mKeys[5];
};

struct UiScriptState {
    std::string mPicture;  // "data/..." path of the picture
    int mSound;            // game sound number; 47 or more: none
    bool mbSoundLoop;
    UiScriptTrack mPosition, mScale, mColor;
};

// A track that holds one value from the start (done at once).
UiScriptTrack ui_track_hold(float a, float b, float c = 0.0f, float d = 0.0f);
// From one value to another over `seconds` (ease-out when `b_ease`).
UiScriptTrack ui_track_move(const float from[4], const float to[4], float seconds, bool b_ease);
// Up to five (time, value) keys given in order; the last one repeats to fill five.
UiScriptTrack ui_track_keys(const std::vector<UiScriptKey>& keys, bool b_loop);

// A state showing `picture` still, in place, opaque white, without sound.
UiScriptState ui_state_still(const std::string& picture);

// Writes "UI/<dir>/<name>.txt" with the four states.
bool ui_script_write(DatakitContext* p_ctx, const char* p_relative, const UiScriptState states[4]);
