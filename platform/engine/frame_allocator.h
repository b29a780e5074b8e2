// The engine's frame allocator: one block taken at start-up from which
// scratch memory is handed out by a water mark and given back by resetting the
// mark. Nothing is freed one by one.
#pragma once

#include <cstddef>

enum { FRAME_ALLOCATOR_SIZE = 3 * 1024 * 1024 };

void frame_allocator_init(size_t size);
void frame_allocator_destroy(void);
// 8-byte aligned; null (reported) when the block is exhausted or missing.
void* frame_allocator_alloc(size_t size);
size_t frame_allocator_get_water_mark(void);
// A mark beyond the current one is refused.
void frame_allocator_set_water_mark(size_t mark);
size_t frame_allocator_get_size(void);
