// Debug memory manager, inside view: the block header, the page record, the
// size-tree node and the heap record, with the constants that shape them.
// Only the manager's own files and its tests include this header; everyone
// else goes through foundation/debug_mem.h.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "foundation/debug_mem.h"

enum : uint32_t {
    MEM_GUARD_FREE = 0x5555FFFFu,
    MEM_GUARD_ALLOCATED = 0xCEDEFEDEu,
};

// Block flags. A free block has none. System blocks live outside the pages
// (over-aligned requests): their header only carries the system pointer.
enum : uint32_t {
    MEM_FLAG_ALLOCATED = 1u,
    MEM_FLAG_ARRAY = 2u,
    MEM_FLAG_SYSTEM = 4u,
    // Released into a thread's cache (debug_mem_cache.cpp): neither
    // allocated nor free to the heap.
    MEM_FLAG_CACHED = 8u,
};

enum : uint32_t {
    MEM_GUARD_WORDS = 4,
    // The pointer handed out is the header's address plus MEM_HEADER_SIZE.
    MEM_HEADER_SIZE = 96,
    // Every data area starts on and spans a multiple of this.
    MEM_ALIGNMENT = 16,
    // Smallest data area a split may leave behind as a free block.
    MEM_MIN_FREE_DATA = 16,
    // A block is split when it holds at least the request plus this.
    MEM_SPLIT_THRESHOLD = MEM_HEADER_SIZE + MEM_MIN_FREE_DATA,
    MEM_MIN_PAGE_SIZE = 8388608,
    MEM_TREE_NODES_PER_PAGE = 2048,
    MEM_MAX_ALLOCATION_AMOUNT = 0xFFFFFFFFu,
    // Largest request: its rounded size plus a header still fits the 32-bit
    // size word of a page's only block.
    MEM_MAX_REQUEST = (MEM_MAX_ALLOCATION_AMOUNT - MEM_HEADER_SIZE) & ~(MEM_ALIGNMENT - 1),
    MEM_LOG_NAME_SIZE = 256,
    MEM_PENDING_REPORTS = 16,
    MEM_REPORT_TEXT_SIZE = 160,
    MEM_LOCK_SPINS = 200,
    MEM_ALLOC_NUM_BATCH = 64,
    // The largest data area a thread's cache keeps.
    MEM_CACHE_MAX_SIZE = 4096,
    // Free sizes up to this many bytes are also found through a direct index
    // of the tree's nodes, one slot per multiple of the alignment.
    MEM_SMALL_SIZE_LIMIT = 4096,
    MEM_SMALL_SLOTS = MEM_SMALL_SIZE_LIMIT / MEM_ALIGNMENT + 1,
    MEM_SMALL_BIT_WORDS = (MEM_SMALL_SLOTS + 63) / 64,
};

enum : uint32_t { MEM_TREE_RED = 0, MEM_TREE_BLACK = 1 };

struct MemTreeNode;

// Directly in front of every block's data. While the block is allocated the
// three middle words hold where it came from; while it is free they hold its
// place in the size tree.
struct MemBlockHeader {
    uint32_t mPreGuard[MEM_GUARD_WORDS];
    MemBlockHeader* mpNext;  // next block in address order in the page, or null
    MemBlockHeader* mpPrev;  // previous block in address order, or null; system blocks: null
    uint32_t mSize;          // capacity of the data area
    uint32_t mFlags;
    union {
        int mLine;                        // allocated: source line (0 for plain new)
        MemBlockHeader* mpNextSameSize;   // free: next free block of this size
    };
    union {
        int64_t mAllocNum;                // allocated: allocation number (-1 for system blocks)
        MemBlockHeader* mpPrevSameSize;   // free: previous free block of this size
    };
    union {
        const char* mpFileName;           // allocated: caller's file name, not copied
        MemTreeNode* mpTreeNode;          // free: the size tree's node of this size
    };
    uint32_t mRequestSize;   // rounded size asked for at the last allocation or resize
    uint32_t mReserved;
    void* mpSystemBase;      // system blocks: what the system allocator returned
    uint32_t mPostGuard[MEM_GUARD_WORDS];
};
static_assert(sizeof(MemBlockHeader) == MEM_HEADER_SIZE, "block header size");
static_assert(offsetof(MemBlockHeader, mPostGuard) + sizeof(uint32_t) * MEM_GUARD_WORDS == MEM_HEADER_SIZE,
              "the post guard lies directly in front of the data");

// At the start of every system allocation the manager makes; the block area
// (or the node array of a tree-node page) follows directly.
struct MemPage {
    size_t mTotalSize;               // bytes obtained for the page, record included
    MemPage* mpNext;                 // next page in the page list
    MemBlockHeader* mpFirstBlock;    // null for a tree-node page
    unsigned char* mpBlockArea;      // first byte behind the record
};
static_assert(sizeof(MemPage) % MEM_ALIGNMENT == 0, "block area alignment");

// One node per distinct free-block size; its blocks form a list, oldest first.
// A node in the pool links to the next pooled node through mpParent.
struct MemTreeNode {
    uint32_t mSize;
    uint32_t mColor;
    MemTreeNode* mpParent;
    MemTreeNode* mpLeft;     // smaller sizes
    MemTreeNode* mpRight;    // larger sizes
    MemBlockHeader* mpFirstBlock;
    MemBlockHeader* mpLastBlock;
};

enum : uint32_t { MEM_TREE_PAGE_SIZE = MEM_TREE_NODES_PER_PAGE * (uint32_t)sizeof(MemTreeNode) };

// A report raised while the heap's mutex is held. It is handed to the
// reporters once the mutex is given back, so that a log callback that
// allocates cannot deadlock on the manager.
enum MemReportKind { MEM_REPORT_WARNING, MEM_REPORT_ERROR, MEM_REPORT_ASSERT, MEM_REPORT_ERRORF };

