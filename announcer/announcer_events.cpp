// The event calls of practice and versus play: which situation phrases fit
// each moment, with their weights, and the calls that speak directly.
#include "announcer/announcer_events.h"

#include <cmath>
#include <cstring>

#include "announcer/announcer.h"
#include "announcer/announcer_calls.h"
#include "announcer/announcer_choice.h"
#include "announcer/announcer_phrases.h"
#include "announcer/announcer_situations.h"
#include "devices/sound.h"
#include "foundation/debug.h"
#include "sim/ai_shot.h"
#include "sim/round_manager.h"
#include "sim/scoring.h"
#include "sim/sim_motion.h"

// Once-per-shot marks, cleared by the pre-shot events.
static bool sbSetupSpoke;
static bool sbCameraCallMade;
static bool sbLaunchCallMade;
static bool sbShotResultMade;
static bool sbRoundResultMade;
static uint32_t sLastCameraChoice = 2;

static const float INCH = 0.0254f;

static int announcer_sign(int side) { return side == TEAM_RIGHT ? -1 : 1; }

static const SIM_STATE* announcer_current_state(const ROUND* p_round) { return &p_round->mShotSim.mCurrentState; }

// The newest puck in use of a state (the thrown or held puck), or null.
static const SIM_PUCK* announcer_newest_puck(const SIM_STATE* p_state)
{
    int index = sim_state_last_puck_index(p_state);
    return index >= 0 ? &p_state->Puck[index] : nullptr;
}

static bool announcer_puck_in_gutter_untouched(const SIM_STATE* p_state, int index)
{
    if (index < 0 || index >= sim_state_num_pucks(p_state)) return false;
    const SIM_PUCK* p_puck = &p_state->Puck[index];
    return p_puck->mbInChannel && p_puck->bGutter && !p_puck->bHadCollision;
}

// The chooser, the pause, and the cleared candidates: the end of most calls.
static bool announcer_finish(const AnnouncerGame* p_game, const ROUND* p_round, float silence, bool b_pause)
{
    bool b_spoke = announcer_choose(p_game, p_round, silence);
    announcer_clear_choices();
    if (b_pause) announcer_queue_pause(ANNOUNCER_EVENT_PAUSE);
    return b_spoke;
}

static void announcer_clear_shot_marks(void)
{
    sbCameraCallMade = false;
    sbLaunchCallMade = false;
    sbShotResultMade = false;
    sbRoundResultMade = false;
}

// ---- round openings ----

void announcer_game_intro(const AnnouncerGame* p_game)
{
    ASSERT_OR_RETURN(p_game != NULL);
    if (p_game->mpRound == nullptr) return;
    announcer_clear_choices();
    announcer_add_choice(2.0f, &announcer_point_game, 0);
    int opponent = announcer_side_opponent(p_game, TEAM_RIGHT);
    if (opponent == 0 || opponent == 3 || opponent == 5 || opponent == 7) {
        announcer_add_choice(0.5f, &announcer_opponent_rating, 0);
    }
    announcer_finish(p_game, p_game->mpRound, 0.0f, true);
}

void announcer_round_intro(const AnnouncerGame* p_game)
{
    ASSERT_OR_RETURN(p_game != NULL);
    if (p_game->mpRound == nullptr) return;
    announcer_clear_choices();
    const int32_t* p_totals = p_game->mTeamTotals;
    if (p_totals[0] >= p_game->mGoal - 2 || p_totals[1] >= p_game->mGoal - 2) {
        announcer_add_choice(1.0f, &announcer_final_round, 0);
    }
    if (p_game->mRoundsPlayed > 2 && p_totals[0] == p_totals[1]) {
        announcer_add_choice(1.0f, &announcer_anybodys_game, 0);
    }
    if (p_game->mRoundsPlayed < 16) announcer_add_choice(0.5f, &announcer_round_number, 0);
    announcer_finish(p_game, p_game->mpRound, 0.0f, true);
}

// ---- before the shot ----

// The table facts shared by both set-up calls.
static void announcer_offer_table_facts(const ROUND* p_round, int32_t margin, bool b_versus)
{
    const SIM_STATE* p_state = announcer_current_state(p_round);
    int32_t throws = p_round->mPucksThrown;
    int on_table = sim_state_count_pucks_on_table(p_state);
    if (on_table == 0 && throws > 0) announcer_add_choice(1.0f, &announcer_empty_table, 0);
    if (on_table >= 6) announcer_add_choice(1.0f, &announcer_cluttered_table, 0);
    if (on_table < 2 && throws > 0 && (!b_versus || margin >= -1)) {
        announcer_add_choice(0.5f, &announcer_lots_of_space, 0);
    }
}

