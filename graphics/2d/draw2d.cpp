/*
 * Sets up and undoes the GL state for 2D drawing, and passes colours, textures, blending and quads
 * on to it. The drawing wrappers go through the table that spOps points to, so draw2d_set_ops
 * redirects them all at once. draw2d_begin and draw2d_end call the GL directly and must be paired,
 * because each begin pushes one matrix and one attribute group that the matching end pops. Colour,
 * texture and blend are current state, so they have to be sent before the quad they apply to, as
 * draw2d_box does. color_cycle stands apart: it only turns the timer into a colour.
 */
#include "graphics/2d/draw2d.h"

#include <GL/gl.h>
#include <cmath>

#include "foundation/debug.h"
#include "foundation/lib_timer.h"
#include "graphics/render/graphics_matrix.h"

void draw2d_begin(void)
{
    graphics_set_2d_projection();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Saved before the first change below, so that draw2d_end can bring back the caller's texture,
    // blend, alpha-test and depth settings with one pop.
    glPushAttrib(GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);
    glAlphaFunc(GL_NOTEQUAL, 0.0f);
    glEnable(GL_ALPHA_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
}

void draw2d_end(void)
{
    glPopAttrib();
    // The saved attribute groups do not include the matrix mode, so the modelview stack is
    // selected again; otherwise the pop could act on another stack.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

static void draw2d_gl_texturing(bool b_on)
{
    if (b_on) glEnable(GL_TEXTURE_2D);
    else glDisable(GL_TEXTURE_2D);
}

static void draw2d_gl_bind(unsigned gl_name) { glBindTexture(GL_TEXTURE_2D, gl_name); }

static void draw2d_gl_color4ub(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    glColor4ub(red, green, blue, alpha);
}

static void draw2d_gl_color4f(float red, float green, float blue, float alpha)
{
    glColor4f(red, green, blue, alpha);
}

static void draw2d_gl_blend(bool b_additive)
{
    glBlendFunc(GL_SRC_ALPHA, b_additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
}

static void draw2d_gl_quad_strip(const Draw2dVertex* p_v, bool b_textured)
{
    glBegin(GL_QUAD_STRIP);
    for (int ii = 0; ii < 4; ii++) {
        // The coordinate goes first because glVertex3f takes whatever texture coordinate is
        // current.
        if (b_textured) glTexCoord2f(p_v[ii].mS, p_v[ii].mT);
        glVertex3f(p_v[ii].mX, p_v[ii].mY, p_v[ii].mZ);
    }
    glEnd();
}

static const Draw2dOps sGlOps = {
    draw2d_gl_texturing, draw2d_gl_bind, draw2d_gl_color4ub, draw2d_gl_color4f, draw2d_gl_blend,
    draw2d_gl_quad_strip,
};
// Never null, since draw2d_set_ops replaces null by the GL table; the wrappers rely on this and
// call through it without a test.
static const Draw2dOps* spOps = &sGlOps;

void draw2d_set_ops(const Draw2dOps* p_ops) { spOps = p_ops != nullptr ? p_ops : &sGlOps; }
const Draw2dOps* draw2d_get_ops(void) { return spOps; }

void draw2d_texturing(bool b_on) { spOps->mpTexturing(b_on); }

void draw2d_bind_texture(unsigned gl_name, const char* p_file, int line)
{
    if (gl_name == 0) debug_assert_failed(p_file, line, "gl_name != 0");
    spOps->mpBindTexture(gl_name);
}

void draw2d_color(uint32_t rgba)
{
    spOps->mpColor4ub((uint8_t)(rgba >> 24), (uint8_t)(rgba >> 16), (uint8_t)(rgba >> 8), (uint8_t)rgba);
}

void draw2d_color4f(float red, float green, float blue, float alpha)
{
    spOps->mpColor4f(red, green, blue, alpha);
}

void draw2d_blend(bool b_additive) { spOps->mpBlend(b_additive); }

void draw2d_quad_strip(const Draw2dVertex* p_vertices, bool b_textured)
{
    spOps->mpQuadStrip(p_vertices, b_textured);
}

void draw2d_box(float w, float h, float x, float y, uint32_t rgba)
{
    float hw = w * 0.5f, hh = h * 0.5f;
    const Draw2dVertex v[4] = {
        { x - hw, y + hh, -1.0f, 0.0f, 0.0f },
        { x - hw, y - hh, -1.0f, 0.0f, 0.0f },
        { x + hw, y + hh, -1.0f, 0.0f, 0.0f },
        { x + hw, y - hh, -1.0f, 0.0f, 0.0f },
    };
    draw2d_color(rgba);
    draw2d_quad_strip(v, false);
}

uint32_t color_cycle(float period, float phase)
{
    uint32_t t = (uint32_t)master_timer_elapsed_usec(nullptr);
    uint32_t p = (uint32_t)(period * 1000000.0f);
    if (p == 0) p = 1;  // a zero period would divide by zero: treat as the shortest one
    // With period 2, phase 0.25 and 500000 usec on the timer, the sum is 0.25 + 0.25 = half a
    // turn: s is 0.5 and c is 0, which gives red 127, green 0 and blue 127.
    float angle = (phase + (float)t / (float)p) * 2.0f * (float)M_PI;
    float s = 0.5f + 0.5f * sinf(angle);
    float c = 0.5f + 0.5f * cosf(angle);
    uint32_t red = (uint32_t)(255.0f * s);
    uint32_t green = (uint32_t)(255.0f * c);
    uint32_t blue = (uint32_t)(255.0f * (1.0f - s));
    return (red << 24) + (green << 16) + (blue << 8) + 255u;
}
