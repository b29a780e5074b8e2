// The end screens every game ends on before the attract loop takes over:
// game over, and the congratulations screen after a win over the last
// computer opponent (which may award a free game). Both clean up the
// finished game when entered: the cabinet leaves the remote-play lobby, the
// players of the game are forgotten and the music stops.
#pragma once

#include <cstdint>

struct ModeDef;
struct UiElement;

#define END_SCREEN_OVERLAY "data/bkgs/gameover.png"
#define GAME_OVER_SECONDS 5.0f
#define CONGRATULATIONS_SECONDS 15.0f
#define CONGRATULATIONS_PRESS_AFTER 10.0f
enum { GAME_OVER_STATE_ID = 5 };

extern ModeDef game_over_mode_def;
extern ModeDef congratulations_mode_def;

void game_over_enter(void);
void game_over_exit(void);
void game_over_update(float dt);
void game_over_draw(void);

void congratulations_enter(void);
void congratulations_exit(void);
void congratulations_update(float dt);
void congratulations_draw(void);

// Seconds since the screen was entered (tests).
float game_over_get_seconds(void);
float congratulations_get_seconds(void);

// The screens' elements in the order of their tables (tests).
enum {
    GAME_OVER_FADE = 0, GAME_OVER_RED_PUCK, GAME_OVER_BLUE_PUCK, GAME_OVER_BANG, GAME_OVER_TABLE,
    GAME_OVER_TABLE_FRAME, GAME_OVER_CAPTION, GAME_OVER_CAPTION_FRAME, GAME_OVER_GAME, GAME_OVER_OVER,
    GAME_OVER_NUM_ELEMENTS
};
enum {
    CONGRATS_BACKGROUND = 0, CONGRATS_THANKS, CONGRATS_FREE_GAME, CONGRATS_FLARE1, CONGRATS_FLARE2,
    CONGRATS_FLARE3, CONGRATS_NUM_ELEMENTS
};
UiElement* game_over_element(int index);
UiElement* congratulations_element(int index);
