// Stub of the accounting: nothing is booked.
#include "operator/accounting.h"

#include "devices/cctalk.h"
#include "devices/coins.h"

// Gives the accounting interface empty bodies, so callers can report money, games and continues
// unconditionally; the two meter calls do real work, reading the ccTalk card while
// g_coin_card_status is 0.
void acct_load(void) {}
void meters_load(void) {}
void acct_add_money(float amount) { (void)amount; }
void acct_event_test_mode(void) {}
void acct_event_service_credit(void) {}
void acct_event_game_start(void) {}
void acct_event_game_end(void) {}
void event_log_write(char letter) { (void)letter; }
void acct_count_remote_continue(void) {}
void acct_count_computer_continue(void) {}
void acct_count_two_player_continue(void) {}
void acct_reset(void) {}
void acct_draw_statistics(void) {}

const char* const MeterNames[9] = {"REFILL METER", "CASH IN", "CASH OUT", "NOTES IN", "TOTAL PLAYS",
                                   "TOTAL WINS", "TOURNAMENT FEES", "HIGH SCORE FEES", "PRIZE PLAY TOTAL"};
uint32_t meters_read(int index)
{
    // Callers count from 0 and the card from 1, so index 8 reads meter 9.
    if (index < 0 || index > 15 || g_coin_card_status != 0) return 0;
    return (uint32_t)cctalk_meter_read(index + 1);
}
// A result of 0 is what meter_emulation_draw takes as having no meter.
uint32_t meters_serial(void) { return g_coin_card_status == 0 ? cctalk_meter_serial() : 0; }
