// Best and worst shot records: the ten shots of largest |style| value of each
// kind, with the names of their shot files in "var/shots".
//
// File form: one "RecordList" of type SHOT_RECORD_LIST whose members are one
// SHOT_RECORD "ShotRecord" per record in list order (Name, Style,
// StyleVersion, ShotFilename, TimeStamp, Rules as the rules name), then
// NumRecords. Lists are written whole through a "~" file that is synced and
// renamed over the old one. Main thread only.
#pragma once

#include <cstdint>

struct ParserVar;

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
// Records of equal |Style| stay ahead of the new one.
int  shot_record_list_insert(SHOT_RECORD_LIST* p_list, const SHOT_RECORD* p_record);
// When the record is one of the list's own, it is marked invalid and the
// list compacted (true); otherwise the list is only compacted (false).
bool shot_record_list_remove(SHOT_RECORD_LIST* p_list, SHOT_RECORD* p_record);
// Compacts the list over the records marked invalid; every record's place
// is its index afterwards.
void shot_record_list_remove_invalid(SHOT_RECORD_LIST* p_list);
void shot_record_list_clear(SHOT_RECORD_LIST* p_list);

// Registers SHOT_RECORD and SHOT_RECORD_LIST in the current reader scope.
void shot_record_register_types(void);
ParserVar* shot_record_create_parser_var(const SHOT_RECORD* p_record, const char* p_name);
// NumRecords is the number of records written.
ParserVar* shot_record_list_create_parser_var(const SHOT_RECORD_LIST* p_list, const char* p_name);
// True when the new list is in place (the old file is kept otherwise).
bool shot_record_list_save(SHOT_RECORD_LIST* p_list, const char* p_path);

// Clears the record and reads it; Name, Style, ShotFilename, Rules and
// TimeStamp are required (reported when missing), StyleVersion optional.
// A shot file name that is not a plain name inside "var/shots" is dropped
// (reported). The record is marked valid.
void shot_record_init(SHOT_RECORD* p_record, ParserVar* p_var);
// Clears the list and reads at most ten records in file order; NumRecords
// is the number read (a stored count that differs is reported).
void shot_record_list_init(SHOT_RECORD_LIST* p_list, ParserVar* p_var);
// Reads the first SHOT_RECORD_LIST of the characters (read as the file
// p_name); true when it held records.
bool shot_record_list_read(SHOT_RECORD_LIST* p_list, const char* p_name, const char* p_chars, int32_t length);
// True when the file held a list with records; "unable to load shot record
// list from file %s\n" in the log when it held no list. A file that exists
// but could not be read is kept aside (file_keep_damaged).
bool shot_record_list_load(SHOT_RECORD_LIST* p_list, const char* p_path);
