// Chained hash tables keyed by variable id or by path and file name.
#include "foundation/lookup_table.h"

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "foundation/lib_string.h"
#include "foundation/parser_var.h"

#include <cstring>

// An alias chain longer than this is taken as a loop (reported).
enum { LOOKUP_TABLE_MAX_ALIAS_DEPTH = 4096 };

// The zeroed table has no buckets yet. Until lookup_table_alloc_buckets has run, adding files
// nothing and finding returns null, each with a report.
LookupTable* lookup_table_create(void)
{
    LookupTable* p_table = (LookupTable*)MEM_ALLOC(sizeof(LookupTable));
    if (p_table != nullptr) memset(p_table, 0, sizeof *p_table);
    return p_table;
}

void lookup_table_alloc_buckets(LookupTable* p_lookup_table, int32_t array_size)
{
    ASSERT_OR_RETURN(p_lookup_table != NULL);
    ASSERT(p_lookup_table->mpEntries == NULL);
    ASSERT(array_size > 0);
    // Existing buckets are never replaced: their entries would be lost, and each stored mHashIndex
    // holds only for the bucket count it was computed with. To change the size, clear the table
    // first and file the records again.
    if (p_lookup_table->mpEntries != nullptr || array_size <= 0) return;
    size_t bytes = sizeof(LookupTableEntry*) * (size_t)array_size;
    p_lookup_table->mpEntries = (LookupTableEntry**)MEM_ALLOC_ARRAY(bytes);
    if (p_lookup_table->mpEntries == nullptr) return;
    memset(p_lookup_table->mpEntries, 0, bytes);
    // The size is stored last, so a failed allocation leaves it at 0 and lookup_table_has_buckets
    // keeps refusing the table.
    p_lookup_table->mHashTableSize = array_size;
}

void lookup_table_clear(LookupTable* p_lookup_table)
{
    ASSERT_OR_RETURN(p_lookup_table != NULL);
    if (p_lookup_table->mpEntries != nullptr) {
        for (int32_t i = 0; i < p_lookup_table->mHashTableSize; i++) {
            while (p_lookup_table->mpEntries[i] != nullptr) {
                // Popping first sets the entry's mpNext to null, which lookup_table_entry_destroy
                // demands; it would refuse an entry still linked to the next one.
                lookup_table_entry_destroy(lookup_table_entry_pop(&p_lookup_table->mpEntries[i]));
            }
        }
        MEM_FREE(p_lookup_table->mpEntries);
    }
    p_lookup_table->mpEntries = nullptr;
    p_lookup_table->mHashTableSize = 0;
    p_lookup_table->mNumEntries = 0;
}

void lookup_table_destroy(LookupTable* p_lookup_table)
{
    if (p_lookup_table == nullptr) return;
    lookup_table_clear(p_lookup_table);
    MEM_FREE(p_lookup_table);
}

// A table that can be hashed into: reported otherwise.
static bool lookup_table_has_buckets(const LookupTable* p_lookup_table)
{
    ASSERT_OR_RETURN(p_lookup_table != NULL, false);
    ASSERT(p_lookup_table->mHashTableSize > 0);
    return p_lookup_table->mHashTableSize > 0 && p_lookup_table->mpEntries != nullptr;
}

static uint32_t lookup_table_hash_key(const LookupTable* p_lookup_table, uint32_t key)
{
    // The product wraps modulo 2^32 before the bucket is taken. With 10 buckets, key 2 gives
    // 1013904226 after wrapping and so bucket 6. The bucket count must be above 0, which the
    // callers check through lookup_table_has_buckets.
    return (key * (uint32_t)LOOKUP_TABLE_HASH_MULTIPLIER) % (uint32_t)p_lookup_table->mHashTableSize;
}

// The last variable of an alias chain; marks every one on the way when asked.
static ParserVar* lookup_table_follow_alias(ParserVar* p_var, bool mark_used)
{
    int depth = 0;
    // The depth limit makes a looped chain end. The assertion below then reports it, and the
    // variable reached at that point is used as if it were the last one.
    while (p_var->mpAlias != nullptr && depth < LOOKUP_TABLE_MAX_ALIAS_DEPTH) {
        if (mark_used) p_var->mUsed = true;
        p_var = p_var->mpAlias;
        depth++;
    }
    ASSERT_TEXT(depth < LOOKUP_TABLE_MAX_ALIAS_DEPTH, "alias chain ends");
    if (mark_used) p_var->mUsed = true;
    return p_var;
}

