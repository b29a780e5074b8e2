// Stub of the accounting: nothing is booked.
#include "operator/accounting.h"

void acct_load(void) {}
void meters_load(void) {}
void acct_add_money(float amount) { (void)amount; }
void acct_event_test_mode(void) {}
void acct_event_service_credit(void) {}
void acct_event_game_start(void) {}
void acct_event_game_end(void) {}
void event_log_write(char letter) { (void)letter; }
void acct_count_practice_start(void) {}
void acct_count_computer_start(void) {}
void acct_count_two_player_start(void) {}
void acct_count_remote_start(void) {}
void acct_count_remote_continue(void) {}
void acct_count_computer_continue(void) {}
void acct_count_two_player_continue(void) {}
void acct_reset(void) {}
void acct_draw_statistics(void) {}
