// UPDATE STATUS over the game's own network calls and a fake updater
// process: the invalid segments are described, then the updater's
// connection and transfer; the network status takes the LAN link's counters.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "devices/controls.h"
#include "game/app/diag_net_calls.h"
#include "graphics/2d/tex2d.h"
#include "graphics/engine_ext/graphics_core.h"
#include "net/updater_shm.h"
#include "operator/diag_screens.h"
#include "operator/nonvol.h"
#include "operator/nonvol_menus.h"
#include "operator/operator_menu.h"
#include "platform/engine/res_manager.h"
#include "tests/support/held_switches.h"
#include "tests/support/draw2d_recorder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/updater_shm_fixture.h"

namespace {

// Walks the operator menu to its UPDATE STATUS page with simulated switch presses, then compares
// the text of each redraw with what a separate updater process last put in shared memory. The
// page's text reaches the test through record_line, a plain function with no access to the
// fixture, so the texts collect in sLines at file scope. Each draw() empties that list, runs one
// menu draw and joins what arrived, so a check sees only the latest state of the page.
std::vector<std::string> sLines;
void record_line(int font, uint32_t rgba, const char* p_text)
{
    (void)font;
    (void)rgba;
    sLines.push_back(p_text);
}

class DiagUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(graphics_core_startup(), 1);
        res_set_mod_paths("data");
        tex2D_startup();
        mkdir("var", 0755);
        nonvol_set_defaults(true);
        nonvol_menus_build_labels();
        controls_reset();
        diag_screens_set_net_calls(&g_diag_net_calls);
        diag_screens_set_version_text("9.9 update");
        diag_screens_set_text_observer(record_line);
        operator_menu_open();
        // DIAGNOSTICS, then UPDATE STATUS (item 6).
        for (int ii = 0; ii < 4; ii++) press(TRACKBALL_DOWN);
        press(BUTTON_SELECT);
        for (int ii = 0; ii < 7; ii++) press(TRACKBALL_DOWN);
        press(BUTTON_SELECT);
    }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so the segments are detached while mShm
        // still exists. The hooks set below are global and would otherwise stay in place for later
        // tests in the same program.
        updater_shm_detach();
        diag_screens_set_text_observer(nullptr);
        diag_screens_set_net_calls(nullptr);
        diag_screens_set_version_text(nullptr);
        controls_reset();
        graphics_core_shutdown();
    }
    void press(uint32_t bits)
    {
        // One press is two menu ticks, one with the bits held and one with nothing held. Without
        // the release, the repeated TRACKBALL_DOWN presses in SetUp would be one long hold instead
        // of separate presses.
        for (uint32_t held : {bits, 0u}) {
            held_switches_set(&mSwitches, held);
            operator_menu_run_tick(0);
        }
    }
    std::string draw()
    {
        sLines.clear();
        Draw2dRecorder rec;
        operator_menu_run_draw_2d();
        std::string all;
        // The bar marks where one drawn text ends, so a search can span two texts or pin the end
        // of one: "server |00:3" needs the time to be the very next text after the connection
        // line.
        for (const std::string& line : sLines) all += line + "|";
        return all;
    }
    TempDirScope mTemp{"diag-update"};
    UpdaterShmScope mShm;
    HeldSwitches mSwitches;
};

}  // namespace

TEST_F(DiagUpdateTest, TheScreenShowsWhatTheFakeUpdaterWrote)
{
    updater_shm_attach();
    std::string shown = draw();
    EXPECT_NE(shown.find("UPDATE STATUS|"), std::string::npos) << shown;
    EXPECT_NE(shown.find("kupd share  size:0000  version:0000\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("kgame share  size:0000  version:0000\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Version: 9.9 update      \n"), std::string::npos) << shown;

    // Sizes and versions are printed as four hex digits, so 06CC is 1740 and 00D4 is 212.
    // Filled-in sizes are not enough for the page to move on: with version 2 it still describes
    // the segments.
    ASSERT_EQ(mShm.run_updater("--version 2"), 0);
    shown = draw();
    EXPECT_NE(shown.find("kupd share  size:06CC  version:0002\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("kgame share  size:00D4  version:0002\n"), std::string::npos) << shown;

    // Only "00:3" of the 30 seconds is matched, so the check holds while the clock runs from 30 to
    // 39. The percentage is 2000 / 8000 = 25.00.
    ASSERT_EQ(mShm.run_updater("--connected --ago 30 --download --file data/venues.og --total 8000 --done 2000"), 0);
    shown = draw();
    EXPECT_EQ(shown.find("share"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Connected to update server |00:3"), std::string::npos) << shown;
    EXPECT_NE(shown.find("D/L:       2000 of       8000, 25.00%: 'data/venues.og'\n"), std::string::npos) << shown;

    // Leaving out --connected and --download turns the wording to "Tried to connect" and removes
    // the D/L line. 7200 seconds show as 02:00:0x, again with the last digit left open.
    ASSERT_EQ(mShm.run_updater("--ago 7200"), 0);
    shown = draw();
    EXPECT_NE(shown.find("Tried to connect to update server |02:00:0"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("D/L"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Hit Any Button to Exit|"), std::string::npos);
}
