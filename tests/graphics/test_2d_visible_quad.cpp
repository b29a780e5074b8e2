// Pictures drawn as their visible part: the rectangle of texels with alpha
// above 0 found at load, the quad cut down to it (with the filter's margin,
// the clamped and wrapped edges, flips and scales), and, under a display,
// the same pixels on the screen from the cut quad as from the whole one with
// fewer fragments shaded.
#include <gtest/gtest.h>

// Has to stand before the GL headers: glext.h declares entry points such as glBeginQuery and
// glGetQueryObjectui64v only when this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/2d/draw2d.h"
#include "graphics/2d/tex2d.h"
#include "graphics/engine_ext/graphics_core.h"
#include "graphics/engine_ext/texture_ext.h"
#include "foundation/mono_clock.h"
#include "platform/engine/res_manager.h"
#include "tests/support/draw2d_recorder.h"
#include "tests/support/gl_test_window.h"
#include "tests/support/png_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// Time moves only when a test writes here, so the picture cache can be aged without waiting.
uint64_t sFakeUsec = 0;
uint64_t fake_mono(void) { return sFakeUsec; }

// A w by h picture, transparent (with a colour in the transparent texels,
// which filtering must never show) but for the texels given.
struct Texel {
    int mX, mY;
    // Red is in the top byte, then green and blue, with alpha in the lowest byte: 0x20408080 has
    // alpha 0x80.
    uint32_t mRgba;
};
std::vector<uint32_t> picture(int w, int h, const std::vector<Texel>& texels)
{
    // Full red and blue with alpha 0, so a hidden texel that leaks through filtering shows up as a
    // strong colour.
    std::vector<uint32_t> pixels((size_t)w * (size_t)h, 0xFF00FF00u);
    // Rows run from the top with no padding. Positions are not checked, so each texel must lie
    // inside w by h; a later texel at the same place replaces an earlier one.
    for (const Texel& t : texels) pixels[(size_t)t.mY * (size_t)w + (size_t)t.mX] = t.mRgba;
    return pixels;
}

// A quad strip (top-left, bottom-left, top-right, bottom-right) of the 2D
// pass, y up, for a rectangle given with its top edge.
void rect_quad(float left, float top, float right, float bottom, float s0, float t0, float s1, float t1,
               Draw2dVertex* p_out)
{
    // The first texture row pair (s0, t0) goes with the top-left corner. Corners 0 and 3 are
    // opposite, so those two alone give all the edges of the rectangle.
    const Draw2dVertex v[4] = {
        { left, top, 0.0f, s0, t0 },
        { left, bottom, 0.0f, s0, t1 },
        { right, top, 0.0f, s1, t0 },
        { right, bottom, 0.0f, s1, t1 },
    };
    memcpy(p_out, v, sizeof v);
}

}  // namespace

// Starts the engine around each test and keeps the handles the test loads. The temporary directory
// is a member, so it is there before SetUp runs and goes away only after TearDown has released the
// textures and stopped the engine.
class VisibleRectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, but TearDown still runs.
        ASSERT_EQ(graphics_core_startup(), 1);
        res_set_mod_paths("data");
    }
    void TearDown() override
    {
        // The holds are given back while the engine is still up; shutdown comes last.
        for (TextureHandle& handle : mHandles) texture_release(&handle);
        graphics_core_shutdown();
    }
    // Writes the pixels as a PNG, loads it back under the same path and takes a hold that TearDown
    // gives back. The write is checked with EXPECT because ASSERT cannot be used in a function
    // that returns a value; callers check the handle themselves.
    TextureHandle load(const std::string& name, int w, int h, const std::vector<uint32_t>& pixels)
    {
        const std::string path = "data/tex2d/" + name;
        EXPECT_TRUE(png_fixture_write(png_fixture_rgba(w, h, pixels), path));
        TextureHandle handle = texture_get_by_name(path.c_str(), TEXTURE_TYPE_PLAIN, true);
        texture_hold(handle);
        mHandles.push_back(handle);
        return handle;
    }
    TempDirScope mTemp{ "visible_quad" };
    std::vector<TextureHandle> mHandles;
};

