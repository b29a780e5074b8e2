// Types, variables, searches, typed getters, read marks and the report of
// variables never read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/foundation/test_parser_util.h"

namespace {

// Checks how types are registered, how variables are created, linked, found and destroyed, and how
// the typed getters copy values and leave read marks. Most tests pass a snippet to read, which
// adds its variables to the current scope, then look them up and inspect values, marks and
// reports. Variables that a test creates itself are destroyed by that test, while those read from
// text stay on the scope until the fixture pops it. mCapture gathers reports for the whole test,
// so tests that count messages clear it first.
class ParserVars : public ParserFixture {};

TEST_F(ParserVars, RegistryKeepsFirstAndFindsNewestOfAKind)
{
    ParserType* p_shot = parser_type_find("SHOT");
    ASSERT_NE(p_shot, nullptr);
    // A name that is already registered returns its first type, even when another kind is asked
    // for, so SHOT stays a list after the INT attempt below.
    EXPECT_EQ(parser_type_register_list("SHOT"), p_shot);
    EXPECT_EQ(parser_type_register(PARSER_TYPE_INT, "SHOT", parser_parse_int), p_shot);
    EXPECT_EQ(p_shot->mType, PARSER_TYPE_LIST);
    // The fixture registers SHOT and then SCENE, so a search by kind meets SCENE first.
    EXPECT_EQ(parser_type_find_kind(PARSER_TYPE_LIST), parser_type_find("SCENE"));  // registered last
    EXPECT_EQ(parser_type_find_kind(PARSER_TYPE_INT), parser_type_find("INT"));
    EXPECT_TRUE(parser_type_exists("PATH"));
    EXPECT_FALSE(parser_type_exists("path"));
    EXPECT_EQ(parser_type_find("NULL")->mType, PARSER_TYPE_NULL);
}

TEST_F(ParserVars, LongNamesAreCutToTheField)
{
    std::string long_name(120, 'T');
    ParserType* p_type = parser_type_register_list(long_name.c_str());
    ASSERT_NE(p_type, nullptr);
    // The last place in the field is kept for the terminator.
    EXPECT_EQ(strlen(p_type->mName), (size_t)PARSER_NAME_SIZE - 1);
    ParserVar* p_var = parser_var_create(p_type, long_name.c_str());
    EXPECT_EQ(strlen(p_var->mName), (size_t)PARSER_NAME_SIZE - 1);
    parser_var_destroy(p_var);
}

TEST_F(ParserVars, TypesLiveWhileAScopeExists)
{
    // This is the only scope, and popping it drops the type registry as well. The next push brings
    // back the built-in types alone, so a program's own record types must be registered again.
    parser_scope_pop();
    EXPECT_EQ(parser_type_find("SHOT"), nullptr);
    EXPECT_EQ(parser_type_find("INT"), nullptr);
    parser_scope_push();
    EXPECT_NE(parser_type_find("INT"), nullptr);  // the built-in types again
    EXPECT_EQ(parser_type_find("SHOT"), nullptr);
}

TEST_F(ParserVars, CreationGivesSerialIdsAndZeroValues)
{
    ParserVar* p_a = parser_var_create(parser_type_find("VECTOR"), "A");
    ParserVar* p_b = parser_var_create(parser_type_find("STRING"), "B");
    EXPECT_EQ(p_b->mId, p_a->mId + 1);
    const Vec4* p_v = (const Vec4*)p_a->mpValue;
    ASSERT_NE(p_v, nullptr);
    EXPECT_EQ(p_v->mX, 0.0f);
    EXPECT_EQ(p_v->mW, 0.0f);
    // A new STRING has a null text, not an empty one, unlike a VECTOR, which has storage filled
    // with zeros from the start. Code that reads mpValue directly has to allow for this.
    EXPECT_EQ(p_b->mpValue, nullptr);
    EXPECT_FALSE(p_a->mUsed);
    parser_var_destroy(p_a);
    parser_var_destroy(p_b);
}

#if !defined(DEBUG_MEM_PASSTHROUGH) || !DEBUG_MEM_PASSTHROUGH
// (A sanitizer build hands every record straight back to the C library, so
// there the second destroy is the sanitizer's to catch.)
TEST_F(ParserVars, DestroyingTwiceIsReportedNotRepeated)
{
    ParserVar* p_list = parser_var_create(parser_type_find("SHOT"), "L");
    // Once added, the member goes with the list and is not destroyed separately.
    parser_var_add_member(p_list, parser_var_create_string("S", "text"));
    parser_var_destroy(p_list);
    parser_var_destroy(p_list);
    EXPECT_TRUE(mCapture.contains("destroying a variable already destroyed"));
    // The record is reused whole by the next creation.
    ParserVar* p_next = parser_var_create(parser_type_find("INT"), "N");
    // A member list or name left over from L would show here.
    EXPECT_EQ(p_next->mpList, nullptr);
    EXPECT_STREQ(p_next->mName, "N");
    parser_var_destroy(p_next);
}
#endif

TEST_F(ParserVars, ConstructorsHoldCopiesAndAreUsed)
{
    Vec4 v = {1.0f, 2.0f, 3.0f, 9.0f};
    char text[] = "hello";
    ParserVar* p_s = parser_var_create_string("S", text);
    ParserVar* p_v = parser_var_create_vector("V", &v);
    ParserVar* p_i = parser_var_create_int("I", -4);
    ParserVar* p_f = parser_var_create_float("F", 0.25f);
    // Changing the source after creation proves that the variable holds its own copy.
    text[0] = 'j';
    EXPECT_STREQ((const char*)p_s->mpValue, "hello");
    // The constructor takes x, y and z from the argument but sets w to 1, whatever was passed;
    // here 9 was.
    EXPECT_EQ(((const Vec4*)p_v->mpValue)->mW, 1.0f);
    EXPECT_EQ(((const Vec4*)p_v->mpValue)->mZ, 3.0f);
    EXPECT_EQ(p_i->mIntValue, -4);
    EXPECT_EQ(p_f->mFloatValue, 0.25f);
    // Variables built with a value start as used, unlike those from parser_var_create, so the
    // report of unread variables leaves them out.
    EXPECT_TRUE(p_s->mUsed && p_v->mUsed && p_i->mUsed && p_f->mUsed);
    EXPECT_EQ(p_s->mpFileInfo, nullptr);
    for (ParserVar* p : {p_s, p_v, p_i, p_f}) parser_var_destroy(p);
}

TEST_F(ParserVars, ListHeadsPushAppendPop)
{
    ParserVar* p_head = nullptr;
    ParserVar* p_a = parser_var_create_int("A", 1);
    ParserVar* p_b = parser_var_create_int("B", 2);
    ParserVar* p_c = parser_var_create_int("C", 3);
    // Appending to an empty list makes B the head; A is then pushed before it and C appended after
    // it, giving A, B, C.
    parser_var_list_append(&p_head, p_b);
    parser_var_list_push(&p_head, p_a);
    parser_var_list_append(&p_head, p_c);
    EXPECT_EQ(p_head, p_a);
    EXPECT_EQ(p_a->mpNext, p_b);
    EXPECT_EQ(p_c->mpPrev, p_b);
    EXPECT_EQ(parser_var_list_find(p_head, "C"), p_c);
    EXPECT_EQ(parser_var_list_find_typed(p_head, "INT", "B"), p_b);
    EXPECT_EQ(parser_var_list_find_typed(p_head, "FLOAT", "B"), nullptr);
    // Several type names may be given. No FLOAT exists, so the first INT in list order is found,
    // which is A.
    EXPECT_EQ(parser_var_list_find_type(p_head, "FLOAT", "INT"), p_a);
    // The search starts after B, and A lies before it.
    EXPECT_EQ(parser_var_list_find_next(p_b, "A"), nullptr);

    // A linked variable is not destroyed.
    {
        ReportCapture capture;
        // B still has neighbours, so the call only reports. Freeing it would leave A and C
        // pointing at a dead record.
        parser_var_destroy(p_b);
        EXPECT_TRUE(capture.contains("p_var->mpNext == NULL"));
    }
    // Popping clears the links on both sides, which is what allows the variable to be destroyed
    // afterwards.
    ParserVar* p_first = parser_var_list_pop(&p_head);
    EXPECT_EQ(p_first, p_a);
    EXPECT_EQ(p_a->mpNext, nullptr);
    EXPECT_EQ(p_head->mpPrev, nullptr);
    parser_var_destroy(p_first);
    while (p_head != nullptr) parser_var_destroy(parser_var_list_pop(&p_head));
    EXPECT_EQ(parser_var_list_pop(&p_head), nullptr);
}

TEST_F(ParserVars, GettersCopyMatchingMembers)
{
    read("SCENE S {\n VECTOR Pos = 1 2 3 4;\n FLOAT Speed = 2.5;\n INT Count = 7;\n STRING Name = \"bar\";\n"
         " PATH Tex = \"t.png\";\n STRING Alt = \"alt.png\";\n}\n");
    ParserVar* p_s = parser_find_var("S");
    // The 5 in w differs from the 4 in the file, so a getter that copied all four components would
    // be noticed.
    Vec4 pos = {9.0f, 9.0f, 9.0f, 5.0f};
    EXPECT_EQ(parser_var_get_vector(&pos, p_s, "Pos"), 1);
    EXPECT_EQ(pos.mX, 1.0f);
    EXPECT_EQ(pos.mZ, 3.0f);
    EXPECT_EQ(pos.mW, 5.0f);  // w is not touched
    float speed = 0.0f;
    EXPECT_EQ(parser_var_get_float(&speed, p_s, "Speed"), 1);
    EXPECT_EQ(speed, 2.5f);
    int32_t count = 0;
    EXPECT_EQ(parser_var_get_int(&count, p_s, "Count"), 1);
    EXPECT_EQ(count, 7);
    char name[32];
    EXPECT_EQ(parser_var_get_string(name, p_s, "Name"), 1);
    EXPECT_STREQ(name, "bar");
    char path[64];
    EXPECT_EQ(parser_var_get_path(path, p_s, "Tex"), 1);
    EXPECT_STREQ(path, "data/t.png");
    // A PATH had the folder of its file put in front when it was read, giving data/t.png. The
    // STRING comes back as written, without a folder.
    EXPECT_EQ(parser_var_get_path(path, p_s, "Alt"), 1);  // a STRING serves as a path
    EXPECT_STREQ(path, "alt.png");
    EXPECT_EQ(parser_var_get_string(name, p_s, "Tex"), 0);  // a PATH is no STRING
}

TEST_F(ParserVars, MissingMembersLeaveTheDestinationAndMarkTheRecord)
{
    read("SCENE S { VECTOR Pos = 1 2 3; INT Count = 1; }");
    ParserVar* p_s = parser_find_var("S");
    EXPECT_FALSE(p_s->mUsed);
    float value = 42.0f;
    // Both the name and the type have to match; a VECTOR is not converted.
    EXPECT_EQ(parser_var_get_float(&value, p_s, "Pos"), 0);  // VECTOR under that name, not FLOAT
    EXPECT_EQ(parser_var_get_float(&value, p_s, "Nope"), 0);
    EXPECT_EQ(value, 42.0f);
    // Asking a record for a member marks the record as read even when nothing is found. Finding it
    // with parser_find_var did not, as checked above, and the mismatched Pos stays unmarked.
    EXPECT_TRUE(p_s->mUsed);
    EXPECT_FALSE(parser_var_list_find(p_s->mpList, "Pos")->mUsed);
    char text[8] = "keep";
    EXPECT_EQ(parser_var_get_string(text, p_s, "Count"), 0);
    EXPECT_STREQ(text, "keep");
}

TEST_F(ParserVars, TextGettersNeverWritePastTheDestination)
{
    read("SCENE S { STRING Name = \"twenty characters!!!\"; PATH P = \"abcdefghijklmnop.png\"; }");
    ParserVar* p_s = parser_find_var("S");
    char buffer[16];
    memset(buffer, 'Z', sizeof buffer);
    // Size 8 leaves room for 7 characters and the terminator, so buffer[8] must keep its fill. A
    // cut text still returns 1 and is reported with both lengths.
    EXPECT_EQ(parser_var_get_string(buffer, p_s, "Name", 8), 1);
    EXPECT_STREQ(buffer, "twenty ");
    EXPECT_EQ(buffer[8], 'Z');
    EXPECT_TRUE(mCapture.contains("STRING Name: text of 20 characters cut to 7")) << reports();
    memset(buffer, 'Z', sizeof buffer);
    // The limit applies to the path with its folder: data/ takes 5 of the 9 characters, which
    // leaves abcd.
    EXPECT_EQ(parser_var_get_path(buffer, p_s, "P", 10), 1);
    EXPECT_STREQ(buffer, "data/abcd");
    EXPECT_EQ(buffer[10], 'Z');
    // The array form takes the array's own size.
    char small[4];
    EXPECT_EQ(parser_var_get_string(small, p_s, "Name"), 1);
    EXPECT_STREQ(small, "twe");
}

TEST_F(ParserVars, GettersOnAWrongKindReportAndReturnZero)
{
    read("INT X = 1;");
    int32_t value = 5;
    // The second argument must be a record to search in, not the value itself, so passing the INT
    // directly is reported and the destination keeps its 5.
    EXPECT_EQ(parser_var_get_int(&value, parser_find_var("X"), "X"), 0);
    EXPECT_EQ(value, 5);
    EXPECT_TRUE(mCapture.contains("p_init_var->mpType->mType == PARSER_TYPE_LIST")) << reports();
    EXPECT_EQ(parser_var_get_members(parser_find_var("X")), nullptr);
    EXPECT_TRUE(mCapture.contains("p_var->mpType->mType == PARSER_TYPE_LIST")) << reports();
}

TEST_F(ParserVars, AliasGivesTheTargetsMembersAndDestroysOnlyItself)
{
    read("SCENE A { INT Count = 3; SCENE Inner { FLOAT F = 1.5; } } SCENE B = A;");
    ParserVar* p_a = parser_find_var("A");
    ParserVar* p_b = parser_find_var("B");
    // The alias points at its target and copies nothing, so the target has to outlive any use of
    // the alias.
    ASSERT_EQ(p_b->mpAlias, p_a);
    int32_t count = 0;
    EXPECT_EQ(parser_var_get_int(&count, p_b, "Count"), 1);
    EXPECT_EQ(count, 3);
    // A read through the alias marks both records, so neither is reported as unused later.
    EXPECT_TRUE(p_b->mUsed);
    EXPECT_TRUE(p_a->mUsed);
    EXPECT_EQ(parser_var_get_members(p_b), p_a->mpList);
    EXPECT_EQ(parser_var_find_member_of_type(p_b, "SCENE"), parser_var_list_find(p_a->mpList, "Inner"));
    EXPECT_EQ(parser_var_find_member(p_b, "SCENE", "Inner"), parser_var_list_find(p_a->mpList, "Inner"));

    // Destroying the alias leaves the target and its members.
    ParserScopeInfo* p_scope = parser_scope_current();
    // The newest variable is at the head of the scope's list, so the pop returns B. It must be
    // unlinked before it can be destroyed.
    ParserVar* p_alias = parser_var_list_pop(&p_scope->mpVars);
    ASSERT_EQ(p_alias, p_b);
    // The pop is given only the list head and not the scope, so the scope's count is corrected by
    // hand.
    p_scope->mVarsCreated--;
    parser_var_destroy(p_alias);
    count = 0;
    EXPECT_EQ(parser_var_get_int(&count, p_a, "Count"), 1);
    EXPECT_EQ(count, 3);
    EXPECT_STREQ(p_a->mpList->mName, "Count");
}

TEST_F(ParserVars, StringValueFollowsAliasAndChecksKind)
{
    read("STRING S = \"text\"; INT I = 1;");
    EXPECT_STREQ(parser_var_string_value(parser_find_var("S")), "text");
    EXPECT_TRUE(parser_find_var("S")->mUsed);
    // A wrong kind gives an empty string instead of null, so the result can be used as text even
    // after the report.
    EXPECT_STREQ(parser_var_string_value(parser_find_var("I")), "");
    EXPECT_TRUE(mCapture.contains("(p_var->mpType->mType == PARSER_TYPE_STRING) || (p_var->mpType->mType == PARSER_TYPE_PATH)"));
}

TEST_F(ParserVars, ReportUnusedNamesEachUnreadMember)
{
    // Spedd stands for a misspelt field: no getter asks for it, so the report can point to its
    // line in the data.
    read("SCENE S {\n  VECTOR Pos = 1 2 3;\n  FLOAT Spedd = 1;\n  INT Count = 2;\n  SCENE Sub { INT Deep = 1; }\n}\n");
    ParserVar* p_s = parser_find_var("S");
    Vec4 pos;
    int32_t count;
    parser_var_get_vector(&pos, p_s, "Pos");
    parser_var_get_int(&count, p_s, "Count");
    // Drops messages from reading and from the getters, so the exact count below covers the unused
    // report alone.
    mCapture.clear();
    parser_var_report_unused(p_s);
    ASSERT_EQ(mCapture.mTexts.size(), 2u) << reports();
    EXPECT_EQ(mCapture.mTexts[0], "unused var: FLOAT: Spedd\nin data/test.og line 3\n");
    // The walk stops at an unread record. Deep is unread too, but naming Sub already covers it.
    EXPECT_EQ(mCapture.mTexts[1], "unused var: SCENE: Sub\nin data/test.og line 5\n");  // its members not visited
}

TEST_F(ParserVars, ReportUnusedOfAProgramVariableAndOfAnUnreadRoot)
{
    ParserVar* p_var = parser_var_create(parser_type_find("INT"), "X");
    // This variable came from no file, so its report ends after the name, without a file and line.
    parser_var_report_unused(p_var);
    EXPECT_TRUE(mCapture.contains("unused var: INT: X\n"));
    EXPECT_FALSE(mCapture.contains("in "));
    parser_var_destroy(p_var);

    read("SCENE S { INT A = 1; }");
    mCapture.clear();
    parser_var_report_unused(parser_find_var("S"));
    // An unread root is named once and its member A is not listed.
    ASSERT_EQ(mCapture.mTexts.size(), 1u);
    EXPECT_EQ(mCapture.mTexts[0], "unused var: SCENE: S\nin data/test.og line 1\n");
}

TEST_F(ParserVars, SetUsedMarksTheWholeTree)
{
    read("SCENE S { INT A = 1; SCENE T { INT B = 2; } } SCENE U = S;");
    // U is an alias of S, so marking it has to reach S, A, T and B for the report below to stay
    // empty.
    parser_var_set_used(parser_find_var("U"));
    mCapture.clear();
    parser_var_report_unused(parser_find_var("S"));
    EXPECT_TRUE(mCapture.mTexts.empty()) << reports();
}

TEST_F(ParserVars, FirstAndNextOfTypeVisitTopLevelNewestFirst)
{
    read("SHOT A { } INT X = 1; SHOT B { } SHOT C { }");
    std::string order;
    for (ParserVar* p_var = parser_find_first_of_type("SHOT"); p_var != nullptr;
         p_var = parser_find_next_of_type(p_var, "SHOT")) {
        order += p_var->mName;
    }
    // Top-level variables are found in the reverse of file order, and the INT between A and B is
    // passed over.
    EXPECT_EQ(order, "CBA");
    EXPECT_EQ(parser_find_var_typed("INT", "X")->mIntValue, 1);
    EXPECT_EQ(parser_find_var_typed("FLOAT", "X"), nullptr);
}

TEST_F(ParserVars, NextOfTypeContinuesInOuterScopes)
{
    read("SHOT A { }");
    parser_scope_push();
    read("SHOT B { }", "data/inner.og");
    ParserVar* p_b = parser_find_first_of_type("SHOT");
    ASSERT_STREQ(p_b->mName, "B");
    // B is the last SHOT of the inner scope, so the search moves on to the outer one; after A no
    // scope is left and it returns null.
    ParserVar* p_a = parser_find_next_of_type(p_b, "SHOT");
    ASSERT_NE(p_a, nullptr);
    EXPECT_STREQ(p_a->mName, "A");
    EXPECT_EQ(parser_find_next_of_type(p_a, "SHOT"), nullptr);
    parser_scope_pop();
}

TEST_F(ParserVars, MembersOfAReadRecordStayInFileOrder)
{
    std::string text = "SHOT Big {\n";
    // Each value equals its position, so a member that is lost, doubled or out of order breaks the
    // count in the loop below.
    for (int i = 0; i < 2000; i++) text += "INT M" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    text += "}\n";
    read(text);
    int expected = 0;
    const ParserVar* p_prev = nullptr;
    for (const ParserVar* p_m = parser_find_var("Big")->mpList; p_m != nullptr; p_m = p_m->mpNext) {
        EXPECT_EQ(p_m->mIntValue, expected++);
        EXPECT_EQ(p_m->mpPrev, p_prev);
        // Members hang on their record; only top-level variables belong to a scope directly.
        EXPECT_EQ(p_m->mpScopeInfo, nullptr);
        p_prev = p_m;
    }
    // Without this, a list that ended early or was empty would pass the loop unnoticed.
    EXPECT_EQ(expected, 2000);
}

}  // namespace