void announcer_shot_setup(const AnnouncerGame* p_game)
{
    ASSERT_OR_RETURN(p_game != NULL);
    if (p_game->mpRound == nullptr) return;
    const ROUND* p_round = p_game->mpRound;
    const SIM_STATE* p_state = announcer_current_state(p_round);
    const int rules = p_game->mTableType;
    const int shooter = announcer_shooter(p_round);
    const int other = 1 - shooter;
    const int32_t throws = p_round->mPucksThrown;
    g_announcer_situation.mTableType = rules;
    announcer_clear_choices();

    int32_t margin = rules == RULES_BUMPER ? p_state->mTeamPoints[shooter] - p_state->mTeamPoints[other]
                                           : p_round->mRulePoints * announcer_sign(shooter);
    AI_BOARD board;
    ai_analyze_board(rules, &board, p_state, shooter);
    const SIM_PUCK* p_attack = board.mpAttackTarget;
    const SIM_PUCK* p_defend = board.mpDefendTarget;
    float attack_weight = board.mWeights[AI_ACTION_ATTACK];
    float defend_weight = board.mWeights[AI_ACTION_DEFEND];

    bool b_attack_works = false;
    if (margin < -1) {
        float weight = 2.0f * attack_weight / 3.9f;
        if (weight > 0.0f && p_attack != nullptr && p_attack->mScoringPoints > 1) {
            const AI_PARAMS* p_params = &ai_data_get(ai_data_get_count() - 1)->mParams;
            for (int tt = 0; tt < 4 && !b_attack_works; tt++) {
                AI_SHOT shot = {};
                if (!ai_generate_attack_shot(rules, 0, &shot, p_params, &board, &p_state->Table,
                                             ai_start_type_for_try(tt))) {
                    continue;
                }
                Vec4 target = p_attack->Pose.mPos;
                if (ai_test_shot(rules, &shot, 0.25f, p_state, shooter, &target)) {
                    announcer_add_choice(weight, &announcer_should_attack, 0);
                    b_attack_works = true;
                }
            }
        }
        if (p_attack != nullptr) {
            int32_t points = p_attack->mScoringPoints;
            if (points < 3 && rules >= RULES_PYRAMID && rules <= RULES_BEGINNER &&
                ((throws & 1) != 0 || !b_attack_works)) {
                announcer_add_choice(0.5f, &announcer_go_for_distance, 0);
            }
            bool b_hanger_next = (points == 3 && (rules == RULES_PROFESSIONAL || rules == RULES_BEGINNER)) ||
                                 ((points == 3 || points == 4) && rules == RULES_PYRAMID);
            if (b_hanger_next && !b_attack_works) announcer_add_choice(1.0f, &announcer_try_for_hanger, 0);
        }
    }
    if (margin > 1 && p_defend != nullptr && p_defend->mScoringPoints > 1 && 2.0f * defend_weight > 0.0f) {
        announcer_add_choice(2.0f * defend_weight, &announcer_should_defend, 0);
    }
    if (throws == 0 && p_round->mbTie) announcer_add_choice(2.0f, &announcer_shoots_first, 0);
    if (throws >= 6) {
        if (margin < -4) announcer_add_choice(2.0f, &announcer_needs_to_throw, 0);
        if (margin < -2) announcer_add_choice(1.0f, &announcer_in_a_tight_spot, 0);
    }
    if (throws == 7) {
        int32_t needed = p_game->mGoal - p_game->mTeamTotals[shooter];
        if (margin >= 0) needed -= margin;
        if (p_attack != nullptr && needed > 0 && needed <= p_attack->mPoints) needed = p_attack->mPoints;
        if (needed >= 1 && needed <= 4) {
            g_announcer_situation.mNeedsToWinNumber = needed;
            announcer_add_choice(2.0f, &announcer_needs_to_win, 0);
        }
        if (margin < 0 && p_attack != nullptr && p_attack->mScoringPoints < 4) {
            g_announcer_situation.mNeedsNumber = p_attack->mScoringPoints + 1;
            announcer_add_choice(1.0f, &announcer_needs_a, 0);
        }
        announcer_add_choice(0.5f, &announcer_has_the_hammer, 0);
    }
    if ((throws == 2 || throws == 3) && margin > 0) announcer_add_choice(1.0f, &announcer_early_lead, 0);
    if (throws == 0) {
        announcer_add_choice(0.5f, &announcer_needs_great_first, 0);
        if (p_game->mTeamTotals[other] >= p_game->mTeamTotals[shooter] + 2) {
            announcer_add_choice(1.0f, &announcer_needs_great_first_2, 0);
        }
        if (p_game->mTeamTotals[shooter] >= p_game->mTeamTotals[other] + 2) {
            announcer_add_choice(1.0f, &announcer_looking_confident, 0);
        }
    }
    int held = sim_state_last_puck_index(p_state);
    if (sim_state_num_pucks(p_state) > 2 && announcer_puck_in_gutter_untouched(p_state, held - 2)) {
        announcer_add_choice(1.0f, &announcer_cant_keep_it_on, 0);
    }
    if (margin > 0) announcer_add_choice(0.5f, &announcer_has_the_lead, 0);
    announcer_offer_table_facts(p_round, margin, true);
    announcer_add_choice(0.25f, &announcer_is_lining_up_shot, 0);
    sbSetupSpoke = announcer_finish(p_game, p_round, 2.0f, true);
    announcer_clear_shot_marks();
}

void announcer_shot_setup_solo(const ROUND* p_round)
{
    ASSERT_OR_RETURN(p_round != NULL);
    const SIM_STATE* p_state = announcer_current_state(p_round);
    g_announcer_situation.mTableType = p_state->Table.Rules;
    announcer_clear_choices();
    if (p_round->mPucksThrown == 0) announcer_add_choice(0.5f, &announcer_great_first_solo, 0);
    announcer_offer_table_facts(p_round, 0, false);
    int held = sim_state_last_puck_index(p_state);
    if (sim_state_num_pucks(p_state) > 1 && announcer_puck_in_gutter_untouched(p_state, held - 1)) {
        announcer_add_choice(1.0f, &announcer_keep_it_on, 0);
    }
    announcer_add_choice(0.25f, &announcer_is_lining_up_shot, 0);
    sbSetupSpoke = announcer_finish(nullptr, p_round, 2.0f, true);
    announcer_clear_shot_marks();
}

