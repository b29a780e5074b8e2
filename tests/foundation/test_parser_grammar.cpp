// Grammar of the data language: declarations, value syntax of each kind,
// statements and the reader's messages, as a table of snippets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/debug_mem.h"
#include "foundation/parser_internal.h"
#include "tests/foundation/test_parser_util.h"

namespace {

// Feeds snippets of the data language to the parser from memory and checks the variable tree, the
// reports and the bookkeeping left behind. A table holds the short cases; each gets a new scope,
// and its tree is compared as one line of text. Separate tests follow what a table can't show:
// line records, lifetimes across nested scopes, aliases between records, nesting limits and
// cut-off input. The last test stands outside the fixture and compares the allocated bytes before
// and after reading bad input.
struct GrammarCase {
    const char* mpText;
    const char* mpTree;     // top-level variables in file order
    const char* mpMessage;  // a text some report must hold; null: the read is clean
};

// A VECTOR is filled up with zeros to four values, and words or commas between its numbers are
// skipped. Making a record equal to another stores the final target, so C = B gives &A when B is
// already equal to A. A record opened again keeps its members and adds the new ones, with a
// report. Plain braces open no record, so what they hold lands at the top level. An extra closing
// brace ends the read: B after it is missing. Keywords are case-sensitive, so "if" is an unknown
// name.
const GrammarCase kGrammarCases[] = {
    // Declarations and the kinds' value syntax.
    {"INT Count = 5;\n", "INT Count=5", nullptr},
    {"FLOAT Speed = -1.25;", "FLOAT Speed=-1.25", nullptr},
    {"INT Count = 3.7;", "INT Count=3", nullptr},
    {"INT Count=5;INT Other=6;", "INT Count=5 | INT Other=6", nullptr},
    {"INT\n  Count\n  =\n  5\n  ;", "INT Count=5", nullptr},
    {"VECTOR Pos = 1 2;", "VECTOR Pos=(1,2,0,0)", nullptr},
    {"VECTOR Pos = 1 2 3 4;", "VECTOR Pos=(1,2,3,4)", nullptr},
    {"VECTOR Pos = 1 2 3 4 5;", "VECTOR Pos=(1,2,3,4)", "VECTOR can have no more than 4 values near '5'"},
    {"VECTOR Pos = 1;\n", "VECTOR Pos=(1,0,0,0)", "VECTOR can have no fewer than 2 values"},
    {"VECTOR Pos = 1 2", "VECTOR Pos=(1,2,0,0)", "unexpected end of file parsing VECTOR"},
    {"VECTOR Pos = 1, 2.5, x, -3;", "VECTOR Pos=(1,2.5,-3,0)", nullptr},
    {"STRING S = \"a // b  c\";", "STRING S=\"a // b  c\"", nullptr},
    {"STRING S = \"\";", "STRING S=\"\"", nullptr},
    {"STRING S = \"two\nlines\";", "STRING S=\"two\nlines\"", nullptr},
    {"STRING S = \"no end", "STRING S=<null>", "unexpected end of file"},
    {"STRING S = 5;", "STRING S=<null>", "illegal typecasting near '5'"},
    {"INT A = \"x\"; INT B = 2;", "INT A=2", "illegal typecasting"},
    {"NULL X;", "NULL X", "attempting to parse NULL type"},
    // Records.
    {"SHOT Shot { INT Count = 5; FLOAT F = 1.5; }", "SHOT Shot{INT Count=5;FLOAT F=1.5}", nullptr},
    {"SHOT { INT A = 1; }", "SHOT {INT A=1}", nullptr},
    {"SHOT S { SHOT T { INT A = 1; } INT B = 2; } INT C = 3;", "SHOT S{SHOT T{INT A=1};INT B=2} | INT C=3", nullptr},
    {"SHOT A { INT X = 1; } SHOT B = A;", "SHOT A{INT X=1} | SHOT B=&A", nullptr},
    {"SHOT A { INT X = 1; } SHOT B = A; SHOT C = B;", "SHOT A{INT X=1} | SHOT B=&A | SHOT C=&A", nullptr},
    {"SHOT B = Nope;", "SHOT B{}", "unknown identifier near 'Nope'"},
    {"SHOT A = A;", "SHOT A{}", "LIST made equal to itself"},
    {"SHOT C { } SHOT Y { Y = C; INT A = 1; }", "SHOT C{} | SHOT Y{INT A=1}", "LIST made equal inside its own block"},
    {"SHOT S { INT A = 1;", "SHOT S{INT A=1}", "unexpected end of file"},
    {"SHOT S { INT A = 1; } S { INT B = 2; }", "SHOT S{INT A=1;INT B=2}", "p_var->mpList == NULL"},
    {"SHOT A { A { INT X = 1; } INT Y = 2; }", "SHOT A{INT Y=2}", "LIST block opened inside itself"},
    {"SHOT S // note\n { INT A = 1; }", "SHOT S{INT A=1}", nullptr},
    {"SHOT S ; { INT A = 1; }", "SHOT S{INT A=1}", "unknown identifier near ';'"},
    // Statements.
    {"INT Count = 5; Count = 6;", "INT Count=6", nullptr},
    {"INT X = 1; SHOT S { INT X = 2; X = 3; }", "INT X=1 | SHOT S{INT X=3}", nullptr},
    {"Foo = 3;", "", "unknown identifier near 'Foo'"},
    {"5;", "", "unexected identifier near '5'"},
    {"INT 5 = 3;", "INT =3", "unknown identifier near '5'"},
    {"INT", "", "unexpected end of file"},
    {"@ INT A = 1; ;;", "INT A=1", nullptr},
    {"// INT X = 1;\nINT Y = 2; // trailing\n", "INT Y=2", nullptr},
    {"{ INT A = 1; } INT B = 2;", "INT A=1 | INT B=2", nullptr},
    {"}", "", "Parse error. Extra closing brace?"},
    {"INT A = 1;\n}\nINT B = 2;", "INT A=1", "Parse error. Extra closing brace?"},
    {"if (1 == 1) { INT A = 1; }", "INT A=1", "unknown identifier near 'if'"},
};

class ParserGrammar : public ParserFixture {};

TEST_F(ParserGrammar, SnippetsGiveTheirTreeAndMessage)
{
    for (const GrammarCase& c : kGrammarCases) {
        SCOPED_TRACE(c.mpText);
        // Each snippet needs a scope without the variables of the one before. The fixture's first
        // SetUp has already run, so the order is close, then open.
        TearDown();
        SetUp();
        mCapture.clear();
        read(c.mpText);
        EXPECT_EQ(tree(), c.mpTree);
        if (c.mpMessage == nullptr) {
            EXPECT_EQ(parser_error_count(), 0) << reports();
            // A clean read has to be silent as well: this also catches a report that does not
            // raise the error count.
            EXPECT_TRUE(mCapture.mTexts.empty()) << reports();
        } else {
            EXPECT_TRUE(mCapture.contains(c.mpMessage)) << reports();
            // The opposite check: each message in the table must also count as an error, so a
            // caller can rely on the count alone.
            EXPECT_GT(parser_error_count(), 0);
        }
    }
}

TEST_F(ParserGrammar, SyntaxErrorNamesFileLineAndToken)
{
    read("INT A = 1;\n\nFoo;\n");
    // Exactly one report, as the whole text is compared below. The line is 3 because the empty
    // line counts too.
    ASSERT_EQ(mCapture.mTexts.size(), 1u) << reports();
    EXPECT_EQ(mCapture.mTexts[0], "syntax error in data/test.og on line 3\nunknown identifier near 'Foo'\n");
}

TEST_F(ParserGrammar, StrayTokenInADeclarationIsReportedOnce)
{
    // The 5 stands where the name belongs. It is reported and skipped, and the declaration goes on
    // without a name, so the value 3 is still read and B is not disturbed.
    read("INT 5 = 3;\nINT B = 4;");
    EXPECT_EQ(mCapture.count("unknown identifier"), 1) << reports();
    EXPECT_EQ(tree(), "INT =3 | INT B=4");
}

TEST_F(ParserGrammar, VariablesRecordFileAndLine)
{
    read("INT A = 1;\nSTRING S = \"x\ny\";\n\nSHOT T\n{\n    INT B = 2;\n}\n");
    ParserVar* p_b = parser_var_list_find(parser_find_var("T")->mpList, "B");
    ASSERT_NE(p_b, nullptr);
    EXPECT_EQ(parser_find_var("A")->mLineNumber, 1);
    EXPECT_EQ(parser_find_var("S")->mLineNumber, 2);
    EXPECT_EQ(parser_find_var("T")->mLineNumber, 5);
    EXPECT_EQ(p_b->mLineNumber, 7);
    EXPECT_STREQ(p_b->mpFileInfo->mFilename, "data/test.og");
    // Every token was counted when the file ended: the line feeds of the text too.
    ParserFileInfo* p_file = parser_scope_current()->mpFileInfos;
    // Seven line feeds stand between statements and one inside the text value, which makes 8. The
    // two quotes are those around that value.
    EXPECT_EQ(p_file->mTokenCounts[PARSER_TOKEN_NEWLINE], 8);
    EXPECT_EQ(p_file->mTokenCounts[PARSER_TOKEN_QUOTE], 2);
}

TEST_F(ParserGrammar, LaterTopLevelDeclarationHidesEarlier)
{
    // Both variables exist in the scope; the search by name returns the one declared last.
    read("INT X = 1; INT X = 2;");
    EXPECT_EQ(parser_find_var("X")->mIntValue, 2);
    EXPECT_TRUE(parser_var_exists("X"));
    EXPECT_FALSE(parser_var_exists("Y"));
}

TEST_F(ParserGrammar, ScopePopDestroysEveryTopLevelVariable)
{
    std::string text;
    for (int i = 0; i < 10; i++) text += "SHOT S" + std::to_string(i) + " { INT A = " + std::to_string(i) + "; }\n";
    read(text);
    // Ten records with one member each give 10, not 20: only top-level variables are counted for
    // the scope, members belong to their record.
    EXPECT_EQ(parser_scope_current()->mVarsCreated, 10);
    parser_scope_pop();
    EXPECT_FALSE(mCapture.contains("Programmer assert!")) << reports();
}

TEST_F(ParserGrammar, InnerScopeSeesOuterVariables)
{
    read("INT X = 1;");
    parser_scope_push();
    read("SHOT S = X;", "data/inner.og");
    ParserVar* p_s = parser_find_var("S");
    ASSERT_NE(p_s, nullptr);
    // The name is looked up in the outer scope when the inner one does not have it. The inner
    // variable may point outwards, as the outer one lives longer.
    EXPECT_EQ(p_s->mpAlias, parser_find_var("X"));
    parser_scope_pop();
    EXPECT_EQ(parser_find_var("S"), nullptr);
    EXPECT_NE(parser_find_var("X"), nullptr);
}

TEST_F(ParserGrammar, OuterRecordReadFromAnInnerScopeKeepsItsFileRecords)
{
    read("SHOT Outer { INT A = 1; }", "data/outer.og");
    parser_scope_push();
    // B is declared while the inner scope is on top, but it belongs to Outer and outlives that
    // scope. The file record it points to has to stay as well.
    read("\nOuter { INT B = 2; }\nINT Inner = 3;\n", "data/inner.og");
    parser_scope_pop();
    ParserVar* p_b = parser_var_list_find(parser_find_var("Outer")->mpList, "B");
    ASSERT_NE(p_b, nullptr);
    mCapture.clear();
    parser_var_get_members(parser_find_var("Outer"));
    parser_var_report_unused(parser_find_var("Outer"));
    EXPECT_TRUE(mCapture.contains("unused var: INT: B\nin data/inner.og line 2\n")) << reports();
}

TEST_F(ParserGrammar, OuterRecordIsNeverMadeEqualToAnInnerVariable)
{
    read("SHOT Outer { } SHOT Keep { }");
    parser_scope_push();
    // Two statements would leave an outer record pointing at Inner, which the pop destroys: once
    // directly and once through the new member M. The last one points from the inner scope
    // outwards and is allowed.
    read("SHOT Inner { INT A = 1; } Outer = Inner; Keep { SHOT M = Inner; } SHOT Fine = Keep;", "data/inner.og");
    EXPECT_EQ(mCapture.count("LIST made equal to a variable of an inner scope"), 2) << reports();
    EXPECT_EQ(parser_find_var("Fine")->mpAlias, parser_find_var("Keep"));
    parser_scope_pop();
    EXPECT_EQ(parser_find_var("Outer")->mpAlias, nullptr);
    // M itself was created before its assignment was refused, so it stays in Keep as an empty
    // record.
    EXPECT_EQ(parser_write_text(parser_find_var("Keep")), "SHOT Keep\n{\n    SHOT M\n    {\n    }\n}\n");
}

// The block reached through an outer alias belongs to a member, not to a
// top-level record: what is declared in it lives as long as the outer tree.
TEST_F(ParserGrammar, MemberOfAnOuterRecordReachedThroughAnAliasIsNeverMadeEqualToAnInnerVariable)
{
    // Nothing is unknown, which leaves Door without members or a target. That lets the later
    // statement inside Top make it equal to Kid, a member and not a top-level record.
    read("SHOT Door = Nothing; SHOT Top { SHOT Kid { } Door = Kid; }");
    ASSERT_NE(parser_find_var("Door")->mpAlias, nullptr);
    // Drops the report about the unknown name, so the count below sees only the inner read.
    mCapture.clear();
    parser_scope_push();
    // Door leads to Kid, so Fresh is created inside Top's tree. Link would then point from there
    // to X, which goes with the inner scope, and has to be refused.
    read("SHOT X { INT A = 1; } Door { SHOT Fresh { SHOT Link = X; } }", "data/inner.og");
    EXPECT_EQ(mCapture.count("LIST made equal to a variable of an inner scope"), 1) << reports();
    parser_scope_pop();
    parser_var_set_used(parser_find_var("Top"));  // walks Link: nothing of the inner scope is reached
    EXPECT_EQ(parser_write_text(parser_find_var("Top")),
              "SHOT Top\n{\n    SHOT Kid\n    {\n        SHOT Fresh\n        {\n            SHOT Link\n"
              "            {\n            }\n        }\n    }\n}\n");
}

// An alias whose target was later made equal to a third record reads its
// block into that third record, which owns the new members.
TEST_F(ParserGrammar, BlockReadThroughAChainOfAliasesLandsInTheRecordAtItsEnd)
{
    // V is made equal to T while T has no target yet, so V keeps pointing at T. When T becomes
    // equal to U, the block of V has to follow two steps to reach U.
    read("SHOT U { } SHOT T = Nothing; SHOT V = T; T = U; V { INT A = 1; }");
    EXPECT_NE(parser_var_list_find(parser_find_var("U")->mpList, "A"), nullptr);
}

// Bad input: each gives its message and a usable partial tree, never a crash
// or a hang.
TEST_F(ParserGrammar, DeepListsAreBoundedAndStayUsable)
{
    std::string text;
    // 150 levels have to be more than PARSER_LIST_DEPTH_MAX, or no block would be refused.
    for (int i = 0; i < 150; i++) text += "SHOT L" + std::to_string(i) + " {\n";
    text += "INT Deep = 1;\n";
    for (int i = 0; i < 150; i++) text += "}\n";
    text += "INT After = 2;\n";
    read(text);
    EXPECT_TRUE(mCapture.contains("LIST blocks nested too deep")) << reports();
    // The reader kept every level it could open (the next one stays empty)
    // and read on behind the refused block.
    int depth = 0;
    // Each record here has the next one as its first member, so following mpList walks down the
    // levels. The record whose block was refused exists without members, which gives the limit
    // plus one.
    for (ParserVar* p_var = parser_find_var("L0"); p_var != nullptr; p_var = p_var->mpList) depth++;
    EXPECT_EQ(depth, PARSER_LIST_DEPTH_MAX + 1);
    EXPECT_NE(parser_find_var("After"), nullptr);
    // The braces of the refused blocks are skipped in pairs. If only the opening ones were, the
    // closing ones left over would end the read before After.
    EXPECT_FALSE(mCapture.contains("Extra closing brace")) << reports();
}

TEST_F(ParserGrammar, MillionsOfBracesAreOnlyCounted)
{
    // About a million plain braces on each side. A reader that called itself for each one would
    // run out of stack; B is found at the top level only if both sides are counted exactly.
    std::string text(1 << 20, '{');
    text += "INT A = 1;";
    text += std::string(1 << 20, '}');
    text += "INT B = 2;";
    read(text);
    EXPECT_EQ(tree(), "INT A=1 | INT B=2");
    EXPECT_EQ(parser_error_count(), 0);
}

TEST_F(ParserGrammar, TruncatedRecordsKeepWhatWasRead)
{
    const std::string full = "SHOT S {\n  INT A = 1;\n  STRING N = \"name\";\n  VECTOR P = 1 2 3;\n  SHOT T { FLOAT F = 2.5; }\n}\n";
    // Cuts the text at every byte, from empty to complete, so the end of the file falls once
    // inside each token, value and block.
    for (size_t cut = 0; cut <= full.size(); cut++) {
        TearDown();
        SetUp();
        read(full.substr(0, cut));
        ParserVar* p_s = parser_find_var("S");
        // The first six characters are "SHOT S", so from there on the name is complete and the
        // record must exist, even before its brace.
        if (cut >= 6) {
            EXPECT_NE(p_s, nullptr) << cut;
        }
        // However the read ended, no block and no file may still count as open, or the next read
        // would start inside them.
        EXPECT_EQ(parser_open_lists(), nullptr);
        EXPECT_EQ(parser_open_list_depth(), 0);
        EXPECT_EQ(parser_current_file(), nullptr);
    }
}

// Reading bad input and popping the scope gives back every byte the reader
// took (the reports stay silent here so that they allocate nothing).
TEST(ParserMemory, BadInputLeavesNothingAllocated)
{
    // Each input stops or fails while the reader holds something: an unfinished text in open
    // blocks, aliases set in turn, temporaries of a cut-off condition, values that are replaced or
    // refused, new type names, unpaired braces and missing files.
    const char* const kInputs[] = {
        "SHOT S { INT A = 1; SHOT T { STRING X = \"open",
        "SHOT A { INT X = 1; } SHOT B = A; B { INT Y = 2; } SHOT C = B; C = A;",
        "IF (\"a\" == \"a\") { IF (1.5 == 1) { } } ELSE { } IF (X == Y",
        "VECTOR V = 1 2 3 4 5 6; VECTOR W = ; STRING S = \"a\"; S = \"b\"; PATH P = \"../../x\"; P = \".bad\";",
        "TYPE R = FLOAT; TYPE N = NULL; NULL X; R Y = 1; SHOT S = S; SHOT Q { SHOT R = Q; Q { } }",
        "}}}}{{{{ INT A = 1;",
        "DIR = \"x/\"; INCLUDE = \"missing.og\"; SHOT S { INCLUDE = \"none.og\"; }",
    };
    DebugCallback p_previous = lib_debug_get_callback();
    lib_debug_set_callback(nullptr);
    // Each input in a first scope of its own: its pop frees the types too.
    auto read_alone = [](const char* p_input) {
        parser_scope_push();
        // A newly opened scope knows no SHOT type until it is registered; without this the records
        // in the inputs would not be read as records.
        parser_type_register_list("SHOT");
        parser_parse_buffer("data/bad.og", p_input, (int32_t)strlen(p_input));
        parser_scope_pop();
    };
    // One harmless read first, so that memory which is taken once and then kept is already part of
    // the starting figure.
    read_alone("INT Warm = 1;");
    size_t before = debug_mem_get_allocated_bytes();
    for (const char* p_input : kInputs) read_alone(p_input);
    // Measured before the callback is put back, so nothing that happens from then on can change
    // the figure. The callback in turn returns before the comparison, so a failure does not leave
    // later tests silent.
    size_t after = debug_mem_get_allocated_bytes();
    lib_debug_set_callback(p_previous);
    EXPECT_EQ(after, before);
}

}  // namespace
