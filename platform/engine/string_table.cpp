/*
 * Keeps heap copies of names in a hash table of linked chains, so that callers can compare names
 * by pointer. Insertion and lookup hash the text without regard to case and search a single chain;
 * insertion adds an entry only when that search fails. The table is file-level state that has to
 * be created first, and until then both return null. Entries are not removed one by one, so a
 * returned pointer stays valid until the table is destroyed.
 */
#include "platform/engine/string_table.h"

#include <cctype>
#include <cstring>
#include <strings.h>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"

struct StringEntry {
    StringEntry* mpNext;
    unsigned mHash;  // hash of the lower-case text
    // First byte of the text; the rest follows in the same allocation. The struct size already
    // counts at least one byte, so adding strlen leaves room for the terminator: "abc" adds 3 and
    // copies 4.
    char mText[1];
};

static StringEntry** spBuckets = nullptr;
static int sBucketCount = 0;
static int sEntryCount = 0;

// Letters are lowered before mixing, so "Wall" and "WALL" share a hash and a chain. Without that,
// a case-insensitive search would look in the wrong chain.
static unsigned string_table_hash(const char* p_text)
{
    unsigned hash = 2166136261u;
    for (const unsigned char* p = (const unsigned char*)p_text; *p != '\0'; p++) {
        hash ^= (unsigned)tolower(*p);
        hash *= 16777619u;
    }
    return hash;
}

static StringEntry** string_table_new_buckets(int count)
{
    StringEntry** p_buckets = (StringEntry**)MEM_ALLOC_ARRAY(sizeof(StringEntry*) * (size_t)count);
    if (p_buckets != nullptr) memset(p_buckets, 0, sizeof(StringEntry*) * (size_t)count);
    return p_buckets;
}

void string_table_create(void)
{
    ASSERT_OR_RETURN(spBuckets == nullptr);
    sBucketCount = 64;
    spBuckets = string_table_new_buckets(sBucketCount);
    sEntryCount = 0;
}

void string_table_destroy(void)
{
    if (spBuckets == nullptr) return;
    for (int i = 0; i < sBucketCount; i++) {
        StringEntry* p = spBuckets[i];
        while (p != nullptr) {
            StringEntry* p_next = p->mpNext;
            MEM_FREE(p);
            p = p_next;
        }
    }
    MEM_FREE(spBuckets);
    spBuckets = nullptr;
    sBucketCount = 0;
    sEntryCount = 0;
}

bool string_table_exists(void) { return spBuckets != nullptr; }

// Relinks the existing entries by their stored hash instead of copying them, so pointers already
// handed out stay valid. If the new array cannot be allocated, the old table stays in use.
void string_table_resize(int buckets)
{
    ASSERT(buckets > 0);
    if (spBuckets == nullptr || buckets <= 0) return;
    StringEntry** p_new = string_table_new_buckets(buckets);
    if (p_new == nullptr) return;
    for (int i = 0; i < sBucketCount; i++) {
        StringEntry* p = spBuckets[i];
        while (p != nullptr) {
            StringEntry* p_next = p->mpNext;
            int slot = (int)(p->mHash % (unsigned)buckets);
            p->mpNext = p_new[slot];
            p_new[slot] = p;
            p = p_next;
        }
    }
    MEM_FREE(spBuckets);
    spBuckets = p_new;
    sBucketCount = buckets;
}

int string_table_get_bucket_count(void) { return sBucketCount; }
int string_table_get_count(void) { return sEntryCount; }

static StringEntry* string_table_find(const char* p_text, unsigned hash, bool b_case_sensitive)
{
    for (StringEntry* p = spBuckets[hash % (unsigned)sBucketCount]; p != nullptr; p = p->mpNext) {
        if (p->mHash != hash) continue;
        int diff = b_case_sensitive ? strcmp(p->mText, p_text) : strcasecmp(p->mText, p_text);
        if (diff == 0) return p;
    }
    return nullptr;
}

const char* string_table_lookup(const char* p_text, bool b_case_sensitive)
{
    if (p_text == nullptr || spBuckets == nullptr) return nullptr;
    StringEntry* p = string_table_find(p_text, string_table_hash(p_text), b_case_sensitive);
    return p != nullptr ? p->mText : nullptr;
}

const char* string_table_insert(const char* p_text, bool b_case_sensitive)
{
    if (p_text == nullptr || spBuckets == nullptr) return nullptr;
    unsigned hash = string_table_hash(p_text);
    StringEntry* p = string_table_find(p_text, hash, b_case_sensitive);
    if (p != nullptr) return p->mText;
    size_t len = strlen(p_text);
    p = (StringEntry*)MEM_ALLOC(sizeof(StringEntry) + len);
    if (p == nullptr) return nullptr;
    p->mHash = hash;
    memcpy(p->mText, p_text, len + 1);
    int slot = (int)(hash % (unsigned)sBucketCount);
    p->mpNext = spBuckets[slot];
    spBuckets[slot] = p;
    sEntryCount++;
    return p->mText;
}
