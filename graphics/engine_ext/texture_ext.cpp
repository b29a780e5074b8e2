#include "graphics/engine_ext/texture_ext.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "platform/engine/console.h"
#include "platform/engine/gbitmap.h"
#include "platform/engine/gbitmap_formats.h"
#include "platform/engine/platform_assert.h"
#include "platform/engine/res_manager.h"
#include "platform/engine/string_table.h"

static void texture_ext_free_bitmap(GBitmap* p_bitmap) { gbitmap_free(p_bitmap); }

static bool texture_has_extension(const char* p_name)
{
    const char* p_slash = strrchr(p_name, '/');
    const char* p_dot = strrchr(p_name, '.');
    return p_dot != nullptr && (p_slash == nullptr || p_dot > p_slash);
}

// The index-th file name a texture name stands for, in the order they are
// tried: the name itself when it has an extension, else the name with each
// of the usual extensions. False past the last, or when the name does not
// fit a path.
static bool texture_file_candidate(const char* p_name, int index, char p_path[RES_PATH_SIZE])
{
    static const char* const s_extensions[] = { ".png", ".jpg", ".gif", ".bmp" };
    const bool b_own = texture_has_extension(p_name);
    const int count = b_own ? 1 : (int)(sizeof s_extensions / sizeof s_extensions[0]);
    if (index < 0 || index >= count) return false;
    int n = snprintf(p_path, RES_PATH_SIZE, "%s%s", p_name, b_own ? "" : s_extensions[index]);
    return n >= 0 && n < RES_PATH_SIZE;
}

// The file the name stands for as it is now (the first of the usual
// extensions found); not known when there is none.
static TextureFileStamp texture_file_stamp(const char* p_name)
{
    TextureFileStamp stamp;
    memset(&stamp, 0, sizeof stamp);
    char path[RES_PATH_SIZE];
    char resolved[RES_PATH_SIZE];
    for (int i = 0; texture_file_candidate(p_name, i, path); i++) {
        struct stat st;
        if (!res_resolve_path(path, resolved, sizeof resolved) || stat(resolved, &st) != 0) continue;
        stamp.mbKnown = true;
        stamp.mDevice = (unsigned long long)st.st_dev;
        stamp.mInode = (unsigned long long)st.st_ino;
        stamp.mSize = (unsigned long long)st.st_size;
        stamp.mModifiedNsec = (long long)st.st_mtim.tv_sec * 1000000000LL + (long long)st.st_mtim.tv_nsec;
        return stamp;
    }
    return stamp;
}

static bool texture_file_stamps_equal(const TextureFileStamp* p_a, const TextureFileStamp* p_b)
{
    return p_a->mbKnown && p_b->mbKnown && p_a->mDevice == p_b->mDevice && p_a->mInode == p_b->mInode &&
           p_a->mSize == p_b->mSize && p_a->mModifiedNsec == p_b->mModifiedNsec;
}

// The bitmap of the file, or of the first of the usual extensions found.
static GBitmap* texture_load_bitmap(const char* p_name)
{
    char path[RES_PATH_SIZE];
    for (int i = 0; texture_file_candidate(p_name, i, path); i++) {
        ResStream* p_stream = res_open_stream(path);
        if (p_stream == nullptr) continue;
        GBitmap* p_bitmap = gbitmap_create();
        bool b_ok = p_bitmap != nullptr && gbitmap_read_by_extension(p_bitmap, p_stream);
        res_close_stream(p_stream);
        if (b_ok) return p_bitmap;
        gbitmap_free(p_bitmap);
        return nullptr;
    }
    return nullptr;
}

