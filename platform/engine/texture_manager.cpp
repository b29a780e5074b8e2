/*
 * Files textures by name, type and clamp flag, uploads them to GL, and keeps some of them after
 * their last release. Registration measures the image, uploads it, and links the object into a
 * hash chain and into the list of all textures. A texture whose users are gone either joins a
 * second list, bounded by a byte budget, or is freed; while kept it is still found by name and can
 * be taken back. The lists, statistics and budget are file-level state shared by all the methods.
 * Names must be interned, because they are compared by pointer only.
 */
#include "platform/engine/texture_manager.h"

#include <GL/glew.h>
#include <cstring>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "platform/engine/engine_ext.h"
#include "platform/engine/engine_gl.h"
#include "platform/engine/gbitmap.h"

static bool sbTextureManagerExists = false;
static TextureObject* spHash[TEXTURE_HASH_BUCKETS];
static TextureObject* spList = nullptr;
static TextureManagerStats sStats;
static TextureManager::BitmapDeleter spBitmapDeleter = nullptr;
// The textures kept after their last release, oldest first.
static TextureObject* spReleasedOldest = nullptr;
static TextureObject* spReleasedNewest = nullptr;
static size_t sReleasedBudget = 0;

// Cube faces belong to both this group and the scene group; mesh textures only to the scene group.
bool texture_type_keeps_bitmap(int type)
{
    return type == TEXTURE_TYPE_BITMAP_KEEP ||
           (type >= TEXTURE_TYPE_CUBE_FACE_0 && type <= TEXTURE_TYPE_CUBE_FACE_5);
}

bool texture_type_is_scene(int type)
{
    return type == TEXTURE_TYPE_MESH || (type >= TEXTURE_TYPE_CUBE_FACE_0 && type <= TEXTURE_TYPE_CUBE_FACE_5);
}

// Rounds up: 300 gives 512, 256 stays 256, and 1 or less gives 1. The bound at 1 << 30 stops the
// shift before it would overflow an int.
int texture_pow2(int n)
{
    int p = 1;
    while (p < n && p < (1 << 30)) p <<= 1;
    return p;
}

static unsigned texture_hash_slot(const char* p_interned_name)
{
    // Names are interned: the pointer identifies the name.
    return (unsigned)(((size_t)p_interned_name >> 3) % TEXTURE_HASH_BUCKETS);
}

void TextureManager::create(void)
{
    ASSERT(!sbTextureManagerExists);
    memset(spHash, 0, sizeof spHash);
    spList = nullptr;
    memset(&sStats, 0, sizeof sStats);
    spReleasedOldest = spReleasedNewest = nullptr;
    // The budget outlives destroy and create, so it is copied back into the statistics just
    // cleared. The bitmap deleter persists in the same way.
    sStats.mReleasedBudget = sReleasedBudget;
    sbTextureManagerExists = true;
}

bool TextureManager::exists(void) { return sbTextureManagerExists; }

// Install this before handing over the first bitmap: registration and freeing dispose of bitmaps
// through it alone.
void TextureManager::setBitmapDeleter(BitmapDeleter deleter) { spBitmapDeleter = deleter; }

// The objects stay filed with name 0, so a later freeTexture does not delete the same GL name
// again or need a context.
void TextureManager::preDestroy(void)
{
    for (TextureObject* p = spList; p != nullptr; p = p->mpListNext) {
        if (p->mGLName != 0 && engine_gl_has_context()) glDeleteTextures(1, &p->mGLName);
        p->mGLName = 0;
    }
}

// freeTexture unlinks the object it is given, so the head of the list advances until none is left.
// Kept textures are on this list too.
void TextureManager::destroy(void)
{
    if (!sbTextureManagerExists) return;
    while (spList != nullptr) freeTexture(spList);
    engine_ext_free_pregenerated_textures();
    sbTextureManagerExists = false;
}