void announcer_trigger_camera(const ROUND* p_round)
{
    ASSERT_OR_RETURN(p_round != NULL);
    if (sbCameraCallMade || sbSetupSpoke) return;
    sbCameraCallMade = true;
    announcer_color_or_player(announcer_team_color(announcer_shooter(p_round)));
    uint32_t choice = announcer_rand_mod(2);
    if (choice == sLastCameraChoice) choice = 1 - choice;
    sLastCameraChoice = choice;
    switch (choice) {
    case 0: announcer_queue_clip(ANNO("isusingboard")); break;
    case 1: announcer_queue_clip(ANNO("issurveying")); break;
    default: debug_printf("announcer_trigger_camera: choice: %d\n", (int)choice); break;
    }
}

// ---- the launch ----

// The side call of a puck whose velocity runs along the table.
static void announcer_offer_side_call(const SIM_PUCK* p_puck, const SIM_TABLE* p_table)
{
    const Vec4* p_vel = &p_puck->Vel;
    float length = sqrtf(p_vel->mX * p_vel->mX + p_vel->mY * p_vel->mY + p_vel->mZ * p_vel->mZ);
    if (!(p_vel->mZ > 0.99f * length) || length <= 0.0f) return;
    float x = p_puck->Pose.mPos.mX;
    if (x > p_table->Width / 3.0f) announcer_add_choice(0.5f, &announcer_shoots_left, 0);
    if (fabsf(x) < p_table->Width / 12.0f) announcer_add_choice(0.5f, &announcer_shoots_center, 0);
    if (x < -p_table->Width / 3.0f) announcer_add_choice(0.5f, &announcer_shoots_right, 0);
}

// The thrown puck of the shot's initial state (its launch), or null.
static const SIM_PUCK* announcer_launched_puck(const ROUND* p_round)
{
    return announcer_newest_puck(&p_round->mShotSim.mInitialState);
}

static Vec4 announcer_predicted_rest(const ROUND* p_round)
{
    Vec4 rest = {};
    const SIM_PUCK* p_launched = announcer_launched_puck(p_round);
    if (p_launched != nullptr) {
        sim_puck_predict_rest_position(&rest, p_launched, &p_round->mShotSim.mInitialState.Table);
    }
    return rest;
}

void announcer_puck_launched(const AnnouncerGame* p_game)
{
    ASSERT_OR_RETURN(p_game != NULL);
    if (p_game->mpRound == nullptr || sbLaunchCallMade) return;
    const ROUND* p_round = p_game->mpRound;
    const SIM_STATE* p_state = &p_round->mShotSim.mInitialState;
    const SIM_PUCK* p_thrown = announcer_newest_puck(announcer_current_state(p_round));
    if (p_thrown == nullptr) return;
    const SIM_TABLE* p_table = &p_state->Table;
    const int rules = p_game->mTableType;
    const int shooter = announcer_shooter(p_round);
    const float radius = p_thrown->Radius;
    announcer_clear_choices();
    announcer_add_choice(0.25f, &announcer_launched_a_puck, 6);

    const SIM_PUCK* p_launched = announcer_launched_puck(p_round);
    Vec4 start = p_launched != nullptr ? p_launched->Pose.mPos : p_thrown->Pose.mPos;
    Vec4 rest = announcer_predicted_rest(p_round);
    const float px = rest.mX, pz = rest.mZ;
    AI_BOARD board;
    ai_analyze_board(rules, &board, p_state, shooter);
    const SIM_PUCK* p_target = board.mpAttackTarget;
    AI_SHOT shot = {start, rest};
    bool b_attack = false, b_clear = false;
    if (p_target != nullptr && pz > p_table->MaxZ + 0.12f) {
        Vec4 target = p_target->Pose.mPos;
        b_attack = ai_test_shot(rules, &shot, 0.5f, p_state, shooter, &target);
    } else {
        b_clear = ai_test_shot(rules, &shot, 0.5f, p_state, shooter, nullptr);
    }
    bool b_wide_clear = ai_test_shot(rules, &shot, 0.0f, p_state, shooter, nullptr);
    float aim = p_target != nullptr ? p_target->Pose.mPos.mZ : p_table->MinZ + 1.8288f + radius;
    const float edge = 0.0508f;
    if (px < p_table->MinX + edge || px > p_table->MaxX - edge) {
        if (pz >= p_table->MaxZ) {
            bool b_corner = px - p_table->MinX <= pz - p_table->MaxZ && p_table->MaxX - px <= pz - p_table->MaxZ;
            if (!b_corner) b_clear = b_attack = false;
        } else if (px < p_table->MinX - edge || px > p_table->MaxX + edge) {
            b_clear = b_attack = false;
        }
    }
    if (pz > p_table->MaxZ + edge) b_clear = false;
    if (b_clear && pz > aim - edge && pz - radius > p_table->MaxZ - 0.3048f - edge && rules != RULES_LUCKY13) {
        announcer_add_choice(1.0f, &announcer_heading_high, 0);
        if (pz > p_table->MaxZ - edge) announcer_add_choice(2.0f, &announcer_trying_hanger, 0);
    }
    if (b_attack) announcer_add_choice(0.5f, &announcer_launch_attack, 0);
    if (b_clear && p_target != nullptr && p_target->Pose.mPos.mZ > p_table->MaxZ - 0.4572f &&
        p_target->mScoringPoints <= 3 && px > p_table->MinX && px < p_table->MaxX && pz < p_table->MaxZ &&
        pz > aim - 0.0762f && pz < aim + 0.0762f) {
        announcer_add_choice(2.0f, &announcer_will_it_make_it, 0);
    }
    if (b_wide_clear) announcer_offer_side_call(p_thrown, p_table);
    sbLaunchCallMade = true;
    announcer_finish(p_game, p_round, 2.0f, false);
}

