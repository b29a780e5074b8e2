// Textures by name with hold and release, the generated-name pool and the
// bitmap formats. GL checks run under a display and skip without one.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "graphics/engine_ext/texture_ext.h"
#include "graphics/engine_ext/texture_pool.h"
#include "graphics/engine_ext/graphics_core.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/gbitmap.h"
#include "platform/engine/gbitmap_formats.h"
#include "platform/engine/platform_assert.h"
#include "platform/engine/res_manager.h"
#include "platform/engine/string_table.h"
#include "tests/support/gl_test_window.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

namespace {

// Writes a w by h RGBA PNG in a single colour, so a caller can tell by colour or by size which
// version of a file was loaded. ASSERT_NE needs a function returning void, and on failure it
// leaves only this helper; the calling test goes on.
void write_png(const char* p_path, int w, int h, unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    FILE* p_file = fopen(p_path, "wb");
    ASSERT_NE(p_file, nullptr);
    png_structp p_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop p_info = png_create_info_struct(p_png);
    png_init_io(p_png, p_file);
    png_set_IHDR(p_png, p_info, (png_uint_32)w, (png_uint_32)h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(p_png, p_info);
    // One row is enough for a picture in one colour: the same buffer is handed to libpng h times
    // below.
    std::vector<unsigned char> row((size_t)w * 4);
    for (int x = 0; x < w; x++) {
        row[(size_t)x * 4] = r; row[(size_t)x * 4 + 1] = g; row[(size_t)x * 4 + 2] = b; row[(size_t)x * 4 + 3] = a;
    }
    for (int y = 0; y < h; y++) png_write_row(p_png, row.data());
    png_write_end(p_png, nullptr);
    png_destroy_write_struct(&p_png, &p_info);
    fclose(p_file);
}

// Puts the bytes on disk as they are. Binary mode matters, as a text mode could change line-end
// bytes inside the picture on some platforms.
void write_bytes(const char* p_path, const std::vector<unsigned char>& bytes)
{
    FILE* p_file = fopen(p_path, "wb");
    ASSERT_NE(p_file, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), p_file);
    fclose(p_file);
}

// A 2 by 2 bottom-up 24-bit BMP: bottom row red, green; top row blue, white.
std::vector<unsigned char> tiny_bmp()
{
    // A 54-byte header, then two rows of 8 bytes: two pixels of 3 bytes make 6, and BMP rows are
    // padded to a multiple of 4.
    std::vector<unsigned char> b(54 + 16, 0);
    b[0] = 'B'; b[1] = 'M';
    // The total is 70 bytes, so the little-endian size field needs only its lowest byte; the
    // others stay zero from the fill.
    b[2] = (unsigned char)b.size();
    // Pixel data starts at 54, the info header is 40 bytes, and the picture is 2 by 2 with one
    // plane and 24 bits a pixel. The positive height is what makes the rows run bottom-up.
    b[10] = 54; b[14] = 40; b[18] = 2; b[22] = 2; b[26] = 1; b[28] = 24;
    // Each pixel is stored blue, green, red, so 0, 0, 255 is red. The last two zeros of each row
    // are its padding.
    const unsigned char rows[] = { 0, 0, 255, 0, 255, 0, 0, 0,   255, 0, 0, 255, 255, 255, 0, 0 };
    memcpy(&b[54], rows, sizeof rows);
    return b;
}

// Starts the graphics core and writes a 4 by 2 red picture for each test. GoogleTest builds a new
// fixture object per test, so mTemp exists before SetUp and goes only after TearDown has shut the
// core down.
class TextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(graphics_core_startup(), 1);
        mkdir("data", 0755);
        write_png("data/red.png", 4, 2, 255, 0, 0, 255);
    }
    void TearDown() override { graphics_core_shutdown(); }
    TempDirScope mTemp{"textures"};
};

}  // namespace

