// The engine's texture manager: texture objects filed by interned name in a
// hash of 1023 chains and in one list, each with its GL name, sizes, type,
// clamp flag and hold count. The lookup by name with hold and release, and
// the pool of generated GL names, are the system's own additions
// (graphics/engine_ext/texture_ext.h).
#pragma once

#include <cstddef>

struct GBitmap;

enum { TEXTURE_HASH_BUCKETS = 1023 };

// Texture types the system passes.
enum TextureType {
    TEXTURE_TYPE_PLAIN = 0,
    TEXTURE_TYPE_BITMAP_KEEP = 2,   // bitmap stays readable
    TEXTURE_TYPE_MESH = 4,          // model, shadow and material textures
    TEXTURE_TYPE_CUBE_FACE_0 = 12,  // 12..17: the six faces of a cube map
    TEXTURE_TYPE_CUBE_FACE_5 = 17
};

// What identifies the file a texture was read from as it was then: a
// texture kept after its release is reused only while its file is the same.
struct TextureFileStamp {
    bool mbKnown;
    unsigned long long mDevice, mInode, mSize;
    long long mModifiedNsec;
};

struct TextureObject {
    const char* mpName;       // interned in the string table
    int mType;
    bool mbClamp;
    int mRefCount;
    bool mbKeepResident;
    unsigned mGLName;
    int mBitmapWidth, mBitmapHeight;   // the image
    int mTextureWidth, mTextureHeight; // padded to powers of two
    // The smallest rectangle of the image that holds every texel whose alpha
    // is above 0, in texels from the image's top-left corner, right and
    // bottom exclusive; all 0 when every texel is transparent; the whole
    // image for scene textures, which are not looked through. Drawing code
    // leaves the rest of a picture out.
    int mVisibleLeft, mVisibleTop, mVisibleRight, mVisibleBottom;
    size_t mBytes;                     // uploaded size
    GBitmap* mpBitmap;                 // kept for types that read it later
    TextureObject* mpHashNext;
    TextureObject* mpListNext;
    // Released by every user and kept for reuse (the manager's list of
    // released textures, oldest first), and the file it was read from.
    bool mbReleased;
    TextureObject* mpReleasedPrev;
    TextureObject* mpReleasedNext;
    TextureFileStamp mFileStamp;
};

struct TextureHandle {
    TextureObject* mpObject;

    unsigned getGLName() const { return mpObject ? mpObject->mGLName : 0u; }
    bool isValid() const { return mpObject != nullptr; }
    const char* getName() const { return mpObject ? mpObject->mpName : nullptr; }
    int getWidth() const { return mpObject ? mpObject->mBitmapWidth : 0; }
    int getHeight() const { return mpObject ? mpObject->mBitmapHeight : 0; }
    int getDownloadedWidth() const { return mpObject ? mpObject->mTextureWidth : 0; }
    int getDownloadedHeight() const { return mpObject ? mpObject->mTextureHeight : 0; }
    GBitmap* getBitmap() const { return mpObject ? mpObject->mpBitmap : nullptr; }
};

struct TextureManagerStats {
    int mTextureCount;
    size_t mBytesLoaded;
    size_t mMaxBytesLoaded;
    size_t mCumulativeBytesLoaded;
    int mCacheMisses;
    int mReleasedCount;       // kept after their last release
    size_t mReleasedBytes;    // their sizes with mipmaps and kept bitmaps
    size_t mReleasedBudget;   // the most kept; 0 frees at the last release
    int mReleasedReuses;      // found again while kept
};

struct TextureManager {
    static void create(void);
    // Frees every texture; the pool of generated names is forgotten.
    static void destroy(void);
    // Before the GL goes: deletes every GL texture name of the textures.
    static void preDestroy(void);
    static bool exists(void);

    static TextureObject* find(const char* p_interned_name, int type, bool b_clamp);
    // Makes and uploads a texture from RGBA8 rows (top row first). The
    // manager takes `p_keep_bitmap` (may be null) and frees it with the
    // texture through the installed bitmap deleter. Without a GL context the
    // texture is filed with GL name 0.
    static TextureObject* registerTexture(const char* p_interned_name, int type, bool b_clamp,
                                          int width, int height, const unsigned char* p_rgba,
                                          GBitmap* p_keep_bitmap);
    typedef void (*BitmapDeleter)(GBitmap* p_bitmap);
    static void setBitmapDeleter(BitmapDeleter deleter);
    static void freeTexture(TextureObject* p_texture);
    // Textures released by every user stay filed (GL texture and all) in a
    // list bounded by the sum of their uploaded sizes, the least recently
    // released going first when a newer one would pass the bound. A budget
    // of 0 (the default) keeps none; lowering it frees at once what no
    // longer fits. destroy() frees the kept ones with the rest.
    static void setReleasedBudget(size_t bytes);
    // Files a texture whose count reached 0: kept, or freed when it is
    // larger than the budget.
    static void keepReleased(TextureObject* p_texture);
    // Takes a kept texture out of the list for a new user.
    static void reuseReleased(TextureObject* p_texture);
    static TextureObject* getFirst(void);
    static const TextureManagerStats* getStats(void);
    static void countCacheMiss(void);

    // The pool of generated GL names (system additions).
    static void preGeneratedTextures(void);
    static unsigned generateTexture(void);
    static void freePreGeneratedTextures(void);
};

// True for the types whose bitmap stays readable after upload.
bool texture_type_keeps_bitmap(int type);
// True for the textures of scenes (models, shadows, materials, cube-map
// faces), which are never drawn as 2D pictures.
bool texture_type_is_scene(int type);
// Smallest power of two >= n (n >= 1).
int texture_pow2(int n);
