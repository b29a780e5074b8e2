// The phrase builders as tables from inputs to clip names, and the shot
// commentary's ratings.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "announcer/announcer_phrases.h"
#include "announcer/announcer_situations.h"
#include "announcer/shot_comment.h"
#include "sim/round_manager.h"
#include "tests/announcer/announcer_fixture.h"
#include "tests/support/report_capture.h"

using namespace announcer_test;

// Checks which clips the phrase builders queue for given inputs and random draws, and what text,
// place and lifetime the shot commentary gives a rating. The tests that queue clips open an
// AnnouncerScope, call builders and compare what take_queued() hands back with a literal list, so
// order and number count as much as the names. Later comparisons in the same scope expect just the
// clips queued since the last take. Where a builder draws among forms, ScriptedRandom supplies the
// draws through mods(). The commentary tests work on a local COMMENT instead, moved on in time by
// commentary_update() without any queue.
typedef std::vector<std::string> Clips;

TEST(AnnouncerPhrases, ColourClipsByColourAndForm)
{
    struct Case {
        int mColor;
        const char* mpPlayer;
        const char* mpPlain;
        const char* mpFinal;
    };
    // 8 and -1 are none of the colours above them and must give red's three clips, so a number
    // outside the colours still yields a name that can be spoken.
    const Case cases[] = {
        {RED, "data/anno/theredplayer.wav", "data/anno/red.wav", "data/anno/redx.wav"},
        {BLUE, "data/anno/theblueplayer.wav", "data/anno/blue.wav", "data/anno/bluex.wav"},
        {GREEN, "data/anno/thegreenplayer.wav", "data/anno/green.wav", "data/anno/greenx.wav"},
        {YELLOW, "data/anno/theyellowplayer.wav", "data/anno/yellow.wav", "data/anno/yellowx.wav"},
        {PURPLE, "data/anno/thepurpleplayer.wav", "data/anno/purple.wav", "data/anno/purplex.wav"},
        {PINK, "data/anno/thepinkplayer.wav", "data/anno/pink.wav", "data/anno/pinkx.wav"},
        {BLACK, "data/anno/theblackplayer.wav", "data/anno/black.wav", "data/anno/blackx.wav"},
        {ORANGE, "data/anno/theorangeplayer.wav", "data/anno/orange.wav", "data/anno/orangex.wav"},
        {8, "data/anno/theredplayer.wav", "data/anno/red.wav", "data/anno/redx.wav"},
        {-1, "data/anno/theredplayer.wav", "data/anno/red.wav", "data/anno/redx.wav"},
    };
    AnnouncerScope scope;
    for (const Case& c : cases) {
        announcer_player(c.mColor);
        announcer_color(c.mColor);
        announcer_color_final(c.mColor);
        // The three calls queue into one list, so this also fixes their order: the player form,
        // the plain colour, then the final form.
        EXPECT_EQ(scope.take_queued(), (Clips{c.mpPlayer, c.mpPlain, c.mpFinal})) << c.mColor;
    }
}

