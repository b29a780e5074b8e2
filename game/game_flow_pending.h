// Game-flow services reached from start-up, the main loop and shutdown: the
// venue scene manager, the attract loop and the main menu, animated screen
// elements, the shared game state and mode services.
#pragma once

#include <cstdint>

struct ModeDef;

// Venue scene manager.
void scenemgr_init(void);
void scenemgr_update(float dt);
bool scenemgr_has_scene(void);
bool scenemgr_has_low_res_scene(void);
void scenemgr_render_cube_maps(void);
void scenemgr_draw_game_camera(void);

// Attract loop and main menu.
extern ModeDef attract_mode_def;
extern ModeDef main_menu_mode_def;
void attract_startup(void);

// Shared game state and mode services.
void game_load_shot_records(void);
void game_load_high_scores(void);
void team_player_info_clear(void);
void game_set_start_teams(void);
bool common_mode_can_start(void);
void common_mode_read_shot_shape_params(const char* file_name);
