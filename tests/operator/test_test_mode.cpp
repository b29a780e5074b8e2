// The test mode: it returns to attract when the operator leaves the top menu
// (MENU), and after a door entry (METER EMULATION) when the door closes;
// leaving switches normal operation back on.
#include <gtest/gtest.h>

#include "devices/controls.h"
#include "graphics/screen/mode_def.h"
#include "operator/operator_menu.h"
#include "operator/test_mode.h"
#include "tests/support/temp_dir.h"

namespace {

int gLeaves = 0;
int gResumes = 0;
bool gbPending = false;
bool gbDoorEntry = false;

// Asking to leave makes a mode change pending, as the screen then sees through fake_pending. This
// is what keeps a second tick from asking again.
void fake_leave(void)
{
    gLeaves++;
    gbPending = true;
}
bool fake_pending(void) { return gbPending; }
void fake_resume(void) { gResumes++; }
bool fake_door_entry(void) { return gbDoorEntry; }
const TestModeGameCalls kFakeCalls = {fake_leave, fake_pending, fake_resume, fake_door_entry};

// Runs the test mode against fake game calls that count what it asks for. The latched control
// words are globals, so they are cleared both before and after a test.
class TestModeScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        gLeaves = gResumes = 0;
        gbPending = gbDoorEntry = false;
        test_mode_set_game_calls(&kFakeCalls);
        g_controls_held = g_controls_changed = 0;
    }
    void TearDown() override
    {
        // The table is removed so that later code does not reach these fakes.
        test_mode_set_game_calls(nullptr);
        g_controls_held = g_controls_changed = 0;
    }
    // One tick of the mode's screen with the latched words given.
    void tick(uint32_t held, uint32_t changed)
    {
        // Both words matter. A press is a bit set in held and in changed; a switch that was just
        // released is set in changed alone.
        g_controls_held = held;
        g_controls_changed = changed;
        test_mode_def.mpSubmodes[0].mpSubmode->mpUpdate(1.0f / 60.0f);
    }
    // Leaving saves the settings: into a folder of the test's own.
    TempDirScope mTemp{"test-mode"};
};

}  // namespace

TEST_F(TestModeScreen, HasAScreenAndAWayOut)
{
    ASSERT_EQ(test_mode_def.mNumSubmodes, 1);
    ASSERT_NE(test_mode_def.mpSubmodes, nullptr);
    const SubmodeDef* p_screen = test_mode_def.mpSubmodes[0].mpSubmode;
    ASSERT_NE(p_screen, nullptr);
    EXPECT_NE(p_screen->mpUpdate, nullptr);
    EXPECT_NE(p_screen->mpDraw2D, nullptr);
    // A negative duration means the screen has no time limit of its own.
    EXPECT_LT(test_mode_def.mpSubmodes[0].mDuration, 0.0f) << "stays until left";
}

TEST_F(TestModeScreen, ReturnsToAttractOnMenuOrWhenTheDoorCloses)
{
    struct Case {
        const char* mpName;
        bool bDoorEntry;
        uint32_t mHeld;
        uint32_t mChanged;
        bool bLeaves;
    };
    // BUTTON_DOOR is held while the door is open, so closing it shows as changed but not held.
    // MENU leaves just after a TEST entry: in the last row it is pressed with the door open and
    // the mode must stay.
    const Case cases[] = {
        {"TEST entry, nothing pressed", false, 0, 0, false},
        {"TEST entry, TEST still held", false, BUTTON_TEST, 0, false},
        {"TEST entry, MENU pressed", false, BUTTON_MENU, BUTTON_MENU, true},
        {"TEST entry, MENU held from before", false, BUTTON_MENU, 0, false},
        {"door entry, door open", true, BUTTON_DOOR, 0, false},
        {"door entry, door closed", true, 0, BUTTON_DOOR, true},
        {"door entry, MENU pressed with the door open", true, BUTTON_DOOR | BUTTON_MENU, BUTTON_MENU, false},
    };
    for (const Case& c : cases) {
        gLeaves = 0;
        gbPending = false;
        // Set before mpInit, which takes the kind of entry from it and opens either the menu or
        // METER EMULATION.
        gbDoorEntry = c.bDoorEntry;
        test_mode_def.mpInit();
        tick(c.mHeld, c.mChanged);
        tick(c.mHeld, 0);  // a second frame asks for no second change
        EXPECT_EQ(gLeaves, c.bLeaves ? 1 : 0) << c.mpName;
    }
    // Cleared after the loop, so that exactly one resume can be laid to this mpExit.
    gResumes = 0;
    test_mode_def.mpExit();
    EXPECT_EQ(gResumes, 1) << "leaving switches normal operation back on";
}

TEST_F(TestModeScreen, NothingIsLeftWhileAChangeIsPending)
{
    test_mode_def.mpInit();
    // Set after mpInit, so the mode starts normally. The same MENU press leaves in the table
    // above; here the pending change must hold it back.
    gbPending = true;
    tick(BUTTON_MENU, BUTTON_MENU);
    EXPECT_EQ(gLeaves, 0);
}

TEST_F(TestModeScreen, TestOpensTheMenuOnExitAndTheDoorOpensMeterEmulation)
{
    gbDoorEntry = false;
    test_mode_def.mpInit();
    EXPECT_EQ(operator_menu_current(), &sOperatorMenu);
    EXPECT_EQ(operator_menu_cursor(), sOperatorMenu.mCount - 1) << "the arrow on EXIT";
    EXPECT_FALSE(operator_menu_door_flag());
    test_mode_def.mpExit();

    gbDoorEntry = true;
    test_mode_def.mpInit();
    EXPECT_TRUE(operator_menu_door_flag()) << "METER EMULATION, left when the door closes";
    // DOWN is newly pressed while the door is open. In the menu it would wrap the cursor from EXIT
    // to item 0, so an unmoved cursor shows that the meter screen took the input.
    tick(BUTTON_DOOR | TRACKBALL_DOWN, TRACKBALL_DOWN);
    EXPECT_EQ(operator_menu_cursor(), sOperatorMenu.mCount - 1) << "the menu does not run under the screen";
    test_mode_def.mpExit();
}
