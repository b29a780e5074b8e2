// Debug memory manager: page and block layout, best fit and splitting, the
// oldest-first choice among equal sizes, neighbour merging, the double release
// and resize of a freed block (reported, heap untouched), the mark and dump
// lines, every resize path, refused sizes, the allocation log, a refused page,
// guard failures, the busy warning, the global new and delete forms, and a
// random soak that checks every invariant of the heap after each step.
//
// Most tests run on their own heap (the test framework allocates on the
// process's heap too); tests that look at the process's heap are skipped in
// the pass-through build, where it is the C library's.
#include "foundation/debug_mem.h"
#include "foundation/debug_mem_internal.h"
#include "tests/support/file_text.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef DEBUG_MEM_PASSTHROUGH
// Zero unless the build sets it. SKIP_IN_PASSTHROUGH uses it in an ordinary if, so it needs a
// value and not just a definition.
#define DEBUG_MEM_PASSTHROUGH 0
#endif

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body;
// inside a helper it would leave only the helper and the test would go on.
#define SKIP_IN_PASSTHROUGH()                                                                     \
    do {                                                                                          \
        if (DEBUG_MEM_PASSTHROUGH)                                                                \
            GTEST_SKIP() << "the process heap is the C library's in the pass-through build";    \
    } while (0)

namespace {

// The page byte count includes the record in front of each page's block area, so expected sums add
// it once per page.
const size_t PAGE_RECORD = sizeof(MemPage);
// Cost of one page of tree nodes. The first free block needs a node, so a heap's first allocation
// pays for this page as well as for a block page.
const size_t NODE_PAGE_BYTES = MEM_TREE_PAGE_SIZE + sizeof(MemPage);

// Opaque to the optimiser, which otherwise sees a read in front of a block
// that operator new returned.
__attribute__((noipa)) MemBlockHeader* hdr(const void* p) { return mem_header_of(p); }

//----------------------------------------------------------------------------
// Invariant checker: tiling of every page, address links, guards, no two free
// neighbours, every free block in the list of the node of its size, the node
// lists, binary-search order, red-black colouring and black heights, parent
// links, the node pool and the page byte count. Returns "" when all hold.

struct TreeWalk {
    // Collects what one walk of the tree finds. heap_check later compares mListed with the free
    // blocks met in the pages, and mNodes with the small-size index. mError keeps the first
    // failure, and once it is set the walk adds nothing more.
    MemHeap* mpHeap;
    std::vector<const MemBlockHeader*> mListed;
    std::vector<const MemTreeNode*> mNodes;
    size_t mNumNodes = 0;
    std::string mError;
};

// Returns the black height of the subtree, counting the sentinel as 1. low and high are exclusive
// bounds handed down from the ancestors, so a node that is in order with its parent but not with a
// grandparent is still caught. Exclusive bounds also forbid two nodes of one size: equal blocks
// must share a node's list. After an error the result means nothing and mError decides.
int check_subtree(TreeWalk& walk, const MemTreeNode* x, const MemTreeNode* parent, uint64_t low, uint64_t high)
{
    const MemTreeNode* nil = &walk.mpHeap->mSentinel;
    // The sentinel stands for a missing child and is shared by the whole tree, so its parent and
    // size are not checked here.
    if (x == nil) return 1;
    std::ostringstream where;
    where << "node " << x->mSize << ": ";
    if (!walk.mError.empty()) return 0;
    // The child colours can be read without a null test because missing children point to the
    // sentinel, whose black colour heap_check has confirmed before the walk. A node without blocks
    // is an error too: it has to leave the tree with its last block.
    if (x->mpParent != parent) walk.mError = where.str() + "wrong parent";
    else if (x->mSize <= low || x->mSize >= high) walk.mError = where.str() + "out of order";
    else if (x->mColor != MEM_TREE_RED && x->mColor != MEM_TREE_BLACK) walk.mError = where.str() + "bad colour";
    else if (x->mColor == MEM_TREE_RED &&
             (x->mpLeft->mColor != MEM_TREE_BLACK || x->mpRight->mColor != MEM_TREE_BLACK))
        walk.mError = where.str() + "red node with a red child";
    else if (x->mpFirstBlock == nullptr || x->mpLastBlock == nullptr) walk.mError = where.str() + "empty node";
    if (!walk.mError.empty()) return 0;
    walk.mNumNodes++;
    walk.mNodes.push_back(x);
    const MemBlockHeader* prev = nullptr;
    // Follows the list forwards and checks each back link against the block just left, so both
    // directions are proved in one pass.
    for (const MemBlockHeader* b = x->mpFirstBlock; b != nullptr; b = b->mpNextSameSize) {
        if (b->mpPrevSameSize != prev || b->mpTreeNode != x || b->mSize != x->mSize || b->mFlags != 0) {
            walk.mError = where.str() + "bad block list";
            return 0;
        }
        walk.mListed.push_back(b);
        prev = b;
        if (walk.mListed.size() > 10000000) {
            walk.mError = "block list cycle";
            return 0;
        }
    }
    // The loop proves the chain but not the tail pointer, which could still name a block that has
    // left the list.
    if (prev != x->mpLastBlock) {
        walk.mError = where.str() + "last block wrong";
        return 0;
    }
    // The node's size splits the range. Under a root of 128, the left subtree may hold sizes from
    // 1 to 127 and the right one sizes from 129 up.
    int left = check_subtree(walk, x->mpLeft, x, low, x->mSize);
    int right = check_subtree(walk, x->mpRight, x, x->mSize, high);
    // Heights are compared only without an error, since a failed subtree returns 0 and would cause
    // a misleading second message.
    if (walk.mError.empty() && left != right) walk.mError = where.str() + "black heights differ";
    return left + (x->mColor == MEM_TREE_BLACK ? 1 : 0);
}

// True only if all guard words before and after the block's header fields hold the given value;
// one changed word is enough to fail.
bool guards_are(const MemBlockHeader* b, uint32_t guard)
{
    for (uint32_t i = 0; i < MEM_GUARD_WORDS; i++) {
        if (b->mPreGuard[i] != guard || b->mPostGuard[i] != guard) return false;
    }
    return true;
}

// Checks the tree first, then the index, then the pages, because each part relies on what the
// earlier ones established. Returns the first broken rule as text, so a test can compare with ""
// and see the reason in its failure output. It takes no lock: no other thread may use the heap
// meanwhile. Blocks in a thread's cache fail the flag check, so it suits the tests' own heaps.
std::string heap_check(MemHeap* heap)
{
    TreeWalk walk;
    walk.mpHeap = heap;
    if (heap->mSentinel.mColor != MEM_TREE_BLACK) return "sentinel not black";
    if (heap->mpRoot->mColor != MEM_TREE_BLACK) return "root not black";
    // The root's parent is the sentinel, not null. An empty tree has the sentinel itself as root
    // and is exempt.
    if (heap->mpRoot != &heap->mSentinel && heap->mpRoot->mpParent != &heap->mSentinel) return "root has a parent";
    // The outer bounds admit any size above 0, so a node for empty blocks would be reported as out
    // of order.
    check_subtree(walk, heap->mpRoot, &heap->mSentinel, 0, UINT64_MAX);
    if (!walk.mError.empty()) return walk.mError;
    // Sorted by address for the binary search made for each free block below.
    std::sort(walk.mListed.begin(), walk.mListed.end());
    // The small-size index names exactly the tree's nodes of those sizes.
    size_t indexed = 0;
    for (const MemTreeNode* n : walk.mNodes) {
        // Only sizes that are multiples of 16 up to the limit have a slot. Size 80 belongs to slot
        // 5, which is bit 5 of the first 64-bit word.
        if (n->mSize > MEM_SMALL_SIZE_LIMIT || n->mSize % MEM_ALIGNMENT != 0) continue;
        uint32_t slot = n->mSize / MEM_ALIGNMENT;
        if (heap->mpSmallNodes[slot] != n) return "small-size index misses a node";
        if (!(heap->mSmallBits[slot / 64] & ((uint64_t)1 << (slot % 64)))) return "small-size bit missing";
        indexed++;
    }
    // The loop above shows that each small node is indexed. Equal totals show the reverse: a slot
    // or bit left behind by a node that has gone would make its total larger than indexed.
    size_t slots_taken = 0;
    size_t bits_set = 0;
    for (const MemTreeNode* n : heap->mpSmallNodes) slots_taken += (n != nullptr);
    for (uint64_t bits : heap->mSmallBits) bits_set += (size_t)__builtin_popcountll(bits);
    if (slots_taken != indexed || bits_set != indexed) return "small-size index holds stale nodes";

    size_t page_bytes = 0;
    size_t node_pages = 0;
    size_t free_blocks = 0;
    for (const MemPage* page = heap->mpPages; page != nullptr; page = page->mpNext) {
        // Added before node pages are skipped, because the heap's byte count covers both kinds of
        // page.
        page_bytes += page->mTotalSize;
        if (page->mpBlockArea != (const unsigned char*)(page + 1)) return "block area not behind the record";
        // A page without a first block holds tree nodes. It has nothing to tile, but its nodes are
        // accounted for at the end.
        if (page->mpFirstBlock == nullptr) {
            node_pages++;
            continue;
        }
        // Where the next header must start. Each block moves it to its own end, so any gap,
        // overlap or lost block shows up at the following header or at the page end.
        const unsigned char* expected = page->mpBlockArea;
        const unsigned char* end = (const unsigned char*)page + page->mTotalSize;
        const MemBlockHeader* prev = nullptr;
        for (const MemBlockHeader* b = page->mpFirstBlock; b != nullptr; b = b->mpNext) {
            std::ostringstream where;
            where << "block at +" << ((const unsigned char*)b - page->mpBlockArea) << " size " << b->mSize << ": ";
            if ((const unsigned char*)b != expected) return where.str() + "gap or overlap";
            if (b->mpPrev != prev) return where.str() + "wrong prev link";
            if ((uintptr_t)mem_data_of((MemBlockHeader*)b) % MEM_ALIGNMENT != 0) return where.str() + "data misaligned";
            if (b->mSize % MEM_ALIGNMENT != 0) return where.str() + "size not a multiple of 16";
            if (b->mFlags == 0) {
                if (!guards_are(b, MEM_GUARD_FREE)) return where.str() + "free guards broken";
                // Release merges neighbours at once, so two free blocks side by side mean that a
                // merge was missed.
                if (prev != nullptr && prev->mFlags == 0) return where.str() + "two free neighbours";
                // A free block outside the lists could never be handed out again, although its
                // page looks well formed.
                if (!std::binary_search(walk.mListed.begin(), walk.mListed.end(), b))
                    return where.str() + "free block not in the tree";
                free_blocks++;
            } else {
                // Blocks taken directly from the system have no place in a page, and a block in
                // use must carry the allocated flag whatever other flags it has.
                if (!(b->mFlags & MEM_FLAG_ALLOCATED) || (b->mFlags & MEM_FLAG_SYSTEM)) return where.str() + "bad flags";
                if (!guards_are(b, MEM_GUARD_ALLOCATED)) return where.str() + "allocated guards broken";
                if (b->mRequestSize > b->mSize) return where.str() + "request above capacity";
            }
            expected = (const unsigned char*)mem_data_of((MemBlockHeader*)b) + b->mSize;
            prev = b;
        }
        if (expected != end) return "blocks do not tile the page";
    }
    // Every free block in the pages was found in the lists, so a difference in number means that
    // the lists name something more, such as a block already merged away or one listed twice.
    if (free_blocks != walk.mListed.size()) return "tree lists blocks that are not in the pages";
    if (page_bytes != heap->mPageBytes.load()) return "page byte count wrong";
    size_t pooled = 0;
    // Unused nodes are chained through mpParent. Each node of each node page must be either in
    // this chain or in the tree; a smaller sum means a leaked node.
    for (const MemTreeNode* n = heap->mpNodePool; n != nullptr; n = n->mpParent) pooled++;
    if (pooled + walk.mNumNodes != node_pages * MEM_TREE_NODES_PER_PAGE) return "nodes lost from the pool";
    return "";
}

// Free sizes in the tree, smallest first, each with its number of blocks.
void collect_sizes(MemHeap* heap, const MemTreeNode* x, std::vector<std::pair<uint32_t, int>>& out)
{
    if (x == &heap->mSentinel) return;
    collect_sizes(heap, x->mpLeft, out);
    int count = 0;
    for (const MemBlockHeader* b = x->mpFirstBlock; b != nullptr; b = b->mpNextSameSize) count++;
    out.push_back({x->mSize, count});
    collect_sizes(heap, x->mpRight, out);
}

// A snapshot of the free space that can be compared with ==. Tests take one before and one after a
// faulty call to show that the heap did not change. The in-order walk gives the sizes in rising
// order, so equal heaps give equal vectors.
std::vector<std::pair<uint32_t, int>> free_sizes(MemHeap* heap)
{
    std::vector<std::pair<uint32_t, int>> out;
    collect_sizes(heap, heap->mpRoot, out);
    return out;
}

// Gives each test a heap of its own, so page totals, allocation numbers and neighbours depend only
// on the test's own calls and can be compared exactly.
class MemHeapTest : public ::testing::Test {
protected:
    void SetUp() override { mpHeap = mem_heap_create(); }
    void TearDown() override
    {
        // Runs after each test of this fixture, also those that damage guards or release twice, so
        // they too must leave a consistent heap. It has to come before the destroy, which gives
        // back the memory it reads.
        EXPECT_EQ(heap_check(mpHeap), "");
        mem_heap_destroy(mpHeap);
    }
    void* alloc(size_t size, const char* file = "t.cpp", int line = 1)
    {
        return mem_heap_alloc(mpHeap, size, false, file, line);
    }
    void release(void* p) { mem_heap_release(mpHeap, p, false); }
    // Free blocks of exactly these sizes, each between two allocated blocks.
    std::vector<void*> isolated_free_blocks(std::vector<uint32_t> sizes)
    {
        std::vector<void*> blocks;
        alloc(16);
        for (uint32_t size : sizes) {
            blocks.push_back(alloc(size));
            alloc(16);
        }
        // Released only after all the allocations; otherwise a later request could be served from
        // a hole made earlier.
        for (void* p : blocks) release(p);
        return blocks;
    }
    // Starts a case of a table on an empty heap.
    void fresh_heap()
    {
        EXPECT_EQ(heap_check(mpHeap), "");
        mem_heap_destroy(mpHeap);
        mpHeap = mem_heap_create();
    }

