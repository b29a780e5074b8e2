// The memory manager's process-wide interface: the default heap, valid from
// the first call (before any constructor runs), and the debug_mem_* set that
// works on it. With DEBUG_MEM_PASSTHROUGH the allocation functions go to the C
// library instead and the statistics report nothing.
#include "foundation/debug_mem_internal.h"

#include <cstdlib>
#include <cstring>

#include "foundation/debug.h"

#ifndef DEBUG_MEM_PASSTHROUGH
// The manager's own branch is built unless the build sets this to 1. Both branches define the same
// allocate, release, resize and statistics functions, and the wrappers after the conditional part
// go through those, so they serve either build. debug_mem_global.cpp tests the same macro and
// needs the same value, or new and delete would use a different allocator from this set.
#define DEBUG_MEM_PASSTHROUGH 0
#endif

// Constant-initialised: no constructor runs, no destructor either, so
// allocations and releases from other static constructors and destructors
// always find it ready.
static MemHeap sDefaultHeap;

// The address also selects the fast path: mem_heap_alloc, mem_heap_release and mem_heap_resize use
// the thread's cache only when given this heap.
MemHeap* mem_heap_default(void) { return &sDefaultHeap; }

// Such a block has no MemBlockHeader in front, so it must go back through debug_mem_system_free,
// not debug_mem_release.
void* debug_mem_system_malloc(size_t bytes) { return malloc(bytes); }
void  debug_mem_system_free(void* p) { free(p); }

#if DEBUG_MEM_PASSTHROUGH

// Allocation numbers are still counted, so the break allocation works.
static void passthrough_count(void)
{
    // fetch_add returns the count before the increment, so concurrent callers get distinct
    // numbers.
    int64_t alloc_num = sDefaultHeap.mAllocCount.fetch_add(1, std::memory_order_relaxed);
    int64_t break_alloc = sDefaultHeap.mBreakAlloc.load(std::memory_order_relaxed);
    if (break_alloc != -1 && alloc_num == break_alloc) ERROR_REPORT("memory error");
}

void* debug_mem_alloc(size_t size, bool b_array, const char* file_name, int line)
{
    (void)b_array;
    (void)file_name;
    (void)line;
    if (size > MEM_MAX_REQUEST) {
        ASSERT_TEXT(false, "size < MaxAllocationAmount");
        return nullptr;
    }
    // Refused and empty requests both leave before the count and use up no allocation number.
    if (size == 0) return nullptr;
    passthrough_count();
    return malloc(size);
}

void debug_mem_release(const void* p, bool b_array)
{
    (void)b_array;
    free((void*)p);
}

void* debug_mem_resize(void* p, size_t size, const char* file_name, int line)
{
    // Tested before the null pointer, so a null pointer with size 0 allocates nothing.
    if (size == 0) {
        free(p);
        return nullptr;
    }
    if (p == nullptr) return debug_mem_alloc(size, false, file_name, line);
    if (size > MEM_MAX_REQUEST) {
        ASSERT_TEXT(false, "size < MaxAllocationAmount");
        return nullptr;
    }
    // Moving an existing block takes no allocation number, so the break allocation can't trigger
    // here. When realloc fails, p stays valid.
    return realloc(p, size);
}

void debug_mem_set_mark(void) {}
int debug_mem_dump_since_mark(const char* file_name) { (void)file_name; return 0; }
size_t debug_mem_get_page_bytes(void) { return 0; }
size_t debug_mem_get_allocated_bytes(void) { return 0; }
void debug_mem_set_min_page_size(uint32_t bytes) { (void)bytes; }
void debug_mem_log_start(const char* file_name) { (void)file_name; }
void debug_mem_log_stop(void) {}

#else

void* debug_mem_alloc(size_t size, bool b_array, const char* file_name, int line)
{
    // The header stores the file_name pointer, not a copy, and a later dump reads it, so the text
    // must outlive the block.
    return mem_heap_alloc(&sDefaultHeap, size, b_array, file_name, line);
}

