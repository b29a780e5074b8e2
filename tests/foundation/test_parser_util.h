// Helpers for the data-language tests: a fixture that reads snippets into a
// scope with the game's usual record types, and a compact dump of a tree.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/parser.h"
#include "tests/support/report_capture.h"

// "INT Count=5", "VECTOR P=(1,2,0,0)", "STRING S=\"x\"", "SHOT S{INT A=1;INT B=2}",
// an alias "SHOT B=&A", a text-less STRING "STRING S=<null>".
inline std::string parser_dump_var(const ParserVar* p_var)
{
    std::string out = std::string(p_var->mpType->mName) + " " + p_var->mName;
    char number[128];
    switch (p_var->mpType->mType) {
    case PARSER_TYPE_INT:
        snprintf(number, sizeof number, "=%d", p_var->mIntValue);
        out += number;
        break;
    case PARSER_TYPE_FLOAT:
        snprintf(number, sizeof number, "=%g", (double)p_var->mFloatValue);
        out += number;
        break;
    case PARSER_TYPE_VECTOR: {
        const Vec4* p_v = (const Vec4*)p_var->mpValue;
        snprintf(number, sizeof number, "=(%g,%g,%g,%g)", (double)p_v->mX, (double)p_v->mY, (double)p_v->mZ,
                 (double)p_v->mW);
        out += number;
        break;
    }
    case PARSER_TYPE_STRING:
    case PARSER_TYPE_PATH:
        out += p_var->mpValue != nullptr ? "=\"" + std::string((const char*)p_var->mpValue) + "\"" : "=<null>";
        break;
    case PARSER_TYPE_LIST:
        if (p_var->mpAlias != nullptr) {
            out += "=&" + std::string(p_var->mpAlias->mName);
        } else {
            out += "{";
            for (const ParserVar* p_m = p_var->mpList; p_m != nullptr; p_m = p_m->mpNext) {
                if (p_m != p_var->mpList) out += ";";
                out += parser_dump_var(p_m);
            }
            out += "}";
        }
        break;
    default:
        break;
    }
    return out;
}

// The current scope's top-level variables in file order, joined by " | ".
inline std::string parser_dump_scope(void)
{
    std::vector<const ParserVar*> vars;
    ParserScopeInfo* p_scope = parser_scope_current();
    if (p_scope == nullptr) return "<no scope>";
    for (const ParserVar* p_var = p_scope->mpVars; p_var != nullptr; p_var = p_var->mpNext) vars.push_back(p_var);
    std::string out;
    for (size_t i = vars.size(); i > 0; i--) {
        if (!out.empty()) out += " | ";
        out += parser_dump_var(vars[i - 1]);
    }
    return out;
}

// The text the writer gives for a variable.
inline std::string parser_write_text(ParserVar* p_var)
{
    int32_t size = parser_var_write_size(p_var);
    std::string text((size_t)size + 1, '\0');
    int32_t written = parser_var_write(&text[0], p_var);
    EXPECT_EQ(written, size);
    text.resize((size_t)written);
    return text;
}

class ParserFixture : public ::testing::Test {
protected:
    ReportCapture mCapture;

    void SetUp() override
    {
        parser_scope_push();
        parser_type_register_list("SHOT");
        parser_type_register_list("SCENE");
        parser_error_count_reset();
    }
    void TearDown() override
    {
        while (parser_scope_current() != nullptr) parser_scope_pop();
    }
    void read(const std::string& text, const char* p_name = "data/test.og")
    {
        parser_parse_buffer(p_name, text.data(), (int32_t)text.size());
    }
    std::string tree() const { return parser_dump_scope(); }
    std::string reports() const
    {
        std::string all;
        for (const std::string& t : mCapture.mTexts) all += t + "\n";
        return all;
    }
};
