// The game-over and congratulations screens: one submode each, fading
// through black, over the overlay picture "data/bkgs/gameover.png".
#include "game/modes/end_screens.h"

#include <cstdio>

#include "devices/controls.h"
#include "devices/credits.h"
#include "devices/sound_music.h"
#include "game/play/common_mode.h"
#include "game/modes/attract_mode.h"
#include "net/client.h"
#include "net/player.h"
#include "net/lan.h"
#include "game/app/main.h"
#include "game/flow/mode.h"
#include "game/ui/ui_element.h"
#include "sim/player_data.h"
#include "operator/accounting.h"
#include "operator/nonvol.h"

// Runs two timed closing screens that differ in their element tables, timings and the award of a
// credit. Entering either mode goes through end_screen_enter, which cleans up the finished game
// and zeroes that screen's clock, and end_screen_load, which fills its static elements from the
// table. Updates then advance clock and elements until time runs out or a button is pressed, and
// request the attract mode. Update and draw use the elements as loaded, so the enter function has
// to run first.
struct EndScreenElementDef {
    const char* mpScript;
    float mX, mY;
    int mInitialState;
};

// Rows must follow the GAME_OVER_ enum, because drawing picks elements by those indices. This
// order is not the drawing order.
static const EndScreenElementDef sGameOverDefs[GAME_OVER_NUM_ELEMENTS] = {
    { "data/UI/tournament/agreement_fade.txt", 0.0f, 0.0f, UI_STATE_SHOWN },
    { "data/UI/game_over/red_puck.txt", 0.0f, 0.0f, UI_STATE_ENTERING },
    { "data/UI/game_over/blue_puck.txt", 0.0f, 0.0f, UI_STATE_ENTERING },
    { "data/UI/game_over/bang.txt", 237.0f, 132.0f, UI_STATE_ENTERING },
    { "data/UI/game_over/table.txt", 62.0f, 101.0f, UI_STATE_ENTERING },
    { "data/UI/game_over/table_frame.txt", 52.0f, 87.0f, UI_STATE_ENTERING },
    { "data/UI/game_over/caption.txt", 263.0f, 329.0f, UI_STATE_ENTERING },
    { "data/UI/game_over/caption_frame.txt", 177.0f, 318.0f, UI_STATE_ENTERING },
    { "data/UI/game_over/game.txt", 165.0f, 138.0f, UI_STATE_ENTERING },
    { "data/UI/game_over/over.txt", 324.0f, 139.0f, UI_STATE_ENTERING },
};

// Rows follow the CONGRATS_ enum. Both caption rows are loaded each time, although only one of
// them is drawn.
static const EndScreenElementDef sCongratsDefs[CONGRATS_NUM_ELEMENTS] = {
    { "data/UI/congratulations/background.txt", 34.0f, 61.0f, UI_STATE_ENTERING },
    { "data/UI/congratulations/thanks_for_playing.txt", 297.0f, 296.0f, UI_STATE_ENTERING },
    { "data/UI/congratulations/free_game_awarded.txt", 298.0f, 295.0f, UI_STATE_ENTERING },
    { "data/UI/congratulations/flare1.txt", 91.0f, 81.0f, UI_STATE_ENTERING },
    { "data/UI/congratulations/flare2.txt", 166.0f, 205.0f, UI_STATE_ENTERING },
    { "data/UI/congratulations/flare3.txt", 193.0f, 141.0f, UI_STATE_ENTERING },
};

// Drawing orders.
static const int sGameOverDrawOrder[GAME_OVER_NUM_ELEMENTS] = {
    GAME_OVER_FADE, GAME_OVER_TABLE, GAME_OVER_TABLE_FRAME, GAME_OVER_CAPTION_FRAME, GAME_OVER_CAPTION,
    GAME_OVER_GAME, GAME_OVER_OVER, GAME_OVER_RED_PUCK, GAME_OVER_BANG, GAME_OVER_BLUE_PUCK,
};

// Static storage that is loaded again on each entry, so pointers from the element getters stay
// valid but their contents start over.
static UiElement sGameOverElements[GAME_OVER_NUM_ELEMENTS];
static UiElement sCongratsElements[CONGRATS_NUM_ELEMENTS];
static float sGameOverSeconds = 0.0f;
static float sCongratsSeconds = 0.0f;

// Only update and draw are supplied; loading and clean-up belong to the mode's enter and exit
// functions.
static SubmodeDef sGameOverSubmode = {
    nullptr, game_over_update, nullptr, nullptr, game_over_draw, nullptr, 1, END_SCREEN_OVERLAY, 0, "",
};
static SubmodeDef sCongratsSubmode = {
    nullptr, congratulations_update, nullptr, nullptr, congratulations_draw, nullptr, 1, END_SCREEN_OVERLAY, 0, "",
};
static SubmodeEntry sGameOverRows[] = { { &sGameOverSubmode, FADE_BLACK, -1.0f } };
static SubmodeEntry sCongratsRows[] = { { &sCongratsSubmode, FADE_BLACK, -1.0f } };

