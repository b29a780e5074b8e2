/*
 * Loads files into shared, hold-counted resources, using a loader chosen by file extension.
 * res_load returns a listed resource if the path is already loaded; otherwise it opens the file as
 * a memory stream, runs the loader and links the result. Paths are checked, then resolved without
 * regard to case. The loader table and resource list are plain statics without locking. The
 * manager must be created before loaders are registered, since creation empties the table.
 */
#include "platform/engine/res_manager.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"

static bool sbResManagerExists = false;
static char sModPaths[RES_PATH_SIZE] = "";
static ResLoader sLoaders[RES_MAX_LOADERS];
static int sLoaderCount = 0;
static ResourceObject* spResources = nullptr;
static int sResourceCount = 0;

void res_manager_create(void)
{
    ASSERT(!sbResManagerExists);
    sbResManagerExists = true;
    sLoaderCount = 0;
    spResources = nullptr;
    sResourceCount = 0;
}

// The object goes before its record, because the record holds the pointers to both the object and
// the loader that knows how to free it.
static void res_free_object(ResourceObject* p_res)
{
    if (p_res->mpObject != nullptr && p_res->mpLoader != nullptr && p_res->mpLoader->mpFree != nullptr)
        p_res->mpLoader->mpFree(p_res->mpObject);
    MEM_FREE(p_res);
}

// Frees what is still loaded whatever its hold count, so ResourceObject pointers kept by callers
// are dead afterwards. Each leftover is logged with its count.
void res_manager_destroy(void)
{
    while (spResources != nullptr) {
        ResourceObject* p_res = spResources;
        // The head moves on before the record is freed, as mpNext lies inside that record.
        spResources = p_res->mpNext;
        debug_printf("res_manager_destroy: %s still held %d times\n", p_res->mPath, p_res->mHoldCount);
        res_free_object(p_res);
    }
    sResourceCount = 0;
    sLoaderCount = 0;
    sModPaths[0] = '\0';
    sbResManagerExists = false;
}

bool res_manager_exists(void) { return sbResManagerExists; }

void res_set_mod_paths(const char* p_paths)
{
    ASSERT(p_paths != NULL);
    snprintf(sModPaths, sizeof sModPaths, "%s", p_paths ? p_paths : "");
}

const char* res_get_mod_paths(void) { return sModPaths; }

// Returns the last extension with its dot, pointing into p_path, or "" if there is none.
// "a/tree.old.png" gives ".png"; "shapes.v2/tree" gives "" because its dot lies before the last
// slash.
static const char* res_extension(const char* p_path)
{
    const char* p_slash = strrchr(p_path, '/');
    const char* p_dot = strrchr(p_path, '.');
    if (p_dot == nullptr || (p_slash != nullptr && p_dot < p_slash)) return "";
    return p_dot;
}

// Extensions are registered with their dot, the form res_extension returns. Registering one again,
// in any case, replaces its functions in place, so the table does not grow.
void res_register_loader(const char* p_extension, ResLoadFn load, ResFreeFn free_fn)
{
    ASSERT_OR_RETURN(p_extension != NULL);
    ResLoader* p_slot = nullptr;
    for (int i = 0; i < sLoaderCount; i++) {
        if (strcasecmp(sLoaders[i].mExtension, p_extension) == 0) p_slot = &sLoaders[i];
    }
    if (p_slot == nullptr) {
        if (sLoaderCount >= RES_MAX_LOADERS) {
            WARNING("res_register_loader: too many loaders");
            return;
        }
        p_slot = &sLoaders[sLoaderCount++];
    }
    snprintf(p_slot->mExtension, sizeof p_slot->mExtension, "%s", p_extension);
    for (char* p = p_slot->mExtension; *p != '\0'; p++) *p = (char)tolower((unsigned char)*p);
    p_slot->mpLoad = load;
    p_slot->mpFree = free_fn;
}

const ResLoader* res_find_loader(const char* p_path)
{
    if (p_path == nullptr) return nullptr;
    const char* p_ext = res_extension(p_path);
    for (int i = 0; i < sLoaderCount; i++) {
        if (strcasecmp(sLoaders[i].mExtension, p_ext) == 0) return &sLoaders[i];
    }
    return nullptr;
}

// Accepts relative paths only. Whole components are compared, so "a/../b" is refused while
// "a..b/c" passes.
bool res_path_is_allowed(const char* p_path)
{
    if (p_path == nullptr || p_path[0] == '\0' || p_path[0] == '/') return false;
    // No ".." component anywhere.
    const char* p = p_path;
    while (*p != '\0') {
        const char* p_end = strchr(p, '/');
        size_t len = p_end ? (size_t)(p_end - p) : strlen(p);
        if (len == 2 && p[0] == '.' && p[1] == '.') return false;
        if (p_end == nullptr) break;
        p = p_end + 1;
    }
    return true;
}

static bool res_is_file(const char* p_path)
{
    struct stat info;
    return stat(p_path, &info) == 0 && S_ISREG(info.st_mode);
}

