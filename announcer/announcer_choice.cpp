// The weighted choice of a phrase, its history and the silence rule.
#include "announcer/announcer_choice.h"

#include "announcer/announcer.h"
#include "announcer/announcer_phrases.h"
#include "foundation/debug.h"
#include "foundation/lib_math.h"

struct AnnouncerChoice {
    const AnnouncerPhrase* mpPhrase;
    float mWeight;
};

static AnnouncerChoice sChoices[ANNOUNCER_MAX_CHOICES];
static int32_t sNumChoices;
static float sWeightSum;
static AnnouncerChoice sOffered[ANNOUNCER_MAX_CHOICES];
static int32_t sNumOffered;

static const AnnouncerPhrase* sHistory[ANNOUNCER_HISTORY_SIZE];
static int32_t sHistoryCount;
static int32_t sHistoryNext;

static const AnnouncerRandom sDefaultRandom = {math_frand, math_rand_mod};
static AnnouncerRandom sRandom = sDefaultRandom;

void announcer_set_random(const AnnouncerRandom* p_random)
{
    sRandom.mpFrand = p_random && p_random->mpFrand ? p_random->mpFrand : sDefaultRandom.mpFrand;
    sRandom.mpRandMod = p_random && p_random->mpRandMod ? p_random->mpRandMod : sDefaultRandom.mpRandMod;
}

float announcer_frand(void) { return sRandom.mpFrand(); }

uint32_t announcer_rand_mod(uint32_t n) { return n == 0 ? 0 : sRandom.mpRandMod(n) % n; }

void announcer_clear_choices(void)
{
    sNumChoices = 0;
    sWeightSum = 0.0f;
}

void announcer_choice_reset(void)
{
    announcer_clear_choices();
    sNumOffered = 0;
    sHistoryCount = 0;
    sHistoryNext = 0;
    for (const AnnouncerPhrase*& p_entry : sHistory) p_entry = nullptr;
}

int announcer_offered_count(void) { return sNumOffered; }

const AnnouncerPhrase* announcer_offered_phrase(int index)
{
    return index >= 0 && index < sNumOffered ? sOffered[index].mpPhrase : nullptr;
}

float announcer_offered_weight(int index) { return index >= 0 && index < sNumOffered ? sOffered[index].mWeight : 0.0f; }

float announcer_offered_weight_of(const AnnouncerPhrase* p_phrase)
{
    float weight = 0.0f;
    for (int ii = 0; ii < sNumOffered; ii++) {
        if (sOffered[ii].mpPhrase == p_phrase) weight += sOffered[ii].mWeight;
    }
    return weight;
}

void announcer_add_choice(float weight, const AnnouncerPhrase* p_phrase, int32_t repeat_allowance)
{
    ASSERT_OR_RETURN(p_phrase != NULL);
    if (sNumChoices >= ANNOUNCER_MAX_CHOICES) {
        debug_warning("announcer.cpp", __LINE__, "announcer has too many calls to choose from\n");
        return;
    }
    int32_t repeats = 0;
    for (int ii = 0; ii < sHistoryCount; ii++) repeats += sHistory[ii] == p_phrase ? 1 : 0;
    if (repeats > 0) {
        if (repeat_allowance < 2) {
            weight = weight / (float)(repeats + 2);
        } else {
            int32_t half = repeat_allowance / 2;
            if (repeats >= half) weight = weight / (float)(repeats - half + 2);
        }
    }
    sChoices[sNumChoices].mpPhrase = p_phrase;
    sChoices[sNumChoices].mWeight = weight;
    sNumChoices++;
    sWeightSum += weight;
}

static float announcer_lerp(float a, float b, float t) { return a + (b - a) * t; }

float announcer_speaking_factor(float silence_weight)
{
    if (announcer_clip_is_playing()) return 2.0f * silence_weight;
    int64_t since = (int64_t)(announcer_now_usec() - announcer_last_speech_usec());
    float seconds = (float)since / 1.0e6f;
    if (seconds > 10.0f) return 0.5f * silence_weight;
    if (seconds <= 5.0f) {
        if (seconds < 0.0f) seconds = 0.0f;
        return silence_weight * announcer_lerp(1.0f, 2.0f, (5.0f - seconds) / 5.0f);
    }
    return silence_weight * announcer_lerp(1.0f, 0.5f, (seconds - 5.0f) / 5.0f);
}

bool announcer_choose(const AnnouncerGame* p_game, const ROUND* p_round, float silence_weight)
{
    ASSERT_TEXT(p_round != NULL, "p_round != NULL");
    sNumOffered = sNumChoices;
    for (int ii = 0; ii < sNumChoices; ii++) sOffered[ii] = sChoices[ii];
    if (p_round == nullptr || !(sWeightSum > 0.0f)) {
        announcer_clear_choices();
        return false;
    }
    float factor = announcer_speaking_factor(silence_weight);
    if (!(announcer_frand() * factor < sWeightSum)) {
        announcer_clear_choices();
        return false;
    }
    float target = announcer_frand() * sWeightSum;
    int chosen = sNumChoices - 1;
    float running = 0.0f;
    for (int ii = 0; ii < sNumChoices; ii++) {
        running += sChoices[ii].mWeight;
        if (running >= target && sChoices[ii].mWeight > 0.0f) {
            chosen = ii;
            break;
        }
    }
    const AnnouncerPhrase* p_phrase = sChoices[chosen].mpPhrase;
    announcer_clear_choices();
    announcer_phrase_say(p_phrase, p_game, p_round);
    sHistory[sHistoryNext] = p_phrase;
    sHistoryNext = (sHistoryNext + 1) % ANNOUNCER_HISTORY_SIZE;
    if (sHistoryCount < ANNOUNCER_HISTORY_SIZE) sHistoryCount++;
    return true;
}
