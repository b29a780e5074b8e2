// Lookup tables keyed by variable id or by path and file name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "foundation/lookup_table.h"
#include "foundation/parser_var.h"
#include "tests/support/report_capture.h"

namespace {

// Drives a chained hash table through its C-style functions and checks bucket choice, order inside
// a bucket, alias lookup, removal, clearing and misuse. Fixture tests start from an empty table
// with 24 buckets, add entries that point at slots of a shared record array, then search or walk
// the table. Results are compared by address, so the values in the records never matter. A table
// has to be created and given buckets before it can take entries; the last test breaks that order
// on purpose and so builds its own table.
class LookupTableFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        mpTable = lookup_table_create();
        ASSERT_NE(mpTable, nullptr);
        // A new table has no buckets until they are allocated in a separate step. The literal
        // bucket numbers in the fixture tests are remainders modulo the 24 chosen here, so
        // changing it means working them out again.
        EXPECT_EQ(mpTable->mHashTableSize, 0);
        EXPECT_EQ(mpTable->mpEntries, nullptr);
        lookup_table_alloc_buckets(mpTable, 24);
    }
    void TearDown() override { lookup_table_destroy(mpTable); }

    std::vector<LookupTableEntry*> walk()
    {
        std::vector<LookupTableEntry*> entries;
        for (LookupTableEntry* p = lookup_table_get_first(mpTable); p != nullptr; p = lookup_table_get_next(mpTable, p)) {
            entries.push_back(p);
            // Without this cap a circular link would hang the test run. With it, the walk stops at
            // 10001 entries and the size checks in the callers fail instead.
            if (entries.size() > 10000) break;  // a loop in the links
        }
        return entries;
    }

    LookupTable* mpTable = nullptr;
    int mRecords[64] = {};
};

// A variable as the data-language reader leaves it: only the fields the
// tables read are set.
ParserVar make_var(uint32_t id)
{
    ParserVar var;
    // Zeroing leaves mpAlias null, which makes the variable its own original, and mUsed false, so
    // a test can see when a lookup sets it.
    memset(&var, 0, sizeof var);
    var.mId = id;
    return var;
}

}  // namespace

TEST_F(LookupTableFixture, FindsTheFirstOfDuplicatesAndNothingForUnknownKeys)
{
    // Keys 7, 31 and 0xFFFFFFFF all fall into bucket 15 of 24, so a lookup can only tell them
    // apart by comparing keys within the chain. The second entry for key 7 is kept and counted,
    // but it sits behind the first and a find never reaches it.
    lookup_table_add(mpTable, &mRecords[0], 7);
    lookup_table_add(mpTable, &mRecords[1], 31);
    lookup_table_add(mpTable, &mRecords[2], 7);
    lookup_table_add(mpTable, &mRecords[3], 0xFFFFFFFFu);
    EXPECT_EQ(mpTable->mNumEntries, 4);
    EXPECT_EQ(lookup_table_find(mpTable, 7), &mRecords[0]);
    EXPECT_EQ(lookup_table_find(mpTable, 31), &mRecords[1]);
    EXPECT_EQ(lookup_table_find(mpTable, 0xFFFFFFFFu), &mRecords[3]);
    EXPECT_EQ(lookup_table_find(mpTable, 8), nullptr);
    EXPECT_EQ(lookup_table_find(mpTable, 0), nullptr);
}

// The product wraps to 32 bits before the remainder is taken. For key 2 it is 5308871522, which
// wraps to 1013904226, and that modulo 24 is 10; without the wrap the bucket would be 2.
TEST_F(LookupTableFixture, BucketsFollowTheGoldenRatioMultiplier)
{
    const struct {
        uint32_t mKey;
        uint32_t mBucket;
    } cases[] = {{1, 1}, {2, 10}, {3, 11}, {100, 12}, {0xFFFFFFFFu, 15}};
    for (const auto& c : cases) {
        lookup_table_add(mpTable, &mRecords[0], c.mKey);
    }
    for (LookupTableEntry* p : walk()) {
        bool found = false;
        for (const auto& c : cases) {
            if (c.mKey == p->mKey) {
                EXPECT_EQ(p->mHashIndex, c.mBucket) << c.mKey;
                found = true;
            }
        }
        EXPECT_TRUE(found);
    }
}

