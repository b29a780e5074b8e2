// Placeholder until the announcer's speech queue and event calls land and
// replace this file: the speech switch is kept, nothing is said. Weak, so
// that the real announcer takes over when linked.
#include "announcer/announcer_calls.h"

#include <atomic>

static std::atomic<bool> sbAnnouncerEnabled{true};

__attribute__((weak)) void announcer_enable(void) { sbAnnouncerEnabled = true; }
__attribute__((weak)) void announcer_disable(void) { sbAnnouncerEnabled = false; }
__attribute__((weak)) void announcer_flush(void) {}
__attribute__((weak)) bool announcer_is_enabled(void) { return sbAnnouncerEnabled; }
__attribute__((weak)) void announcer_shot_setup_solo(const ROUND* p_round) { (void)p_round; }
__attribute__((weak)) void announcer_puck_launched_solo(const ROUND* p_round) { (void)p_round; }
__attribute__((weak)) void announcer_shot_result_solo(const ROUND* p_round) { (void)p_round; }
__attribute__((weak)) void announcer_table_worth_solo(const ROUND* p_round) { (void)p_round; }
__attribute__((weak)) void announcer_high_score(int32_t place) { (void)place; }
