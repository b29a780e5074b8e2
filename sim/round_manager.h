// The round manager: up to eight throws on one table state that carries over
// from throw to throw. It puts a puck in the hand, moves it, throws it,
// steps the shot and tells when it is over; at the end of every shot it
// writes the state to "./var/shots/temp/shot%d.og" and reads it back, so the
// next shot starts from the same rounded numbers. It also keeps per-shot
// event records for the announcer.
#pragma once

#include <cstdint>

#include "foundation/vec4.h"
#include "sim/shot_simulator.h"
#include "sim/sim_state.h"

enum { SHOT_EVENTS_MAX_RECORDS = 6 };

// Throws refused as absurd: speeds above this (m/s).
#define ROUND_MAX_THROW_SPEED (10.0f)

struct SHOT_COLLISION {
    int32_t mDerId;
    int32_t mDeeId;
    float   mMagnitude;
    Vec4    mNormal;       // from the dee's next centre towards the der's
};

struct SHOT_EVENTS {
    int32_t mNumCollisions;                     // table collisions during the shot
    int32_t mNumRecords;                        // records stored (at most 6)
    SHOT_COLLISION mCollisions[SHOT_EVENTS_MAX_RECORDS];
    int32_t mOpponentBefore;                    // opponent's pucks resting on the table
    int32_t mOpponentAfter;
    int32_t mThrowerBefore;                     // thrower's pucks resting on the table
    int32_t mThrowerAfter;
};

struct ROUND {
    uint8_t mbScored;                           // play mode: added to the game's totals
    uint8_t mbShotFinished;                     // ended, saved and reloaded
    int32_t mRulePoints;                        // play mode: after the latest evaluated shot
    int32_t mFineScore;                         // play mode: rule points x 700 + style
    int32_t mThrowRulePoints[MAX_NUM_PUCKS];    // play mode: after each throw
    SHOT_SIMULATOR mShotSim;
    int32_t mPucksThrown;                       // 0-8
    int32_t mTeamOnTurn;                        // set by the play mode before each throw
    SHOT_EVENTS mShotEvents[MAX_NUM_PUCKS];     // one per throw
    uint8_t mbTie;                              // play mode: previous round ended without points
};

// The file of the state after throw n (1-8).
#define ROUND_SHOT_FILE_FORMAT "./var/shots/temp/shot%d.og"

// Counts one round off the credit, clears everything but the tie flag,
// TEAM_LEFT on turn, the simulator initialised for the rules.
void round_init(int rules, ROUND* p_round);
// Removes dead pucks and puts a new puck in the hand at the position.
// False (nothing done) when eight pucks were thrown or every slot is used.
bool round_setup_puck(int rules, ROUND* p_round, const Vec4* p_pos, int team);
void round_move_held_puck(ROUND* p_round, const Vec4* p_pos);
// A throw's velocity: finite, at most ROUND_MAX_THROW_SPEED, in the table's
// plane (no vertical part) and up the table (a positive z part); a zero
// velocity (the puck let go where it is held) is taken too.
bool round_throw_velocity_is_valid(const Vec4* p_vel);
// Throws the held puck. False (nothing done) after eight throws, with no
// puck set up, or for a position off the table or a velocity that
// round_throw_velocity_is_valid refuses.
bool round_throw_puck(ROUND* p_round, const Vec4* p_pos, const Vec4* p_vel, int team);
// One step; when the table pucks rest, the end state is saved and (only when
// the save succeeded) reloaded. Returns mbShotFinished.
bool round_update(int rules, ROUND* p_round, float dt, const SHOT_SHAPE_PARAMS* p_shape,
                  const SIM_CALLBACKS* p_callbacks);

void shot_events_count_before(SHOT_EVENTS* p_events, const SIM_STATE* p_state, int team);
void shot_events_count_after(SHOT_EVENTS* p_events, const SIM_STATE* p_state, int team);

// Parks every puck on the table that scores nothing (or, under Bumper rules,
// has not bounced) behind the near end as a foul.
void sim_state_remove_dead_pucks(int rules, SIM_STATE* p_state);
