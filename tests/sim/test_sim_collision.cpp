// Puck-puck collisions: contact search, the impulse, momentum, the event
// records, channel pairs, coincident centres and the energy of a break.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/round_manager.h"
#include "sim/sim_collision.h"
#include "tests/sim/sim_core_fixture.h"
#include "tests/support/report_capture.h"

// Two pucks with their next halves set up as a step leaves them before the
// contact is resolved.
static void collision_pair(SIM_PUCK* p_der, SIM_PUCK* p_dee, float der_vz, float dee_vz, float gap)
{
    // A temporary state is used so that the pucks get their slots as ids: 0 for the first and 1
    // for the second. The caller receives copies, which stay valid after the state is gone.
    SIM_STATE state = sim_test_state();
    sim_test_add_puck(&state, 0.0f, 0.0f, 0.0f, der_vz);
    // The gap is measured between the rims, so 0 means touching and a negative gap means
    // overlapping. The second puck lies towards +Z, so a positive speed of the first one closes
    // the gap.
    sim_test_add_puck(&state, 0.0f, 2.0f * SIM_PUCK_DEFAULT_RADIUS + gap, 0.0f, dee_vz);
    *p_der = state.Puck[0];
    *p_dee = state.Puck[1];
}

TEST(DeltaMag, HeadOnIntoARestingPuckKeepsFivePercentAndConservesMomentum)
{
    SIM_PUCK der, dee;
    collision_pair(&der, &dee, 2.0f, 0.0f, 0.0f);
    SHOT_EVENTS events;
    // Collisions are added to the counters already there, so the record has to start at zero.
    memset(&events, 0, sizeof(events));
    const float before = der.mNextVel.mZ + dee.mNextVel.mZ;
    // The push is 0.95 times the closing speed: 0.95 x 2.0 = 1.9. It is taken from the first puck
    // and given to the second, which leaves 0.1 and 1.9 and keeps the sum at 2.0.
    const float mag = delta_mag(&der, &dee, &events, nullptr);
    EXPECT_FLOAT_EQ(mag, 1.9f);
    EXPECT_FLOAT_EQ(der.mNextVel.mZ, 0.1f);
    EXPECT_FLOAT_EQ(dee.mNextVel.mZ, 1.9f);
    EXPECT_FLOAT_EQ(der.mNextVel.mZ + dee.mNextVel.mZ, before);
    EXPECT_EQ(der.mNextVel.mX, 0.0f);
    // The struck puck was at rest. Unless the collision sets it sliding, its new speed would
    // belong to a puck still marked as resting.
    EXPECT_EQ(dee.mNextState, SLIDING);
    EXPECT_TRUE(dee.bMoved);
    EXPECT_TRUE(der.bHadCollision);
    EXPECT_TRUE(dee.bHadCollision);
    ASSERT_EQ(events.mNumCollisions, 1);
    ASSERT_EQ(events.mNumRecords, 1);
    EXPECT_EQ(events.mCollisions[0].mDerId, 0);
    EXPECT_EQ(events.mCollisions[0].mDeeId, 1);
    EXPECT_FLOAT_EQ(events.mCollisions[0].mMagnitude, 1.9f);
    // The normal points from the struck puck to the striking one, which is towards -Z here.
    EXPECT_FLOAT_EQ(events.mCollisions[0].mNormal.mZ, -1.0f);
}

