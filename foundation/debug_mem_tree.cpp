// The memory manager's size tree: a red-black tree keyed by free-block size,
// one node per distinct size with a shared black sentinel leaf, and the node
// pool that feeds it from its own pages. Every call runs under the heap's
// mutex.
#include "foundation/debug_mem_internal.h"

#include "foundation/debug.h"

// One sentinel per heap stands for every missing child and for the root's parent, so colours can
// be read without a null test. Its mpParent is scratch space: a deletion writes it and nothing
// reads it once that deletion is done.
#define NIL(h) (&(h)->mSentinel)

//----------------------------------------------------------------------------
// The direct index of the small sizes' nodes. It only finds nodes faster:
// every node stays in the tree.

static inline bool index_covers(uint32_t size)
{
    // Slots are numbered by size / 16, so a size that is no multiple of 16 would share a slot with
    // another size. 4096 itself is covered and takes the last slot, 256.
    return size <= MEM_SMALL_SIZE_LIMIT && size % MEM_ALIGNMENT == 0;
}

// Pointer and bit must change together: index_smallest_from trusts a set bit and returns the
// pointer unchecked. Size 1040 gives slot 65, which is bit 1 of word 1.
static inline void index_set(MemHeap* p_heap, MemTreeNode* p_node)
{
    if (!index_covers(p_node->mSize)) return;
    uint32_t slot = p_node->mSize / MEM_ALIGNMENT;
    p_heap->mpSmallNodes[slot] = p_node;
    p_heap->mSmallBits[slot / 64] |= (uint64_t)1 << (slot % 64);
}

static inline void index_clear(MemHeap* p_heap, uint32_t size)
{
    if (!index_covers(size)) return;
    uint32_t slot = size / MEM_ALIGNMENT;
    p_heap->mpSmallNodes[slot] = nullptr;
    p_heap->mSmallBits[slot / 64] &= ~((uint64_t)1 << (slot % 64));
}

// The node of the smallest indexed size at or above `size`, or null.
static inline MemTreeNode* index_smallest_from(MemHeap* p_heap, uint32_t size)
{
    // Rounds up, so that no slot below the request is looked at: 100 bytes start at slot 7, the
    // 112-byte one. Sizes up to MEM_MAX_REQUEST cannot wrap in the addition.
    uint32_t slot = (size + MEM_ALIGNMENT - 1) / MEM_ALIGNMENT;
    if (slot >= MEM_SMALL_SLOTS) return nullptr;
    uint32_t word = slot / 64;
    // The mask hides the slots below the start in the first word only; later words are searched
    // whole.
    uint64_t bits = p_heap->mSmallBits[word] & (~(uint64_t)0 << (slot % 64));
    for (;;) {
        // The zero test has to come first, since __builtin_ctzll is undefined for 0. The lowest
        // set bit is the smallest size.
        if (bits != 0) return p_heap->mpSmallNodes[word * 64 + (uint32_t)__builtin_ctzll(bits)];
        if (++word >= MEM_SMALL_BIT_WORDS) return nullptr;
        bits = p_heap->mSmallBits[word];
    }
}

// x must have a real right child, or the sentinel would be linked in as an inner node. The order
// of sizes holds because y's left subtree lies between x and y and moves across to x.
static void tree_rotate_left(MemHeap* p_heap, MemTreeNode* x)
{
    MemTreeNode* nil = NIL(p_heap);
    MemTreeNode* y = x->mpRight;
    x->mpRight = y->mpLeft;
    if (y->mpLeft != nil) y->mpLeft->mpParent = x;
    y->mpParent = x->mpParent;
    if (x->mpParent == nil) p_heap->mpRoot = y;
    else if (x == x->mpParent->mpLeft) x->mpParent->mpLeft = y;
    else x->mpParent->mpRight = y;
    y->mpLeft = x;
    x->mpParent = y;
}