TEST(AnnouncerPhrases, OpponentClipsComeFromOneTableWithTheirPronouns)
{
    struct Case {
        int mOpponent;
        const char* mpName;
        const char* mpFinal;
        const char* mpLiningUp;
    };
    // Opponents 0 and 4 take the "her" clip, the other opponents up to 7 the "his" clip. Number 12
    // lies past the last opponent and falls back to the names of number 7.
    const Case cases[] = {
        {0, "data/anno/tarvik.wav", "data/anno/tarvikx.wav", "data/anno/isliningupher.wav"},
        {1, "data/anno/tresvan.wav", "data/anno/tresvanx.wav", "data/anno/islininguphis.wav"},
        {2, "data/anno/belto.wav", "data/anno/beltox.wav", "data/anno/islininguphis.wav"},
        {3, "data/anno/colwyne.wav", "data/anno/colwynex.wav", "data/anno/islininguphis.wav"},
        {4, "data/anno/morvessia.wav", "data/anno/morvessiax.wav", "data/anno/isliningupher.wav"},
        {5, "data/anno/krondal.wav", "data/anno/krondalx.wav", "data/anno/islininguphis.wav"},
        {6, "data/anno/ulvo.wav", "data/anno/ulvox.wav", "data/anno/islininguphis.wav"},
        {7, "data/anno/vastrel.wav", "data/anno/vastrelx.wav", "data/anno/islininguphis.wav"},
        {12, "data/anno/vastrel.wav", "data/anno/vastrelx.wav", "data/anno/islininguphis.wav"},
    };
    AnnouncerScope scope;
    for (const Case& c : cases) {
        announcer_opponent_name(c.mOpponent);
        announcer_opponent_name_final(c.mOpponent);
        EXPECT_EQ(scope.take_queued(), (Clips{c.mpName, c.mpFinal})) << c.mOpponent;
        // Row 12 stops here: just its fallback name is checked, so the pronoun in that row is
        // never compared.
        if (c.mOpponent > 7) continue;
        // The side the opponent plays is named by it, with its pronoun.
        AnnouncerGame game = {};
        // -1 marks a side that no opponent plays. With the turn on the right side, the phrase must
        // pick mOpponent[TEAM_RIGHT]; reading the left entry would give no opponent's name.
        game.mOpponent[TEAM_LEFT] = -1;
        game.mOpponent[TEAM_RIGHT] = c.mOpponent;
        ROUND round = {};
        round.mTeamOnTurn = TEAM_RIGHT;
        announcer_phrase_say(&announcer_lining_up_pronoun, &game, &round);
        EXPECT_EQ(scope.take_queued(), (Clips{c.mpName, c.mpLiningUp})) << c.mOpponent;
    }
}

TEST(AnnouncerPhrases, APlayerSideIsItsColourOrPlayerNeverTheSameFormTwiceInARow)
{
    AnnouncerScope scope;
    ScriptedRandom random;
    for (uint32_t draw : {0u, 1u}) {
        // One draw is scripted for two calls. For either value the two clips must differ, but the
        // test leaves open which form comes first.
        random.mods() = {draw};
        announcer_color_or_player(ORANGE);
        announcer_color_or_player(ORANGE);
        Clips clips = scope.take_queued();
        ASSERT_EQ(clips.size(), 2u);
        EXPECT_NE(clips[0], clips[1]);
        for (const std::string& clip : clips) {
            EXPECT_TRUE(clip == "data/anno/theorangeplayer.wav" || clip == "data/anno/orange.wav") << clip;
        }
    }
    // A person's side in a game, and a practice side, use the side's colour.
    ROUND round = {};
    AnnouncerGame game = {};
    // With -1 on both sides the subject has to come from the side itself: blue for the right, red
    // for the left.
    game.mOpponent[TEAM_LEFT] = game.mOpponent[TEAM_RIGHT] = -1;
    random.mods() = {1, 1};
    announcer_side_subject(&game, TEAM_RIGHT);
    // A null game stands for practice, where there are no opponents to look up, so the builder
    // must cope without one and still name the left side by its colour.
    announcer_side_subject_final(nullptr, TEAM_LEFT);
    Clips clips = scope.take_queued();
    ASSERT_EQ(clips.size(), 2u);
    // Both forms are accepted, because this part is about the colour and the form may alternate
    // with what was said before. The final form has a single clip, so it is compared exactly.
    EXPECT_TRUE(clips[0] == "data/anno/blue.wav" || clips[0] == "data/anno/theblueplayer.wav") << clips[0];
    EXPECT_EQ(clips[1], "data/anno/redx.wav");
    (void)round;
}

