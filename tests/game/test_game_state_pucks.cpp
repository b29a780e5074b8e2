// Visual pucks of the game state: the rack, binding to a state's pucks, the
// cube-map face scheduler and the points labels (no scene: the visuals hold
// no objects, so only their own records and the masks given here change).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "game/play/game_state.h"
#include "game/pucks/puck_visual.h"
#include "sim/sim_state.h"

namespace {

// Exercises the puck visuals through plain records that each test zeroes, fills and reads back.
// The rack and binding tests share one order: clear a PuckVisual array, lay it out with
// pucks_rack, then hand it a state's pucks with pucks_assign_sim. The scheduler tests use this
// board instead, whose slots point at its own pucks and masks, so what pucks_schedule_faces
// decides can be read straight from the wanted and frame arrays. Those slots point inside the
// object, so a copied board would still write to the first one. The last tests cover label text,
// label colours and the per-frame counters.
struct FaceBoard {
    SIM_PUCK mPucks[8];
    int32_t mWanted[8];
    int32_t mFrame[8];
    PuckFaceSlot mSlots[8];

    explicit FaceBoard(int count)
    {
        // Clears the masks as well as the pucks, so a bit found later was set by the test or the
        // scheduler. Slots from count up to the eighth keep null pointers, so the count given to
        // the scheduler must not exceed the one given here.
        memset(this, 0, sizeof *this);
        for (int ii = 0; ii < count; ii++) {
            // The defaults go in first because the next two lines override part of them. The Id
            // has to match the index: the scheduler picks pucks by whether frame + Id is even.
            sim_puck_set_defaults(&mPucks[ii]);
            mPucks[ii].Id = ii;
            mPucks[ii].State = RESTING;
            mSlots[ii] = {&mPucks[ii], &mWanted[ii], &mFrame[ii]};
        }
    }
    void place(int ii, float x, float z, int state)
    {
        mPucks[ii].Pose.mPos.mX = x;
        mPucks[ii].Pose.mPos.mZ = z;
        mPucks[ii].State = state;
        // The centres are derived from the pose, so they are recomputed after the position
        // changes; otherwise they would describe the old place.
        sim_puck_compute_centres(&mPucks[ii]);
    }
};

int count_bits(int32_t v)
{
    int n = 0;
    // Each round clears the lowest set bit, so the loop runs once per set bit: 38 goes to 36, then
    // 32, then 0, which gives 3.
    for (; v != 0; v &= v - 1) n++;
    return n;
}

}  // namespace

TEST(PuckVisuals, RackPlacesForOneAndTwoTeams)
{
    PuckVisual pucks[8];
    memset(pucks, 0, sizeof pucks);
    pucks_rack(pucks, 8, true);
    EXPECT_EQ(pucks[5].mTeam, TEAM_LEFT);
    EXPECT_NEAR(pucks[5].mRestPos.mX, 0.09f, 1e-6f);
    EXPECT_NEAR(pucks[5].mRestPos.mY, -0.03f, 1e-6f);
    EXPECT_NEAR(pucks[5].mRestPos.mZ, 0.16f, 1e-6f);
    // Racks the same array again without clearing it, so the second layout has to overwrite the
    // first. With two teams the sides alternate by index: 5 turns right and its x changes sign,
    // while 4 is left with x at 0.09.
    pucks_rack(pucks, 8, false);
    EXPECT_EQ(pucks[5].mTeam, TEAM_RIGHT);
    EXPECT_NEAR(pucks[5].mRestPos.mX, -0.09f, 1e-6f);
    EXPECT_NEAR(pucks[5].mRestPos.mY, -0.0435f, 1e-6f);
    EXPECT_EQ(pucks[4].mTeam, TEAM_LEFT);
    EXPECT_NEAR(pucks[4].mRestPos.mX, 0.09f, 1e-6f);
    for (int ii = 0; ii < 8; ii++) EXPECT_EQ(pucks[ii].mIndex, ii);
}