void debug_mem_release(const void* p, bool b_array)
{
    mem_heap_release(&sDefaultHeap, p, b_array);
}

void* debug_mem_resize(void* p, size_t size, const char* file_name, int line)
{
    // A block resized in place keeps the file, line and number of its first allocation; a moved
    // one gets new ones.
    return mem_heap_resize(&sDefaultHeap, p, size, file_name, line);
}

void debug_mem_set_mark(void) { mem_heap_set_mark(&sDefaultHeap); }
int debug_mem_dump_since_mark(const char* file_name) { return mem_heap_dump_since_mark(&sDefaultHeap, file_name); }
size_t debug_mem_get_page_bytes(void) { return mem_heap_get_page_bytes(&sDefaultHeap); }
// Counts rounded block sizes, so a 20-byte request adds at least 32. Over-aligned blocks lie in no
// page and are left out.
size_t debug_mem_get_allocated_bytes(void) { return mem_heap_get_allocated_bytes(&sDefaultHeap); }
// The heap rounds the value down to a multiple of 16: 100 becomes 96.
void debug_mem_set_min_page_size(uint32_t bytes) { mem_heap_set_min_page_size(&sDefaultHeap, bytes); }
void debug_mem_log_start(const char* file_name) { mem_heap_log_start(&sDefaultHeap, file_name); }
void debug_mem_log_stop(void) { mem_heap_log_stop(&sDefaultHeap); }

#endif

// Shared by both builds, since passthrough_count reads the same field.
void debug_mem_set_break_alloc(int64_t alloc_num) { mem_heap_set_break_alloc(&sDefaultHeap, alloc_num); }

void* debug_mem_new(size_t size, const char* file_name, int line)
{
    // The assertion only reports; the allocation still goes ahead with the null name.
    ASSERT_TEXT(file_name != NULL, "fileName != NULL");
    return debug_mem_alloc(size, false, file_name, line);
}

void* debug_mem_new_array(size_t size, const char* file_name, int line)
{
    ASSERT_TEXT(file_name != NULL, "fileName != NULL");
    return debug_mem_alloc(size, true, file_name, line);
}

void* debug_mem_new_zeroed(size_t size, const char* file_name, int line)
{
    void* p = debug_mem_new(size, file_name, line);
    // Clears the requested bytes only: of the 32 bytes behind a 20-byte request, the last 12 keep
    // their old content.
    if (p != nullptr) memset(p, 0, size);
    return p;
}

void* debug_mem_malloc(size_t size, const char* file_name, int line)
{
    ASSERT_TEXT(file_name != NULL, "fileName != NULL");
    return debug_mem_alloc(size, false, file_name, line);
}

void debug_mem_free(void* p) { debug_mem_release(p, false); }

void* debug_mem_realloc(void* p, size_t size, const char* file_name, int line)
{
    return debug_mem_resize(p, size, file_name, line);
}

// The ranges must not overlap; debug_mem_move handles those that do.
void* debug_mem_copy(void* p_dest, const void* p_src, size_t bytes) { return memcpy(p_dest, p_src, bytes); }
void* debug_mem_move(void* p_dest, const void* p_src, size_t bytes) { return memmove(p_dest, p_src, bytes); }
void* debug_mem_set(void* p_dest, int value, size_t bytes) { return memset(p_dest, value, bytes); }

void* debug_mem_placement_new(size_t size, void* p_address)
{
    (void)size;
    // No header is written and nothing is allocated, so the storage remains the caller's to
    // release.
    return p_address;
}

size_t debug_mem_print_allocated_bytes(void)
{
    size_t bytes = debug_mem_get_allocated_bytes();
    debug_printf("Mem bytes used: %zu\n", bytes);
    return bytes;
}

size_t debug_mem_print_page_bytes(void)
{
    size_t bytes = debug_mem_get_page_bytes();
    debug_printf("Page mem bytes used: %zu\n", bytes);
    return bytes;
}
