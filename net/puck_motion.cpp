// The puck path buffer and its compression.
#include "net/puck_motion.h"

#include <cmath>
#include <cstring>

#include "foundation/debug.h"
#include "foundation/lib_timer.h"

void motion_manager_init(MOTION_MANAGER* p_motion)
{
    ASSERT_OR_RETURN(p_motion != NULL);
    pthread_mutex_init(&p_motion->mMutex, nullptr);
    p_motion->mReadIndex = 0;
    memset(&p_motion->mMotion, 0, sizeof p_motion->mMotion);
    p_motion->mStampUsec = timer_get_usec();
}

void motion_manager_free(MOTION_MANAGER* p_motion)
{
    ASSERT_OR_RETURN(p_motion != NULL);
    pthread_mutex_destroy(&p_motion->mMutex);
}

void motion_manager_store_pos(MOTION_MANAGER* p_motion, const Vec4* p_pos)
{
    ASSERT_OR_RETURN(p_motion != NULL && p_pos != NULL);
    pthread_mutex_lock(&p_motion->mMutex);
    if (p_motion->mMotion.mNumPos >= PUCK_MOTION_MAX_STORED) {
        WARNING("motion_manager_store_pos: buffer overflow");
    } else {
        p_motion->mMotion.mPos[p_motion->mMotion.mNumPos++] = *p_pos;
    }
    pthread_mutex_unlock(&p_motion->mMutex);
}

void motion_manager_reset(MOTION_MANAGER* p_motion)
{
    ASSERT_OR_RETURN(p_motion != NULL);
    pthread_mutex_lock(&p_motion->mMutex);
    p_motion->mReadIndex = 0;
    memset(&p_motion->mMotion, 0, sizeof p_motion->mMotion);
    p_motion->mStampUsec = timer_get_usec();
    pthread_mutex_unlock(&p_motion->mMutex);
}

void motion_manager_merge(MOTION_MANAGER* p_motion, const PUCK_MOTION* p_received)
{
    ASSERT_OR_RETURN(p_motion != NULL && p_received != NULL);
    PUCK_MOTION merged;
    memset(&merged, 0, sizeof merged);
    pthread_mutex_lock(&p_motion->mMutex);
    int32_t first = p_motion->mReadIndex < 0 ? 0 : p_motion->mReadIndex;
    for (int32_t ii = first; ii < p_motion->mMotion.mNumPos && ii < PUCK_MOTION_MAX_STORED; ii++) {
        if (merged.mNumPos >= PUCK_MOTION_MAX_STORED) {
            debug_printf("client_receive_puck_motion: buffer overflow (1)\n");
            break;
        }
        merged.mPos[merged.mNumPos++] = p_motion->mMotion.mPos[ii];
    }
    int32_t received = p_received->mNumPos;
    if (received > PUCK_MOTION_MAX_STORED) received = PUCK_MOTION_MAX_STORED;
    for (int32_t ii = 0; ii < received; ii++) {
        if (merged.mNumPos >= PUCK_MOTION_MAX_STORED) {
            debug_printf("client_receive_puck_motion: buffer overflow (2)\n");
            break;
        }
        merged.mPos[merged.mNumPos++] = p_received->mPos[ii];
    }
    p_motion->mMotion = merged;
    p_motion->mReadIndex = 0;
    pthread_mutex_unlock(&p_motion->mMutex);
}

int32_t motion_manager_take(MOTION_MANAGER* p_motion, bool b_take, Vec4* p_pos)
{
    ASSERT_OR_RETURN(p_motion != NULL, 0);
    pthread_mutex_lock(&p_motion->mMutex);
    int32_t remaining = p_motion->mMotion.mNumPos - p_motion->mReadIndex;
    if (remaining < 0) remaining = 0;
    if (remaining > 0 && b_take && p_pos != nullptr) {
        *p_pos = p_motion->mMotion.mPos[p_motion->mReadIndex++];
    }
    if (remaining == 0) p_motion->mStampUsec = timer_get_usec();
    pthread_mutex_unlock(&p_motion->mMutex);
    return remaining;
}

bool motion_manager_flush(MOTION_MANAGER* p_motion, void (*p_send)(void* p_context, const PUCK_MOTION* p_motion),
                          void* p_context)
{
    ASSERT_OR_RETURN(p_motion != NULL && p_send != NULL, false);
    pthread_mutex_lock(&p_motion->mMutex);
    bool b_sent = p_motion->mMotion.mNumPos > 0;
    if (b_sent) {
        p_send(p_context, &p_motion->mMotion);
        p_motion->mMotion.mNumPos = 0;
    }
    pthread_mutex_unlock(&p_motion->mMutex);
    return b_sent;
}