// The manager's key is name, type and clamp together: a and b share one object, while changing
// either the clamp or the type gives another.
TEST_F(TextureTest, SameNameTypeAndClampGiveTheSameTexture)
{
    TextureHandle a = texture_get_by_name("data/red.png", TEXTURE_TYPE_MESH, false);
    TextureHandle b = texture_get_by_name("data/red.png", TEXTURE_TYPE_MESH, false);
    TextureHandle c = texture_get_by_name("data/red.png", TEXTURE_TYPE_MESH, true);
    TextureHandle d = texture_get_by_name("data/red.png", TEXTURE_TYPE_PLAIN, false);
    ASSERT_TRUE(a.isValid());
    EXPECT_EQ(a.mpObject, b.mpObject);
    EXPECT_NE(a.mpObject, c.mpObject);
    EXPECT_NE(a.mpObject, d.mpObject);
    EXPECT_EQ(a.getWidth(), 4);
    EXPECT_EQ(a.getHeight(), 2);
    // a, c and d each had to load and b was found, which makes three misses. The exact number also
    // relies on the count starting from zero with this test's start-up.
    EXPECT_EQ(TextureManager::getStats()->mCacheMisses, 3);
    // Only the types read back later keep their bitmap.
    EXPECT_EQ(a.getBitmap(), nullptr);
    TextureHandle face = texture_get_by_name("data/red.png", TEXTURE_TYPE_CUBE_FACE_0 + 3, false);
    ASSERT_NE(face.getBitmap(), nullptr);
    GColorRGBA color;
    // (3, 1) is the last pixel of the 4 by 2 picture, so this also shows that the whole size was
    // read.
    EXPECT_TRUE(gbitmap_get_color(face.getBitmap(), 3, 1, &color));
    EXPECT_EQ(color.mRed, 255);
    // A name without an extension finds the file by the usual ones.
    TextureHandle e = texture_get_by_name("data/red", TEXTURE_TYPE_MESH, false);
    EXPECT_TRUE(e.isValid());
}

TEST_F(TextureTest, BlankAndMissingNamesAreLoggedAndGiveNone)
{
    // The capture has to be alive before the first lookup, as the counts below cover the reports
    // of these calls.
    ReportCapture capture;
    EXPECT_FALSE(texture_get_by_name("", TEXTURE_TYPE_MESH, false).isValid());
    EXPECT_FALSE(texture_get_by_name(nullptr, TEXTURE_TYPE_MESH, false).isValid());
    // One report for the empty name and one for the null name. A missing file differs: its single
    // lookup below is counted twice.
    EXPECT_EQ(capture.count("attempting to load blank texture name"), 2);
    TextureHandle none = texture_get_by_name("data/absent.png", TEXTURE_TYPE_MESH, false);
    EXPECT_FALSE(none.isValid());
    EXPECT_EQ(none.getGLName(), 0u);
    EXPECT_EQ(capture.count("Could not locate texture: data/absent.png"), 2);  // console and log
    // Holding and releasing an invalid handle must be harmless, so callers need not check a failed
    // lookup first. There is nothing to compare; the test only has to get through.
    texture_hold(none);
    texture_release(&none);
}

// Getting a texture takes no hold: two holds give a count of 2, not 3. Each hold needs its own
// release, and the last release removes the texture while the released budget is 0.
TEST_F(TextureTest, HoldTwiceReleaseTwiceFreesOnTheSecondRelease)
{
    TextureHandle a = texture_get_by_name("data/red.png", TEXTURE_TYPE_MESH, false);
    TextureHandle keep1 = a, keep2 = a;
    texture_hold(keep1);
    texture_hold(keep2);
    EXPECT_EQ(texture_get_hold_count(a), 2);
    int before = TextureManager::getStats()->mTextureCount;
    texture_release(&keep1);
    // A release clears just the handle passed to it. The copies a and keep2 still point at the
    // texture, which lives on through the second hold.
    EXPECT_EQ(keep1.mpObject, nullptr);
    EXPECT_EQ(TextureManager::getStats()->mTextureCount, before);
    EXPECT_EQ(texture_get_hold_count(keep2), 1);
    // After this release the object is gone and a holds an old pointer, so the rest of the test
    // asks by name again and leaves a alone.
    texture_release(&keep2);
    EXPECT_EQ(TextureManager::getStats()->mTextureCount, before - 1);
    // Asked again: a new load.
    TextureHandle again = texture_get_by_name("data/red.png", TEXTURE_TYPE_MESH, false);
    EXPECT_TRUE(again.isValid());
    // The new load starts with no holds; nothing carries over from the freed texture.
    EXPECT_EQ(texture_get_hold_count(again), 0);
}

// The fatal handler is a plain function pointer without a context argument, so the message has to
// go to a static. It outlives a test, which is why the test clears it before use.
static std::string sFatal;
static void record_fatal(const char* p_message) { sFatal = p_message; }

