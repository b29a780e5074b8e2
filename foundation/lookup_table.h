// Chained hash tables of record pointers, for the initialiser tables of the
// graphics engine. Records are filed under a 32-bit key (the mId of the
// data-language variable that described them) or under a directory path and
// a file name hashed without regard to letter case. A table never owns the
// records it files.
//
// Within a bucket, keyed entries stand in ascending key order (an equal key
// after those already present); path entries are put in front. Finding a
// record filed by path is the user's work: take the bucket from
// lookup_table_hash_path and compare the path and name stored in each record
// case-insensitively.
//
// Failures are assertion reports; the operation goes on after them and
// never touches memory outside the table. The tables are main-thread only.
#pragma once

#include <cstdint>

struct ParserVar;

struct LookupTableEntry {
    void* mpData;                 // the filed record (not owned)
    uint32_t mHashIndex;          // the entry's bucket
    uint32_t mKey;                // 0 for entries filed by path and name
    LookupTableEntry* mpNext;     // next entry in the same bucket
};

struct LookupTable {
    int32_t mHashTableSize;       // number of buckets; 0 before they are made
    LookupTableEntry** mpEntries; // first entry of each bucket
    int32_t mNumEntries;          // entries filed
};

enum { LOOKUP_TABLE_HASH_MULTIPLIER = 0x9E3779B1u };

LookupTable* lookup_table_create(void);
void lookup_table_alloc_buckets(LookupTable* p_lookup_table, int32_t array_size);
// Destroys every entry (not the records) and frees the buckets; the table can
// be given new buckets afterwards.
void lookup_table_clear(LookupTable* p_lookup_table);
void lookup_table_destroy(LookupTable* p_lookup_table);

void lookup_table_add(LookupTable* p_lookup_table, void* p_data, uint32_t key);
// Files under the mId of the last variable of p_var's alias chain.
void lookup_table_add_by_var(LookupTable* p_lookup_table, void* p_data, ParserVar* p_var);
// The record filed first under the key, or null.
void* lookup_table_find(LookupTable* p_lookup_table, uint32_t key);
// Follows p_var's alias chain, marking every variable on it used, and finds
// under the last one's mId.
void* lookup_table_find_by_var(LookupTable* p_lookup_table, ParserVar* p_var);

// Bucket of a path and a file name: h = h * 131 + the lower-cased character
// as a signed byte, over the path then the name; h modulo the bucket count.
uint32_t lookup_table_hash_path(LookupTable* p_table, const char* p_path, const char* p_filename);
void lookup_table_add_by_path(LookupTable* p_lookup_table, void* p_data, const char* p_path,
                              const char* p_filename);

// Walk in bucket order: lowest bucket first, then along each bucket.
LookupTableEntry* lookup_table_get_first(LookupTable* p_lookup_table);
LookupTableEntry* lookup_table_get_next(LookupTable* p_lookup_table, LookupTableEntry* p_entry);
// Unlinks the entry from its bucket (mNumEntries - 1); the caller destroys it.
// An entry that is not in its bucket is left alone.
void lookup_table_remove_entry(LookupTable* p_table, LookupTableEntry* p_entry);

LookupTableEntry* lookup_table_entry_create(void);
// Frees an unlinked entry (asserts "p_entry->mpNext == NULL").
void lookup_table_entry_destroy(LookupTableEntry* p_entry);

// Bucket-list operations (p_head is the address of a bucket's first entry).
void lookup_table_entry_push(LookupTableEntry** p_head, LookupTableEntry* p_entry);
LookupTableEntry* lookup_table_entry_pop(LookupTableEntry** p_head);
// Returns 1 when the entry was found and unlinked.
int lookup_table_entry_unlink(LookupTableEntry** p_head, LookupTableEntry* p_entry);
void lookup_table_entry_insert_sorted(LookupTableEntry** p_head, LookupTableEntry* p_entry);
