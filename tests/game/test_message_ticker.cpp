// The message ticker: which tips a game collects, how messages queue behind
// each other with the separator, scroll and leave, how texts are cleaned,
// and what the band draws.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "foundation/lib_math.h"
#include "game/ui/message_ticker.h"
#include "graphics/2d/fonts.h"
#include "graphics/engine_ext/graphics_core.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/res_manager.h"
#include "tests/support/draw2d_recorder.h"
#include "tests/support/font_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// One game kind and table with the rows expected from them. The rows are compared as a sequence,
// so they must be listed in ascending order.
struct TipCase {
    int mCategory;
    int mTableType;
    std::vector<int> mRows;
};

// Categories: 0 practice, 1 versus computer, 2 two players, 3 remote, 4
// tournament; table types 0 Lucky 13 .. 4 Beginner; outside values add no bit.
const TipCase kTipCases[] = {
    { 0, 0, { 0, 4, 5, 6, 11, 13 } },  // no hanger tips on Lucky 13
    { 1, 1, { 1, 3, 5, 6, 7, 8, 9, 10, 11, 13 } },
    { 2, 2, { 2, 3, 5, 6, 7, 8, 9, 10, 11, 12 } },
    { 3, 3, { 3, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15 } },
    { 4, 4, { 3, 5, 6, 7, 8, 11 } },
    { 0, 3, { 3, 4, 5, 6, 7, 8, 11, 13 } },
    { 9, 2, { 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 } },
    { 1, -1, { 0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 13 } },
    { -1, 7, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 } },
};

}  // namespace

// A row is collected when both its kind and its table fit. A value outside the range drops that
// one condition: category 9 with table 2 is filtered by table alone, and -1 with 7 gives all 16
// rows. The loop also shows that each collection replaces the one before it, because the count
// would otherwise grow from case to case.
TEST(MessageTickerTips, EachGameCollectsTheRowsThatFitBothItsKindAndItsTable)
{
    for (const TipCase& c : kTipCases) {
        SCOPED_TRACE("category " + std::to_string(c.mCategory) + " table " + std::to_string(c.mTableType));
        message_ticker_collect_tips(c.mCategory, c.mTableType);
        std::vector<int> rows;
        for (int ii = 0; ii < message_ticker_collected_count(); ii++) rows.push_back(message_ticker_collected_row(ii));
        EXPECT_EQ(rows, c.mRows);
    }
}

TEST(MessageTickerTips, TheOffensiveTipCarriesTheCodePageQuotationMark)
{
    // The apostrophe is the single byte 0x92, the right quotation mark of code page 1252. Saving
    // the tip as UTF-8 would turn it into several bytes and break this comparison.
    const TickerTip* p_tips = message_ticker_tips();
    EXPECT_STREQ(p_tips[9].mText,
                 "Offensive Strategy- ATTACK the other player\x92" "s puck to knock it off the table.");
    // With categories as bits 0 to 4 and table types as bits 5 to 9, 0x3EE sets bits 1, 2, 3 and 5
    // to 9: versus computer, two players and remote, on every table. That agrees with the cases
    // above, where row 9 is missing for categories 0 and 4.
    EXPECT_EQ(p_tips[9].mMask, 0x3EEu);
    EXPECT_STREQ(p_tips[0].mText, "Aim for the center of the circle to get the Lucky 13 score.");
    for (int row = 0; row < TICKER_NUM_TIPS; row++) EXPECT_EQ(p_tips[row].mUnused, 0.0f);
}