// A texture marked keep resident stays when its count reaches 0, so a further release still finds
// it and takes the count to -1. That imbalance is reported through the fatal handler, and since
// record_fatal returns, the test can go on and read the message.
TEST_F(TextureTest, KeptResidentTextureOutOfBalanceIsFatal)
{
    platform_assert_set_fatal_handler(record_fatal);
    sFatal.clear();
    TextureHandle a = texture_get_by_name("data/red.png", TEXTURE_TYPE_MESH, false);
    texture_set_keep_resident(a, true);
    texture_hold(a);
    TextureHandle copy = a;
    texture_release(&copy);  // 1 -> 0: kept
    EXPECT_TRUE(sFatal.empty());
    // The release above cleared copy, so it is filled again from a; releasing an empty handle
    // would not reach the texture's count.
    copy = a;
    texture_release(&copy);  // 0 -> -1
    // The count is shown as a signed number and as its 32-bit pattern, so -1 appears as
    // 0xffffffff.
    EXPECT_EQ(sFatal, "Texture holding out of balance: -1 (0xffffffff)");
    // The handler is process-wide, so it is taken out again before other tests run.
    platform_assert_set_fatal_handler(nullptr);
}

TEST_F(TextureTest, BitmapFormatsReadTheirPixels)
{
    write_bytes("data/tiny.bmp", tiny_bmp());
    ResStream* p_stream = res_open_stream("data/tiny.bmp");
    ASSERT_NE(p_stream, nullptr);
    GBitmap* p_bitmap = gbitmap_create();
    ASSERT_TRUE(gbitmap_read_by_extension(p_bitmap, p_stream));
    res_close_stream(p_stream);
    GColorRGBA c;
    // Coordinates count from the top although the file stores the bottom row first, so (0, 0) is
    // the first pixel of the second stored row, at byte 54 + 8 = 62.
    ASSERT_TRUE(gbitmap_get_color(p_bitmap, 0, 0, &c));  // top row, first pixel: blue
    EXPECT_EQ(c.mBlue, 255);
    EXPECT_EQ(c.mRed, 0);
    ASSERT_TRUE(gbitmap_get_color(p_bitmap, 1, 1, &c));  // bottom row, second: green
    EXPECT_EQ(c.mGreen, 255);
    // Valid columns are 0 and 1 at this width; column 2 must be refused rather than read from a
    // neighbouring row or the padding.
    EXPECT_FALSE(gbitmap_get_color(p_bitmap, 2, 0, &c));
    gbitmap_free(p_bitmap);

    ReportCapture capture;
    const char junk[] = "this is no picture at all";
    const char* names[] = { "data/bad.jpg", "data/bad.gif", "data/bad.bmp", "data/bad.png" };
    for (const char* p_name : names) {
        // The stream's name carries the extension that picks the reader, so the same junk goes
        // through four formats without a file on disk.
        ResStream* p_bad = res_stream_from_memory(junk, sizeof junk, p_name);
        GBitmap* p_b = gbitmap_create();
        EXPECT_FALSE(gbitmap_read_by_extension(p_b, p_bad)) << p_name;
        // A failed read must leave no pixel buffer behind, so a caller can't take half-read data
        // for a picture. The bitmap itself is still the caller's to free.
        EXPECT_EQ(p_b->mpBits, nullptr);
        gbitmap_free(p_b);
        res_close_stream(p_bad);
    }
    // A loaded bitmap resource is shared by path.
    ResourceObject* p_res = res_load("data/red.png");
    ASSERT_NE(p_res, nullptr);
    // The object belongs to the resource, so the bitmap is looked at before res_release and not
    // freed here.
    EXPECT_EQ(((GBitmap*)res_get_object(p_res))->mWidth, 4);
    res_release(p_res);
}

