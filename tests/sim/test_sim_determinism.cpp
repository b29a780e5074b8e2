// Bit-reproducibility of the physics: a fixed set of breaks stepped raw (no
// text rounding) must give exactly the bits of the reference run, in every
// build of the game (release, debug, sanitizer) and on every cabinet. When
// the physics is changed on purpose, the reference value changes with it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "sim/round_manager.h"
#include "tests/sim/sim_core_fixture.h"

// Folds the motion of six breaks into one 64-bit value and compares it with a stored one. For each
// variant the test lays out seven resting pucks, sends an eighth towards them, steps the state in
// place and feeds selected fields of all eight to hash_bytes after each step. The value runs on
// from one variant to the next, so the order of variants, pucks and fields matters as much as the
// numbers themselves.
static uint64_t sHash = 0;

static void hash_bytes(const void* p_bytes, size_t count)
{
    const unsigned char* p = (const unsigned char*)p_bytes;
    for (size_t ii = 0; ii < count; ii++) {
        sHash ^= p[ii];
        sHash *= 1099511628211ull;
    }
}

TEST(SimDeterminism, BreaksGiveTheReferenceBits)
{
    // Set again on entry, so a repeated run in one process starts from the same value.
    sHash = 1469598103934665603ull;
    const float k = 2.0f * SIM_PUCK_DEFAULT_RADIUS + 0.002f;
    const float cluster[7][2] = { { 0, 0 },           { -0.5f * k, 0.87f * k }, { 0.5f * k, 0.87f * k },
                                  { -k, 1.74f * k },  { 0, 1.74f * k },         { k, 1.74f * k },
                                  { 0, 2.61f * k } };
    for (int variant = 0; variant < 6; variant++) {
        const int rules = (variant % 2) ? RULES_BUMPER : RULES_BEGINNER;
        SIM_STATE state;
        sim_state_set_defaults(&state, rules);
        for (int ii = 0; ii < 8; ii++) {
            SIM_PUCK* p = &state.Puck[ii];
            sim_puck_set_defaults(p);
            p->Id = ii;
            const Vec4 pos = { ii < 7 ? cluster[ii][0] + 0.01f * variant : 0.004f * variant, 0.0f,
                               ii < 7 ? 2.0f + cluster[ii][1] + 0.3f * variant : -3.0f, 1.0f };
            Vec4 vel = { 0.0f, 0.0f, ii < 7 ? 0.0f : 2.2f + 0.15f * variant, 0.0f };
            if (ii == 7) vel.mX = 0.01f * variant;
            sim_puck_launch(p, &pos, &vel);
            if (ii < 7) {
                p->State = RESTING;
                sim_puck_copy_to_next(p);
            }
            state.mNumPucks = ii + 1;
        }
        for (int step = 0; step < 1500; step++) {
            SHOT_EVENTS events;
            memset(&events, 0, sizeof(events));
            sim_state_step(rules, &state, &state, SHOT_STEP, nullptr, &events, nullptr);
            for (int ii = 0; ii < 8; ii++) {
                const SIM_PUCK& p = state.Puck[ii];
                // Hashing after each step catches a difference that has vanished by the time the
                // pucks rest. The 12-byte spans take x, y and z and leave out the fourth
                // component.
                hash_bytes(&p.State, 4);
                hash_bytes(&p.Pose, sizeof(p.Pose));
                hash_bytes(&p.Vel, 12);
                hash_bytes(&p.AngularVel, 12);
                hash_bytes(&p.mCentre, 12);
                hash_bytes(&p.mbInChannel, 1);
            }
        }
        EXPECT_TRUE(sim_state_is_stopped(&state)) << variant;
    }
    char text[32];
    // Compared as text, so a failure prints the new value in the form the reference is written in.
    snprintf(text, sizeof(text), "%016llx", (unsigned long long)sHash);
    EXPECT_STREQ(text, "31f14521fe81a6b5");
}