TEST(PuckVisuals, BindingTakesTheFirstFreeVisualOfTheTeam)
{
    PuckVisual pucks[8];
    memset(pucks, 0, sizeof pucks);
    pucks_rack(pucks, 8, false);
    SIM_STATE state;
    sim_state_set_defaults(&state, RULES_PROFESSIONAL);
    state.mNumPucks = 3;
    const int teams[3] = {TEAM_LEFT, TEAM_RIGHT, TEAM_LEFT};
    for (int ii = 0; ii < 3; ii++) {
        state.Puck[ii].Team = teams[ii];
        state.Puck[ii].State = RESTING;
    }
    // The visuals alternate left, right, left from index 0. The third puck is left again, visual 0
    // is already taken, and so it gets visual 2.
    pucks_assign_sim(pucks, 8, state.Puck, 3);
    EXPECT_EQ(pucks[0].mpSimPuck, &state.Puck[0]);
    EXPECT_EQ(pucks[1].mpSimPuck, &state.Puck[1]);
    EXPECT_EQ(pucks[2].mpSimPuck, &state.Puck[2]);
    for (int ii = 3; ii < 8; ii++) {
        EXPECT_EQ(pucks[ii].mpSimPuck, nullptr) << ii;
        EXPECT_FALSE(pucks[ii].mbHidden) << "still in the rack: " << ii;
    }
}

TEST(PuckVisuals, PassedOverPucksDoNotReturnToTheRack)
{
    PuckVisual pucks[8];
    memset(pucks, 0, sizeof pucks);
    pucks_rack(pucks, 8, false);
    SIM_STATE state;
    sim_state_set_defaults(&state, RULES_PROFESSIONAL);
    // Three right-side pucks: visuals 1, 3, 5; left visuals 0, 2, 4 passed over.
    state.mNumPucks = 3;
    for (int ii = 0; ii < 3; ii++) {
        state.Puck[ii].Team = TEAM_RIGHT;
        state.Puck[ii].State = RESTING;
    }
    pucks_assign_sim(pucks, 8, state.Puck, 3);
    EXPECT_EQ(pucks[5].mpSimPuck, &state.Puck[2]);
    // The highest bound visual is 5. Of the unbound ones below it, 0 and 2 are hidden, while 4,
    // its neighbour in the pair, and 6, above it, still show.
    EXPECT_TRUE(pucks[0].mbHidden);
    EXPECT_TRUE(pucks[2].mbHidden);
    EXPECT_FALSE(pucks[4].mbHidden) << "directly below, of the other side";
    EXPECT_FALSE(pucks[6].mbHidden);
}

TEST(PuckVisuals, MorePucksThanVisualsIsReported)
{
    PuckVisual pucks[2];
    memset(pucks, 0, sizeof pucks);
    // One team makes both visuals left, so the right-side puck finds no match. Visual 1 is free
    // but stays unbound, because a visual is not lent to the other side.
    pucks_rack(pucks, 2, true);
    SIM_STATE state;
    sim_state_set_defaults(&state, RULES_PROFESSIONAL);
    state.Puck[0].Team = TEAM_LEFT;
    state.Puck[1].Team = TEAM_RIGHT;   // no visual of this side
    pucks_assign_sim(pucks, 2, state.Puck, 2);
    EXPECT_EQ(pucks[0].mpSimPuck, &state.Puck[0]);
    EXPECT_EQ(pucks[1].mpSimPuck, nullptr);
}

TEST(PuckVisuals, FourMovingPucksTakeTheirBackFacesFirst)
{
    FaceBoard board(8);
    for (int ii = 0; ii < 4; ii++) board.place(ii, -0.2f + 0.13f * (float)ii, -1.0f, SLIDING);
    for (int ii = 4; ii < 8; ii++) board.place(ii, -0.2f + 0.13f * (float)(ii - 4), 2.5f, RESTING);
    // Four movers need four back faces out of a budget of six. The two faces left over may go to
    // other faces, and the test does not fix which ones.
    const int used = pucks_schedule_faces(board.mSlots, 8, 0);
    EXPECT_EQ(used, 6);
    for (int ii = 0; ii < 4; ii++) EXPECT_TRUE(board.mFrame[ii] & 32) << "face 32 of moving puck " << ii;
    int total = 0;
    for (int ii = 0; ii < 8; ii++) total += count_bits(board.mFrame[ii]);
    EXPECT_EQ(total, 6) << "at most six faces a frame";
    for (int ii = 0; ii < 4; ii++) {
        // A mover wants these five faces, 55 as a mask. Bit 32 is still wanted although this call
        // has just granted it, so granting a face does not clear its wanted bit here. Bit 8 is
        // masked out and may have either value.
        EXPECT_EQ(board.mWanted[ii] & (1 | 2 | 4 | 16 | 32), 1 | 2 | 4 | 16 | 32) << ii;
    }
}