    MemHeap* mpHeap = nullptr;
};

}  // namespace

//----------------------------------------------------------------------------
// Layout

TEST_F(MemHeapTest, FirstAllocationMakesOnePageAndOneFreeRest)
{
    void* p = alloc(100, "first.cpp", 17);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ((uintptr_t)p % 16, 0u);
    // Two pages: one for the blocks, and one for tree nodes because the free rest needs a node.
    EXPECT_EQ(mem_heap_get_page_bytes(mpHeap), MEM_MIN_PAGE_SIZE + PAGE_RECORD + NODE_PAGE_BYTES);

    MemBlockHeader* b = hdr(p);
    EXPECT_EQ(b->mSize, 112u);
    // The request is recorded after rounding: 100 becomes 112, the next multiple of 16.
    EXPECT_EQ(b->mRequestSize, 112u);
    EXPECT_EQ(b->mFlags, (uint32_t)MEM_FLAG_ALLOCATED);
    EXPECT_EQ(b->mAllocNum, 0);
    EXPECT_STREQ(b->mpFileName, "first.cpp");
    EXPECT_EQ(b->mLine, 17);
    EXPECT_TRUE(guards_are(b, MEM_GUARD_ALLOCATED));
    EXPECT_EQ(b->mpPrev, nullptr);
    ASSERT_NE(b->mpNext, nullptr);
    EXPECT_EQ(b->mpNext->mFlags, 0u);
    // The page pays for two headers, one for the block and one for the free rest behind it.
    EXPECT_EQ(b->mpNext->mSize, MEM_MIN_PAGE_SIZE - MEM_HEADER_SIZE - 112 - MEM_HEADER_SIZE);
    EXPECT_EQ(b->mpNext->mpNext, nullptr);
    EXPECT_EQ(mem_heap_get_allocated_bytes(mpHeap), 112u);
}

