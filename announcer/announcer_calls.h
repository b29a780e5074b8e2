// The announcer's calls from the practice mode: the speech switch that fast
// play turns off, emptying the queue when a mode ends, and the comments on a
// practice game as it goes on.
#pragma once

#include <cstdint>

struct ROUND;

// Speech on and off (off while a shot runs fast); flush empties the queue.
void announcer_enable(void);
void announcer_disable(void);
void announcer_flush(void);
bool announcer_is_enabled(void);

// Practice: before each shot, as the puck leaves the hand, after the shot
// came to rest, what the table is worth after the eighth puck, and the
// place a score took in the high-score list (0 the top).
void announcer_shot_setup_solo(const ROUND* p_round);
void announcer_puck_launched_solo(const ROUND* p_round);
void announcer_shot_result_solo(const ROUND* p_round);
void announcer_table_worth_solo(const ROUND* p_round);
void announcer_high_score(int32_t place);