// Gives each test a running engine, a test font and an empty ticker. Expected positions are worked
// out from measured text widths, so they do not depend on the glyph sizes of the test font.
class MessageTickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The engine comes first, then the font file, then the definitions that are installed from
        // it; text can be measured only after that.
        ASSERT_TRUE(font_fixture_start_engine());
        ASSERT_TRUE(font_fixture_write_test_font());
        // Every font slot gets the same definition, so whichever font the drawing code picks is
        // present.
        for (FontDef& def : mDefs) def = font_fixture_test_def();
        font_fixture_install(mDefs, FNT_NUM_FONTS);
        message_ticker_init(&mTicker);
        // These are set after message_ticker_init. At a speed of 120, half a second moves a
        // message 60 units to the left.
        mTicker.mY = 16.0f;
        mTicker.mSpeed = 120.0f;
        mTicker.mFont = FNT_KOZUKA17;
    }
    void TearDown() override
    {
        // The messages go before the fonts, and the fonts before the graphics core. The
        // definitions are reset to null because mDefs is part of this fixture and disappears with
        // it.
        message_ticker_uninit(&mTicker);
        fonts_unload();
        fonts_set_defs(nullptr, 0);
        graphics_core_shutdown();
    }
    // Measures with the same font the ticker is given, in a context of its own, so the result can
    // be compared with the widths stored in the messages.
    float width(const char* p_text)
    {
        TextContext ctx;
        font_context_clear(&ctx);
        font_set_font(&ctx, FNT_KOZUKA17);
        return font_text_width(&ctx, p_text);
    }
    // Takes a snapshot of the list from head to tail. An update may free the head, so pointers
    // from an older snapshot must not be followed after one that removes a message.
    std::vector<TickerMessage*> messages()
    {
        std::vector<TickerMessage*> out;
        for (TickerMessage* p = mTicker.mpHead; p != nullptr; p = p->mpNext) out.push_back(p);
        return out;
    }
    TempDirScope mTemp{ "ticker" };
    FontDef mDefs[FNT_NUM_FONTS];
    MessageTicker mTicker;
};

TEST_F(MessageTickerTest, TwoMessagesAtOnceQueueBehindEachOtherWithTheSeparator)
{
    // If the font failed to give widths, all messages would start at 640 and the position checks
    // below would prove nothing.
    ASSERT_GT(width("FIRST"), 0.0f);
    message_ticker_post_text(&mTicker, "FIRST");
    message_ticker_post_text(&mTicker, "SECOND");
    std::vector<TickerMessage*> list = messages();
    // Two posts make three entries, as the separator is a message of its own. Each entry starts
    // where the one before it ends, the first at the right screen edge, 640.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_STREQ(list[0]->mText, "FIRST");
    EXPECT_STREQ(list[1]->mText, " - ");
    EXPECT_STREQ(list[2]->mText, "SECOND");
    EXPECT_FLOAT_EQ(list[0]->mX, 640.0f);
    EXPECT_FLOAT_EQ(list[0]->mWidth, width("FIRST"));
    EXPECT_FLOAT_EQ(list[1]->mX, 640.0f + width("FIRST"));
    EXPECT_FLOAT_EQ(list[1]->mWidth, width(" - "));
    EXPECT_FLOAT_EQ(list[2]->mX, 640.0f + width("FIRST") + width(" - "));
    // The links are checked backwards as well, since removal and appending depend on both
    // directions and on the tail.
    EXPECT_EQ(mTicker.mpTail, list[2]);
    EXPECT_EQ(list[2]->mpPrev, list[1]);
    EXPECT_EQ(list[0]->mpPrev, nullptr);
    EXPECT_EQ(list[2]->mColor, TICKER_COLOR_WHITE);
}

TEST_F(MessageTickerTest, ASeparatorNeverStartsLeftOfTheScreenEdge)
{
    // The tail's end at 635 (above 630 but inside the screen): the separator
    // still starts at 640.
    TickerMessage* p_first = ticker_message_new();
    // The text is set before the message is added; the position and width are read back from it
    // after that.
    ticker_message_set_text(p_first, "A");
    message_ticker_add(&mTicker, p_first);
    // The time is the distance to travel divided by the speed. A right end at 655, for example,
    // needs 20 / 120, about 0.167 seconds, to reach 635.
    message_ticker_update(&mTicker, (p_first->mX + p_first->mWidth - 635.0f) / mTicker.mSpeed);
    ASSERT_NEAR(p_first->mX + p_first->mWidth, 635.0f, 1e-3f);
    message_ticker_post_text(&mTicker, "B");
    std::vector<TickerMessage*> list = messages();
    ASSERT_EQ(list.size(), 3u);
    // The separator is held at 640 instead of following the tail at 635, and the new message
    // follows the separator.
    EXPECT_FLOAT_EQ(list[1]->mX, 640.0f);
    EXPECT_FLOAT_EQ(list[2]->mX, 640.0f + width(" - "));
}