TEST_F(TextureTest, GLTexturesAreMadeAndDeletedWithTheirHolds)
{
    if (!gl_test_window_open()) GTEST_SKIP() << "no display for GL tests";
    TextureHandle a = texture_get_by_name("data/red.png", TEXTURE_TYPE_MESH, false);
    // The name is copied out now because the texture object is gone after the release, while
    // glIsTexture needs only the number.
    unsigned name = a.getGLName();
    ASSERT_NE(name, 0u);
    EXPECT_TRUE(glIsTexture(name));
    texture_hold(a);
    TextureHandle copy = a;
    texture_release(&copy);
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(TextureTest, GeneratedNamePoolCountsAndReportsOverflow)
{
    bool b_gl = gl_test_window_open();  // names are real GL names with a window
    ReportCapture capture;
    TextureManager::preGeneratedTextures();
    std::vector<unsigned> names;
    // Takes exactly as many names as the pool holds, so the count reaches its limit with no
    // complaint and the next call is the first one over.
    for (int i = 0; i < TEXTURE_POOL_SIZE; i++) names.push_back(TextureManager::generateTexture());
    EXPECT_EQ(texture_pool_get_count(), 1024);
    EXPECT_FALSE(capture.contains("Out of textures"));
    TextureManager::generateTexture();  // the 1025th is still handed out
    EXPECT_TRUE(capture.contains("TextureManager::generateTexture: Out of textures"));
    EXPECT_EQ(texture_pool_get_count(), 1025);
    // Only with a window are these real GL names, so deleting one and printing residency is tried
    // only then. The delete brings the count from 1025 back to 1024.
    if (b_gl) {
        EXPECT_NE(names[0], 0u);
        texture_delete_generated(names[0]);
        EXPECT_EQ(texture_pool_get_count(), 1024);
        texture_residency_print();
    }
    // A name the pool never gave out is reported and otherwise ignored.
    texture_delete_generated(987654u);
    EXPECT_TRUE(capture.contains("deleting texture that doesn't exist"));
    TextureManager::freePreGeneratedTextures();
    // Freeing the pool resets the count even though the names taken above were not returned one by
    // one.
    EXPECT_EQ(texture_pool_get_count(), 0);
    EXPECT_FALSE(texture_pool_is_initialised());
    EXPECT_GE(texture_stats_print(), 0);
}

namespace {

// Released textures kept within a budget; the budget goes back to 0 after
// each test, as the other tests expect a texture freed at its last release.
class ReleasedTextureTest : public TextureTest {
protected:
    void SetUp() override
    {
        // The base comes first: it starts the core and makes the data directory the two extra
        // pictures go into.
        TextureTest::SetUp();
        write_png("data/green.png", 4, 2, 0, 255, 0, 255);
        write_png("data/blue.png", 4, 2, 0, 0, 255, 255);
    }
    void TearDown() override
    {
        // Done before the core shuts down, so the kept textures are freed while the texture
        // manager is still running.
        texture_set_released_budget(0);
        TextureTest::TearDown();
    }
    // Gets, holds and releases the texture of `p_name`; what it was.
    static TextureObject* use_once(const char* p_name)
    {
        TextureHandle handle = texture_get_by_name(p_name, TEXTURE_TYPE_MESH, false);
        EXPECT_TRUE(handle.isValid()) << p_name;
        // Saved before the release, which clears the handle. If the budget did not keep the
        // texture, the returned pointer is stale and fit only for comparing.
        TextureObject* p_texture = handle.mpObject;
        texture_hold(handle);
        texture_release(&handle);
        return p_texture;
    }
    static TextureObject* find(const char* p_name)
    {
        // Asks the manager without loading. The tests rely on this not counting as a miss or a
        // reuse and not changing which texture is the oldest.
        return TextureManager::find(string_table_insert(p_name, true), TEXTURE_TYPE_MESH, false);
    }
};

}  // namespace

TEST_F(ReleasedTextureTest, ReleasedTextureIsReusedWithItsGLTextureAndHeldAfresh)
{
    texture_set_released_budget(TEXTURE_RELEASED_BUDGET_BYTES);
    const bool b_gl = gl_test_window_open();
    TextureObject* p_first = use_once("data/red.png");
    // A pointer to the live statistics, not a copy, so each later read through p_stats shows the
    // state at that moment.
    const TextureManagerStats* p_stats = TextureManager::getStats();
    EXPECT_EQ(p_stats->mReleasedCount, 1);
    EXPECT_GT(p_stats->mReleasedBytes, 0u);
    int misses = p_stats->mCacheMisses;
    ASSERT_EQ(find("data/red.png"), p_first);
    unsigned gl_name = p_first->mGLName;
    if (b_gl) EXPECT_TRUE(glIsTexture(gl_name));

    // The lookup takes the texture out of the kept set: the object and GL name stay the same,
    // misses do not rise, and its bytes leave the budget.
    TextureHandle again = texture_get_by_name("data/red.png", TEXTURE_TYPE_MESH, false);
    EXPECT_EQ(again.mpObject, p_first);
    EXPECT_EQ(p_stats->mCacheMisses, misses);  // not read again
    EXPECT_EQ(p_stats->mReleasedReuses, 1);
    EXPECT_EQ(p_stats->mReleasedCount, 0);
    EXPECT_EQ(p_stats->mReleasedBytes, 0u);
    // Being reused is not a hold. The caller must hold it afresh, just as after a load.
    EXPECT_EQ(texture_get_hold_count(again), 0);
    EXPECT_EQ(again.getGLName(), gl_name);
    if (b_gl) EXPECT_TRUE(glIsTexture(gl_name));
    EXPECT_EQ(again.getWidth(), 4);

    // Held twice, it is kept only at its last release, and the budget at 0
    // frees what it kept.
    TextureHandle keep1 = again, keep2 = again;
    texture_hold(keep1);
    texture_hold(keep2);
    texture_release(&keep1);
    EXPECT_EQ(p_stats->mReleasedCount, 0);
    texture_release(&keep2);
    EXPECT_EQ(p_stats->mReleasedCount, 1);
    int count = p_stats->mTextureCount;
    // Lowering the budget acts at once, not at the next release. From here p_first and again are
    // stale, so the checks use the name and the saved GL name.
    texture_set_released_budget(0);
    EXPECT_EQ(p_stats->mReleasedCount, 0);
    EXPECT_EQ(p_stats->mReleasedBytes, 0u);
    EXPECT_EQ(p_stats->mTextureCount, count - 1);
    EXPECT_EQ(find("data/red.png"), nullptr);
    if (b_gl) EXPECT_FALSE(glIsTexture(gl_name));
}

TEST_F(ReleasedTextureTest, BudgetFullFreesTheLeastRecentlyReleased)
{
    texture_set_released_budget(TEXTURE_RELEASED_BUDGET_BYTES);
    use_once("data/red.png");
    const TextureManagerStats* p_stats = TextureManager::getStats();
    // Measured instead of computed, so the test does not depend on how the manager works out a
    // texture's bytes.
    const size_t cost = p_stats->mReleasedBytes;  // the three are the same size
    ASSERT_GT(cost, 0u);
    // Room for exactly two. Red is already kept and takes half.
    texture_set_released_budget(2 * cost);
    use_once("data/green.png");
    EXPECT_EQ(p_stats->mReleasedCount, 2);

    // Red was released first; used again, it becomes the newest, so the
    // third texture's release frees green.
    use_once("data/red.png");
    use_once("data/blue.png");
    EXPECT_EQ(p_stats->mReleasedCount, 2);
    EXPECT_EQ(p_stats->mReleasedBytes, 2 * cost);
    EXPECT_NE(find("data/red.png"), nullptr);
    EXPECT_EQ(find("data/green.png"), nullptr);
    EXPECT_NE(find("data/blue.png"), nullptr);

    // A held texture is never freed for the budget, and one larger than
    // the whole budget is freed at its release.
    TextureHandle held = texture_get_by_name("data/red.png", TEXTURE_TYPE_MESH, false);
    texture_hold(held);
    // One byte less than a single texture needs. Blue is freed at once, while red stays because it
    // is held; red's own release below then finds no room either.
    texture_set_released_budget(cost - 1);
    EXPECT_EQ(p_stats->mReleasedCount, 0);
    EXPECT_EQ(find("data/blue.png"), nullptr);
    EXPECT_EQ(find("data/red.png"), held.mpObject);
    EXPECT_EQ(texture_get_hold_count(held), 1);
    texture_release(&held);
    EXPECT_EQ(p_stats->mReleasedCount, 0);
    EXPECT_EQ(find("data/red.png"), nullptr);
}

TEST_F(ReleasedTextureTest, ChangedFileIsReadAgainRatherThanServedFromTheKeptTexture)
{
    texture_set_released_budget(TEXTURE_RELEASED_BUDGET_BYTES);
    // The texture is stored under the name as asked, without the extension, yet its freshness has
    // to be judged by the file that name led to.
    TextureObject* p_old = use_once("data/red");  // found as data/red.png
    ASSERT_EQ(find("data/red"), p_old);
    const TextureManagerStats* p_stats = TextureManager::getStats();
    int misses = p_stats->mCacheMisses;
    write_png("data/red.png", 8, 2, 0, 255, 0, 255);

    // The type is part of the key, so this is one miss and the mesh lookup is the second. This
    // type keeps its bitmap, which lets the test look at the pixels and not only the width.
    TextureHandle fresh = texture_get_by_name("data/red", TEXTURE_TYPE_BITMAP_KEEP, false);
    TextureHandle changed = texture_get_by_name("data/red", TEXTURE_TYPE_MESH, false);
    EXPECT_EQ(p_stats->mCacheMisses, misses + 2);
    EXPECT_EQ(p_stats->mReleasedReuses, 0);
    EXPECT_EQ(p_stats->mReleasedCount, 0);  // the stale one is freed
    EXPECT_EQ(changed.getWidth(), 8);
    ASSERT_NE(fresh.getBitmap(), nullptr);
    GColorRGBA color;
    // Column 7 exists only in the new 8 by 2 picture, so an old 4 by 2 bitmap would fail here.
    EXPECT_TRUE(gbitmap_get_color(fresh.getBitmap(), 7, 1, &color));
    EXPECT_EQ(color.mGreen, 255);
    EXPECT_EQ(color.mRed, 0);

    // A file gone since the release is not served either.
    texture_hold(changed);
    texture_release(&changed);
    EXPECT_EQ(p_stats->mReleasedCount, 1);
    ASSERT_EQ(remove("data/red.png"), 0);
    ReportCapture capture;
    EXPECT_FALSE(texture_get_by_name("data/red", TEXTURE_TYPE_MESH, false).isValid());
    // The failed lookup also drops the kept texture, so its bytes do not go on filling the budget.
    EXPECT_EQ(p_stats->mReleasedCount, 0);
    EXPECT_EQ(capture.count("Could not locate texture: data/red"), 2);
}

// kept was obtained but never held, and stays usable only because the budget saves the texture
// when copy is released. Holding it directly, with no new lookup, must also take it out of the
// kept set.
TEST_F(ReleasedTextureTest, HoldThroughAnUnheldHandleTakesTheTextureOutOfTheKeptOnes)
{
    texture_set_released_budget(TEXTURE_RELEASED_BUDGET_BYTES);
    TextureHandle kept = texture_get_by_name("data/red.png", TEXTURE_TYPE_MESH, false);
    TextureHandle copy = kept;
    texture_hold(copy);
    texture_release(&copy);
    const TextureManagerStats* p_stats = TextureManager::getStats();
    ASSERT_EQ(p_stats->mReleasedCount, 1);
    texture_hold(kept);
    EXPECT_EQ(p_stats->mReleasedCount, 0);
    // If the hold had left the texture among the kept ones, this would free it while in use.
    texture_set_released_budget(0);
    EXPECT_EQ(find("data/red.png"), kept.mpObject);
    EXPECT_EQ(texture_get_hold_count(kept), 1);
    texture_release(&kept);
    EXPECT_EQ(find("data/red.png"), nullptr);
}

TEST_F(ReleasedTextureTest, OnlySceneTexturesAreKeptPicturesAreFreedAtTheirLastRelease)
{
    texture_set_released_budget(TEXTURE_RELEASED_BUDGET_BYTES);
    const struct {
        int mType;
        bool mbKept;
    } cases[] = {
        { TEXTURE_TYPE_MESH, true },         { TEXTURE_TYPE_CUBE_FACE_0, true },
        { TEXTURE_TYPE_CUBE_FACE_5, true },  { TEXTURE_TYPE_PLAIN, false },
        { TEXTURE_TYPE_BITMAP_KEEP, false },
    };
    const char* p_interned = string_table_insert("data/red.png", true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mType);
        // Each type makes its own texture, so what one case leaves behind does not affect the
        // next.
        TextureHandle handle = texture_get_by_name("data/red.png", c.mType, false);
        ASSERT_TRUE(handle.isValid());
        texture_hold(handle);
        texture_release(&handle);
        TextureObject* p_found = TextureManager::find(p_interned, c.mType, false);
        EXPECT_EQ(p_found != nullptr, c.mbKept);
        if (p_found != nullptr) EXPECT_TRUE(p_found->mbReleased);
    }
    // The mesh and the two cube faces remain; the other two were freed.
    EXPECT_EQ(TextureManager::getStats()->mReleasedCount, 3);
}
