// Accounting counters, the operator event log and the meter mirror.
#pragma once

void acct_load(void);
void meters_load(void);
void acct_add_money(float amount);
void acct_event_test_mode(void);
void acct_event_service_credit(void);
void acct_event_game_start(void);
void acct_event_game_end(void);
void event_log_write(char letter);
// A continue bought during a game against a remote player, against the
// computer, or between two players on this cabinet.
void acct_count_remote_continue(void);
void acct_count_computer_continue(void);
void acct_count_two_player_continue(void);
