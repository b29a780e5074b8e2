// Money display: the text of an amount in each country's form, the rounding
// to hundredths, and the printing of currency signs in the currency font.
#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>

#include "game/ui/ui_money.h"
#include "graphics/2d/fonts.h"
#include "operator/nonvol.h"
#include "graphics/engine_ext/graphics_core.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/res_manager.h"
#include "tests/support/draw2d_recorder.h"
#include "tests/support/font_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// Checks money output first as text, then as drawn glyphs. ui_money_text turns an amount and a
// country number into a text with an optional sign letter before and after it, and is tested alone
// with tables. ui_print_money takes the country from g_nonvol and draws through a text context; a
// recorder catches the quads, so the tests can measure and count glyphs without reading a screen.
// The printing tests need the engine, the test font and the font table set up in that order, which
// the fixture does.
struct MoneyCase {
    const char* mpCountry;
    int32_t mCountry;
    float mAmount;
    char mSignBefore;
    const char* mpText;
    char mSignAfter;
};

const MoneyCase kMoneyCases[] = {
    {"United States", 212, 0.25f, 0, "$0.25", 0},
    {"United States", 212, 1234.5f, 0, "$1,234.50", 0},
    {"United States", 212, 0.745f, 0, "$0.75", 0},       // halves upward
    {"United States", 212, 0.0f, 0, "$0.00", 0},
    {"United States", 212, 12345678.9f, 0, "$12,345,679.00", 0},
    {"Austria", 12, 12.5f, 's', "12.50", 0},
    {"Belgium", 19, 1.0f, 's', "1.00", 0},
    {"Germany", 51, 2000.0f, 's', "2,000.00", 0},
    {"Spain", 61, 0.5f, 's', "0.50", 0},
    {"Finland", 63, 0.5f, 's', "0.50", 0},
    {"France", 68, 0.5f, 's', "0.50", 0},
    {"Greece", 80, 0.5f, 's', "0.50", 0},
    {"Ireland", 92, 0.5f, 's', "0.50", 0},
    {"Italy", 99, 0.5f, 's', "0.50", 0},
    {"Luxembourg", 122, 0.5f, 's', "0.50", 0},
    {"Netherlands", 152, 0.5f, 's', "0.50", 0},
    {"Portugal", 167, 0.5f, 's', "0.50", 0},
    {"Australia", 13, 2.0f, 0, "AUS$2.00", 0},
    {"Canada", 34, 1.25f, 0, "CN$1.25", 0},
    {"China", 43, 1.5f, 'u', "150", 0},                  // whole numbers of hundredths
    {"Hong Kong", 85, 10.0f, 0, "HK$10.00", 0},
    {"Japan", 102, 100.0f, 'c', "10,000", 0},
    {"New Zealand", 156, 3.0f, 0, "NZ$3.00", 0},
    {"Philippines", 162, 3.0f, 'n', "3.00", 0},
    {"Singapore", 180, 0.2f, 0, "S$0.20", 0},
    {"Taiwan", 206, 25.0f, 'u', "2,500", 0},
    {"United Kingdom", 210, 1234.56f, 'a', "1,234 56", 'b'},
    {"South Africa", 226, 1.0f, 0, "R1.00", 0},
    {"Afghanistan (not offered)", 2, 1.0f, 0, "$1.00", 0},
    {"Serbia and Montenegro (not offered)", 46, 1.0f, 0, "$1.00", 0},
    {"outside the table", 500, 1.0f, 0, "$1.00", 0},
    {"negative index", -1, 1.0f, 0, "$1.00", 0},
};

TEST(MoneyTextTest, EachCountryGetsItsForm)
{
    for (const MoneyCase& row : kMoneyCases) {
        UiMoneyText text;
        ui_money_text(row.mAmount, row.mCountry, &text);
        EXPECT_EQ(text.mSignBefore, row.mSignBefore) << row.mpCountry;
        EXPECT_STREQ(text.mText, row.mpText) << row.mpCountry;
        EXPECT_EQ(text.mSignAfter, row.mSignAfter) << row.mpCountry;
    }
}

TEST(MoneyTextTest, AmountsOutsideThe32BitRangeAreHeldAtItsEnds)
{
    UiMoneyText text;
    // 1e12 is 1e14 hundredths, far beyond 2147483647, so the count is held there and reads
    // 21,474,836.47; the negative end lies one hundredth further out. Not-a-number gives zero.
    // Infinity is held too, and shown without a point for country 102.
    ui_money_text(1e12f, 212, &text);
    EXPECT_STREQ(text.mText, "$21,474,836.47");
    ui_money_text(-1e12f, 212, &text);
    EXPECT_STREQ(text.mText, "$-21,474,836.48");
    ui_money_text(std::nanf(""), 212, &text);
    EXPECT_STREQ(text.mText, "$0.00");
    ui_money_text(INFINITY, 102, &text);
    EXPECT_STREQ(text.mText, "2,147,483,647");
}