TEST_F(MemHeapTest, LargeRequestGetsAPageOfItsOwnSize)
{
    // Makes the node page and the first block page exist beforehand, so that the difference below
    // is the large page alone.
    alloc(16);
    size_t before = mem_heap_get_page_bytes(mpHeap);
    void* p = alloc(10485760);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(mem_heap_get_page_bytes(mpHeap) - before, 10485760 + MEM_HEADER_SIZE + PAGE_RECORD);
    EXPECT_EQ(hdr(p)->mSize, 10485760u);
    // 10485760 is a multiple of 16 and the page is cut to fit it, so no free rest follows.
    EXPECT_EQ(hdr(p)->mpNext, nullptr);
    EXPECT_EQ(hdr(p)->mpPrev, nullptr);
}

TEST_F(MemHeapTest, ZeroBytesGiveNullAndTakeNoNumber)
{
    EXPECT_EQ(alloc(0), nullptr);
    EXPECT_EQ(mem_heap_get_page_bytes(mpHeap), 0u);
    void* p = alloc(1);
    // Neither a page nor a number was used up by the empty request: the first real block still
    // gets number 0.
    EXPECT_EQ(hdr(p)->mAllocNum, 0);
}

//----------------------------------------------------------------------------
// Best fit and splitting

TEST_F(MemHeapTest, SplitOnlyWhenTheRestHoldsAHeaderAndSixteenBytes)
{
    // mFree is the size of the hole, mHanded the capacity the caller gets, and mTail the size of
    // the free block left behind, with 0 for none. A split needs room for a 96-byte header and at
    // least 16 bytes of data, 112 in all.
    struct Case { uint32_t mFree; size_t mRequest; uint32_t mHanded; uint32_t mTail; };
    const Case cases[] = {
        {192, 80, 80, 16},    // 192 >= 80 + 112: split into 80 and 16
        {192, 70, 80, 16},    // request rounded to 80 first
        {192, 81, 192, 0},    // rounded to 96: 192 < 96 + 112, handed out whole
        {192, 192, 192, 0},   // exact
        {400, 100, 112, 192}, // 400 - 112 - 96
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "free " << c.mFree << " request " << c.mRequest);
        fresh_heap();
        void* p_free = isolated_free_blocks({c.mFree})[0];
        void* p = alloc(c.mRequest);
        // The hole must be used even though the rest of the page could serve the request; only
        // then do the sizes below say something about splitting.
        ASSERT_EQ(p, p_free);
        EXPECT_EQ(hdr(p)->mSize, c.mHanded);
        if (c.mTail != 0) {
            MemBlockHeader* p_tail = hdr(p)->mpNext;
            EXPECT_EQ(p_tail->mFlags, 0u);
            EXPECT_EQ(p_tail->mSize, c.mTail);
            // The tail's header starts right where the handed-out data ends.
            EXPECT_EQ((unsigned char*)p_tail, (unsigned char*)p + c.mHanded);
        } else {
            // Without a split the next block is still the allocated separator.
            EXPECT_NE(hdr(p)->mpNext->mFlags, 0u);
        }
        EXPECT_EQ(heap_check(mpHeap), "");
    }
}

TEST_F(MemHeapTest, BestFitTakesTheSmallestBlockThatHolds)
{
    std::vector<void*> blocks = isolated_free_blocks({64, 128, 256});
    void* p64 = blocks[0];
    void* p128 = blocks[1];
    void* p256 = blocks[2];
    // 100 rounds to 112, too large for 64, so 128 is the best fit. It is handed out whole, as a
    // split would need 112 + 112.
    EXPECT_EQ(alloc(100), p128);
    // 129 rounds to 144, and 256 is exactly 144 + 112, so this block is split and leaves a free
    // tail of 16.
    EXPECT_EQ(alloc(129), p256);
    EXPECT_EQ(alloc(64), p64);
    // The three holes are used up and the 16-byte tail is too small, so this block comes from the
    // rest of the page.
    void* p_other = alloc(48);
    EXPECT_NE(p_other, p64);
    EXPECT_NE(p_other, p128);
    EXPECT_NE(p_other, p256);
}

TEST_F(MemHeapTest, EqualSizesAreHandedOutOldestFreedFirst)
{
    alloc(16);
    void* a = alloc(128);
    alloc(16);
    void* b = alloc(128);
    alloc(16);
    void* c = alloc(128);
    alloc(16);
    // The order b, a, c differs from address order and from newest first, so only a queue by time
    // of release gives the sequence expected below.
    release(b);
    release(a);
    release(c);
    EXPECT_EQ(alloc(128), b);
    EXPECT_EQ(alloc(128), a);
    EXPECT_EQ(alloc(128), c);
}

//----------------------------------------------------------------------------
// Merging

TEST_F(MemHeapTest, ThreeNeighboursMergeIntoOneBlockInAnyOrder)
{
    // next_permutation stops after the highest order, so starting from the sorted one covers all
    // six.
    int order[3] = {0, 1, 2};
    do {
        SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
        fresh_heap();
        alloc(16);
        // The elements of a braced list are evaluated from left to right, so the three blocks lie
        // side by side in this order.
        void* p[3] = {alloc(48), alloc(160), alloc(32)};
        alloc(16);
        for (int i : order) release(p[i]);
        MemBlockHeader* b = hdr(p[0]);
        EXPECT_EQ(b->mFlags, 0u);
        // Merging removes the two inner headers and turns them into free data: 48 + 160 + 32 + 2 *
        // 96 = 432.
        EXPECT_EQ(b->mSize, 48u + 160u + 32u + 2 * MEM_HEADER_SIZE);
        EXPECT_NE(b->mpNext->mFlags, 0u);
        EXPECT_NE(b->mpPrev->mFlags, 0u);
        EXPECT_EQ(heap_check(mpHeap), "");
    } while (std::next_permutation(order, order + 3));
}

TEST_F(MemHeapTest, ReleasingEverythingLeavesOneFreeBlockPerPage)
{
    std::vector<void*> blocks;
    for (int i = 0; i < 200; i++) blocks.push_back(alloc(16 + (size_t)(i * 37) % 500));
    // The fixed seed mixes the release order in the same way on each run, so merges happen to the
    // left, to the right and on both sides, and a failure can be repeated.
    std::mt19937 rng(7);
    std::shuffle(blocks.begin(), blocks.end(), rng);
    for (void* p : blocks) release(p);
    auto sizes = free_sizes(mpHeap);
    ASSERT_EQ(sizes.size(), 1u);
    // All the space of the page is one block again, less the single header it needs.
    EXPECT_EQ(sizes[0].first, MEM_MIN_PAGE_SIZE - MEM_HEADER_SIZE);
    EXPECT_EQ(mem_heap_get_allocated_bytes(mpHeap), 0u);
}

//----------------------------------------------------------------------------
// Blocks that are not allocated

TEST_F(MemHeapTest, DoubleReleaseIsReportedOnceAndChangesNothing)
{
    alloc(16);
    void* p = alloc(100);
    alloc(16);
    release(p);
    auto sizes = free_sizes(mpHeap);
    ReportCapture capture;
    release(p);
    EXPECT_EQ(capture.count("Memory:free: deleting twice?"), 1);
    // The block was allocated with a file and a line, but the report shows neither: release clears
    // them and keeps only the size, 112 for 100 bytes.
    EXPECT_TRUE(capture.contains("Memory:free: deleting twice? allocated file Undetermined line 0 size 112"));
    EXPECT_EQ(free_sizes(mpHeap), sizes);
    EXPECT_EQ(heap_check(mpHeap), "");
}

TEST_F(MemHeapTest, ReleaseOfAStalePointerInsideAMergedBlockChangesNothing)
{
    alloc(16);
    void* a = alloc(64);
    void* b = alloc(64);
    alloc(16);
    release(b);
    release(a);  // b's header now lies inside a's free data
    auto sizes = free_sizes(mpHeap);
    ReportCapture capture;
    // The merge gave a 64 + 96 + 64 = 224 bytes and left b's old header lying in its data. That
    // stale header must already say "not allocated", or this release would put a block into the
    // tree that overlaps a.
    release(b);
    EXPECT_EQ(capture.count("Memory:free: deleting twice?"), 1);
    EXPECT_EQ(free_sizes(mpHeap), sizes);
}