ModeDef game_over_mode_def = { game_over_enter, game_over_exit, sGameOverRows, 1 };
ModeDef congratulations_mode_def = { congratulations_enter, congratulations_exit, sCongratsRows, 1 };

UiElement* game_over_element(int index)
{
    return index >= 0 && index < GAME_OVER_NUM_ELEMENTS ? &sGameOverElements[index] : nullptr;
}

UiElement* congratulations_element(int index)
{
    return index >= 0 && index < CONGRATS_NUM_ELEMENTS ? &sCongratsElements[index] : nullptr;
}

float game_over_get_seconds(void) { return sGameOverSeconds; }
float congratulations_get_seconds(void) { return sCongratsSeconds; }

// `count` must not exceed the length of either array; nothing here checks it.
static void end_screen_load(UiElement* p_elements, const EndScreenElementDef* p_defs, int count)
{
    for (int ii = 0; ii < count; ii++) {
        const EndScreenElementDef* p_def = &p_defs[ii];
        ui_element_load(&p_elements[ii], p_def->mX, p_def->mY, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, p_def->mpScript,
                        p_def->mInitialState, 0, 0.0f, 0.0f);
    }
}

// The clean-up of the finished game that both screens do on entry.
static void end_screen_enter(float* p_seconds)
{
    CLIENT_MANAGER* p_manager = main_get_client_manager();
    NET_PLAYER* p_player = client_manager_get_player(p_manager);
    // Leaving the lobby and ending communications come before client_manager_clear_player_data,
    // while the manager's player data is still in place.
    client_leave_remote_lobby(p_player);
    player_end_communications(p_player);
    common_mode_set_status("");
    client_manager_clear_player_data(p_manager);
    music_stop();
    player_data_clear(&g_player_data[0]);
    player_data_clear(&g_player_data[1]);
    // Both screens report this same id, and both exit functions set it back to 0.
    net_set_state_id(GAME_OVER_STATE_ID);
    *p_seconds = 0.0f;
    // Counts one game end per entry, so a finished game must enter just one of the two screens,
    // once.
    acct_event_game_end();
}

void game_over_enter(void)
{
    end_screen_enter(&sGameOverSeconds);
    end_screen_load(sGameOverElements, sGameOverDefs, GAME_OVER_NUM_ELEMENTS);
}

void congratulations_enter(void)
{
    end_screen_enter(&sCongratsSeconds);
    end_screen_load(sCongratsElements, sCongratsDefs, CONGRATS_NUM_ELEMENTS);
    // The free game costs what a start costs now; the balance cap applies.
    if (g_nonvol.creditaward) credits_add((float)g_nonvol.centscredit / 100.0f, false);
}

void game_over_exit(void) { net_set_state_id(0); }
void congratulations_exit(void) { net_set_state_id(0); }

// Only buttons that went down this tick count: one still held from the game has no changed bit,
// and a released one has no held bit. Held 0110 and changed 0011 leave 0010, a fresh press.
static bool end_screen_any_press(void) { return (g_controls_held & g_controls_changed) != 0; }

// The screen ends after 5 s or at the first fresh press, with no minimum showing time.
void game_over_update(float dt)
{
    // Once a change is pending, clock and elements stand still and mode_change is not requested
    // again.
    if (mode_change_pending()) return;
    sGameOverSeconds += dt;
    if (sGameOverSeconds >= GAME_OVER_SECONDS || end_screen_any_press()) mode_change(&attract_mode_def);
    for (UiElement& element : sGameOverElements) ui_element_update(&element);
}

void congratulations_update(float dt)
{
    if (mode_change_pending()) return;
    sCongratsSeconds += dt;
    // A press in the first 10 s is ignored and not remembered, so the award stays readable. A
    // press at 12 s leaves at once; without one the screen ends at 15 s.
    if (sCongratsSeconds >= CONGRATULATIONS_SECONDS ||
        (sCongratsSeconds > CONGRATULATIONS_PRESS_AFTER && end_screen_any_press()))
        mode_change(&attract_mode_def);
    for (UiElement& element : sCongratsElements) ui_element_update(&element);
}

// Later entries cover earlier ones: the red puck is element 1 but is drawn eighth, after the table
// and the words, and the blue puck comes last.
void game_over_draw(void)
{
    for (int index : sGameOverDrawOrder) ui_element_draw(&sGameOverElements[index], false, false, false);
}

void congratulations_draw(void)
{
    ui_element_draw(&sCongratsElements[CONGRATS_BACKGROUND], false, false, false);
    // Uses the same setting that grants the credit on entry, so the caption matches the award as
    // long as the setting does not change in between.
    int message = g_nonvol.creditaward ? CONGRATS_FREE_GAME : CONGRATS_THANKS;
    ui_element_draw(&sCongratsElements[message], false, false, false);
    // The loop needs the three flares to stay consecutive in the enum; they are drawn last, over
    // the background and the caption.
    for (int flare = CONGRATS_FLARE1; flare <= CONGRATS_FLARE3; flare++)
        ui_element_draw(&sCongratsElements[flare], true, false, false);
}
