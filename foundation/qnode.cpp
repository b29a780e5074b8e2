/*
 * Keeps a fixed array of queue nodes on a free list and lends them to circular doubly linked
 * queues. The free list is an SListHead ring that uses each node's mpNext, its first word, as the
 * link, so a node is either in the pool or in a queue. Nodes leave through qnode_take and come
 * back through qnode_give_back, both under the pool lock. Insertions at either end go through
 * qnode_insert_after and removals through qnode_remove; their link changes are not locked, so the
 * caller must guard the queue.
 */
#include "foundation/qnode.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "foundation/debug.h"

// ---------------------------------------------------------------------------
// List with cursor
//
// The elements' first word is their next pointer. It is read and written
// through memcpy, so any caller record (a QNODE, a buffer header) can be an
// element; the head is only ever compared by address and stands for an
// element whose next pointer is mpFirst.

static void* slist_next_of(SListHead* p_head, void* p_element)
{
    if (p_element == p_head) return p_head->mpFirst;
    void* p_next;
    memcpy(&p_next, p_element, sizeof p_next);
    return p_next;
}

static void slist_set_next(SListHead* p_head, void* p_element, void* p_next)
{
    if (p_element == p_head) {
        p_head->mpFirst = p_next;
        return;
    }
    memcpy(p_element, &p_next, sizeof p_next);
}

static bool slist_is_empty(const SListHead* p_head) { return p_head->mpFirst == p_head; }

// In an empty list the positions before the first and after the last element coincide, so this is
// true there as well.
static bool slist_before_first(const SListHead* p_head)
{
    return p_head->mpCurrent == p_head && p_head->mpPrev == p_head;
}

void slist_init(SListHead* p_head)
{
    p_head->mpFirst = p_head;
    p_head->mpCurrent = p_head;
    p_head->mpPrev = p_head;
}

// With elements A and B and a fresh cursor, successive calls return A, B, null and null again. The
// cursor does not wrap round: mpPrev stays on B, which marks the position after the last.
void* slist_next(SListHead* p_head)
{
    if (slist_is_empty(p_head)) return nullptr;
    if (p_head->mpCurrent == p_head && p_head->mpPrev != p_head) return nullptr;  // after the last
    p_head->mpPrev = p_head->mpCurrent;
    p_head->mpCurrent = slist_next_of(p_head, p_head->mpCurrent);
    if (p_head->mpCurrent == p_head) return nullptr;  // passed the last: now after it
    return p_head->mpCurrent;
}

void slist_insert_before_current(SListHead* p_head, void* p_element)
{
    // With the cursor still on the head, the new element would be linked straight back to the head
    // and the existing elements would drop out of the ring.
    if (slist_before_first(p_head) && !slist_is_empty(p_head)) p_head->mpCurrent = p_head->mpFirst;
    slist_set_next(p_head, p_head->mpPrev, p_element);
    slist_set_next(p_head, p_element, p_head->mpCurrent);
    // mpPrev stays where it was, so inserting A and then B at the same place gives the order B, A.
    p_head->mpCurrent = p_element;
}

void slist_append(SListHead* p_head, void* p_element)
{
    void* p_prev = p_head;
    void* p_current = slist_next_of(p_head, p_head);
    while (p_current != p_head) {
        p_prev = p_current;
        p_current = slist_next_of(p_head, p_current);
    }
    // In an empty list p_prev is still the head, so the insertion below sets mpFirst.
    p_head->mpPrev = p_prev;
    p_head->mpCurrent = p_head;
    slist_insert_before_current(p_head, p_element);
}

void* slist_remove_first(SListHead* p_head)
{
    if (slist_is_empty(p_head)) return nullptr;
    void* p_element = p_head->mpFirst;
    // The last element's next pointer is the head, so removing it makes mpFirst the head, which is
    // the empty state.
    p_head->mpFirst = slist_next_of(p_head, p_element);
    p_head->mpCurrent = p_head->mpFirst;
    p_head->mpPrev = p_head;
    return p_element;
}

