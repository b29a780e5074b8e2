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

// Rating positions by side.
enum {
    COMMENT_LEFT_X = 32,
    COMMENT_RIGHT_X = 608,
    COMMENT_RATING_Y = 350,
};
#define COMMENT_RATING_SECONDS (2.5f)

// The rating of a shot's style value v (Amazing above 9000 down to Mistake
// below -749), at the side's position for COMMENT_RATING_SECONDS; kind by
// side, value -1. The two rule-point arguments are not used.
void commentary_set_shot_rating(COMMENT* p_comment, int32_t value, int32_t rule_points_before,
                                int32_t rule_points_after, int side);
// A free text (at most 63 characters) for `seconds` at (x, y) rounded,
// kind COMMENT_KIND_TEXT, the caller's value.
void commentary_set_text(COMMENT* p_comment, const char* p_string, float seconds, float x, float y,
                         int32_t value);
// Counts down; at 0 or below the comment is inactive.
void commentary_update(COMMENT* p_comment, float dt);
// Every field 0, value -1.
void commentary_clear(COMMENT* p_comment);
// The rating text of a style value.
const char* commentary_rating_text(int32_t value);