TEST(DeltaMag, ObliqueHitKeepsTheTangentialComponents)
{
    SIM_STATE state = sim_test_state();
    // 0.6 and 0.8 are the sides of a right triangle with hypotenuse 1, so the centres are one
    // diameter apart and the pucks just touch at an angle.
    const float d = 2.0f * SIM_PUCK_DEFAULT_RADIUS;
    sim_test_add_puck(&state, 0.0f, 0.0f, 0.4f, 1.0f);
    sim_test_add_puck(&state, d * 0.6f, d * 0.8f, -0.2f, 0.0f);
    SIM_PUCK der = state.Puck[0], dee = state.Puck[1];
    Vec4 n;
    sub3(&n, &der.mNextCentre, &dee.mNextCentre);
    norm3(&n, nullptr);
    // Turning the normal by a quarter in the table plane gives the tangent. There is no friction
    // between the rims, so the speeds along it must not change.
    const Vec4 t = sim_test_vec(-n.mZ, 0.0f, n.mX);
    const float der_t = dot3(&der.mNextVel, &t), dee_t = dot3(&dee.mNextVel, &t);
    Vec4 rel_before;
    sub3(&rel_before, &der.mNextVel, &dee.mNextVel);
    Vec4 sum_before;
    add3(&sum_before, &der.mNextVel, &dee.mNextVel);
    // Both the event record and the callbacks may be null.
    delta_mag(&der, &dee, nullptr, nullptr);
    Vec4 rel_after, sum_after;
    sub3(&rel_after, &der.mNextVel, &dee.mNextVel);
    add3(&sum_after, &der.mNextVel, &dee.mNextVel);
    EXPECT_NEAR(dot3(&der.mNextVel, &t), der_t, 1e-6f);
    EXPECT_NEAR(dot3(&dee.mNextVel, &t), dee_t, 1e-6f);
    EXPECT_NEAR(sum_after.mX, sum_before.mX, 1e-6f);
    EXPECT_NEAR(sum_after.mZ, sum_before.mZ, 1e-6f);
    // The first puck loses 0.95 of the closing speed and the second gains as much, so their
    // relative speed along the normal goes from v to v - 1.9v = -0.9v.
    EXPECT_NEAR(dot3(&rel_after, &n), -0.9f * dot3(&rel_before, &n), 1e-6f);
}

TEST(DeltaMag, SeventhCollisionIsCountedButNotRecorded)
{
    SHOT_EVENTS events;
    memset(&events, 0, sizeof(events));
    // The pucks are new each time but the event record is shared, so it fills up. The speeds 1 to
    // 7 make each collision recognisable by its magnitude.
    for (int ii = 0; ii < 7; ii++) {
        SIM_PUCK der, dee;
        collision_pair(&der, &dee, 1.0f + ii, 0.0f, 0.0f);
        delta_mag(&der, &dee, &events, nullptr);
    }
    EXPECT_EQ(events.mNumCollisions, 7);
    EXPECT_EQ(events.mNumRecords, SHOT_EVENTS_MAX_RECORDS);
    // The last record still belongs to the sixth collision, at speed 6 with a push of 5.7. The
    // seventh neither overwrites it nor writes past the end of the array.
    EXPECT_FLOAT_EQ(events.mCollisions[5].mMagnitude, 0.95f * 6.0f);
}

TEST(DeltaMag, ChannelPairChangesVelocitiesButRecordsNothing)
{
    SIM_PUCK der, dee;
    collision_pair(&der, &dee, 1.0f, 0.0f, 0.0f);
    // With both pucks in the channel the push is worked out as usual, 0.95 x 1.0, but neither the
    // event record nor the collision flags take notice of it.
    der.mbInChannel = 1;
    dee.mbInChannel = 1;
    SHOT_EVENTS events;
    memset(&events, 0, sizeof(events));
    delta_mag(&der, &dee, &events, nullptr);
    EXPECT_FLOAT_EQ(dee.mNextVel.mZ, 0.95f);
    EXPECT_FALSE(der.bHadCollision);
    EXPECT_FALSE(dee.bHadCollision);
    EXPECT_EQ(events.mNumCollisions, 0);
    EXPECT_EQ(events.mNumRecords, 0);
}

TEST(DeltaMag, SeparatingPairGetsTheMinimalPushAndNoSound)
{
    // Static because a lambda without captures can be used as a plain function pointer but cannot
    // reach a local counter. It is set to zero separately, since the static keeps its value if the
    // test runs again in the same process.
    static int sSounds;
    sSounds = 0;
    SIM_CALLBACKS callbacks = { [](const Vec4*, float) { sSounds++; }, nullptr };
    SIM_PUCK der, dee;
    // The first puck moves away from the second. The usual formula would give a push of the wrong
    // sign and pull them together, so the smallest push is used instead.
    collision_pair(&der, &dee, -0.5f, 0.0f, 0.0f);
    const float mag = delta_mag(&der, &dee, nullptr, &callbacks);
    EXPECT_FLOAT_EQ(mag, SIM_PUCK_MIN_PUSH);
    EXPECT_EQ(sSounds, 0);
    // An approaching pair calls it once with the midpoint.
    collision_pair(&der, &dee, 0.5f, 0.0f, 0.0f);
    delta_mag(&der, &dee, nullptr, &callbacks);
    EXPECT_EQ(sSounds, 1);
}

