// Game-flow services reached from start-up, the main loop and shutdown: the
// venue scene manager, the attract loop and the main menu, animated screen
// elements, the shared game state and mode services.
#pragma once

#include <cstdint>

struct ModeDef;

// Attract loop and main menu.
extern ModeDef attract_mode_def;
extern ModeDef main_menu_mode_def;
void attract_startup(void);
bool attract_is_running(void);
