/*
 * Wraps a fixed array of pthread mutexes behind an index that is checked before each lock and
 * unlock.
 */
#include "foundation/resource_lock.h"

#include <pthread.h>

#include "foundation/debug.h"

// The static initialisers make both mutexes usable even before init_resource runs.
static pthread_mutex_t sResourceMutex[NUM_RESOURCES] = {PTHREAD_MUTEX_INITIALIZER,
                                                        PTHREAD_MUTEX_INITIALIZER};

void init_resource(void)
{
    for (int i = 0; i < NUM_RESOURCES; i++) pthread_mutex_init(&sResourceMutex[i], nullptr);
}

static bool resource_index_ok(int resource_idx)
{
    ASSERT(resource_idx >= 0);
    ASSERT(resource_idx < NUM_RESOURCES);
    // Tested again so that callers can skip the pthread call after a failed assertion.
    return resource_idx >= 0 && resource_idx < NUM_RESOURCES;
}

void resource_lock(int resource_idx)
{
    if (!resource_index_ok(resource_idx)) return;
    pthread_mutex_lock(&sResourceMutex[resource_idx]);
}

void resource_unlock(int resource_idx)
{
    if (!resource_index_ok(resource_idx)) return;
    pthread_mutex_unlock(&sResourceMutex[resource_idx]);
}
