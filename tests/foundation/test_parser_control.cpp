// Control statements of the data language: IF and ELSE (nested too), TYPE,
// DIR and INCLUDE with their path resolution, missing files and cycles.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "tests/foundation/test_parser_util.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs snippets and small files of the data language through the parser and compares the resulting
// variables, written as one line of text, and the captured reports. IF and ELSE are covered by a
// table whose cases each start from a new scope. The file tests write their input into a temporary
// folder first and then parse it by name, so that the folder of the file being read, DIR and
// INCLUDE together decide which path is opened. A refused statement is expected to leave a report,
// while what was read before it stays in the tree.
struct IfCase {
    const char* mpText;
    const char* mpTree;
    const char* mpMessage;  // null: clean
};

// In the trees " | " parts top-level variables and "&A" marks a record made equal to A. A
// condition with unlike types or an unknown name counts as false, so its ELSE block is read.
// Records compare by identity: B, made equal to A, matches it, while C with the same members does
// not. The result of an IF outlasts other statements, as with INT Z before the ELSE, but the first
// ELSE uses it up and a second one is reported. An ELSE in a brace block of its own does not see
// the IF outside.
const IfCase kIfCases[] = {
    {"IF ( 3 == 3 ) { INT A = 1; } ELSE { INT B = 2; }", "INT A=1", nullptr},
    {"IF ( 3 != 3 ) { INT A = 1; } ELSE { INT B = 2; }", "INT B=2", nullptr},
    {"IF ( 3 == 4 ) { INT A = 1; }", "", nullptr},
    {"ELSE { INT B = 2; } INT C = 3;", "INT C=3", "ELSE without IF"},
    {"INT X = 2; IF ( X == 2.0 ) { INT A = 1; } ELSE { INT B = 2; }", "INT X=2 | INT B=2", "comparing different types"},
    {"INT X = 2; IF (X == 2) { INT A = 1; }", "INT X=2 | INT A=1", nullptr},
    {"FLOAT F = 1.5; IF (F == 1.5) { INT A = 1; }", "FLOAT F=1.5 | INT A=1", nullptr},
    {"IF (\"a b\" == \"a b\") { INT A = 1; } ELSE { INT B = 2; }", "INT A=1", nullptr},
    {"STRING S = \"x\"; IF (S != \"y\") { INT A = 1; }", "STRING S=\"x\" | INT A=1", nullptr},
    {"VECTOR V = 1 2 3; VECTOR W = 1 2 3; IF (V == W) { INT A = 1; }",
     "VECTOR V=(1,2,3,0) | VECTOR W=(1,2,3,0) | INT A=1", nullptr},
    {"SHOT A { INT X = 1; } SHOT B = A; SHOT C { INT X = 1; } IF (A == B) { INT E = 1; } IF (A == C) { INT F = 1; }",
     "SHOT A{INT X=1} | SHOT B=&A | SHOT C{INT X=1} | INT E=1", nullptr},
    {"IF (Nope == 1) { INT A = 1; } ELSE { INT B = 2; }", "INT B=2", "unknown identifier near 'Nope'"},
    {"IF (1 = 1) { INT A = 1; }", "INT A=1", "= is not a valid comparison operator"},
    {"IF (1 ! 2) { INT A = 1; } ELSE { INT B = 2; }", "INT B=2", "! is not a valid comparision operator"},
    {"IF (1 == 2) { INT A = 1; } INT Z = 0; ELSE { INT B = 2; }", "INT Z=0 | INT B=2", nullptr},
    {"IF (1 == 2) { } ELSE { INT B = 2; } ELSE { INT C = 3; }", "INT B=2", "ELSE without IF"},
    {"IF (1 == 2) { SHOT S { INT A = 1; } } INT B = 2;", "INT B=2", nullptr},
    {"IF (1 == 2) { // } comment\n INT A = 1; } INT B = 2;", "INT B=2", nullptr},
    // A closing brace inside a text does not end a skipped block.
    {"IF (1 == 2) { STRING S = \"}\"; } INT A = 1;", "INT A=1", nullptr},
    {"IF (1 == 1) { } ELSE { STRING S = \"{ }}\"; } INT A = 1;", "INT A=1", nullptr},
    // Inside a record the block's declarations become members.
    {"SHOT S { IF (1 == 1) { INT A = 1; } ELSE { INT B = 2; } INT C = 3; }", "SHOT S{INT A=1;INT C=3}", nullptr},
    // A nested IF inside a true block never decides the outer ELSE.
    {"IF (1 == 1) { IF (1 == 2) { INT A = 1; } } ELSE { INT B = 2; }", "", nullptr},
    {"IF (1 == 1) { IF (1 == 2) { INT A = 1; } ELSE { INT C = 3; } } ELSE { INT B = 2; }", "INT C=3", nullptr},
    {"IF (1 == 2) { IF (1 == 1) { INT A = 1; } ELSE { INT X = 9; } } ELSE { INT B = 2; }", "INT B=2", nullptr},
    {"IF (1 == 1) { IF (2 == 2) { IF (3 == 4) { INT A = 1; } ELSE { INT D = 4; } } ELSE { INT E = 5; } } ELSE { INT B = 2; }",
     "INT D=4", nullptr},
    {"IF (1 == 1) { INT A = 1; } { ELSE { INT B = 2; } }", "INT A=1", "ELSE without IF"},
    {"IF (1 == 1", "", "unexpected end of file"},
    {"IF", "", "unexpected end of file"},
};

