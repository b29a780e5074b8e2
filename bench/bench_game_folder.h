// A private game folder for the benchmarks that run whole rounds: made from
// a mkdtemp template, its "data" the build's generated data (beside the
// benchmark programs, for the point maps) and holding "var/shots/temp" for
// the saved shots. The maps are loaded while it stands; on destruction they
// are freed, the previous folder restored and the private one removed.
#pragma once

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sim/scoring.h"

inline int bench_game_folder_remove_entry(const char* p_path, const struct stat*, int, struct FTW*)
{
    return remove(p_path);
}

struct BenchGameFolder {
    std::string mDir;
    std::string mPrevious;
    bool mbReady = false;  // inside the folder with the maps loaded

    explicit BenchGameFolder(const char* p_template)
    {
        char previous[PATH_MAX];
        mPrevious = getcwd(previous, sizeof(previous)) != nullptr ? previous : ".";
        char exe[PATH_MAX];
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
        std::string data;
        if (n > 0) {
            exe[n] = '\0';
            data = std::string(exe).substr(0, std::string(exe).rfind('/')) + "/../gamedir/data";
        }
        std::string dir = p_template;
        if (mkdtemp(&dir[0]) == nullptr) return;
        mDir = dir;
        if (symlink(data.c_str(), (mDir + "/data").c_str()) != 0) {}
        mkdir((mDir + "/var").c_str(), 0700);
        mkdir((mDir + "/var/shots").c_str(), 0700);
        mkdir((mDir + "/var/shots/temp").c_str(), 0700);
        if (chdir(mDir.c_str()) != 0) return;
        sim_puck_load_points_maps();
        mbReady = true;
    }
    ~BenchGameFolder()
    {
        sim_puck_free_points_maps();
        if (chdir(mPrevious.c_str()) != 0) {}
        if (!mDir.empty()) nftw(mDir.c_str(), bench_game_folder_remove_entry, 8, FTW_DEPTH | FTW_PHYS);
    }
    BenchGameFolder(const BenchGameFolder&) = delete;
    BenchGameFolder& operator=(const BenchGameFolder&) = delete;
};
