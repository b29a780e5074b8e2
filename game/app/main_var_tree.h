// The game directory's state tree, the daily error logs kept and the
// rotation of "var/logf.txt".
#pragma once

// State tree and old logs, relative to the current (game) directory.
// False, with a message on stderr, when the working directory cannot serve
// as the game directory (it is the root of the file system, or unreadable):
// start-up then ends the process before it writes anything.
bool main_game_directory_ok(void);
void main_make_state_tree(void);
void main_delete_old_error_logs(int month, int day);
void main_rotate_logf(void);
