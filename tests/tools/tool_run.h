// Runs a shell command line of a tool test and collects its standard output
// and exit status (-1 when it could not run or did not exit).
#pragma once

#include <cstdio>
#include <string>
#include <sys/wait.h>

struct ToolRun {
    int mStatus;
    std::string mOut;
};

inline ToolRun tool_run(const std::string& command)
{
    ToolRun run = {-1, ""};
    FILE* p_pipe = popen(command.c_str(), "r");
    if (p_pipe == nullptr) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p_pipe)) > 0) run.mOut.append(buffer, n);
    const int status = pclose(p_pipe);
    run.mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