class ParserControl : public ParserFixture {};

TEST_F(ParserControl, IfAndElseTable)
{
    for (const IfCase& c : kIfCases) {
        SCOPED_TRACE(c.mpText);
        // gtest has already called SetUp once for the whole test, so each round closes the scope
        // in use before it opens another. Without this, variables of earlier snippets would show
        // up in the tree and be found by name.
        TearDown();
        SetUp();
        // Reports of the previous snippet must go, or a message expected here could be matched by
        // an old one.
        mCapture.clear();
        read(c.mpText);
        EXPECT_EQ(tree(), c.mpTree);
        if (c.mpMessage == nullptr) {
            EXPECT_EQ(parser_error_count(), 0) << reports();
        } else {
            EXPECT_TRUE(mCapture.contains(c.mpMessage)) << reports();
        }
    }
}

TEST_F(ParserControl, IfTemporariesAreFreed)
{
    // Literals in a condition become temporary variables while they are compared. The second IF
    // mixes a FLOAT and an INT, so the clean-up is also run for a comparison of unlike types.
    read("IF (\"abc\" == \"abc\") { INT A = 1; } IF (1.5 != 2) { }");
    // Only A belongs to the scope; the temporaries went with their comparison.
    EXPECT_EQ(parser_scope_current()->mVarsCreated, 1);
    EXPECT_EQ(parser_find_var("l_temp"), nullptr);
}

TEST_F(ParserControl, TypeRegistersAnotherNameForAKind)
{
    // The new name keeps the kind of the old one: REAL values are read as FLOAT and RECORD opens a
    // block like SHOT, yet the tree shows each variable under the name it was declared with.
    read("TYPE REAL = FLOAT; REAL R = 1.5; TYPE RECORD = SHOT; RECORD Q { REAL X = 2; }");
    EXPECT_EQ(tree(), "REAL R=1.5 | RECORD Q{REAL X=2}");
    EXPECT_EQ(parser_error_count(), 0) << reports();
    ASSERT_NE(parser_type_find("REAL"), nullptr);
    EXPECT_EQ(parser_type_find("REAL")->mType, PARSER_TYPE_FLOAT);
    // Getters match the registered type name, so REAL is no FLOAT to them.
    float value = -1.0f;
    EXPECT_EQ(parser_var_get_float(&value, parser_find_var("Q"), "X"), 0);
    EXPECT_EQ(value, -1.0f);
}

TEST_F(ParserControl, TypeOfUnknownOrNullRegistersNothing)
{
    // Three refusals in one read: an unknown source type, the NULL kind, and a name that is taken
    // already. Each statement is dropped by itself and the next one is still looked at.
    read("TYPE X = NOPE; TYPE N = NULL; TYPE INT = FLOAT;");
    EXPECT_TRUE(mCapture.contains("unknown identifier near 'NOPE'")) << reports();
    EXPECT_TRUE(mCapture.contains("type > PARSER_TYPE_NULL")) << reports();
    EXPECT_FALSE(parser_type_exists("X"));
    EXPECT_FALSE(parser_type_exists("N"));
    EXPECT_EQ(parser_type_find("INT")->mType, PARSER_TYPE_INT);  // first registration holds
}

// Files on disk, in a temporary folder.
class ParserFiles : public ParserFixture {
protected:
    // As a member the folder exists before SetUp and goes only after TearDown, so the files are
    // there for the whole test.
    TempDirScope mDir{"parserfiles"};

    // Writes one input file and makes the folders on its way. The assertion leaves only this
    // function, not the calling test, which then goes on without the file.
    static void put(const std::string& name, const std::string& text)
    {
        std::string dir;
        for (size_t i = 0; i < name.size(); i++) {
            // Makes each parent in turn: for data/scenes/main.og first data, then data/scenes. The
            // result is not looked at, because a folder made by an earlier call fails here with no
            // harm; a folder that is really missing shows up when the file is opened.
            if (name[i] == '/') mkdir(name.substr(0, i).c_str(), 0755);
        }
        // Binary mode writes the bytes as given, so line feeds and with them the expected line
        // numbers stay the same on any platform.
        FILE* p_file = fopen(name.c_str(), "wb");
        ASSERT_NE(p_file, nullptr) << name;
        fwrite(text.data(), 1, text.size(), p_file);
        fclose(p_file);
    }
};

