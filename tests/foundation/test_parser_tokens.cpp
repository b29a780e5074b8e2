// Tokeniser of the data language: types, lengths and display names.
#include <gtest/gtest.h>

#include <string>

#include "foundation/parser.h"
#include "tests/support/report_capture.h"

namespace {

// Token types and texts of a snippet, e.g. "name:INT space name:Count".
std::string describe(const std::string& text)
{
    int32_t count = 0;
    ParserToken* p_tokens = parser_tokenize(&count, text.data(), (int32_t)text.size());
    std::string out;
    for (int32_t i = 0; i < count; i++) {
        if (i > 0) out += " ";
        out += parser_token_type_name(p_tokens[i].mType);
        // Exactly mNumChars characters are taken, so a wrong token length shows up in the
        // described text.
        out += ":" + std::string(p_tokens[i].mpChars, (size_t)p_tokens[i].mNumChars);
    }
    // The texts were copied into out above, so the result does not depend on the tokens.
    parser_tokens_free(p_tokens);
    return out;
}

struct TokenCase {
    const char* mpText;
    const char* mpTokens;
};

// A minus belongs to a number only when a digit or point follows; otherwise it is an unknown
// token. A number holds one point, so 1.2.3 splits into 1.2 and .3. Two or more slashes form one
// comment token, but the words after it are still tokenised as usual. Carriage returns count as
// space, while a newline is a token of its own.
const TokenCase kTokenCases[] = {
    {"INT Count = 5;\n", "name:INT space:  name:Count space:  =:= space:  number:5 ;:; new line:\n"},
    {"5abc", "number:5 name:abc"},
    {"-1.25", "number:-1.25"},
    {"-a", "unknown:- name:a"},
    {"-", "unknown:-"},
    {"-.5", "number:-.5"},
    {".", "number:."},
    {"1.2.3", "number:1.2 number:.3"},
    {"// note", "//:// space:  name:note"},
    {"///x", "//:/// name:x"},
    {"/x", "unknown:/ name:x"},
    {"a_1 _b", "name:a_1 space:  name:_b"},
    {" \t\r\n", "space: \t\r new line:\n"},
    {"{}();\"=!", "{:{ }:} (:( ):) ;:; \":\" =:= !:!"},
    {"@#", "unknown:@ unknown:#"},
    {"abc", "name:abc"},  // a name ending at the end of the input is one token
    {"x\xC3\xA9", "name:x unknown:\xC3 unknown:\xA9"},  // ASCII only
};

TEST(ParserTokens, SnippetsGiveTheExpectedTokens)
{
    for (const TokenCase& c : kTokenCases) {
        EXPECT_EQ(describe(c.mpText), c.mpTokens) << "text: " << c.mpText;
    }
}

TEST(ParserTokens, LongRunsAreSingleTokens)
{
    // Lengths around the doubling steps must all come out whole.
    for (int n : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 1000, 4097}) {
        std::string name(n, 'a');
        std::string spaces(n, ' ');
        std::string digits(n, '7');
        // One more than n, because a single slash is not a comment token.
        std::string slashes = std::string(n + 1, '/');
        for (const std::string& run : {name, spaces, digits, slashes}) {
            std::string text = run + ";";
            int32_t count = 0;
            ParserToken* p_tokens = parser_tokenize(&count, text.data(), (int32_t)text.size());
            // The run and the semicolon make two tokens; a run split at a doubling step would give
            // three. The check is fatal because both tokens are indexed below.
            ASSERT_EQ(count, 2) << "run of " << n;
            EXPECT_EQ(p_tokens[0].mNumChars, (int32_t)run.size());
            EXPECT_EQ(p_tokens[1].mType, PARSER_TOKEN_SEMICOLON);
            parser_tokens_free(p_tokens);
        }
    }
}

TEST(ParserTokens, NumberWithPointPastADoublingStep)
{
    // The second point lies between two doubling steps, so the end must be found inside the last
    // one: 1234567.8901 has 12 characters, between 8 and 16, and -123.4 has 6, between 4 and 8.
    EXPECT_EQ(describe("1234567.8901.5"), "number:1234567.8901 number:.5");
    EXPECT_EQ(describe("-123.4.5"), "number:-123.4 number:.5");
}

TEST(ParserTokens, EmptyInputGivesNoTokens)
{
    // Starting from 7 shows that the count is set to zero even when no token array is returned.
    int32_t count = 7;
    EXPECT_EQ(parser_tokenize(&count, "", 0), nullptr);
    EXPECT_EQ(count, 0);
}

TEST(ParserTokens, DisplayNamesAndRangeAssertion)
{
    EXPECT_STREQ(parser_token_type_name(PARSER_TOKEN_NEWLINE), "new line");
    EXPECT_STREQ(parser_token_type_name(PARSER_TOKEN_QUOTE), "\"");
    EXPECT_STREQ(parser_token_type_name(PARSER_TOKEN_COMMENT), "//");
    ReportCapture capture;
    // PARSER_TOKEN_MAX lies one past the valid types. The call still returns a usable name, the
    // same one that unknown tokens get, besides reporting the failed range check.
    EXPECT_STREQ(parser_token_type_name(PARSER_TOKEN_MAX), "unknown");
    EXPECT_TRUE(capture.contains("(ttype >= PARSER_TOKEN_UNKNOWN) && (ttype < PARSER_TOKEN_MAX)"));
}

TEST(ParserTokens, RecognisersAcceptPrefixesOfAcceptedRuns)
{
    // The last argument decides how much of the text is judged: "-5" passes as a number with 2
    // characters and fails with 1, as a lone minus is none. A single slash fails as a comment in
    // the same way.
    EXPECT_TRUE(parser_token_accepts(PARSER_TOKEN_NUMBER, "-5", 2));
    EXPECT_FALSE(parser_token_accepts(PARSER_TOKEN_NUMBER, "-5", 1));
    EXPECT_FALSE(parser_token_accepts(PARSER_TOKEN_NUMBER, "1.2.", 4));
    EXPECT_TRUE(parser_token_accepts(PARSER_TOKEN_COMMENT, "///", 3));
    EXPECT_FALSE(parser_token_accepts(PARSER_TOKEN_COMMENT, "/", 1));
    EXPECT_FALSE(parser_token_accepts(PARSER_TOKEN_NAME, "1a", 2));
    EXPECT_TRUE(parser_token_accepts(PARSER_TOKEN_SEMICOLON, ";", 1));
    // Punctuation tokens don't grow into runs, so two semicolons have to be two tokens.
    EXPECT_FALSE(parser_token_accepts(PARSER_TOKEN_SEMICOLON, ";;", 2));
}

}  // namespace