void announcer_puck_launched_solo(const ROUND* p_round)
{
    ASSERT_OR_RETURN(p_round != NULL);
    if (sbLaunchCallMade) return;
    const SIM_PUCK* p_thrown = announcer_newest_puck(announcer_current_state(p_round));
    if (p_thrown == nullptr) return;
    announcer_clear_choices();
    announcer_add_choice(0.25f, &announcer_launched_a_puck, 6);
    announcer_offer_side_call(p_thrown, &announcer_current_state(p_round)->Table);
    sbLaunchCallMade = true;
    announcer_finish(nullptr, p_round, 2.0f, false);
}

// ---- the shot's result ----

static const SIM_PUCK* announcer_puck_by_id(const SIM_STATE* p_state, int32_t id)
{
    if (id < 0 || id >= sim_state_num_pucks(p_state)) return nullptr;
    return &p_state->Puck[id];
}

static bool announcer_puck_on_table(const SIM_PUCK* p_puck)
{
    return p_puck != nullptr && p_puck->State == RESTING && !p_puck->mbInChannel;
}

// A hanger: 4 on the Professional or Beginner table, above 4 on the
// Pyramid table, above 5 points on the Bumper table.
static bool announcer_puck_is_hanger(int rules, const SIM_PUCK* p_puck)
{
    switch (rules) {
    case RULES_PROFESSIONAL:
    case RULES_BEGINNER: return p_puck->mScoringPoints == 4;
    case RULES_PYRAMID: return p_puck->mScoringPoints > 4;
    case RULES_BUMPER: return p_puck->mPoints > 5;
    default: return false;
    }
}

struct AnnouncerShotFacts {
    const ROUND* mpRound;
    const SIM_STATE* mpBefore;
    const SIM_STATE* mpAfter;
    const SIM_PUCK* mpThrown;
    int32_t mThrownIndex;
    const SHOT_EVENTS* mpEvents;
    int rules;
    int shooter;
    int32_t throws;
    int32_t value;
    float px, pz;
    bool bMoved;
    bool bVersus;
    AI_BOARD before, after;
};

// A collision of the shot changed the points of a puck other than the thrown one.
static bool announcer_shot_moved_others(const AnnouncerShotFacts* p_facts)
{
    const SHOT_EVENTS* p_events = p_facts->mpEvents;
    if (p_events->mNumCollisions <= 0 || p_events->mNumCollisions != p_events->mNumRecords) return false;
    int count = p_events->mNumRecords < SHOT_EVENTS_MAX_RECORDS ? p_events->mNumRecords : SHOT_EVENTS_MAX_RECORDS;
    for (int cc = 0; cc < count; cc++) {
        const int32_t ids[2] = {p_events->mCollisions[cc].mDerId, p_events->mCollisions[cc].mDeeId};
        for (int32_t id : ids) {
            if (id == p_facts->mThrownIndex) continue;
            const SIM_PUCK* p_old = announcer_puck_by_id(p_facts->mpBefore, id);
            const SIM_PUCK* p_new = announcer_puck_by_id(p_facts->mpAfter, id);
            if (p_old != nullptr && p_new != nullptr && p_old->mPoints != p_new->mPoints) return true;
        }
    }
    return false;
}

static void announcer_offer_off_table(const AnnouncerShotFacts* p_facts)
{
    const SIM_PUCK* p_thrown = p_facts->mpThrown;
    const SIM_TABLE* p_table = &p_facts->mpAfter->Table;
    const int32_t n = p_facts->mpEvents->mNumCollisions;
    if (p_facts->bMoved) return;
    if (p_thrown->bGutter) {
        if (n == 0) {
            int32_t need = p_facts->bVersus ? 2 : 1;
            int32_t previous = p_facts->throws - (p_facts->bVersus ? 3 : 2);
            if (p_facts->throws > need && announcer_puck_in_gutter_untouched(p_facts->mpAfter, previous)) {
                announcer_add_choice(2.0f, &announcer_cant_keep_it_on, 0);
            }
        }
        announcer_add_choice(1.0f, &announcer_thrown_gutter, 4);
        if (p_facts->bVersus && announcer_sign(p_facts->shooter) * p_facts->mpRound->mRulePoints < -1) {
            announcer_add_choice(1.0f, &announcer_bad_time_for_gutter, 0);
        }
        return;
    }
    const float px = p_facts->px, pz = p_facts->pz;
    if (pz <= p_table->MaxZ) return;
    bool b_thought = p_facts->bVersus ? p_facts->rules != RULES_LUCKY13
                                      : announcer_puck_is_hanger(p_facts->rules, p_thrown);
    if (pz < p_table->MaxZ + 0.02f && b_thought) announcer_add_choice(2.0f, &announcer_thought_it_was, 0);
    if (pz < p_table->MaxZ + 0.06f) {
        announcer_add_choice(1.0f, &announcer_scorcher, 0);
        return;
    }
    const SIM_PUCK* p_target = p_facts->before.mpAttackTarget;
    if (p_facts->bVersus && p_target != nullptr && pz > p_table->MaxZ + 0.3048f) {
        float ax = p_target->Pose.mPos.mX;
        float radius = p_thrown->Radius;
        if (px > ax && px < ax + 6.0f * radius) {
            announcer_add_choice(0.5f, &announcer_missed_left, 0);
        } else if (px < ax - 6.0f * radius) {
            announcer_add_choice(0.5f, &announcer_missed_right, 0);
        }
        return;
    }
    announcer_add_choice(0.5f, &announcer_thrown_long, 3);
}