// ---------------------------------------------------------------------------
// Contact tests

TEST(PucksCollide, RestingOverlappingPucksHaveNoContact)
{
    SIM_PUCK der, dee;
    // The pucks overlap by 0.02, but neither moves. Overlap alone is not a contact; otherwise
    // resting pucks would be resolved again and again.
    collision_pair(&der, &dee, 0.0f, 0.0f, -0.02f);
    float t = -1.0f;
    EXPECT_FALSE(sim_pucks_collide(&t, &der, &dee, false));
}

TEST(PucksCollide, TouchingAtTheStartGivesZero)
{
    SIM_PUCK der, dee;
    collision_pair(&der, &dee, 1.0f, 0.0f, 0.0f);
    SIM_TABLE table;
    sim_table_set_defaults(&table);
    // The search compares where each puck is with where it will be at the end of the step, so both
    // moves have to be prepared first.
    sim_puck_begin_move(&der, SHOT_STEP, &table);
    sim_puck_begin_move(&dee, SHOT_STEP, &table);
    float t = -1.0f;
    EXPECT_TRUE(sim_pucks_collide(&t, &der, &dee, false));
    // The result is the fraction of the step at which the rims meet; a pair that already touches
    // meets at its start.
    EXPECT_EQ(t, 0.0f);
}

TEST(PucksCollide, SweptContactFractionAndSeparatingPairs)
{
    SIM_TABLE table;
    sim_table_set_defaults(&table);
    // At speed 1 a step covers more than 0.01 but less than 0.05, so only the smaller gap is
    // closed. The last two rows have a gap within reach, but the puck moves away or not at all.
    const struct {
        float mGap;
        float mDerVz;
        bool mbHit;
    } cases[] = { { 0.01f, 1.0f, true }, { 0.05f, 1.0f, false }, { 0.01f, -1.0f, false }, { 0.001f, 0.0f, false } };
    for (const auto& c : cases) {
        SIM_PUCK der, dee;
        collision_pair(&der, &dee, c.mDerVz, 0.0f, c.mGap);
        sim_puck_begin_move(&der, SHOT_STEP, &table);
        sim_puck_begin_move(&dee, SHOT_STEP, &table);
        float t = -1.0f;
        EXPECT_EQ(sim_pucks_collide(&t, &der, &dee, false), c.mbHit) << c.mGap << " " << c.mDerVz;
        if (c.mbHit) {
            // The other puck is at rest, so the whole closing distance is the first puck's travel,
            // and the fraction of it used up before contact has to equal the gap.
            const float travelled = der.mNextCentre.mZ - der.mCentre.mZ;
            EXPECT_NEAR(t * travelled, c.mGap, 1e-5f);
        }
    }
}

TEST(PucksCollide, ChannelAndTablePucksNeverMeet)
{
    SIM_PUCK der, dee;
    collision_pair(&der, &dee, 1.0f, 0.0f, 0.0f);
    dee.mbInChannel = 1;
    float t;
    EXPECT_FALSE(sim_pucks_collide(&t, &der, &dee, false));
    // The channel flag is cleared at the same time, so that this result comes from the held state
    // alone.
    dee.State = HELD;
    dee.mbInChannel = 0;
    EXPECT_FALSE(sim_pucks_collide(&t, &der, &dee, false));
}

TEST(PucksCollide, FlyingPuckMeetsAChannelPuckInThreeDimensions)
{
    SIM_PUCK der, dee;
    collision_pair(&der, &dee, 0.0f, 0.0f, 0.0f);
    der.mbInChannel = 1;
    dee.mbInChannel = 1;
    // Flying pucks are compared in height too. The flyer shares the other puck's x and z, so the
    // height alone decides.
    dee.State = FREE_FALL;
    // The flyer above the other: no contact when far above, contact when
    // their discs overlap in height.
    dee.Pose.mPos = der.Pose.mPos;
    dee.Pose.mPos.mY += 0.1f;
    // The centres follow from the pose, and the next half has to match the current one. Without
    // these two calls the search would still use the old position, or see a long move between the
    // two heights.
    sim_puck_compute_centres(&dee);
    sim_puck_copy_to_next(&dee);
    float t = -1.0f;
    EXPECT_FALSE(sim_pucks_collide(&t, &der, &dee, false));
    dee.Pose.mPos.mY = der.Pose.mPos.mY + 0.02f;
    sim_puck_compute_centres(&dee);
    sim_puck_copy_to_next(&dee);
    EXPECT_TRUE(sim_pucks_collide(&t, &der, &dee, false));
    EXPECT_EQ(t, 0.0f);
}

