// The magnetic card reader: its thread and the last swipe waiting for the
// game.
#pragma once

#include <cstdint>

enum { CC_SIG_SIZE = 20, CC_TEXT_SIZE = 128 };

struct CcCardStruct {
    uint8_t mSig[CC_SIG_SIZE];        // digest of the two tracks
    char    mTrack1[CC_TEXT_SIZE];
    char    mTrack2[CC_TEXT_SIZE];
    char    mHolderName[CC_TEXT_SIZE];
    char    mAccount[CC_TEXT_SIZE];
    int32_t mExpYear;
    int32_t mExpMonth;
};

// Starts the reader thread.
void cc_startup(void);

// True, with the waiting swipe copied out (it stays waiting), when there is one.
bool cc_card_get(CcCardStruct* p_card);
// The next swipe is taken.
void cc_card_clear(void);
