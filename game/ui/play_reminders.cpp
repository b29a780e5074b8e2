// The play screens' shared reminders: their scripts, places and timing.
#include "game/ui/play_reminders.h"

#include <string>

#include "foundation/debug.h"

// Loads, starts, advances and draws the reminder elements in a PlayReminders that the caller owns.
// Loading gives each element its script and place in the gone state, a show call sets the wanted
// ones entering, and update moves them all on. The draw calls then pick the banner or one colour's
// prompts. Loading has to come first, and nothing is remembered here about which colour was shown,
// so the caller passes it again when drawing.
#define PLAY_HUD_DIR "data/UI/in_game_overlay/"
#define PLAY_MSG_DIR "data/UI/player_messages/"

// The words become part of file names, so they must match the scripts on disk: colour 0 loads
// "remember_to_bounce_red.txt".
const char* const g_play_color_words[TEAM_COLOR_MAX] = {
    "red", "blue", "green", "yellow", "purple", "pink", "black", "orange",
};

// Guards the per-colour arrays; a colour outside the range makes the show and draw calls return
// without touching an element.
static bool valid_color(int color) { return color >= 0 && color < TEAM_COLOR_MAX; }

// Takes the path as a string built by the caller, which lasts only for the duration of this call.
static void load_gone(UiElement* p_element, const std::string& script, float x, float y)
{
    ui_element_load(p_element, x, y, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, script.c_str(), UI_STATE_GONE, 0, 0.0f,
                    0.0f);
}

void play_reminders_load(PlayReminders* p_reminders)
{
    ASSERT_OR_RETURN(p_reminders != NULL);
    const std::string hud = PLAY_HUD_DIR, msg = PLAY_MSG_DIR;
    for (int cc = 0; cc < TEAM_COLOR_MAX; cc++) {
        const std::string word = g_play_color_words[cc];
        load_gone(&p_reminders->mBounce[cc], msg + "remember_to_bounce_" + word + ".txt", 4.0f, 109.0f);
        load_gone(&p_reminders->mShotShape[cc], msg + "remember_to_shotshape_" + word + ".txt", 123.0f, 143.0f);
    }
    load_gone(&p_reminders->mHanger[PLAY_HANGER_HAN], hud + "hanger_HAN.txt", 0.0f, 0.0f);
    load_gone(&p_reminders->mHanger[PLAY_HANGER_GER], hud + "hanger_GER.txt", 0.0f, 0.0f);
    load_gone(&p_reminders->mHanger[PLAY_HANGER_LINE1], hud + "hanger_line1.txt", 0.0f, 218.0f);
    load_gone(&p_reminders->mHanger[PLAY_HANGER_LINE2], hud + "hanger_line2.txt", 0.0f, 249.0f);
    load_gone(&p_reminders->mHanger[PLAY_HANGER_LINE3], hud + "hanger_line3.txt", 0.0f, 267.0f);
    load_gone(&p_reminders->mShotShapeTitle, msg + "remember_to_shotshape_title.txt", 137.0f, 145.0f);
    load_gone(&p_reminders->mShotShapePucks, msg + "remember_to_shotshape_pucks.txt", 485.0f, 136.0f);
}

void play_reminders_update(PlayReminders* p_reminders)
{
    ASSERT_OR_RETURN(p_reminders != NULL);
    for (UiElement& element : p_reminders->mHanger) ui_element_update(&element);
    for (int cc = 0; cc < TEAM_COLOR_MAX; cc++) {
        ui_element_update(&p_reminders->mBounce[cc]);
        ui_element_update(&p_reminders->mShotShape[cc]);
        // Title and pucks advance once per colour, TEAM_COLOR_MAX times a frame. Moved out of the
        // loop, they would run slower by that factor.
        ui_element_update(&p_reminders->mShotShapeTitle);
        ui_element_update(&p_reminders->mShotShapePucks);
    }
}

void play_reminders_show_hanger(PlayReminders* p_reminders)
{
    ASSERT_OR_RETURN(p_reminders != NULL);
    for (UiElement& element : p_reminders->mHanger) ui_element_set_state(&element, UI_STATE_ENTERING, false);
}

void play_reminders_show_bounce(PlayReminders* p_reminders, int color)
{
    ASSERT_OR_RETURN(p_reminders != NULL && valid_color(color));
    UiElement* p_bounce = &p_reminders->mBounce[color];
    // Going through gone first is what restarts a reminder that is still on screen.
    ui_element_set_state(p_bounce, UI_STATE_GONE, false);
    ui_element_set_state(p_bounce, UI_STATE_ENTERING, false);
}

void play_reminders_show_shot_shape(PlayReminders* p_reminders, int color)
{
    ASSERT_OR_RETURN(p_reminders != NULL && valid_color(color));
    ui_element_set_state(&p_reminders->mShotShape[color], UI_STATE_ENTERING, true);
    ui_element_set_state(&p_reminders->mShotShapeTitle, UI_STATE_ENTERING, true);
    ui_element_set_state(&p_reminders->mShotShapePucks, UI_STATE_ENTERING, true);
}

void play_reminders_draw_hanger(PlayReminders* p_reminders)
{
    ASSERT_OR_RETURN(p_reminders != NULL);
    // Not the enum's order: looping over the array directly would draw HAN and GER before the
    // lines.
    static const int kOrder[PLAY_NUM_HANGER_ELEMENTS] = {
        PLAY_HANGER_LINE1, PLAY_HANGER_LINE2, PLAY_HANGER_LINE3, PLAY_HANGER_HAN, PLAY_HANGER_GER,
    };
    for (int element : kOrder) ui_element_draw(&p_reminders->mHanger[element], false, false, false);
}

void play_reminders_draw_prompts(PlayReminders* p_reminders, int color, bool b_shot_shape)
{
    ASSERT_OR_RETURN(p_reminders != NULL && valid_color(color));
    ui_element_draw(&p_reminders->mBounce[color], false, false, false);
    // Title and pucks are shared by all colours and belong to the shot-shaping reminder, so they
    // are left out along with it.
    if (!b_shot_shape) return;
    ui_element_draw(&p_reminders->mShotShape[color], false, false, false);
    ui_element_draw(&p_reminders->mShotShapeTitle, false, false, false);
    ui_element_draw(&p_reminders->mShotShapePucks, false, false, false);
}
