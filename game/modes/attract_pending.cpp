// Placeholder until the attract loop lands and replaces this file: the
// requests are kept for it; the attract placeholder shows no high scores.
// Weak, so that the real loop takes over when linked.
#include "game/modes/attract_pending.h"

static bool sbShowHighScoresNext = false;
static int32_t sHighScoreList = 0;
static int32_t sBoardIndex = -1;  // kept for the attract loop's board screen

__attribute__((weak)) void attract_request_high_scores(int32_t list)
{
    sHighScoreList = list - 1 < 0 ? 5 : list - 1;
    sbShowHighScoresNext = true;
}

__attribute__((weak)) void attract_set_board(int32_t index) { sBoardIndex = index; }

__attribute__((weak)) bool attract_high_scores_requested(int32_t* p_list)
{
    if (p_list != nullptr) *p_list = sHighScoreList;
    return sbShowHighScoresNext;
}