TEST(PuckVisuals, MovingPucksRefreshTheirOtherFacesEverySecondFrame)
{
    // Three moving pucks far apart: the back faces take three of the six, the
    // first puck on its frame (frame + Id even) the other three.
    const int expected_full[2] = {0, 1};
    for (int frame = 0; frame < 2; frame++) {
        // A new board for each frame keeps the masks of frame 0 from leaking into frame 1.
        FaceBoard board(3);
        board.place(0, 0.0f, -3.3f, SLIDING);
        board.place(1, 0.0f, 0.2f, SLIDING);
        board.place(2, 0.0f, 3.3f, SLIDING);
        EXPECT_EQ(pucks_schedule_faces(board.mSlots, 3, frame), 6);
        for (int ii = 0; ii < 2; ii++) {
            // 51 is the back face plus the three lowest of the other wanted bits without 4, which
            // the budget no longer reaches. The sum is 4 + 1 + 1 = 6 faces.
            const int32_t want = (ii == expected_full[frame]) ? (1 | 2 | 16 | 32) : 32;
            EXPECT_EQ(board.mFrame[ii], want) << "frame " << frame << " puck " << ii;
        }
        // On frame 0 puck 2 is also on its turn, since 0 + 2 is even, but puck 0 comes first and
        // uses up the budget. On frame 1 it is not its turn.
        EXPECT_EQ(board.mFrame[2], 32) << "frame " << frame;
    }
    // Alone, a falling puck also gets the face below it.
    FaceBoard board(1);
    board.place(0, 0.0f, 0.0f, FREE_FALL);
    // Frame 2 + Id 0 is even, so the puck is on its turn, and its six faces fit the budget
    // exactly.
    EXPECT_EQ(pucks_schedule_faces(board.mSlots, 1, 2), 6);
    EXPECT_EQ(board.mFrame[0], 63);
}

TEST(PuckVisuals, RestingPuckAheadOfAMovingOneDirtiesTheFaceThatLooksAtIt)
{
    FaceBoard board(2);
    board.place(0, 0.0f, 0.0f, SLIDING);   // moving, on an odd frame with frame 1
    board.place(1, 0.0f, 1.0f, RESTING);   // Id 1: on frame 1
    pucks_schedule_faces(board.mSlots, 2, 1);
    // The mask started at zero, so this call set the bit. The mover lies at z 0 and the resting
    // puck at z 1, so face 32 is the one that looks towards smaller z.
    EXPECT_TRUE(board.mWanted[1] & 32) << "the resting puck's face towards the moving one";
    EXPECT_FALSE(board.mWanted[1] & 16);
}

TEST(PuckVisuals, CoincidentPucksAreSkippedWithoutADivisionByZero)
{
    FaceBoard board(2);
    board.place(0, 0.1f, 0.5f, SLIDING);
    board.place(1, 0.1f, 0.5f, RESTING);
    // With equal x and z the offset between the two pucks is zero and gives no direction to choose
    // a face by. The mover still gets at least one face, and no bit outside the six may appear in
    // the other puck's mask.
    const int used = pucks_schedule_faces(board.mSlots, 2, 0);
    EXPECT_GE(used, 1);
    EXPECT_LE(used, 6);
    EXPECT_EQ(board.mWanted[1] & ~63, 0);
}

TEST(PuckVisuals, LeftOverBudgetGoesRoundTheOutOfDatePucks)
{
    FaceBoard board(8);
    for (int ii = 0; ii < 8; ii++) {
        board.place(ii, 0.0f, (float)ii, RESTING);
        // Marks all six faces out of date by hand, since no puck moves on this board.
        board.mWanted[ii] = 63;
    }
    // The round starts at 3 mod 8 = 3 and gives one face to each of 3, 4, 5, 6, 7 and then 0. That
    // spends the six, so puck 1 gets nothing, and no puck receives a second face before the others
    // had their first.
    EXPECT_EQ(pucks_schedule_faces(board.mSlots, 8, 3), 6);
    for (int ii = 3; ii < 8; ii++) EXPECT_EQ(board.mFrame[ii], 32) << "back faces first, from frame mod count";
    EXPECT_EQ(board.mFrame[0], 32);
    EXPECT_EQ(board.mFrame[1], 0);
}