void lookup_table_add(LookupTable* p_lookup_table, void* p_data, uint32_t key)
{
    if (!lookup_table_has_buckets(p_lookup_table)) return;
    LookupTableEntry* p_entry = lookup_table_entry_create();
    if (p_entry == nullptr) return;
    p_entry->mpData = p_data;
    p_entry->mKey = key;
    p_entry->mHashIndex = lookup_table_hash_key(p_lookup_table, key);
    lookup_table_entry_insert_sorted(&p_lookup_table->mpEntries[p_entry->mHashIndex], p_entry);
    p_lookup_table->mNumEntries++;
}

void lookup_table_add_by_var(LookupTable* p_lookup_table, void* p_data, ParserVar* p_var)
{
    ASSERT_OR_RETURN(p_var != NULL);
    // Adding resolves the aliases but marks nothing as used; only lookup_table_find_by_var does
    // that. Since both go to the end of the chain, a record added through an alias is also found
    // through its target.
    lookup_table_add(p_lookup_table, p_data, lookup_table_follow_alias(p_var, false)->mId);
}

void* lookup_table_find(LookupTable* p_lookup_table, uint32_t key)
{
    if (!lookup_table_has_buckets(p_lookup_table)) return nullptr;
    LookupTableEntry* p_entry = p_lookup_table->mpEntries[lookup_table_hash_key(p_lookup_table, key)];
    // Keys ascend along the bucket, so the first larger key proves that the wanted one is absent
    // and the walk can stop there.
    for (; p_entry != nullptr && p_entry->mKey <= key; p_entry = p_entry->mpNext) {
        if (p_entry->mKey == key) return p_entry->mpData;
    }
    return nullptr;
}

void* lookup_table_find_by_var(LookupTable* p_lookup_table, ParserVar* p_var)
{
    ASSERT_OR_RETURN(p_var != NULL, nullptr);
    return lookup_table_find(p_lookup_table, lookup_table_follow_alias(p_var, true)->mId);
}

uint32_t lookup_table_hash_path(LookupTable* p_table, const char* p_path, const char* p_filename)
{
    ASSERT_OR_RETURN(p_table != NULL, 0);
    ASSERT(p_table->mHashTableSize > 0);
    if (p_table->mHashTableSize <= 0) return 0;
    uint32_t h = 0;
    const char* const texts[2] = {p_path, p_filename};
    for (const char* p_text : texts) {
        if (p_text == nullptr) continue;
        for (; *p_text != '\0'; p_text++) {
            // The cast through int8_t gives the same hash whether plain char is signed or not:
            // byte 0xE9 always adds -23, modulo 2^32. Path "a" with name "B" gives 97, then 97 *
            // 131 + 98 = 12805, which is bucket 5 of 10. No separator is mixed in, so "a" with
            // "bc" and "ab" with "c" share a bucket.
            h = h * 131u + (uint32_t)(int32_t)(int8_t)string_char_to_lower(*p_text);
        }
    }
    return h % (uint32_t)p_table->mHashTableSize;
}

void lookup_table_add_by_path(LookupTable* p_lookup_table, void* p_data, const char* p_path,
                              const char* p_filename)
{
    if (!lookup_table_has_buckets(p_lookup_table)) return;
    LookupTableEntry* p_entry = lookup_table_entry_create();
    if (p_entry == nullptr) return;
    p_entry->mpData = p_data;
    p_entry->mKey = 0;
    p_entry->mHashIndex = lookup_table_hash_path(p_lookup_table, p_path, p_filename);
    // Key 0 is the smallest possible, so putting the entry in front keeps the bucket's keys
    // ascending even if keyed entries stand in it.
    lookup_table_entry_push(&p_lookup_table->mpEntries[p_entry->mHashIndex], p_entry);
    p_lookup_table->mNumEntries++;
}

// The first entry of the first non-empty bucket from `bucket` on.
static LookupTableEntry* lookup_table_first_from(LookupTable* p_lookup_table, int32_t bucket)
{
    if (p_lookup_table->mpEntries == nullptr) return nullptr;
    for (; bucket < p_lookup_table->mHashTableSize; bucket++) {
        if (p_lookup_table->mpEntries[bucket] != nullptr) return p_lookup_table->mpEntries[bucket];
    }
    return nullptr;
}

LookupTableEntry* lookup_table_get_first(LookupTable* p_lookup_table)
{
    ASSERT_OR_RETURN(p_lookup_table != NULL, nullptr);
    return lookup_table_first_from(p_lookup_table, 0);
}

