// UI start-up and shutdown (the font table and the box skins) and the menus'
// countdown timer.
#pragma once

// Installs the 14 built-in font definitions and loads the box skins; right
// after the window opens and before fonts_init.
void ui_startup(void);
// Releases the box skins.
void ui_shutdown(void);
// The built-in font definitions (FNT_NUM_FONTS rows), for the data kit that
// draws the font pictures to fit them.
const struct FontDef* ui_font_defs(void);

// The countdown timer, one for the whole system.
void ui_timer_reset(float seconds, float reserve);  // reserve 0 means 20
void ui_timer_update(float dt);
// On player input: below 10 s left, moves up to `seconds` from the reserve
// onto the timer.
void ui_timer_extend(float seconds);
bool ui_timer_expired(void);
// The whole seconds shown, "%02d", in font 10 at 0.75, centred at (x, y)
// (2D pass, y up), white with the alpha (0 to 1).
void ui_timer_draw(float alpha, float x, float y);

float ui_timer_get_seconds(void);
float ui_timer_get_reserve(void);
// The number ui_timer_draw shows: seconds left rounded to the nearest whole.
int ui_timer_shown_seconds(void);