static void announcer_offer_placement(const AnnouncerShotFacts* p_facts)
{
    const SIM_PUCK* p_thrown = p_facts->mpThrown;
    const SIM_TABLE* p_table = &p_facts->mpAfter->Table;
    const int rules = p_facts->rules;
    const float x = p_thrown->Pose.mPos.mX, z = p_thrown->Pose.mPos.mZ, radius = p_thrown->Radius;
    const int32_t n = p_facts->mpEvents->mNumCollisions;
    if ((p_facts->value >= 700 || !p_facts->bVersus) && p_thrown->mScoringPoints > 0) {
        if (p_facts->value >= 700 && announcer_puck_is_hanger(rules, p_thrown)) {
            announcer_add_choice(2.0f, &announcer_thrown_hanger, 0);
        }
        announcer_add_choice(0.5f, &announcer_thrown_number, 0);
    }
    const SIM_PUCK* p_before_target = p_facts->before.mpAttackTarget;
    const SIM_PUCK* p_after_target = p_facts->after.mpAttackTarget;
    bool b_targets = p_facts->bVersus && p_before_target != nullptr && p_after_target != nullptr &&
                     p_before_target->mPoints == p_after_target->mPoints;
    if (b_targets && p_thrown->mScoringPoints > 0) {
        float ax = p_after_target->Pose.mPos.mX, az = p_after_target->Pose.mPos.mZ;
        if (az < z) {
            if (z < az + INCH) announcer_add_choice(1.0f, &announcer_puck_ahead, 0);
            if (n == 0 && z < az + radius && fabsf(x - ax) < 2.0f * radius + INCH) {
                announcer_add_choice(2.0f, &announcer_snuck, 0);
            }
        }
    }
    if (p_thrown->mPoints == 1) {
        bool b_almost = ((rules == RULES_PYRAMID || rules == RULES_PROFESSIONAL || rules == RULES_BEGINNER) && z < -1.12f) ||
                        (rules == RULES_BUMPER && z < -0.95f) || (rules == RULES_LUCKY13 && z < 1.15f);
        if (b_almost) announcer_add_choice(1.0f, &announcer_almost_foul, 0);
        if (fabsf(z - (p_table->MaxZ - 0.3048f)) < 0.75f * radius) announcer_add_choice(1.0f, &announcer_on_two_line, 0);
    } else if (p_thrown->mPoints == 2) {
        if (fabsf(z - (p_table->MaxZ - 0.1524f)) < 0.75f * radius) {
            announcer_add_choice(1.0f, &announcer_on_three_line, 0);
        }
    }
    if (rules != RULES_BUMPER && (x < p_table->MinX + radius / 2.0f || x > p_table->MaxX - radius / 2.0f)) {
        announcer_add_choice(1.0f, &announcer_stayed_on, 0);
    }
    // Guarding.
    const SIM_PUCK* p_defend = p_facts->before.mpDefendTarget;
    if (p_facts->bVersus && p_defend != nullptr && z < p_defend->Pose.mPos.mZ && p_thrown->mScoringPoints > 0) {
        float dz = p_defend->Pose.mPos.mZ, dx = p_defend->Pose.mPos.mX;
        if (z > dz - 0.9144f && fabsf(x - dx) < radius) announcer_add_choice(1.0f, &announcer_nice_block, 0);
        if (z < dz - 3.048f && fabsf(x - dx) < 1.5f * radius) announcer_add_choice(1.0f, &announcer_supposed_block, 0);
    }
}