TEST_F(VisibleRectTest, TheRectangleHoldsEveryTexelWhoseAlphaIsAboveZero)
{
    struct Case {
        const char* mpName;
        std::vector<Texel> mTexels;
        // Right and bottom are one past the last visible texel, so right minus left is the width.
        int mLeft, mTop, mRight, mBottom;
    };
    // In the first case the outermost texels are columns 5 and 19 and rows 3 and 10, giving 5, 3,
    // 20, 11. Its texel at (5, 3) has alpha 1, the smallest that counts. A picture with nothing
    // visible gives an empty rectangle of zeros.
    const Case cases[] = {
        { "margins.png", { { 5, 3, 0xFFFFFF01u }, { 19, 10, 0x20408080u }, { 7, 6, 0xFFFFFFFFu } }, 5, 3, 20, 11 },
        { "corner.png", { { 31, 15, 0x000000FFu } }, 31, 15, 32, 16 },
        { "origin.png", { { 0, 0, 0x000000FFu } }, 0, 0, 1, 1 },
        { "empty.png", {}, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mpName);
        TextureHandle handle = load(c.mpName, 32, 16, picture(32, 16, c.mTexels));
        ASSERT_TRUE(handle.isValid());
        EXPECT_EQ(handle.mpObject->mVisibleLeft, c.mLeft);
        EXPECT_EQ(handle.mpObject->mVisibleTop, c.mTop);
        EXPECT_EQ(handle.mpObject->mVisibleRight, c.mRight);
        EXPECT_EQ(handle.mpObject->mVisibleBottom, c.mBottom);
    }
    // A picture without alpha shows whole.
    const std::string path = "data/tex2d/opaque.png";
    // 84 is 12 times 7, one value for each texel of a picture stored without an alpha channel.
    ASSERT_TRUE(png_fixture_write(png_fixture_rgb(12, 7, std::vector<uint32_t>(84, 0x102030u)), path));
    TextureHandle opaque = texture_get_by_name(path.c_str(), TEXTURE_TYPE_PLAIN, true);
    texture_hold(opaque);
    mHandles.push_back(opaque);
    ASSERT_TRUE(opaque.isValid());
    EXPECT_EQ(opaque.mpObject->mVisibleLeft, 0);
    EXPECT_EQ(opaque.mpObject->mVisibleTop, 0);
    EXPECT_EQ(opaque.mpObject->mVisibleRight, 12);
    EXPECT_EQ(opaque.mpObject->mVisibleBottom, 7);
}

TEST_F(VisibleRectTest, DrawnPicturesSendOnlyTheirVisibleRectangle)
{
    // 64 by 32, visible texels [10, 40) by [4, 20).
    TextureHandle handle = load("sprite.png", 64, 32,
                                picture(64, 32, { { 10, 4, 0xFFFFFFFFu }, { 39, 19, 0xFFFFFFFFu } }));
    ASSERT_TRUE(handle.isValid());
    // The expected texture coordinates below are divided by 64 and 32, so they hold only if the
    // texture was not resized on loading.
    ASSERT_EQ(handle.getDownloadedWidth(), 64);
    sFakeUsec = 1000;
    // The fake clock goes in before the 2D cache starts, so that the cache reads no real time.
    mono_clock_set_source(fake_mono);
    tex2D_startup();
    Draw2dRecorder rec;
    // The result is kept and asserted only after the clean-up: a fatal failure here would return
    // with the picture still cached and the fake clock still in place.
    const bool b_drawn = tex2d_draw(132, 284, 64, 32, "data/tex2d/sprite.png") != nullptr;
    sFakeUsec += 100000000;  // the picture cache lets go before the engine stops
    tex2d_expire();
    mono_clock_set_source(nullptr);
    ASSERT_TRUE(b_drawn);
    ASSERT_EQ(rec.mQuads.size(), 1u);
    // The picture spans x 100..164 and y 300..268; one texel kept around.
    const RecordedQuad& q = rec.mQuads[0];
    // Columns 10 to 40 grow by one texel to 9 and 41, so x runs from 100 + 9 to 100 + 41. Rows 4
    // to 20 grow to 3 and 21, and y falls from 300 - 3 to 300 - 21.
    EXPECT_FLOAT_EQ(q.left(), 109.0f);
    EXPECT_FLOAT_EQ(q.right(), 141.0f);
    EXPECT_FLOAT_EQ(q.top(), 297.0f);
    EXPECT_FLOAT_EQ(q.bottom(), 279.0f);
    EXPECT_FLOAT_EQ(q.mV[0].mS, 9.0f / 64.0f);
    EXPECT_FLOAT_EQ(q.mV[3].mS, 41.0f / 64.0f);
    EXPECT_FLOAT_EQ(q.mV[0].mT, 3.0f / 32.0f);
    EXPECT_FLOAT_EQ(q.mV[3].mT, 21.0f / 32.0f);
}

