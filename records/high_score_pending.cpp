// Placeholder until the high-score lists land and replace this file: lists
// are kept sorted in memory; nothing is read from or written to disk.
#include "records/high_score.h"

#include "foundation/debug_mem.h"

#include <cstring>

// Keeps scores as a singly linked list through mpNext, highest Score first. A new entry starts
// zeroed, is filled by the caller and is then linked in; the list takes the pointer, not a copy.
// Saving and loading report false, and loading also empties the list.
HIGH_SCORE* high_score_create(void)
{
    HIGH_SCORE* p_score = (HIGH_SCORE*)MEM_ALLOC(sizeof(HIGH_SCORE));
    if (p_score != nullptr) memset(p_score, 0, sizeof(*p_score));
    return p_score;
}

void high_score_list_clear(HIGH_SCORE_LIST* p_list)
{
    if (p_list == nullptr) return;
    p_list->mpScores = nullptr;
    p_list->mNumScores = 0;
}

// Walking the links rather than the entries makes insertion at the head no special case. A tie
// goes behind its equals: 50 added to 90, 50, 20 gets place 2. The count is left to
// high_score_list_add.
int high_score_list_insert_sorted(HIGH_SCORE_LIST* p_list, HIGH_SCORE* p_score)
{
    if (p_list == nullptr || p_score == nullptr) return -1;
    HIGH_SCORE** pp_link = &p_list->mpScores;
    while (*pp_link != nullptr && (*pp_link)->Score >= p_score->Score) pp_link = &(*pp_link)->mpNext;
    p_score->mpNext = *pp_link;
    *pp_link = p_score;
    int place = -1, index = 0;
    for (HIGH_SCORE* p = p_list->mpScores; p != nullptr; p = p->mpNext, index++) {
        p->mPlace = index;
        if (p == p_score) place = index;
    }
    return place;
}

void high_score_list_add(HIGH_SCORE_LIST* p_list, HIGH_SCORE* p_score)
{
    if (high_score_list_insert_sorted(p_list, p_score) >= 0) p_list->mNumScores++;
}

bool high_score_list_save(HIGH_SCORE_LIST* p_list, const char* p_path)
{
    (void)p_list;
    (void)p_path;
    return false;
}

bool high_score_list_load(HIGH_SCORE_LIST* p_list, const char* p_path)
{
    (void)p_path;
    high_score_list_clear(p_list);
    return false;
}