TEST(AnnouncerPhrases, NumberClipsByNumberAndForm)
{
    struct Case {
        int32_t mNumber;
        AnnouncerNumberForm mForm;
        const char* mpClip;   // "" when nothing is said
    };
    // Spoken-word clips reach up to 16, with a prefix or suffix for the form. From 17 on the clip
    // is named by its digits and the form no longer matters: 17 gives 17.wav both fast and plain.
    // Zero and negative numbers have no clip.
    const Case cases[] = {
        {1, ANNOUNCER_NUMBER_FAST, "data/anno/fastone.wav"},
        {1, ANNOUNCER_NUMBER_PLAIN, "data/anno/one1.wav"},
        {1, ANNOUNCER_NUMBER_NORMAL, "data/anno/onenormal.wav"},
        {1, ANNOUNCER_NUMBER_EXCITED, "data/anno/excitedone.wav"},
        {13, ANNOUNCER_NUMBER_NORMAL, "data/anno/thirteennormal.wav"},
        {16, ANNOUNCER_NUMBER_PLAIN, "data/anno/sixteen1.wav"},
        {16, ANNOUNCER_NUMBER_EXCITED, "data/anno/excitedsixteen.wav"},
        {17, ANNOUNCER_NUMBER_FAST, "data/anno/17.wav"},
        {17, ANNOUNCER_NUMBER_PLAIN, "data/anno/17.wav"},
        {43, ANNOUNCER_NUMBER_NORMAL, "data/anno/43.wav"},
        {0, ANNOUNCER_NUMBER_PLAIN, ""},
        {-3, ANNOUNCER_NUMBER_NORMAL, ""},
    };
    AnnouncerScope scope;
    for (const Case& c : cases) {
        // The buffer is left unset on purpose of the check below: for 0 and -3 the function must
        // return false and also write an empty string, or the comparison would read leftover
        // bytes.
        char clip[ANNOUNCER_CLIP_NAME_SIZE];
        EXPECT_EQ(announcer_number_clip(c.mNumber, c.mForm, clip), c.mpClip[0] != '\0');
        EXPECT_STREQ(clip, c.mpClip) << c.mNumber;
        announcer_number_form(c.mNumber, c.mForm);
        // A number without a clip must leave the queue empty, not hold an entry with an empty
        // path.
        Clips expected;
        if (c.mpClip[0] != '\0') expected.push_back(c.mpClip);
        EXPECT_EQ(scope.take_queued(), expected) << c.mNumber;
    }
}

TEST(AnnouncerPhrases, TheNumberBuildersDrawTheirForms)
{
    AnnouncerScope scope;
    ScriptedRandom random;
    struct Case {
        uint32_t mDraw;
        const char* mpClip;
    };
    // For 7, draw 0 picks the normal form, 1 the plain one and 2 the fast one. The excited form is
    // not among these three.
    const Case cases[] = {{0, "data/anno/sevennormal.wav"}, {1, "data/anno/seven1.wav"}, {2, "data/anno/fastseven.wav"}};
    for (const Case& c : cases) {
        random.mods() = {c.mDraw};
        announcer_number(7);
        EXPECT_EQ(scope.take_queued(), Clips{c.mpClip});
    }
    // Five calls follow but three clips are expected: 0 and -1 add nothing, while slowish gives
    // the normal form of 7 and fastish the fast one.
    random.mods() = {1};
    announcer_number(17);   // the digits, whatever form is drawn
    announcer_number_slowish(7);
    announcer_number_fastish(7);
    announcer_number(0);
    announcer_number_slowish(-1);
    EXPECT_EQ(scope.take_queued(), (Clips{"data/anno/17.wav", "data/anno/sevennormal.wav", "data/anno/fastseven.wav"}));
}

// Both ends of the range are tried from inside and outside. Outside it the result must be an empty
// string and not a null pointer, which EXPECT_STREQ would tell apart.
TEST(AnnouncerPhrases, NumberWordsOneToSixteenAndNothingElse)
{
    EXPECT_STREQ(number_string_longhand(1), "one");
    EXPECT_STREQ(number_string_longhand(11), "eleven");
    EXPECT_STREQ(number_string_longhand(16), "sixteen");
    EXPECT_STREQ(number_string_longhand(0), "");
    EXPECT_STREQ(number_string_longhand(17), "");
}

TEST(AnnouncerPhrases, EveryBuilderIsSilentWhileTheAnnouncerIsDisabled)
{
    AnnouncerScope scope;
    announcer_disable();
    announcer_color(RED);
    announcer_player(BLUE);
    announcer_opponent_name(2);
    announcer_number_slowish(3);
    ROUND round = {};
    // A whole phrase goes through the same switch as the single builders. The null game makes it a
    // practice call, so the silence must not depend on having a game.
    announcer_phrase_say(&announcer_great_shot, nullptr, &round);
    EXPECT_TRUE(scope.take_queued().empty());
    EXPECT_EQ(announcer_queued_count(), 0);
}

// ---------------------------------------------------------------------------
// The shot commentary.

