// The data kit's generator registry and output paths.
#include "tools/datakit/datakit.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

// Filled during static initialisation, so it allocates nothing: the memory
// manager may not be ready yet.
enum { DATAKIT_MAX_GENERATORS = 256 };
static DatakitGenerator sGenerators[DATAKIT_MAX_GENERATORS];
static int sNumGenerators;

bool datakit_register_generator(const char* p_name, DatakitGeneratorFn fn)
{
    if (sNumGenerators >= DATAKIT_MAX_GENERATORS) {
        fprintf(stderr, "datakit: too many generators, %s left out\n", p_name);
        return false;
    }
    sGenerators[sNumGenerators++] = DatakitGenerator{ p_name, fn };
    return true;
}

const DatakitGenerator* datakit_get_generators(int* p_count)
{
    std::sort(sGenerators, sGenerators + sNumGenerators, [](const DatakitGenerator& a, const DatakitGenerator& b) {
        return strcmp(a.mpName, b.mpName) < 0;
    });
    *p_count = sNumGenerators;
    return sGenerators;
}

// mkdir -p of every folder above `path`'s last component.
static bool datakit_make_parent_dirs(const std::string& path)
{
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
        std::string dir = path.substr(0, at);
        if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
            fprintf(stderr, "datakit: cannot make folder %s: %s\n", dir.c_str(), strerror(errno));
            return false;
        }
    }
    return true;
}

std::string datakit_output_path(DatakitContext* p_ctx, const char* p_relative)
{
    std::string path = p_ctx->mOutDir + "/" + p_relative;
    if (!datakit_make_parent_dirs(path)) {
        return std::string();
    }
    return path;
}

bool datakit_write_file(DatakitContext* p_ctx, const char* p_relative, const void* p_data, size_t size)
{
    std::string path = datakit_output_path(p_ctx, p_relative);
    if (path.empty()) {
        return false;
    }
    FILE* p_file = fopen(path.c_str(), "wb");
    if (p_file == nullptr) {
        fprintf(stderr, "datakit: cannot write %s: %s\n", path.c_str(), strerror(errno));
        return false;
    }
    bool b_ok = fwrite(p_data, 1, size, p_file) == size;
    b_ok = fclose(p_file) == 0 && b_ok;
    if (!b_ok) {
        fprintf(stderr, "datakit: cannot write %s\n", path.c_str());
        return false;
    }
    p_ctx->mFilesWritten++;
    return true;
}