// One name may be filed several times with different types or clamp flags. The result can be a
// kept texture, which the caller must take back with reuseReleased before using it. No hold is
// taken here.
TextureObject* TextureManager::find(const char* p_interned_name, int type, bool b_clamp)
{
    if (!sbTextureManagerExists || p_interned_name == nullptr) return nullptr;
    for (TextureObject* p = spHash[texture_hash_slot(p_interned_name)]; p != nullptr; p = p->mpHashNext) {
        if (p->mpName == p_interned_name && p->mType == type && p->mbClamp == b_clamp) return p;
    }
    return nullptr;
}

// The rectangle of the texels that can show (alpha above 0); the whole
// image when the pixels are not given, and for scene textures, which only
// 2D pictures' drawing would read (a scene load need not look through them).
static void texture_find_visible_rect(TextureObject* p_texture, const unsigned char* p_rgba)
{
    const int w = p_texture->mBitmapWidth, h = p_texture->mBitmapHeight;
    if (p_rgba == nullptr || texture_type_is_scene(p_texture->mType)) {
        p_texture->mVisibleLeft = p_texture->mVisibleTop = 0;
        p_texture->mVisibleRight = w;
        p_texture->mVisibleBottom = h;
        return;
    }
    // Starts inside out, so the first visible texel sets every edge. In a 4 by 4 image where only
    // texels 1 and 2 of row 2 show, the result is left 1, top 2, right 3, bottom 3.
    int left = w, top = h, right = 0, bottom = 0;
    for (int y = 0; y < h; y++) {
        const unsigned char* p_row = p_rgba + (size_t)y * (size_t)w * 4u;
        int first = -1, last = -1;
        for (int x = 0; x < w; x++) {
            if (p_row[x * 4 + 3] == 0) continue;
            if (first < 0) first = x;
            last = x;
        }
        if (first < 0) continue;
        if (first < left) left = first;
        if (last + 1 > right) right = last + 1;
        if (y < top) top = y;
        bottom = y + 1;
    }
    // With no visible texel, left is still w and right still 0; that becomes the empty rectangle
    // of zeros.
    if (right <= left || bottom <= top) left = top = right = bottom = 0;
    p_texture->mVisibleLeft = left;
    p_texture->mVisibleTop = top;
    p_texture->mVisibleRight = right;
    p_texture->mVisibleBottom = bottom;
}

// The bytes of a texture uploaded at its padded size, with its mipmaps.
static size_t texture_uploaded_bytes(const TextureObject* p_texture)
{
    // Four bytes per texel, plus a third for the smaller mipmap levels. 256 by 256 gives 262144 *
    // 4 / 3 = 349525.
    return (size_t)p_texture->mTextureWidth * (size_t)p_texture->mTextureHeight * 4u * 4u / 3u;
}

static void texture_upload(TextureObject* p_texture, const unsigned char* p_rgba)
{
    // Leaves the GL name and mBytes at 0, so such a texture adds nothing to the loaded totals.
    if (!engine_gl_has_context() || p_rgba == nullptr) return;
    int w = p_texture->mBitmapWidth, h = p_texture->mBitmapHeight;
    int tw = p_texture->mTextureWidth, th = p_texture->mTextureHeight;
    glGenTextures(1, &p_texture->mGLName);
    glBindTexture(GL_TEXTURE_2D, p_texture->mGLName);
    // Rows are packed at w * 4 bytes. A larger alignment left set elsewhere, such as 8, would make
    // GL skip bytes after each row of odd width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLint wrap = p_texture->mbClamp ? (gEngineGLCaps.mbEdgeClamp ? GL_CLAMP_TO_EDGE : GL_CLAMP) : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // This filter needs a full set of mipmaps, or GL treats the texture as incomplete; both
    // branches below switch their generation on.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // The image sits in the lower-left corner of a power-of-two texture;
    // rows go up from the first bitmap row, so t = 0 is the image's top.
    // Mipmaps are generated once, from the image: a padded texture is made
    // empty before generation is switched on.
    if (w == tw && h == th) {
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, p_rgba);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, p_rgba);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    p_texture->mBytes = texture_uploaded_bytes(p_texture);
}

