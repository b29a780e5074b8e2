// The memory manager's heap: pages, best-fit allocation with splitting,
// release with neighbour merging, resize in place or by moving, the guard
// check, the lock with its busy flag, the held-back reports, the statistics,
// the allocation mark and dump, and the allocation log.
#include "foundation/debug_mem_internal.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/debug.h"

static const char* const MEM_UNDETERMINED = "Undetermined";

static inline const char* mem_name_or_undetermined(const char* name)
{
    return name != nullptr ? name : MEM_UNDETERMINED;
}

static inline uint32_t mem_round_up(size_t size)
{
    return (uint32_t)((size + (MEM_ALIGNMENT - 1)) & ~(size_t)(MEM_ALIGNMENT - 1));
}

static inline bool mem_guards_are(const MemBlockHeader* p_block, uint32_t guard)
{
    uint32_t differ = 0;
    for (uint32_t i = 0; i < MEM_GUARD_WORDS; i++) {
        differ |= (p_block->mPreGuard[i] ^ guard) | (p_block->mPostGuard[i] ^ guard);
    }
    return differ == 0;
}

// An allocated block carries the flag and intact allocated guards; anything
// else (a freed block, a stale header inside a merged block, a stray pointer)
// is never worked on.
static inline bool mem_block_is_allocated(const MemBlockHeader* p_block)
{
    return (p_block->mFlags & MEM_FLAG_ALLOCATED) != 0 && mem_guards_are(p_block, MEM_GUARD_ALLOCATED);
}

//----------------------------------------------------------------------------
// Reports held back until the mutex is given back.

void mem_report_pending(MemHeap* p_heap, MemReportKind kind, const char* file, int line,
                        const char* format, ...)
{
    if (p_heap->mNumPending >= (int)MEM_PENDING_REPORTS) return;
    MemReport* p_report = &p_heap->mPending[p_heap->mNumPending++];
    p_report->mKind = kind;
    p_report->mpFile = file;
    p_report->mLine = line;
    va_list args;
    va_start(args, format);
    vsnprintf(p_report->mText, sizeof p_report->mText, format, args);
    va_end(args);
}

#define MEM_PENDING(heap, kind, ...) mem_report_pending((heap), (kind), DEBUG_FILE, __LINE__, __VA_ARGS__)

static void mem_emit_report(const MemReport* p_report)
{
    switch (p_report->mKind) {
    case MEM_REPORT_WARNING: debug_warning(p_report->mpFile, p_report->mLine, p_report->mText); break;
    case MEM_REPORT_ERROR: debug_error(p_report->mpFile, p_report->mLine, p_report->mText); break;
    case MEM_REPORT_ASSERT: debug_assert_failed(p_report->mpFile, p_report->mLine, p_report->mText); break;
    case MEM_REPORT_ERRORF: debug_errorf("%s", p_report->mText); break;
    }
}

// The default end of a heap whose pages the system refused: nothing that was
// allocated survives, so the process stops here.
static void mem_stop_process(void)
{
    fputs("Memory Error: Error allocating virtual memory.\n", stderr);
    fflush(nullptr);
    _exit(EXIT_FAILURE);
}

//----------------------------------------------------------------------------
// The lock.

static inline void mem_cpu_relax(void)
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

static void mem_lock(MemHeap* p_heap)
{
    if (p_heap->mbBusy.load(std::memory_order_relaxed)) {
        // Another thread is inside the manager. Waiting is normal between
        // threads, so only the first such entry of a heap is reported; every
        // one is counted (mem_heap_get_contended_locks), and the allocation
        // path formats nothing.
        if (p_heap->mContendedLocks.fetch_add(1, std::memory_order_relaxed) == 0)
            WARNING("mem: attempting to access locked memory manager");
        // The manager holds the mutex for a short while only: try a little
        // longer before the mutex puts this thread to sleep.
        for (uint32_t spin = 0; spin < MEM_LOCK_SPINS; spin++) {
            if (!p_heap->mbBusy.load(std::memory_order_relaxed) && pthread_mutex_trylock(&p_heap->mMutex) == 0) {
                p_heap->mbBusy.store(true, std::memory_order_relaxed);
                return;
            }
            mem_cpu_relax();
        }
    }
    pthread_mutex_lock(&p_heap->mMutex);
    p_heap->mbBusy.store(true, std::memory_order_relaxed);
}

