/*
 * Covers the screen with a black or white quad whose strength rises during a fade-out and falls
 * during a fade-in. A caller starts a fade, steps it and asks whether it is done, while fade_draw
 * paints the current strength. Drawing is part of the control path: fade_draw counts the frames
 * shown at full strength, and a coloured fade-out ends only after two of them. Types other than
 * black and white count as done at once.
 */
#include "game/flow/fade.h"

#include "game/flow/mode.h"

#include "graphics/2d/draw2d.h"

static int sFadeType = FADE_NONE;
static int sFadePhase = 0;
static float sFadeColor[3] = {0.0f, 0.0f, 0.0f};
static float sFadeAlpha = 0.0f;
static int sFadeFullFrames = 0;

static bool fade_is_colour(int type) { return type == FADE_BLACK || type == FADE_WHITE; }

static void fade_set_colour(int type)
{
    float level = type == FADE_WHITE ? 1.0f : 0.0f;
    sFadeColor[0] = sFadeColor[1] = sFadeColor[2] = level;
}

void fade_out_start(int type)
{
    sFadeType = type;
    sFadePhase = 1;
    sFadeFullFrames = 0;
    if (fade_is_colour(type)) {
        fade_set_colour(type);
        sFadeAlpha = 0.0f;
    }
}

void fade_out_step(void)
{
    if (fade_is_colour(sFadeType)) sFadeAlpha += FADE_STEP;
}

bool fade_out_done(void)
{
    return fade_is_colour(sFadeType) ? sFadeFullFrames > 1 : true;
}

void fade_in_start(int type)
{
    sFadeType = type;
    sFadePhase = 2;
    if (fade_is_colour(type)) {
        fade_set_colour(type);
        sFadeAlpha = 1.0f;
    }
}

void fade_in_step(void)
{
    if (!fade_is_colour(sFadeType)) return;
    sFadeAlpha -= FADE_STEP;
    if (sFadeAlpha < 0.0f) sFadeAlpha = 0.0f;
}

bool fade_in_done(void)
{
    return fade_is_colour(sFadeType) ? sFadeAlpha <= 0.0f : true;
}

float fade_get_alpha(void) { return sFadeAlpha; }
int fade_get_phase(void) { return sFadePhase; }

void fade_draw(void)
{
    if (!mode_is_changing() || !fade_is_colour(sFadeType)) return;
    // The copy is clamped because sFadeAlpha keeps rising past 1 while the full frames are
    // counted.
    float alpha = sFadeAlpha;
    if (alpha >= 1.0f) {
        alpha = 1.0f;
        sFadeFullFrames++;
    }
    draw2d_color4f(sFadeColor[0], sFadeColor[1], sFadeColor[2], alpha);
    const Draw2dVertex quad[4] = {
        { 0.0f, 0.0f, -1.0f, 0.0f, 0.0f },
        { 0.0f, 480.0f, -1.0f, 0.0f, 0.0f },
        { 640.0f, 0.0f, -1.0f, 0.0f, 0.0f },
        { 640.0f, 480.0f, -1.0f, 0.0f, 0.0f },
    };
    draw2d_quad_strip(quad, false);
}
