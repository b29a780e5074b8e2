// Choosing what to say: an event call offers the phrases that fit, each with
// a weight; the chooser decides whether anything is said and which phrase.
// A history of the last twelve phrases spoken lowers the weight of a phrase
// each time it recurs, and the announcer speaks less right after speech or
// while a clip plays, more after a silence. Game thread only.
#pragma once

#include <cstdint>

struct ROUND;
struct AnnouncerGame;
struct AnnouncerPhrase;

enum {
    ANNOUNCER_MAX_CHOICES = 12,
    ANNOUNCER_HISTORY_SIZE = 12,
};

// Adds a candidate (weight, phrase, repeat allowance). A thirteenth is
// refused with the warning "announcer has too many calls to choose from\n".
void announcer_add_choice(float weight, const AnnouncerPhrase* p_phrase, int32_t repeat_allowance);
// Decides by the silence weight, runs at most one phrase with (game, round)
// and clears the candidates; true when a phrase ran. The round must not be
// null ("p_round != NULL").
bool announcer_choose(const AnnouncerGame* p_game, const ROUND* p_round, float silence_weight);
// Candidates cleared (count and sum 0).
void announcer_clear_choices(void);
// Candidates and history cleared (announcer_reset).
void announcer_choice_reset(void);

// What tests look at: the candidates that the last announcer_choose call
// weighed (with their weights after the history), kept until the next one.
int   announcer_offered_count(void);
const AnnouncerPhrase* announcer_offered_phrase(int index);
float announcer_offered_weight(int index);
// The offered weight of a phrase in the last choice, 0 when not offered.
float announcer_offered_weight_of(const AnnouncerPhrase* p_phrase);
// The speaking factor f of the silence rule for the silence weight.
float announcer_speaking_factor(float silence_weight);

// The random source: math_frand and math_rand_mod unless replaced (tests);
// null puts the defaults back.
struct AnnouncerRandom {
    float (*mpFrand)(void);               // [0, 1)
    uint32_t (*mpRandMod)(uint32_t n);    // 0 .. n - 1
};
void announcer_set_random(const AnnouncerRandom* p_random);
float    announcer_frand(void);
uint32_t announcer_rand_mod(uint32_t n);
