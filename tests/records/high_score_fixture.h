// Helpers of the high-score list tests: entries, the file forms of entries
// and lists, and a fixture with a temporary game folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "records/high_score.h"
#include "tests/support/temp_dir.h"

namespace high_score_test {

inline bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

inline void write_text(const std::string& path, const std::string& text)
{
    FILE* p_file = fopen(path.c_str(), "wb");
    ASSERT_NE(p_file, nullptr) << path;
    fwrite(text.data(), 1, text.size(), p_file);
    fclose(p_file);
}

inline HIGH_SCORE* make_entry(const char* p_name, int32_t score, int32_t time_stamp = 1000)
{
    HIGH_SCORE* p_score = high_score_create();
    snprintf(p_score->Name, sizeof p_score->Name, "%s", p_name);
    p_score->Score = score;
    p_score->TimeStamp = time_stamp;
    return p_score;
}

// Names from the top, and checks that the places run 0, 1, 2 ...
inline std::vector<std::string> names_in_order(const HIGH_SCORE_LIST& list)
{
    std::vector<std::string> names;
    int32_t place = 0;
    for (const HIGH_SCORE* p = list.mpScores; p != nullptr; p = p->mpNext, place++) {
        EXPECT_EQ(p->mPlace, place) << p->Name;
        names.push_back(p->Name);
    }
    return names;
}

// One entry in the file form; `extra` adds or replaces keys.
inline std::string entry_text(const std::string& name, int score, const std::string& extra = "")
{
    return "    HIGH_SCORE HighScore\n    {\n        STRING Name = \"" + name + "\";\n        INT Score = " +
           std::to_string(score) + ";\n        INT Style = 0;\n        INT TimeStamp = 1000;\n" + extra + "    }\n";
}

inline std::string list_text(const std::string& entries, int num_scores)
{
    return "HIGH_SCORE_LIST HighScoreList\n{\n" + entries + "    INT NumScores = " + std::to_string(num_scores) +
           ";\n}\n";
}

class HighScoreFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(system("mkdir -p var/hs var/shots"), 0); }
    void TearDown() override { high_score_list_free(&mList); }
    HIGH_SCORE_LIST mList = { nullptr, 0 };
    TempDirScope mTemp{ "highscore" };
};

}  // namespace high_score_test