TEST_F(ParserFiles, IncludeReadsRelativeToTheIncludingFile)
{
    put("data/scenes/main.og", "INCLUDE = \"parts/a.og\";\nINT M = 1;\n");
    put("data/scenes/parts/a.og", "INT A = 1;\n");
    parser_parse_file("data/scenes/main.og");
    // A comes before M because an included file is read at the place of its INCLUDE, not after the
    // including file.
    EXPECT_EQ(tree(), "INT A=1 | INT M=1");
    EXPECT_EQ(parser_error_count(), 0) << reports();
    ParserVar* p_a = parser_find_var("A");
    EXPECT_STREQ(p_a->mpFileInfo->mFilename, "data/scenes/parts/a.og");
    EXPECT_STREQ(p_a->mpFileInfo->mDir, "data/scenes/parts/");
    EXPECT_EQ(parser_find_var("M")->mLineNumber, 2);
}

TEST_F(ParserFiles, DirMovesTheBaseOfIncludesAndPaths)
{
    // DIR counts from the statement on. Before still resolves against data/scenes/, then
    // "../common/" turns the base into data/common/, where c.og is found, and "../textures/c.png"
    // leads from there to data/textures/c.png.
    put("data/scenes/main.og",
        "PATH Before = \"tex/a.png\";\n"
        "DIR = \"../common/\";\n"
        "INCLUDE = \"c.og\";\n"
        "PATH After = \"b.png\";\n"
        "PATH Up = \"../textures/c.png\";\n");
    put("data/common/c.og", "PATH Inside = \"x.png\";\n");
    parser_parse_file("data/scenes/main.og");
    EXPECT_EQ(tree(),
              "PATH Before=\"data/scenes/tex/a.png\" | PATH Inside=\"data/common/x.png\" | "
              "PATH After=\"data/common/b.png\" | PATH Up=\"data/textures/c.png\"");
    EXPECT_EQ(parser_error_count(), 0) << reports();
}

TEST_F(ParserFiles, PathValuesAreJoinedAndCanonical)
{
    // The folder data/scenes/ is put in front and the result is tidied: "." and doubled slashes
    // vanish, backslashes become slashes, and ".." takes away one folder. D removes both scenes
    // and data and ends as plain top.og.
    put("data/scenes/x.og",
        "PATH A = \"../textures/a.png\";\n"
        "PATH B = \"./models//m.dts\";\n"
        "PATH C = \"sub\\deep\\t.png\";\n"
        "PATH D = \"../../top.og\";\n");
    parser_parse_file("data/scenes/x.og");
    EXPECT_EQ(tree(),
              "PATH A=\"data/textures/a.png\" | PATH B=\"data/scenes/models/m.dts\" | "
              "PATH C=\"data/scenes/sub/deep/t.png\" | PATH D=\"top.og\"");
}

TEST_F(ParserFiles, IncludeInsideARecordAddsMembers)
{
    put("data/main.og", "SHOT S { INT A = 1; INCLUDE = \"more.og\"; INT C = 3; }\n");
    put("data/more.og", "INT B = 2;\nSHOT Inner { FLOAT F = 1.5; }\n");
    parser_parse_file("data/main.og");
    // B and Inner stand between A and C, so the included file adds to the record that is open at
    // the INCLUDE and the record goes on after it.
    EXPECT_EQ(tree(), "SHOT S{INT A=1;INT B=2;SHOT Inner{FLOAT F=1.5};INT C=3}");
    EXPECT_EQ(parser_error_count(), 0) << reports();
}

TEST_F(ParserFiles, MissingFilesAreLoggedAndReadingGoesOn)
{
    put("data/scenes/main.og", "INT A = 1;\nINCLUDE = \"missing.og\";\nINT B = 2;\n");
    parser_parse_file("data/scenes/main.og");
    // Also tries a missing file named by the caller itself; it gives the same message as one named
    // by an INCLUDE.
    parser_parse_file("data/none.og");
    EXPECT_EQ(tree(), "INT A=1 | INT B=2");
    EXPECT_TRUE(mCapture.contains("file not found: data/scenes/missing.og\n")) << reports();
    EXPECT_TRUE(mCapture.contains("file not found: data/none.og\n")) << reports();
}

