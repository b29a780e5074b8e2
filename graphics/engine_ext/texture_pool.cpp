/*
 * Hands out GL texture names and records each in a fixed table of slots, so that a deletion can
 * find its slot by name. The table is cleared on the first request, and again on the first request
 * after the pool has been freed. A separate counter follows requests and deletions rather than
 * occupied slots. The print functions report this pool and the texture manager's own statistics to
 * the debug output.
 */
#include "graphics/engine_ext/texture_pool.h"

#include <GL/glew.h>
#include <cstring>

#include "foundation/debug.h"
#include "graphics/window/gl_window.h"
#include "platform/engine/engine_gl.h"
#include "platform/engine/texture_manager.h"

static SimpleTexture sSimpleTextures[TEXTURE_POOL_SIZE];
static int sSimpleTextureCount = 0;
static bool sbSimpleTexturesInit = false;

void TextureManager::preGeneratedTextures(void)
{
    debug_printf("TextureManager::preGeneratedTextures\n");
    memset(sSimpleTextures, 0, sizeof sSimpleTextures);
    gl_check_error();
    sSimpleTextureCount = 0;
    sbSimpleTexturesInit = true;
}

unsigned TextureManager::generateTexture(void)
{
    if (!sbSimpleTexturesInit) preGeneratedTextures();
    GLuint name = 0;
    // Without a GL context the name stays 0, yet it still takes a slot and is counted.
    if (engine_gl_has_context()) glGenTextures(1, &name);
    int ii = 0;
    while (ii < TEXTURE_POOL_SIZE && sSimpleTextures[ii].mbInUse) ii++;
    if (ii < TEXTURE_POOL_SIZE) {
        sSimpleTextures[ii].mTexId = name;
        sSimpleTextures[ii].mbInUse = true;
    } else {
        // With all 1024 slots taken, the new name is still returned and counted but has no slot,
        // so a later deletion will not find it in the table.
        ERROR_REPORT("TextureManager::generateTexture: Out of textures");
    }
    sSimpleTextureCount++;
    return name;
}

void texture_delete_generated(unsigned gl_name)
{
    GLuint name = gl_name;
    // The GL texture goes first, whether or not the name turns out to have a slot.
    if (engine_gl_has_context() && name != 0) glDeleteTextures(1, &name);
    int ii = 0;
    while (ii < TEXTURE_POOL_SIZE && !(sSimpleTextures[ii].mbInUse && sSimpleTextures[ii].mTexId == gl_name)) ii++;
    if (ii < TEXTURE_POOL_SIZE) {
        ASSERT(sSimpleTextures[ii].mbInUse);
        // Both fields are reset: the search above tests mbInUse as well as the name, because a
        // free slot holds name 0 and would otherwise match a request to delete 0.
        sSimpleTextures[ii].mbInUse = false;
        sSimpleTextures[ii].mTexId = 0;
    } else {
        debug_printf("cannot delete texture %d\n", (int)gl_name);
        ERROR_REPORT("deleting texture that doesn't exist");
    }
    sSimpleTextureCount--;
}

void TextureManager::freePreGeneratedTextures(void)
{
    debug_printf("TextureManager::freePreGeneratedTextures\n");
    // The slots are left as they are; clearing the flag makes the next generateTexture call wipe
    // them through preGeneratedTextures.
    sSimpleTextureCount = 0;
    sbSimpleTexturesInit = false;
}

int texture_pool_get_count(void) { return sSimpleTextureCount; }
bool texture_pool_is_initialised(void) { return sbSimpleTexturesInit; }

int texture_stats_print(void)
{
    const TextureManagerStats* p_stats = TextureManager::getStats();
    int count = 0;
    for (TextureObject* p = TextureManager::getFirst(); p != nullptr; p = p->mpListNext) count++;
    debug_printf("Textures used: %d\n", count);
    debug_printf("Tex mem loaded: %dk\n", (int)(p_stats->mBytesLoaded / 1024));
    debug_printf("Max tex mem loaded: %dk\n", (int)(p_stats->mMaxBytesLoaded / 1024));
    debug_printf("Cumulative Tex mem loaded: %dk\n", (int)(p_stats->mCumulativeBytesLoaded / 1024));
    debug_printf("Texture cache misses: %d\n", p_stats->mCacheMisses);
    return count;
}

void texture_residency_print(void)
{
    debug_printf("OpenGL allocated %d (of %d)\n", sSimpleTextureCount, TEXTURE_POOL_SIZE);
    int resident = 0;
    for (int ii = 0; ii < TEXTURE_POOL_SIZE; ii++) {
        if (!sSimpleTextures[ii].mbInUse) continue;
        ASSERT(sSimpleTextures[ii].mTexId > 0);
        // Slots filled without a context hold name 0 and cannot be asked about, so they do not
        // count as resident.
        if (!engine_gl_has_context() || sSimpleTextures[ii].mTexId == 0) continue;
        GLuint name = sSimpleTextures[ii].mTexId;
        GLboolean b_resident = GL_FALSE;
        // When every texture asked about is resident, GL returns true and leaves the array
        // unwritten, so b_resident alone would miss a resident texture.
        if (glAreTexturesResident(1, &name, &b_resident) || b_resident) resident++;
    }
    debug_printf("textures resident %d (of %d)\n", resident, sSimpleTextureCount);
}
