// Queues for the threaded parts of the game: a singly linked ring with a
// built-in cursor (SListHead), a fixed pool of 16384 queue nodes and the
// circular doubly linked queues of data pointers built from them.
//
// Nothing here allocates after start-up: every queue node comes from the
// static pool. Queue operations take no lock; each queue is guarded by its
// user (resource mutexes, the main thread). Taking a node from the pool and
// giving one back is guarded by the pool's own lock, because the main thread,
// the sound threads and the LAN threads all share the pool.
#pragma once

#include <cstddef>

// ---------------------------------------------------------------------------
// List with cursor
//
// Elements are caller records whose first word is their next pointer. The
// last element's next pointer is the head, so the list is a ring through the
// head; the head takes part in the ring as if it were an element whose next
// pointer is mpFirst.
//
// mpFirst:   first element, or the head itself when the list is empty.
// mpCurrent: the cursor: an element, or the head itself (before the first
//            element when mpPrev is the head, after the last element when
//            mpPrev is the last element).
// mpPrev:    the element before the cursor, or the head.
struct SListHead {
    void* mpFirst;
    void* mpCurrent;
    void* mpPrev;
};

// mpFirst, mpCurrent and mpPrev all point at the head.
void  slist_init(SListHead* p_head);
// Advances the cursor and returns the new current element; null when the list
// is empty, when the cursor already stands after the last element, or when
// the advance passes the last element (the cursor then stands after it).
void* slist_next(SListHead* p_head);
// Inserts the element between mpPrev and the cursor and puts the cursor on
// it. A cursor before the first element of a non-empty list first moves onto
// the first element (the new element becomes the first); a cursor after the
// last element appends.
void  slist_insert_before_current(SListHead* p_head, void* p_element);
// Moves the cursor after the last element (walking from the head) and inserts
// there: the element becomes the last and the cursor stands on it.
void  slist_append(SListHead* p_head, void* p_element);
// Removes and returns the first element (null when empty); the cursor then
// stands on the new first element with mpPrev at the head.
void* slist_remove_first(SListHead* p_head);
// Removes and returns the element under the cursor (a cursor before the
// first element takes the first); null when empty or after the last element.
// The cursor moves to the removed element's successor; mpPrev is unchanged.
void* slist_remove_current(SListHead* p_head);
// Puts the cursor before the first element and advances until the element is
// current; returns it, or null when absent (the cursor is then after the
// last element).
void* slist_find(SListHead* p_head, void* p_element);
// A removed element's next pointer is left as it was.

// ---------------------------------------------------------------------------
// Node pool and queues

enum { NUM_QNODES = 16384 };

// A queue is a ring of nodes through a head node whose mpData is null; an
// empty queue's head points to itself both ways. The first node is the
// head's mpNext, the last the head's mpPrev.
struct QNODE {
    QNODE* mpNext;
    QNODE* mpPrev;
    void*  mpData;  // carried, not owned
};

// Builds the pool: all 16384 nodes chained into the pool's free list.
void   init_qnodes(void);

// Takes a node from the pool as a new empty queue head; null (trace
// "No Qnodes") when the pool is empty.
QNODE* qnode_queue_create(void);
// Takes a node, stores the data in it and links it right after p_node;
// returns the new node. With the pool empty: traces "No Qnodes" and
// "No QNODEs", inserts nothing and returns null.
QNODE* qnode_insert_after(QNODE* p_node, void* p_data);
// Inserts after the head: the data becomes the first in mpNext order.
QNODE* qnode_add_head(QNODE* p_queue, void* p_data);
// Inserts after the last node: the data becomes the last.
QNODE* qnode_add_tail(QNODE* p_queue, void* p_data);
// Unlinks the first node, returns it to the pool and returns its data; null
// when the queue is empty.
void*  qnode_remove_head(QNODE* p_queue);
// Unlinks the node from its queue, returns it to the pool, returns its data.
void*  qnode_remove(QNODE* p_node);
bool   qnode_queue_is_empty(const QNODE* p_queue);

// Called with (node, data, argument) for every node in mpNext order; the
// successor is read before the call, so the callback may remove its node.
typedef int (*QnodeCallback)(QNODE* p_node, void* p_data, void* p_arg);
// Stops at the first non-zero result and returns it; 0 when the queue is
// empty or every call returned 0.
int    qnode_queue_for_each(QNODE* p_queue, QnodeCallback callback, void* p_arg);
// Unlinks every node carrying p_data and returns them to the pool; returns
// whether any was removed.
bool   qnode_queue_remove_data(QNODE* p_queue, const void* p_data);
bool   qnode_queue_contains(const QNODE* p_queue, const void* p_data);

// The trace hook that hears "No Qnodes" / "No QNODEs" (log_trace unless
// replaced; a null hook restores log_trace). Returns the previous hook.
typedef void (*QnodeTraceHook)(const char* text);
QnodeTraceHook qnode_set_trace_hook(QnodeTraceHook hook);