TEST(PuckVisuals, PointsLabels)
{
    SIM_PUCK sim;
    sim_puck_set_defaults(&sim);
    PuckVisual visual;
    memset(&visual, 0, sizeof visual);
    visual.mTeam = TEAM_LEFT;
    visual.mpSimPuck = &sim;
    // Sets the team colours that the labels read; the table below expects red for the left team.
    game_set_start_teams();
    struct Case {
        int mRules, mState, mPoints, mScoring;
        bool mbChannel;
        bool mbShown;
        const char* mpText;
        uint32_t mColor;
        const char* mpWhat;
    };
    // In rows that show no label the text and colour are only fillers, because both are compared
    // just when a label is shown.
    const Case cases[] = {
        {RULES_PYRAMID, RESTING, 3, 3, false, true, "3", 0xFF0000FFu, "scoring puck in the team's colour"},
        {RULES_PYRAMID, RESTING, 3, 0, false, false, "", 0, "outscored by the opponent"},
        {RULES_PYRAMID, RESTING, 0, 0, false, true, "X", 0xFFFF00FFu, "in no zone: yellow X"},
        {RULES_BUMPER, RESTING, 2, 0, false, true, "2", 0xFF0000FFu, "Bumper shows the puck's points"},
        {RULES_BUMPER, RESTING, 0, 0, false, true, "X", 0xFFFF00FFu, "Bumper, no points"},
        {RULES_PYRAMID, SLIDING, 3, 3, false, false, "", 0, "still moving"},
        {RULES_PYRAMID, RESTING, 3, 3, true, false, "", 0, "in the channel"},
    };
    for (const Case& c : cases) {
        // The visual points at this puck, so changing it here is enough and no new binding is
        // needed for each case.
        sim.State = c.mState;
        sim.mPoints = c.mPoints;
        sim.mScoringPoints = c.mScoring;
        sim.mbInChannel = c.mbChannel;
        char text[16] = "";
        uint32_t color = 0;
        const bool b_shown = pucks_overlay_label(c.mRules, &visual, 1.0f, text, sizeof text, &color);
        EXPECT_EQ(b_shown, c.mbShown) << c.mpWhat;
        if (b_shown) {
            EXPECT_STREQ(text, c.mpText) << c.mpWhat;
            EXPECT_EQ(color, c.mColor) << c.mpWhat;
        }
    }
    visual.mpSimPuck = nullptr;
    char text[16];
    uint32_t color;
    EXPECT_FALSE(pucks_overlay_label(RULES_PYRAMID, &visual, 1.0f, text, sizeof text, &color)) << "unbound";
}

TEST(PuckVisuals, LabelColoursOfThePuckColours)
{
    EXPECT_EQ(puck_color_rgba(PURPLE, 1.0f), 0x7F007FFFu);
    EXPECT_EQ(puck_color_rgba(PINK, 1.0f), 0xFF5FFFFFu);
    EXPECT_EQ(puck_color_rgba(BLACK, 1.0f), 0x888888FFu) << "black is shown grey";
    // The alpha lands in the lowest byte and is cut, not rounded: 0.5 * 255 = 127.5 becomes 0x7F.
    EXPECT_EQ(puck_color_rgba(ORANGE, 0.5f), 0xFF7F007Fu);
    EXPECT_EQ(puck_color_rgba(42, 1.0f), 0xFFFFFFFFu);
}

TEST(PuckVisuals, SpinPhaseWrapsAndTheFrameCounts)
{
    PuckVisual pucks[8];
    memset(pucks, 0, sizeof pucks);
    pucks_rack(pucks, 8, true);
    g_puck_spin_phase = 6.28f;
    const int32_t frame = g_cube_face_frame;
    pucks_update(pucks, 8);
    // The phase drops by one full turn and keeps the remainder, about 0.01015, rather than
    // restarting at zero, so the spin does not jump.
    EXPECT_NEAR(g_puck_spin_phase, 6.28f + 0.013333334f - 6.2831855f, 1e-5f);
    EXPECT_EQ(g_cube_face_frame, frame + 1);
}
