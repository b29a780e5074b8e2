// The game directory's state tree, the daily error logs kept and the
// rotation of "var/logf.txt".
#pragma once

// State tree and old logs, relative to the current (game) directory.
void main_make_state_tree(void);
void main_delete_old_error_logs(int month, int day);
void main_rotate_logf(void);
