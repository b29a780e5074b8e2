// Controls: the cabinet's button word, polled from the I/O board, the
// keyboard and the mouse, and latched once per frame for the game.
#pragma once

#include <cstdint>

enum ButtonBits : uint32_t {
    BUTTON_CAMERA   = 0x100,
    BUTTON_MUSIC    = 0x200,
    BUTTON_COMM     = 0x400,
    BUTTON_MENU     = 0x800,
    BUTTON_SELECT   = 0x1000,
    TRACKBALL_UP    = 0x10000,
    TRACKBALL_DOWN  = 0x20000,
    TRACKBALL_LEFT  = 0x40000,
    TRACKBALL_RIGHT = 0x80000,
    BUTTON_COIN1    = 0x1000000,
    BUTTON_COIN2    = 0x2000000,
    BUTTON_TEST     = 0x4000000,
    BUTTON_SERV     = 0x8000000,
    BUTTON_DOOR     = 0x10000000,
};

typedef void (*ControlsCallback)(void);
typedef void (*ControlsCoinCallback)(float amount);

extern uint32_t g_controls_held;
extern uint32_t g_controls_changed;
extern uint32_t g_controls_previous;

void init_controls(void);
void controls_latch(void);
void controls_set_escape_callback(ControlsCallback callback);
void controls_set_coin_callback(ControlsCoinCallback callback);
void controls_set_unused_callback(ControlsCallback callback);
void controls_set_coin1_value(float value);
void controls_set_coin2_value(float value);
void controls_coins_disable(void);
void controls_coins_enable(void);

// Coins, credits and the coin-handling card.
extern int32_t g_coin_card_status;
void controls_coin_card_open(void);
float credits_get(void);
void credits_add(float amount, bool count_for_meter);
void credits_subtract(float amount);

// A press is a bit that changed at this frame's latch and is held.
inline bool controls_pressed(uint32_t bits) { return (g_controls_changed & g_controls_held & bits) != 0; }
