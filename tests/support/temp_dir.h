// Test helper: makes a fresh folder with mkdtemp, changes into it, and on
// destruction changes back and removes the folder with everything in it.
#pragma once

#include <string>

class TempDirScope {
public:
    explicit TempDirScope(const char* prefix = "gametest");
    ~TempDirScope();
    TempDirScope(const TempDirScope&) = delete;
    TempDirScope& operator=(const TempDirScope&) = delete;

    const std::string& path() const { return mPath; }

private:
    std::string mPath;
    std::string mPreviousDir;
};
