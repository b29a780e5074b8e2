// The points label over each resting puck: projected from the puck onto the
// 640 by 480 screen, in its team's colour, and the puck's spin on request.
#include "game/pucks/puck_visual.h"

#include <cstdio>

#include "foundation/debug.h"
#include "game/play/game_state.h"
#include "graphics/2d/fonts.h"
#include "graphics/render/graphics_camera.h"
#include "graphics/render/graphics_matrix.h"

// Decides whether a puck gets a label, what it says and in which colour, then projects a point
// above the puck and prints there. pucks_draw_overlays drives the path: pucks_overlay_label
// settles text and colour or refuses, puck_project_to_screen turns the lifted anchor into screen
// units or refuses, and only then is the font touched. The projection uses the last frustum set,
// so the one belonging to the passed camera must still be in force.
enum { PUCK_LABEL_FONT = 6, PUCK_LABEL_TEXT_SIZE = 32 };
#define PUCK_LABEL_LIFT        (0.0127f)
#define PUCK_LABEL_LIFT_POINTS (0.0508f)
#define PUCK_LABEL_RPM_SCALE   (0.75f)
#define PUCK_LABEL_RPM_RAISE   (15.0f)
#define PUCK_SCREEN_WIDTH      (640.0f)
#define PUCK_SCREEN_HEIGHT     (480.0f)

static const uint32_t skPuckColorRgb[TEAM_COLOR_MAX] = {
    0xFF0000u,  // red
    0x0000FFu,  // blue
    0x00FF00u,  // green
    0xFFFF00u,  // yellow
    0x7F007Fu,  // purple
    0xFF5FFFu,  // pink
    0x888888u,  // black, shown as grey
    0xFF7F00u,  // orange
};
static const uint32_t skLabelYellow = 0xFFFF00u;
static const uint32_t skLabelWhite = 0xFFFFFFu;

static uint32_t puck_label_rgba(uint32_t rgb, float alpha)
{
    float a = alpha * 255.0f;
    // Written as a negated test so that a NaN alpha also becomes 0 before the integer conversion.
    if (!(a > 0.0f)) a = 0.0f;
    if (a > 255.0f) a = 255.0f;
    // Colour in the upper 24 bits, alpha in the low 8, truncated: 0xFF7F00 at alpha 0.5 gives
    // 127.5, then 127, so 0xFF7F007F.
    return (rgb << 8) | (uint32_t)a;
}

uint32_t puck_color_rgba(int team_color, float alpha)
{
    const uint32_t rgb = team_color_is_valid(team_color) ? skPuckColorRgb[team_color] : skLabelWhite;
    return puck_label_rgba(rgb, alpha);
}

bool pucks_overlay_label(int rules, const PuckVisual* p_puck, float alpha, char* p_text, size_t text_size,
                         uint32_t* p_color)
{
    if (p_puck == NULL || p_text == NULL || text_size == 0 || p_color == NULL) {
        return false;
    }
    const SIM_PUCK* p_sim = p_puck->mpSimPuck;
    if (p_sim == NULL || p_sim->mbInChannel || p_sim->State != RESTING) {
        return false;
    }
    // Zero points beats the team colour. The colour is written even when the function goes on to
    // return false, so it counts only with a true result.
    if (p_sim->mPoints == 0) {
        *p_color = puck_label_rgba(skLabelYellow, alpha);
    } else if (team_is_valid(p_puck->mTeam)) {
        *p_color = puck_color_rgba(g_team_color[p_puck->mTeam], alpha);
    } else {
        *p_color = puck_label_rgba(skLabelWhite, alpha);
    }
    // Bumper rules show the puck's own points and always give a label; the other rules go by
    // mScoringPoints and may give none.
    if (rules == RULES_BUMPER) {
        if (p_sim->mPoints > 0) {
            snprintf(p_text, text_size, "%d", (int)p_sim->mPoints);
        } else {
            snprintf(p_text, text_size, "%s", "X");
        }
        return true;
    }
    // With mPoints 3, a mScoringPoints of 3 prints "3" and 0 prints nothing; with both at 0 the
    // label is an X.
    if (p_sim->mScoringPoints >= 1) {
        snprintf(p_text, text_size, "%d", (int)p_sim->mScoringPoints);
        return true;
    }
    if (p_sim->mPoints > 0) {
        return false;   // in a zone that the other side outscores
    }
    snprintf(p_text, text_size, "%s", "X");
    return true;
}