static void tree_rotate_right(MemHeap* p_heap, MemTreeNode* x)
{
    MemTreeNode* nil = NIL(p_heap);
    MemTreeNode* y = x->mpLeft;
    x->mpLeft = y->mpRight;
    // During a deletion the sentinel may be the x of tree_delete_fixup, and its mpParent is then
    // the only way back up. Without this test, rotating the sibling would overwrite that link.
    if (y->mpRight != nil) y->mpRight->mpParent = x;
    y->mpParent = x->mpParent;
    if (x->mpParent == nil) p_heap->mpRoot = y;
    else if (x == x->mpParent->mpRight) x->mpParent->mpRight = y;
    else x->mpParent->mpLeft = y;
    y->mpRight = x;
    x->mpParent = y;
}

// A tree-node page cut into nodes, all into the pool. False when the system
// refused the page (the heap is then empty).
bool mem_tree_refill_pool(MemHeap* p_heap)
{
    MemPage* p_page = mem_page_new(p_heap, MEM_TREE_PAGE_SIZE, false);
    if (p_page == nullptr) return false;
    MemTreeNode* p_nodes = (MemTreeNode*)p_page->mpBlockArea;
    for (uint32_t i = 0; i < MEM_TREE_NODES_PER_PAGE; i++) {
        // The last node links to whatever the pool held before, so refilling a pool that is not
        // empty loses nothing.
        p_nodes[i].mpParent = (i + 1 < MEM_TREE_NODES_PER_PAGE) ? &p_nodes[i + 1] : p_heap->mpNodePool;
    }
    p_heap->mpNodePool = p_nodes;
    return true;
}

static MemTreeNode* tree_take_node(MemHeap* p_heap)
{
    // Every operation reserves its node before it touches a block.
    MemTreeNode* p_node = p_heap->mpNodePool;
    // There is no test for an empty pool, so mem_tree_reserve_node must have returned true earlier
    // in the same operation.
    p_heap->mpNodePool = p_node->mpParent;
    return p_node;
}

// The node goes to the front of the pool and is the next one taken. Its size, colour and child
// links stay stale until tree_link_block sets them again.
static void tree_give_node(MemHeap* p_heap, MemTreeNode* p_node)
{
    p_node->mpFirstBlock = nullptr;
    p_node->mpLastBlock = nullptr;
    p_node->mpParent = p_heap->mpNodePool;
    p_heap->mpNodePool = p_node;
}

// z is red, and the one rule it can break is that a red node has no red parent. A red uncle is
// solved by recolouring and going on two levels up; a black uncle ends the loop after one or two
// rotations.
static void tree_insert_fixup(MemHeap* p_heap, MemTreeNode* z)
{
    while (z->mpParent->mColor == MEM_TREE_RED) {
        // The grandparent is a real node: the parent is red, while the root is black whenever an
        // insertion starts.
        MemTreeNode* p_grand = z->mpParent->mpParent;
        if (z->mpParent == p_grand->mpLeft) {
            MemTreeNode* y = p_grand->mpRight;
            if (y->mColor == MEM_TREE_RED) {
                z->mpParent->mColor = MEM_TREE_BLACK;
                y->mColor = MEM_TREE_BLACK;
                p_grand->mColor = MEM_TREE_RED;
                z = p_grand;
            } else {
                // An inner grandchild is first turned to the outside, so that the single rotation
                // below can lift its parent above the grandparent.
                if (z == z->mpParent->mpRight) {
                    z = z->mpParent;
                    tree_rotate_left(p_heap, z);
                }
                z->mpParent->mColor = MEM_TREE_BLACK;
                z->mpParent->mpParent->mColor = MEM_TREE_RED;
                tree_rotate_right(p_heap, z->mpParent->mpParent);
            }
        } else {
            MemTreeNode* y = p_grand->mpLeft;
            if (y->mColor == MEM_TREE_RED) {
                z->mpParent->mColor = MEM_TREE_BLACK;
                y->mColor = MEM_TREE_BLACK;
                p_grand->mColor = MEM_TREE_RED;
                z = p_grand;
            } else {
                if (z == z->mpParent->mpLeft) {
                    z = z->mpParent;
                    tree_rotate_right(p_heap, z);
                }
                z->mpParent->mColor = MEM_TREE_BLACK;
                z->mpParent->mpParent->mColor = MEM_TREE_RED;
                tree_rotate_left(p_heap, z->mpParent->mpParent);
            }
        }
    }
    // The recolouring may have climbed to the root, and a first node arrives red. Blackening the
    // root adds one black to every path alike.
    p_heap->mpRoot->mColor = MEM_TREE_BLACK;
}

