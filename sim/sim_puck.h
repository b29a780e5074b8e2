// The puck record: one simulated puck with a committed half (the state at
// the start of the current step) and a tentative "next" half that a step
// computes and then commits. A plain value, copied whole.
//
// Units are metres, seconds and radians; x runs across the table, y up, z
// along the table from the near end (MinZ) to the far end (MaxZ).
#pragma once

#include <cstdint>

#include "foundation/mat4.h"
#include "foundation/vec4.h"
#include "sim/sim_table.h"
#include "sim/team.h"

struct ParserVar;

// Puck states. A state counts as moving when it is above RESTING.
typedef int32_t SIM_PUCK_STATE;
enum {
    INACTIVE  = 0,  // not in play
    RESTING   = 1,  // at rest
    SLIDING   = 2,  // sliding on a surface
    FALLING   = 3,  // tipping over an edge as a rigid body
    FREE_FALL = 4,  // in free flight under gravity
    HELD      = 5,  // in the player's hand before the throw
    SIM_PUCK_STATE_MAX = 6,
};

// Puck defaults.
#define SIM_PUCK_DEFAULT_RADIUS          (0.02923f)
#define SIM_PUCK_DEFAULT_HEIGHT          (0.0254f)
#define SIM_PUCK_DEFAULT_FRICTION_FRACT  (1.0f)

struct SIM_PUCK {
    int32_t Id;             // puck number 0-7, its slot in the state
    TEAM    Team;           // TEAM_LEFT or TEAM_RIGHT
    float   Radius;
    float   Height;         // thickness of the disc
    float   FrictionFract;  // multiplier of the table's friction
    SIM_PUCK_STATE State;
    uint8_t bMoved;         // moved during the current shot
    Mat4    Pose;           // rows Vx, Vy (the axis), Vz, Vpos (centre of the base)
    Vec4    Vel;            // velocity of the centre of mass
    Vec4    AngularVel;     // axis times rate
    Vec4    mCentre;        // Vpos + Vy * Height / 2

    SIM_PUCK_STATE mNextState;
    Mat4    mNextPose;
    Vec4    mNextVel;
    Vec4    mNextAngularVel;
    Vec4    mNextCentre;

    int32_t mPoints;        // points of the position under the rules; 0 is a foul position
    int32_t mScoringPoints; // the part of mPoints that counts against the opponent
    int32_t mStylePoints;
    float   RPM;            // spin shown on the overlay; carried, never changed
    uint8_t mbInChannel;    // left the playing surface: in the gutter or trough
    float   mStateTime;     // seconds in FREE_FALL over the puck's life (not stored)
    uint8_t bFoul;
    uint8_t bBounced;       // bounced off a side rail (Bumper)
    uint8_t bGutter;        // left the table over a side edge
    uint8_t bHadCollision;  // touched another puck on the table during the shot
    uint8_t mbEarlierShot;  // thrown before the current shot
    uint32_t mLaunchTime;   // millisecond wall clock (low 32 bits) at the launch
    float   TotalShotShapeX;
    float   TotalShotShapeY;
    uint8_t mbShotShapeStarted;
    float   mFallingTime;   // seconds spent tipping (not stored); bounds a tip that never ends
};

// Every field zero, the pose identity, Radius, Height and FrictionFract at
// their defaults (so Id, Team and State are 0).
void sim_puck_set_defaults(SIM_PUCK* p_puck);

// mCentre from Pose and mNextCentre from mNextPose: Vpos + Vy * Height / 2.
// Whoever changes a pose recomputes them.
inline void sim_puck_centre_of(Vec4* p_centre, const Mat4* p_pose, float height)
{
    const float half_h = height / 2.0f;
    p_centre->mX = p_pose->mPos.mX + p_pose->mVy.mX * half_h;
    p_centre->mY = p_pose->mPos.mY + p_pose->mVy.mY * half_h;
    p_centre->mZ = p_pose->mPos.mZ + p_pose->mVy.mZ * half_h;
    p_centre->mW = 1.0f;
}
inline void sim_puck_compute_centres(SIM_PUCK* p_puck)
{
    sim_puck_centre_of(&p_puck->mCentre, &p_puck->Pose, p_puck->Height);
    sim_puck_centre_of(&p_puck->mNextCentre, &p_puck->mNextPose, p_puck->Height);
}
inline void sim_puck_compute_next_centre(SIM_PUCK* p_puck)
{
    sim_puck_centre_of(&p_puck->mNextCentre, &p_puck->mNextPose, p_puck->Height);
}
// The next half (state, pose, velocity, angular velocity, centre) made
// equal to the committed half.
inline void sim_puck_copy_to_next(SIM_PUCK* p_puck)
{
    p_puck->mNextState = p_puck->State;
    p_puck->mNextPose = p_puck->Pose;
    p_puck->mNextVel = p_puck->Vel;
    p_puck->mNextAngularVel = p_puck->AngularVel;
    p_puck->mNextCentre = p_puck->mCentre;
}

// True when the state is above RESTING.
inline bool sim_puck_state_is_moving(int state) { return state > RESTING; }

// The state word ("INACTIVE" ... "HELD"); "" outside the enumeration.
const char* sim_puck_state_name(int state);
// Case-insensitive match against the six words; unknown gives INACTIVE.
SIM_PUCK_STATE sim_puck_state_from_name(const char* p_name);

// Registers the list type "SIM_PUCK" with the data-language reader.
void sim_puck_register_type(void);

// A "SIM_PUCK" variable named p_name with, in this order: Id, bMoved, bFoul,
// bBounced, bInChannel, bGutter, bHadCollision (INT), Team (STRING),
// Radius, Height, FrictionFract (FLOAT), State (STRING), Vx, Vy, Vz, Vpos,
// Vel, AngularVel (VECTOR), RPM, TotalShotShapeX, TotalShotShapeY (FLOAT).
ParserVar* sim_puck_create_parser_var(const SIM_PUCK* p_puck, const char* p_name);

// Reads a SIM_PUCK variable (current and legacy keys). The rules index is
// used only for the launch velocity of a legacy EndPos target. Team and
// state values outside their enumerations become TEAM_LEFT and INACTIVE.
void sim_puck_init(int rules, SIM_PUCK* p_puck, ParserVar* p_var);