static void announcer_offer_collisions(const AnnouncerShotFacts* p_facts)
{
    const SHOT_EVENTS* p_events = p_facts->mpEvents;
    const SIM_TABLE* p_table = &p_facts->mpAfter->Table;
    const int32_t n = p_events->mNumCollisions;
    const bool b_versus = p_facts->bVersus;
    if (n > 1 && b_versus && p_facts->value > 2500) announcer_add_choice(2.0f, &announcer_skill_or_luck, 0);
    if (n > 2) announcer_add_choice(1.0f, &announcer_lot_of_brasko, 0);
    if (n > 3) announcer_add_choice(b_versus ? 1.0f : 2.0f, &announcer_lot_of_brasko_2, 0);
    if (n != 1 || p_events->mNumRecords < 1) return;
    const SHOT_COLLISION* p_hit = &p_events->mCollisions[0];
    int32_t other = p_hit->mDerId == p_facts->mThrownIndex ? p_hit->mDeeId : p_hit->mDerId;
    if (p_hit->mDerId != p_facts->mThrownIndex && p_hit->mDeeId != p_facts->mThrownIndex) {
        debug_printf(b_versus ? "logged %d hot %d, threw %d\n" : "logged %d hit %d, threw %d\n", (int)p_hit->mDerId,
                     (int)p_hit->mDeeId, (int)p_facts->mThrownIndex);
        other = 0;
    }
    const SIM_PUCK* p_old = announcer_puck_by_id(p_facts->mpBefore, other);
    const SIM_PUCK* p_new = announcer_puck_by_id(p_facts->mpAfter, other);
    if (p_old == nullptr || p_new == nullptr) return;
    const bool b_own = p_new->Team == p_facts->shooter;
    const bool b_on = announcer_puck_on_table(p_new);
    if (b_versus) {
        if (b_on && p_new->mScoringPoints > p_old->mScoringPoints) {
            announcer_add_choice(1.0f, b_own ? &announcer_nice_tap : &announcer_tough_luck_tap, 0);
        }
        if (!b_on) {
            if (p_old->mScoringPoints > 0) {
                if (b_own) {
                    announcer_add_choice(1.0f, &announcer_what_kind_of_shot, 0);
                } else if (p_old->Pose.mPos.mZ > p_table->MaxZ - 0.4572f) {
                    announcer_add_choice(0.5f, &announcer_knocked_off_opponent, 5);
                }
            }
            if (p_old->mPoints == 1 && !b_own) announcer_add_choice(0.5f, &announcer_knocked_off_small, 0);
            const int32_t t = p_facts->throws;
            if (t > 3) {
                const SHOT_EVENTS* p_e1 = &p_facts->mpRound->mShotEvents[t - 2];
                const SHOT_EVENTS* p_e2 = &p_facts->mpRound->mShotEvents[t - 3];
                if (p_e1->mOpponentAfter < p_e1->mOpponentBefore && p_e2->mOpponentAfter < p_e2->mOpponentBefore) {
                    announcer_add_choice(2.0f, &announcer_king_of_the_table, 0);
                }
            }
        }
        if (p_facts->mpThrown->mScoringPoints > 0) {
            const Vec4* p_normal = &p_hit->mNormal;
            float magnitude = p_hit->mMagnitude;
            if (fabsf(p_normal->mZ) >= 0.99f && magnitude >= 0.55f) {
                announcer_add_choice(0.5f, &announcer_direct_hit, 0);
            } else if (fabsf(p_normal->mZ) < 0.33f && magnitude >= 0.1f) {
                announcer_add_choice(0.5f, &announcer_glancer, 0);
            }
        }
    } else if (b_own) {
        bool b_rose = p_new->mScoringPoints > p_old->mScoringPoints;
        if (b_rose && (b_on || p_old->mScoringPoints <= 0)) announcer_add_choice(1.0f, &announcer_nice_tap, 0);
        if (p_old->mScoringPoints > 0 && !b_on) announcer_add_choice(1.0f, &announcer_what_kind_of_shot, 0);
    }
}

static void announcer_offer_value(const AnnouncerShotFacts* p_facts, int on_before, int on_after)
{
    const SIM_PUCK* p_thrown = p_facts->mpThrown;
    const SIM_TABLE* p_table = &p_facts->mpAfter->Table;
    const int32_t v = p_facts->value;
    const bool b_bumper = p_facts->rules == RULES_BUMPER;
    const int32_t points = p_thrown->mPoints;
    if (p_facts->pz > p_table->MaxZ + p_table->Length) announcer_add_choice(1.0f, &announcer_rocket_shot, 0);
    if (on_before > 1 && on_after == 0) announcer_add_choice(2.0f, &announcer_cleared_table, 0);
    if (on_after - on_before < -1) announcer_add_choice(2.0f, &announcer_crazy_shot, 0);
    if (v > 1999 || (b_bumper && v >= 0 && points > 1)) announcer_add_choice(1.0f, &announcer_great_shot, 4);
    if (v > 3999 || (b_bumper && v >= 0 && points > 2)) announcer_add_choice(2.0f, &announcer_wow_great_shot, 4);
    if (v > 5999 || (b_bumper && v >= 0 && points > 3)) announcer_add_choice(2.0f, &announcer_incredible_shot, 3);
    if (p_facts->bVersus) {
        bool b_nice_try = b_bumper ? points == 0 && v <= 0 : v >= -749 && v <= 250;
        if (b_nice_try) announcer_add_choice(0.5f, &announcer_nice_try, 0);
    }
    if (v > -1250 && v < -250) announcer_add_choice(0.5f, &announcer_poor_shot, 3);
    if (v < -999) announcer_add_choice(1.0f, &announcer_mistake, 4);
    if (p_facts->bVersus && points > 0 && v < 700 && !b_bumper) announcer_add_choice(0.5f, &announcer_didnt_help, 0);
}

// The crowd's reaction to the shooter's gain in style and the shot's value.
static void announcer_crowd_reaction(const AnnouncerShotFacts* p_facts)
{
    SIM_STATE before = *p_facts->mpBefore;
    SIM_STATE after = *p_facts->mpAfter;
    sim_state_compute_score(p_facts->rules, &before);
    sim_state_compute_score(p_facts->rules, &after);
    const int shooter = p_facts->shooter;
    int32_t gain = after.mStyle[shooter] - before.mStyle[shooter];
    int32_t v = p_facts->value;
    int sound = -1;
    if (gain >= 2101 && v >= 3501) {
        sound = ANNOUNCER_CROWD_WOW_BIG;
    } else if (gain >= 1401 && v >= 2101) {
        sound = ANNOUNCER_CROWD_OH_BIG;
    } else if (gain >= 876 && v >= 701) {
        sound = ANNOUNCER_CROWD_WOW;
    } else if (gain >= 331 && v >= 701) {
        sound = ANNOUNCER_CROWD_OH;
    } else {
        const SIM_PUCK* p_thrown = p_facts->mpThrown;
        bool b_no_gain = announcer_sign(shooter) * (after.mScore - before.mScore) <= 0;
        bool b_near_miss = p_thrown->mbInChannel && !p_thrown->bGutter && p_facts->pz < after.Table.MaxZ + INCH;
        if (b_no_gain && b_near_miss) sound = ANNOUNCER_CROWD_SIGH;
    }
    if (sound >= 0) sound_play(sound, 0, 1.0f);
}

