// The 2D pass: a 640 by 480 screen with y pointing up, drawn over the scene
// (and, early in the frame, under it for the full-screen overlay). Every 2D
// drawing of the system (text, pictures, boxes, fades, overlays) reaches the
// GL through the small table of operations below, so tests can swap in a
// recorder and check the geometry without a window.
#pragma once

#include <cstdint>

#include "foundation/debug.h"

void draw2d_begin(void);
void draw2d_end(void);

struct Draw2dVertex {
    float mX, mY, mZ;  // 2D-pass pixels
    float mS, mT;      // texture coordinates (unused when untextured)
};

struct Draw2dOps {
    void (*mpTexturing)(bool b_on);              // 2D texturing on or off
    void (*mpBindTexture)(unsigned gl_name);
    void (*mpColor4ub)(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
    void (*mpColor4f)(float red, float green, float blue, float alpha);
    void (*mpBlend)(bool b_additive);            // source alpha with one, or with one minus source alpha
    void (*mpQuadStrip)(const Draw2dVertex* p_vertices, bool b_textured);  // four vertices
};

// The operations in use; null puts the GL ones back.
void draw2d_set_ops(const Draw2dOps* p_ops);
const Draw2dOps* draw2d_get_ops(void);

void draw2d_texturing(bool b_on);
// Binds the GL texture name. A name of 0 (a texture that never loaded) is
// reported as the failed assertion "gl_name != 0" in the caller's file and
// line; texture 0 is bound then, which draws untextured.
void draw2d_bind_texture(unsigned gl_name, const char* p_file, int line);
#define DRAW2D_BIND(gl_name) draw2d_bind_texture((gl_name), DEBUG_FILE, __LINE__)
// Colour 0xRRGGBBAA, sent as red, green, blue, alpha bytes.
void draw2d_color(uint32_t rgba);
void draw2d_color4f(float red, float green, float blue, float alpha);
void draw2d_blend(bool b_additive);
void draw2d_quad_strip(const Draw2dVertex* p_vertices, bool b_textured);

// Filled rectangle of w by h centred at (x, y), at z = -1, in the colour;
// texturing is left as the caller has it.
void draw2d_box(float w, float h, float x, float y, uint32_t rgba);

// A highlight colour whose hue cycles with the game clock: period in seconds,
// phase in turns. Opaque.
uint32_t color_cycle(float period, float phase);
