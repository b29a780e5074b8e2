// The memory manager's per-thread cache of released blocks (the process's
// heap only). A thread keeps a few released blocks of each small size and
// hands them out again without taking the heap's mutex; every block keeps
// its guards and its header, and a block in a cache is neither allocated
// nor free to the heap (its neighbours never merge with it, the statistics
// and the dump leave it out). A thread's cache goes back to the heap when
// the thread ends. With the allocation log on, nothing is cached.
#include "foundation/debug_mem_internal.h"

#include <pthread.h>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"

enum {
    MEM_CACHE_CLASSES = MEM_CACHE_MAX_SIZE / MEM_ALIGNMENT + 1,
    // A thread keeps at most this many bytes of blocks, and of each size
    // at most MEM_CACHE_CLASS_BYTES' worth (at least 4 blocks, at most 64),
    // so that one size never crowds out the others.
    MEM_CACHE_THREAD_BYTES = 4 << 20,
    MEM_CACHE_CLASS_BYTES = 16384,
};

enum { MEM_CACHE_UNUSED = 0, MEM_CACHE_LIVE = 1, MEM_CACHE_ENDED = 2 };

// Plain thread-local data: valid in every thread from its start, no
// constructor; the thread's end is seen through a key's destructor.
struct MemThreadCache {
    MemBlockHeader* mpBins[MEM_CACHE_CLASSES];  // linked through mpSystemBase
    uint16_t mCounts[MEM_CACHE_CLASSES];
    size_t mBytes;
    int mState;
    // The thread's batch of allocation numbers: the next one and the end.
    int64_t mNextAllocNum;
    int64_t mEndAllocNum;
};

static __thread MemThreadCache tsCache;
static pthread_key_t sCacheKey;
static pthread_once_t sCacheKeyOnce = PTHREAD_ONCE_INIT;
static bool sbCacheKeyMade = false;

static inline uint32_t mem_cache_flags(const MemBlockHeader* p_block)
{
    return __atomic_load_n(&p_block->mFlags, __ATOMIC_ACQUIRE);
}

static inline void mem_cache_set_flags(MemBlockHeader* p_block, uint32_t flags)
{
    __atomic_store_n(&p_block->mFlags, flags, __ATOMIC_RELEASE);
}

// Every cached block of the ending thread back to the heap.
static void mem_cache_thread_end(void* p_cache)
{
    MemThreadCache* p = (MemThreadCache*)p_cache;
    p->mState = MEM_CACHE_ENDED;
    MemHeap* p_heap = mem_heap_default();
    for (int c = 0; c < MEM_CACHE_CLASSES; c++) {
        MemBlockHeader* p_block = p->mpBins[c];
        while (p_block != nullptr) {
            MemBlockHeader* p_next = (MemBlockHeader*)p_block->mpSystemBase;
            p_block->mpSystemBase = nullptr;
            mem_set_guards(p_block, MEM_GUARD_ALLOCATED);
            mem_cache_set_flags(p_block, MEM_FLAG_ALLOCATED);
            mem_heap_release(p_heap, mem_data_of(p_block), false);
            p_block = p_next;
        }
        p->mpBins[c] = nullptr;
        p->mCounts[c] = 0;
    }
    p->mBytes = 0;
}

static void mem_cache_make_key(void)
{
    sbCacheKeyMade = pthread_key_create(&sCacheKey, mem_cache_thread_end) == 0;
}

// The calling thread's cache; null when it cannot cache (its end has begun,
// or the key for its end could not be made).
static MemThreadCache* mem_cache_of_thread(void)
{
    MemThreadCache* p = &tsCache;
    if (p->mState == MEM_CACHE_LIVE) return p;
    if (p->mState == MEM_CACHE_ENDED) return nullptr;
    pthread_once(&sCacheKeyOnce, mem_cache_make_key);
    if (!sbCacheKeyMade || pthread_setspecific(sCacheKey, p) != 0) {
        p->mState = MEM_CACHE_ENDED;
        return nullptr;
    }
    p->mState = MEM_CACHE_LIVE;
    return p;
}

