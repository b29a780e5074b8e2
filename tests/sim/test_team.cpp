// Teams, colours and decals: words in both directions, fallbacks, signs.
#include <gtest/gtest.h>

#include <string>

#include "sim/team.h"
#include "tests/support/report_capture.h"

TEST(Team, WordsInTableOrder)
{
    // The position in each list is the number of the word, so the loops below check both
    // directions at once: number to word and word back to the same number.
    static const char* const colors[TEAM_COLOR_MAX] = {
        "RED", "BLUE", "GREEN", "YELLOW", "PURPLE", "PINK", "BLACK", "ORANGE",
    };
    static const char* const decals[TEAM_DECAL_MAX] = {
        "DECAL_0", "DECAL_1", "DECAL_2", "DECAL_3", "DECAL_4", "DECAL_5", "DECAL_6", "DECAL_7",
        "DECAL_TARVIK", "DECAL_WEMB", "DECAL_BELTO", "DECAL_ZEPPA",
        "DECAL_SEMOL", "DECAL_MORVESSIA", "DECAL_KRONDAL", "DECAL_ULVO",
    };
    EXPECT_STREQ(team_name(TEAM_LEFT), "LEFT");
    EXPECT_STREQ(team_name(TEAM_RIGHT), "RIGHT");
    for (int ii = 0; ii < TEAM_COLOR_MAX; ii++) {
        EXPECT_STREQ(team_color_name(ii), colors[ii]);
        EXPECT_EQ(team_color_from_name(colors[ii]), ii);
    }
    for (int ii = 0; ii < TEAM_DECAL_MAX; ii++) {
        EXPECT_STREQ(team_decal_name(ii), decals[ii]);
        EXPECT_EQ(team_decal_from_name(decals[ii]), ii);
    }
    // These pin the numbers themselves. An entry inserted earlier in the lists would shift them,
    // even if words and numbers still matched each other.
    EXPECT_EQ(DECAL_ZEPPA, 11);
    EXPECT_EQ(PINK, 5);
}

TEST(Team, LookupsAreCaseInsensitiveWithFallbacks)
{
    struct Case { const char* mpText; int mTeam; int mColor; int mDecal; };
    // Each text goes through all three lookups, so a word that one of them knows also shows the
    // fallback of the other two. Magenta is a second word for PINK. REDX gives RED only as the
    // fallback, as does cyan, and DECAL_16 has no entry and gives DECAL_0.
    static const Case cases[] = {
        { "right", TEAM_RIGHT, RED, DECAL_0 },
        { "Left", TEAM_LEFT, RED, DECAL_0 },
        { "Blue", TEAM_LEFT, BLUE, DECAL_0 },
        { "magenta", TEAM_LEFT, PINK, DECAL_0 },
        { "MAGENTA", TEAM_LEFT, PINK, DECAL_0 },
        { "cyan", TEAM_LEFT, RED, DECAL_0 },
        { "decal_zeppa", TEAM_LEFT, RED, DECAL_ZEPPA },
        { "Decal_Ulvo", TEAM_LEFT, RED, DECAL_ULVO },
        { "DECAL_16", TEAM_LEFT, RED, DECAL_0 },
        { "", TEAM_LEFT, RED, DECAL_0 },
        { "REDX", TEAM_LEFT, RED, DECAL_0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mpText);
        EXPECT_EQ(team_from_name(c.mpText), c.mTeam);
        EXPECT_EQ(team_color_from_name(c.mpText), c.mColor);
        EXPECT_EQ(team_decal_from_name(c.mpText), c.mDecal);
    }
    // Null gives the same fallbacks as an unknown word, so callers may pass on a missing value.
    EXPECT_EQ(team_from_name(nullptr), TEAM_LEFT);
    EXPECT_EQ(team_color_from_name(nullptr), RED);
    EXPECT_EQ(team_decal_from_name(nullptr), DECAL_0);
}

TEST(Team, OppositeAndSign)
{
    EXPECT_EQ(team_opposite(TEAM_LEFT), TEAM_RIGHT);
    EXPECT_EQ(team_opposite(TEAM_RIGHT), TEAM_LEFT);
    EXPECT_EQ(team_score_sign(TEAM_LEFT), 1);
    EXPECT_EQ(team_score_sign(TEAM_RIGHT), -1);

    ReportCapture capture;
    // TEAM_MAX is no side: the sign is 0, so a score multiplied by it counts for neither team, and
    // the call is reported.
    EXPECT_EQ(team_score_sign(TEAM_MAX), 0);
    EXPECT_TRUE(capture.contains("Programmer warning!"));
    EXPECT_TRUE(capture.contains("team_score_sign: no sign of PUCK_COLOR_NONE"));
    // Cleared so that the next check can only be met by the report of team_opposite, not by an
    // earlier one.
    capture.clear();
    EXPECT_EQ(team_opposite(TEAM_MAX), TEAM_LEFT);
    EXPECT_TRUE(capture.contains("team_opposite: no opposite of PUCK_COLOR_NONE"));
    capture.clear();
    EXPECT_EQ(team_opposite(-1), TEAM_LEFT);
    EXPECT_EQ(team_score_sign(-7), 0);
    // Counts since the last clear, so the two calls with negative teams must each have reported
    // once.
    EXPECT_EQ(capture.count("Programmer warning!"), 2);
}

TEST(Team, OutOfRangeIndicesAreReportedNeverUsed)
{
    struct Case { const char* (*mpFn)(int); int mIndex; const char* mpAssert; };
    // Each function is tried just outside both ends of its range, and two of them also far
    // outside. The text is the condition that must fail, which shows which of the two bounds
    // caught the index.
    static const Case cases[] = {
        { team_name, -1, "team >= 0" },
        { team_name, TEAM_MAX, "team < TEAM_MAX" },
        { team_color_name, -1, "color >= 0" },
        { team_color_name, TEAM_COLOR_MAX, "color < TEAM_COLOR_MAX" },
        { team_color_name, 0x7fffffff, "color < TEAM_COLOR_MAX" },
        { team_decal_name, -100000, "decal >= 0" },
        { team_decal_name, TEAM_DECAL_MAX, "decal < TEAM_DECAL_MAX" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mpAssert);
        ReportCapture capture;
        // The result is an empty string and not null, so a caller can still print it after the
        // report.
        EXPECT_STREQ(c.mpFn(c.mIndex), "");
        EXPECT_TRUE(capture.contains("Programmer assert!"));
        EXPECT_TRUE(capture.contains(c.mpAssert));
    }
}
