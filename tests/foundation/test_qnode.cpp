// The list with cursor, the queue-node pool, its queues and the resource locks.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "foundation/debug.h"
#include "foundation/qnode.h"
#include "foundation/resource_lock.h"
#include "tests/support/report_capture.h"

namespace {

// ---------------------------------------------------------------------------
// List with cursor: elements whose first word is the next pointer.

struct Element {
    // Must stay the first member, because the list links elements through their first word. It is
    // untyped since the last element points at the list head, not at an Element.
    void* mpNext;
    int mId;
};

// Rewinds the cursor and walks the whole list, which leaves the cursor after the last element.
// Tests therefore check mpCurrent and mpPrev before they call this.
std::vector<int> slist_ids(SListHead* head)
{
    std::vector<int> ids;
    head->mpCurrent = head;
    head->mpPrev = head;
    while (void* p = slist_next(head)) ids.push_back(static_cast<Element*>(p)->mId);
    return ids;
}

// Tests usually link the first few elements and keep e[4] and e[5] as spares to insert or to
// search for in vain.
struct SListTest : ::testing::Test {
    SListHead head;
    Element e[6];
    void SetUp() override
    {
        slist_init(&head);
        for (int i = 0; i < 6; i++) e[i] = Element{nullptr, i};
    }
    void fill(int n)
    {
        for (int i = 0; i < n; i++) slist_append(&head, &e[i]);
    }
};

TEST_F(SListTest, InitPointsEverythingAtTheHead)
{
    // The head itself marks the end of the list, so an empty list points at its head and not at
    // null.
    EXPECT_EQ(head.mpFirst, &head);
    EXPECT_EQ(head.mpCurrent, &head);
    EXPECT_EQ(head.mpPrev, &head);
    EXPECT_EQ(slist_next(&head), nullptr);
    EXPECT_EQ(slist_remove_first(&head), nullptr);
    EXPECT_EQ(slist_remove_current(&head), nullptr);
}

TEST_F(SListTest, AppendOnEmptyThenRemoveFirst)
{
    slist_append(&head, &e[0]);
    EXPECT_EQ(head.mpFirst, &e[0]);
    // Appending also moves the cursor onto the new element.
    EXPECT_EQ(head.mpCurrent, &e[0]);
    EXPECT_EQ(e[0].mpNext, &head);  // the ring closes through the head
    EXPECT_EQ(slist_remove_first(&head), &e[0]);
    EXPECT_EQ(head.mpFirst, &head);
    EXPECT_EQ(head.mpCurrent, &head);
    EXPECT_EQ(head.mpPrev, &head);
}

TEST_F(SListTest, AppendKeepsOrderAndCursorOnTheNewLast)
{
    fill(4);
    EXPECT_EQ(head.mpCurrent, &e[3]);
    EXPECT_EQ(head.mpPrev, &e[2]);
    EXPECT_EQ(slist_ids(&head), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(SListTest, NextStopsAfterTheLast)
{
    fill(2);
    // fill() left the cursor on the last element. Both fields have to be reset to stand before the
    // first one.
    head.mpCurrent = &head;
    head.mpPrev = &head;
    EXPECT_EQ(slist_next(&head), &e[0]);
    EXPECT_EQ(slist_next(&head), &e[1]);
    EXPECT_EQ(slist_next(&head), nullptr);  // passes the last
    EXPECT_EQ(head.mpCurrent, &head);
    // mpCurrent is the head both before the first element and after the last; mpPrev tells the two
    // apart. Here it is the last element, so the next call does not start over.
    EXPECT_EQ(head.mpPrev, &e[1]);
    EXPECT_EQ(slist_next(&head), nullptr);  // stays after the last
    EXPECT_EQ(head.mpPrev, &e[1]);
}

TEST_F(SListTest, InsertBeforeCurrentAtEachCursorPosition)
{
    fill(3);
    // Before the first element: the new element becomes the first.
    head.mpCurrent = &head;
    head.mpPrev = &head;
    // With mpPrev at the head, the new element is linked directly behind the head.
    slist_insert_before_current(&head, &e[4]);
    EXPECT_EQ(head.mpCurrent, &e[4]);
    EXPECT_EQ(slist_ids(&head), (std::vector<int>{4, 0, 1, 2}));
    // After the last element: appends.
    while (slist_next(&head) != nullptr) {}
    // The cursor now has the last element as mpPrev, so the same call links behind it.
    slist_insert_before_current(&head, &e[5]);
    EXPECT_EQ(slist_ids(&head), (std::vector<int>{4, 0, 1, 2, 5}));
    // In the middle: before the element under the cursor.
    slist_init(&head);
    // Starting over needs no cleanup of the elements, as appending sets their next pointers again.
    fill(3);
    // Finding sets mpPrev as well as mpCurrent. Elements have no link back, so inserting or
    // removing at the cursor depends on that predecessor.
    ASSERT_EQ(slist_find(&head, &e[1]), &e[1]);
    slist_insert_before_current(&head, &e[4]);
    EXPECT_EQ(head.mpCurrent, &e[4]);
    EXPECT_EQ(head.mpPrev, &e[0]);
    EXPECT_EQ(slist_ids(&head), (std::vector<int>{0, 4, 1, 2}));
}

TEST_F(SListTest, FindThenRemoveCurrentRemovesExactlyThatElement)
{
    // The first, a middle and the last element, each with the ids that must remain.
    const struct { int target; std::vector<int> rest; } cases[] = {
        {0, {1, 2, 3}}, {2, {0, 1, 3}}, {3, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        slist_init(&head);
        fill(4);
        ASSERT_EQ(slist_find(&head, &e[c.target]), &e[c.target]);
        EXPECT_EQ(slist_remove_current(&head), &e[c.target]);
        EXPECT_EQ(slist_ids(&head), c.rest) << "target " << c.target;
    }
}

TEST_F(SListTest, RemoveCurrentMovesToTheSuccessor)
{
    fill(4);
    ASSERT_EQ(slist_find(&head, &e[1]), &e[1]);
    EXPECT_EQ(slist_remove_current(&head), &e[1]);
    EXPECT_EQ(head.mpCurrent, &e[2]);
    EXPECT_EQ(head.mpPrev, &e[0]);
    // No new search is needed: the removal above left the cursor on e[2] with e[0] still as its
    // predecessor.
    EXPECT_EQ(slist_remove_current(&head), &e[2]);
    EXPECT_EQ(slist_remove_current(&head), &e[3]);
    EXPECT_EQ(head.mpCurrent, &head);  // now after the last
    // Null here means the cursor is after the last element, not that the list is empty: e[0] is
    // still linked.
    EXPECT_EQ(slist_remove_current(&head), nullptr);
    EXPECT_EQ(slist_ids(&head), (std::vector<int>{0}));
    // A cursor before the first element takes the first.
    head.mpCurrent = &head;
    head.mpPrev = &head;
    EXPECT_EQ(slist_remove_current(&head), &e[0]);
    EXPECT_EQ(head.mpFirst, &head);
}

TEST_F(SListTest, FindOfAnAbsentElement)
{
    fill(3);
    EXPECT_EQ(slist_find(&head, &e[5]), nullptr);
    // A failed search ends after the last element, so an insertion at this point would append.
    EXPECT_EQ(head.mpCurrent, &head);
    EXPECT_EQ(head.mpPrev, &e[2]);
}

TEST_F(SListTest, RemoveFirstLeavesCursorOnTheNewFirst)
{
    fill(3);
    EXPECT_EQ(slist_remove_first(&head), &e[0]);
    // The cursor was on e[2] after fill(), yet removing the first element puts it on the new first
    // one.
    EXPECT_EQ(head.mpCurrent, &e[1]);
    EXPECT_EQ(head.mpPrev, &head);
    EXPECT_EQ(e[0].mpNext, &e[1]);  // a removed element keeps its next pointer
}

// ---------------------------------------------------------------------------
// Node pool and queues

std::vector<std::string> gTraces;
// The hook is a plain function without a context argument, so the texts go to a global that SetUp
// clears.
void capture_trace(const char* text) { gTraces.push_back(text); }

// Rebuilds the pool before and after each test, so tests may leave queues and nodes behind. The
// trace hook found at the start is put back at the end.
struct QnodeTest : ::testing::Test {
    QnodeTraceHook mpPreviousHook = nullptr;
    // Queues hold the addresses of these entries; each value equals its index, so callbacks can
    // tell which entry they were given.
    int data[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    void SetUp() override
    {
        init_qnodes();
        gTraces.clear();
        mpPreviousHook = qnode_set_trace_hook(capture_trace);
    }
    void TearDown() override
    {
        qnode_set_trace_hook(mpPreviousHook);
        init_qnodes();
    }
    // Follows the mpNext links until it is back at the head. It does not look at mpPrev, which
    // tests check for themselves.
    std::vector<void*> contents(QNODE* queue)
    {
        std::vector<void*> out;
        for (QNODE* n = queue->mpNext; n != queue; n = n->mpNext) out.push_back(n->mpData);
        return out;
    }
    // Takes every free node as an empty queue head; returns how many there were.
    int drain_pool(std::vector<QNODE*>* p_taken = nullptr)
    {
        int count = 0;
        // The loop ends with a failed creation, which leaves a trace and an empty pool, so traces
        // have to be checked before this is called.
        while (QNODE* q = qnode_queue_create()) {
            if (p_taken) p_taken->push_back(q);
            count++;
        }
        return count;
    }
};

TEST_F(QnodeTest, NewQueueIsEmpty)
{
    QNODE* q = qnode_queue_create();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->mpNext, q);
    EXPECT_EQ(q->mpPrev, q);
    // A queue head is itself a node from the pool, with no data.
    EXPECT_EQ(q->mpData, nullptr);
    EXPECT_TRUE(qnode_queue_is_empty(q));
    EXPECT_EQ(qnode_remove_head(q), nullptr);
    EXPECT_TRUE(qnode_queue_is_empty(q));
    EXPECT_EQ(q->mpNext, q);
}

TEST_F(QnodeTest, AddHeadIsLastInFirstOutAddTailFirstInFirstOut)
{
    struct Case {
        QNODE* (*add)(QNODE*, void*);
        std::vector<int> order;
    };
    const Case cases[] = {
        {qnode_add_head, {2, 1, 0}},
        {qnode_add_tail, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        // The queue of the previous case is left as it is; TearDown takes its node back.
        QNODE* q = qnode_queue_create();
        for (int i = 0; i < 3; i++) ASSERT_NE(c.add(q, &data[i]), nullptr);
        EXPECT_FALSE(qnode_queue_is_empty(q));
        std::vector<int> got;
        while (void* p = qnode_remove_head(q)) got.push_back(*static_cast<int*>(p));
        EXPECT_EQ(got, c.order);
        EXPECT_TRUE(qnode_queue_is_empty(q));
    }
}

TEST_F(QnodeTest, InsertAfterAndRemoveKeepTheRingConsistent)
{
    QNODE* q = qnode_queue_create();
    QNODE* a = qnode_add_tail(q, &data[0]);
    QNODE* c = qnode_add_tail(q, &data[2]);
    QNODE* b = qnode_insert_after(a, &data[1]);
    EXPECT_EQ(contents(q), (std::vector<void*>{&data[0], &data[1], &data[2]}));
    // Inserting in the middle must leave the head's link to the last node alone.
    EXPECT_EQ(q->mpPrev, c);
    EXPECT_EQ(c->mpPrev, b);
    EXPECT_EQ(b->mpPrev, a);
    // Removal needs only the node, not its queue, and hands back the data.
    EXPECT_EQ(qnode_remove(b), &data[1]);
    EXPECT_EQ(contents(q), (std::vector<void*>{&data[0], &data[2]}));
    EXPECT_EQ(c->mpPrev, a);
    EXPECT_EQ(qnode_remove(c), &data[2]);
    // Removing the last node makes the head's mpPrev point at the new last one.
    EXPECT_EQ(q->mpPrev, a);
    EXPECT_EQ(a->mpNext, q);
}

TEST_F(QnodeTest, ExhaustedPoolTracesAndRecovers)
{
    QNODE* q = qnode_queue_create();
    ASSERT_NE(q, nullptr);
    int inserted = 0;
    while (qnode_add_tail(q, &data[inserted % 8]) != nullptr) inserted++;
    EXPECT_EQ(inserted, NUM_QNODES - 1);  // the queue head counts
    // The failed insertion leaves two traces, while the failed queue creation below leaves just
    // the first of them.
    EXPECT_EQ(gTraces, (std::vector<std::string>{"No Qnodes", "No QNODEs"}));
    EXPECT_EQ(contents(q).size(), (size_t)inserted);  // the failed insert linked nothing

    gTraces.clear();
    EXPECT_EQ(qnode_queue_create(), nullptr);
    EXPECT_EQ(gTraces, (std::vector<std::string>{"No Qnodes"}));

    // Returning one node makes the next insert succeed, with that very node.
    QNODE* first = q->mpNext;
    EXPECT_EQ(qnode_remove_head(q), &data[0]);
    gTraces.clear();
    QNODE* again = qnode_add_head(q, &data[5]);
    // The pool was empty, so the returned node is the only one it can give.
    EXPECT_EQ(again, first);
    EXPECT_TRUE(gTraces.empty());
    EXPECT_EQ(q->mpNext->mpData, &data[5]);
}

TEST_F(QnodeTest, PoolReusesTheMostRecentlyReturnedNodeFirst)
{
    QNODE* q = qnode_queue_create();
    QNODE* n[3];
    for (int i = 0; i < 3; i++) n[i] = qnode_add_tail(q, &data[i]);
    // Returned in the order 1, 0, 2: taken back 2, 0, 1.
    qnode_remove(n[1]);
    qnode_remove(n[0]);
    qnode_remove(n[2]);
    // The pool works as a stack: the node returned last is on top.
    EXPECT_EQ(qnode_add_tail(q, &data[3]), n[2]);
    EXPECT_EQ(qnode_add_tail(q, &data[4]), n[0]);
    EXPECT_EQ(qnode_add_tail(q, &data[5]), n[1]);
    // A fresh pool hands out its nodes in storage order.
    init_qnodes();
    // After the rebuild q is a free node again and must not be used as a queue.
    QNODE* a = qnode_queue_create();
    QNODE* b = qnode_queue_create();
    // The nodes lie next to each other in one array.
    EXPECT_EQ(b, a + 1);
}

TEST_F(QnodeTest, EveryNodeGoesBackToThePool)
{
    QNODE* q = qnode_queue_create();
    for (int round = 0; round < 3; round++) {
        for (int i = 0; i < 1000; i++) qnode_add_head(q, &data[i % 8]);
        for (int i = 0; i < 500; i++) qnode_remove_head(q);
        // Nodes go back by two routes, removal from the head and removal by data. A node lost on
        // either would make the count below fall short.
        qnode_queue_remove_data(q, &data[3]);
        while (qnode_remove_head(q) != nullptr) {}
    }
    // All nodes but the one that is still the head of q.
    EXPECT_EQ(drain_pool(), NUM_QNODES - 1);
}

TEST_F(QnodeTest, RemoveDataRemovesEveryCopyAndKeepsTheRest)
{
    QNODE* q = qnode_queue_create();
    // The entry to be removed stands between others and also at the very end, so the last link is
    // tested too.
    void* order[] = {&data[0], &data[7], &data[1], &data[7], &data[2], &data[7]};
    for (void* p : order) qnode_add_tail(q, p);
    EXPECT_TRUE(qnode_queue_contains(q, &data[7]));
    EXPECT_TRUE(qnode_queue_remove_data(q, &data[7]));
    EXPECT_FALSE(qnode_queue_contains(q, &data[7]));
    EXPECT_EQ(contents(q), (std::vector<void*>{&data[0], &data[1], &data[2]}));
    // The result tells whether something was removed, so a second call returns false.
    EXPECT_FALSE(qnode_queue_remove_data(q, &data[7]));
    EXPECT_FALSE(qnode_queue_contains(q, &data[6]));
    // Besides the head, the three entries that were kept still hold nodes.
    EXPECT_EQ(drain_pool(), NUM_QNODES - 1 - 3);
}

// Returns its own node to the pool during the walk, so the walk cannot depend on that node after
// the callback. Zero asks it to go on.
int remove_self(QNODE* node, void* p_data, void* p_arg)
{
    auto* seen = static_cast<std::vector<int>*>(p_arg);
    seen->push_back(*static_cast<int*>(p_data));
    qnode_remove(node);
    return 0;
}

// Gives a value other than 1 for entry 3, so the test can see that the walk passes the callback's
// own result on.
int stop_at_three(QNODE*, void* p_data, void* p_arg)
{
    auto* seen = static_cast<std::vector<int>*>(p_arg);
    seen->push_back(*static_cast<int*>(p_data));
    return *static_cast<int*>(p_data) == 3 ? 42 : 0;
}

TEST_F(QnodeTest, ForEachSurvivesRemovalAndStopsAtNonZero)
{
    QNODE* q = qnode_queue_create();
    std::vector<int> seen;
    // An empty queue makes no calls and gives 0.
    EXPECT_EQ(qnode_queue_for_each(q, remove_self, &seen), 0);
    EXPECT_TRUE(seen.empty());
    for (int i = 0; i < 5; i++) qnode_add_tail(q, &data[i]);
    EXPECT_EQ(qnode_queue_for_each(q, remove_self, &seen), 0);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(qnode_queue_is_empty(q));

    for (int i = 0; i < 5; i++) qnode_add_tail(q, &data[i]);
    seen.clear();
    EXPECT_EQ(qnode_queue_for_each(q, stop_at_three, &seen), 42);
    // Entry 3 itself is visited; entry 4 is not.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(QnodeTest, NullQueueReportsInsteadOfCrashing)
{
    // Must exist before the calls below so that their reports land in it.
    ReportCapture capture;
    EXPECT_EQ(qnode_add_tail(nullptr, &data[0]), nullptr);
    EXPECT_EQ(qnode_remove_head(nullptr), nullptr);
    EXPECT_TRUE(capture.contains("p_queue != NULL"));
}

// Four threads, each with its own queue (as the sound and LAN threads have),
// take and return pool nodes as fast as they can. Without the pool's lock
// nodes would be lost or handed out twice.
TEST_F(QnodeTest, ConcurrentTakeAndReturnFromFourThreadsLosesNothing)
{
    const int kThreads = 4;
    const int kRounds = 20000;
    QNODE* queues[kThreads];
    // The heads are taken before the threads start, so the threads compete for data nodes alone.
    for (int t = 0; t < kThreads; t++) queues[t] = qnode_queue_create();
    // Threads count their errors here, and the main thread checks the sum after joining them.
    std::atomic<int> errors{0};
    // Holds the threads back until all have been created, so that their work overlaps.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    // Each thread queues addresses from its own row, so a node that ended up in two queues would
    // show as a foreign pointer.
    static int tokens[kThreads][16];
    for (int t = 0; t < kThreads; t++) {
        threads.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            QNODE* q = queues[t];
            for (int round = 0; round < kRounds; round++) {
                // Between 1 and 16, the width of a token row. Thread 0 takes 1, 8, 15 and then 6
                // nodes, so the load on the pool keeps changing.
                const int n = 1 + (round * 7 + t) % 16;
                for (int i = 0; i < n; i++) {
                    if (qnode_add_tail(q, &tokens[t][i]) == nullptr) errors++;
                }
                for (int i = 0; i < n; i++) {
                    if (qnode_remove_head(q) != &tokens[t][i]) errors++;  // FIFO, nothing foreign
                }
                if (!qnode_queue_is_empty(q)) errors++;
            }
        });
    }
    go = true;
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(errors.load(), 0);
    // Checked before drain_pool(), which adds a trace of its own.
    EXPECT_TRUE(gTraces.empty());
    // Every node is back: the pool holds all but the four queue heads, each once.
    std::vector<QNODE*> taken;
    EXPECT_EQ(drain_pool(&taken), NUM_QNODES - kThreads);
    for (QNODE* q : taken) {
        for (QNODE* h : queues) EXPECT_NE(q, h);
    }
    // Sorting puts equal pointers side by side, where adjacent_find sees a node that was handed
    // out twice.
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(std::adjacent_find(taken.begin(), taken.end()), taken.end());
}

// ---------------------------------------------------------------------------
// Resource locks

TEST(ResourceLock, IndexOutsideTheTableReportsAndLocksNothing)
{
    init_resource();
    ReportCapture capture;
    // The first index past the end, as the valid ones are 0 and 1.
    resource_lock(2);
    EXPECT_TRUE(capture.contains("resource_idx < NUM_RESOURCES"));
    // Calls stay paired even when the lock was refused; what they report is cleared before the
    // next check.
    resource_unlock(2);
    capture.clear();
    resource_lock(-1);
    EXPECT_TRUE(capture.contains("resource_idx >= 0"));
    resource_unlock(-1);
    capture.clear();
    // The valid ones still lock and unlock without a report.
    resource_lock(RESOURCE_SOUND);
    resource_lock(RESOURCE_LAN);
    // Released in the reverse order of locking.
    resource_unlock(RESOURCE_LAN);
    resource_unlock(RESOURCE_SOUND);
    EXPECT_TRUE(capture.mTexts.empty());
}

TEST(ResourceLock, ExcludesOtherThreads)
{
    init_resource();
    for (int idx = 0; idx < NUM_RESOURCES; idx++) {
        std::atomic<bool> entered{false};
        resource_lock(idx);
        // The thread uses idx and entered by reference, so it has to be joined before this round
        // of the loop ends.
        std::thread other([&] {
            resource_lock(idx);
            entered = true;
            resource_unlock(idx);
        });
        // Gives the other thread time to reach the lock. If it starts late, entered is still false
        // and the check holds.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(entered.load()) << "resource " << idx;
        // The other mutex stays free meanwhile.
        const int other_idx = 1 - idx;
        // Joined at once while idx is still held: if both resources shared one mutex, this join
        // would wait forever.
        std::thread([other_idx] {
            resource_lock(other_idx);
            resource_unlock(other_idx);
        }).join();
        // Must come before the join, since the other thread cannot finish until it gets this lock.
        resource_unlock(idx);
        other.join();
        EXPECT_TRUE(entered.load());
    }
}

}  // namespace
