// Skinned UI boxes: a translucent fill with a frame cut in nine cells from a
// 64 by 64 skin ("data/fonts/fatbox.png" or "data/fonts/skinnybox.png") and
// stretched around any size. Drawn in the 2D pass (y up).
#pragma once

#include <cstdint>

#define UI_BOX_FLARE_FILE "data/fonts/flare.png"
#define UI_BOX_FAT_FILE "data/fonts/fatbox.png"
#define UI_BOX_SKINNY_FILE "data/fonts/skinnybox.png"

// Skin texture size in pixels.
static const float UI_BOX_SKIN_WIDTH = 64.0f;
static const float UI_BOX_SKIN_HEIGHT = 64.0f;

struct UiBoxPair {
    float mX;  // width, or centre x
    float mY;  // height, or centre y
};

// Loads the flare, fat and skinny skins (held until ui_box_uninit).
void ui_box_init(void);
void ui_box_uninit(void);
// True between ui_box_init and ui_box_uninit.
bool ui_box_is_loaded(void);

// A box of the size centred at the centre, the fill in `rgba`.
void ui_box_draw(bool b_fat, UiBoxPair size, UiBoxPair centre, uint32_t rgba);
void ui_box_draw_fat(UiBoxPair size, UiBoxPair centre, uint32_t rgba);
void ui_box_draw_fat_at(float w, float h, float x, float y, uint32_t rgba);
void ui_box_draw_skinny_at(float w, float h, float x, float y, uint32_t rgba);