TextureHandle texture_get_by_name(const char* p_name, int type, bool b_clamp)
{
    TextureHandle handle = { nullptr };
    if (p_name == nullptr || p_name[0] == '\0') {
        debug_logf("attempting to load blank texture name\n");
        return handle;
    }
    const char* p_interned = string_table_insert(p_name, true);
    if (p_interned == nullptr) return handle;
    handle.mpObject = TextureManager::find(p_interned, type, b_clamp);
    if (handle.mpObject != nullptr && !handle.mpObject->mbReleased) return handle;
    // The stamp is taken before the file is read: a file changed while it
    // is read is read again the next time. Only a texture that can be kept
    // after its release needs one (a kept one is of such a type too).
    TextureFileStamp stamp;
    memset(&stamp, 0, sizeof stamp);
    if (texture_type_is_kept_after_release(type)) stamp = texture_file_stamp(p_name);
    if (handle.mpObject != nullptr) {
        // Kept since its last release: reused while its file is unchanged.
        if (texture_file_stamps_equal(&handle.mpObject->mFileStamp, &stamp)) {
            TextureManager::reuseReleased(handle.mpObject);
            return handle;
        }
        TextureManager::freeTexture(handle.mpObject);
        handle.mpObject = nullptr;
    }
    TextureManager::countCacheMiss();
    GBitmap* p_bitmap = texture_load_bitmap(p_name);
    if (p_bitmap == nullptr) {
        con_warnf("Could not locate texture: %s", p_name);
        debug_logf("Could not locate texture: %s\n", p_name);
        return handle;
    }
    size_t pixels = (size_t)p_bitmap->mWidth * (size_t)p_bitmap->mHeight;
    unsigned char* p_rgba = (unsigned char*)MEM_ALLOC_ARRAY(pixels * 4u);
    if (p_rgba == nullptr) {
        gbitmap_free(p_bitmap);
        return handle;
    }
    gbitmap_to_rgba(p_bitmap, p_rgba);
    TextureManager::setBitmapDeleter(texture_ext_free_bitmap);
    bool b_keep = texture_type_keeps_bitmap(type);
    handle.mpObject = TextureManager::registerTexture(p_interned, type, b_clamp, p_bitmap->mWidth,
                                                      p_bitmap->mHeight, p_rgba, b_keep ? p_bitmap : nullptr);
    MEM_FREE(p_rgba);
    if (!b_keep) gbitmap_free(p_bitmap);
    if (handle.mpObject != nullptr) handle.mpObject->mFileStamp = stamp;
    return handle;
}

void texture_hold(TextureHandle handle)
{
    if (handle.mpObject == nullptr) return;
    // A handle kept without a hold may point at a texture kept after its
    // release: held again, it leaves the list it could be freed from.
    TextureManager::reuseReleased(handle.mpObject);
    handle.mpObject->mRefCount++;
}

void texture_release(TextureHandle* p_handle)
{
    if (p_handle == nullptr) return;
    TextureObject* p_texture = p_handle->mpObject;
    p_handle->mpObject = nullptr;
    if (p_texture == nullptr) return;
    p_texture->mRefCount--;
    if (p_texture->mbKeepResident) {
        if (p_texture->mRefCount < 0)
            platform_assert_fatal(DEBUG_FILE, __LINE__, "Texture holding out of balance: %d (0x%x)",
                                  p_texture->mRefCount, p_texture->mRefCount);
        return;
    }
    if (p_texture->mRefCount == 0) {
        // A scene's texture is kept for the next scene within the released
        // textures' budget (texture_set_released_budget); others are freed.
        if (texture_type_is_kept_after_release(p_texture->mType)) TextureManager::keepReleased(p_texture);
        else TextureManager::freeTexture(p_texture);
    } else if (p_texture->mRefCount < 0) {
        // Released without a hold: counted back, the texture stays filed.
        WARNING("texture_release: texture was not held");
        p_texture->mRefCount = 0;
    }
}

int texture_get_hold_count(TextureHandle handle)
{
    return handle.mpObject != nullptr ? handle.mpObject->mRefCount : 0;
}

void texture_set_keep_resident(TextureHandle handle, bool b_keep)
{
    if (handle.mpObject != nullptr) handle.mpObject->mbKeepResident = b_keep;
}

void texture_set_released_budget(size_t bytes) { TextureManager::setReleasedBudget(bytes); }

bool texture_type_is_kept_after_release(int type) { return texture_type_is_scene(type); }
