// The player-name filter as a table of names, and its transforms.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "records/badword.h"

namespace {

struct NameCase {
    const char* mpName;
    bool mbOffensive;
};

TEST(BadwordCheck, ATableOfNames)
{
    const NameCase cases[] = {
        // Denied words as typed, with blanks, look-alikes, punctuation and repeats.
        { "fuck", true },
        { "FUCK", true },
        { "f u c k", true },
        { "PHUCK YOU", true },
        { "sh1t", true },
        { "$hit", true },
        { "b1tch", true },
        { "sh.i.t", true },
        { "shhhiiit", true },
        { "a$$hole", true },
        { "n1gg3r", true },
        { "c0ck", true },
        { "dickhead", true },
        // Backwards only through the extra fragment.
        { "kcuf", true },
        { "tihs", false },
        // Three characters: the short fragments.
        { "ASS", true },
        { "FAG", true },
        { "BOB", false },
        { "AMY", false },
        // Two characters always pass.
        { "FU", false },
        { "69", false },
        // Allowed words around a denied fragment.
        { "BUTTON", false },
        { "BUTTERCUP", false },
        { "ACCUMULATE", false },
        { "CIRCUMVENT", false },
        { "ANALOG", false },
        { "SKILLFUL", false },
        { "CLICK CLICK", false },
        { "GRAPEFRUIT", false },
        { "BASEBALL", false },
        { "PINKY", false },
        // Ordinary names.
        { "JOHN", false },
        { "MARY-ANN", false },
        { "OLIVER", false },
        { "ANNA@BAR", false },
        { "SAM 2", false },
        { "", false },
        // The whole names pass only exactly as stored.
        { "oxagames", false },
        { "Dickson", false },
        { "DICKSON", true },
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(badword_check(c.mpName), c.mbOffensive) << "\"" << c.mpName << "\"";
    }
    EXPECT_FALSE(badword_check(nullptr));
}

TEST(BadwordCheck, AVeryLongNameIsJudgedWithoutOverrunningTheBuffers)
{
    std::string name(5000, '8');  // every 8 becomes "ate"
    EXPECT_FALSE(badword_check(name.c_str()));
    name += "fuck";
    // Judged on the first characters only: a name this long never reaches
    // the grid (at most 19 characters), so no more is needed.
    EXPECT_FALSE(badword_check(name.c_str()));
    EXPECT_TRUE(badword_check(("fuck" + name).c_str()));
}

TEST(BadwordTransforms, EachTransformInPlace)
{
    struct Case { void (*mpTransform)(char*); const char* mpIn; const char* mpOut; } cases[] = {
        { badword_strip_spaces, " a b  c ", "abc" },
        { badword_strip_non_alnum, "a.b-c@1!", "abc1" },
        { badword_collapse_repeats, "aaabbbcaa", "abca" },
        { badword_collapse_repeats, "", "" },
        { badword_substitute_extra, "4u8", "foruate" },
        { badword_substitute_leet, "ph0n3", "fone" },
        { badword_substitute_leet, "$1ck", "sik" },  // a "to" text is never substituted again
        { badword_substitute_leet, "8", "ate" },
        { badword_substitute_leet, "ks", "x" },
        { badword_remove_allowed, "clickclick", "" },
        { badword_remove_allowed, "abuttonb", "ab" },
    };
    for (const auto& c : cases) {
        char text[BADWORD_BUFFER_SIZE];
        snprintf(text, sizeof text, "%s", c.mpIn);
        c.mpTransform(text);
        EXPECT_STREQ(text, c.mpOut) << c.mpIn;
    }
}

TEST(BadwordMatch, ReversedTextsSearchOnlyTheExtraFragment)
{
    EXPECT_TRUE(badword_match("xxkcufxx", false));
    EXPECT_FALSE(badword_match("shit", false));
    EXPECT_TRUE(badword_match("shit", true));
    EXPECT_TRUE(badword_match_fragments("ass"));
    EXPECT_FALSE(badword_match_fragments("bob"));
}

}  // namespace
