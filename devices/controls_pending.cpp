// Placeholder until the controls, I/O-board and coin modules land and replace
// this file. It latches the desk keyboard's Escape, Enter and T keys and the
// mouse buttons straight from the window's input snapshot, so that the
// program can be driven and left; credits are a plain balance.
#include "devices/controls.h"

#include "graphics/glextensions.h"

#include <GLFW/glfw3.h>
#include <atomic>
#include <mutex>

uint32_t g_controls_held = 0;
uint32_t g_controls_changed = 0;
uint32_t g_controls_previous = 0;
int32_t g_coin_card_status = -1;

static ControlsCallback spEscapeCallback = nullptr;
static ControlsCoinCallback spCoinCallback = nullptr;
static std::mutex sCreditMutex;
static float sCredits = 0.0f;

void init_controls(void) {}

void controls_latch(void)
{
    if (gl_key_is_down(GLFW_KEY_ESCAPE) && spEscapeCallback) spEscapeCallback();
    uint32_t word = 0;
    if (gl_key_is_down(GLFW_KEY_ENTER) || gl_mouse_button_is_down(0)) word |= BUTTON_SELECT;
    g_controls_held = word;
    g_controls_changed = word ^ g_controls_previous;
    g_controls_previous = word;
}

void controls_set_escape_callback(ControlsCallback callback) { spEscapeCallback = callback; }
void controls_set_coin_callback(ControlsCoinCallback callback) { spCoinCallback = callback; }
void controls_set_unused_callback(ControlsCallback callback) { (void)callback; }
void controls_set_coin1_value(float value) { (void)value; }
void controls_set_coin2_value(float value) { (void)value; }
void controls_coins_disable(void) {}
void controls_coins_enable(void) {}
void controls_coin_card_open(void) {}

float credits_get(void)
{
    std::lock_guard<std::mutex> lock(sCreditMutex);
    return sCredits;
}

void credits_add(float amount, bool count_for_meter)
{
    (void)count_for_meter;
    std::lock_guard<std::mutex> lock(sCreditMutex);
    sCredits += amount;
}

void credits_subtract(float amount)
{
    std::lock_guard<std::mutex> lock(sCreditMutex);
    sCredits -= amount;
    if (sCredits < 0.0f) sCredits = 0.0f;
}