// Calls the cutting function directly on a hand-filled texture object, so wrapping, flips and
// scales can be tried without loading a picture.
TEST_F(VisibleRectTest, TheCutFollowsFlipsScalesEdgesAndWrapping)
{
    TextureObject object;
    memset(&object, 0, sizeof object);
    object.mTextureWidth = 64;
    object.mTextureHeight = 32;
    object.mBitmapWidth = 64;
    object.mBitmapHeight = 32;
    // Points at the local object and is never held or released, so it stays out of mHandles.
    TextureHandle handle = { &object };

    struct Case {
        const char* mpWhat;
        int mVisible[4];  // left, top, right, bottom
        bool mbClamp;
        float mQuad[8];  // left, top, right, bottom, s at left, t at top, s at right, t at bottom
        bool mbDrawn;
        float mExpect[8];
    };
    // With s flipped, texel 41 lies 23 pixels from the left, hence x 123. Half size widens columns
    // 20 to 40 by 10 each way to 10 and 50, or x 105 and 125. In the partial case s 0.5 is texel
    // 32, so the left edge stays and the right edge falls at texel 41, 9 pixels along. When
    // wrapping, an axis stays whole if the visible part touches its edge, since filtering reaches
    // round to the other side, or if the texture repeats along it.
    const Case cases[] = {
        { "one texel per pixel", { 10, 4, 40, 20 }, true, { 100, 300, 164, 268, 0, 0, 1, 1 }, true,
          { 109, 297, 141, 279, 9 / 64.f, 3 / 32.f, 41 / 64.f, 21 / 32.f } },
        { "flipped both ways", { 10, 4, 40, 20 }, true, { 100, 300, 164, 268, 1, 1, 0, 0 }, true,
          { 123, 289, 155, 271, 41 / 64.f, 21 / 32.f, 9 / 64.f, 3 / 32.f } },
        { "twice the size", { 10, 4, 40, 20 }, true, { 100, 300, 228, 236, 0, 0, 1, 1 }, true,
          { 118, 294, 182, 258, 9 / 64.f, 3 / 32.f, 41 / 64.f, 21 / 32.f } },
        // Two texels a pixel: the mipmap levels reach 10 texels out.
        { "half the size", { 20, 12, 40, 20 }, true, { 100, 300, 132, 284, 0, 0, 1, 1 }, true,
          { 105, 299, 125, 285, 10 / 64.f, 2 / 32.f, 50 / 64.f, 30 / 32.f } },
        { "visible to the clamped edges", { 0, 4, 64, 32 }, true, { 100, 300, 164, 268, 0, 0, 1, 1 }, true,
          { 100, 297, 164, 268, 0, 3 / 32.f, 1, 1 } },
        { "a part of the texture", { 10, 4, 40, 20 }, true, { 0, 100, 32, 84, 0.5f, 0, 1, 0.5f }, true,
          { 0, 97, 9, 84, 0.5f, 3 / 32.f, 41 / 64.f, 0.5f } },
        { "wrapped, visible inside", { 10, 4, 40, 20 }, false, { 100, 300, 164, 268, 0, 0, 1, 1 }, true,
          { 109, 297, 141, 279, 9 / 64.f, 3 / 32.f, 41 / 64.f, 21 / 32.f } },
        { "wrapped, visible to one edge", { 10, 4, 64, 20 }, false, { 100, 300, 164, 268, 0, 0, 1, 1 }, true,
          { 100, 297, 164, 279, 0, 3 / 32.f, 1, 21 / 32.f } },
        { "wrapped and repeated", { 10, 4, 40, 20 }, false, { 100, 300, 228, 268, 0, 0, 2, 1 }, true,
          { 100, 297, 228, 279, 0, 3 / 32.f, 2, 21 / 32.f } },
        { "the cut part shows nothing", { 10, 4, 40, 20 }, true, { 0, 100, 32, 84, 0.9f, 0, 1, 0.5f }, false, {} },
        { "wholly transparent", { 0, 0, 0, 0 }, true, { 100, 300, 164, 268, 0, 0, 1, 1 }, false, {} },
        { "off the screen's left", { 0, 0, 64, 32 }, true, { -80, 300, -16, 268, 0, 0, 1, 1 }, false, {} },
        { "off the screen's top", { 0, 0, 64, 32 }, true, { 100, 540, 164, 481, 0, 0, 1, 1 }, false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mpWhat);
        object.mVisibleLeft = c.mVisible[0];
        object.mVisibleTop = c.mVisible[1];
        object.mVisibleRight = c.mVisible[2];
        object.mVisibleBottom = c.mVisible[3];
        object.mbClamp = c.mbClamp;
        const float* p = c.mQuad;
        Draw2dVertex quad[4], out[4];
        rect_quad(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], quad);
        // The return value says whether there is anything to draw. It is false when no visible
        // texel falls in the part used, and also for a quad wholly off the screen, even if all its
        // texels are visible.
        ASSERT_EQ(tex2d_visible_quad(&handle, quad, out), c.mbDrawn);
        // The output vertices are not looked at when nothing is to be drawn.
        if (!c.mbDrawn) continue;
        Draw2dVertex expect[4];
        const float* e = c.mExpect;
        rect_quad(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], expect);
        for (int ii = 0; ii < 4; ii++) {
            EXPECT_NEAR(out[ii].mX, expect[ii].mX, 1e-4f) << ii;
            EXPECT_NEAR(out[ii].mY, expect[ii].mY, 1e-4f) << ii;
            EXPECT_NEAR(out[ii].mS, expect[ii].mS, 1e-6f) << ii;
            EXPECT_NEAR(out[ii].mT, expect[ii].mT, 1e-6f) << ii;
            EXPECT_EQ(out[ii].mZ, 0.0f);
        }
    }

    // A turned quad, and a handle without a texture, are drawn whole.
    object.mVisibleLeft = 10, object.mVisibleTop = 4, object.mVisibleRight = 40, object.mVisibleBottom = 20;
    object.mbClamp = true;
    // The two left corners have different x, 100 and 90, so the sides do not follow the axes and
    // cutting by columns and rows does not apply.
    const Draw2dVertex turned[4] = {
        { 100, 300, 0, 0, 0 }, { 90, 270, 0, 0, 1 }, { 160, 310, 0, 1, 0 }, { 150, 280, 0, 1, 1 },
    };
    TextureHandle none = { nullptr };
    for (const TextureHandle* p_handle : { &handle, &none }) {
        Draw2dVertex out[4];
        ASSERT_TRUE(tex2d_visible_quad(p_handle, turned, out));
        // Compared byte for byte, without a tolerance, since an uncut quad must come back as an
        // exact copy.
        EXPECT_EQ(memcmp(out, turned, sizeof turned), 0);
    }
}

