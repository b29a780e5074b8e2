// A competition or tournament as shown and entered: the board record (352
// bytes, the same bytes in the competition archive files).
#pragma once

#include <cstddef>
#include <cstdint>

enum { TOURN_BOARD_TEXT_SIZE = 128, TOURN_BOARD_NUM_PAYOUTS = 15 };

struct TOURN_BOARD {
    int32_t mId;                            // negative for a local competition
    char mName[TOURN_BOARD_TEXT_SIZE];      // compname
    uint32_t mStartTime;                    // seconds since 1970 (comp 6)
    uint32_t mStopTime;                     // comp 7
    int32_t mTable;                         // rule set index (comp 2)
    float mPriceToEnter;                    // currency units (comp 8 / 100)
    int32_t mPrizeType;                     // 0 fixed, 1 incremental, 2 item (comp 1)
    float mIncrement;                       // price x comp 4 / 100 per entry
    float mPrizeStart;                      // comp 3 / 100
    float mPrizePool;                       // starting amount + increment x entries
    float mPayout[TOURN_BOARD_NUM_PAYOUTS]; // per place
    char mDescription[TOURN_BOARD_TEXT_SIZE];  // compdesc
};

static_assert(sizeof(TOURN_BOARD) == 352, "TOURN_BOARD size");
static_assert(offsetof(TOURN_BOARD, mPriceToEnter) == 144, "TOURN_BOARD price");
static_assert(offsetof(TOURN_BOARD, mPayout) == 164, "TOURN_BOARD payouts");
static_assert(offsetof(TOURN_BOARD, mDescription) == 224, "TOURN_BOARD description");