// Puts u's parent's link to u onto v.
static void tree_transplant(MemHeap* p_heap, MemTreeNode* u, MemTreeNode* v)
{
    if (u->mpParent == NIL(p_heap)) p_heap->mpRoot = v;
    else if (u == u->mpParent->mpLeft) u->mpParent->mpLeft = v;
    else u->mpParent->mpRight = v;
    // Done even when v is the sentinel, because tree_delete_fixup climbs from there through
    // mpParent. u's own links stay as they were, and the caller still reads them.
    v->mpParent = u->mpParent;
}

// x must be a real node. The sentinel's child links are null, not the sentinel, so the walk would
// not stop there.
static MemTreeNode* tree_minimum(MemHeap* p_heap, MemTreeNode* x)
{
    while (x->mpLeft != NIL(p_heap)) x = x->mpLeft;
    return x;
}

static MemTreeNode* tree_maximum(MemHeap* p_heap, MemTreeNode* x)
{
    while (x->mpRight != NIL(p_heap)) x = x->mpRight;
    return x;
}

// Paths through x are one black node short. Each round either moves that shortage up to the parent
// or removes it with rotations. x may be the sentinel, provided its mpParent has been set.
static void tree_delete_fixup(MemHeap* p_heap, MemTreeNode* x)
{
    while (x != p_heap->mpRoot && x->mColor == MEM_TREE_BLACK) {
        if (x == x->mpParent->mpLeft) {
            // The sibling is never the sentinel: its side holds at least one more black node than
            // x's side.
            MemTreeNode* w = x->mpParent->mpRight;
            // A red sibling is rotated above the parent, so that x gets a black sibling and one of
            // the cases below applies.
            if (w->mColor == MEM_TREE_RED) {
                w->mColor = MEM_TREE_BLACK;
                x->mpParent->mColor = MEM_TREE_RED;
                tree_rotate_left(p_heap, x->mpParent);
                w = x->mpParent->mpRight;
            }
            if (w->mpLeft->mColor == MEM_TREE_BLACK && w->mpRight->mColor == MEM_TREE_BLACK) {
                // Reddening the sibling makes both sides equally short, so the shortage now
                // belongs to the parent. If the parent is red, the loop ends and the last line
                // blackens it.
                w->mColor = MEM_TREE_RED;
                x = x->mpParent;
            } else {
                // The final rotation needs a red child on the sibling's far side, so a red near
                // child is rotated there first.
                if (w->mpRight->mColor == MEM_TREE_BLACK) {
                    w->mpLeft->mColor = MEM_TREE_BLACK;
                    w->mColor = MEM_TREE_RED;
                    tree_rotate_right(p_heap, w);
                    w = x->mpParent->mpRight;
                }
                w->mColor = x->mpParent->mColor;
                x->mpParent->mColor = MEM_TREE_BLACK;
                w->mpRight->mColor = MEM_TREE_BLACK;
                tree_rotate_left(p_heap, x->mpParent);
                // The shortage is gone; moving x to the root just ends the loop.
                x = p_heap->mpRoot;
            }
        } else {
            MemTreeNode* w = x->mpParent->mpLeft;
            if (w->mColor == MEM_TREE_RED) {
                w->mColor = MEM_TREE_BLACK;
                x->mpParent->mColor = MEM_TREE_RED;
                tree_rotate_right(p_heap, x->mpParent);
                w = x->mpParent->mpLeft;
            }
            if (w->mpRight->mColor == MEM_TREE_BLACK && w->mpLeft->mColor == MEM_TREE_BLACK) {
                w->mColor = MEM_TREE_RED;
                x = x->mpParent;
            } else {
                if (w->mpLeft->mColor == MEM_TREE_BLACK) {
                    w->mpRight->mColor = MEM_TREE_BLACK;
                    w->mColor = MEM_TREE_RED;
                    tree_rotate_left(p_heap, w);
                    w = x->mpParent->mpLeft;
                }
                w->mColor = x->mpParent->mColor;
                x->mpParent->mColor = MEM_TREE_BLACK;
                w->mpLeft->mColor = MEM_TREE_BLACK;
                tree_rotate_right(p_heap, x->mpParent);
                x = p_heap->mpRoot;
            }
        }
    }
    // Blackening a red x supplies the missing black node. When the last node was deleted x is the
    // sentinel, which is black already.
    x->mColor = MEM_TREE_BLACK;
}

