// The on-screen shot commentary: one rating or free text shown for a few
// seconds over the play screen after a shot.
#pragma once

#include <cstdint>

enum {
    COMMENT_TEXT_SIZE = 64,
    COMMENT_KIND_LEFT_RATING = 0,
    COMMENT_KIND_TEXT = 1,
    COMMENT_KIND_RIGHT_RATING = 2,
};

struct COMMENT {
    char    mText[COMMENT_TEXT_SIZE];
    int32_t mKind;
    int32_t mX;
    int32_t mY;
    float   mSecondsLeft;
    bool    mbActive;
    int32_t mValue;      // -1 for ratings, the caller's word for free texts
};