// Bad numbers and cut files are reported with the file they came from.
TEST_F(ParserVars, AnOutOfRangeIntIsClampedAndReportedWithItsFile)
{
    read("INT Big = 99999999999999999999;\nINT Low = -3000000000;\nINT Fine = 7;\n", "data/tuning/big.og");
    // Out-of-range values are stored at the nearest limit and reading continues, so Fine still
    // gets its 7.
    EXPECT_EQ(tree(), "INT Big=2147483647 | INT Low=-2147483648 | INT Fine=7");
    EXPECT_TRUE(mCapture.contains("99999999999999999999 is out of range, clamped to 2147483647 in data/tuning/big.og "
                                  "on line 1")) << reports();
    EXPECT_TRUE(mCapture.contains("-3000000000 is out of range, clamped to -2147483648 in data/tuning/big.og"))
        << reports();
}

TEST_F(ParserVars, ATruncatedFileNamesItselfInTheEndOfFileReport)
{
    struct Case {
        const char* mpText;
    };
    // The text ends at a different point in each row: after a complete member, before a value,
    // inside a vector, and after a nested record has closed while the outer one is open.
    const Case kCases[] = {
        {"SCENE S { INT A = 1;\n"},
        {"INT A = "},
        {"SCENE S { VECTOR P = 1 2"},
        {"SCENE S { SCENE T { FLOAT F = 1.5; }\n"},
    };
    for (const Case& c : kCases) {
        // Without the clear, the report of an earlier row would satisfy the later ones.
        mCapture.mTexts.clear();
        read(c.mpText, "data/cut/short.og");
        EXPECT_TRUE(mCapture.contains("unexpected end of file")) << c.mpText << "\n" << reports();
        EXPECT_TRUE(mCapture.contains("data/cut/short.og")) << c.mpText << "\n" << reports();
    }
}
