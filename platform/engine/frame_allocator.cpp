/*
 * Hands out scratch memory by moving a mark through one block. Callers save the mark, allocate,
 * then set the mark back, which gives up everything allocated since.
 */
#include "platform/engine/frame_allocator.h"

#include "foundation/debug.h"
#include "foundation/debug_mem.h"

static unsigned char* spFrameBlock = nullptr;
static size_t sFrameSize = 0;
static size_t sFrameMark = 0;

void frame_allocator_init(size_t size)
{
    ASSERT_OR_RETURN(spFrameBlock == nullptr);
    spFrameBlock = (unsigned char*)MEM_ALLOC_ARRAY(size);
    // A failed allocation leaves the size 0.
    sFrameSize = spFrameBlock != nullptr ? size : 0;
    sFrameMark = 0;
}

void frame_allocator_destroy(void)
{
    if (spFrameBlock != nullptr) MEM_FREE(spFrameBlock);
    spFrameBlock = nullptr;
    sFrameSize = 0;
    sFrameMark = 0;
}

void* frame_allocator_alloc(size_t size)
{
    // Rounds up to a multiple of 8: 13 becomes 20, then 16.
    size_t aligned = (size + 7u) & ~(size_t)7u;
    // The mark never exceeds the size, so this subtraction cannot wrap.
    if (spFrameBlock == nullptr || aligned > sFrameSize - sFrameMark) {
        WARNING("frame_allocator_alloc: out of frame memory");
        return nullptr;
    }
    void* p = spFrameBlock + sFrameMark;
    sFrameMark += aligned;
    return p;
}

size_t frame_allocator_get_water_mark(void) { return sFrameMark; }

void frame_allocator_set_water_mark(size_t mark)
{
    ASSERT(mark <= sFrameMark);
    if (mark <= sFrameMark) sFrameMark = mark;
}

size_t frame_allocator_get_size(void) { return sFrameSize; }