TEST_F(MemHeapTest, ResizeOfAFreedBlockIsReportedAndReturnsThePointer)
{
    alloc(16);
    void* p = alloc(64);
    alloc(16);
    release(p);
    auto sizes = free_sizes(mpHeap);
    ReportCapture capture;
    // The pointer comes back unchanged and not as null, so a caller cannot take the result as
    // proof that the block was resized.
    EXPECT_EQ(mem_heap_resize(mpHeap, p, 500, "t.cpp", 3), p);
    EXPECT_EQ(capture.count("(hdr->flags & Allocated) == Allocated"), 1);
    EXPECT_TRUE(capture.contains("Programmer assert! in debug_mem_heap.cpp"));
    EXPECT_EQ(free_sizes(mpHeap), sizes);
}

TEST_F(MemHeapTest, CorruptedFreeGuardIsReportedAndTheOperationGoesOn)
{
    void* p = isolated_free_blocks({64})[0];
    // One word is damaged on each side of the header, and each side is reported separately, which
    // makes two reports. Handing the block out writes fresh guards, so the check in TearDown
    // passes.
    hdr(p)->mPreGuard[1] = 0;
    hdr(p)->mPostGuard[3] = 0;
    ReportCapture capture;
    EXPECT_EQ(alloc(64), p);
    EXPECT_EQ(capture.count("checkGuard failed!"), 2);
    EXPECT_TRUE(capture.contains("Programmer error! in debug_mem_heap.cpp"));
}

//----------------------------------------------------------------------------
// Mark, dump, break allocation, allocation log

TEST_F(MemHeapTest, DumpSinceMarkWritesOneLinePerNewerAllocatedBlock)
{
    TempDirScope dir("memdump");
    // Takes number 0, before the mark, and so must be missing from the dump.
    void* old_block = alloc(32, "old.cpp", 1);
    (void)old_block;
    mem_heap_set_mark(mpHeap);
    void* a = alloc(40, "game.cpp", 120);
    void* b = mem_heap_alloc(mpHeap, 16, true, nullptr, 0);
    void* c = alloc(200, "scene.cpp", 9);
    release(c);
    (void)a;
    (void)b;
    // Blocks 1 and 2 are written and number 3 is not, as it was released. A line gives file, line,
    // rounded size and number; a block without a file name appears as "Undetermined".
    EXPECT_EQ(mem_heap_dump_since_mark(mpHeap, "dump.txt"), 2);
    EXPECT_EQ(test_read_file("dump.txt"), "game.cpp\t120\t48\t1\r\nUndetermined\t0\t16\t2\r\n");
}

TEST_F(MemHeapTest, BreakAllocationReportsMemoryErrorAndStillServes)
{
    // Numbers start at 0, so the five allocations of the loop take 0 to 4 and the next one is
    // number 5. The report must come once, for that number alone.
    mem_heap_set_break_alloc(mpHeap, 5);
    ReportCapture capture;
    for (int i = 0; i < 5; i++) ASSERT_NE(alloc(8), nullptr);
    EXPECT_FALSE(capture.contains("memory error"));
    void* p = alloc(8);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(hdr(p)->mAllocNum, 5);
    EXPECT_EQ(capture.count("memory error"), 1);
    alloc(8);
    EXPECT_EQ(capture.count("memory error"), 1);
}

TEST_F(MemHeapTest, AllocationLogIsOffUntilStartedAndWritesEachOperation)
{
    TempDirScope dir("memlog");
    EXPECT_FALSE(mpHeap->mbLogOn);
    EXPECT_STREQ(mpHeap->mLogName, "memlog.txt");
    void* quiet = alloc(16, "quiet.cpp", 1);
    release(quiet);
    // The log file must not exist at all before the start, not even empty.
    EXPECT_FALSE(std::ifstream("memlog.txt").good());

    mem_heap_log_start(mpHeap, "log.txt");
    void* p = alloc(20, "rec.cpp", 7);
    alloc(16);                                          // keeps p from growing in place
    p = mem_heap_resize(mpHeap, p, 20, "rec.cpp", 8);   // same rounded size: no line
    p = mem_heap_resize(mpHeap, p, 100, "rec.cpp", 9);
    release(p);
    mem_heap_log_stop(mpHeap);
    alloc(16, "late.cpp", 2);
    EXPECT_EQ(test_read_file("log.txt"),
              "alloc: rec.cpp 7 32 1\r\n"
              "alloc: t.cpp 1 16 2\r\n"
              "realloc: rec.cpp 9 112 1\r\n"
              "alloc: rec.cpp 9 112 3\r\n"
              "free:  rec.cpp 7 1\r\n"
              "free:  rec.cpp 9 3\r\n");
}

//----------------------------------------------------------------------------
// Resize

TEST_F(MemHeapTest, ResizeToZeroReleasesAndNullAllocates)
{
    // Resize covers the two edge cases of realloc: a null pointer allocates, here 40 rounded to
    // 48, and size 0 releases and returns null.
    void* p = mem_heap_resize(mpHeap, nullptr, 40, "r.cpp", 5);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(hdr(p)->mSize, 48u);
    EXPECT_EQ(hdr(p)->mLine, 5);
    EXPECT_EQ(mem_heap_resize(mpHeap, p, 0, "r.cpp", 6), nullptr);
    EXPECT_EQ(mem_heap_get_allocated_bytes(mpHeap), 0u);
}

TEST_F(MemHeapTest, ResizePaths)
{
    // What lies behind the block to be resized: an allocated block, or a free one of 16 or 400
    // bytes.
    enum Next { NEXT_ALLOCATED, NEXT_FREE_SMALL, NEXT_FREE_LARGE };
    struct Case {
        const char* mpName;
        uint32_t mSize;
        Next mNext;
        size_t mNewSize;
        bool mbSamePointer;
        uint32_t mResultSize;
        uint32_t mFreeBehind;  // size of the free block behind the result, 0 for none
    };
    // Growing in place may use the neighbour's header as well as its data: 48 + 96 + 16 = 160 just
    // fits a request for 160. Shrinking 400 to 300 keeps all 400, since 300 rounds to 304 and the
    // 96 left over are less than the 112 a split needs. In the last row the tail of 192 takes in
    // the neighbour's 96 + 16 and becomes 304.
    const Case cases[] = {
        {"same rounded size", 48, NEXT_ALLOCATED, 40, true, 48, 0},
        {"grow into a large free neighbour", 48, NEXT_FREE_LARGE, 200, true, 208, 400 + 48 + 96 - 208 - 96},
        {"grow into a neighbour that just fits", 48, NEXT_FREE_SMALL, 160, true, 48 + 96 + 16, 0},
        {"grow past a small free neighbour moves", 48, NEXT_FREE_SMALL, 400, false, 400, 0},
        {"grow with an allocated neighbour moves", 48, NEXT_ALLOCATED, 64, false, 64, 0},
        {"shrink splits the tail off", 400, NEXT_ALLOCATED, 100, true, 112, 400 - 112 - 96},
        {"shrink too little to split", 400, NEXT_ALLOCATED, 300, true, 400, 0},
        {"shrink joins the tail to a free neighbour", 400, NEXT_FREE_SMALL, 100, true, 112, 400 + 16 + 96 - 112 - 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mpName);
        fresh_heap();
        alloc(16);
        unsigned char* p = (unsigned char*)alloc(c.mSize);
        // Neighbouring bytes differ, so data copied with an offset or cut short is noticed and not
        // only data that was lost.
        for (uint32_t i = 0; i < c.mSize; i++) p[i] = (unsigned char)(i * 7 + 1);
        if (c.mNext == NEXT_ALLOCATED) {
            alloc(16);
        } else {
            void* q = alloc(c.mNext == NEXT_FREE_SMALL ? 16 : 400);
            alloc(16);
            // Released after the separator behind it exists, so the hole keeps its size and does
            // not join the rest of the page.
            release(q);
        }
        unsigned char* r = (unsigned char*)mem_heap_resize(mpHeap, p, c.mNewSize, "r.cpp", 2);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r == p, c.mbSamePointer);
        EXPECT_EQ(hdr(r)->mSize, c.mResultSize);
        // Resize promises only the bytes that both sizes have in common; what lies beyond them
        // after growing is not checked.
        uint32_t kept = std::min<uint32_t>(c.mSize, (uint32_t)c.mNewSize);
        for (uint32_t i = 0; i < kept; i++) ASSERT_EQ(r[i], (unsigned char)(i * 7 + 1)) << i;
        MemBlockHeader* p_behind = hdr(r)->mpNext;
        if (c.mFreeBehind != 0) {
            EXPECT_EQ(p_behind->mFlags, 0u);
            EXPECT_EQ(p_behind->mSize, c.mFreeBehind);
        } else if (r == p) {
            EXPECT_NE(p_behind->mFlags, 0u);
        }
        if (r != p) {
            // The header of the old block can still be read because a released block stays inside
            // the heap's page.
            EXPECT_EQ(hdr(p)->mFlags & MEM_FLAG_ALLOCATED, 0u);  // the old block was released
        }
        EXPECT_EQ(heap_check(mpHeap), "");
    }
}

