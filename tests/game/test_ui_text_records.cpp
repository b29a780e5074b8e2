// The FONT and TEXT_ELEMENT records: font names, colour, justification, the
// position members in their order, warnings for what is missing, the text
// element's text printed as text, and the element lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/parser.h"
#include "game/ui/font_def.h"
#include "game/ui/text_element.h"
#include "game/ui/ui.h"
#include "graphics/2d/fonts.h"
#include "tests/support/draw2d_recorder.h"
#include "tests/support/report_capture.h"

// Record text goes through the real parser and is then read by font_def_parse or
// text_element_init, and the tests compare the resulting fields and the warnings. The font table
// and the parser's scope are shared state, so SetUp installs the table, opens a scope and
// registers the element type before anything is parsed, and TearDown undoes the scope and the
// table. read() parses a whole text and looks up one variable; font() builds on it by wrapping
// bare members in a FONT record. Tests that check warnings create their ReportCapture before the
// reading step.
class TextRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The real table (font pictures are not needed to read records).
        fonts_set_defs(ui_font_defs(), FNT_NUM_FONTS);
        parser_scope_push();
        text_element_register();
    }
    void TearDown() override
    {
        parser_scope_pop();
        // Also removes the one-entry table that a test may have put in place of the real one.
        fonts_set_defs(nullptr, 0);
    }
    ParserVar* read(const std::string& text, const char* p_name)
    {
        parser_parse_buffer("test.og", text.c_str(), (int32_t)text.size());
        return parser_find_var(p_name);
    }
    // A FONT record with these members, parsed into a context.
    TextContext font(const std::string& members)
    {
        ParserVar* p_var = read("FONT F {\n" + members + "\n}\n", "F");
        // EXPECT and not ASSERT, because the fatal form cannot be used in a function that returns
        // a value.
        EXPECT_NE(p_var, nullptr);
        TextContext ctx;
        // Filled with a junk pattern first, so a field that font_def_parse forgets to set shows up
        // instead of passing as a lucky zero.
        memset(&ctx, 0x55, sizeof ctx);
        font_def_parse(&ctx, p_var);
        return ctx;
    }
};

TEST_F(TextRecordTest, FontNamesAreFoundInAnyCase)
{
    struct { const char* mpName; int mIndex; } cases[] = {
        { "FIXEDSYS12", 0 }, { "FIXEDSYS8", 1 }, { "fixedsys8", 1 }, { "Verdana14", 2 }, { "ARIAL24", 3 },
        { "arial48", 4 }, { "CENTURY20", 5 }, { "KOZUKA12", 6 }, { "KOZUKA17", 7 }, { "kozuka24", 8 },
        { "KOZUKA28", 9 }, { "KOZUKA57", 10 }, { "CURRENCY", 11 },
        // Fonts 12 and 13 have no name; a name made from a file selects font 0.
        { "IN_GAME_OVERLAY_NUMBERS28", 0 }, { "MY_KOZUKA24", 0 }, { "kozuka", 0 }, { "", 0 },
    };
    // An unknown name gives 0, the same index as FIXEDSYS12, so the result alone does not tell the
    // two apart. The whole name must match: neither "MY_KOZUKA24" nor "kozuka" finds a KOZUKA
    // font.
    for (const auto& c : cases) EXPECT_EQ(font_index_from_name(c.mpName), c.mIndex) << c.mpName;
}

TEST_F(TextRecordTest, TheFontTableMustHoldFourteenFonts)
{
    // Static because the table stays installed until TearDown, after the locals of the test body
    // are gone.
    static const FontDef one[1] = { { "data/fonts/x.png", nullptr, 0, 16, 0, 0, 0, 0, 8 } };
    fonts_set_defs(one, 1);
    ReportCapture capture;
    // The lookup goes by name and still gives 8, although the installed table has a single entry;
    // the wrong count is only reported.
    EXPECT_EQ(font_index_from_name("KOZUKA24"), 8);
    EXPECT_TRUE(capture.contains("gFontCount == FNT_NUM_FONTS"));
}

TEST_F(TextRecordTest, OnlyAFontNameGivesWhiteLeftAtTheHalfPixelAndAWarning)
{
    ReportCapture capture;
    TextContext ctx = font("STRING Font = \"kozuka24\";");
    EXPECT_EQ(ctx.mFont, 8);
    EXPECT_EQ(ctx.mColor, 0xFFFFFFFFu);
    EXPECT_EQ(ctx.mAlignment, FONT_ALIGN_LEFT);
    // The missing position counts as 0, and the half pixel is added to it as to any other
    // coordinate.
    EXPECT_FLOAT_EQ(ctx.mX, 0.5f);
    EXPECT_FLOAT_EQ(ctx.mY, 0.5f);
    EXPECT_FLOAT_EQ(ctx.mXScale, 1.0f);
    EXPECT_TRUE(capture.contains("FONT should have a Pos"));
    EXPECT_FALSE(capture.contains("FONT needs to specify STRING Font"));
}