TEST(FindFirstCollision, SmallestFractionFirstAndTiesKeepTheLowerSlot)
{
    SIM_TABLE table;
    sim_table_set_defaults(&table);
    const float d = 2.0f * SIM_PUCK_DEFAULT_RADIUS;
    // Puck 0 and puck 2 both reach puck 1 after the same gap; puck 3 hits
    // puck 4 earlier unless its gap is larger.
    const struct {
        // The other pair, in its own lane at x = 0.2, closes its gap at the same speed. With 0.002
        // it meets before the pairs with 0.01; with 0.02 it comes later, and the tie between 0-1
        // and 1-2 goes to the lower slots.
        float mGap34;
        int mDer;
        int mDee;
    } cases[] = { { 0.002f, 3, 4 }, { 0.02f, 0, 1 } };
    for (const auto& c : cases) {
        SIM_STATE state = sim_test_state();
        sim_test_add_puck(&state, 0.0f, -(d + 0.01f), 0.0f, 1.0f);
        sim_test_add_puck(&state, 0.0f, 0.0f);
        sim_test_add_puck(&state, 0.0f, d + 0.01f, 0.0f, -1.0f);
        sim_test_add_puck(&state, 0.2f, -(d + c.mGap34), 0.0f, 1.0f);
        sim_test_add_puck(&state, 0.2f, 0.0f);
        sim_puck_begin_move_all(state.Puck, state.mNumPucks, SHOT_STEP, &table);
        SIM_PUCK* p_der = nullptr;
        SIM_PUCK* p_dee = nullptr;
        // Starts outside the range of a fraction, so a value of at most 1 at the end shows that
        // the search wrote one.
        float t = 2.0f;
        ASSERT_TRUE(sim_pucks_find_first_collision(&p_der, &p_dee, &t, state.Puck, state.mNumPucks, false));
        EXPECT_EQ(p_der->Id, c.mDer);
        EXPECT_EQ(p_dee->Id, c.mDee);
        EXPECT_LE(t, 1.0f);
    }
}

// ---------------------------------------------------------------------------
// Whole steps

TEST(CollisionStep, HeadOnInAStepConservesMomentumUpToFriction)
{
    // The gap of 0.01 is closed within one step, so the single call covers the move up to contact,
    // the push and the rest of the move.
    SIM_STATE state = sim_test_state();
    sim_test_add_puck(&state, 0.0f, 0.0f, 0.0f, 2.0f);
    sim_test_add_puck(&state, 0.0f, 2.0f * SIM_PUCK_DEFAULT_RADIUS + 0.01f);
    SHOT_EVENTS events;
    memset(&events, 0, sizeof(events));
    sim_state_step(RULES_BEGINNER, &state, &state, SHOT_STEP, nullptr, &events, nullptr);
    ASSERT_EQ(events.mNumCollisions, 1);
    const float total = state.Puck[0].Vel.mZ + state.Puck[1].Vel.mZ;
    // Before the step 2.0; each sliding puck loses at most a dt of friction.
    EXPECT_LE(total, 2.0f);
    EXPECT_GE(total, 2.0f - 2.0f * SIM_TEST_STEP_LOSS);
    // The split is 0.05 to 0.95, about 0.053. The slack covers the friction, which slows the two
    // pucks by different amounts relative to their speed.
    EXPECT_NEAR(state.Puck[0].Vel.mZ / state.Puck[1].Vel.mZ, 0.05f / 0.95f, 0.01f);
    // Slightly less than 1.9 is expected, since friction has already slowed the puck on its way to
    // the contact.
    EXPECT_NEAR(events.mCollisions[0].mMagnitude, 1.9f, 0.02f);
}