// Deletes z from the tree. A node with two children is replaced by moving its
// successor node into its place (links and colour): free blocks point at
// their node, so no size or list ever moves between nodes.
static void tree_delete_node(MemHeap* p_heap, MemTreeNode* z)
{
    MemTreeNode* nil = NIL(p_heap);
    MemTreeNode* y = z;
    MemTreeNode* x;
    // The colour that counts is that of the node leaving its position: z itself, or the successor
    // that moves up into z's place.
    uint32_t y_color = y->mColor;
    if (z->mpLeft == nil) {
        x = z->mpRight;
        tree_transplant(p_heap, z, z->mpRight);
    } else if (z->mpRight == nil) {
        x = z->mpLeft;
        tree_transplant(p_heap, z, z->mpLeft);
    } else {
        y = tree_minimum(p_heap, z->mpRight);
        y_color = y->mColor;
        x = y->mpRight;
        if (y->mpParent == z) {
            // x may be the sentinel with a stale parent. The other branch sets this link through
            // tree_transplant.
            x->mpParent = y;
        } else {
            tree_transplant(p_heap, y, y->mpRight);
            y->mpRight = z->mpRight;
            y->mpRight->mpParent = y;
        }
        tree_transplant(p_heap, z, y);
        y->mpLeft = z->mpLeft;
        y->mpLeft->mpParent = y;
        // With z's colour the successor leaves the black counts at z's place unchanged, so only
        // its old position can need repair.
        y->mColor = z->mColor;
    }
    // Taking a red node out of its position changes no path's black count, so nothing needs
    // fixing.
    if (y_color == MEM_TREE_BLACK) tree_delete_fixup(p_heap, x);
}

// Returns the sentinel when x holds the smallest size. Without a left subtree, the answer is the
// first ancestor reached from its right side.
static MemTreeNode* tree_predecessor(MemHeap* p_heap, MemTreeNode* x)
{
    MemTreeNode* nil = NIL(p_heap);
    if (x->mpLeft != nil) return tree_maximum(p_heap, x->mpLeft);
    MemTreeNode* y = x->mpParent;
    while (y != nil && x == y->mpLeft) {
        x = y;
        y = y->mpParent;
    }
    return y;
}

static MemTreeNode* tree_successor(MemHeap* p_heap, MemTreeNode* x)
{
    MemTreeNode* nil = NIL(p_heap);
    if (x->mpRight != nil) return tree_minimum(p_heap, x->mpRight);
    MemTreeNode* y = x->mpParent;
    while (y != nil && x == y->mpRight) {
        x = y;
        y = y->mpParent;
    }
    return y;
}

