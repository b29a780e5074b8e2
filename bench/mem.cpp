// The debug memory manager against the C library's allocator for the game's
// pattern: a working set of small records (most 16 to 256 bytes, some up to
// 4 KB) that are zero-filled when made, released in mixed order, and now and
// then resized. One iteration releases one record, makes one in its place and
// every eighth iteration resizes another. Single thread and four threads
// sharing the allocator; items per second is the figure to compare.
//
// Variants: Alloc* touch only the bytes they must (the allocator's own cost),
// Record* also fill each record (the game's use).
#include "foundation/debug_mem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

const int WORKING_SET = 4096;
const int SEQUENCE_LENGTH = 1 << 16;

struct Step {
    uint32_t mVictim;      // which live record is released
    uint32_t mSize;        // the size of the new one
    uint32_t mResizeSlot;  // which record is resized
    uint32_t mResizeSize;
};

uint32_t record_size(std::mt19937& rng)
{
    uint32_t kind = rng() % 100;
    if (kind < 80) return 16 + rng() % 241;   // small records
    if (kind < 97) return 257 + rng() % 768;  // lists, names, buffers
    return 1025 + rng() % 3072;               // tables
}

std::vector<Step> make_sequence(unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<Step> steps(SEQUENCE_LENGTH);
    for (Step& s : steps) {
        s.mVictim = rng() % WORKING_SET;
        s.mSize = record_size(rng);
        s.mResizeSlot = rng() % WORKING_SET;
        s.mResizeSize = record_size(rng);
    }
    return steps;
}

struct CLibrary {
    static void* alloc(size_t size) { return malloc(size); }
    static void release(void* p) { free(p); }
    static void* resize(void* p, size_t size) { return realloc(p, size); }
};

struct Manager {
    static void* alloc(size_t size) { return MEM_ALLOC(size); }
    static void release(void* p) { MEM_FREE(p); }
    static void* resize(void* p, size_t size) { return MEM_RESIZE(p, size); }
};

template <class Allocator, bool FILL>
void run_pattern(benchmark::State& state)
{
    std::vector<Step> steps = make_sequence(1000 + (unsigned)state.thread_index());
    std::vector<void*> live(WORKING_SET);
    std::vector<uint32_t> sizes(WORKING_SET);
    std::mt19937 rng(77 + (unsigned)state.thread_index());
    for (int i = 0; i < WORKING_SET; i++) {
        sizes[i] = record_size(rng);
        live[i] = Allocator::alloc(sizes[i]);
        memset(live[i], 0, sizes[i]);
    }
    size_t index = 0;
    for (auto _ : state) {
        const Step& s = steps[index];
        index = (index + 1) & (SEQUENCE_LENGTH - 1);
        Allocator::release(live[s.mVictim]);
        void* p = Allocator::alloc(s.mSize);
        if (FILL) memset(p, 0, s.mSize);
        else *(volatile char*)p = 0;
        live[s.mVictim] = p;
        sizes[s.mVictim] = s.mSize;
        if ((index & 7) == 0) {
            void* q = Allocator::resize(live[s.mResizeSlot], s.mResizeSize);
            if (FILL && s.mResizeSize > sizes[s.mResizeSlot]) {
                memset((char*)q + sizes[s.mResizeSlot], 0, s.mResizeSize - sizes[s.mResizeSlot]);
            }
            live[s.mResizeSlot] = q;
            sizes[s.mResizeSlot] = s.mResizeSize;
        }
        benchmark::DoNotOptimize(p);
    }
    for (void* p : live) Allocator::release(p);
    state.SetItemsProcessed(state.iterations());
}

void BM_AllocCLibrary(benchmark::State& state) { run_pattern<CLibrary, false>(state); }
void BM_AllocManager(benchmark::State& state) { run_pattern<Manager, false>(state); }
void BM_RecordCLibrary(benchmark::State& state) { run_pattern<CLibrary, true>(state); }
void BM_RecordManager(benchmark::State& state) { run_pattern<Manager, true>(state); }

}  // namespace

BENCHMARK(BM_AllocCLibrary)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_AllocManager)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_RecordCLibrary)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_RecordManager)->Threads(1)->Threads(4)->UseRealTime();

BENCHMARK_MAIN();