LookupTableEntry* lookup_table_get_next(LookupTable* p_lookup_table, LookupTableEntry* p_entry)
{
    ASSERT_OR_RETURN(p_lookup_table != NULL, nullptr);
    ASSERT_OR_RETURN(p_entry != NULL, nullptr);
    // The walk keeps no state but the entry itself: mpNext leads along the bucket and mHashIndex
    // tells where to resume after its last entry. Fetch the next entry before removing the current
    // one, because unlinking clears mpNext and the walk would then skip the rest of that bucket.
    if (p_entry->mpNext != nullptr) return p_entry->mpNext;
    if (p_lookup_table->mHashTableSize <= 0 || p_entry->mHashIndex >= (uint32_t)p_lookup_table->mHashTableSize) {
        return nullptr;
    }
    return lookup_table_first_from(p_lookup_table, (int32_t)p_entry->mHashIndex + 1);
}

void lookup_table_remove_entry(LookupTable* p_table, LookupTableEntry* p_entry)
{
    ASSERT_OR_RETURN(p_table != NULL);
    ASSERT_OR_RETURN(p_entry != NULL);
    ASSERT(p_table->mHashTableSize > 0);
    ASSERT_TEXT(p_entry->mHashIndex < (uint32_t)p_table->mHashTableSize,
                "p_entry->mHashIndex < (U32) p_table->mHashTableSize");
    // The assertions only report, so the same conditions are tested again before mHashIndex is
    // used as an array index.
    if (p_table->mHashTableSize <= 0 || p_table->mpEntries == nullptr ||
        p_entry->mHashIndex >= (uint32_t)p_table->mHashTableSize) {
        return;
    }
    // The count drops only when the entry was really found in its bucket, so removing the same
    // entry twice does not count twice.
    if (lookup_table_entry_unlink(&p_table->mpEntries[p_entry->mHashIndex], p_entry)) {
        p_table->mNumEntries--;
    }
}

LookupTableEntry* lookup_table_entry_create(void)
{
    LookupTableEntry* p_entry = (LookupTableEntry*)MEM_ALLOC(sizeof(LookupTableEntry));
    if (p_entry != nullptr) memset(p_entry, 0, sizeof *p_entry);
    return p_entry;
}

void lookup_table_entry_destroy(LookupTableEntry* p_entry)
{
    ASSERT_OR_RETURN(p_entry != NULL);
    ASSERT(p_entry->mpNext == NULL);
    if (p_entry->mpNext != nullptr) return;  // still linked: freeing it would break its bucket
    MEM_FREE(p_entry);
}

void lookup_table_entry_push(LookupTableEntry** p_head, LookupTableEntry* p_entry)
{
    ASSERT_OR_RETURN(p_head != NULL);
    ASSERT_OR_RETURN(p_entry != NULL);
    p_entry->mpNext = *p_head;
    *p_head = p_entry;
}

LookupTableEntry* lookup_table_entry_pop(LookupTableEntry** p_head)
{
    ASSERT_OR_RETURN(p_head != NULL, nullptr);
    if (*p_head == nullptr) return nullptr;
    LookupTableEntry* p_entry = *p_head;
    *p_head = p_entry->mpNext;
    p_entry->mpNext = nullptr;
    return p_entry;
}

int lookup_table_entry_unlink(LookupTableEntry** p_head, LookupTableEntry* p_entry)
{
    if (p_head == nullptr || p_entry == nullptr) return 0;
    // pp_link points at the link that leads to the current entry, first the bucket head and then
    // each mpNext, so removing the first entry needs no special case.
    for (LookupTableEntry** pp_link = p_head; *pp_link != nullptr; pp_link = &(*pp_link)->mpNext) {
        if (*pp_link == p_entry) {
            *pp_link = p_entry->mpNext;
            p_entry->mpNext = nullptr;
            return 1;
        }
    }
    return 0;
}

void lookup_table_entry_insert_sorted(LookupTableEntry** p_head, LookupTableEntry* p_entry)
{
    if (p_head == nullptr || p_entry == nullptr) return;
    // The comparison is strict, so an entry whose key equals the head's goes behind it.
    if (*p_head == nullptr || p_entry->mKey < (*p_head)->mKey) {
        p_entry->mpNext = *p_head;
        *p_head = p_entry;
        return;
    }
    // Stepping over equal keys as well keeps them in filing order, which is why lookup_table_find
    // returns the record filed first. Inserting 7 into 3, 7, 7, 12 stops at the second 7 and links
    // the new entry before 12.
    LookupTableEntry* p_after = *p_head;
    while (p_after->mpNext != nullptr && p_after->mpNext->mKey <= p_entry->mKey) p_after = p_after->mpNext;
    p_entry->mpNext = p_after->mpNext;
    p_after->mpNext = p_entry;
}
