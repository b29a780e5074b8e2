// Name and PIN entry on the grid: cursor moves, typing, the length limit,
// the commands, accepting by MENU and by the countdown, and the PIN echo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/controls.h"
#include "devices/sound.h"
#include "game/play/game_sounds.h"
#include "game/ui/name_entry.h"
#include "game/ui/ui.h"

namespace {

std::vector<std::string> sSoundTrace;
// The text is copied into a string, so the trace does not depend on how long the caller's pointer
// stays valid.
void collect_sound(const char* p_text) { sSoundTrace.push_back(p_text); }

// Feeds the entry grid through the global control words, one tick per press, and listens to its
// sounds through the trace hook. Both are shared with the rest of the program, so TearDown puts
// them back.
class NameEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mpPreviousHook = sound_set_trace_hook(collect_sound);
        ui_timer_reset(30.0f, 30.0f);
        name_entry_init();
        // Cleared last, so sounds made while setting up cannot satisfy a later check.
        sSoundTrace.clear();
    }
    void TearDown() override
    {
        g_controls_held = g_controls_changed = 0;
        sound_set_trace_hook(mpPreviousHook);
    }
    // One tick with the bits newly pressed.
    bool press(uint32_t bits)
    {
        // A bit set in both words reads as pressed in this tick. Both are zeroed afterwards, so
        // the next call is again a new press and not a held button.
        g_controls_held = g_controls_changed = bits;
        const bool b_done = name_entry_update(1.0f / 60.0f);
        g_controls_held = g_controls_changed = 0;
        return b_done;
    }
    void press_times(uint32_t bits, int count)
    {
        for (int ii = 0; ii < count; ii++) press(bits);
    }
    // Moves the cursor from "DONE" to the cell (row-major, 13 per row).
    void move_to(int cell)
    {
        // Up to the top row, then to the first column, then out to the cell.
        press_times(TRACKBALL_UP, 4);
        // Moves past an edge do nothing, so too many presses are harmless and the walk works from
        // any start. For cell 38 it then goes 38 / 13 = 2 down and 38 % 13 = 12 right.
        press_times(TRACKBALL_LEFT, NAME_ENTRY_COLUMNS);
        press_times(TRACKBALL_DOWN, cell / NAME_ENTRY_COLUMNS);
        press_times(TRACKBALL_RIGHT, cell % NAME_ENTRY_COLUMNS);
        // A fatal check in a helper leaves only the helper; the calling test carries on.
        ASSERT_EQ(name_entry_get_cursor(), cell);
    }
    bool played(int sound) const
    {
        // The whole line is compared, so sound 1 is not mistaken for sound 12.
        const std::string text = "Invalid Sound " + std::to_string(sound);
        for (const std::string& line : sSoundTrace)
            if (line == text) return true;
        return false;
    }
    SoundTraceHook mpPreviousHook = nullptr;
};

TEST_F(NameEntryTest, InitSelectsTheLetterGridWithTheCursorOnDone)
{
    name_entry_set_text("OLD");
    name_entry_init();
    EXPECT_STREQ(name_entry_get_text(), "");
    EXPECT_FALSE(name_entry_is_numeric());
    // Three full rows of 13 plus a last row of three cells: 3 * 13 + 3 = 42, with DONE last.
    EXPECT_EQ(name_entry_get_cell_count(), 42);
    EXPECT_EQ(name_entry_get_cursor(), 41);
    name_entry_set_numeric(true);
    // Ten digits, ERASE and DONE. Changing the grid also moves the cursor to the new last cell.
    EXPECT_EQ(name_entry_get_cell_count(), 12);
    EXPECT_EQ(name_entry_get_cursor(), 11);
}