// Walks the path a component at a time, taking the entry that equals each
// component without regard to case.
static bool res_resolve_case(const char* p_path, char* p_out, size_t out_size)
{
    char built[RES_PATH_SIZE] = "";
    size_t built_len = 0;
    const char* p = p_path;
    while (*p != '\0') {
        const char* p_end = strchr(p, '/');
        size_t len = p_end ? (size_t)(p_end - p) : strlen(p);
        char part[256];
        // A longer component could not be held in part, so the path counts as not found.
        if (len >= sizeof part) return false;
        memcpy(part, p, len);
        part[len] = '\0';
        // Empty and "." components add nothing: "a//./b" resolves as "a/b".
        if (len > 0 && strcmp(part, ".") != 0) {
            DIR* p_dir = opendir(built_len > 0 ? built : ".");
            if (p_dir == nullptr) return false;
            const char* p_match = nullptr;
            char match[256];
            for (dirent* p_entry = readdir(p_dir); p_entry != nullptr; p_entry = readdir(p_dir)) {
                // An exact match ends the scan. Otherwise the last entry differing only in case
                // stands, which depends on directory order if several do.
                if (strcmp(p_entry->d_name, part) == 0 || strcasecmp(p_entry->d_name, part) == 0) {
                    snprintf(match, sizeof match, "%s", p_entry->d_name);
                    p_match = match;
                    if (strcmp(p_entry->d_name, part) == 0) break;
                }
            }
            closedir(p_dir);
            if (p_match == nullptr) return false;
            int n = snprintf(built + built_len, sizeof built - built_len, "%s%s",
                             built_len > 0 ? "/" : "", p_match);
            // snprintf returns the length it wanted to write, so this catches a truncated path
            // before built_len moves past the buffer.
            if (n < 0 || (size_t)n >= sizeof built - built_len) return false;
            built_len += (size_t)n;
        }
        if (p_end == nullptr) break;
        p = p_end + 1;
    }
    // The walk also matches directories, so the final result must still prove to be a regular
    // file.
    if (built_len == 0 || !res_is_file(built)) return false;
    if (built_len + 1 > out_size) return false;
    memcpy(p_out, built, built_len + 1);
    return true;
}

// Tries the path as spelled first and scans directories only if that fails. On success p_out holds
// the spelling found on disk, so "Data/Tree.PNG" may come back as "data/tree.png"; on failure it
// is left untouched.
bool res_resolve_path(const char* p_path, char* p_out, size_t out_size)
{
    if (!res_path_is_allowed(p_path)) return false;
    if (res_is_file(p_path)) {
        if (strlen(p_path) + 1 > out_size) return false;
        memcpy(p_out, p_path, strlen(p_path) + 1);
        return true;
    }
    return res_resolve_case(p_path, p_out, out_size);
}

// The stream owns a copy of the bytes, so the caller may free p_data at once. An empty input still
// gets a one-byte block, which keeps mpData non-null.
ResStream* res_stream_from_memory(const void* p_data, size_t size, const char* p_name)
{
    ResStream* p_stream = (ResStream*)MEM_ALLOC(sizeof(ResStream));
    if (p_stream == nullptr) return nullptr;
    memset(p_stream, 0, sizeof *p_stream);
    p_stream->mpData = (unsigned char*)MEM_ALLOC_ARRAY(size > 0 ? size : 1);
    if (p_stream->mpData == nullptr) {
        MEM_FREE(p_stream);
        return nullptr;
    }
    if (size > 0) memcpy(p_stream->mpData, p_data, size);
    p_stream->mSize = size;
    snprintf(p_stream->mPath, sizeof p_stream->mPath, "%s", p_name ? p_name : "");
    return p_stream;
}

// Reads the whole file into memory, so the file is closed again before the stream is returned. The
// caller owns the stream and ends it with res_close_stream.
ResStream* res_open_stream(const char* p_path)
{
    char path[RES_PATH_SIZE];
    if (p_path == nullptr) return nullptr;
    if (!res_path_is_allowed(p_path)) {
        debug_logf("res_open_stream: refused path %s\n", p_path);
        return nullptr;
    }
    if (!res_resolve_path(p_path, path, sizeof path)) return nullptr;
    FILE* p_file = fopen(path, "rb");
    if (p_file == nullptr) return nullptr;
    ResStream* p_stream = nullptr;
    if (fseek(p_file, 0, SEEK_END) == 0) {
        long size = ftell(p_file);
        if (size >= 0 && fseek(p_file, 0, SEEK_SET) == 0) {
            p_stream = (ResStream*)MEM_ALLOC(sizeof(ResStream));
            if (p_stream != nullptr) {
                memset(p_stream, 0, sizeof *p_stream);
                // The extra byte is set to zero behind the data and not counted in mSize; it also
                // keeps the allocation above zero for an empty file.
                p_stream->mpData = (unsigned char*)MEM_ALLOC_ARRAY((size_t)size + 1);
                // A short read counts as failure, so no partly filled stream gets out.
                if (p_stream->mpData == nullptr ||
                    fread(p_stream->mpData, 1, (size_t)size, p_file) != (size_t)size) {
                    if (p_stream->mpData != nullptr) MEM_FREE(p_stream->mpData);
                    MEM_FREE(p_stream);
                    p_stream = nullptr;
                } else {
                    p_stream->mpData[size] = 0;
                    p_stream->mSize = (size_t)size;
                    // Keeps the path as requested, not the resolved spelling.
                    snprintf(p_stream->mPath, sizeof p_stream->mPath, "%s", p_path);
                }
            }
        }
    }
    fclose(p_file);
    return p_stream;
}