//----------------------------------------------------------------------------
// Sizes that do not fit

TEST_F(MemHeapTest, SizesThatDoNotFitAreRefused)
{
    // Some of these look harmless after a cast or after rounding. Cut to 32 bits, 2^32 + 16
    // becomes 16, and SIZE_MAX + 15 wraps round to 14, which rounds down to 0. The limit must
    // therefore be tested on the full value first.
    const size_t sizes[] = {0xFFFFFFFFu, (size_t)MEM_MAX_REQUEST + 1, (size_t)1 << 32, ((size_t)1 << 32) + 16,
                            SIZE_MAX, SIZE_MAX - 8};
    void* p = alloc(64);
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        ReportCapture capture;
        EXPECT_EQ(alloc(size), nullptr);
        EXPECT_EQ(mem_heap_resize(mpHeap, p, size, "t.cpp", 1), nullptr);
        EXPECT_EQ(mem_heap_alloc_aligned(mpHeap, size, 64, false), nullptr);
        // One report from each of the three calls, so none of them refuses silently or reports
        // twice.
        EXPECT_EQ(capture.count("size < MaxAllocationAmount"), 3);
    }
    // As with realloc, a refused resize leaves the old block allocated and with its size
    // unchanged.
    EXPECT_EQ(hdr(p)->mFlags, (uint32_t)MEM_FLAG_ALLOCATED);
    EXPECT_TRUE(guards_are(hdr(p), MEM_GUARD_ALLOCATED));
    EXPECT_EQ(hdr(p)->mSize, 64u);
    EXPECT_EQ(mem_heap_get_page_bytes(mpHeap), MEM_MIN_PAGE_SIZE + PAGE_RECORD + NODE_PAGE_BYTES);
}

//----------------------------------------------------------------------------
// Pages the system refuses, aligned blocks, the busy flag

namespace {
int sSystemCallsLeft = 0;
int sFatalCalls = 0;
int sSystemFrees = 0;
// Serves as many calls as the counter allows and then refuses. It uses malloc so that
// counting_system_free can give the pages back with free.
void* limited_system_alloc(size_t bytes) { return sSystemCallsLeft-- > 0 ? malloc(bytes) : nullptr; }
void counting_system_free(void* p)
{
    sSystemFrees++;
    free(p);
}
void record_fatal(void) { sFatalCalls++; }
}  // namespace

TEST_F(MemHeapTest, RefusedPageGivesEverythingBackReportsAndStops)
{
    // Both functions are exchanged before the first allocation, so no page is taken with one pair
    // and given back with the other.
    mpHeap->mpSystemAlloc = limited_system_alloc;
    mpHeap->mpSystemFree = counting_system_free;
    mpHeap->mpFatalHook = record_fatal;
    sSystemCallsLeft = 2;  // the node page and the first block page
    sFatalCalls = 0;
    sSystemFrees = 0;
    ASSERT_NE(alloc(100), nullptr);
    ReportCapture capture;
    // A request of the full page size cannot fit beside the first block, so the heap asks for a
    // third piece of memory and is refused.
    EXPECT_EQ(alloc(MEM_MIN_PAGE_SIZE), nullptr);
    EXPECT_TRUE(capture.contains("Memory Error: Error allocating virtual memory.\n"));
    EXPECT_EQ(sFatalCalls, 1);
    // Both pages went back, so the 100-byte block has gone too and its pointer must not be used.
    // Since the exchanged hook returns, the test can look at the emptied heap.
    EXPECT_EQ(sSystemFrees, 2);
    EXPECT_EQ(mem_heap_get_page_bytes(mpHeap), 0u);
    EXPECT_EQ(mpHeap->mpPages, nullptr);
    EXPECT_EQ(heap_check(mpHeap), "");
    sSystemCallsLeft = 100;
    void* p = alloc(100);
    ASSERT_NE(p, nullptr);
    // The refused request took no number: the first block had 0 and this one gets 1. The heap is
    // usable again after giving everything back.
    EXPECT_EQ(hdr(p)->mAllocNum, 1);
}

TEST_F(MemHeapTest, OverAlignedBlocksComeFromTheSystemAndReleaseThere)
{
    mpHeap->mpSystemFree = counting_system_free;
    sSystemFrees = 0;
    const size_t alignments[] = {32, 64, 4096};
    for (size_t alignment : alignments) {
        void* p = mem_heap_alloc_aligned(mpHeap, 200, alignment, true);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ((uintptr_t)p % alignment, 0u);
        EXPECT_EQ(hdr(p)->mFlags, (uint32_t)(MEM_FLAG_ALLOCATED | MEM_FLAG_SYSTEM | MEM_FLAG_ARRAY));
        memset(p, 0xAB, 200);
        mem_heap_release(mpHeap, p, false);
    }
    // One free for each alignment, made at release. Such blocks never enter a page, hence the page
    // byte count of 0.
    EXPECT_EQ(sSystemFrees, 3);
    EXPECT_EQ(mem_heap_get_page_bytes(mpHeap), 0u);
    // Small alignments are ordinary blocks.
    void* p = mem_heap_alloc_aligned(mpHeap, 40, 16, false);
    EXPECT_EQ(hdr(p)->mFlags, (uint32_t)MEM_FLAG_ALLOCATED);
}

namespace {
// The callback runs in the waiting threads while the test's thread reads the list, so both sides
// take this mutex.
std::mutex sBusyTextsMutex;
std::vector<std::string> sBusyTexts;
int busy_callback(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::lock_guard<std::mutex> lock(sBusyTextsMutex);
    sBusyTexts.push_back(text);
    return 0;
}
bool busy_texts_contain(const char* text)
{
    std::lock_guard<std::mutex> lock(sBusyTextsMutex);
    for (const std::string& t : sBusyTexts) {
        if (t.find(text) != std::string::npos) return true;
    }
    return false;
}
}  // namespace

TEST_F(MemHeapTest, AccessWhileAnotherThreadIsInsideWarnsThenWaits)
{
    DebugCallback previous = lib_debug_get_callback();
    lib_debug_set_callback(busy_callback);
    // Stand in for a thread inside the manager.
    pthread_mutex_lock(&mpHeap->mMutex);
    mpHeap->mbBusy = true;
    std::atomic<void*> result{nullptr};
    std::thread other([&] { result = alloc(32); });
    while (!busy_texts_contain("mem: attempting to access locked memory manager")) std::this_thread::yield();
    // The text has arrived but there is no result yet: the warning is given before the thread
    // waits, not after it has got the mutex.
    EXPECT_EQ(result.load(), nullptr);  // still waiting for the mutex
    // Cleared while the mutex is still held. After the unlock the flag belongs to the next thread
    // inside, and a late write could wipe out what that thread had set.
    mpHeap->mbBusy = false;
    pthread_mutex_unlock(&mpHeap->mMutex);
    other.join();
    EXPECT_NE(result.load(), nullptr);
    EXPECT_FALSE(busy_texts_contain("isn't locked"));
    EXPECT_EQ(mem_heap_get_contended_locks(mpHeap), 1u);

    // Waiting again is counted, not reported again: a busy manager never
    // formats a text on the allocation path nor fills the log.
    pthread_mutex_lock(&mpHeap->mMutex);
    mpHeap->mbBusy = true;
    // No second text will come to wait for, so the loop below watches the counter to learn that
    // this thread has met the busy heap.
    std::thread second([&] { result = alloc(48); });
    while (mem_heap_get_contended_locks(mpHeap) < 2u) std::this_thread::yield();
    mpHeap->mbBusy = false;
    pthread_mutex_unlock(&mpHeap->mMutex);
    second.join();
    EXPECT_NE(result.load(), nullptr);
    int warnings = 0;
    {
        std::lock_guard<std::mutex> lock(sBusyTextsMutex);
        for (const std::string& t : sBusyTexts)
            if (t.find("mem: attempting to access locked memory manager") != std::string::npos) warnings++;
    }
    EXPECT_EQ(warnings, 1);
    lib_debug_set_callback(previous);
    sBusyTexts.clear();
}

