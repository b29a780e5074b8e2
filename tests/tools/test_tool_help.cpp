// Every program in tools/ answers --help with its usage on standard output
// and exit status 0.
#include <gtest/gtest.h>

#include "tests/tools/tool_run.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

// Error output is thrown away, so a tool that prints its usage there returns empty text and fails
// the test.
static ToolRun run_help(const std::string& tool)
{
    return tool_run(std::string(GAME_TOOLS_DIR) + "/" + tool + " --help 2>/dev/null </dev/null");
}

// The folders of tools/ that build a program (those with a main.cpp).
static std::vector<std::string> tool_programs(void)
{
    std::vector<std::string> names;
    const std::string root = std::string(GAME_SOURCE_DIR) + "/tools";
    DIR* p_dir = opendir(root.c_str());
    // An empty list cannot equal the filled table in the test, so an unreadable folder fails
    // instead of passing unnoticed.
    if (p_dir == nullptr) return names;
    while (struct dirent* p_entry = readdir(p_dir)) {
        if (p_entry->d_name[0] == '.') continue;
        struct stat st;
        // The name is copied into a string here, because the next readdir may overwrite the entry.
        if (stat((root + "/" + p_entry->d_name + "/main.cpp").c_str(), &st) == 0) names.push_back(p_entry->d_name);
    }
    closedir(p_dir);
    // readdir gives no fixed order, so both lists are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

// Runs each tool in the table, then compares the table with the folders on disk. A new tool
// without a row fails, and so does a row whose folder is gone.
TEST(ToolHelp, EveryToolPrintsItsUsageAndExitsZero)
{
    struct Case {
        const char* mpTool;
        const char* mpUsage;  // the start of its usage text
    };
    const Case kCases[] = {
        {"boardplay", "usage: boardplay "},
        {"datakit", "usage: datakit "},
        {"fakeupdater", "usage: fakeupdater "},
        {"gameserver", "usage: gameserver "},
        {"gltfinfo", "usage: gltfinfo "},
        {"lanlink", "usage: lanlink "},
        {"ogfmt", "usage: ogfmt "},
        {"powercut_check", "usage: powercut_check "},
        {"recordcat", "usage: recordcat "},
        {"sceneview", "usage: sceneview "},
        {"shotsim", "usage: shotsim "},
    };
    std::vector<std::string> listed;
    for (const Case& c : kCases) {
        listed.push_back(c.mpTool);
        const ToolRun run = run_help(c.mpTool);
        EXPECT_EQ(run.mStatus, 0) << c.mpTool;
        // Searching backwards from position 0 can match only at the very start, so text before the
        // usage line fails.
        EXPECT_EQ(run.mOut.rfind(c.mpUsage, 0), 0u) << c.mpTool << ": " << run.mOut;
        // The empty check comes first because back() on an empty string is undefined. The output
        // must end with a newline.
        EXPECT_FALSE(run.mOut.empty() || run.mOut.back() != '\n') << c.mpTool;
    }
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, tool_programs()) << "a tool is missing from the table";
}
