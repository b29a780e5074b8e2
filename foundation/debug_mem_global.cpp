// The process's global operator new and delete, every form, served by the
// memory manager's default heap (plain new records no file: "Undetermined",
// line 0). new of 0 bytes returns a unique block; a throwing new that cannot
// be served calls the new-handler and finally throws std::bad_alloc.
// Alignments above 16 bytes are served by the C library inside a marked
// block, which every delete form recognises. With DEBUG_MEM_PASSTHROUGH all
// of it goes to the C library.
#include "foundation/debug_mem_internal.h"

#include <cstdlib>
#include <new>

#ifndef DEBUG_MEM_PASSTHROUGH
#define DEBUG_MEM_PASSTHROUGH 0
#endif

static inline void* global_try_alloc(size_t size, size_t alignment, bool b_array)
{
    if (size == 0) size = 1;
#if DEBUG_MEM_PASSTHROUGH
    (void)b_array;
    if (alignment <= MEM_ALIGNMENT) return malloc(size);
    void* p = nullptr;
    return posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
#else
    if (alignment <= MEM_ALIGNMENT) return mem_heap_alloc(mem_heap_default(), size, b_array, nullptr, 0);
    return mem_heap_alloc_aligned(mem_heap_default(), size, alignment, b_array);
#endif
}

static void* global_new(size_t size, size_t alignment, bool b_array)
{
    for (;;) {
        void* p = global_try_alloc(size, alignment, b_array);
        if (p != nullptr) return p;
        std::new_handler p_handler = std::get_new_handler();
        if (p_handler == nullptr) throw std::bad_alloc();
        p_handler();
    }
}

static void* global_new_nothrow(size_t size, size_t alignment, bool b_array) noexcept
{
    try {
        return global_new(size, alignment, b_array);
    } catch (...) {
        return nullptr;
    }
}

static inline void global_delete(void* p, bool b_array) noexcept
{
#if DEBUG_MEM_PASSTHROUGH
    (void)b_array;
    free(p);
#else
    mem_heap_release(mem_heap_default(), p, b_array);
#endif
}

void* operator new(size_t size) { return global_new(size, 0, false); }
void* operator new[](size_t size) { return global_new(size, 0, true); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return global_new_nothrow(size, 0, false); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return global_new_nothrow(size, 0, true); }

void* operator new(size_t size, std::align_val_t alignment) { return global_new(size, (size_t)alignment, false); }
void* operator new[](size_t size, std::align_val_t alignment) { return global_new(size, (size_t)alignment, true); }
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return global_new_nothrow(size, (size_t)alignment, false);
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return global_new_nothrow(size, (size_t)alignment, true);
}

void operator delete(void* p) noexcept { global_delete(p, false); }
void operator delete[](void* p) noexcept { global_delete(p, true); }
void operator delete(void* p, size_t) noexcept { global_delete(p, false); }
void operator delete[](void* p, size_t) noexcept { global_delete(p, true); }
void operator delete(void* p, const std::nothrow_t&) noexcept { global_delete(p, false); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { global_delete(p, true); }

void operator delete(void* p, std::align_val_t) noexcept { global_delete(p, false); }
void operator delete[](void* p, std::align_val_t) noexcept { global_delete(p, true); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { global_delete(p, false); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { global_delete(p, true); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { global_delete(p, false); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { global_delete(p, true); }