void res_close_stream(ResStream* p_stream)
{
    if (p_stream == nullptr) return;
    if (p_stream->mpData != nullptr) MEM_FREE(p_stream->mpData);
    MEM_FREE(p_stream);
}

size_t res_stream_read(ResStream* p_stream, void* p_dest, size_t count)
{
    if (p_stream == nullptr || p_dest == nullptr) return 0;
    // mPos must not exceed mSize, or this unsigned subtraction wraps. The clamp below preserves
    // that: with size 10 and position 8, a request for 4 copies 2 and leaves the position at 10.
    size_t left = p_stream->mSize - p_stream->mPos;
    if (count > left) count = left;
    memcpy(p_dest, p_stream->mpData + p_stream->mPos, count);
    p_stream->mPos += count;
    return count;
}

size_t res_stream_get_size(const ResStream* p_stream) { return p_stream ? p_stream->mSize : 0; }
const unsigned char* res_stream_get_data(const ResStream* p_stream) { return p_stream ? p_stream->mpData : nullptr; }

// Each successful call adds one hold that the caller must give back with res_release. Loading
// "Tree.png" and then "tree.PNG" yields the same resource with a count of 2. Failures are not
// remembered, so a later call tries again.
ResourceObject* res_load(const char* p_path)
{
    if (p_path == nullptr || !sbResManagerExists) return nullptr;
    for (ResourceObject* p_res = spResources; p_res != nullptr; p_res = p_res->mpNext) {
        if (strcasecmp(p_res->mPath, p_path) == 0) {
            p_res->mHoldCount++;
            return p_res;
        }
    }
    const ResLoader* p_loader = res_find_loader(p_path);
    if (p_loader == nullptr || p_loader->mpLoad == nullptr) {
        debug_printf("res_load: no loader for %s\n", p_path);
        return nullptr;
    }
    ResStream* p_stream = res_open_stream(p_path);
    if (p_stream == nullptr) return nullptr;
    void* p_object = p_loader->mpLoad(p_stream);
    // The stream's bytes end here, so a loader must copy whatever its object needs from them.
    res_close_stream(p_stream);
    if (p_object == nullptr) {
        debug_logf("res_load: %s did not load\n", p_path);
        return nullptr;
    }
    ResourceObject* p_res = (ResourceObject*)MEM_ALLOC(sizeof(ResourceObject));
    if (p_res == nullptr) {
        if (p_loader->mpFree != nullptr) p_loader->mpFree(p_object);
        return nullptr;
    }
    memset(p_res, 0, sizeof *p_res);
    snprintf(p_res->mPath, sizeof p_res->mPath, "%s", p_path);
    p_res->mpObject = p_object;
    // Points into the static loader table, whose slots never move.
    p_res->mpLoader = p_loader;
    p_res->mHoldCount = 1;
    p_res->mpNext = spResources;
    spResources = p_res;
    sResourceCount++;
    return p_res;
}

void* res_get_object(const ResourceObject* p_res) { return p_res ? p_res->mpObject : nullptr; }

void res_hold(ResourceObject* p_res)
{
    if (p_res != nullptr) p_res->mHoldCount++;
}

static void res_unlink(ResourceObject* p_res)
{
    // Walking the links themselves rather than the records lets the head and later entries be
    // removed the same way.
    for (ResourceObject** pp = &spResources; *pp != nullptr; pp = &(*pp)->mpNext) {
        if (*pp == p_res) {
            *pp = p_res->mpNext;
            sResourceCount--;
            return;
        }
    }
}

void res_release(ResourceObject* p_res)
{
    if (p_res == nullptr) return;
    ASSERT(p_res->mHoldCount > 0);
    if (--p_res->mHoldCount > 0) return;
    // Unlinked before it is freed, so the list never leads to released memory.
    res_unlink(p_res);
    res_free_object(p_res);
}

// Sweeps out records whose count is zero or less and returns how many were freed.
int res_purge(void)
{
    int freed = 0;
    ResourceObject** pp = &spResources;
    while (*pp != nullptr) {
        ResourceObject* p_res = *pp;
        if (p_res->mHoldCount <= 0) {
            *pp = p_res->mpNext;
            sResourceCount--;
            res_free_object(p_res);
            freed++;
        } else {
            // The link advances only past a kept record; after a removal it already names the next
            // one.
            pp = &p_res->mpNext;
        }
    }
    return freed;
}

int res_get_loaded_count(void) { return sResourceCount; }