TEST_F(NameEntryTest, TheCursorMovesWithinTheGridAndEachMoveClicks)
{
    // DONE is cell 41: row 3, column 2. Down and right stop at the last cell.
    EXPECT_FALSE(press(TRACKBALL_DOWN));
    EXPECT_EQ(name_entry_get_cursor(), 41);
    // Checked before the first move that succeeds, because played() searches everything since the
    // trace was last cleared.
    EXPECT_FALSE(played(GAME_SOUND_CLICK1));
    press(TRACKBALL_RIGHT);
    EXPECT_EQ(name_entry_get_cursor(), 41);
    press(TRACKBALL_UP);
    // One row up is 13 cells back: 41 - 13 = 28.
    EXPECT_EQ(name_entry_get_cursor(), 28);
    EXPECT_TRUE(played(GAME_SOUND_CLICK1));
    press(TRACKBALL_RIGHT);
    EXPECT_EQ(name_entry_get_cursor(), 29);
    // From row 2, column 12 (cell 38) down there is no cell 51.
    move_to(38);
    press(TRACKBALL_DOWN);
    EXPECT_EQ(name_entry_get_cursor(), 38);
    // The last column does not wrap to the next row.
    move_to(12);
    press(TRACKBALL_RIGHT);
    EXPECT_EQ(name_entry_get_cursor(), 12);
    press_times(TRACKBALL_LEFT, 20);
    EXPECT_EQ(name_entry_get_cursor(), 0);
}

TEST_F(NameEntryTest, SelectTypesTheCharacterUnderTheCursorAndRunsCommands)
{
    move_to(7);  // H
    press(BUTTON_SELECT);
    move_to(8);  // I
    press(BUTTON_SELECT);
    EXPECT_TRUE(played(GAME_SOUND_POP3));
    move_to(39);  // SPACE
    press(BUTTON_SELECT);
    move_to(36);  // .
    press(BUTTON_SELECT);
    EXPECT_STREQ(name_entry_get_text(), "HI .");
    move_to(40);  // ERASE
    press(BUTTON_SELECT);
    EXPECT_STREQ(name_entry_get_text(), "HI ");
    EXPECT_TRUE(played(GAME_SOUND_POP1));
    // Works from wherever the cursor is, without moving to ERASE first.
    press(BUTTON_COMM);  // erases and jumps to ERASE
    EXPECT_STREQ(name_entry_get_text(), "HI");
    press(BUTTON_CAMERA);  // a blank, cursor on SPACE
    EXPECT_STREQ(name_entry_get_text(), "HI ");
    EXPECT_EQ(name_entry_get_cursor(), 39);
    move_to(41);
    // The tick that accepts the entry is the one for which update returns true.
    EXPECT_TRUE(press(BUTTON_SELECT));
    EXPECT_TRUE(played(GAME_SOUND_POP2));
    EXPECT_TRUE(name_entry_is_done());
}

TEST_F(NameEntryTest, AMaximumOfTwentyAllowsNineteenCharacters)
{
    name_entry_set_max_len(20);
    move_to(0);
    // The maximum counts the terminator, so 20 leaves room for 19 characters.
    press_times(BUTTON_SELECT, 19);
    EXPECT_EQ(std::string(name_entry_get_text()), std::string(19, 'A'));
    // The accepted letters left their sound in the trace; without this the POP3 check below would
    // fail.
    sSoundTrace.clear();
    press(BUTTON_SELECT);
    EXPECT_EQ(std::string(name_entry_get_text()).size(), 19u);
    EXPECT_TRUE(played(GAME_SOUND_MISTAKE));
    EXPECT_FALSE(played(GAME_SOUND_POP3));
}