TEST_F(ParserFiles, EmptyFileIsNotParsed)
{
    put("data/empty.og", "");
    parser_parse_file("data/empty.og");
    EXPECT_EQ(tree(), "");
    // Unlike a missing file, an empty one is passed over without any report.
    EXPECT_TRUE(mCapture.mTexts.empty()) << reports();
}

TEST_F(ParserFiles, IncludeCyclesAreRefused)
{
    put("data/a.og", "INT A = 1;\nINCLUDE = \"b.og\";\n");
    // "./b.og" names the file that is being read, only spelled in another way. It is caught
    // because the check sees the tidied path data/b.og.
    put("data/b.og", "INT B = 2;\nINCLUDE = \"a.og\";\nINCLUDE = \"./b.og\";\n");
    put("data/self.og", "INT S = 3;\n\nINCLUDE = \"self.og\";\n");
    parser_parse_file("data/a.og");
    parser_parse_file("data/self.og");
    EXPECT_EQ(tree(), "INT A=1 | INT B=2 | INT S=3");
    EXPECT_EQ(mCapture.count("INCLUDE cycle: data/a.og is already being read"), 1) << reports();
    EXPECT_EQ(mCapture.count("INCLUDE cycle: data/b.og is already being read"), 1) << reports();
    EXPECT_EQ(mCapture.count("INCLUDE cycle: data/self.og is already being read\nin data/self.og line 3\n"), 1)
        << reports();
}

TEST_F(ParserFiles, SameFileTwiceWithoutACycleIsRead)
{
    // Only files still being read are refused. The first x.og is finished when the second INCLUDE
    // comes, so it is read again and gives a second X.
    put("data/main.og", "INCLUDE = \"x.og\";\nINCLUDE = \"x.og\";\n");
    put("data/x.og", "INT X = 1;\n");
    parser_parse_file("data/main.og");
    EXPECT_EQ(tree(), "INT X=1 | INT X=1");
    EXPECT_EQ(parser_error_count(), 0) << reports();
}

TEST_F(ParserFiles, LongIncludeChainsAreBounded)
{
    // c0 is the first open file, so c with number PARSER_FILE_DEPTH_MAX would be one too many and
    // is refused. The eight extra files make sure the chain stops at the limit and not at a
    // missing file.
    const int kFiles = PARSER_FILE_DEPTH_MAX + 8;
    for (int i = 0; i < kFiles; i++) {
        put("data/c" + std::to_string(i) + ".og",
            "INT V" + std::to_string(i) + " = 1;\nINCLUDE = \"c" + std::to_string(i + 1) + ".og\";\n");
    }
    parser_parse_file("data/c0.og");
    EXPECT_TRUE(mCapture.contains("INCLUDE nested too deep: data/c" + std::to_string(PARSER_FILE_DEPTH_MAX) + ".og"))
        << reports();
    EXPECT_NE(parser_find_var("V0"), nullptr);
    EXPECT_NE(parser_find_var(("V" + std::to_string(PARSER_FILE_DEPTH_MAX - 1)).c_str()), nullptr);
    // The refused file adds nothing: the last variable read is the one numbered
    // PARSER_FILE_DEPTH_MAX - 1.
    EXPECT_EQ(parser_find_var(("V" + std::to_string(PARSER_FILE_DEPTH_MAX)).c_str()), nullptr);
}

TEST_F(ParserFiles, OverlongControlTextsAreRefused)
{
    std::string long_name(130, 'n');
    // Both statements are refused one after the other, hence the count of 2, and neither keeps the
    // reader from the declaration behind them.
    put("data/main.og", "INCLUDE = \"" + long_name + "\";\nDIR = \"" + long_name + "\";\nINT After = 1;\n");
    parser_parse_file("data/main.og");
    EXPECT_EQ(mCapture.count("filename too long"), 2) << reports();
    EXPECT_EQ(tree(), "INT After=1");
}

TEST_F(ParserFiles, ErrorsInIncludedFilesNameThatFile)
{
    put("data/main.og", "INT A = 1;\nINCLUDE = \"bad.og\";\nFoo;\n");
    put("data/bad.og", "\n\nBar;\n}\nINT Lost = 1;\n");
    parser_parse_file("data/main.og");
    EXPECT_TRUE(mCapture.contains("syntax error in data/bad.og on line 3\nunknown identifier near 'Bar'")) << reports();
    EXPECT_TRUE(mCapture.contains("syntax error in data/bad.og on line 4\nParse error. Extra closing brace?"))
        << reports();
    EXPECT_TRUE(mCapture.contains("syntax error in data/main.og on line 3\nunknown identifier near 'Foo'")) << reports();
    EXPECT_EQ(parser_find_var("Lost"), nullptr);
}

}  // namespace