TEST_F(LookupTableFixture, WalkVisitsEveryEntryOnceInBucketThenKeyOrder)
{
    // Keys in a scrambled order with duplicates; several share buckets.
    std::vector<uint32_t> keys;
    // The remainder repeats every 97 steps, so i = 1 and i = 98 both give key 62, while i = 195
    // gives 0x8000003E because it is divisible by 3. The top bit puts keys on both sides of the
    // signed range, which makes the unsigned order check below meaningful.
    for (uint32_t i = 0; i < 200; i++) keys.push_back((i * 7919u) % 97u + (i % 3 == 0 ? 0x80000000u : 0u));
    std::multimap<uint32_t, int> added;
    for (size_t i = 0; i < keys.size(); i++) {
        lookup_table_add(mpTable, &mRecords[i % 64], keys[i]);
        added.insert({keys[i], (int)i});
    }
    std::vector<LookupTableEntry*> entries = walk();
    ASSERT_EQ(entries.size(), keys.size());
    EXPECT_EQ(mpTable->mNumEntries, (int)keys.size());
    std::vector<uint32_t> visited;
    for (size_t i = 0; i < entries.size(); i++) {
        LookupTableEntry* p = entries[i];
        EXPECT_EQ(p->mHashIndex, (p->mKey * 0x9E3779B1u) % 24u);
        if (i > 0) {
            EXPECT_LE(entries[i - 1]->mHashIndex, p->mHashIndex);
            if (entries[i - 1]->mHashIndex == p->mHashIndex) {
                EXPECT_LE(entries[i - 1]->mKey, p->mKey);  // unsigned ascending
            }
        }
        visited.push_back(p->mKey);
    }
    // The walk order follows the buckets, not the order of adding, so both lists are sorted before
    // comparing. Equal lists mean that no entry was lost or visited twice, duplicates included.
    std::sort(visited.begin(), visited.end());
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(visited, keys);
}

// Works on a bare list without a table. Compared as signed, 0x80000000 would be negative and come
// first; here it has to end up last. Of the two entries with key 1, the one inserted earlier stays
// in front, and this is what lets a table find return the first duplicate.
TEST(LookupTableEntries, SortedInsertComparesUnsignedAndPutsEqualKeysLast)
{
    LookupTableEntry a = {}, b = {}, c = {}, d = {};
    a.mKey = 0x80000000u;
    b.mKey = 1;
    c.mKey = 1;
    d.mKey = 0;
    LookupTableEntry* head = nullptr;
    lookup_table_entry_insert_sorted(&head, &a);
    lookup_table_entry_insert_sorted(&head, &b);
    lookup_table_entry_insert_sorted(&head, &c);
    lookup_table_entry_insert_sorted(&head, &d);
    ASSERT_EQ(head, &d);
    EXPECT_EQ(d.mpNext, &b);
    EXPECT_EQ(b.mpNext, &c);
    EXPECT_EQ(c.mpNext, &a);
    EXPECT_EQ(a.mpNext, nullptr);

    // Unlink returns 1 when it found the entry and clears that entry's link. The second call on
    // the same entry returns 0, so a caller can tell whether anything was removed.
    EXPECT_EQ(lookup_table_entry_unlink(&head, &c), 1);
    EXPECT_EQ(c.mpNext, nullptr);
    EXPECT_EQ(b.mpNext, &a);
    EXPECT_EQ(lookup_table_entry_unlink(&head, &c), 0);  // not in the list: nothing changes
    EXPECT_EQ(lookup_table_entry_pop(&head), &d);
    EXPECT_EQ(d.mpNext, nullptr);
    EXPECT_EQ(head, &b);
}

