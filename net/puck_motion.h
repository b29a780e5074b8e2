// The puck path of a remote match: the buffer that collects the hand
// positions of the aiming cabinet (sent about every quarter second) and holds
// the positions received on the watching cabinet until they are shown, and
// the compression of a path into x/z pairs of every L-th position and back.
#pragma once

#include <cstdint>
#include <pthread.h>

#include "foundation/vec4.h"
#include "net/game_protocol.h"

struct PUCK_MOTION {
    int32_t mNumPos;
    Vec4 mPos[PUCK_MOTION_MAX_STORED];
};

// The mutex guards the rest: the main thread stores, flushes, resets and
// takes; the client's receive thread merges.
struct MOTION_MANAGER {
    pthread_mutex_t mMutex;
    int32_t mReadIndex;        // the next received position to show
    PUCK_MOTION mMotion;
    uint64_t mStampUsec;
};

void motion_manager_init(MOTION_MANAGER* p_motion);
void motion_manager_free(MOTION_MANAGER* p_motion);
// Appends the position; at 50 it is dropped with a warning.
void motion_manager_store_pos(MOTION_MANAGER* p_motion, const Vec4* p_pos);
// Read index 0, no positions, stamp taken.
void motion_manager_reset(MOTION_MANAGER* p_motion);
// The positions not yet shown followed by `p_received`, at most 50 (the rest
// dropped with a warning); the read index becomes 0.
void motion_manager_merge(MOTION_MANAGER* p_motion, const PUCK_MOTION* p_received);
// The positions not yet shown; when there are some and `b_take` is set, the
// next one is copied out and counted shown.
int32_t motion_manager_take(MOTION_MANAGER* p_motion, bool b_take, Vec4* p_pos);
// Under the mutex: when positions are stored, `p_send` gets them and the
// count becomes 0 (the read index stays). True when something was handed on.
bool motion_manager_flush(MOTION_MANAGER* p_motion, void (*p_send)(void* p_context, const PUCK_MOTION* p_motion),
                          void* p_context);

// Compresses at `level` (0 or less: 1 with a log line; above 14: 14). The
// record's size, 12 + 8 x pair count.
int puck_motion_compress(PUCK_MOTION_COMPRESSED* p_out, const PUCK_MOTION* p_motion, int level);
// Rebuilds the path: kept positions at height 0, the ones between them
// interpolated. A record whose level, count or pair count the sender could
// not have produced is refused (false, an empty path).
bool puck_motion_uncompress(PUCK_MOTION* p_out, const PUCK_MOTION_COMPRESSED* p_compressed);