// Appends the block to the node of its size, making the node when the size is
// new. The guard check is the caller's.
static inline void tree_append_block(MemTreeNode* x, MemBlockHeader* p_block)
{
    p_block->mpTreeNode = x;
    p_block->mpNextSameSize = nullptr;
    p_block->mpPrevSameSize = x->mpLastBlock;
    // The list is never empty here, because tree_unlink_block deletes a node together with its
    // last block.
    x->mpLastBlock->mpNextSameSize = p_block;
    x->mpLastBlock = p_block;
}

static void tree_link_block(MemHeap* p_heap, MemBlockHeader* p_block)
{
    MemTreeNode* nil = NIL(p_heap);
    uint32_t size = p_block->mSize;
    bool b_indexed = index_covers(size);
    // An occupied slot saves the walk. With an empty slot the size has no node yet, and the walk
    // finds the parent for a new one.
    if (b_indexed && p_heap->mpSmallNodes[size / MEM_ALIGNMENT] != nullptr) {
        tree_append_block(p_heap->mpSmallNodes[size / MEM_ALIGNMENT], p_block);
        return;
    }
    MemTreeNode* p_parent = nil;
    MemTreeNode* x = p_heap->mpRoot;
    while (x != nil) {
        if (x->mSize == size) {
            tree_append_block(x, p_block);
            return;
        }
        p_parent = x;
        x = (size < x->mSize) ? x->mpLeft : x->mpRight;
    }
    MemTreeNode* z = tree_take_node(p_heap);
    z->mSize = size;
    // A red node leaves all black counts as they are, so only a red parent remains for the fixup
    // to settle.
    z->mColor = MEM_TREE_RED;
    z->mpLeft = nil;
    z->mpRight = nil;
    z->mpParent = p_parent;
    z->mpFirstBlock = p_block;
    z->mpLastBlock = p_block;
    p_block->mpTreeNode = z;
    p_block->mpNextSameSize = nullptr;
    p_block->mpPrevSameSize = nullptr;
    if (p_parent == nil) p_heap->mpRoot = z;
    else if (size < p_parent->mSize) p_parent->mpLeft = z;
    else p_parent->mpRight = z;
    tree_insert_fixup(p_heap, z);
    if (b_indexed) index_set(p_heap, z);
}

// Takes the block off its node's list; an emptied node leaves the tree.
static void tree_unlink_block(MemHeap* p_heap, MemBlockHeader* p_block)
{
    MemTreeNode* p_node = p_block->mpTreeNode;
    MemBlockHeader* p_next = p_block->mpNextSameSize;
    MemBlockHeader* p_prev = p_block->mpPrevSameSize;
    if (p_prev != nullptr) p_prev->mpNextSameSize = p_next;
    else p_node->mpFirstBlock = p_next;
    if (p_next != nullptr) p_next->mpPrevSameSize = p_prev;
    else p_node->mpLastBlock = p_prev;
    if (p_node->mpFirstBlock == nullptr) {
        // The slot must be emptied before the node returns to the pool, or mem_tree_best_fit could
        // still find the node and read its null block list.
        index_clear(p_heap, p_node->mSize);
        tree_delete_node(p_heap, p_node);
        tree_give_node(p_heap, p_node);
    }
}

void mem_tree_insert_block(MemHeap* p_heap, MemBlockHeader* p_block)
{
    // The list and node links lie between the two guards in the header, so the guards are checked
    // before the links are used.
    mem_check_guard(p_heap, p_block);
    tree_link_block(p_heap, p_block);
}

void mem_tree_remove_block(MemHeap* p_heap, MemBlockHeader* p_block)
{
    mem_check_guard(p_heap, p_block);
    tree_unlink_block(p_heap, p_block);
}

