// Every action that changes the machine itself (rebooting, ending processes,
// setting the clock, running network scripts, writing system network files)
// goes through here. The action is carried out only on a cabinet
// (environment GAME_CABINET=1); anywhere else it is recorded as one line in
// "var/system_actions.log" and in the log, and the caller goes on as it
// would after the action.
#pragma once

#include <cstdint>

// True when GAME_CABINET=1: actions are carried out for real.
bool system_actions_enabled(void);

// Reboots the machine. Returns only where the action was recorded instead.
void system_action_reboot(void);

// Asks the supervisor for a fresh start of this game process: ends this
// process (never other processes of the same name) with status 0.
// `orderly_exit` is run first when given (it may not return).
[[noreturn]] void system_action_restart_game(void (*orderly_exit)(void));

// Ends every process running the program `program` ("mplayer"). Recorded
// off-cabinet.
void system_action_kill_program(const char* program);

// Sets the system clock to `usec` microseconds since the epoch. Returns true
// when the clock was set.
bool system_action_set_clock(uint64_t usec);

// Runs a system script such as "/etc/rc.d/rc.inet1 restart" (a fixed text of
// the caller's, never outside input). Returns its exit status, 0 when recorded.
int system_action_run_script(const char* command_line);

// Restarts the network: "/etc/rc.d/rc.inet2 stop", "/etc/rc.d/rc.inet1
// restart", "/etc/rc.d/rc.inet2 restart", one after the other, each without a
// shell. Recorded off-cabinet as the one line "run /etc/rc.d/rc.inet2
// stop;/etc/rc.d/rc.inet1 restart;/etc/rc.d/rc.inet2 restart". Returns the
// last script's exit status (-1 when one could not run), 0 when recorded.
int system_action_restart_network(void);

// The system's network configuration file.
#define SYSTEM_NETWORK_CONFIG_FILE "/var/etc/rc.inet1.conf"
// Writes the network configuration file (system_action_write_system_file on
// SYSTEM_NETWORK_CONFIG_FILE). True on a complete write.
bool system_action_write_network_config(const void* data, uint32_t len);

// Writes `len` bytes to the system file `path` ("/var/etc/rc.inet1.conf")
// through "~" and rename. Off-cabinet the bytes go to the GAME_SYSROOT path
// when GAME_SYSROOT is set, else they are recorded only. Returns true on a
// complete write.
bool system_action_write_system_file(const char* path, const void* data, uint32_t len);

// Test support: the number of actions recorded since start.
int system_actions_recorded_count(void);
