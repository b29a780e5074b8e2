// The engine's string table: every name is stored once, and equal names give
// the same pointer, so names compare by pointer. Case-insensitive insertion
// finds an entry that differs only in letter case.
#pragma once

#include <cstddef>

enum { STRING_TABLE_DEFAULT_BUCKETS = 1024 };

void string_table_create(void);
void string_table_destroy(void);
bool string_table_exists(void);
// Re-hashes the entries into `buckets` chains.
void string_table_resize(int buckets);
int  string_table_get_bucket_count(void);
int  string_table_get_count(void);

// The interned copy of `p_text` (inserted when new); null for null text or
// without a table. With b_case_sensitive false an entry equal but for case is
// returned.
const char* string_table_insert(const char* p_text, bool b_case_sensitive);
// The interned copy or null.
const char* string_table_lookup(const char* p_text, bool b_case_sensitive);