// Under a display: the cut quad puts the same pixels on the screen as the
// whole quad, for a picture with soft edges and colour hidden in its
// transparent texels, at several scales, flips and sub-pixel places, and
// shades fewer fragments where the renderer counts them.
class VisibleQuadScreenTest : public VisibleRectTest {
protected:
    void SetUp() override
    {
        VisibleRectTest::SetUp();
        // An ASSERT in the base SetUp returns only from that function, so the failure has to be
        // looked for here before a window is opened.
        if (HasFatalFailure()) return;
        if (!gl_test_window_open()) GTEST_SKIP() << "no display for GL tests";
    }
    // Draws one quad into a freshly cleared frame and returns the pixels. Both ways of drawing
    // share all the state set here, so a difference in the pixels comes from the cut alone.
    std::vector<unsigned char> draw(const TextureHandle& handle, const Draw2dVertex* p_quad, bool b_cut,
                                    bool b_additive, uint64_t* p_fragments)
    {
        glViewport(0, 0, 640, 480);
        glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw2d_begin();
        draw2d_texturing(true);
        draw2d_color4f(1.0f, 0.9f, 0.8f, 0.75f);
        draw2d_blend(b_additive);
        DRAW2D_BIND(handle.getGLName());
        // The query encloses just the quad's draw call, so the count leaves out the clear and the
        // setup.
        if (mbQueries) glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, mQuery);
        if (b_cut) tex2d_draw_visible_quad(&handle, p_quad);
        else draw2d_quad_strip(p_quad, true);
        if (mbQueries) glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
        draw2d_texturing(false);
        draw2d_end();
        std::vector<unsigned char> pixels = gl_test_read_back(640, 480, GL_RGBA);
        *p_fragments = 0;
        // Asking for GL_QUERY_RESULT waits until the count is ready. Without queries the caller
        // gets 0, which must not be compared.
        if (mbQueries) {
            GLuint64 count = 0;
            glGetQueryObjectui64v(mQuery, GL_QUERY_RESULT, &count);
            *p_fragments = (uint64_t)count;
        }
        return pixels;
    }
    // Stays false until the test has found the extension; draw() reads it, so it must be set
    // before the first draw.
    bool mbQueries = false;
    GLuint mQuery = 0;
};