static void mem_unlock(MemHeap* p_heap)
{
    if (!p_heap->mbBusy.load(std::memory_order_relaxed)) {
        MEM_PENDING(p_heap, MEM_REPORT_WARNING, "mem: attempting to unlock mem manager that isn't locked!");
    }
    p_heap->mbBusy.store(false, std::memory_order_relaxed);
    if (p_heap->mNumPending == 0 && !p_heap->mbFatal) {
        pthread_mutex_unlock(&p_heap->mMutex);
        return;
    }
    MemReport reports[MEM_PENDING_REPORTS];
    int num_reports = p_heap->mNumPending;
    memcpy(reports, p_heap->mPending, sizeof(MemReport) * (size_t)num_reports);
    bool b_fatal = p_heap->mbFatal;
    MemFatalHook p_hook = p_heap->mpFatalHook;
    p_heap->mNumPending = 0;
    p_heap->mbFatal = false;
    pthread_mutex_unlock(&p_heap->mMutex);
    for (int i = 0; i < num_reports; i++) mem_emit_report(&reports[i]);
    if (b_fatal) {
        if (p_hook != nullptr) p_hook();
        else mem_stop_process();
    }
}

//----------------------------------------------------------------------------
// Guard check and pages.

void mem_check_guard(MemHeap* p_heap, const MemBlockHeader* p_block)
{
    if (mem_guards_are(p_block, MEM_GUARD_FREE)) return;
    for (uint32_t i = 0; i < MEM_GUARD_WORDS; i++) {
        if (p_block->mPreGuard[i] != MEM_GUARD_FREE || p_block->mPostGuard[i] != MEM_GUARD_FREE) {
            MEM_PENDING(p_heap, MEM_REPORT_ERROR, "checkGuard failed!");
        }
    }
}

// Gives every page back to the system and empties the heap.
static void mem_pages_give_back(MemHeap* p_heap)
{
    MemPage* p_page = p_heap->mpPages;
    while (p_page != nullptr) {
        MemPage* p_next = p_page->mpNext;
        p_heap->mPageBytes.fetch_sub(p_page->mTotalSize, std::memory_order_relaxed);
        p_heap->mpSystemFree(p_page);
        p_page = p_next;
    }
    p_heap->mpPages = nullptr;
    mem_tree_reset(p_heap);
}

MemPage* mem_page_new(MemHeap* p_heap, size_t data_bytes, bool b_block_page)
{
    size_t total = data_bytes + sizeof(MemPage);
    MemPage* p_page = (MemPage*)p_heap->mpSystemAlloc(total);
    if (p_page == nullptr) {
        mem_pages_give_back(p_heap);
        MEM_PENDING(p_heap, MEM_REPORT_ERROR, "Memory Error: Error allocating virtual memory.\n");
        p_heap->mbFatal = true;
        return nullptr;
    }
    p_page->mTotalSize = total;
    p_page->mpNext = p_heap->mpPages;
    p_page->mpBlockArea = (unsigned char*)(p_page + 1);
    p_page->mpFirstBlock = nullptr;
    p_heap->mpPages = p_page;
    p_heap->mPageBytes.fetch_add(total, std::memory_order_relaxed);
    if (b_block_page) {
        MemBlockHeader* p_block = (MemBlockHeader*)p_page->mpBlockArea;
        p_block->mSize = (uint32_t)(data_bytes - MEM_HEADER_SIZE);
        p_block->mpNext = nullptr;
        p_block->mpPrev = nullptr;
        p_block->mFlags = 0;
        mem_set_guards(p_block, MEM_GUARD_FREE);
        p_page->mpFirstBlock = p_block;
        mem_check_guard(p_heap, p_block);
    }
    return p_page;
}

//----------------------------------------------------------------------------
// Splitting and logging.

// Cuts a free block off behind the first `size` bytes of p_block's data and
// links it in address order. The caller puts it into the tree.
static MemBlockHeader* mem_split_tail(MemBlockHeader* p_block, uint32_t size)
{
    MemBlockHeader* p_tail = (MemBlockHeader*)((unsigned char*)mem_data_of(p_block) + size);
    p_tail->mSize = p_block->mSize - size - MEM_HEADER_SIZE;
    p_tail->mFlags = 0;
    p_tail->mpPrev = p_block;
    p_tail->mpNext = p_block->mpNext;
    if (p_tail->mpNext != nullptr) p_tail->mpNext->mpPrev = p_tail;
    mem_set_guards(p_tail, MEM_GUARD_FREE);
    p_block->mpNext = p_tail;
    p_block->mSize = size;
    return p_tail;
}