TEST_F(TextRecordTest, WithoutAFontNameTheWarningNamesIt)
{
    ReportCapture capture;
    TextContext ctx = font("VECTOR Pos = 1 2 0;");
    EXPECT_EQ(ctx.mFont, 0);
    EXPECT_TRUE(capture.contains("FONT needs to specify STRING Font"));
    EXPECT_FALSE(capture.contains("FONT should have a Pos"));
}

TEST_F(TextRecordTest, ColourIsHexadecimalAndJustifyAnyCase)
{
    struct { const char* mpColor; uint32_t mValue; } colours[] = {
        { "FF000080", 0xFF000080u }, { "0x00ff00ff", 0x00FF00FFu }, { "blue", 0xBu }, { "zz", 0u },
    };
    // Digits are read up to the first character that is not hexadecimal: "blue" gives 0xB because
    // the l stops it, and "zz" gives 0, not the white used when Color is absent.
    for (const auto& c : colours) {
        TextContext ctx = font(std::string("STRING Font = \"KOZUKA12\"; STRING Color = \"") + c.mpColor +
                               "\"; STRING Justify = \"center\"; VECTOR Pos = 0 0 0;");
        EXPECT_EQ(ctx.mColor, c.mValue) << c.mpColor;
        EXPECT_EQ(ctx.mAlignment, FONT_ALIGN_CENTER);
    }
    TextContext ctx = font("STRING Font = \"KOZUKA12\"; STRING Justify = \"Sideways\"; VECTOR Pos = 0 0 0;");
    EXPECT_EQ(ctx.mAlignment, FONT_ALIGN_LEFT);
}

// One row of position members with the coordinates expected from them, half pixel included. mpName
// becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. mbWarns is set where one axis is left without a position.
struct PosCase {
    const char* mpName;
    const char* mpMembers;
    float mX, mY, mZ;
    bool mbWarns;
};

class FontPositionTest : public TextRecordTest, public ::testing::WithParamInterface<PosCase> {};

TEST_P(FontPositionTest, PositionMembersApplyInOrderAndLaterOnesWin)
{
    ReportCapture capture;
    TextContext ctx = font(std::string("STRING Font = \"KOZUKA24\";\n") + GetParam().mpMembers);
    EXPECT_FLOAT_EQ(ctx.mX, GetParam().mX);
    EXPECT_FLOAT_EQ(ctx.mY, GetParam().mY);
    EXPECT_FLOAT_EQ(ctx.mZ, GetParam().mZ);
    // The start of the line must follow the final x, not one set by an earlier member that was
    // then overridden.
    EXPECT_FLOAT_EQ(ctx.mLineStart, GetParam().mX);
    EXPECT_EQ(capture.contains("FONT should have a Pos"), GetParam().mbWarns);
}

// The order is the reader's own and not that of the text: FromLeft written after PosX still loses
// to it. Offsets count from a 640 by 480 screen, plus the half pixel: FromRight -100 gives 640 -
// 100 + 0.5 = 540.5, FromTop -40 gives 440.5, and FromCenter 0 -100 gives 320.5 and 140.5. A
// member for one axis leaves the other alone, so FromCenterX 5 over Pos 1 2 0 gives 325.5 and 2.5.
INSTANTIATE_TEST_SUITE_P(
    Members, FontPositionTest,
    ::testing::Values(
        PosCase{ "pos", "VECTOR Pos = 10 20 3;", 10.5f, 20.5f, 3.0f, false },
        PosCase{ "from_right_wins", "INT PosX = 10; INT FromRight = -100; INT PosY = 5;", 540.5f, 5.5f, 0, false },
        PosCase{ "posx_before_fromleft", "INT PosX = 10; INT FromLeft = 70; INT PosY = 5;", 10.5f, 5.5f, 0, false },
        PosCase{ "fromleft_alone", "INT FromLeft = 70; INT FromBottom = 30;", 70.5f, 30.5f, 0, false },
        PosCase{ "float_from_bottom", "FLOAT FromBottom = 12.5;", 0.5f, 13.0f, 0, true },
        PosCase{ "float_after_int", "INT PosX = 10; FLOAT PosX = 20.25; INT PosY = 1;", 20.75f, 1.5f, 0, false },
        PosCase{ "from_top", "INT PosX = 1; FLOAT FromTop = -40;", 1.5f, 440.5f, 0, false },
        PosCase{ "from_center", "VECTOR FromCenter = 0 -100 0;", 320.5f, 140.5f, 0, false },
        PosCase{ "center_axes", "INT FromCenterX = -20; FLOAT FromCenterY = 10;", 300.5f, 250.5f, 0, false },
        PosCase{ "center_over_pos", "VECTOR Pos = 1 2 0; INT FromCenterX = 5;", 325.5f, 2.5f, 0, false },
        PosCase{ "x_only", "INT PosX = 7;", 7.5f, 0.5f, 0, true }),
    [](const ::testing::TestParamInfo<PosCase>& info) { return info.param.mpName; });