TEST_F(LookupTableFixture, PathHashIgnoresCaseAndTakesHighBytesAsNegative)
{
    // The expected sum uses 97, the code of a lower-case a, so letters are folded to lower case
    // before hashing. Each step multiplies the running value by 131 and adds the next character,
    // straight across from path to name.
    EXPECT_EQ(lookup_table_hash_path(mpTable, "a", "b"), 13u);  // (97 * 131 + 98) % 24
    EXPECT_EQ(lookup_table_hash_path(mpTable, "", "\xE9"), 17u);  // 0xFFFFFFE9 % 24
    EXPECT_EQ(lookup_table_hash_path(mpTable, "data/Models/", "Table.DTS"), 15u);
    EXPECT_EQ(lookup_table_hash_path(mpTable, "DATA/MODELS/", "TABLE.dts"),
              lookup_table_hash_path(mpTable, "data/models/", "table.dts"));
    // The path and the name are one text to the hash.
    EXPECT_EQ(lookup_table_hash_path(mpTable, "data/models/", "table.dts"),
              lookup_table_hash_path(mpTable, "data/", "models/table.dts"));
}

// The two spellings hash alike and both entries are kept, with no check for duplicates. The newest
// comes first, the reverse of keyed adds, where a later duplicate goes behind the earlier one.
// Path entries carry key 0, so their key says nothing about the path.
TEST_F(LookupTableFixture, PathEntriesGoInFrontOfTheirBucket)
{
    lookup_table_add_by_path(mpTable, &mRecords[0], "data/models/", "table.dts");
    lookup_table_add_by_path(mpTable, &mRecords[1], "DATA/Models/", "TABLE.DTS");
    EXPECT_EQ(mpTable->mNumEntries, 2);
    uint32_t bucket = lookup_table_hash_path(mpTable, "Data/Models/", "Table.dts");
    LookupTableEntry* head = mpTable->mpEntries[bucket];
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->mpData, &mRecords[1]);
    EXPECT_EQ(head->mKey, 0u);
    ASSERT_NE(head->mpNext, nullptr);
    EXPECT_EQ(head->mpNext->mpData, &mRecords[0]);
}

TEST_F(LookupTableFixture, ByVarFollowsAliasesAndMarksThemUsed)
{
    ParserVar original = make_var(500);
    ParserVar alias = make_var(501);
    ParserVar alias_of_alias = make_var(502);
    alias.mpAlias = &original;
    alias_of_alias.mpAlias = &alias;

    // Adding resolves the alias to variable 500 and uses that id as the key, so a search for 501
    // finds nothing. It leaves the original unmarked; marking it is left to the lookup.
    lookup_table_add_by_var(mpTable, &mRecords[0], &alias);  // filed under 500
    EXPECT_FALSE(original.mUsed);
    EXPECT_EQ(lookup_table_find(mpTable, 500), &mRecords[0]);
    EXPECT_EQ(lookup_table_find(mpTable, 501), nullptr);

    // The lookup goes from 502 through 501 to 500 and sets mUsed on each variable along the way. A
    // lookup that finds no entry still marks its variable, as the last case shows.
    EXPECT_EQ(lookup_table_find_by_var(mpTable, &alias_of_alias), &mRecords[0]);
    EXPECT_TRUE(alias_of_alias.mUsed);
    EXPECT_TRUE(alias.mUsed);
    EXPECT_TRUE(original.mUsed);

    ParserVar other = make_var(777);
    EXPECT_EQ(lookup_table_find_by_var(mpTable, &other), nullptr);
    EXPECT_TRUE(other.mUsed);
}

TEST_F(LookupTableFixture, RemoveUnlinksAndTheWalkGoesOn)
{
    for (uint32_t key = 1; key <= 30; key++) lookup_table_add(mpTable, &mRecords[key], key);
    std::vector<LookupTableEntry*> before = walk();
    ASSERT_EQ(before.size(), 30u);
    LookupTableEntry* victim = before[10];
    // The key is saved now because the entry is destroyed before the final search. Removing only
    // unlinks and does not free, so the caller has to destroy the entry afterwards; its cleared
    // link is what allows that.
    uint32_t victim_key = victim->mKey;
    lookup_table_remove_entry(mpTable, victim);
    EXPECT_EQ(victim->mpNext, nullptr);
    lookup_table_entry_destroy(victim);
    EXPECT_EQ(mpTable->mNumEntries, 29);
    std::vector<LookupTableEntry*> after = walk();
    EXPECT_EQ(after.size(), 29u);
    EXPECT_EQ(lookup_table_find(mpTable, victim_key), nullptr);

    // An entry that is not in the table leaves it untouched.
    LookupTableEntry stranger = {};
    // A valid bucket index takes the call past the range check and into the search of a real
    // chain, where the stranger is not found. The count must then stay at 29.
    stranger.mHashIndex = after[0]->mHashIndex;
    lookup_table_remove_entry(mpTable, &stranger);
    EXPECT_EQ(walk().size(), 29u);
    EXPECT_EQ(mpTable->mNumEntries, 29);
}

