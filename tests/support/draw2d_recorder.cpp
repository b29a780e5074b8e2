/*
 * Stands in for the 2D drawing operations with functions that write what they receive into the
 * live recorder. Texturing, bind, colour and blend calls update its current state, and each quad
 * copies that state beside its four vertices, so a recorded quad keeps the state it was drawn
 * with. The operations take no context argument and reach the recorder through one file-wide
 * pointer, set by the constructor and cleared by the destructor.
 */
#include "tests/support/draw2d_recorder.h"

#include <algorithm>

static Draw2dRecorder* spRecorder = nullptr;

static void rec_texturing(bool b_on)
{
    if (spRecorder) spRecorder->mbTexturing = b_on;
}

static void rec_bind(unsigned name)
{
    if (!spRecorder) return;
    spRecorder->mTexture = name;
    spRecorder->mBindCalls++;
    spRecorder->mBinds.push_back(name);
}

static void rec_color4ub(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    if (!spRecorder) return;
    // Scaled to the 0..1 range that the float variant stores, so 255 becomes 1.0 and tests compare
    // both colour calls alike.
    spRecorder->mColor[0] = r / 255.0f;
    spRecorder->mColor[1] = g / 255.0f;
    spRecorder->mColor[2] = b / 255.0f;
    spRecorder->mColor[3] = a / 255.0f;
    spRecorder->mColorCalls++;
}

static void rec_color4f(float r, float g, float b, float a)
{
    if (!spRecorder) return;
    spRecorder->mColor[0] = r;
    spRecorder->mColor[1] = g;
    spRecorder->mColor[2] = b;
    spRecorder->mColor[3] = a;
    spRecorder->mColorCalls++;
}

static void rec_blend(bool b_additive)
{
    if (spRecorder) spRecorder->mbAdditive = b_additive;
}

static void rec_quad(const Draw2dVertex* p_v, bool b_textured)
{
    if (!spRecorder) return;
    RecordedQuad quad;
    std::copy(p_v, p_v + 4, quad.mV);
    quad.mbTextured = b_textured;
    quad.mbTexturing = spRecorder->mbTexturing;
    quad.mTexture = spRecorder->mTexture;
    std::copy(spRecorder->mColor, spRecorder->mColor + 4, quad.mColor);
    quad.mbAdditive = spRecorder->mbAdditive;
    spRecorder->mQuads.push_back(quad);
}

static const Draw2dOps sRecorderOps = { rec_texturing, rec_bind, rec_color4ub, rec_color4f, rec_blend, rec_quad };

Draw2dRecorder::Draw2dRecorder() : mpPrevious(draw2d_get_ops())
{
    // One recorder at a time: the destructor sets this pointer to null and does not hand it back
    // to an outer instance.
    spRecorder = this;
    draw2d_set_ops(&sRecorderOps);
}

Draw2dRecorder::~Draw2dRecorder()
{
    draw2d_set_ops(mpPrevious);
    spRecorder = nullptr;
}

void Draw2dRecorder::clear()
{
    // The logs and counters restart, while the current texture, colour, blend and texturing state
    // carries over to the next quads.
    mQuads.clear();
    mBinds.clear();
    mColorCalls = 0;
    mBindCalls = 0;
}

// Vertices 0 and 3 are taken as opposite corners. The min and max make the edges independent of
// drawing direction, with y growing upwards.
float RecordedQuad::left() const { return std::min(mV[0].mX, mV[3].mX); }
float RecordedQuad::right() const { return std::max(mV[0].mX, mV[3].mX); }
float RecordedQuad::top() const { return std::max(mV[0].mY, mV[3].mY); }
float RecordedQuad::bottom() const { return std::min(mV[0].mY, mV[3].mY); }
