// Rounds built by hand for the announcer's event calls: pucks resting where
// a test puts them and a thrown puck with its launch, so that the shot's
// facts (where it was heading, where it came to rest) are what the test says.
#pragma once

#include <cmath>
#include <cstring>

#include "announcer/announcer_phrases.h"
#include "sim/round_manager.h"
#include "sim/sim_motion.h"

namespace announcer_test {

struct RoundBuilder {
    ROUND mRound;
    AnnouncerGame mGame;

    explicit RoundBuilder(int rules)
    {
        memset(&mRound, 0, sizeof mRound);
        sim_state_set_defaults(&mRound.mShotSim.mCurrentState, rules);
        mRound.mShotSim.mInitialState = mRound.mShotSim.mCurrentState;
        memset(&mGame, 0, sizeof mGame);
        mGame.mpRound = &mRound;
        mGame.mTableType = rules;
        mGame.mGoal = 15;
        mGame.mOpponent[0] = mGame.mOpponent[1] = -1;
    }
    SIM_STATE* current() { return &mRound.mShotSim.mCurrentState; }
    SIM_STATE* initial() { return &mRound.mShotSim.mInitialState; }
    const SIM_TABLE* table() { return &current()->Table; }

    // A puck resting on the table in both states.
    SIM_PUCK* rest(int team, float x, float z, int points, int scoring)
    {
        int slot = current()->mNumPucks++;
        initial()->mNumPucks = current()->mNumPucks;
        SIM_PUCK* p_puck = &current()->Puck[slot];
        p_puck->Team = team;
        p_puck->State = RESTING;
        p_puck->Pose.mPos = Vec4{x, 0.0f, z, 1.0f};
        p_puck->mPoints = points;
        p_puck->mScoringPoints = scoring;
        initial()->Puck[slot] = *p_puck;
        return p_puck;
    }
    // The thrown puck: launched from the near end towards (rest_x, rest_z)
    // in the initial state; in the current state it lies at (x, z) as the
    // test then sets it. The round counts the throw.
    SIM_PUCK* thrown(int team, float rest_x, float rest_z)
    {
        SIM_PUCK* p_puck = rest(team, rest_x, rest_z, 0, 0);
        int slot = p_puck->Id;
        SIM_PUCK* p_launch = &initial()->Puck[slot];
        Vec4 start = {rest_x, 0.0f, table()->MinZ + 0.3f, 1.0f};
        float dx = rest_x - start.mX, dz = rest_z - start.mZ;
        float distance = sqrtf(dx * dx + dz * dz);
        float speed = sqrtf(2.0f * table()->Friction * p_launch->FrictionFract * distance);
        Vec4 vel = {dx / distance * speed, 0.0f, dz / distance * speed, 0.0f};
        sim_puck_launch(p_launch, &start, &vel);
        mRound.mTeamOnTurn = team;
        mRound.mPucksThrown++;
        return p_puck;
    }
};

}  // namespace announcer_test