TEST_F(TextRecordTest, ATextElementReadsItsFontAndTextAndReportsUnusedMembers)
{
    ParserVar* p_var = read("TEXT_ELEMENT T {\n FONT Look { STRING Font = \"KOZUKA17\"; VECTOR Pos = 100 200 0; }\n"
                            " STRING Text = \"Score 100% real\";\n INT Extra = 3;\n}\n",
                            "T");
    ASSERT_NE(p_var, nullptr);
    ReportCapture capture;
    TextElement element;
    // The junk pattern shows that init clears the element itself, the mpNext link included.
    memset(&element, 0x33, sizeof element);
    text_element_init(&element, p_var);
    EXPECT_EQ(element.mContext.mFont, 7);
    EXPECT_FLOAT_EQ(element.mContext.mX, 100.5f);
    EXPECT_EQ(element.mpNext, nullptr);
    EXPECT_STREQ(element.mText, "Score 100% real");
    EXPECT_TRUE(capture.contains("Extra"));  // never read: reported
}

TEST_F(TextRecordTest, ATextElementWithoutFontOrTextWarnsAndStaysCleared)
{
    ParserVar* p_var = read("TEXT_ELEMENT T {\n INT Nothing = 1;\n}\n", "T");
    ASSERT_NE(p_var, nullptr);
    ReportCapture capture;
    TextElement element;
    memset(&element, 0x33, sizeof element);
    text_element_init(&element, p_var);
    EXPECT_TRUE(capture.contains("TEXT_ELEMENT requires FONT member"));
    EXPECT_TRUE(capture.contains("TEXT_ELEMENT requires STRING Text member"));
    EXPECT_EQ(element.mText[0], '\0');
    EXPECT_EQ(element.mContext.mFont, 0);
    // 0.0 and not 0.5: without a FONT member no position is applied, so the context keeps the
    // cleared values.
    EXPECT_FLOAT_EQ(element.mContext.mX, 0.0f);
}

TEST_F(TextRecordTest, ALongTextIsCutToTheField)
{
    std::string text(400, 'w');
    ParserVar* p_var = read("TEXT_ELEMENT T {\n FONT F { STRING Font = \"KOZUKA17\"; VECTOR Pos = 0 0 0; }\n"
                            " STRING Text = \"" + text + "\";\n}\n",
                            "T");
    ReportCapture capture;
    TextElement element;
    text_element_init(&element, p_var);
    // 400 characters are cut to 255, which leaves room for the terminator in a 256 byte field.
    EXPECT_EQ(strlen(element.mText), 255u);
}

TEST_F(TextRecordTest, DrawingPrintsThePercentSignItselfAndKeepsThePlace)
{
    TextElement element;
    memset(&element, 0, sizeof element);
    font_set_position(&element.mContext, 50.0f, 60.0f, 0.0f);
    // Used as a format, this text would ask for arguments that nobody passes; printed as text it
    // is six characters, one quad each.
    strcpy(element.mText, "%s%d%%");
    Draw2dRecorder rec;
    text_element_draw(&element);
    EXPECT_EQ(rec.mQuads.size(), 6u);  // six characters as written, none formatted
    // Drawing must not leave the element's own position moved along the text, or the second draw
    // below would start where the first one ended.
    EXPECT_FLOAT_EQ(element.mContext.mX, 50.5f);
    EXPECT_FLOAT_EQ(element.mContext.mY, 60.5f);
    rec.clear();
    text_element_draw(&element);
    EXPECT_EQ(rec.mQuads.size(), 6u);
}

TEST_F(TextRecordTest, ListsHoldNewestFirstAndFreeEverything)
{
    TextElement* p_head = nullptr;
    TextElement* p_a = text_element_alloc();
    TextElement* p_b = text_element_alloc();
    ASSERT_NE(p_a, nullptr);
    text_element_list_push(&p_head, p_a);
    text_element_list_push(&p_head, p_b);
    EXPECT_EQ(p_head, p_b);
    EXPECT_EQ(p_b->mpNext, p_a);
    EXPECT_EQ(text_element_list_pop(&p_head), p_b);
    // The popped element is unlinked, so it can be pushed again without dragging along the rest of
    // its old list.
    EXPECT_EQ(p_b->mpNext, nullptr);
    text_element_list_push(&p_head, p_b);
    // Frees both elements and clears the head, so p_a and p_b must not be used after this.
    text_element_list_free(&p_head);
    EXPECT_EQ(p_head, nullptr);
    EXPECT_EQ(text_element_list_pop(&p_head), nullptr);
    ReportCapture capture;
    // A null address of the head is reported; a null head, as in the pop above, is just an empty
    // list.
    text_element_list_free(nullptr);
    EXPECT_TRUE(capture.contains("p_head != NULL"));
}