//----------------------------------------------------------------------------
// Random soak and threads

namespace {
// A block the test believes it owns. Byte i holds mFill + i modulo 256, so a write by the heap or
// through another block shows up when the pattern is checked.
struct LiveBlock {
    unsigned char* mp;
    size_t mSize;
    unsigned char mFill;
};

// 70 in 100 sizes lie between 1 and 256, 25 between 257 and 4096, and 5 between 4097 and 104096.
// The largest exceed the 65536-byte minimum page of the soak test and need pages of their own.
size_t random_size(std::mt19937& rng)
{
    uint32_t kind = rng() % 100;
    if (kind < 70) return 1 + rng() % 256;
    if (kind < 95) return 257 + rng() % 3840;
    return 4097 + rng() % 100000;
}

bool fill_intact(const LiveBlock& b)
{
    for (size_t i = 0; i < b.mSize; i++) {
        if (b.mp[i] != (unsigned char)(b.mFill + i)) return false;
    }
    return true;
}

void fill(LiveBlock& b)
{
    for (size_t i = 0; i < b.mSize; i++) b.mp[i] = (unsigned char)(b.mFill + i);
}
}  // namespace

TEST_F(MemHeapTest, RandomSoakKeepsEveryInvariant)
{
    // Small pages bring page ends and many pages into play.
    mem_heap_set_min_page_size(mpHeap, 65536);
    std::mt19937 rng(12345);
    std::vector<LiveBlock> live;
    for (int step = 0; step < 6000; step++) {
        // Half the steps allocate, three in ten release and two in ten resize, so the number of
        // live blocks tends to grow. With nothing live, only allocating is possible.
        uint32_t op = rng() % 10;
        if (op < 5 || live.empty()) {
            // The braces fix the order in which the random numbers are drawn, so the seed gives
            // the same run each time.
            LiveBlock b = {nullptr, random_size(rng), (unsigned char)rng()};
            b.mp = (unsigned char*)alloc(b.mSize, "soak.cpp", step);
            ASSERT_NE(b.mp, nullptr);
            ASSERT_GE(hdr(b.mp)->mSize, b.mSize);
            fill(b);
            live.push_back(b);
        } else if (op < 8) {
            size_t i = rng() % live.size();
            // Checked just before the release, so the pattern has had to survive everything done
            // to the heap since it was written.
            ASSERT_TRUE(fill_intact(live[i])) << "step " << step;
            release(live[i].mp);
            // The last entry fills the gap; the order of live does not matter.
            live[i] = live.back();
            live.pop_back();
        } else {
            size_t i = rng() % live.size();
            LiveBlock& b = live[i];
            ASSERT_TRUE(fill_intact(b)) << "step " << step;
            // About one resize in twenty goes to size 0, which must release the block and return
            // null.
            size_t new_size = (rng() % 20 == 0) ? 0 : random_size(rng);
            unsigned char* p = (unsigned char*)mem_heap_resize(mpHeap, b.mp, new_size, "soak.cpp", step);
            if (new_size == 0) {
                ASSERT_EQ(p, nullptr);
                live[i] = live.back();
                live.pop_back();
            } else {
                ASSERT_NE(p, nullptr);
                b.mp = p;
                // The size is first cut to the part that resize had to keep, so the check does not
                // read fresh bytes. Afterwards the full new size is recorded and filled.
                b.mSize = std::min(b.mSize, new_size);
                ASSERT_TRUE(fill_intact(b)) << "step " << step;
                b.mSize = new_size;
                fill(b);
            }
        }
        // Checking after each step ties a broken rule to the operation that broke it; the step
        // number is also the line recorded in the blocks.
        std::string error = heap_check(mpHeap);
        ASSERT_EQ(error, "") << "step " << step;
    }
    size_t expected = 0;
    for (const LiveBlock& b : live) expected += (b.mSize + 15) & ~(size_t)15;
    size_t allocated = mem_heap_get_allocated_bytes(mpHeap);
    // Not an equality: a block too small to split is handed out whole and may hold more than the
    // rounded request.
    EXPECT_GE(allocated, expected);
    for (const LiveBlock& b : live) release(b.mp);
    EXPECT_EQ(mem_heap_get_allocated_bytes(mpHeap), 0u);
}

