// Start-up, the main loop and shutdown of the cabinet program, and the
// cabinet rules that run every frame outside any mode (coins, service
// credit, the game start). Its other parts: main_config.h (version text,
// screen resolution), main_frame.h (frame timing and its log),
// main_error_log.h (the daily error log), main_var_tree.h (the state tree).
#pragma once

#include <cstdint>

#include "game/app/main_config.h"

struct CLIENT_MANAGER;
struct PLAYER_DATA;

#define COIN_VOLUME_HOLD 3.0f
#define CABINET_SERIAL_SIZE 21

extern int32_t g_game_in_progress;
extern char g_program_name[256];
extern char g_game_version[GAME_VERSION_SIZE];
extern char g_cabinet_serial[CABINET_SERIAL_SIZE];
extern bool g_door_entry;
// The cabinet's two local players, index 0 for team 0 and 1 for team 1.
extern PLAYER_DATA g_player_data[2];

// The program: start-up, then the main loop until shutdown. Returns the exit
// status when the program cannot start.
int main_run(int argc, char** argv);

// The C heap's fixed limits: blocks of MAIN_C_HEAP_MMAP_THRESHOLD bytes or
// more (decoded pictures, the graphics driver's textures and buffers, the
// memory manager's own blocks) are mapped alone and given back whole when
// freed, and the free top of the heap is given back once it reaches
// MAIN_C_HEAP_TRIM_THRESHOLD. By default the C library raises the first limit
// after each large free, so the pictures that every scene load decodes again
// come from the shared heap, whose holes keep the process growing from cycle
// to cycle. The top is kept up to a few megabytes: the graphics driver frees
// and takes again about that much every frame, and a top given back at each
// free was taken from the system again, page by page, in the next frame.
// The first step of main_run; false when the C library refused (logged by
// main_startup once the log is up).
enum { MAIN_C_HEAP_MMAP_THRESHOLD = 128 * 1024, MAIN_C_HEAP_TRIM_THRESHOLD = 4 * 1024 * 1024 };
bool main_set_c_heap_limits(void);

void main_startup(void);
// Fills in the interfaces through which the lower floors reach the game
// (main_interfaces.cpp); the first step of main_startup.
void main_install_interfaces(void);
struct ControlsInput;
// The game window's keys, buttons and cursor as the controls' desk input.
extern const ControlsInput g_window_controls_input;
void main_update(void);
void main_render(void);

// The orderly exit. Never returns. On the main thread it shuts down at once;
// from any other thread it asks the main loop to shut down between frames.
[[noreturn]] void main_shutdown(void);
// Restarts the game process (ends this process for its supervisor). Never returns.
[[noreturn]] void reset_game(void);
// Reboots the cabinet.
void reboot_PC(void);

void main_coin_callback(float amount);
void main_play_coin_sound(void);
void main_set_normal_operation(uint8_t on);
void main_set_game_start_enabled(uint8_t on);
bool main_get_normal_operation(void);
bool main_get_game_start_enabled(void);
float main_get_credit(void);
void main_spend_credit(float amount);
CLIENT_MANAGER* main_get_client_manager(void);
// Installs another client manager (tests of the remote-play screens).
void main_set_client_manager(CLIENT_MANAGER* p_manager);
// Clears the record, then fills its cabinet identity and location from the settings.
void main_fill_player_location(PLAYER_DATA* p_pd);


