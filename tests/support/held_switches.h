// Test helper: the controls' latches as one frame sees them, for tests that
// tick a screen frame by frame: the switches held now, and as changed those
// that differ from the frame before.
#pragma once

#include <cstdint>

#include "devices/controls.h"

struct HeldSwitches {
    uint32_t mPrevious = 0;  // held in the frame before
};

inline void held_switches_set(HeldSwitches* p_switches, uint32_t held)
{
    g_controls_changed = held ^ p_switches->mPrevious;
    g_controls_held = held;
    p_switches->mPrevious = held;
}
