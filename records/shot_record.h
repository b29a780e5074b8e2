// Best and worst shot records: the ten shots of largest |style| value of each
// kind, with the names of their shot files in "var/shots".
#pragma once

#include <cstdint>

enum { SHOT_RECORD_LIST_MAX = 10, SHOT_RECORD_NAME_SIZE = 40, SHOT_RECORD_FILE_SIZE = 40 };

struct SHOT_RECORD {
    char    Name[SHOT_RECORD_NAME_SIZE];
    char    ShotFilename[SHOT_RECORD_FILE_SIZE];
    int32_t TimeStamp;
    int32_t Style;
    int32_t StyleVersion;
    int32_t mPlace;
    int32_t Rules;
    uint8_t mbValid;
};

struct SHOT_RECORD_LIST {
    SHOT_RECORD Records[SHOT_RECORD_LIST_MAX];
    int32_t     NumRecords;
};

// The place given to the record, or -1 when it does not make the list.
int  shot_record_list_insert(SHOT_RECORD_LIST* p_list, const SHOT_RECORD* p_record);
void shot_record_list_clear(SHOT_RECORD_LIST* p_list);
bool shot_record_list_save(SHOT_RECORD_LIST* p_list, const char* p_path);
// True when the file held a list with records.
bool shot_record_list_load(SHOT_RECORD_LIST* p_list, const char* p_path);