TEST(ShotComment, RatingTextsByValue)
{
    struct Case {
        int32_t mValue;
        const char* mpText;
    };
    // The limits are exclusive from below: a text needs more than 9000, 7000, 5000, 2500, 1000,
    // 250 or -750. So 9001 is amazing but 9000 only excellent, and -749 is still a nice try while
    // -750 is a mistake. A change from > to >= shows up in the lower row of a pair.
    const Case cases[] = {
        {9001, "Amazing shot!"}, {9000, "Excellent shot!"}, {7001, "Excellent shot!"}, {7000, "Great shot!"},
        {5001, "Great shot!"},   {5000, "Good shot!"},      {2501, "Good shot!"},      {2500, "Ok!"},
        {1001, "Ok!"},           {1000, "So-so."},          {251, "So-so."},           {250, "Nice try."},
        {-749, "Nice try."},     {-750, "Mistake!"},        {-100000, "Mistake!"},
    };
    for (const Case& c : cases) {
        COMMENT comment;
        commentary_set_shot_rating(&comment, c.mValue, 0, 0, TEAM_LEFT);
        EXPECT_STREQ(comment.mText, c.mpText) << c.mValue;
    }
}

TEST(ShotComment, ARatingStandsByItsSideForTwoAndAHalfSeconds)
{
    COMMENT comment;
    commentary_set_shot_rating(&comment, 6000, 1, 2, TEAM_RIGHT);
    EXPECT_EQ(comment.mKind, COMMENT_KIND_RIGHT_RATING);
    EXPECT_EQ(comment.mX, 608);
    EXPECT_EQ(comment.mY, 350);
    // The rating itself is not kept in mValue; -1 is also what commentary_clear() leaves there.
    EXPECT_EQ(comment.mValue, -1);
    EXPECT_TRUE(comment.mbActive);
    // Of 2.5 s, 2.0 leave 0.5, and the next step of 0.5 brings the rest to exactly zero. Zero
    // already counts as ended, so a comment does not linger for one more update.
    commentary_update(&comment, 2.0f);
    EXPECT_TRUE(comment.mbActive);
    commentary_update(&comment, 0.5f);
    EXPECT_FALSE(comment.mbActive);
    // The same COMMENT is used again after it has ended: setting a rating must make it active
    // anew, with the left side's kind and position.
    commentary_set_shot_rating(&comment, 6000, 0, 0, TEAM_LEFT);
    EXPECT_EQ(comment.mKind, COMMENT_KIND_LEFT_RATING);
    EXPECT_EQ(comment.mX, 32);
    commentary_update(&comment, 10.0f);   // more than is left: ends at once
    EXPECT_FALSE(comment.mbActive);
}

TEST(ShotComment, FreeTextsAreCutAndRoundedAndClearingEmptiesAll)
{
    COMMENT comment;
    std::string long_text(100, 'x');
    commentary_set_text(&comment, long_text.c_str(), 1.5f, 99.6f, -0.4f, 42);
    // The 100 characters are cut to 63, with the terminator after them, so a long text is
    // shortened and not refused.
    EXPECT_EQ(strlen(comment.mText), 63u);
    // Positions go to the nearest whole number: 99.6 becomes 100, where plain truncation would
    // give 99, and -0.4 becomes 0.
    EXPECT_EQ(comment.mX, 100);
    EXPECT_EQ(comment.mY, 0);
    EXPECT_EQ(comment.mKind, COMMENT_KIND_TEXT);
    EXPECT_EQ(comment.mValue, 42);
    EXPECT_TRUE(comment.mbActive);
    commentary_clear(&comment);
    EXPECT_EQ(comment.mText[0], '\0');
    EXPECT_FALSE(comment.mbActive);
    // An empty comment has the value -1, not 0, so clearing is more than zeroing the fields.
    EXPECT_EQ(comment.mValue, -1);
    EXPECT_EQ(comment.mX, 0);
    // The capture has to exist before the two bad calls. Both must report the null pointer and
    // then return, since the test goes on to read the reports.
    ReportCapture reports;
    commentary_set_text(&comment, nullptr, 1.0f, 0.0f, 0.0f, 0);
    commentary_update(nullptr, 1.0f);
    EXPECT_TRUE(reports.contains("p_string != NULL"));
    EXPECT_TRUE(reports.contains("p_comment != NULL"));
}