TEST_F(MessageTickerTest, AMessageAfterTheTailScrolledPast630StartsAt640WithoutSeparator)
{
    message_ticker_post_text(&mTicker, "FIRST");
    TickerMessage* p_first = mTicker.mpHead;
    // Right end to 629.
    message_ticker_update(&mTicker, (p_first->mX + p_first->mWidth - 629.0f) / mTicker.mSpeed);
    // With the tail's end at 629 there is enough of a gap already, so the new message enters at
    // the edge by itself. At 635, in the test above, a separator was still added.
    message_ticker_post_text(&mTicker, "SECOND");
    std::vector<TickerMessage*> list = messages();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_STREQ(list[1]->mText, "SECOND");
    EXPECT_FLOAT_EQ(list[1]->mX, 640.0f);
}

TEST_F(MessageTickerTest, ScrollingMovesEveryMessageAndFreesOneOffScreenHeadPerUpdate)
{
    // Two posts give three entries, so the removals below can be counted down one at a time.
    message_ticker_post_text(&mTicker, "ONE");
    message_ticker_post_text(&mTicker, "TWO");
    std::vector<TickerMessage*> list = messages();
    ASSERT_EQ(list.size(), 3u);
    float x0 = list[0]->mX, x2 = list[2]->mX;
    message_ticker_update(&mTicker, 0.5f);
    // 0.5 seconds at 120 is 60 units, the same for the first and the last message, so their
    // spacing is kept.
    EXPECT_FLOAT_EQ(list[0]->mX, x0 - 60.0f);
    EXPECT_FLOAT_EQ(list[2]->mX, x2 - 60.0f);
    // Just past the point where the head's right end reaches 0: it stays at
    // exactly 0, leaves below it.
    float to_zero = (list[0]->mX + list[0]->mWidth) / mTicker.mSpeed;
    message_ticker_update(&mTicker, to_zero);
    EXPECT_EQ(messages().size(), 3u);
    // Everything far off the left: one message leaves per update.
    message_ticker_update(&mTicker, 100.0f);
    EXPECT_EQ(messages().size(), 2u);
    // A step of zero time still removes a head that lies off the screen, so removal depends on the
    // position alone and not on movement.
    message_ticker_update(&mTicker, 0.0f);
    EXPECT_EQ(messages().size(), 1u);
    message_ticker_update(&mTicker, 0.0f);
    // Removing the last message must clear both ends, or the next post would be linked behind a
    // freed tail.
    EXPECT_EQ(mTicker.mpHead, nullptr);
    EXPECT_EQ(mTicker.mpTail, nullptr);
    message_ticker_update(&mTicker, 1.0f);  // an empty ticker scrolls nothing
}

TEST_F(MessageTickerTest, AChatLineWithALineFeedShowsOnOneLineAndLongTextsAreCut)
{
    message_ticker_post_text(&mTicker, "hello\nthere\n");
    ASSERT_NE(mTicker.mpHead, nullptr);
    // Each line feed becomes one space, including the one at the end of the text.
    EXPECT_STREQ(mTicker.mpHead->mText, "hello there ");
    // Emptying the ticker makes the long text the head again. The font is set anew after init; the
    // speed is not needed, as nothing scrolls here.
    message_ticker_uninit(&mTicker);
    message_ticker_init(&mTicker);
    mTicker.mFont = FNT_KOZUKA17;
    std::string long_text(300, 'x');
    message_ticker_post_text(&mTicker, long_text.c_str());
    ASSERT_NE(mTicker.mpHead, nullptr);
    // 300 characters are cut to 127, which with the terminator makes 128 bytes.
    EXPECT_EQ(strlen(mTicker.mpHead->mText), 127u);
}

