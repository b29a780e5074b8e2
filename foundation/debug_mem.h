// Debug memory manager: every dynamic record of the system comes from here.
//
// A best-fit allocator over large pages taken from the system (8 MB at least).
// A guarded header in front of every block records the source file name and
// line of the allocation, its allocation number and its size. Free blocks are
// kept in a red-black tree keyed by size, one node per distinct size, each
// node holding its blocks oldest first; neighbours merge on release. The
// manager also serves the process's global operator new and delete (all
// forms), and a malloc/free/realloc-style set with file and line.
//
// One non-recursive mutex makes it safe for all threads; each thread keeps a
// few of the small blocks it released from the process's heap and takes them
// again without the mutex (see debug_mem_flush_thread_cache). Allocation
// numbers are unique and increase within each thread; a thread of the
// process's heap takes them in small batches, so the numbers of different
// threads interleave in no fixed order, but every block allocated after
// debug_mem_set_mark is numbered at or after the mark. Reports raised inside
// the manager (double release, guard failures, the break allocation) are
// handed to the reporters of foundation/debug.h once the mutex is given back,
// so a log callback may allocate.
//
// Sizes: data areas start on 16-byte boundaries and are rounded up to 16
// bytes. A request above MEM_MAX_REQUEST (about 4 GiB) is refused with the
// failed assertion "size < MaxAllocationAmount": the allocators return null,
// operator new throws std::bad_alloc.
//
// Built with DEBUG_MEM_PASSTHROUGH=1 (sanitizer and fuzz builds) the debug_mem_*
// allocation functions and the global new and delete go straight to the C
// library, so the sanitizer sees every heap error; the statistics and the dump
// then report nothing. The MemHeap instance functions always run the manager.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/debug.h"

// The bare source file name of the caller, for the records' allocation sites.
#if defined(__FILE_NAME__)
#define MEM_FILE __FILE_NAME__
#else
#define MEM_FILE debug_base_name(__FILE__)
#endif

#define MEM_ALLOC(size) debug_mem_new((size), MEM_FILE, __LINE__)
#define MEM_ALLOC_ARRAY(size) debug_mem_new_array((size), MEM_FILE, __LINE__)
#define MEM_FREE(p) debug_mem_release((p), false)
#define MEM_RESIZE(p, size) debug_mem_resize((p), (size), MEM_FILE, __LINE__)
// A plain record, zero-filled (null when refused).
#define MEM_NEW(Type) ((Type*)debug_mem_new_zeroed(sizeof(Type), MEM_FILE, __LINE__))

// Core operations on the process's heap.
// Allocation of 0 bytes returns null and takes no allocation number.
void* debug_mem_alloc(size_t size, bool b_array, const char* file_name, int line);
// Null is ignored; a block that is not allocated is reported and left alone.
// The array flag is accepted and not tested.
void  debug_mem_release(const void* p, bool b_array);
// Size 0 releases and returns null; null allocates. Otherwise returns the
// pointer to use from now on; null when refused, p then stays valid.
void* debug_mem_resize(void* p, size_t size, const char* file_name, int line);

// The system's records (file_name must not be null).
void* debug_mem_new(size_t size, const char* file_name, int line);
void* debug_mem_new_array(size_t size, const char* file_name, int line);
void* debug_mem_new_zeroed(size_t size, const char* file_name, int line);

// The malloc-style set with file and line.
void* debug_mem_malloc(size_t size, const char* file_name, int line);
void  debug_mem_free(void* p);
void* debug_mem_realloc(void* p, size_t size, const char* file_name, int line);
void* debug_mem_copy(void* p_dest, const void* p_src, size_t bytes);
void* debug_mem_move(void* p_dest, const void* p_src, size_t bytes);
void* debug_mem_set(void* p_dest, int value, size_t bytes);
void* debug_mem_placement_new(size_t size, void* p_address);

// Straight to the C library, outside the manager.
void* debug_mem_system_malloc(size_t bytes);
void  debug_mem_system_free(void* p);

// Allocation mark and dump: one line "%s\t%d\t%d\t%d" (file name or
// "Undetermined", line, request size, allocation number) is appended to
// file_name for every allocated block numbered at or after the mark. Returns
// the number of lines.
void   debug_mem_set_mark(void);
int    debug_mem_dump_since_mark(const char* file_name);
size_t debug_mem_get_page_bytes(void);
size_t debug_mem_get_allocated_bytes(void);
size_t debug_mem_print_allocated_bytes(void);   // also "Mem bytes used: %d\n"
size_t debug_mem_print_page_bytes(void);        // also "Page mem bytes used: %d\n"
// The allocation with this number reports "memory error" (-1: none).
void   debug_mem_set_break_alloc(int64_t alloc_num);
void   debug_mem_set_min_page_size(uint32_t bytes);
// The allocation log: one line per allocation, release and resize.
void   debug_mem_log_start(const char* file_name);
void   debug_mem_log_stop(void);

// Separate heaps, for tests where byte counts matter. The debug_mem_* set
// works on mem_heap_default().
struct MemHeap;
MemHeap* mem_heap_create(void);
void     mem_heap_destroy(MemHeap* p_heap);   // gives every page back
MemHeap* mem_heap_default(void);
void*  mem_heap_alloc(MemHeap* p_heap, size_t size, bool b_array, const char* file_name, int line);
// Alignment above 16 bytes is served by the C library inside a marked block
// that mem_heap_release recognises.
void*  mem_heap_alloc_aligned(MemHeap* p_heap, size_t size, size_t alignment, bool b_array);
void   mem_heap_release(MemHeap* p_heap, const void* p, bool b_array);
void*  mem_heap_resize(MemHeap* p_heap, void* p, size_t size, const char* file_name, int line);
void   mem_heap_set_mark(MemHeap* p_heap);
int    mem_heap_dump_since_mark(MemHeap* p_heap, const char* file_name);
size_t mem_heap_get_page_bytes(MemHeap* p_heap);
size_t mem_heap_get_allocated_bytes(MemHeap* p_heap);
// How often an operation found another thread inside the manager and waited.
// The first of them is reported as the warning "mem: attempting to access
// locked memory manager"; the rest are only counted.
uint64_t mem_heap_get_contended_locks(MemHeap* p_heap);
// Released blocks of up to 4096 bytes of the process's heap are kept by the
// releasing thread (a few of each size, at most 1 MB) and handed out again
// to it without the mutex; a block kept so counts as neither allocated nor
// free. A thread's blocks go back to the heap when it ends, or now:
void   debug_mem_flush_thread_cache(void);
void   mem_heap_set_break_alloc(MemHeap* p_heap, int64_t alloc_num);
void   mem_heap_set_min_page_size(MemHeap* p_heap, uint32_t bytes);
void   mem_heap_log_start(MemHeap* p_heap, const char* file_name);
void   mem_heap_log_stop(MemHeap* p_heap);