// Does not check for an existing texture with the same key; a second one would go in front and be
// the one find returns. The hold count starts at 0, so the caller takes the first hold.
TextureObject* TextureManager::registerTexture(const char* p_interned_name, int type, bool b_clamp,
                                               int width, int height, const unsigned char* p_rgba,
                                               GBitmap* p_keep_bitmap)
{
    ASSERT(p_interned_name != NULL);
    if (!sbTextureManagerExists || p_interned_name == nullptr || width <= 0 || height <= 0) {
        if (p_keep_bitmap != nullptr && spBitmapDeleter != nullptr) spBitmapDeleter(p_keep_bitmap);
        return nullptr;
    }
    TextureObject* p = (TextureObject*)MEM_ALLOC(sizeof(TextureObject));
    if (p == nullptr) return nullptr;
    memset(p, 0, sizeof *p);
    p->mpName = p_interned_name;
    p->mType = type;
    p->mbClamp = b_clamp;
    p->mBitmapWidth = width;
    p->mBitmapHeight = height;
    // Without non-power-of-two support the image sits in the corner of a
    // padded texture; users scale their coordinates by the two sizes.
    bool b_npot = gEngineGLCaps.mbNonPowerOfTwo;
    // A 300 by 200 image without that support gets a 512 by 256 texture, so its right edge lies at
    // s = 300/512.
    p->mTextureWidth = b_npot ? width : texture_pow2(width);
    p->mTextureHeight = b_npot ? height : texture_pow2(height);
    p->mpBitmap = p_keep_bitmap;
    texture_find_visible_rect(p, p_rgba);
    texture_upload(p, p_rgba);
    unsigned slot = texture_hash_slot(p_interned_name);
    p->mpHashNext = spHash[slot];
    spHash[slot] = p;
    p->mpListNext = spList;
    spList = p;
    sStats.mTextureCount++;
    sStats.mBytesLoaded += p->mBytes;
    // Freeing lowers mBytesLoaded only; the cumulative total and the peak keep their values until
    // the next create.
    sStats.mCumulativeBytesLoaded += p->mBytes;
    if (sStats.mBytesLoaded > sStats.mMaxBytesLoaded) sStats.mMaxBytesLoaded = sStats.mBytesLoaded;
    return p;
}

// What a kept texture counts against the budget: its uploaded size with its
// mipmaps, also when there is no GL to upload to, and the pixels of the
// bitmap it keeps.
static size_t texture_released_cost(const TextureObject* p_texture)
{
    size_t bytes = texture_uploaded_bytes(p_texture);
    const GBitmap* p_bitmap = p_texture->mpBitmap;
    if (p_bitmap != nullptr && p_bitmap->mpBits != nullptr) {
        int bytes_per_pixel = p_bitmap->mBytesPerPixel > 0 ? p_bitmap->mBytesPerPixel : 1;
        bytes += (size_t)p_bitmap->mWidth * (size_t)p_bitmap->mHeight * (size_t)bytes_per_pixel;
    }
    return bytes;
}

static void texture_released_unlink(TextureObject* p_texture)
{
    // Lets freeTexture call this for textures that were never kept.
    if (!p_texture->mbReleased) return;
    if (p_texture->mpReleasedPrev != nullptr) p_texture->mpReleasedPrev->mpReleasedNext = p_texture->mpReleasedNext;
    else spReleasedOldest = p_texture->mpReleasedNext;
    if (p_texture->mpReleasedNext != nullptr) p_texture->mpReleasedNext->mpReleasedPrev = p_texture->mpReleasedPrev;
    else spReleasedNewest = p_texture->mpReleasedPrev;
    p_texture->mpReleasedPrev = p_texture->mpReleasedNext = nullptr;
    p_texture->mbReleased = false;
    sStats.mReleasedCount--;
    // The cost is worked out again here, so the sizes and the kept bitmap must not change while
    // the texture is in the list, or the sum drifts.
    sStats.mReleasedBytes -= texture_released_cost(p_texture);
}

