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

enum { HIGH_SCORE_NAME_SIZE = 40, HIGH_SCORE_SHOT_FILE_SIZE = 40 };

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
// high_score_list_insert_sorted, then one more in the count.
void high_score_list_add(HIGH_SCORE_LIST* p_list, HIGH_SCORE* p_score);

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
// and inserts each HIGH_SCORE member in file order. The count is the number
// of entries taken; a NumScores that differs is reported
// ("HIGH_SCORE_LIST: found %d HIGH_SCOREs expecting %d\n").
void high_score_list_init(HIGH_SCORE_LIST* p_list, ParserVar* p_var);
// Starts from an empty header and reads the file's first HIGH_SCORE_LIST;
// false with "unable to load high score list from file %s\n" in the log when
// the file is missing, unreadable or holds none. The file is never written
// here.
bool high_score_list_load(HIGH_SCORE_LIST* p_list, const char* p_path);