// True when the node may take the new size without leaving its place in the
// order: it stays above its predecessor and below its successor.
static bool tree_rekey_keeps_order(MemHeap* p_heap, MemTreeNode* p_node, uint32_t new_size)
{
    MemTreeNode* nil = NIL(p_heap);
    // Only the neighbour on the side of the move can get in the way. The comparison is strict
    // because two nodes must not share a size: between 64 and 512, a node of 200 may become 80 but
    // not 64.
    if (new_size < p_node->mSize) {
        MemTreeNode* p_pred = tree_predecessor(p_heap, p_node);
        return p_pred == nil || p_pred->mSize < new_size;
    }
    MemTreeNode* p_succ = tree_successor(p_heap, p_node);
    return p_succ == nil || p_succ->mSize > new_size;
}

void mem_tree_exchange_block(MemHeap* p_heap, MemBlockHeader* p_out, MemBlockHeader* p_in)
{
    mem_check_guard(p_heap, p_out);
    MemTreeNode* p_node = p_out->mpTreeNode;
    // The node can be reused only if p_out is its sole block; other blocks on the list would end
    // up filed under a wrong size. When a block of 1024 is split for 48 bytes, the 880 left over
    // can often keep the node, with no rebalancing.
    if (p_node->mpFirstBlock == p_out && p_node->mpLastBlock == p_out &&
        (p_node->mSize == p_in->mSize || tree_rekey_keeps_order(p_heap, p_node, p_in->mSize))) {
        mem_check_guard(p_heap, p_in);
        if (p_node->mSize != p_in->mSize) {
            // The old slot is cleared while the node still carries the old size, and the new one
            // set afterwards. Going from 4112 to 4000, the clear does nothing and the set fills
            // slot 250.
            index_clear(p_heap, p_node->mSize);
            p_node->mSize = p_in->mSize;
            index_set(p_heap, p_node);
        }
        p_node->mpFirstBlock = p_in;
        p_node->mpLastBlock = p_in;
        p_in->mpTreeNode = p_node;
        p_in->mpNextSameSize = nullptr;
        p_in->mpPrevSameSize = nullptr;
        return;
    }
    // Unlinking comes first, so a node emptied by p_out is back in the pool before p_in may need
    // one.
    tree_unlink_block(p_heap, p_out);
    mem_check_guard(p_heap, p_in);
    tree_link_block(p_heap, p_in);
}

MemBlockHeader* mem_tree_best_fit(MemHeap* p_heap, uint32_t size)
{
    // Small sizes: the smallest indexed size at or above the request is the
    // tree's answer too. Only when none holds does the walk run.
    MemTreeNode* p_small = index_smallest_from(p_heap, size);
    // This relies on free sizes being multiples of 16, so that every size up to 4096 is in the
    // index. The first block is the one that has been on the list longest.
    if (p_small != nullptr) return p_small->mpFirstBlock;
    MemTreeNode* nil = NIL(p_heap);
    MemTreeNode* p_candidate = nil;
    MemTreeNode* x = p_heap->mpRoot;
    while (x != nil) {
        if (x->mSize == size) return x->mpFirstBlock;
        if (x->mSize < size) {
            x = x->mpRight;
        } else {
            // Large enough, but a smaller fit may lie to the left. With 8192 at the root and 4800
            // as its left child, a request of 6016 notes 8192, finds 4800 too small and ends with
            // 8192.
            p_candidate = x;
            x = x->mpLeft;
        }
    }
    return (p_candidate == nil) ? nullptr : p_candidate->mpFirstBlock;
}

// Drops all nodes at once without visiting them or the blocks that point at them. The pool goes
// too, since its nodes live in the heap's pages; the page list is left alone.
void mem_tree_reset(MemHeap* p_heap)
{
    p_heap->mpRoot = NIL(p_heap);
    p_heap->mSentinel.mColor = MEM_TREE_BLACK;
    p_heap->mpNodePool = nullptr;
    // Slots and bits are cleared along with the root, or later lookups would return nodes that no
    // longer belong to the tree.
    for (MemTreeNode*& p_slot : p_heap->mpSmallNodes) p_slot = nullptr;
    for (uint64_t& bits : p_heap->mSmallBits) bits = 0;
}