struct MemReport {
    MemReportKind mKind;
    int mLine;
    const char* mpFile;
    char mText[MEM_REPORT_TEXT_SIZE];
};

typedef void* (*MemSystemAlloc)(size_t bytes);
typedef void (*MemSystemFree)(void* p);
typedef void (*MemFatalHook)(void);

// The whole state of one manager. The process's default heap is a static
// instance that is valid before any constructor runs; tests make their own.
//
// Its fields sit on cache lines by who writes them, so that threads taking
// blocks from their own caches never meet on a line: the lock and what is
// changed under it; the counter of allocation numbers (written once per
// batch of numbers a thread takes, see mem_next_alloc_num); the settings
// that every operation reads and only the settings functions write.
struct alignas(64) MemHeap {
    // The lock and the state it guards.
    pthread_mutex_t mMutex = PTHREAD_MUTEX_INITIALIZER;
    std::atomic<bool> mbBusy{false};
    bool mbFatal = false;
    int mNumPending = 0;
    // Entries that found another thread inside the manager.
    std::atomic<uint64_t> mContendedLocks{0};
    MemTreeNode* mpRoot = &this->mSentinel;
    MemTreeNode* mpNodePool = nullptr;
    // Which small-size slots hold a node (see mpSmallNodes).
    uint64_t mSmallBits[MEM_SMALL_BIT_WORDS] = {};
    MemTreeNode mSentinel = {0, MEM_TREE_BLACK, nullptr, nullptr, nullptr, nullptr, nullptr};
    MemPage* mpPages = nullptr;
    std::atomic<size_t> mPageBytes{0};

    // The allocation number of the next block, or of the next batch.
    alignas(64) std::atomic<int64_t> mAllocCount{0};

    // Read by every operation, written by the settings functions only.
    alignas(64) std::atomic<bool> mbLogOn{false};
    std::atomic<int64_t> mBreakAlloc{-1};
    std::atomic<int64_t> mAllocMark{0};
    std::atomic<uint32_t> mMinPageSize{MEM_MIN_PAGE_SIZE};
    MemSystemAlloc mpSystemAlloc = debug_mem_system_malloc;
    MemSystemFree mpSystemFree = debug_mem_system_free;
    MemFatalHook mpFatalHook = nullptr;   // null: the process stops

    // Under the lock: the nodes of the small sizes by size / 16, the log
    // name, the held-back reports.
    alignas(64) MemTreeNode* mpSmallNodes[MEM_SMALL_SLOTS] = {};
    char mLogName[MEM_LOG_NAME_SIZE] = "memlog.txt";
    MemReport mPending[MEM_PENDING_REPORTS] = {};
};

// Size tree and node pool (debug_mem_tree.cpp). All under the heap's mutex.
void mem_tree_insert_block(MemHeap* p_heap, MemBlockHeader* p_block);
void mem_tree_remove_block(MemHeap* p_heap, MemBlockHeader* p_block);
// Removes p_out and inserts p_in (whose mSize is already set) in one step;
// re-keys p_out's node in place when that keeps the tree ordered.
void mem_tree_exchange_block(MemHeap* p_heap, MemBlockHeader* p_out, MemBlockHeader* p_in);
MemBlockHeader* mem_tree_best_fit(MemHeap* p_heap, uint32_t size);
// Makes sure the node pool holds a node (one operation needs at most one).
// False when the system refused the node page.
bool mem_tree_refill_pool(MemHeap* p_heap);
static inline bool mem_tree_reserve_node(MemHeap* p_heap)
{
    return p_heap->mpNodePool != nullptr || mem_tree_refill_pool(p_heap);
}
void mem_tree_reset(MemHeap* p_heap);

// The per-thread cache of the process's heap (debug_mem_cache.cpp), outside
// the mutex. Take: a cached block of exactly that rounded size made
// allocated, or null. Put: true when the allocated block went into the
// calling thread's cache.
void* mem_cache_take(MemHeap* p_heap, uint32_t size, bool b_array, const char* file_name, int line);
bool mem_cache_put(MemHeap* p_heap, MemBlockHeader* p_block);
// The number of the next allocation of p_heap. Numbers are unique and, within
// one thread, increasing. A thread of the process's heap takes them from a
// batch of MEM_ALLOC_NUM_BATCH numbers it reserved at once,
// so that threads do not meet on the counter; a batch reserved before the
// mark is dropped, so every allocation after the mark is numbered at or
// after it. Separate heaps number their allocations one after the other.
int64_t mem_next_alloc_num(MemHeap* p_heap);

// Heap internals shared by the tree (debug_mem_heap.cpp).
void mem_check_guard(MemHeap* p_heap, const MemBlockHeader* p_block);
MemPage* mem_page_new(MemHeap* p_heap, size_t data_bytes, bool b_block_page);
void mem_report_pending(MemHeap* p_heap, MemReportKind kind, const char* file, int line,
                        const char* format, ...) __attribute__((format(printf, 5, 6)));

static inline MemBlockHeader* mem_header_of(const void* p_data)
{
    return (MemBlockHeader*)((unsigned char*)p_data - MEM_HEADER_SIZE);
}

static inline void* mem_data_of(MemBlockHeader* p_block)
{
    return (unsigned char*)p_block + MEM_HEADER_SIZE;
}

static inline void mem_set_guards(MemBlockHeader* p_block, uint32_t guard)
{
    for (uint32_t i = 0; i < MEM_GUARD_WORDS; i++) {
        p_block->mPreGuard[i] = guard;
        p_block->mPostGuard[i] = guard;
    }
}