void* slist_remove_current(SListHead* p_head)
{
    if (slist_is_empty(p_head)) return nullptr;
    if (p_head->mpCurrent == p_head) {
        if (p_head->mpPrev != p_head) return nullptr;  // after the last
        p_head->mpCurrent = p_head->mpFirst;
    }
    void* p_element = p_head->mpCurrent;
    void* p_next = slist_next_of(p_head, p_element);
    // When mpPrev is the head this changes mpFirst; otherwise it changes the previous element's
    // link.
    slist_set_next(p_head, p_head->mpPrev, p_next);
    p_head->mpCurrent = p_next;
    return p_element;
}

// On success mpPrev is the element's predecessor, so slist_remove_current can follow directly to
// unlink it.
void* slist_find(SListHead* p_head, void* p_element)
{
    p_head->mpCurrent = p_head;
    p_head->mpPrev = p_head;
    for (;;) {
        void* p_current = slist_next(p_head);
        if (p_current == nullptr) return nullptr;
        if (p_current == p_element) return p_current;
    }
}

// ---------------------------------------------------------------------------
// Node pool
//
// The pool is shared by the main thread (mode requests), the sound threads
// (under resource mutex 0) and the LAN threads (under resource mutex 1), so
// taking and returning a node happens under the pool's own lock.

static QNODE sQnodes[NUM_QNODES];
// A null mpFirst means the pool has not been built. An exhausted pool is different: its mpFirst
// points to the head.
static SListHead sQnodePool = {nullptr, nullptr, nullptr};
static std::mutex sQnodePoolMutex;
// Atomic because nodes are taken, and shortages traced, on several threads. Null is never stored,
// so qnode_trace calls the hook without a test.
static std::atomic<QnodeTraceHook> spQnodeTraceHook{log_trace};

static void qnode_trace(const char* text)
{
    QnodeTraceHook hook = spQnodeTraceHook.load();
    hook(text);
}

QnodeTraceHook qnode_set_trace_hook(QnodeTraceHook hook)
{
    return spQnodeTraceHook.exchange(hook != nullptr ? hook : log_trace);
}

// Called with the pool lock held.
static void qnode_pool_build(void)
{
    slist_init(&sQnodePool);
    for (int i = 0; i < NUM_QNODES; i++) {
        sQnodes[i].mpNext = (i + 1 < NUM_QNODES) ? &sQnodes[i + 1] : nullptr;
        sQnodes[i].mpPrev = nullptr;
        sQnodes[i].mpData = nullptr;
    }
    // Closes the ring by replacing the last node's null link with the head. A null left there
    // would reach mpFirst when the last node is taken, and qnode_take would then rebuild the pool
    // while its nodes are in use.
    slist_set_next(&sQnodePool, &sQnodes[NUM_QNODES - 1], &sQnodePool);
    sQnodePool.mpFirst = &sQnodes[0];
    sQnodePool.mpCurrent = sQnodePool.mpFirst;
}

void init_qnodes(void)
{
    std::lock_guard<std::mutex> lock(sQnodePoolMutex);
    // Relinks every node, including those lent to queues, so this must run before any queue
    // exists.
    qnode_pool_build();
}

// The node comes with stale links and data; both callers set all three fields.
static QNODE* qnode_take(void)
{
    QNODE* p_node;
    {
        std::lock_guard<std::mutex> lock(sQnodePoolMutex);
        if (sQnodePool.mpFirst == nullptr) qnode_pool_build();  // used before init_qnodes
        p_node = static_cast<QNODE*>(slist_remove_first(&sQnodePool));
    }
    // Traced after the lock is released, so a hook that itself takes or returns a node does not
    // deadlock.
    if (p_node == nullptr) qnode_trace("No Qnodes");
    return p_node;
}

// The node goes to the pool's front with the pool's cursor on it, so the
// most recently returned node is taken first.
static void qnode_give_back(QNODE* p_node)
{
    std::lock_guard<std::mutex> lock(sQnodePoolMutex);
    if (sQnodePool.mpFirst == nullptr) qnode_pool_build();
    sQnodePool.mpCurrent = sQnodePool.mpFirst;
    sQnodePool.mpPrev = &sQnodePool;
    slist_insert_before_current(&sQnodePool, p_node);
}

