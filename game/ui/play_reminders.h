// The reminders over a play screen that practice and versus share: the
// hanger banner (HAN, GER and its three lines) for a puck left hanging over
// the end, the bounce reminder and the shot-shaping reminder in each team
// colour with the shot-shaping title and pucks. The modes decide when each
// shows and in which order they draw.
#pragma once

#include "game/ui/ui_element.h"
#include "sim/team.h"

enum {
    PLAY_HANGER_HAN = 0,
    PLAY_HANGER_GER,
    PLAY_HANGER_LINE1,
    PLAY_HANGER_LINE2,
    PLAY_HANGER_LINE3,
    PLAY_NUM_HANGER_ELEMENTS
};

struct PlayReminders {
    UiElement mHanger[PLAY_NUM_HANGER_ELEMENTS];
    UiElement mBounce[TEAM_COLOR_MAX];
    UiElement mShotShape[TEAM_COLOR_MAX];
    UiElement mShotShapeTitle;
    UiElement mShotShapePucks;
};

// The team colours' words in the screen scripts' names, in team colour order.
extern const char* const g_play_color_words[TEAM_COLOR_MAX];

// Loads every reminder, gone until shown.
void play_reminders_load(PlayReminders* p_reminders);
// Advances every reminder a frame (the title and the pucks once with every
// colour, as their scripts are timed).
void play_reminders_update(PlayReminders* p_reminders);

// The hanger banner enters; the bounce reminder of the colour starts again
// from the beginning; the shot-shaping reminder of the colour enters with
// its title and pucks.
void play_reminders_show_hanger(PlayReminders* p_reminders);
void play_reminders_show_bounce(PlayReminders* p_reminders, int color);
void play_reminders_show_shot_shape(PlayReminders* p_reminders, int color);

// The hanger banner: its three lines, then HAN and GER.
void play_reminders_draw_hanger(PlayReminders* p_reminders);
// The bounce reminder of the colour, and with `b_shot_shape` the
// shot-shaping reminder of the colour with its title and pucks.
void play_reminders_draw_prompts(PlayReminders* p_reminders, int color, bool b_shot_shape);
