// The engine's resource manager: files under the one resource directory
// ("data"), paths relative to the working directory and beginning "data/".
// Loaded objects are shared by path and counted by holds; the last release
// frees the object. Streams read a whole file into memory.
//
// Paths that are absolute or step out with ".." are refused. A path that is
// not found as written is looked up once more without regard to letter case,
// component by component.
#pragma once

#include <cstddef>

enum { RES_PATH_SIZE = 512, RES_MAX_LOADERS = 16, RES_EXT_SIZE = 16 };

struct ResStream {
    unsigned char* mpData;
    size_t mSize;
    size_t mPos;
    char mPath[RES_PATH_SIZE];
};

// A loader makes an object from a stream (null when the file is not valid)
// and frees what it made.
typedef void* (*ResLoadFn)(ResStream* p_stream);
typedef void (*ResFreeFn)(void* p_object);

struct ResLoader {
    char mExtension[RES_EXT_SIZE];  // ".png", lower case
    ResLoadFn mpLoad;
    ResFreeFn mpFree;
};

struct ResourceObject {
    char mPath[RES_PATH_SIZE];
    void* mpObject;
    const ResLoader* mpLoader;
    int mHoldCount;
    ResourceObject* mpNext;
};

void res_manager_create(void);
// Frees everything still loaded (each reported) and forgets the loaders.
void res_manager_destroy(void);
bool res_manager_exists(void);

// The resource directories (this system names one: "data").
void res_set_mod_paths(const char* p_paths);
const char* res_get_mod_paths(void);

// Registers (or replaces) the loader of an extension such as ".png".
void res_register_loader(const char* p_extension, ResLoadFn load, ResFreeFn free_fn);
const ResLoader* res_find_loader(const char* p_path);

// A hold on the object of `p_path`, loaded on first use; null when the file
// is missing, has no loader or does not load.
ResourceObject* res_load(const char* p_path);
void* res_get_object(const ResourceObject* p_res);
void  res_hold(ResourceObject* p_res);
// One hold less; the last one frees the object. Null is ignored.
void  res_release(ResourceObject* p_res);
// Frees objects that nobody holds (there are none unless a loader failed
// half-way); returns how many were freed.
int   res_purge(void);
int   res_get_loaded_count(void);

// The file as found on disk (case fallback included) into `p_out`; false when
// there is none or the path is refused.
bool res_resolve_path(const char* p_path, char* p_out, size_t out_size);
bool res_path_is_allowed(const char* p_path);

// The whole file in memory; null when it cannot be opened.
ResStream* res_open_stream(const char* p_path);
void   res_close_stream(ResStream* p_stream);
size_t res_stream_read(ResStream* p_stream, void* p_dest, size_t count);
size_t res_stream_get_size(const ResStream* p_stream);
const unsigned char* res_stream_get_data(const ResStream* p_stream);
// A stream over bytes already in memory (copied), for tests and archives.
ResStream* res_stream_from_memory(const void* p_data, size_t size, const char* p_name);