static void announcer_offer_shot_result(const AnnouncerGame* p_game, const ROUND* p_round, bool b_versus)
{
    AnnouncerShotFacts facts = {};
    facts.mpRound = p_round;
    facts.mpBefore = &p_round->mShotSim.mInitialState;
    facts.mpAfter = announcer_current_state(p_round);
    facts.mThrownIndex = sim_state_last_puck_index(facts.mpAfter);
    if (facts.mThrownIndex < 0) return;
    facts.mpThrown = &facts.mpAfter->Puck[facts.mThrownIndex];
    facts.throws = p_round->mPucksThrown;
    int32_t event_index = facts.throws - 1;
    if (event_index < 0 || event_index >= MAX_NUM_PUCKS) return;
    facts.mpEvents = &p_round->mShotEvents[event_index];
    facts.rules = b_versus && p_game != nullptr ? p_game->mTableType : facts.mpAfter->Table.Rules;
    facts.shooter = announcer_shooter(p_round);
    facts.value = p_round->mShotSim.mShotValue;
    facts.bVersus = b_versus;
    Vec4 rest = announcer_predicted_rest(p_round);
    facts.px = rest.mX;
    facts.pz = rest.mZ;
    if (b_versus) {
        ai_analyze_board(facts.rules, &facts.before, facts.mpBefore, facts.shooter);
        ai_analyze_board(facts.rules, &facts.after, facts.mpAfter, facts.shooter);
    }
    facts.bMoved = announcer_shot_moved_others(&facts);
    g_announcer_situation.mTableType = facts.rules;
    g_announcer_situation.mThrownZone = facts.mpThrown->mScoringPoints;
    const SIM_PUCK* p_thrown = facts.mpThrown;
    int on_before = sim_state_count_pucks_on_table(facts.mpBefore);
    int on_after = sim_state_count_pucks_on_table(facts.mpAfter);

    announcer_clear_choices();
    if (p_thrown->bFoul) {
        if (!facts.bMoved) announcer_add_choice(2.0f, &announcer_foul, 0);
        announcer_add_choice(2.0f, &announcer_puck_removed, 0);
    } else if (p_thrown->mbInChannel) {
        announcer_offer_off_table(&facts);
    } else if (!facts.bMoved) {
        announcer_offer_placement(&facts);
    }
    announcer_offer_collisions(&facts);
    bool b_on_table = !p_thrown->bFoul && !p_thrown->mbInChannel;
    if (b_versus && b_on_table && !facts.bMoved && p_thrown->mPoints > 0 && facts.rules != RULES_BUMPER) {
        const SIM_PUCK* p_b = facts.before.mpAttackTarget;
        const SIM_PUCK* p_a = facts.after.mpAttackTarget;
        bool b_unchanged = p_round->mRulePoints == facts.mpBefore->mRulePoints;
        if (b_unchanged && p_b != nullptr && p_a != nullptr && p_b->mPoints == p_a->mPoints &&
            p_thrown->Pose.mPos.mZ < p_a->Pose.mPos.mZ) {
            announcer_add_choice(0.5f, &announcer_thrown_short, 5);
            if (p_thrown->Pose.mPos.mZ > p_a->Pose.mPos.mZ - INCH) announcer_add_choice(2.0f, &announcer_so_close, 0);
        }
    }
    announcer_offer_value(&facts, on_before, on_after);
    sbShotResultMade = true;
    announcer_finish(p_game, p_round, 2.0f, true);
    announcer_crowd_reaction(&facts);
}

void announcer_shot_result(const AnnouncerGame* p_game)
{
    ASSERT_OR_RETURN(p_game != NULL);
    if (p_game->mpRound == nullptr || sbShotResultMade) return;
    announcer_offer_shot_result(p_game, p_game->mpRound, true);
}

void announcer_shot_result_solo(const ROUND* p_round)
{
    ASSERT_OR_RETURN(p_round != NULL);
    if (sbShotResultMade) return;
    announcer_offer_shot_result(nullptr, p_round, false);
}

// ---- after the round ----