TEST_F(MemHeapTest, FourThreadsShareOneHeap)
{
    std::atomic<int> failures{0};
    // Each thread touches only its own blocks, so a damaged pattern means that the heap gave the
    // same memory to two owners or lost data in a move. Errors go into an atomic counter and are
    // judged after the join. heap_check is left to TearDown because it takes no lock.
    auto worker = [&](unsigned seed) {
        std::mt19937 rng(seed);
        std::vector<LiveBlock> live;
        for (int step = 0; step < 20000; step++) {
            // At 200 live blocks a thread can only release or resize, which keeps the heap small
            // and its free blocks in constant reuse.
            if (live.size() < 200 && (rng() % 2 == 0 || live.empty())) {
                LiveBlock b = {nullptr, 1 + rng() % 300, (unsigned char)rng()};
                b.mp = (unsigned char*)alloc(b.mSize);
                if (b.mp == nullptr) { failures++; return; }
                fill(b);
                live.push_back(b);
            } else {
                size_t i = rng() % live.size();
                if (!fill_intact(live[i])) failures++;
                if (rng() % 4 == 0) {
                    size_t new_size = 1 + rng() % 600;
                    unsigned char* p = (unsigned char*)mem_heap_resize(mpHeap, live[i].mp, new_size, "t.cpp", 1);
                    if (p == nullptr) { failures++; return; }
                    live[i].mp = p;
                    live[i].mSize = std::min(live[i].mSize, new_size);
                    if (!fill_intact(live[i])) failures++;
                    live[i].mSize = new_size;
                    fill(live[i]);
                } else {
                    release(live[i].mp);
                    live[i] = live.back();
                    live.pop_back();
                }
            }
        }
        for (const LiveBlock& b : live) {
            if (!fill_intact(b)) failures++;
            release(b.mp);
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; t++) threads.emplace_back(worker, 100 + t);
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(mem_heap_get_allocated_bytes(mpHeap), 0u);
}

//----------------------------------------------------------------------------
// The process's heap: macros, global new and delete

TEST(DebugMem, MacrosRecordTheCallersFileAndLine)
{
    SKIP_IN_PASSTHROUGH();
    TempDirScope dir("memmacro");
    debug_mem_set_mark();
    // Ties the expected value to the statement directly below; the two lines must stay together,
    // and the array allocation must follow on the next one.
    int line = __LINE__ + 1;
    void* p = MEM_ALLOC(40);
    void* q = MEM_ALLOC_ARRAY(10);
    EXPECT_STREQ(hdr(p)->mpFileName, "test_debug_mem.cpp");
    EXPECT_EQ(hdr(p)->mLine, line);
    EXPECT_EQ(hdr(p)->mFlags, (uint32_t)MEM_FLAG_ALLOCATED);
    EXPECT_EQ(hdr(q)->mFlags, (uint32_t)(MEM_FLAG_ALLOCATED | MEM_FLAG_ARRAY));
    EXPECT_EQ(hdr(q)->mLine, line + 1);
    // At least two and not exactly two, because other code in the process may allocate on this
    // heap after the mark.
    EXPECT_GE(debug_mem_dump_since_mark("dump.txt"), 2);
    std::ostringstream expected;
    expected << "test_debug_mem.cpp\t" << line << "\t48\t" << hdr(p)->mAllocNum << "\r\n";
    EXPECT_NE(test_read_file("dump.txt").find(expected.str()), std::string::npos);
    p = MEM_RESIZE(p, 4000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(hdr(p)->mSize, 4000u);
    MEM_FREE(p);
    MEM_FREE(q);
    EXPECT_EQ(hdr(q)->mFlags & MEM_FLAG_ALLOCATED, 0u);  // free, or kept in the thread's cache
}

TEST(DebugMem, MemNewGivesAZeroedRecord)
{
    struct Record { int mA; double mB; char mName[40]; };
    Record* p = MEM_NEW(Record);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mA, 0);
    EXPECT_EQ(p->mB, 0.0);
    // The last byte of the record's array, so clearing only the first part of the record would not
    // pass.
    EXPECT_EQ(p->mName[39], 0);
    MEM_FREE(p);
}

TEST(DebugMem, DoubleReleaseOnTheProcessHeapReachesACallbackThatAllocates)
{
    SKIP_IN_PASSTHROUGH();
    void* p = MEM_ALLOC(24);
    MEM_FREE(p);
    ReportCapture capture;  // its callback allocates std::string
    // The callback allocates while it handles the report. If the report were made with the heap's
    // mutex held, that allocation would have to wait for its own thread.
    MEM_FREE(p);
    EXPECT_EQ(capture.count("Memory:free: deleting twice?"), 1);
}

TEST(DebugMem, NewOfZeroBytesGivesUniqueBlocks)
{
    // C++ requires a distinct non-null pointer even for zero bytes, whereas debug_mem_alloc
    // returns null for them. The operators therefore cannot pass the size on unchanged.
    void* a = ::operator new(0);
    void* b = ::operator new(0);
    void* c = ::operator new[](0);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_NE(c, a);
    EXPECT_EQ((uintptr_t)a % 16, 0u);
    ::operator delete(a);
    ::operator delete(b, (size_t)0);
    ::operator delete[](c);
}

TEST(DebugMem, NewThatCannotBeServedThrowsAndNothrowGivesNull)
{
    SKIP_IN_PASSTHROUGH();  // the sanitizer stops at such sizes itself
    ReportCapture capture;
    size_t huge = (size_t)1 << 40;
    EXPECT_THROW((void)::operator new(huge), std::bad_alloc);
    EXPECT_THROW((void)::operator new[](huge), std::bad_alloc);
    EXPECT_THROW((void)::operator new(huge, std::align_val_t(64)), std::bad_alloc);
    EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
    EXPECT_EQ(::operator new[](0xFFFFFFFFu, std::nothrow), nullptr);
    // Three throwing and two nothrow calls with one report each: a failed new reports in either
    // form, and only the way the caller learns of it differs.
    EXPECT_EQ(capture.count("size < MaxAllocationAmount"), 5);
}

TEST(DebugMem, GlobalNewRecordsNoFileAndDeleteFormsRelease)
{
    SKIP_IN_PASSTHROUGH();
    int* p = new int(5);
    EXPECT_EQ(hdr(p)->mpFileName, nullptr);
    EXPECT_EQ(hdr(p)->mLine, 0);
    EXPECT_EQ(hdr(p)->mFlags, (uint32_t)MEM_FLAG_ALLOCATED);
    int* q = new int[7];
    EXPECT_EQ(hdr(q)->mFlags, (uint32_t)(MEM_FLAG_ALLOCATED | MEM_FLAG_ARRAY));
    // Reading the address back through a volatile pointer also stops the compiler from reasoning
    // that the block is dead after the delete.
    void* volatile p_kept = p;  // looked at after the release
    delete p;
    EXPECT_EQ(hdr(p_kept)->mFlags & MEM_FLAG_ALLOCATED, 0u);
    delete[] q;
    char* r = new (std::nothrow) char[3];
    ASSERT_NE(r, nullptr);
    ::operator delete[](r, std::nothrow);
}

TEST(DebugMem, OverAlignedNewIsAlignedAndAnyDeleteFreesIt)
{
    // An alignment of 64 is above what ordinary new guarantees, so the compiler picks the operator
    // forms that take an align_val_t.
    struct alignas(64) Wide { char mBytes[100]; };
    Wide* w = new Wide;
    EXPECT_EQ((uintptr_t)w % 64, 0u);
    memset(w, 1, sizeof *w);
    delete w;
    Wide* ws = new Wide[3];
    EXPECT_EQ((uintptr_t)ws % 64, 0u);
    delete[] ws;
    void* p = ::operator new(300, std::align_val_t(256));
    EXPECT_EQ((uintptr_t)p % 256, 0u);
    ::operator delete(p, std::align_val_t(256));
}

TEST(DebugMem, PassThroughHelpersBehaveLikeTheCLibrary)
{
    char a[8] = "abcdefg";
    char b[8] = {};
    EXPECT_EQ(debug_mem_copy(b, a, 8), b);
    EXPECT_STREQ(b, "abcdefg");
    // Source and target overlap. Copying forwards byte by byte would spread the first 'a' over the
    // whole array instead of giving "aabcdef".
    EXPECT_EQ(debug_mem_move(a + 1, a, 6), a + 1);
    EXPECT_STREQ(a, "aabcdef");
    EXPECT_EQ(debug_mem_set(b, 'x', 3), b);
    EXPECT_EQ(std::string(b), "xxxdefg");
    char place[16];
    EXPECT_EQ(debug_mem_placement_new(16, place), place);
    void* p = debug_mem_malloc(10, "engine.cpp", 4);
    p = debug_mem_realloc(p, 100, "engine.cpp", 5);
    ASSERT_NE(p, nullptr);
    debug_mem_free(p);
    EXPECT_EQ(debug_mem_realloc(nullptr, 0, "engine.cpp", 6), nullptr);
    EXPECT_EQ(debug_mem_alloc(0, false, "engine.cpp", 7), nullptr);
}

//----------------------------------------------------------------------------
// The per-thread cache of the process's heap

TEST(DebugMemThreadCache, AReleasedSmallBlockComesBackToItsThreadWithAFreshHeader)
{
    SKIP_IN_PASSTHROUGH();
    // Starts from an empty cache, so the block found there later can only be the one released
    // below.
    debug_mem_flush_thread_cache();
    void* p = MEM_ALLOC(40);
    ASSERT_NE(p, nullptr);
    const int64_t first = hdr(p)->mAllocNum;
    const size_t allocated = debug_mem_get_allocated_bytes();
    MEM_FREE(p);
    // A released small block stays with its thread and is marked as cached, neither allocated nor
    // free in the heap's sense.
    EXPECT_EQ(hdr(p)->mFlags, (uint32_t)MEM_FLAG_CACHED);
    EXPECT_EQ(debug_mem_get_allocated_bytes(), allocated - 48u) << "a cached block is not allocated";
    const int line = __LINE__ + 1;
    // 33 and 40 both round to 48, so the cached block fits. The header must be written anew, with
    // the array flag, this line and a higher number, or a dump would show the previous owner.
    void* q = MEM_ALLOC_ARRAY(33);  // the same rounded size
    EXPECT_EQ(q, p);
    EXPECT_EQ(hdr(q)->mFlags, (uint32_t)(MEM_FLAG_ALLOCATED | MEM_FLAG_ARRAY));
    EXPECT_EQ(hdr(q)->mLine, line);
    EXPECT_STREQ(hdr(q)->mpFileName, "test_debug_mem.cpp");
    EXPECT_GT(hdr(q)->mAllocNum, first);
    EXPECT_EQ(hdr(q)->mRequestSize, 48u);
    MEM_FREE(q);
    debug_mem_flush_thread_cache();
    EXPECT_EQ(hdr(q)->mFlags & (MEM_FLAG_CACHED | MEM_FLAG_ALLOCATED), 0u) << "given back to the heap";
}

TEST(DebugMemThreadCache, ASecondReleaseOfACachedBlockIsReportedAndItIsHandedOutOnce)
{
    SKIP_IN_PASSTHROUGH();
    debug_mem_flush_thread_cache();
    void* p = MEM_ALLOC(64);
    ASSERT_NE(p, nullptr);
    MEM_FREE(p);
    {
        ReportCapture capture;
        // If the cache accepted the block a second time, it would hold it twice and the two
        // allocations below would return the same address.
        MEM_FREE(p);
        EXPECT_TRUE(capture.contains("deleting twice?"));
    }
    void* a = MEM_ALLOC(64);
    void* b = MEM_ALLOC(64);
    EXPECT_NE(a, b);
    MEM_FREE(a);
    MEM_FREE(b);
    debug_mem_flush_thread_cache();
}

TEST(DebugMemThreadCache, AThreadsBlocksGoBackToTheHeapWhenItEnds)
{
    SKIP_IN_PASSTHROUGH();
    std::vector<void*> released;
    std::thread worker([&] {
        // All twenty are allocated before any is released, so they are twenty different blocks,
        // four for each size from 16 to 80.
        for (int i = 0; i < 20; i++) released.push_back(MEM_ALLOC(16 + 16 * (i % 5)));
        for (void* p : released) MEM_FREE(p);
        // Has to be checked inside the thread, since its end empties the cache.
        for (void* p : released) EXPECT_EQ(hdr(p)->mFlags, (uint32_t)MEM_FLAG_CACHED);
    });
    worker.join();
    // Only the cached flag is looked at: back in the heap, a block may have been merged or handed
    // out again.
    for (void* p : released) EXPECT_EQ(hdr(p)->mFlags & MEM_FLAG_CACHED, 0u);
}

TEST(DebugMemThreadCache, ThreadsSharingTheHeapGiveEveryAllocationItsOwnNumber)
{
    // On the process's heap through its own functions, so that the
    // sanitizer builds (where MEM_ALLOC goes to the C library) run the
    // thread caches and the batches of numbers too.
    MemHeap* p_heap = mem_heap_default();
    // Each thread writes only its own vector and they are read after the join, so they need no
    // lock.
    std::vector<int64_t> numbers[4];
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([t, p_heap, &numbers] {
            std::mt19937 rng(500 + (unsigned)t);
            std::vector<unsigned char*> live;
            for (int step = 0; step < 20000; step++) {
                if (live.size() < 64 && (rng() % 2 == 0 || live.empty())) {
                    size_t size = 1 + rng() % 600;
                    unsigned char* p = (unsigned char*)mem_heap_alloc(p_heap, size, false, MEM_FILE, __LINE__);
                    if (p == nullptr) continue;
                    // Only numbers from direct allocations are kept. A resize that moves a block
                    // may use up a number as well, so gaps are normal and only order and
                    // uniqueness are tested.
                    numbers[t].push_back(hdr(p)->mAllocNum);
                    memset(p, t + 1, size);
                    live.push_back(p);
                } else {
                    size_t i = rng() % live.size();
                    if (rng() % 4 == 0) {
                        unsigned char* q = (unsigned char*)mem_heap_resize(p_heap, live[i], 1 + rng() % 900, MEM_FILE, __LINE__);
                        if (q != nullptr) live[i] = q;
                        else continue;
                        // The first byte survives a resize to any size from 1 up, so it is enough
                        // to tell whose block this is.
                        EXPECT_EQ(q[0], (unsigned char)(t + 1));
                    } else {
                        EXPECT_EQ(live[i][0], (unsigned char)(t + 1));
                        mem_heap_release(p_heap, live[i], false);
                        live[i] = live.back();
                        live.pop_back();
                    }
                }
            }
            for (unsigned char* p : live) mem_heap_release(p_heap, p, false);
        });
    }
    for (std::thread& t : threads) t.join();
    std::vector<int64_t> all;
    for (const auto& n : numbers) {
        // With greater_equal the search finds a pair whose second number is not larger than the
        // first. Finding none proves that the numbers rise strictly.
        EXPECT_TRUE(std::adjacent_find(n.begin(), n.end(), std::greater_equal<int64_t>()) == n.end())
            << "a thread's allocation numbers go down";
        all.insert(all.end(), n.begin(), n.end());
    }
    std::sort(all.begin(), all.end());
    // After sorting, equal numbers would stand side by side.
    EXPECT_TRUE(std::adjacent_find(all.begin(), all.end()) == all.end()) << "an allocation number was given twice";
}