TEST(CollisionStep, CoincidentCentresSeparateAlongTheFallbackWithoutStalling)
{
    // With equal centres the line between them has no length and gives no direction to push along.
    // The cases try a puck without speed, one moving sideways, and one moving each way along the
    // table.
    const struct {
        float mVx;
        float mVz;
    } cases[] = { { 0.0f, 0.0f }, { 0.5f, 0.0f }, { 0.0f, -0.7f }, { 0.0f, 0.7f } };
    for (const auto& c : cases) {
        SIM_STATE state = sim_test_state();
        sim_test_add_puck(&state, 0.0f, 0.0f);
        sim_test_add_puck(&state, 0.0f, 0.0f);
        // The puck is marked as sliding even when its speed is zero, because two resting pucks
        // would not be looked at for contact.
        state.Puck[0].State = SLIDING;
        state.Puck[0].Vel = sim_test_vec(c.mVx, 0.0f, c.mVz);
        // The state and speed were changed only in the current half, so the next half has to be
        // brought into line before stepping.
        sim_puck_copy_to_next(&state.Puck[0]);
        ReportCapture capture;
        ASSERT_GT(sim_test_run_to_rest(&state, RULES_BEGINNER, 2000), 0) << c.mVx << " " << c.mVz;
        EXPECT_EQ(capture.count("infinite loop?"), 0) << c.mVx << " " << c.mVz;
        EXPECT_GT(dist3(&state.Puck[0].mCentre, &state.Puck[1].mCentre), 0.0f);
        EXPECT_TRUE(std::isfinite(state.Puck[0].Pose.mPos.mZ));
        EXPECT_TRUE(std::isfinite(state.Puck[1].Pose.mPos.mZ));
    }
}

TEST(CollisionStep, KineticEnergyOfTheTablePucksNeverRises)
{
    struct Case {
        const char* mpName;
        SIM_STATE mState;
    };
    std::vector<Case> cases;
    // Three layouts: a full break, a tight row struck from the front, and glancing hits off
    // centre. The row puts many near-simultaneous contacts into one step, where energy is most
    // easily gained by mistake.
    cases.push_back({ "break", sim_test_break_state() });
    SIM_STATE row = sim_test_state();
    for (int ii = 0; ii < 7; ii++) sim_test_add_puck(&row, -0.2f + ii * 0.0585f, 2.0f);
    sim_test_add_puck(&row, 0.05f, -3.0f, 0.0f, 2.21f);
    cases.push_back({ "row", row });
    SIM_STATE glance = sim_test_state();
    sim_test_add_puck(&glance, 0.0f, 1.0f);
    sim_test_add_puck(&glance, 0.03f, 1.2f);
    sim_test_add_puck(&glance, -0.03f, -3.0f, 0.0f, 2.1f);
    sim_test_add_puck(&glance, 0.2f, -3.0f, -0.12f, 2.0f);
    cases.push_back({ "glance", glance });
    for (Case& c : cases) {
        SIM_STATE* p_state = &c.mState;
        double energy = sim_test_table_energy(*p_state);
        int collisions = 0;
        for (int step = 0; step < 3000 && !sim_state_is_stopped(p_state); step++) {
            SHOT_EVENTS events;
            // Cleared before each step, so the number added below is that of this step alone.
            memset(&events, 0, sizeof(events));
            sim_state_step(RULES_BEGINNER, p_state, p_state, SHOT_STEP, nullptr, &events, nullptr);
            collisions += events.mNumCollisions;
            const double now = sim_test_table_energy(*p_state);
            // Allowance: the minimal push on touching pairs.
            EXPECT_LE(now, energy + 1e-5) << c.mpName << " step " << step;
            // Each step is compared with the one before and not with the start. Friction lowers
            // the energy all the time, and a gain in a later step would otherwise hide behind what
            // was already lost.
            energy = now;
        }
        // Confirms that the loop ended because the pucks stopped and not at the step limit. The
        // collision count below rules out a layout in which nothing hits and the energy check
        // would pass trivially.
        EXPECT_TRUE(sim_state_is_stopped(p_state)) << c.mpName;
        EXPECT_GT(collisions, 0) << c.mpName;
    }
}