TEST_F(LookupTableFixture, ClearLeavesNoBucketsAndTheTableCanBeRefilled)
{
    for (uint32_t key = 0; key < 40; key++) lookup_table_add(mpTable, &mRecords[0], key);
    lookup_table_add_by_path(mpTable, &mRecords[1], "a/", "b");
    lookup_table_clear(mpTable);
    EXPECT_EQ(mpTable->mpEntries, nullptr);
    EXPECT_EQ(mpTable->mHashTableSize, 0);
    EXPECT_EQ(mpTable->mNumEntries, 0);
    EXPECT_EQ(lookup_table_get_first(mpTable), nullptr);

    // Clearing also gives up the bucket array, so buckets must be allocated again before the next
    // add. The new size need not match the old one.
    lookup_table_alloc_buckets(mpTable, 16);
    lookup_table_add(mpTable, &mRecords[2], 3);
    EXPECT_EQ(lookup_table_find(mpTable, 3), &mRecords[2]);
    EXPECT_EQ(lookup_table_get_first(mpTable)->mHashIndex, 3u);  // (3 * 0x9E3779B1) % 16
}

TEST(LookupTableMisuse, ReportedAndHarmless)
{
    ReportCapture capture;
    LookupTable* p_table = lookup_table_create();
    int record = 0;

    // Without buckets there is nothing to take a remainder by, so adds are reported and dropped
    // and the path hash falls back to 0.
    lookup_table_add(p_table, &record, 5);
    EXPECT_TRUE(capture.contains("p_lookup_table->mHashTableSize > 0"));
    EXPECT_EQ(lookup_table_find(p_table, 5), nullptr);
    EXPECT_EQ(lookup_table_hash_path(p_table, "a", "b"), 0u);
    EXPECT_TRUE(capture.contains("p_table->mHashTableSize > 0"));
    lookup_table_add_by_path(p_table, &record, "a", "b");
    EXPECT_EQ(p_table->mNumEntries, 0);
    EXPECT_EQ(lookup_table_get_first(p_table), nullptr);

    lookup_table_alloc_buckets(p_table, 0);
    EXPECT_TRUE(capture.contains("array_size > 0"));
    lookup_table_alloc_buckets(p_table, 4);
    // A second allocation is refused while buckets exist, and the size stays 4.
    lookup_table_alloc_buckets(p_table, 8);
    EXPECT_TRUE(capture.contains("p_lookup_table->mpEntries == NULL"));
    EXPECT_EQ(p_table->mHashTableSize, 4);

    // Two equal keys share a bucket, so the first entry has a successor. Destroy recognises a
    // linked entry by its non-null mpNext, which the last entry of a chain would not have.
    lookup_table_add(p_table, &record, 1);
    lookup_table_add(p_table, &record, 1);
    LookupTableEntry* linked = lookup_table_get_first(p_table);
    ASSERT_NE(linked->mpNext, nullptr);
    lookup_table_entry_destroy(linked);  // still linked: refused
    EXPECT_TRUE(capture.contains("p_entry->mpNext == NULL"));
    EXPECT_EQ(lookup_table_find(p_table, 1), &record);

    LookupTableEntry outside = {};
    // Removal uses the index stored in the entry to pick the bucket, so 99 in a table of 4 buckets
    // has to be caught before the array is read.
    outside.mHashIndex = 99;
    lookup_table_remove_entry(p_table, &outside);
    EXPECT_TRUE(capture.contains("p_entry->mHashIndex < (U32) p_table->mHashTableSize"));

    lookup_table_entry_push(nullptr, &outside);
    EXPECT_TRUE(capture.contains("p_head != NULL"));
    lookup_table_destroy(p_table);
}