int puck_motion_compress(PUCK_MOTION_COMPRESSED* p_out, const PUCK_MOTION* p_motion, int level)
{
    ASSERT_OR_RETURN(p_out != NULL && p_motion != NULL, 0);
    if (level <= 0) {
        debug_logf("puck_motion_compress: illegal level value %d, legal values are 1-14", level);
        level = 1;
    }
    if (level > PUCK_MOTION_MAX_LEVEL) level = PUCK_MOTION_MAX_LEVEL;
    int n = p_motion->mNumPos;
    if (n < 0) n = 0;
    if (n > PUCK_MOTION_MAX_STORED) n = PUCK_MOTION_MAX_STORED;
    memset(p_out, 0, sizeof *p_out);
    p_out->mLevel = level;
    p_out->mNumPos = n;
    if (n == 0) {
        p_out->mNumPairs = 0;
        return 12;
    }
    int pairs = 0;
    for (int ii = 0; ii <= n - 1; ii += level) {
        p_out->mPairs[pairs][0] = p_motion->mPos[ii].mX;
        p_out->mPairs[pairs][1] = p_motion->mPos[ii].mZ;
        pairs++;
    }
    // The last position closes the path (over the last pair when it is a
    // multiple of the level itself).
    if ((n - 1) % level == 0) pairs--;
    p_out->mPairs[pairs][0] = p_motion->mPos[n - 1].mX;
    p_out->mPairs[pairs][1] = p_motion->mPos[n - 1].mZ;
    pairs++;
    p_out->mNumPairs = pairs;
    ASSERT(pairs == puck_motion_pair_count(n, level));
    return 12 + 8 * pairs;
}

static void puck_motion_set_kept(Vec4* p_pos, const float p_pair[2])
{
    p_pos->mX = p_pair[0];
    p_pos->mY = 0.0f;
    p_pos->mZ = p_pair[1];
    p_pos->mW = 0.0f;
}

bool puck_motion_uncompress(PUCK_MOTION* p_out, const PUCK_MOTION_COMPRESSED* p_compressed)
{
    ASSERT_OR_RETURN(p_out != NULL && p_compressed != NULL, false);
    memset(p_out, 0, sizeof *p_out);
    const int n = p_compressed->mNumPos;
    const int level = p_compressed->mLevel;
    ASSERT(n <= PUCK_MOTION_MAX_STORED);
    if (n < 0 || n > PUCK_MOTION_MAX_STORED || level < 1 || level > PUCK_MOTION_MAX_LEVEL ||
        p_compressed->mNumPairs != puck_motion_pair_count(n, level)) {
        debug_logf("puck_motion_uncompress: refused path (level %d, %d positions, %d pairs)", level, n,
                   p_compressed->mNumPairs);
        return false;
    }
    for (int ii = 0; ii < p_compressed->mNumPairs; ii++) {
        if (!std::isfinite(p_compressed->mPairs[ii][0]) || !std::isfinite(p_compressed->mPairs[ii][1])) {
            debug_logf("puck_motion_uncompress: refused path (pair %d not finite)", ii);
            return false;
        }
    }
    if (n == 0) return true;
    p_out->mNumPos = n;
    int kept_prev = 0;
    puck_motion_set_kept(&p_out->mPos[0], p_compressed->mPairs[0]);
    int pair = 1;
    while (kept_prev < n - 1) {
        int kept = kept_prev + level;
        if (kept > n - 1) kept = n - 1;
        // The last pair always carries the last position.
        if (kept == n - 1) pair = p_compressed->mNumPairs - 1;
        puck_motion_set_kept(&p_out->mPos[kept], p_compressed->mPairs[pair]);
        const int gap = kept - kept_prev;
        for (int jj = 1; jj < gap; jj++) {
            float fract = (float)jj / (float)gap;
            ASSERT(fract > 0.f);
            ASSERT(fract < 1.f);
            lerp3(&p_out->mPos[kept_prev + jj], &p_out->mPos[kept_prev], &p_out->mPos[kept], fract);
            p_out->mPos[kept_prev + jj].mW = 0.0f;
        }
        kept_prev = kept;
        pair++;
    }
    // Finite pairs far apart (one near -FLT_MAX, the next near FLT_MAX)
    // overflow between them.
    for (int ii = 0; ii < n; ii++) {
        if (!std::isfinite(p_out->mPos[ii].mX) || !std::isfinite(p_out->mPos[ii].mZ)) {
            debug_logf("puck_motion_uncompress: refused path (position %d between its pairs not finite)", ii);
            memset(p_out, 0, sizeof *p_out);
            return false;
        }
    }
    return true;
}
