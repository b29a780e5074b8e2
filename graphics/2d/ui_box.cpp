/*
 * Loads the box skins once and draws filled boxes with a textured frame around them. ui_box_init
 * takes a held texture handle for each row of the skin table, and ui_box_uninit releases them
 * through the same table. ui_box_draw lays down a plain fill, then builds the frame from eight
 * strips cut out of the fat or skinny skin; the other draw functions only pack their arguments for
 * it.
 */
#include "graphics/2d/ui_box.h"

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "foundation/lib_file.h"
#include "graphics/2d/draw2d.h"
#include "graphics/engine_ext/texture_ext.h"

static TextureHandle* flarehandle = nullptr;
static TextureHandle* fathandle = nullptr;
static TextureHandle* skinnyhandle = nullptr;

// Points at the static handle variable itself, so that the init and uninit loops can replace or
// clear it.
struct UiBoxSkin {
    TextureHandle** mppHandle;
    const char* mpFile;
};

static const UiBoxSkin sSkins[] = {
    { &flarehandle, UI_BOX_FLARE_FILE },
    { &fathandle, UI_BOX_FAT_FILE },
    { &skinnyhandle, UI_BOX_SKINNY_FILE },
};

void ui_box_init(void)
{
    ASSERT(flarehandle == NULL);
    ASSERT(fathandle == NULL);
    ASSERT(skinnyhandle == NULL);
    const char* checked[] = { UI_BOX_FAT_FILE, UI_BOX_SKINNY_FILE };
    for (const char* p_file : checked) {
        // A missing file is only logged; loading below still goes ahead for every skin.
        if (!file_exists(p_file)) debug_logf("Could not find file: %s\n", p_file);
    }
    for (const UiBoxSkin& skin : sSkins) {
        TextureHandle* p_handle = MEM_NEW(TextureHandle);
        if (p_handle == nullptr) continue;
        *p_handle = texture_get_by_name(skin.mpFile, TEXTURE_TYPE_PLAIN, true);
        // The new hold is taken before an older handle is released, so a texture that both share
        // stays held throughout.
        texture_hold(*p_handle);
        // A handle set already (init twice) is released rather than lost.
        if (*skin.mppHandle != nullptr) {
            texture_release(*skin.mppHandle);
            MEM_FREE(*skin.mppHandle);
        }
        *skin.mppHandle = p_handle;
    }
}

void ui_box_uninit(void)
{
    for (const UiBoxSkin& skin : sSkins) {
        if (*skin.mppHandle == nullptr) continue;
        texture_release(*skin.mppHandle);
        // The handle object is owned here as well as its hold, so both go. Clearing the pointer
        // afterwards makes a second call do nothing and lets ui_box_init run again.
        MEM_FREE(*skin.mppHandle);
        *skin.mppHandle = nullptr;
    }
}

// The flare is left out because ui_box_draw does not need it.
bool ui_box_is_loaded(void) { return fathandle != nullptr && skinnyhandle != nullptr; }

// One textured quad strip: top-left, bottom-left, top-right, bottom-right.
static void ui_box_piece(float x0, float x1, float y_top, float y_bottom, float s0, float s1, float t0, float t1)
{
    const Draw2dVertex v[4] = {
        { x0, y_top, 0.0f, s0, t0 },
        { x0, y_bottom, 0.0f, s0, t1 },
        { x1, y_top, 0.0f, s1, t0 },
        { x1, y_bottom, 0.0f, s1, t1 },
    };
    draw2d_quad_strip(v, true);
}

void ui_box_draw(bool b_fat, UiBoxPair size, UiBoxPair centre, uint32_t rgba)
{
    // The frame's outline lies 5 pixels inside the requested size on each side: a width of 200
    // gives an outline of 190 and a fill of 195. Tiny sizes stop at 1.
    float w = size.mX - 10.0f, h = size.mY - 10.0f;
    if (w < 1.0f) w = 1.0f;
    if (h < 1.0f) h = 1.0f;
    float cx = centre.mX, cy = centre.mY;

    // Drawn before texturing is turned on, so rgba colours the fill alone; the frame is drawn in
    // white to keep the skin's own colours.
    draw2d_box(w + 5.0f, h + 5.0f, cx, cy, rgba);

    TextureHandle* p_skin = b_fat ? fathandle : skinnyhandle;
    draw2d_texturing(true);
    DRAW2D_BIND(p_skin != nullptr ? p_skin->getGLName() : 0u);
    draw2d_color(0xFFFFFFFFu);

    // The outline is at least a third of the skin's size, so the corner pieces, each a sixth of it
    // wide and high, cannot meet. A very small box therefore gets a frame larger than its fill.
    float frame_w = w > UI_BOX_SKIN_WIDTH * 0.333f ? w : UI_BOX_SKIN_WIDTH * 0.333f;
    float frame_h = h > UI_BOX_SKIN_HEIGHT * 0.333f ? h : UI_BOX_SKIN_HEIGHT * 0.333f;
    float a = frame_w / 2.0f, b = frame_h / 2.0f;
    // Half a piece's thickness, a twelfth of the skin's size.
    float bx = UI_BOX_SKIN_WIDTH * 0.5f / 6.0f, by = UI_BOX_SKIN_HEIGHT * 0.5f / 6.0f;
    const float third = 1.0f / 3.0f, two_thirds = 2.0f / 3.0f;

    float left = cx - a, right = cx + a, top = cy + b, bottom = cy - b;
    // Edges, then corners; each piece straddles the outline by bx or by.
    ui_box_piece(left, right, top + by, top - by, third, two_thirds, 0.0f, third);
    // The skin is read as a 3 by 3 grid: edges stretch the middle third along their length,
    // corners take the outer thirds, and the centre cell is not drawn, leaving the fill visible.
    ui_box_piece(left, right, bottom + by, bottom - by, third, two_thirds, two_thirds, 1.0f);
    ui_box_piece(left - bx, left + bx, top, bottom, 0.0f, third, third, two_thirds);
    ui_box_piece(right - bx, right + bx, top, bottom, two_thirds, 1.0f, third, two_thirds);
    // Corners come last because each edge runs on to the outline's corner, where the corner piece
    // must cover its end.
    ui_box_piece(left - bx, left + bx, top + by, top - by, 0.0f, third, 0.0f, third);
    ui_box_piece(left - bx, left + bx, bottom + by, bottom - by, 0.0f, third, two_thirds, 1.0f);
    ui_box_piece(right - bx, right + bx, top + by, top - by, two_thirds, 1.0f, 0.0f, third);
    ui_box_piece(right - bx, right + bx, bottom + by, bottom - by, two_thirds, 1.0f, two_thirds, 1.0f);

    draw2d_texturing(false);
}

void ui_box_draw_fat(UiBoxPair size, UiBoxPair centre, uint32_t rgba) { ui_box_draw(true, size, centre, rgba); }

void ui_box_draw_fat_at(float w, float h, float x, float y, uint32_t rgba)
{
    ui_box_draw(true, UiBoxPair{ w, h }, UiBoxPair{ x, y }, rgba);
}

void ui_box_draw_skinny_at(float w, float h, float x, float y, uint32_t rgba)
{
    ui_box_draw(false, UiBoxPair{ w, h }, UiBoxPair{ x, y }, rgba);
}
