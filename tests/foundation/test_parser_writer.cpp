// The writer: exact text of each kind, the size function, the double-quote
// replacement and read-write-read round trips.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/debug_mem.h"
#include "tests/foundation/test_parser_util.h"

namespace {

// Tests here get their variables in two ways: built by hand and destroyed by the test itself, or
// read from text with read() and looked up in the current scope. Both are then compared with the
// exact characters the writer gives.
class ParserWriter : public ParserFixture {
protected:
    // Reads text into a fresh scope and writes each top-level variable back.
    std::string reread(const std::string& text)
    {
        // TearDown comes first because gtest has already run SetUp for this test and will run
        // TearDown after it, so the pair stays balanced. Pointers into the old scope must not be
        // used after this call.
        TearDown();
        SetUp();
        read(text, "roundtrip.og");
        std::string out;
        std::vector<ParserVar*> vars;
        for (ParserVar* p_var = parser_scope_current()->mpVars; p_var != nullptr; p_var = p_var->mpNext) {
            vars.push_back(p_var);
        }
        // The list is written from its end to its head, which gives source order. Written
        // forwards, a text with two top-level variables would come back swapped and would not
        // equal its source.
        for (size_t i = vars.size(); i > 0; i--) out += parser_write_text(vars[i - 1]);
        return out;
    }
};

TEST_F(ParserWriter, RootListHoldingOneInt)
{
    ParserVar* p_root = parser_var_create(parser_type_find("SHOT"), "Shot");
    parser_var_add_member(p_root, parser_var_create_int("Count", 5));
    EXPECT_EQ(parser_write_text(p_root), "SHOT Shot\n{\n    INT Count = 5;\n}\n");
    // Destroying the root is enough, since the member added to it belongs to it from then on.
    parser_var_destroy(p_root);
}

TEST_F(ParserWriter, ExactTextOfEachKind)
{
    // The fourth component is set to 7 so that it would show if it were written. A VECTOR's text
    // has three numbers.
    Vec4 v = {1.0f, -2.5f, 3.0f, 7.0f};
    struct Case {
        ParserVar* mpVar;
        const char* mpText;
    };
    // Made as a STRING and then given the PATH type: the keyword in the text follows mpType, while
    // the value is quoted as for a string.
    ParserVar* p_path = parser_var_create_string("Tex", "data/t.png");
    p_path->mpType = parser_type_find("PATH");
    const Case kCases[] = {
        {parser_var_create_int("Count", -5), "INT Count = -5;\n"},
        {parser_var_create_float("Speed", 1.5f), "FLOAT Speed = 1.500000;\n"},
        {parser_var_create_float("Tiny", 0.1f), "FLOAT Tiny = 0.100000;\n"},
        {parser_var_create_vector("Pos", &v), "VECTOR Pos = 1.000000 -2.500000 3.000000;\n"},
        {parser_var_create_string("Name", "bar // x"), "STRING Name = \"bar // x\";\n"},
        {parser_var_create_string("Empty", ""), "STRING Empty = \"\";\n"},
        {p_path, "PATH Tex = \"data/t.png\";\n"},
        {parser_var_create_int("", 5), "INT  = 5;\n"},
        {parser_var_create(parser_type_find("SCENE"), "Empty"), "SCENE Empty\n{\n}\n"},
    };
    // Each row owns its variable, so the loop destroys it right after the comparison.
    for (const Case& c : kCases) {
        EXPECT_EQ(parser_write_text(c.mpVar), c.mpText);
        parser_var_destroy(c.mpVar);
    }
    // An empty name or an empty string is written as it stands, without a report.
    EXPECT_TRUE(mCapture.mTexts.empty()) << reports();
}

TEST_F(ParserWriter, NestedListsIndentByFourBlanks)
{
    ParserVar* p_root = parser_var_create(parser_type_find("SCENE"), "Bar");
    ParserVar* p_inner = parser_var_create(parser_type_find("SHOT"), "Inner");
    // The inner list is filled before it joins the root, so the indent has to come from the depth
    // at writing time: 4 blanks for SHOT Inner, 8 for its member.
    parser_var_add_member(p_inner, parser_var_create_string("Color", "red"));
    parser_var_add_member(p_root, parser_var_create_int("A", 1));
    parser_var_add_member(p_root, p_inner);
    EXPECT_EQ(parser_write_text(p_root),
              "SCENE Bar\n{\n    INT A = 1;\n    SHOT Inner\n    {\n        STRING Color = \"red\";\n    }\n}\n");
    parser_var_destroy(p_root);
}

TEST_F(ParserWriter, NullKindWritesItsHeadAndReports)
{
    ParserVar* p_var = parser_var_create(parser_type_find("NULL"), "X");
    // The text stops after the name, with no value, semicolon or line end.
    EXPECT_EQ(parser_write_text(p_var), "NULL X");
    EXPECT_TRUE(mCapture.contains("attempting to write invalid type"));
    parser_var_destroy(p_var);
}

TEST_F(ParserWriter, AliasIsWrittenWithItsTargetsMembers)
{
    read("SHOT A { INT X = 1; } SHOT B = A;");
    // The alias gives up its link in the text: B is written as a list of its own and can be read
    // back without A.
    EXPECT_EQ(parser_write_text(parser_find_var("B")), "SHOT B\n{\n    INT X = 1;\n}\n");
}

TEST_F(ParserWriter, DoubleQuotesBecomeSingleQuotes)
{
    ParserVar* p_root = parser_var_create(parser_type_find("SHOT"), "Shot");
    // A name from outside trying to end the text and add a statement.
    parser_var_add_member(p_root, parser_var_create_string("Player", "x\"; INCLUDE = \"evil.og"));
    std::string text = parser_write_text(p_root);
    // Both inner quotes are replaced one for one, so the length stays the same and the two outer
    // quotes are the only ones that delimit the value.
    EXPECT_EQ(text, "SHOT Shot\n{\n    STRING Player = \"x'; INCLUDE = 'evil.og\";\n}\n");
    EXPECT_TRUE(mCapture.contains("STRING Player: double quote written as a single quote")) << reports();
    parser_var_destroy(p_root);

    // Read back: one record, one text, nothing included.
    mCapture.clear();
    EXPECT_EQ(reread(text), text);
    EXPECT_EQ(tree(), "SHOT Shot{STRING Player=\"x'; INCLUDE = 'evil.og\"}");
    // Had INCLUDE been read as a statement, the parser would have looked for evil.og and reported
    // it.
    EXPECT_FALSE(mCapture.contains("file not found")) << reports();
    EXPECT_EQ(parser_error_count(), 0);
}

TEST_F(ParserWriter, SizeAlwaysEqualsTheWrittenCount)
{
    read("SCENE S { INT A = 1; FLOAT B = -1234567.5; VECTOR C = 1 2 3; STRING D = \"q\"; PATH E = \"x/y.png\";"
         " SHOT F { SHOT G { INT H = 2147483647; } } SHOT I = F; }");
    ParserVar* p_s = parser_find_var("S");
    std::string text = parser_write_text(p_s);  // checks size == written
    // The size counts the characters without a terminator.
    EXPECT_EQ(text.size(), (size_t)parser_var_write_size(p_s));
    EXPECT_NE(text.find("SHOT I\n    {\n        SHOT G\n"), std::string::npos) << text;
}

TEST_F(ParserWriter, TextBufferHoldsTheWrittenTextAndATerminator)
{
    read("SHOT S { INT A = 1; STRING B = \"two words\"; SHOT C { VECTOR D = 1 2 3; } }");
    ParserVar* p_s = parser_find_var("S");
    // An arbitrary start value, so that the check below proves the call has set it.
    uint32_t length = 12345;
    char* p_text = parser_var_write_text(p_s, &length);
    ASSERT_NE(p_text, nullptr);
    const std::string expected = parser_write_text(p_s);
    EXPECT_EQ(length, (uint32_t)expected.size());
    EXPECT_EQ(std::string(p_text), expected);  // stops at the terminator
    // The caller owns the buffer and frees it.
    MEM_FREE(p_text);
    EXPECT_EQ(parser_var_write_text(nullptr, &length), nullptr);
    EXPECT_EQ(length, (uint32_t)expected.size()) << "length untouched when nothing is made";
}

TEST_F(ParserWriter, ReadWriteReadGivesTheSameTree)
{
    const std::string source =
        "// a scene\n"
        "SCENE Bar\n{\n"
        "  VECTOR Pos = 1.5 -2 3.25;\n"
        "  FLOAT Scale = 0.5;\n"
        "  INT Count = -7;\n"
        "  STRING Title = \"The Bar // night\";\n"
        "  PATH Tex = \"textures/./wood.png\";\n"
        "  SHOT Puck { STRING Color = \"red\"; VECTOR Vel = 0 0.5; }\n"
        "  SHOT Copy = Puck;\n"
        "  SHOT { }\n"
        "  IF (Count == -7) { INT Chosen = 1; } ELSE { INT Chosen = 2; }\n"
        "}\n"
        "INT After = 3;\n";
    std::string first = reread(source);
    // Taken now, because the next reread throws this scope away.
    std::string first_tree = tree();
    EXPECT_EQ(parser_error_count(), 0) << reports();
    std::string second = reread(first);
    // One pass is enough to settle the text: comments and source layout are gone after the first
    // write.
    EXPECT_EQ(second, first);
    // The written text has no alias: the copy stands as its own members.
    std::string expected_tree = first_tree;
    size_t at = expected_tree.find("SHOT Copy=&Puck");
    ASSERT_NE(at, std::string::npos) << first_tree;
    // The expected tree is patched where the alias stood. Vel was given two numbers, 0 and 0.5,
    // and the other components read as 0.
    expected_tree.replace(at, strlen("SHOT Copy=&Puck"), "SHOT Copy{STRING Color=\"red\";VECTOR Vel=(0,0.5,0,0)}");
    EXPECT_EQ(tree(), expected_tree);
    EXPECT_EQ(parser_error_count(), 0) << reports();
    // The path keeps its "./", so the writer does not tidy paths.
    EXPECT_NE(first.find("PATH Tex = \"textures/./wood.png\";"), std::string::npos) << first;
}

TEST_F(ParserWriter, FloatTextRoundTripIsStable)
{
    // "%f" keeps six decimals; reading that text back and writing it again
    // gives the same characters, so saved files converge after one save.
    for (float value : {0.1f, 1.0f / 3.0f, -2.5e-7f, 123456.789f, 6.7056f, 1e10f}) {
        ParserVar* p_var = parser_var_create_float("F", value);
        std::string once = parser_write_text(p_var);
        parser_var_destroy(p_var);
        // For example 1/3 is written as 0.333333, and -2.5e-7 as -0.000000, whose sign must
        // survive the reading too.
        EXPECT_EQ(reread(once), once);
    }
}

TEST_F(ParserWriter, NumbersAreWrittenAsPrintfWritesThem)
{
    ParserVar* p_float = parser_var_create_float("F", 0.0f);
    ParserVar* p_int = parser_var_create_int("I", 0);
    // 0.0078125 lies exactly halfway between two six-decimal values, the largest float has 39
    // digits before the point, and -0.0 must keep its sign.
    const float kEdges[] = {0.0f, -0.0f, 0.5f, 0.0078125f, 1e-7f, 3.4028235e38f, -1.17549435e-38f, 2.5e-6f};
    uint32_t bits = 12345u;
    char expected[128];
    for (int i = 0; i < 200000; i++) {
        // Unsigned arithmetic wraps, so the fixed start gives the same bit patterns in every run.
        // They may also form infinities, NaNs and denormals.
        bits = bits * 1664525u + 1013904223u;
        float value;
        memcpy(&value, &bits, sizeof value);
        // The first eight rounds use the edge values for the float; the integer still takes the
        // generated bits.
        if (i < 8) value = kEdges[i];
        p_float->mFloatValue = value;
        snprintf(expected, sizeof expected, "FLOAT F = %f;\n", (double)value);
        ASSERT_EQ(parser_write_text(p_float), expected) << "bits " << bits;
        p_int->mIntValue = (int32_t)bits;
        snprintf(expected, sizeof expected, "INT I = %d;\n", (int32_t)bits);
        ASSERT_EQ(parser_write_text(p_int), expected);
    }
    parser_var_destroy(p_float);
    parser_var_destroy(p_int);
}

TEST_F(ParserWriter, AliasExpansionsAreBounded)
{
    // Each level holds two aliases of the level below: the written text would
    // double with every level.
    std::string text = "SHOT L0 { STRING Pad = \"" + std::string(200, 'p') + "\"; }\n";
    for (int i = 1; i <= 40; i++) {
        std::string below = "L" + std::to_string(i - 1);
        // L1 would write Pad twice, L2 four times and L40 2^40 times, far more than an int32_t
        // size can count.
        text += "SHOT L" + std::to_string(i) + " { SHOT A = " + below + "; SHOT B = " + below + "; }\n";
    }
    read(text);
    ParserVar* p_top = parser_find_var("L40");
    int32_t size = parser_var_write_size(p_top);
    EXPECT_GT(size, 0);
    EXPECT_LT(size, 64 * 1024 * 1024);
    // The size function and the writer must cut the expansion at the same point, or the size check
    // in this helper fails.
    std::string out = parser_write_text(p_top);
    EXPECT_TRUE(mCapture.contains("aliases expand to too much text")) << reports().substr(0, 500);
}

TEST_F(ParserWriter, AliasLoopsAreRefused)
{
    // T already reaches P through M when P is opened again, so A = T would close a loop over two
    // lists. R = Q is the direct case, hence two reports.
    read("SHOT P { } SHOT T { SHOT M = P; } P { SHOT A = T; } SHOT Q { SHOT R = Q; }");
    EXPECT_EQ(mCapture.count("LIST made equal to itself"), 2) << reports();
    // Every walk over the tree ends.
    parser_write_text(parser_find_var("P"));
    parser_write_text(parser_find_var("T"));
    parser_var_set_used(parser_find_var("P"));
    parser_var_report_unused(parser_find_var("T"));
}

}  // namespace
