// Start-up, the main loop and shutdown of the cabinet program, the cabinet
// rules that run every frame outside any mode, the daily error log, the
// version text and the screen resolution.
#pragma once

#include <cstdint>

struct CLIENT_MANAGER;
struct ModeDef;
struct PLAYER_DATA;

#define FRAME_TIME_MAX 0.2f
#define TICK_SECONDS (1.0f / 60.0f)
#define COIN_VOLUME_HOLD 3.0f
#define ERROR_LOG_MAX_BYTES 10112
#define ERROR_LOG_TEXT_SIZE 256
#define GAME_VERSION_SIZE 33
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

void main_startup(void);
void main_update(void);
void main_render(void);

// The orderly exit. Never returns. On the main thread it shuts down at once;
// from any other thread it asks the main loop to shut down between frames.
[[noreturn]] void main_shutdown(void);
// Restarts the game process (ends this process for its supervisor). Never returns.
[[noreturn]] void reset_game(void);
// Reboots the cabinet.
void reboot_PC(void);

int  main_log_callback(const char* format, ...) __attribute__((format(printf, 1, 2)));
void main_coin_callback(float amount);
void main_play_coin_sound(void);
void main_set_normal_operation(uint8_t on);
void main_set_game_start_enabled(uint8_t on);
bool main_get_normal_operation(void);
bool main_get_game_start_enabled(void);
float main_get_credit(void);
void main_spend_credit(float amount);
CLIENT_MANAGER* main_get_client_manager(void);
// Clears the record, then fills its cabinet identity and location from the settings.
void main_fill_player_location(PLAYER_DATA* p_pd);

void main_read_game_version(void);
void main_get_screen_size(int* p_width, int* p_height, int resolution_code);
// The resolution code chosen by the first character of the cabinet's res file.
int main_resolution_code_from_file(const char* file_name);

// Frame timing. The frame time in microseconds is clamped to FRAME_TIME_MAX;
// the fixed ticks run at least once a frame and then while the accumulator
// still holds a whole tick. Returns the number of ticks run.
uint32_t main_clamp_frame_usec(uint64_t frame_usec);
int main_run_fixed_ticks(float* p_accumulator, float dt, void (*p_latch)(void), void (*p_tick)(float));

// The frame-time log (game/frame_log.h), only when GAME_FRAME_LOG names a
// file at start-up; `entry_usec` is the monotonic time at the top of main.
// Begin returns the frame's start (0 without a log); end records the frame,
// after the first one the start-up line, and a change of the current mode.
void main_frame_log_open(uint64_t entry_usec);
uint64_t main_frame_log_begin(void);
void main_frame_log_end(uint64_t start_usec);
void main_frame_log_close(void);
// The mode's name in the frame log ("other" for a mode it does not name).
const char* main_frame_log_mode_name(const ModeDef* p_mode);

// State tree and old logs, relative to the current (game) directory.
// False, with a message on stderr, when the working directory cannot serve
// as the game directory (it is the root of the file system, or unreadable):
// start-up then ends the process before it writes anything.
bool main_game_directory_ok(void);
void main_make_state_tree(void);
void main_delete_old_error_logs(int month, int day);
void main_rotate_logf(void);
// The error log's directory and its name for a date.
void main_error_log_name(char* p_out, int size, int month, int day, int year);
// Forgets the texts logged last (tests).
void main_log_reset(void);