TEST_F(VisibleQuadScreenTest, TheCutQuadDrawsTheSamePixelsAsTheWholeOne)
{
    // 128 by 64, transparent but for a disc with a soft rim in [40, 90) by
    // [12, 50) and a lone texel; the transparent texels hold bright green.
    const int w = 128, h = 64;
    std::vector<Texel> texels;
    for (int y = 12; y < 50; y++) {
        for (int x = 40; x < 90; x++) {
            // Distance from the centre (65, 31), scaled by the radii 25 and 19 and taken at the
            // texel's middle, so d reaches 1 on the rim.
            const float dx = ((float)x + 0.5f - 65.0f) / 25.0f, dy = ((float)y + 0.5f - 31.0f) / 19.0f;
            const float d = sqrtf(dx * dx + dy * dy);
            if (d >= 1.0f) continue;
            // Opaque up to 0.8 of the radius, then falling to 0 at the rim: d = 0.9 gives 255 *
            // 0.1 / 0.2, cut down to 127.
            const uint32_t alpha = d < 0.8f ? 255u : (uint32_t)(255.0f * (1.0f - d) / 0.2f);
            // Rim texels whose alpha rounds down to 0 keep the hidden colour of the background.
            if (alpha == 0) continue;
            const uint32_t red = (uint32_t)(x * 2), blue = (uint32_t)(y * 4);
            texels.push_back({ x, y, (red << 24) | (0x40u << 16) | (blue << 8) | alpha });
        }
    }
    // Stands apart from the disc, which ends at column 89, and so moves the right edge of the
    // visible rectangle to 96.
    texels.push_back({ 95, 40, 0xFFFFFF80u });
    TextureHandle handle = load("disc.png", w, h, picture(w, h, texels));
    ASSERT_TRUE(handle.isValid());
    ASSERT_NE(handle.getGLName(), 0u);
    ASSERT_EQ(handle.mpObject->mVisibleLeft, 40);
    ASSERT_EQ(handle.mpObject->mVisibleRight, 96);

    const char* p_extensions = (const char*)glGetString(GL_EXTENSIONS);
    // A core profile context returns null for this string, hence the check before strstr.
    mbQueries = p_extensions != nullptr && strstr(p_extensions, "GL_ARB_pipeline_statistics_query") != nullptr;
    // The fatal checks come before this point, so no early return from them can leave the query
    // object behind.
    if (mbQueries) glGenQueries(1, &mQuery);

    struct Case {
        const char* mpWhat;
        float mLeft, mTop, mScaleX, mScaleY;
        bool mbFlipX, mbFlipY, mbAdditive;
    };
    // Scales below 1 bring in the smaller mipmap levels, where a texel spreads further: at 0.2
    // there are five texels to a pixel. The fractional places put the quad's edges between pixel
    // centres. Every quad lies inside the 640 by 480 frame.
    const Case cases[] = {
        { "one texel per pixel", 100.0f, 400.0f, 1.0f, 1.0f, false, false, false },
        { "between pixels", 100.37f, 400.71f, 1.0f, 1.0f, false, false, false },
        { "larger, flipped", 20.5f, 450.25f, 3.3f, 2.1f, true, false, true },
        { "smaller, flipped", 300.2f, 200.6f, 0.45f, 0.6f, false, true, false },
        { "much smaller", 400.0f, 300.0f, 0.2f, 0.23f, true, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mpWhat);
        const float right = c.mLeft + (float)w * c.mScaleX, bottom = c.mTop - (float)h * c.mScaleY;
        Draw2dVertex quad[4];
        // A flip swaps the texture coordinates at the two ends and leaves the corners where they
        // are.
        rect_quad(c.mLeft, c.mTop, right, bottom, c.mbFlipX ? 1.0f : 0.0f, c.mbFlipY ? 1.0f : 0.0f,
                  c.mbFlipX ? 0.0f : 1.0f, c.mbFlipY ? 0.0f : 1.0f, quad);
        uint64_t whole_fragments = 0, cut_fragments = 0;
        const std::vector<unsigned char> whole = draw(handle, quad, false, c.mbAdditive, &whole_fragments);
        const std::vector<unsigned char> cut = draw(handle, quad, true, c.mbAdditive, &cut_fragments);
        int differing = 0, largest = 0, changed_from_clear = 0;
        for (size_t ii = 0; ii < whole.size(); ii++) {
            const int diff = abs((int)whole[ii] - (int)cut[ii]);
            if (diff > largest) largest = diff;
            if (diff != 0) differing++;
        }
        // Two blank frames would also be equal, so this makes sure something was drawn. The clear
        // colour's green is 0.2 * 255 = 51; a pixel counts if its green is more than 2 away from
        // that or differs between the frames.
        for (size_t ii = 0; ii < whole.size(); ii += 4)
            if (whole[ii + 1] != cut[ii + 1] || abs((int)whole[ii + 1] - 51) > 2) changed_from_clear++;
        EXPECT_GT(changed_from_clear, 0) << "the picture drew nothing";
        // Interpolating from other corners may round differently, so a step of 1 is allowed, but
        // in no more than 8 channel values of the whole frame.
        EXPECT_LE(largest, 1) << differing << " channel values differ";
        EXPECT_LE(differing, 8);
        if (mbQueries) {
            // At one texel per pixel the whole quad covers 128 * 64 = 8192 pixels, the cut one
            // about 58 * 40 = 2320.
            EXPECT_LT(cut_fragments, whole_fragments);
        }
    }
    if (mbQueries) glDeleteQueries(1, &mQuery);
}
