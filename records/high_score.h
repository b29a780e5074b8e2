// High-score lists: entries ordered by score, one list per table rule set and
// one for games against the strongest computer opponent, each in its own
// data-language file.
#pragma once

#include <cstdint>

struct SHOT_SIMULATOR;

enum { HIGH_SCORE_NAME_SIZE = 40, HIGH_SCORE_SHOT_FILE_SIZE = 40 };

struct HIGH_SCORE {
    char    Name[HIGH_SCORE_NAME_SIZE];
    char    ShotFilename[HIGH_SCORE_SHOT_FILE_SIZE];
    int32_t Score;
    int32_t Style;
    int32_t TimeStamp;
    int32_t mPlace;
    int32_t PuckColor;
    int32_t PuckDecal;
    HIGH_SCORE* mpNext;
};

struct HIGH_SCORE_LIST {
    HIGH_SCORE* mpScores;   // highest first
    int32_t     mNumScores;
};

HIGH_SCORE* high_score_create(void);
void high_score_list_clear(HIGH_SCORE_LIST* p_list);
int  high_score_list_insert_sorted(HIGH_SCORE_LIST* p_list, HIGH_SCORE* p_score);
void high_score_list_add(HIGH_SCORE_LIST* p_list, HIGH_SCORE* p_score);
bool high_score_list_save(HIGH_SCORE_LIST* p_list, const char* p_path);
bool high_score_list_load(HIGH_SCORE_LIST* p_list, const char* p_path);
