/*
 * Moves the whole process into a unique folder for the life of a scope, so relative paths land
 * there.
 */
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

TempDirScope::TempDirScope(const char* prefix)
{
    std::error_code error;
    mPreviousDir = std::filesystem::current_path(error).string();
    std::string pattern = (std::filesystem::temp_directory_path(error) / (std::string(prefix) + "_XXXXXX")).string();
    if (mkdtemp(pattern.data()) != nullptr) {
        mPath = pattern;
        // An empty path marks the failure, and the destructor then removes nothing.
        if (chdir(mPath.c_str()) != 0) mPath.clear();
    }
}

TempDirScope::~TempDirScope()
{
    if (!mPreviousDir.empty() && chdir(mPreviousDir.c_str()) != 0) {
        // Nothing else to do: the folder is still removed below.
    }
    if (!mPath.empty()) {
        std::error_code error;
        std::filesystem::remove_all(mPath, error);
    }
}
