// The on-screen verdict on a shot, and free texts shown the same way.
#include "announcer/shot_comment.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/debug.h"
#include "sim/team.h"

struct CommentRating {
    int32_t mAbove;      // the text holds for values above this
    const char* mpText;
};
// Rows must stay in descending order, because the lookup returns the first one whose bound the
// value exceeds. A value of 6000 fails 9000 and 7000, then passes 5000 and gives "Great shot!".
static const CommentRating sRatings[] = {
    {9000, "Amazing shot!"}, {7000, "Excellent shot!"}, {5000, "Great shot!"}, {2500, "Good shot!"},
    {1000, "Ok!"},           {250, "So-so."},           {-750, "Nice try."},
};

const char* commentary_rating_text(int32_t value)
{
    for (const CommentRating& rating : sRatings) {
        // The comparison is strict, so exactly 9000 still reads "Excellent shot!" and exactly -750
        // matches no row and falls through to "Mistake!".
        if (value > rating.mAbove) return rating.mpText;
    }
    return "Mistake!";
}

static void commentary_copy_text(COMMENT* p_comment, const char* p_text)
{
    // The text goes through "%s" so that a percent sign in it is shown as is; anything past 63
    // characters is cut and the result stays terminated.
    snprintf(p_comment->mText, sizeof p_comment->mText, "%s", p_text);
}

void commentary_set_shot_rating(COMMENT* p_comment, int32_t value, int32_t rule_points_before,
                                int32_t rule_points_after, int side)
{
    (void)rule_points_before;
    (void)rule_points_after;
    ASSERT_TEXT(p_comment != NULL, "p_comment != NULL");
    if (p_comment == nullptr) return;
    commentary_copy_text(p_comment, commentary_rating_text(value));
    // Any side other than TEAM_RIGHT is placed and marked as left.
    bool b_right = side == TEAM_RIGHT;
    p_comment->mX = b_right ? COMMENT_RIGHT_X : COMMENT_LEFT_X;
    p_comment->mY = COMMENT_RATING_Y;
    p_comment->mSecondsLeft = COMMENT_RATING_SECONDS;
    p_comment->mbActive = true;
    p_comment->mKind = b_right ? COMMENT_KIND_RIGHT_RATING : COMMENT_KIND_LEFT_RATING;
    p_comment->mValue = -1;
}

static int32_t commentary_round(float value)
{
    // Converting a NaN, an infinity or an out-of-range float to int32_t has no dependable result,
    // so those become 0 or are clamped to one billion either way first.
    if (!std::isfinite(value)) return 0;
    if (value > 1.0e9f) return 1000000000;
    if (value < -1.0e9f) return -1000000000;
    return (int32_t)lrintf(value);
}

void commentary_set_text(COMMENT* p_comment, const char* p_string, float seconds, float x, float y,
                         int32_t value)
{
    ASSERT_TEXT(p_comment != NULL, "p_comment != NULL");
    ASSERT_TEXT(p_string != NULL, "p_string != NULL");
    if (p_comment == nullptr || p_string == nullptr) return;
    commentary_copy_text(p_comment, p_string);
    p_comment->mSecondsLeft = seconds;
    p_comment->mX = commentary_round(x);
    p_comment->mY = commentary_round(y);
    p_comment->mbActive = true;
    p_comment->mKind = COMMENT_KIND_TEXT;
    p_comment->mValue = value;
}

void commentary_update(COMMENT* p_comment, float dt)
{
    ASSERT_TEXT(p_comment != NULL, "p_comment != NULL");
    if (p_comment == nullptr) return;
    p_comment->mSecondsLeft -= dt;
    // Written as a negated test so that a NaN time also ends the comment; the text and position
    // stay in place.
    if (!(p_comment->mSecondsLeft > 0.0f)) p_comment->mbActive = false;
}

void commentary_clear(COMMENT* p_comment)
{
    ASSERT_TEXT(p_comment != NULL, "p_comment != NULL");
    if (p_comment == nullptr) return;
    // Zero is also COMMENT_KIND_LEFT_RATING, so mbActive, not mKind, tells a cleared comment from
    // a shown one.
    memset(p_comment, 0, sizeof *p_comment);
    p_comment->mValue = -1;
}