static inline bool mem_split_worthwhile(const MemBlockHeader* p_block, uint32_t size)
{
    return (uint64_t)p_block->mSize >= (uint64_t)size + MEM_SPLIT_THRESHOLD;
}

static void mem_log_line(MemHeap* p_heap, const char* format, ...) __attribute__((format(printf, 2, 3)));
static void mem_log_line(MemHeap* p_heap, const char* format, ...)
{
    char text[MEM_REPORT_TEXT_SIZE + MEM_LOG_NAME_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    log_file_append(text, p_heap->mLogName);
}

//----------------------------------------------------------------------------
// Allocation, release, resize.

static inline bool mem_size_refused(size_t size)
{
    if (size <= MEM_MAX_REQUEST) return false;
    debug_assert_failed(DEBUG_FILE, __LINE__, "size < MaxAllocationAmount");
    return true;
}

// Takes a block of n bytes out of the heap (under the mutex, a tree node
// reserved): the best fit, split when worthwhile, or a new page. Null when
// the system refused the page.
static MemBlockHeader* mem_carve_locked(MemHeap* p_heap, uint32_t n)
{
    MemBlockHeader* p_block = mem_tree_best_fit(p_heap, n);
    bool b_from_tree = p_block != nullptr;
    if (!b_from_tree) {
        size_t page_size = (size_t)n + MEM_HEADER_SIZE;
        uint32_t min_page = p_heap->mMinPageSize.load(std::memory_order_relaxed);
        if (page_size < min_page) page_size = min_page;
        MemPage* p_page = mem_page_new(p_heap, page_size, true);
        if (p_page == nullptr) return nullptr;
        p_block = p_page->mpFirstBlock;
    }
    if (mem_split_worthwhile(p_block, n)) {
        MemBlockHeader* p_tail = mem_split_tail(p_block, n);
        if (b_from_tree) mem_tree_exchange_block(p_heap, p_block, p_tail);
        else mem_tree_insert_block(p_heap, p_tail);
    } else if (b_from_tree) {
        mem_tree_remove_block(p_heap, p_block);
    }
    return p_block;
}

void* mem_heap_alloc(MemHeap* p_heap, size_t size, bool b_array, const char* file_name, int line)
{
    if (mem_size_refused(size)) return nullptr;
    if (size == 0) return nullptr;
    uint32_t n = mem_round_up(size);
    if (p_heap == mem_heap_default()) {
        void* p_cached = mem_cache_take(p_heap, n, b_array, file_name, line);
        if (p_cached != nullptr) return p_cached;
    }

    mem_lock(p_heap);
    if (!mem_tree_reserve_node(p_heap)) {
        mem_unlock(p_heap);
        return nullptr;
    }
    MemBlockHeader* p_block = mem_carve_locked(p_heap, n);
    if (p_block == nullptr) {
        mem_unlock(p_heap);
        return nullptr;
    }
    int64_t alloc_num = mem_next_alloc_num(p_heap);
    __atomic_store_n(&p_block->mFlags, MEM_FLAG_ALLOCATED | (b_array ? MEM_FLAG_ARRAY : 0u), __ATOMIC_RELEASE);
    mem_set_guards(p_block, MEM_GUARD_ALLOCATED);
    p_block->mLine = line;
    p_block->mpFileName = file_name;
    p_block->mAllocNum = alloc_num;
    p_block->mRequestSize = n;
    p_block->mpSystemBase = nullptr;
    if (p_heap->mbLogOn) {
        mem_log_line(p_heap, "alloc: %s %d %u %lld", mem_name_or_undetermined(file_name), line, n,
                     (long long)alloc_num);
    }
    int64_t break_alloc = p_heap->mBreakAlloc.load(std::memory_order_relaxed);
    if (break_alloc != -1 && alloc_num == break_alloc) {
        MEM_PENDING(p_heap, MEM_REPORT_ERROR, "memory error");
    }
    mem_unlock(p_heap);
    return mem_data_of(p_block);
}

void* mem_heap_alloc_aligned(MemHeap* p_heap, size_t size, size_t alignment, bool b_array)
{
    if (alignment <= MEM_ALIGNMENT) return mem_heap_alloc(p_heap, size, b_array, nullptr, 0);
    if (mem_size_refused(size)) return nullptr;
    if ((alignment & (alignment - 1)) != 0 || alignment > ((size_t)1 << 30)) return nullptr;
    if (size == 0) size = 1;
    size_t total = size + alignment + MEM_HEADER_SIZE;
    unsigned char* p_base = (unsigned char*)p_heap->mpSystemAlloc(total);
    if (p_base == nullptr) return nullptr;
    uintptr_t data = ((uintptr_t)p_base + MEM_HEADER_SIZE + alignment - 1) & ~(uintptr_t)(alignment - 1);
    MemBlockHeader* p_block = mem_header_of((void*)data);
    p_block->mpNext = nullptr;
    p_block->mpPrev = nullptr;
    p_block->mSize = mem_round_up(size);
    p_block->mFlags = MEM_FLAG_ALLOCATED | MEM_FLAG_SYSTEM | (b_array ? MEM_FLAG_ARRAY : 0u);
    p_block->mLine = 0;
    p_block->mAllocNum = -1;
    p_block->mpFileName = nullptr;
    p_block->mRequestSize = p_block->mSize;
    p_block->mpSystemBase = p_base;
    mem_set_guards(p_block, MEM_GUARD_ALLOCATED);
    return (void*)data;
}

// Joins the free block behind p_block into it (the caller handles the tree).
static inline void mem_absorb_next(MemBlockHeader* p_block)
{
    MemBlockHeader* p_next = p_block->mpNext;
    p_block->mSize += p_next->mSize + MEM_HEADER_SIZE;
    p_block->mpNext = p_next->mpNext;
    if (p_block->mpNext != nullptr) p_block->mpNext->mpPrev = p_block;
}

// A neighbour's flags may change outside the mutex (a thread's cache takes
// or puts its block), but never to or from 0: the answer is the same.
static inline bool mem_is_free_neighbour(const MemBlockHeader* p_block)
{
    return p_block != nullptr && __atomic_load_n(&p_block->mFlags, __ATOMIC_ACQUIRE) == 0;
}

// Gives a block back to the heap under the mutex (a tree node reserved):
// merged with free neighbours and put into the size tree.
static void mem_release_locked(MemHeap* p_heap, MemBlockHeader* p_block)
{
    __atomic_store_n(&p_block->mFlags, 0u, __ATOMIC_RELEASE);
    mem_set_guards(p_block, MEM_GUARD_FREE);

    MemBlockHeader* p_next = p_block->mpNext;
    bool b_next_free = mem_is_free_neighbour(p_next);
    if (b_next_free) mem_absorb_next(p_block);
    MemBlockHeader* p_prev = p_block->mpPrev;
    if (mem_is_free_neighbour(p_prev)) {
        mem_absorb_next(p_prev);
        if (b_next_free) mem_tree_remove_block(p_heap, p_next);
        mem_tree_exchange_block(p_heap, p_prev, p_prev);
    } else if (b_next_free) {
        mem_tree_exchange_block(p_heap, p_next, p_block);
    } else {
        mem_tree_insert_block(p_heap, p_block);
    }
}

void mem_heap_release(MemHeap* p_heap, const void* p, bool b_array)
{
    (void)b_array;  // accepted, not tested
    if (p == nullptr) return;
    MemBlockHeader* p_block = mem_header_of(p);
    // The header of a block released long after it was made is seldom in
    // the cache: its loads start before the lock is taken.
    __builtin_prefetch(p_block);
    __builtin_prefetch((unsigned char*)p_block + 64);
    if (p_heap == mem_heap_default() && (uintptr_t)p % MEM_ALIGNMENT == 0 && mem_block_is_allocated(p_block) &&
        mem_cache_put(p_heap, p_block))
        return;

    mem_lock(p_heap);
    if ((uintptr_t)p % MEM_ALIGNMENT != 0 || !mem_block_is_allocated(p_block)) {
        // The words that would hold the file and line are list links or
        // leftovers here: never shown as a text.
        uint32_t size = ((uintptr_t)p % MEM_ALIGNMENT != 0) ? 0u : p_block->mSize;
        MEM_PENDING(p_heap, MEM_REPORT_ERRORF, "Memory:free: deleting twice? allocated file %s line %d size %d",
                    MEM_UNDETERMINED, 0, (int)size);
        mem_unlock(p_heap);
        return;
    }
    if (p_block->mFlags & MEM_FLAG_SYSTEM) {
        void* p_base = p_block->mpSystemBase;
        p_block->mFlags = 0;
        mem_set_guards(p_block, MEM_GUARD_FREE);
        mem_unlock(p_heap);
        p_heap->mpSystemFree(p_base);
        return;
    }
    __builtin_prefetch(p_block->mpNext);  // the neighbours are looked at next
    __builtin_prefetch(p_block->mpPrev);
    if (!mem_tree_reserve_node(p_heap)) {
        mem_unlock(p_heap);
        return;
    }
    if (p_heap->mbLogOn) {
        mem_log_line(p_heap, "free:  %s %d %lld", mem_name_or_undetermined(p_block->mpFileName),
                     p_block->mLine, (long long)p_block->mAllocNum);
    }
    mem_release_locked(p_heap, p_block);
    mem_unlock(p_heap);
}

void* mem_heap_resize(MemHeap* p_heap, void* p, size_t size, const char* file_name, int line)
{
    if (size == 0) {
        mem_heap_release(p_heap, p, false);
        return nullptr;
    }
    if (p == nullptr) return mem_heap_alloc(p_heap, size, false, file_name, line);
    if (mem_size_refused(size)) return nullptr;
    MemBlockHeader* p_block = mem_header_of(p);
    uint32_t n = mem_round_up(size);
    // The process's heap moves a small block into one of the thread's cache
    // when it has one of the new size, without the mutex.
    if (p_heap == mem_heap_default() && (uintptr_t)p % MEM_ALIGNMENT == 0 && mem_block_is_allocated(p_block) &&
        (p_block->mFlags & MEM_FLAG_SYSTEM) == 0) {
        const uint32_t old_size = p_block->mSize;
        if (n == old_size) return p;
        if (old_size <= MEM_CACHE_MAX_SIZE) {
            void* p_new = mem_cache_take(p_heap, n, false, file_name, line);
            if (p_new != nullptr) {
                memcpy(p_new, p, old_size < n ? old_size : n);
                mem_heap_release(p_heap, p, false);
                return p_new;
            }
        }
    }

    mem_lock(p_heap);
    if ((uintptr_t)p % MEM_ALIGNMENT != 0 || !mem_block_is_allocated(p_block)) {
        // Going on with a block that is not allocated would corrupt the
        // heap: the pointer comes back unchanged.
        MEM_PENDING(p_heap, MEM_REPORT_ASSERT, "(hdr->flags & Allocated) == Allocated");
        mem_unlock(p_heap);
        return p;
    }
    uint32_t old_size = p_block->mSize;
    if (p_block->mFlags & MEM_FLAG_SYSTEM) {
        // A system block keeps its own alignment only when it is moved
        // within the system allocator; it moves into the heap instead.
        mem_unlock(p_heap);
        void* p_new = mem_heap_alloc(p_heap, n, false, file_name, line);
        if (p_new == nullptr) return nullptr;
        memcpy(p_new, p, old_size < n ? old_size : n);
        mem_heap_release(p_heap, p, false);
        return p_new;
    }
    if (n == old_size) {
        mem_unlock(p_heap);
        return p;
    }
    if (!mem_tree_reserve_node(p_heap)) {
        mem_unlock(p_heap);
        return nullptr;
    }
    p_block->mRequestSize = n;
    if (p_heap->mbLogOn) {
        mem_log_line(p_heap, "realloc: %s %d %u %lld", mem_name_or_undetermined(file_name), line, n,
                     (long long)p_block->mAllocNum);
    }

    MemBlockHeader* p_next = p_block->mpNext;
    if (mem_is_free_neighbour(p_next) && (uint64_t)old_size + p_next->mSize + MEM_HEADER_SIZE >= n) {
        // The new tail may lie over the old neighbour's header: the
        // neighbour leaves the tree first.
        mem_tree_remove_block(p_heap, p_next);
        mem_absorb_next(p_block);
        if (mem_split_worthwhile(p_block, n)) {
            mem_tree_insert_block(p_heap, mem_split_tail(p_block, n));
        }
        mem_unlock(p_heap);
        return p;
    }
    if (n >= old_size) {
        mem_unlock(p_heap);
        void* p_new = mem_heap_alloc(p_heap, n, false, file_name, line);
        if (p_new == nullptr) return nullptr;
        memcpy(p_new, p, old_size);
        mem_heap_release(p_heap, p, false);
        return p_new;
    }
    if (mem_split_worthwhile(p_block, n)) {
        MemBlockHeader* p_tail = mem_split_tail(p_block, n);
        mem_tree_insert_block(p_heap, p_tail);
    }
    mem_unlock(p_heap);
    return p;
}

//----------------------------------------------------------------------------
// Statistics, mark, dump, settings.

void mem_heap_set_mark(MemHeap* p_heap)
{
    p_heap->mAllocMark.store(p_heap->mAllocCount.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

size_t mem_heap_get_page_bytes(MemHeap* p_heap)
{
    return p_heap->mPageBytes.load(std::memory_order_relaxed);
}

uint64_t mem_heap_get_contended_locks(MemHeap* p_heap)
{
    return p_heap->mContendedLocks.load(std::memory_order_relaxed);
}

// The walks over the blocks take the lock: another thread may be splitting
// or merging the blocks they step through.
size_t mem_heap_get_allocated_bytes(MemHeap* p_heap)
{
    size_t total = 0;
    mem_lock(p_heap);
    for (MemPage* p_page = p_heap->mpPages; p_page != nullptr; p_page = p_page->mpNext) {
        for (MemBlockHeader* p_block = p_page->mpFirstBlock; p_block != nullptr; p_block = p_block->mpNext) {
            if (__atomic_load_n(&p_block->mFlags, __ATOMIC_ACQUIRE) & MEM_FLAG_ALLOCATED) total += p_block->mSize;
        }
    }
    mem_unlock(p_heap);
    return total;
}

int mem_heap_dump_since_mark(MemHeap* p_heap, const char* file_name)
{
    int num_lines = 0;
    int64_t mark = p_heap->mAllocMark.load(std::memory_order_relaxed);
    mem_lock(p_heap);
    for (MemPage* p_page = p_heap->mpPages; p_page != nullptr; p_page = p_page->mpNext) {
        for (MemBlockHeader* p_block = p_page->mpFirstBlock; p_block != nullptr; p_block = p_block->mpNext) {
            if (!(__atomic_load_n(&p_block->mFlags, __ATOMIC_ACQUIRE) & MEM_FLAG_ALLOCATED) || p_block->mAllocNum < mark)
                continue;
            char text[MEM_REPORT_TEXT_SIZE];
            snprintf(text, sizeof text, "%s\t%d\t%u\t%lld", mem_name_or_undetermined(p_block->mpFileName),
                     p_block->mLine, p_block->mRequestSize, (long long)p_block->mAllocNum);
            log_file_append(text, file_name);
            num_lines++;
        }
    }
    mem_unlock(p_heap);
    return num_lines;
}

void mem_heap_set_break_alloc(MemHeap* p_heap, int64_t alloc_num)
{
    p_heap->mBreakAlloc.store(alloc_num, std::memory_order_relaxed);
}

void mem_heap_set_min_page_size(MemHeap* p_heap, uint32_t bytes)
{
    // Page sizes stay multiples of the alignment, so every block's data does.
    p_heap->mMinPageSize.store(bytes & ~(uint32_t)(MEM_ALIGNMENT - 1), std::memory_order_relaxed);
}

// The log name is read under the lock by every allocation, so it changes
// under the lock too.
void mem_heap_log_start(MemHeap* p_heap, const char* file_name)
{
    mem_lock(p_heap);
    snprintf(p_heap->mLogName, sizeof p_heap->mLogName, "%s", file_name != nullptr ? file_name : "memlog.txt");
    p_heap->mbLogOn = true;
    mem_unlock(p_heap);
}

void mem_heap_log_stop(MemHeap* p_heap)
{
    mem_lock(p_heap);
    p_heap->mbLogOn = false;
    p_heap->mLogName[0] = '\0';
    mem_unlock(p_heap);
}

//----------------------------------------------------------------------------
// Separate heaps.

MemHeap* mem_heap_create(void)
{
    void* p_raw = aligned_alloc(alignof(MemHeap), (sizeof(MemHeap) + alignof(MemHeap) - 1) & ~(alignof(MemHeap) - 1));
    if (p_raw == nullptr) return nullptr;
    return new (p_raw) MemHeap();
}

void mem_heap_destroy(MemHeap* p_heap)
{
    if (p_heap == nullptr) return;
    mem_pages_give_back(p_heap);
    pthread_mutex_destroy(&p_heap->mMutex);
    p_heap->~MemHeap();
    debug_mem_system_free(p_heap);
}
