// Hooks of the simulation into the trackball and the credit.
#include "sim/shot_hooks.h"

#include <atomic>

// Two replaceable function pointers let the simulation ask for trackball input and count a round
// without knowing who supplies them. Each wrapper loads its pointer and calls it at once, and
// built-in defaults keep that pointer callable from the start.
enum { SHOT_TRACKBALL_CENTRE = 1024 };

static void shot_hooks_default_trackball(int32_t* p_x, int32_t* p_y)
{
    *p_x = SHOT_TRACKBALL_CENTRE;
    *p_y = SHOT_TRACKBALL_CENTRE;
}

static int32_t shot_hooks_default_use_round(void)
{
    return 0;
}

// Installed at start-up on the main thread; read on the main thread.
static std::atomic<ShotTrackballPositionFunc> spTrackballHook{shot_hooks_default_trackball};
static std::atomic<ShotUseRoundFunc> spUseRoundHook{shot_hooks_default_use_round};

void shot_hooks_set_trackball_position(ShotTrackballPositionFunc p_func)
{
    // Null is swapped for the default before the store, so the wrapper can call what it loads
    // without a check.
    spTrackballHook.store(p_func != nullptr ? p_func : shot_hooks_default_trackball,
                          std::memory_order_relaxed);
}

void shot_hooks_set_use_round(ShotUseRoundFunc p_func)
{
    spUseRoundHook.store(p_func != nullptr ? p_func : shot_hooks_default_use_round,
                         std::memory_order_relaxed);
}

void shot_hooks_trackball_get_position(int32_t* p_x, int32_t* p_y)
{
    spTrackballHook.load(std::memory_order_relaxed)(p_x, p_y);
}

int32_t shot_hooks_use_round(void)
{
    return spUseRoundHook.load(std::memory_order_relaxed)();
}