TEST(DebugMemThreadCache, AnAllocationAfterTheMarkIsDumpedWhateverItsThreadTookBefore)
{
    TempDirScope dir("memmarkthread");
    MemHeap* p_heap = mem_heap_default();  // as above, also in the sanitizer builds
    auto alloc = [p_heap](size_t size, int line) { return mem_heap_alloc(p_heap, size, false, MEM_FILE, line); };
    auto release = [p_heap](void* p) { mem_heap_release(p_heap, p, false); };
    // A thread that has allocated holds a batch of numbers from before the
    // mark; what it allocates after the mark must still be numbered after it.
    std::atomic<int> stage{0};
    void* p_before = nullptr;
    void* p_after = nullptr;
    int line_after = 0;
    std::thread worker([&] {
        p_before = alloc(80, __LINE__);
        release(alloc(96, __LINE__));  // the cache is live and the batch in use
        stage = 1;
        while (stage.load() != 2) std::this_thread::yield();
        // Stored so that the expected dump line can name the line passed to alloc.
        line_after = __LINE__;
        p_after = alloc(80, line_after);
        stage = 3;
        while (stage.load() != 4) std::this_thread::yield();
    });
    while (stage.load() != 1) std::this_thread::yield();
    mem_heap_set_mark(p_heap);
    // The marking thread also holds numbers drawn earlier, so its next block is tested as well.
    void* p_main = alloc(112, __LINE__);  // this thread's batch too
    stage = 2;
    while (stage.load() != 3) std::this_thread::yield();
    ASSERT_NE(p_before, nullptr);
    ASSERT_NE(p_after, nullptr);
    ASSERT_NE(p_main, nullptr);
    EXPECT_GT(hdr(p_after)->mAllocNum, hdr(p_before)->mAllocNum);
    EXPECT_GE(mem_heap_dump_since_mark(p_heap, "dump.txt"), 2);
    const std::string dump = test_read_file("dump.txt");
    std::ostringstream after, before;
    after << "test_debug_mem.cpp\t" << line_after << "\t80\t" << hdr(p_after)->mAllocNum << "\r\n";
    // The number is unique, so size and number are enough to show that the older block is absent.
    before << "\t80\t" << hdr(p_before)->mAllocNum << "\r\n";
    EXPECT_NE(dump.find(after.str()), std::string::npos) << dump;
    EXPECT_EQ(dump.find(before.str()), std::string::npos) << "allocated before the mark";
    EXPECT_NE(dump.find("\t112\t" + std::to_string(hdr(p_main)->mAllocNum) + "\r\n"), std::string::npos);
    release(p_main);
    // Must come before the join, because the worker is still waiting for it.
    stage = 4;
    worker.join();
    release(p_before);
    release(p_after);
}

TEST(DebugMemThreadCache, AThreadsNumbersIncreaseWhetherItsCacheIsInUseOrNot)
{
    MemHeap* p_heap = mem_heap_default();
    auto alloc = [p_heap](size_t size) { return mem_heap_alloc(p_heap, size, false, MEM_FILE, __LINE__); };
    std::vector<void*> blocks;
    for (int round = 0; round < 3; round++) {
        // A flushed cache is not in use until the next small block; a large
        // block never goes through it.
        debug_mem_flush_thread_cache();
        // Each round takes a number with the cache empty, then through the cache, then past it
        // with another large block. Numbers from the different routes must still rise, also from
        // one round to the next.
        blocks.push_back(alloc(8000));
        blocks.push_back(alloc(40));
        blocks.push_back(alloc(6000));
    }
    for (size_t i = 1; i < blocks.size(); i++) {
        ASSERT_NE(blocks[i], nullptr);
        // Greater, but not by exactly one: the vector's own growth may take numbers from the same
        // heap in between.
        EXPECT_GT(hdr(blocks[i])->mAllocNum, hdr(blocks[i - 1])->mAllocNum) << "block " << i;
    }
    for (void* p : blocks) mem_heap_release(p_heap, p, false);
}
