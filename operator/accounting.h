// Accounting counters, the operator event log and the meter mirror.
#pragma once

#include <cstdint>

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
// RESET STATS: clears the since-reset counters, keeps the lifetime ones.
void acct_reset(void);
// The statistics screen's 2D draw (VIEW STATS).
void acct_draw_statistics(void);

// The meter mirror: index 0..15 (the card's meter index + 1 with the card
// installed, else the file copy); above 15 gives 0. The meter unit's serial
// with the card installed, else 0. The captions of the card's meters 1 to 9.
uint32_t meters_read(int index);
uint32_t meters_serial(void);
extern const char* const MeterNames[9];
