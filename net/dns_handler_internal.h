// What the connection queue's own files share: its locks, the ping queue
// and the ping thread's start and stop. Not for callers of the queue.
#pragma once

#include "foundation/qnode.h"
#include "net/dns_handler.h"

enum { DNS_MUTEX_POOL = 0, DNS_MUTEX_INTERFACE = 1, DNS_MUTEX_CONNECT = 2, DNS_MUTEX_PING = 3,
       DNS_MUTEX_MAINT = 4, DNS_NUM_MUTEXES = 5 };

#include <pthread.h>

void dns_lock(int index);
pthread_mutex_t* dns_mutex(int index);
void dns_unlock(int index);
// The requests waiting for the ping thread (under DNS_MUTEX_PING).
SListHead* dns_ping_queue(void);
bool dns_is_stopping(void);

// Starts the ping thread (initDNSCache) and ends it (shutdownDNSCache).
void dns_ping_startup(void);
void dns_ping_shutdown(void);

// A round trip of `msec` into the row's history: newest first, the average
// over the newest and the non-zero ones after it (at most five).
void dns_ping_add_round_trip(DNS_PING_STATS* p_stats, int32_t msec);
