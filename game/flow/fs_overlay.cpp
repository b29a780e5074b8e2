// The full-screen overlay: one picture that the current submode shows behind
// the scene, loaded at the submode's entry and released at its exit.
#include "game/flow/fs_overlay.h"

#include <cstdio>
#include <cstring>

#include "foundation/debug.h"
#include "foundation/lib_string.h"
#include "graphics/2d/draw2d.h"
#include "graphics/2d/tex2d.h"
#include "graphics/engine_ext/texture_ext.h"

enum { FS_OLAY_FILE_SIZE = 256 };

static TextureHandle sOverlayTexture = { nullptr };
static char sOverlayFile[FS_OLAY_FILE_SIZE] = "";

// The old picture is released before the new one is loaded, so a failed load leaves no overlay and
// an empty file name.
void fs_olay_set(const char* file_name)
{
    if (file_name == nullptr) file_name = "";
    // Setting the file already loaded keeps its texture; an empty or null name with nothing loaded
    // also ends here.
    if (strcmp(file_name, sOverlayFile) == 0) return;
    fs_olay_clear();
    TextureHandle texture = texture_get_by_name(file_name, TEXTURE_TYPE_PLAIN, true);
    texture_hold(texture);
    if (texture.getGLName() == 0) {
        debug_printf("failed to load %s!\n", file_name);
        texture_release(&texture);
    }
    if (!texture.isValid()) {
        printf("Error, could not load overlay texture\n");
        return;
    }
    sOverlayTexture = texture;
    // Stored only after success, so a name that failed is tried again at the next call.
    string_copy_bounded(sOverlayFile, file_name, sizeof sOverlayFile);
}

void fs_olay_clear(void)
{
    texture_release(&sOverlayTexture);
    sOverlayFile[0] = '\0';
}

void fs_olay_draw(void)
{
    if (!sOverlayTexture.isValid()) return;
    int tex_w = sOverlayTexture.getDownloadedWidth(), tex_h = sOverlayTexture.getDownloadedHeight();
    // The picture may fill only part of the downloaded texture, so u and v stop at its edge: 640 x
    // 480 inside 1024 x 512 gives 0.625 and 0.9375. A zero size falls back to 1.
    float u = tex_w > 0 ? (float)sOverlayTexture.getWidth() / (float)tex_w : 1.0f;
    float v = tex_h > 0 ? (float)sOverlayTexture.getHeight() / (float)tex_h : 1.0f;
    draw2d_texturing(true);
    draw2d_color(0xFFFFFFFFu);
    draw2d_bind_texture(sOverlayTexture.getGLName(), "fs_olay.cpp", __LINE__);
    const Draw2dVertex quad[4] = {
        { 0.0f, 480.0f, 0.0f, 0.0f, 0.0f },
        { 0.0f, 0.0f, 0.0f, 0.0f, v },
        { 640.0f, 480.0f, 0.0f, u, 0.0f },
        { 640.0f, 0.0f, 0.0f, u, v },
    };
    tex2d_draw_visible_quad(&sOverlayTexture, quad);
    draw2d_texturing(false);
}

const char* fs_olay_get_file(void) { return sOverlayFile; }
