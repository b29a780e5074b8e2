// Helpers of the fuzz targets. A file in memory for the decoders that read a
// path: one memfd per process, its bytes replaced by each input, named
// through /proc/self/fd. fuzz_memfile_write returns the path (the same every
// call).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

inline const char* fuzz_memfile_write(const uint8_t* p_data, size_t size, mode_t mode = 0600)
{
    static int sFd = -1;
    static char sPath[64];
    if (sFd < 0) {
        sFd = memfd_create("fuzz.input", 0);
        if (sFd < 0) abort();
        if (fchmod(sFd, mode) != 0) abort();
        snprintf(sPath, sizeof sPath, "/proc/self/fd/%d", sFd);
    }
    if (ftruncate(sFd, 0) != 0) abort();
    if (size > 0 && pwrite(sFd, p_data, size, 0) != (ssize_t)size) abort();
    return sPath;
}

// A private working folder (in memory when /dev/shm exists) made the current
// directory once, for decoders that read or write names relative to it; it
// and what the run left in it are removed when the process exits. Corpus
// folders given to a target that calls this must be absolute paths.
inline void fuzz_enter_private_dir(void)
{
    static bool sbDone = false;
    if (sbDone) return;
    sbDone = true;
    struct stat st;
    char dir[64];
    snprintf(dir, sizeof dir, "%s", stat("/dev/shm", &st) == 0 ? "/dev/shm/fuzzXXXXXX" : "/tmp/fuzzXXXXXX");
    if (mkdtemp(dir) == nullptr || chdir(dir) != 0) abort();
    static char sDir[64];
    snprintf(sDir, sizeof sDir, "%s", dir);
    atexit([] {
        if (chdir("/") != 0) return;
        nftw(sDir, [](const char* p_path, const struct stat*, int, struct FTW*) { return remove(p_path); }, 8,
             FTW_DEPTH | FTW_PHYS);
    });
}
