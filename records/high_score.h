// High-score lists: entries ordered by score, one list per table rule set and
// one for games against the strongest computer opponent, each in its own
// data-language file.
//
// File form: one "HighScoreList" of type HIGH_SCORE_LIST whose members are,
// in list order, one HIGH_SCORE "HighScore" per entry (Name, Score, Style,
// TimeStamp, PuckColor, PuckDecal and, only when it is not empty,
// ShotFilename), then NumScores. Lists are written whole through a "~" file
// that is synced and renamed over the old one, so a failed or interrupted
// write leaves the previous list on disk.
//
// Main thread only (the data-language reader and writer are).
#pragma once

#include <cstdint>

struct ParserVar;
struct SHOT_SIMULATOR;

// A list keeps at most HIGH_SCORE_LIST_MAX_ENTRIES entries: the attract
// screen shows the top ten, and the rest is a margin so that a place far
// down the list still counts. An entry that drops out is freed and its shot
// file deleted (game_add_high_score, game_load_high_scores).
enum { HIGH_SCORE_NAME_SIZE = 40, HIGH_SCORE_SHOT_FILE_SIZE = 40, HIGH_SCORE_LIST_MAX_ENTRIES = 100 };

struct HIGH_SCORE {
    char    Name[HIGH_SCORE_NAME_SIZE];          // always terminated
    char    ShotFilename[HIGH_SCORE_SHOT_FILE_SIZE];  // inside "var/shots", empty for none
    int32_t Score;       // the list's order
    int32_t Style;
    int32_t TimeStamp;   // seconds since 1970
    int32_t mPlace;      // 0 for the top
    int32_t PuckColor;   // TEAM_COLOR
    int32_t PuckDecal;   // TEAM_DECAL
    HIGH_SCORE* mpNext;
};

struct HIGH_SCORE_LIST {
    HIGH_SCORE* mpScores;   // highest first; among equal scores the newest first
    int32_t     mNumScores;
};

// Registers HIGH_SCORE and HIGH_SCORE_LIST in the current reader scope.
void high_score_register_types(void);

// A new zeroed entry from the memory manager (null, with the assertion
// "p_score != NULL", when none could be had).
HIGH_SCORE* high_score_create(void);

// Clears the entry; Score and Style from the simulator's current state (rule
// points and score); the time stamp; the left side's colour and decal; a
// bounded copy of the name. With a simulator, its initial state is saved with
// both colours and decals as a shot file in "var/shots" named by the time
// stamp (a free name when one second holds two), and that name goes into
// ShotFilename.
void high_score_fill(HIGH_SCORE* p_score, int32_t time_stamp, const char* p_name, const int32_t colors[2],
                     const int32_t decals[2], const SHOT_SIMULATOR* p_sim);

// Empties the header; entries still linked are not freed.
void high_score_list_clear(HIGH_SCORE_LIST* p_list);
// Frees every entry of the list and empties the header.
void high_score_list_free(HIGH_SCORE_LIST* p_list);
// Links the entry in before the first entry whose score is not greater than
// its own and renumbers every place; returns the entry's place (-1 for null
// arguments). The count is not changed. An entry already in the list is left
// where it is (reported).
int  high_score_list_insert_sorted(HIGH_SCORE_LIST* p_list, HIGH_SCORE* p_score);
// high_score_list_insert_sorted, then one more in the count; returns the
// place given (-1 for null arguments).
int  high_score_list_add(HIGH_SCORE_LIST* p_list, HIGH_SCORE* p_score);
// Unlinks every entry after the first max_entries and returns them as a
// chain (null when none), for the caller to free; the count becomes what
// is kept.
HIGH_SCORE* high_score_list_trim(HIGH_SCORE_LIST* p_list, int32_t max_entries);

// The file form's variables, built for saving (destroyed by the caller with
// parser_var_destroy; null when no scope with the types is open).
ParserVar* high_score_create_parser_var(const HIGH_SCORE* p_score, const char* p_name);
// NumScores is the number of entries linked; a count in the header that
// differs is reported ("high_score_list_create_parser_var: %d != %d\n").
ParserVar* high_score_list_create_parser_var(const HIGH_SCORE_LIST* p_list, const char* p_name);
// Writes the file form whole through the "~" file; true when the new list
// is in place.
bool high_score_list_save(HIGH_SCORE_LIST* p_list, const char* p_path);

// Clears the entry (its link in a list is kept) and reads it from a
// HIGH_SCORE variable. Name, Score, Style and TimeStamp are required (a
// missing one is reported and stays 0 or empty); PuckColor, PuckDecal and
// ShotFilename are optional. A colour or decal out of range becomes 0, a
// negative time stamp 0, and a shot file name that is too long, or could
// leave "var/shots" ("/", ".."), is dropped; each repair is reported. False
// (reported) when the entry has no place in a high-score list: a negative
// score.
bool high_score_init(HIGH_SCORE* p_score, ParserVar* p_var);
// Starts from an empty header (entries that were in the list are not freed)
// and links each HIGH_SCORE member in file order, sorted by score: equal
// scores keep the order of the file, so a list saved and loaded again is the
// same list. Linear for a file in list order. The count is the number of
// entries taken; a NumScores that differs is reported
// ("HIGH_SCORE_LIST: found %d HIGH_SCOREs expecting %d\n").
void high_score_list_init(HIGH_SCORE_LIST* p_list, ParserVar* p_var);
// What reading a list file gave.
enum HighScoreRead {
    HIGH_SCORE_READ_OK,       // a list, read without a report from the reader
    HIGH_SCORE_READ_PARTLY,   // a list, but the reader reported errors (a cut or damaged file)
    HIGH_SCORE_READ_DAMAGED,  // no list could be read from the bytes
    HIGH_SCORE_READ_MISSING,  // no file
};
// Starts from an empty header and reads the first HIGH_SCORE_LIST of the
// characters (read as the file p_name) in a scope of its own.
HighScoreRead high_score_list_read(HIGH_SCORE_LIST* p_list, const char* p_name, const char* p_chars, int32_t length);
// Starts from an empty header and reads the file's first HIGH_SCORE_LIST;
// false with "unable to load high score list from file %s\n" in the log when
// the file is missing, unreadable or holds none. A file that exists but
// could not be read whole (HIGH_SCORE_READ_PARTLY or _DAMAGED) is moved
// aside with file_keep_damaged, so the next save cannot write over it;
// nothing is written here.
bool high_score_list_load(HIGH_SCORE_LIST* p_list, const char* p_path);
