// Stub of the shot record files: nothing is read from or written to disk.
#include "records/shot_record.h"

bool shot_record_list_save(SHOT_RECORD_LIST* p_list, const char* p_path)
{
    (void)p_list;
    (void)p_path;
    return false;
}

bool shot_record_list_load(SHOT_RECORD_LIST* p_list, const char* p_path)
{
    (void)p_path;
    shot_record_list_clear(p_list);
    return false;
}