// A world point on the 640 by 480 screen (y up) through the camera and the
// last perspective projection; false behind the eye or without a frustum.
static bool puck_project_to_screen(const GraphicsCamera* p_camera, const Vec4* p_point, float* p_x, float* p_y)
{
    const Mat4* p_m = &p_camera->mMatrix;
    Vec4 rel;
    sub3(&rel, p_point, &p_m->mPos);
    // Negating x and z turns the camera's axes into OpenGL eye space, where a point ahead has
    // negative z.
    const float x_e = -dot3(&rel, &p_m->mVx);
    const float y_e = dot3(&rel, &p_m->mVy);
    const float z_e = -dot3(&rel, &p_m->mVz);
    // Also rejects NaN, and guarantees that the divisor w below is positive.
    if (!(z_e < 0.0f)) {
        return false;
    }
    double left = 0, right = 0, bottom = 0, top = 0, near_dist = 0;
    graphics_get_frustum(&left, &right, &bottom, &top, &near_dist, NULL);
    if (right == left || top == bottom || !(near_dist > 0.0)) {
        return false;
    }
    const double w = -(double)z_e;
    // The x row of an OpenGL frustum matrix, then the perspective divide. With left -1, right 1
    // and near 1, a point at x_e 1, z_e -2 gives 0.5, which lands at 1.5 * 0.5 * 640 = 480.
    const double x_ndc = (2.0 * near_dist / (right - left) * x_e + (right + left) / (right - left) * z_e) / w;
    const double y_ndc = (2.0 * near_dist / (top - bottom) * y_e + (top + bottom) / (top - bottom) * z_e) / w;
    *p_x = (float)((x_ndc + 1.0) * 0.5 * PUCK_SCREEN_WIDTH);
    *p_y = (float)((y_ndc + 1.0) * 0.5 * PUCK_SCREEN_HEIGHT);
    return true;
}

void pucks_draw_overlays(int rules, const PuckVisual* p_puck, const GraphicsCamera* p_camera, float alpha,
                         bool b_show_rpm)
{
    if (p_puck == NULL || p_camera == NULL) {
        return;
    }
    char text[PUCK_LABEL_TEXT_SIZE];
    uint32_t color = 0;
    if (!pucks_overlay_label(rules, p_puck, alpha, text, sizeof text, &color)) {
        return;
    }
    const SIM_PUCK* p_sim = p_puck->mpSimPuck;
    Vec4 anchor;
    // The lift runs along the puck's own up axis, not the world's, and is larger for a puck with
    // points.
    const float lift = (p_sim->mPoints != 0) ? PUCK_LABEL_LIFT_POINTS : PUCK_LABEL_LIFT;
    scale3(&anchor, &p_sim->Pose.mVy, lift);
    add3(&anchor, &anchor, &p_sim->Pose.mPos);
    float x = 0.0f, y = 0.0f;
    if (!puck_project_to_screen(p_camera, &anchor, &x, &y)) {
        return;
    }
    TextContext ctx;
    font_context_clear(&ctx);
    font_set_font(&ctx, PUCK_LABEL_FONT);
    font_set_alignment(&ctx, FONT_ALIGN_CENTER);
    font_set_color(&ctx, color);
    font_set_position(&ctx, x, y, 0.0f);
    font_print(&ctx, text);
    // Reuses the context, so font and centring carry over; y grows upwards, which puts this line
    // above the label.
    if (b_show_rpm) {
        font_set_color(&ctx, puck_label_rgba(skLabelWhite, alpha));
        font_set_scale(&ctx, PUCK_LABEL_RPM_SCALE, PUCK_LABEL_RPM_SCALE);
        font_set_position(&ctx, x, y + PUCK_LABEL_RPM_RAISE, 0.0f);
        font_printf(&ctx, "RPM: %.0f", (double)p_sim->RPM);
    }
}