TEST_F(MessageTickerTest, PostedTipsComeOnlyFromTheCollectedRows)
{
    // Practice on table 0 collects six rows: 0, 4, 5, 6, 11 and 13.
    message_ticker_collect_tips(0, 0);
    std::set<std::string> allowed;
    for (int ii = 0; ii < message_ticker_collected_count(); ii++)
        allowed.insert(message_ticker_tips()[message_ticker_collected_row(ii)].mText);
    // A fixed seed makes the sequence of draws repeatable, so the final check that every tip
    // turned up cannot fail by chance from run to run.
    math_set_seed(1234);
    std::set<std::string> seen;
    for (int ii = 0; ii < 200; ii++) {
        message_ticker_post_tip(&mTicker);
        ASSERT_NE(mTicker.mpTail, nullptr);
        seen.insert(mTicker.mpTail->mText);
        EXPECT_TRUE(allowed.count(mTicker.mpTail->mText) == 1) << mTicker.mpTail->mText;
        // Starting afresh after each post keeps the list at one message instead of letting tips
        // and separators pile up.
        message_ticker_uninit(&mTicker);
        message_ticker_init(&mTicker);
        mTicker.mFont = FNT_KOZUKA17;
    }
    // Equality works in both directions: no tip from outside the collection, and none of the
    // collected ones left out.
    EXPECT_EQ(seen, allowed) << "every collected tip is drawn in 200 posts";
}

// White textured quads: the glyphs of the messages (shadows are dark, the
// band is blue).
static int white_glyph_quads(const Draw2dRecorder& rec)
{
    int count = 0;
    // The colour is compared exactly and alpha is not looked at, so a translucent white glyph
    // would count too.
    for (const RecordedQuad& quad : rec.mQuads)
        if (quad.mbTextured && quad.mColor[0] == 1.0f && quad.mColor[1] == 1.0f && quad.mColor[2] == 1.0f) count++;
    return count;
}

TEST_F(MessageTickerTest, TheBandDrawsOnlyMessagesThatStartOnTheScreen)
{
    // The band alone (its frame cells are white too).
    int band = 0;
    {
        // Each recorder lives in its own block, so its quads come from one draw only. The white
        // quads of the empty band are kept as a base to subtract from the later counts.
        Draw2dRecorder rec;
        message_ticker_draw(&mTicker);
        band = white_glyph_quads(rec);
        ASSERT_FALSE(rec.mQuads.empty()) << "the band is drawn with no message";
    }
    message_ticker_post_text(&mTicker, "AB");
    message_ticker_post_text(&mTicker, "CD");
    {
        // The head starts at 640 (drawn), the rest beyond it (the walk stops).
        Draw2dRecorder rec;
        message_ticker_draw(&mTicker);
        // Only the two glyphs of "AB" count. A start at exactly 640 is still drawn, while the
        // separator starts further right by the width of "AB".
        EXPECT_EQ(white_glyph_quads(rec) - band, 2);
    }
    // One second moves everything 120 units to the left. The check on list[2] below confirms that
    // this brings the last message onto the screen, so a wrong glyph count points to the drawing
    // and not to the distance.
    message_ticker_update(&mTicker, 1.0f);
    std::vector<TickerMessage*> list = messages();
    ASSERT_EQ(list.size(), 3u);
    ASSERT_LE(list[2]->mX, 640.0f);
    Draw2dRecorder rec;
    message_ticker_draw(&mTicker);
    // The spaces around the separator's dash add no quads, so the total is five.
    EXPECT_EQ(white_glyph_quads(rec) - band, 2 + 1 + 2);  // "AB", the separator's '-', "CD"
}