// ---------------------------------------------------------------------------
// Queues

QNODE* qnode_queue_create(void)
{
    // The head uses up a pool node too: a queue of 10 entries takes 11 nodes.
    QNODE* p_head = qnode_take();
    if (p_head == nullptr) return nullptr;
    p_head->mpNext = p_head;
    p_head->mpPrev = p_head;
    p_head->mpData = nullptr;
    return p_head;
}

QNODE* qnode_insert_after(QNODE* p_node, void* p_data)
{
    ASSERT_OR_RETURN(p_node != NULL, nullptr);
    QNODE* p_new = qnode_take();
    if (p_new == nullptr) {
        qnode_trace("No QNODEs");
        return nullptr;
    }
    p_new->mpData = p_data;
    p_new->mpPrev = p_node;
    p_new->mpNext = p_node->mpNext;
    // The old successor must be relinked first, while p_node->mpNext still names it. In an empty
    // queue p_node is its own successor, so both of the head's links end up on the new node.
    p_node->mpNext->mpPrev = p_new;
    p_node->mpNext = p_new;
    return p_new;
}

QNODE* qnode_add_head(QNODE* p_queue, void* p_data)
{
    ASSERT_OR_RETURN(p_queue != NULL, nullptr);
    return qnode_insert_after(p_queue, p_data);
}

QNODE* qnode_add_tail(QNODE* p_queue, void* p_data)
{
    ASSERT_OR_RETURN(p_queue != NULL, nullptr);
    // In an empty queue mpPrev is the head itself, so this also covers the first entry.
    return qnode_insert_after(p_queue->mpPrev, p_data);
}

void* qnode_remove(QNODE* p_node)
{
    ASSERT_OR_RETURN(p_node != NULL, nullptr);
    p_node->mpPrev->mpNext = p_node->mpNext;
    p_node->mpNext->mpPrev = p_node->mpPrev;
    // Read before the node goes back, because another thread may take it at once and overwrite its
    // data.
    void* p_data = p_node->mpData;
    qnode_give_back(p_node);
    return p_data;
}

void* qnode_remove_head(QNODE* p_queue)
{
    ASSERT_OR_RETURN(p_queue != NULL, nullptr);
    // Without this test the head's mpNext would be the head itself, and it would be handed to the
    // pool.
    if (qnode_queue_is_empty(p_queue)) return nullptr;
    return qnode_remove(p_queue->mpNext);
}

bool qnode_queue_is_empty(const QNODE* p_queue)
{
    ASSERT_OR_RETURN(p_queue != NULL, true);
    return p_queue->mpNext == p_queue;
}

int qnode_queue_for_each(QNODE* p_queue, QnodeCallback callback, void* p_arg)
{
    ASSERT_OR_RETURN(p_queue != NULL, 0);
    ASSERT_OR_RETURN(callback != NULL, 0);
    QNODE* p_node = p_queue->mpNext;
    while (p_node != p_queue) {
        // Only the current node may be removed by the callback. If it removed the following one,
        // p_next would point to a node already back in the pool.
        QNODE* p_next = p_node->mpNext;
        int result = callback(p_node, p_node->mpData, p_arg);
        if (result != 0) return result;
        p_node = p_next;
    }
    return 0;
}

bool qnode_queue_remove_data(QNODE* p_queue, const void* p_data)
{
    ASSERT_OR_RETURN(p_queue != NULL, false);
    bool b_removed = false;
    QNODE* p_node = p_queue->mpNext;
    while (p_node != p_queue) {
        // Read first because qnode_remove reuses the node's mpNext as the free-list link.
        QNODE* p_next = p_node->mpNext;
        if (p_node->mpData == p_data) {
            qnode_remove(p_node);
            b_removed = true;
        }
        p_node = p_next;
    }
    return b_removed;
}

bool qnode_queue_contains(const QNODE* p_queue, const void* p_data)
{
    ASSERT_OR_RETURN(p_queue != NULL, false);
    for (const QNODE* p_node = p_queue->mpNext; p_node != p_queue; p_node = p_node->mpNext) {
        if (p_node->mpData == p_data) return true;
    }
    return false;
}