TEST_F(NameEntryTest, ADigitGridOfTenTakesNineDigitsAndShowsThemAsStars)
{
    name_entry_set_max_len(10);
    name_entry_set_numeric(true);
    move_to(4);  // "5"
    // Three presses more than fit: a maximum of 10 keeps 9 digits and drops the rest.
    press_times(BUTTON_SELECT, 12);
    EXPECT_STREQ(name_entry_get_text(), "555555555");
    char shown[32];
    // The stars are made in a separate buffer, and the entry keeps the real digits.
    name_entry_get_shown_text(shown, sizeof shown);
    EXPECT_STREQ(shown, "*********");
    // No SPACE cell: CAMERA types nothing in the digit grid.
    press(BUTTON_CAMERA);
    EXPECT_STREQ(name_entry_get_text(), "555555555");
    move_to(10);  // ERASE
    press(BUTTON_SELECT);
    EXPECT_STREQ(name_entry_get_text(), "55555555");
}

TEST_F(NameEntryTest, MenuTwiceAcceptsTheEntry)
{
    move_to(3);
    // Away from DONE, MENU only jumps there, so one press cannot accept by accident.
    EXPECT_FALSE(press(BUTTON_MENU));
    EXPECT_EQ(name_entry_get_cursor(), 41);
    EXPECT_TRUE(press(BUTTON_MENU));
}

TEST_F(NameEntryTest, TheCountdownAcceptsTheCurrentTextOnlyWithTheTimeoutOn)
{
    name_entry_set_text("ANN");
    // Leaves DONE first, so that finding the cursor on 41 at the end proves the countdown moved
    // it.
    move_to(0);
    name_entry_set_timeout(false);
    ui_timer_reset(0.0f, 0.0f);
    ui_timer_update(1.0f);
    ASSERT_TRUE(ui_timer_expired());
    // A tick without buttons: the timer has already run out, yet nothing is accepted while the
    // timeout is off.
    EXPECT_FALSE(press(0));
    name_entry_set_timeout(true);
    EXPECT_TRUE(press(0));
    EXPECT_STREQ(name_entry_get_text(), "ANN");
    EXPECT_EQ(name_entry_get_cursor(), 41);
}

TEST_F(NameEntryTest, PreloadIsCutAtAControlCharacterAndAtTheMaximum)
{
    // The literal is split because a hex escape takes in every hex digit that follows, and C and D
    // are hex digits.
    name_entry_set_text("AB\x01" "CD");
    EXPECT_STREQ(name_entry_get_text(), "AB");
    name_entry_set_max_len(5);
    name_entry_set_text("ABCDEFG");
    EXPECT_STREQ(name_entry_get_text(), "ABCD");
    // A null text empties the entry.
    name_entry_set_text(nullptr);
    EXPECT_STREQ(name_entry_get_text(), "");
    name_entry_set_max_len(600);
    name_entry_set_text(std::string(600, 'x').c_str());
    // A maximum of 600 does not extend the text beyond 511 characters.
    EXPECT_EQ(std::string(name_entry_get_text()).size(), 511u);
}

TEST(NameEntryClean, CutsAtTheFirstUnwantedCharacter)
{
    // With mbDigits set, only the leading digits survive, so a space cuts too. Without it, spaces
    // stay, while a tab or 0x7f ends the text.
    struct Case { const char* mpIn; bool mbDigits; const char* mpOut; } cases[] = {
        { "1234abc", true, "1234" }, { "12 34", true, "12" }, { "Bob\tX", false, "Bob" },
        { "Bob\x7fX", false, "Bob" }, { "Ann Lee", false, "Ann Lee" }, { "abc", true, "" },
    };
    for (const Case& c : cases) {
        char buffer[16];
        // Cleaning works in place, so each literal is first copied to a writable buffer.
        snprintf(buffer, sizeof buffer, "%s", c.mpIn);
        name_entry_clean_string(buffer, sizeof buffer, c.mbDigits);
        EXPECT_STREQ(buffer, c.mpOut) << c.mpIn;
    }
    char full[4] = { 'a', 'b', 'c', 'd' };  // no terminator
    // The size bounds the work when no terminator is present; the last character is given up to
    // make room for one.
    name_entry_clean_string(full, sizeof full, false);
    EXPECT_STREQ(full, "abc");
}

}  // namespace