void announcer_round_result(const AnnouncerGame* p_game)
{
    ASSERT_OR_RETURN(p_game != NULL);
    if (p_game->mpRound == nullptr || sbRoundResultMade) return;
    const ROUND* p_round = p_game->mpRound;
    AnnouncerSituation* p_sit = &g_announcer_situation;
    const int32_t s = p_round->mRulePoints;
    p_sit->mTableType = p_game->mTableType;
    p_sit->mScoringSide = s < 0 ? TEAM_RIGHT : TEAM_LEFT;
    p_sit->mRoundPoints = s < 0 ? -s : s;
    for (int side = 0; side < 2; side++) {
        p_sit->mOldTotals[side] = p_game->mTeamTotals[side];
        p_sit->mNewTotals[side] = p_game->mTeamTotals[side] + (side == p_sit->mScoringSide ? p_sit->mRoundPoints : 0);
    }
    announcer_clear_choices();
    int rises = 0, falls = 0;
    int32_t throws = p_round->mPucksThrown < MAX_NUM_PUCKS ? p_round->mPucksThrown : MAX_NUM_PUCKS;
    for (int tt = 1; tt < throws; tt++) {
        if (p_round->mThrowRulePoints[tt] > p_round->mThrowRulePoints[tt - 1]) rises++;
        if (p_round->mThrowRulePoints[tt] < p_round->mThrowRulePoints[tt - 1]) falls++;
    }
    if (rises > 1 && falls > 2) announcer_add_choice(1.0f, &announcer_hard_fought, 0);
    if (sim_state_count_pucks_on_table(announcer_current_state(p_round)) == MAX_NUM_PUCKS) {
        announcer_add_choice(1.0f, &announcer_big_mess, 0);
    }
    const int32_t* p_new = p_sit->mNewTotals;
    const int32_t* p_old = p_sit->mOldTotals;
    if (s == 0) {
        announcer_add_choice(1.0f, &announcer_nobody_scored, 0);
    } else if (p_new[0] == p_new[1]) {
        announcer_add_choice(1.0f, &announcer_tied_score, 0);
    }
    int old_lead = p_old[0] == p_old[1] ? -1 : (p_old[0] > p_old[1] ? 0 : 1);
    int new_lead = p_new[0] == p_new[1] ? -1 : (p_new[0] > p_new[1] ? 0 : 1);
    if (old_lead >= 0 && new_lead >= 0 && old_lead != new_lead) {
        announcer_add_choice(1.0f, &announcer_took_lead, 0);
        announcer_add_choice(1.0f, &announcer_lost_lead, 0);
    }
    bool b_won = p_new[0] >= p_game->mGoal || p_new[1] >= p_game->mGoal;
    if (!b_won && p_game->mRoundsPlayed > 10) announcer_add_choice(1.0f, &announcer_never_end, 0);
    if (s != 0) {
        if (p_game->mTableType != RULES_BUMPER) announcer_add_choice(0.5f, &announcer_table_worth_for, 0);
        announcer_add_choice(1.0f, &announcer_table_is_worth, 0);
        if (p_game->mRoundsPlayed == 0) announcer_add_choice(1.0f, &announcer_opens_game, 0);
    }
    if (p_new[0] != p_new[1]) announcer_add_choice(0.5f, &announcer_in_lead, 0);
    announcer_finish(p_game, p_round, 2.0f, true);
    sbRoundResultMade = true;
}

void announcer_table_worth_solo(const ROUND* p_round)
{
    ASSERT_OR_RETURN(p_round != NULL);
    int32_t worth = p_round->mRulePoints;
    if (worth <= 0) return;
    announcer_queue_clip(ANNO("tableisworth"));
    announcer_number_slowish(worth);
}

void announcer_match_over(const AnnouncerGame* p_game)
{
    ASSERT_OR_RETURN(p_game != NULL);
    const int32_t* p_totals = p_game->mTeamTotals;
    const int winner = p_totals[1] > p_totals[0] ? TEAM_RIGHT : TEAM_LEFT;
    const int loser = 1 - winner;
    announcer_side_subject_final(p_game, winner);
    announcer_queue_clip(ANNO("wins"));
    announcer_queue_pause(ANNOUNCER_EVENT_PAUSE);
    int loser_opponent = announcer_side_opponent(p_game, loser);
    if (loser_opponent >= 0) {
        announcer_side_subject_final(p_game, winner);
        announcer_queue_clip(ANNO("hasdefeated"));
        announcer_opponent_name(loser_opponent);
        announcer_queue_pause(ANNOUNCER_EVENT_PAUSE);
    }
    // The totals before the last round: its points taken off the side they went to.
    int32_t before[2] = {p_totals[0], p_totals[1]};
    if (p_game->mpRound != nullptr) {
        int32_t s = p_game->mpRound->mRulePoints;
        if (s > 0) before[TEAM_LEFT] -= s;
        if (s < 0) before[TEAM_RIGHT] += s;
    }
    const int32_t winner_total = p_totals[winner], loser_total = p_totals[loser];
    if (loser_total == 0) {
        announcer_queue_clip(ANNO("thatwasashutout"));
    } else if (winner_total >= 3 * loser_total) {
        announcer_queue_clip(ANNO("thatwasablowout"));
    } else if (before[0] == before[1]) {
        announcer_queue_clip(announcer_rand_mod(100) < 50 ? ANNO("whatagreatmatch") : ANNO("thatwasterrific"));
    } else if (loser_total >= p_game->mGoal - 2) {
        announcer_queue_clip(ANNO("thatwasoneclosegame"));
    }
    announcer_queue_pause(ANNOUNCER_EVENT_PAUSE);
}

void announcer_high_score(int32_t place)
{
    if (place == 0) {
        announcer_queue_clip(ANNO("thatsanewhiscore"));
    } else if (place >= 1 && place <= 9) {
        announcer_queue_clip(ANNO("thatsahiscore"));
    } else {
        switch (announcer_rand_mod(3)) {
        case 0: announcer_queue_clip(ANNO("practicemakesperfect")); break;
        case 1:
            announcer_color_or_player(announcer_team_color(TEAM_LEFT));
            announcer_queue_clip(NEWCALL("putsthismatchaway"));
            break;
        default: announcer_queue_clip(NEWCALL("thatsalotofbrasko")); break;
        }
    }
}