// Frees the oldest kept textures until `incoming` more bytes fit the budget.
static void texture_released_trim(size_t incoming)
{
    // With a budget of 100, kept sizes 60 and 30, and 50 incoming, the 60 goes first; 30 + 50 then
    // fits. Each freeing unlinks the head, which ends the loop.
    while (spReleasedOldest != nullptr && sStats.mReleasedBytes + incoming > sReleasedBudget)
        TextureManager::freeTexture(spReleasedOldest);
}

void TextureManager::setReleasedBudget(size_t bytes)
{
    sReleasedBudget = bytes;
    sStats.mReleasedBudget = bytes;
    texture_released_trim(0);
}

// The texture may be freed here, so the caller must not rely on the pointer afterwards. A budget
// of 0 keeps nothing, since even a 1 by 1 texture costs 5.
void TextureManager::keepReleased(TextureObject* p_texture)
{
    ASSERT_OR_RETURN(p_texture != NULL);
    if (p_texture->mbReleased) return;
    size_t cost = texture_released_cost(p_texture);
    if (!sbTextureManagerExists || cost > sReleasedBudget) {
        freeTexture(p_texture);
        return;
    }
    // Makes room before linking, so the new texture cannot be the one trimmed.
    texture_released_trim(cost);
    p_texture->mbReleased = true;
    p_texture->mpReleasedNext = nullptr;
    p_texture->mpReleasedPrev = spReleasedNewest;
    if (spReleasedNewest != nullptr) spReleasedNewest->mpReleasedNext = p_texture;
    else spReleasedOldest = p_texture;
    spReleasedNewest = p_texture;
    sStats.mReleasedCount++;
    sStats.mReleasedBytes += cost;
}

// Only the membership in the kept list changes: the object never left the hash, and its GL texture
// is still there. The caller adds its own hold.
void TextureManager::reuseReleased(TextureObject* p_texture)
{
    ASSERT_OR_RETURN(p_texture != NULL);
    if (!p_texture->mbReleased) return;
    texture_released_unlink(p_texture);
    sStats.mReleasedReuses++;
}

void TextureManager::freeTexture(TextureObject* p_texture)
{
    if (p_texture == nullptr) return;
    // Must come before the bitmap is deleted, because the cost subtracted from the kept total
    // reads the bitmap's size.
    texture_released_unlink(p_texture);
    // Walks the links rather than the objects, so the head of the chain needs no special case.
    for (TextureObject** pp = &spHash[texture_hash_slot(p_texture->mpName)]; *pp; pp = &(*pp)->mpHashNext) {
        if (*pp == p_texture) { *pp = p_texture->mpHashNext; break; }
    }
    for (TextureObject** pp = &spList; *pp; pp = &(*pp)->mpListNext) {
        if (*pp == p_texture) { *pp = p_texture->mpListNext; break; }
    }
    if (p_texture->mGLName != 0 && engine_gl_has_context()) glDeleteTextures(1, &p_texture->mGLName);
    if (p_texture->mpBitmap != nullptr && spBitmapDeleter != nullptr) spBitmapDeleter(p_texture->mpBitmap);
    sStats.mTextureCount--;
    sStats.mBytesLoaded -= p_texture->mBytes;
    MEM_FREE(p_texture);
}

// Newest first, kept textures included. A caller that frees while walking must read mpListNext
// beforehand.
TextureObject* TextureManager::getFirst(void) { return spList; }
const TextureManagerStats* TextureManager::getStats(void) { return &sStats; }
// find does not count its own failures; the code doing the lookup reports them here.
void TextureManager::countCacheMiss(void) { sStats.mCacheMisses++; }