static inline uint32_t mem_cache_class_limit(uint32_t size)
{
    uint32_t limit = MEM_CACHE_CLASS_BYTES / size;
    return limit < 4u ? 4u : (limit > 64u ? 64u : limit);
}

void* mem_cache_take(MemHeap* p_heap, uint32_t size, bool b_array, const char* file_name, int line)
{
    if (size > MEM_CACHE_MAX_SIZE || p_heap->mbLogOn.load(std::memory_order_relaxed)) return nullptr;
    MemThreadCache* p = mem_cache_of_thread();
    if (p == nullptr) return nullptr;
    const uint32_t c = size / MEM_ALIGNMENT;
    MemBlockHeader* p_block = p->mpBins[c];
    if (p_block == nullptr) return nullptr;
    p->mpBins[c] = (MemBlockHeader*)p_block->mpSystemBase;
    p->mCounts[c]--;
    p->mBytes -= p_block->mSize;

    const int64_t alloc_num = mem_next_alloc_num(p_heap);
    p_block->mpSystemBase = nullptr;
    p_block->mLine = line;
    p_block->mpFileName = file_name;
    p_block->mAllocNum = alloc_num;
    p_block->mRequestSize = size;
    mem_set_guards(p_block, MEM_GUARD_ALLOCATED);
    mem_cache_set_flags(p_block, MEM_FLAG_ALLOCATED | (b_array ? MEM_FLAG_ARRAY : 0u));
    const int64_t break_alloc = p_heap->mBreakAlloc.load(std::memory_order_relaxed);
    if (break_alloc != -1 && alloc_num == break_alloc) debug_error(DEBUG_FILE, __LINE__, "memory error");
    return mem_data_of(p_block);
}

int64_t mem_next_alloc_num(MemHeap* p_heap)
{
    if (p_heap != mem_heap_default()) return p_heap->mAllocCount.fetch_add(1, std::memory_order_relaxed);
    // Whatever the state of the thread's cache: the batch is the thread's
    // own, so its numbers keep increasing.
    MemThreadCache* p = &tsCache;
    if (p->mNextAllocNum >= p->mEndAllocNum || p->mNextAllocNum < p_heap->mAllocMark.load(std::memory_order_relaxed)) {
        p->mNextAllocNum = p_heap->mAllocCount.fetch_add(MEM_ALLOC_NUM_BATCH, std::memory_order_relaxed);
        p->mEndAllocNum = p->mNextAllocNum + MEM_ALLOC_NUM_BATCH;
    }
    return p->mNextAllocNum++;
}

static inline void mem_cache_push(MemThreadCache* p, MemBlockHeader* p_block)
{
    const uint32_t c = p_block->mSize / MEM_ALIGNMENT;
    // Not allocated from now on (a second release is reported by the heap),
    // not free either: no neighbour merges with it.
    mem_cache_set_flags(p_block, MEM_FLAG_CACHED);
    mem_set_guards(p_block, MEM_GUARD_FREE);
    p_block->mpSystemBase = p->mpBins[c];
    p->mpBins[c] = p_block;
    p->mCounts[c]++;
    p->mBytes += p_block->mSize;
}

bool mem_cache_put(MemHeap* p_heap, MemBlockHeader* p_block)
{
    // Only the owner of an allocated block releases it: its flags and
    // guards are its own to read here.
    const uint32_t size = p_block->mSize;
    if (size > MEM_CACHE_MAX_SIZE || (mem_cache_flags(p_block) & MEM_FLAG_SYSTEM) != 0) return false;
    if (p_heap->mbLogOn.load(std::memory_order_relaxed)) return false;
    MemThreadCache* p = mem_cache_of_thread();
    if (p == nullptr) return false;
    const uint32_t c = size / MEM_ALIGNMENT;
    if (p->mCounts[c] >= mem_cache_class_limit(size) || p->mBytes + size > MEM_CACHE_THREAD_BYTES) return false;
    mem_cache_push(p, p_block);
    return true;
}

void debug_mem_flush_thread_cache(void)
{
    MemThreadCache* p = &tsCache;
    if (p->mState != MEM_CACHE_LIVE) return;
    mem_cache_thread_end(p);
    p->mState = MEM_CACHE_UNUSED;
}
