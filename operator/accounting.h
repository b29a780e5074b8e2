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
// Start bookings: since-reset and lifetime counts, the event letter, meter 4.
void acct_count_practice_start(void);
void acct_count_computer_start(void);
void acct_count_two_player_start(void);
void acct_count_remote_start(void);
// A continue bought during a game against a remote player, against the
// computer, or between two players on this cabinet.
void acct_count_remote_continue(void);
void acct_count_computer_continue(void);
void acct_count_two_player_continue(void);
// RESET STATS: clears the since-reset counters, keeps the lifetime ones.
void acct_reset(void);
// The statistics screen's 2D draw (VIEW STATS).
void acct_draw_statistics(void);
