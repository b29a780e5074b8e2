// Best and worst shot lists: ordered by the size of the shot value.
#include "records/shot_record.h"

#include <cstdlib>
#include <cstring>

int shot_record_list_insert(SHOT_RECORD_LIST* p_list, const SHOT_RECORD* p_record)
{
    if (p_list == nullptr || p_record == nullptr || !p_record->mbValid) return -1;
    int count = p_list->NumRecords;
    if (count < 0 || count > SHOT_RECORD_LIST_MAX) count = 0;
    int place = 0;
    while (place < count && abs(p_list->Records[place].Style) >= abs(p_record->Style)) place++;
    if (place >= SHOT_RECORD_LIST_MAX) return -1;
    const int kept = count < SHOT_RECORD_LIST_MAX ? count : SHOT_RECORD_LIST_MAX - 1;
    memmove(&p_list->Records[place + 1], &p_list->Records[place], (size_t)(kept - place) * sizeof(SHOT_RECORD));
    p_list->Records[place] = *p_record;
    p_list->NumRecords = kept + 1;
    for (int ii = 0; ii < p_list->NumRecords; ii++) p_list->Records[ii].mPlace = ii;
    return place;
}

void shot_record_list_clear(SHOT_RECORD_LIST* p_list)
{
    if (p_list != nullptr) memset(p_list, 0, sizeof(*p_list));
}