// Printing through the 2D recorder with the test font in every slot; the
// context's font (8) has a line height of 11, the currency font (11) of 16,
// so a sign drawn at the currency font's own size would stand 16 high.
class MoneyPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mSaved = g_nonvol;
        ASSERT_TRUE(font_fixture_start_engine());
        ASSERT_TRUE(font_fixture_write_test_font());
        for (FontDef& def : mDefs) def = font_fixture_test_def();
        // This flag gives the currency font a line height of 16 where the plain test font has 11.
        // With equal heights the scaling of the signs could not be seen.
        mDefs[FNT_CURRENCY].mFlags |= FONT_FLAG_PITCH_LINE;
        font_fixture_install(mDefs, FNT_NUM_FONTS);
        ASSERT_EQ(font_line_height(FNT_KOZUKA24), 11);
        ASSERT_EQ(font_line_height(FNT_CURRENCY), 16);
        font_context_clear(&mCtx);
        font_set_font(&mCtx, FNT_KOZUKA24);
        font_set_position(&mCtx, 100.0f, 50.0f, 0.0f);
    }
    void TearDown() override
    {
        fonts_unload();
        // The definitions array is a member of the fixture, so the font code is given an empty
        // table before the fixture goes away.
        fonts_set_defs(nullptr, 0);
        graphics_core_shutdown();
        g_nonvol = mSaved;
    }
    // Y runs upward, so the top is the larger value.
    static float height(const RecordedQuad& quad) { return quad.top() - quad.bottom(); }
    static float centre(const RecordedQuad& quad) { return (quad.left() + quad.right()) / 2.0f; }
    TempDirScope mTemp{"moneyprint"};
    FontDef mDefs[FNT_NUM_FONTS];
    TextContext mCtx;
    NonvolStruct mSaved;
};

TEST_F(MoneyPrintTest, SignsArePrintedInTheCurrencyFontScaledToTheLine)
{
    g_nonvol.ctry = 210;
    Draw2dRecorder rec;
    const float advance = ui_print_money(&mCtx, 1234.56f);
    // 'a', "1,234 56" (seven glyphs and a blank), 'b'.
    ASSERT_EQ(rec.mQuads.size(), 9u);
    // The signs are scaled by 11 / 16 to the line of the context's font.
    for (const RecordedQuad& quad : rec.mQuads) EXPECT_FLOAT_EQ(height(quad), 11.0f);
    // The text goes on from where the sign ended, and the context keeps its font and scale.
    for (size_t ii = 1; ii < rec.mQuads.size(); ii++) EXPECT_GT(centre(rec.mQuads[ii]), centre(rec.mQuads[ii - 1]));
    EXPECT_GT(advance, 0.0f);
    int font = -1;
    float x_scale = 0.0f, y_scale = 0.0f;
    font_get_font(&mCtx, &font);
    font_get_scale(&mCtx, &x_scale, &y_scale);
    EXPECT_EQ(font, FNT_KOZUKA24);
    EXPECT_FLOAT_EQ(x_scale, 1.0f);
    EXPECT_FLOAT_EQ(y_scale, 1.0f);
    float x = 0.0f;
    // Only the left edge of the last glyph is compared: the position must have moved on past it,
    // or text printed next would cover the amount.
    font_get_position(&mCtx, &x, nullptr, nullptr);
    EXPECT_GT(x, rec.mQuads.back().left());
}

TEST_F(MoneyPrintTest, DollarsArePlainTextAndANullContextPrintsNothing)
{
    g_nonvol.ctry = 212;
    Draw2dRecorder rec;
    ui_print_money(&mCtx, 0.25f);
    ASSERT_EQ(rec.mQuads.size(), 5u);  // "$0.25"
    for (const RecordedQuad& quad : rec.mQuads) EXPECT_FLOAT_EQ(height(quad), 11.0f);
    rec.clear();
    // A null context must give no advance. The recorder was emptied just before, so a quad seen
    // here could only come from this call.
    EXPECT_FLOAT_EQ(ui_print_money(nullptr, 1.0f), 0.0f);
    EXPECT_TRUE(rec.mQuads.empty());
}

}  // namespace
