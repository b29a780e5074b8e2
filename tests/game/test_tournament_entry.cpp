// The tournament agreement and player entry rows: the agreement's choice,
// credit check, MENU and timer; the player entry's rows, card swipes, the
// start of the tournament game (registration, booking, charge, set-up) and
// an entry that cannot be booked.
#include "game/modes/tournament_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "devices/card_reader.h"
#include "devices/controls.h"
#include "devices/credits.h"
#include "game/app/main.h"
#include "game/flow/fade.h"
#include "game/flow/mode.h"
#include "game/modes/main_menu_mode.h"
#include "game/play/game_players.h"
#include "game/play/game_state.h"
#include "foundation/qnode.h"
#include "operator/nonvol.h"
#include "records/competition.h"
#include "records/player_info.h"
#include "records/tournament.h"
#include "tests/support/temp_dir.h"

namespace {

// Puts the agreement and player entry rows into a small menu of its own and drives them tick by
// tick. A test opens a row, sets the shared switch words or feeds card text, calls the row's main
// function, and lets settle or leave_menu carry out the change it asked for. The outcome is read
// from the mode system, the credits, the competition's state and the local player files. Since
// these are shared by the tests, the fixture resets the ones held in memory before and after each
// of them.
const char* const kTrack1 = "B4111111111111111^DOE/JOHN Q^2512101000000";
const char* const kTrack2 = "4111111111111111=0912101000000";

// Passed to comp_set_settings_source as the source of the competition's settings. A start of 0 and
// a stop near the top of the 32-bit range keep the competition open whatever the clock says.
void comp_settings(COMP_SETTINGS* p_settings)
{
    p_settings->mEnabled = 1;
    p_settings->mWords[COMP_WORD_PRIZE_TYPE] = COMP_PRIZE_INCREMENTAL;
    p_settings->mWords[COMP_WORD_START] = 0;
    p_settings->mWords[COMP_WORD_STOP] = 0xFFFFFF00u;
    p_settings->mWords[COMP_WORD_PRICE] = 100;  // 1.00
    p_settings->mWords[COMP_WORD_INCREMENT] = 50;
    snprintf(p_settings->mName, sizeof p_settings->mName, "HOUSE CUP");
}

SubmodeDef sOther = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, "", 0, ""};
SubmodeDef sAgreement = {tournament_agreement_init, tournament_agreement_main, nullptr, nullptr,
                         tournament_agreement_draw, nullptr, 0, "", 0, ""};
SubmodeDef sPlayer = {tournament_player_init, tournament_player_main, nullptr, nullptr, tournament_player_draw,
                      nullptr, 0, "", 0, ""};
// The position in this table is the row number: the agreement must sit at TOURNAMENT_ROW_AGREEMENT
// and the player entry at TOURNAMENT_ROW_PLAYER, because the tests open them by those constants.
// The sOther rows have no functions and just fill the places before them.
SubmodeEntry sRows[5] = {{&sOther, FADE_NONE, -1.0f}, {&sOther, FADE_NONE, -1.0f}, {&sOther, FADE_NONE, -1.0f},
                         {&sAgreement, FADE_NONE, -1.0f}, {&sPlayer, FADE_NONE, -1.0f}};
ModeDef sMenu = {nullptr, nullptr, sRows, 5};

class TournamentEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mSaved = g_nonvol;
        g_nonvol.free = 0;
        init_qnodes();
        mode_startup();
        mkdir("var", 0755);
        // The settings source goes in before comp_startup, and the active list is built after it,
        // so that both work with the competition from comp_settings.
        comp_set_settings_source(comp_settings);
        comp_startup();
        tournament_build_active_list(false);
        tournament_set_player_id(0);
        team_player_info_clear();
        credits_clear();
        cc_card_clear();
        cc_reader_reset();
        release();
        g_play_type = PLAY_TYPE_MENUS;
        // mode_change makes a request and settle carries it out, so a test begins inside sMenu
        // with that request done.
        mode_change(&sMenu);
        settle();
    }
    void TearDown() override
    {
        release();
        credits_clear();
        cc_card_clear();
        mode_startup();
        comp_set_settings_source(nullptr);
        tournament_build_active_list(false);
        tournament_set_player_id(0);
        g_nonvol = mSaved;
    }
    static void settle(int limit = 200)
    {
        // Each pass is one frame of 1/60 second. The fade is drawn as well, since a change may
        // wait for it. The limit of 200 frames, a little over 3 seconds of game time, keeps a
        // change that never completes from hanging the test.
        for (int i = 0; i < limit && mode_change_pending(); i++) {
            mode_update(1.0f / 60.0f);
            fade_draw();
        }
    }
    // Carries out changes until the test's menu is left (the main menu's own
    // start-up requests are not carried out).
    static void leave_menu(int limit = 600)
    {
        // Waits on the current mode instead of on a pending change, because the main menu makes
        // new requests as soon as it starts and the loop would go on carrying those out.
        for (int i = 0; i < limit && mode_get_current() == &sMenu; i++) {
            mode_update(1.0f / 60.0f);
            fade_draw();
        }
    }
    static void release() { g_controls_held = g_controls_changed = 0; }
    static void press(uint32_t bits)
    {
        g_controls_held = bits;
        g_controls_changed = bits;
    }
    // One tick with the switches pressed, then one with them released.
    static void tap(void (*p_main)(float), uint32_t bits)
    {
        press(bits);
        p_main(1.0f / 60.0f);
        release();
        // Once the press has asked for a change the row is about to be left, so it gets no second
        // tick that could act on it again.
        if (!mode_change_pending()) p_main(1.0f / 60.0f);
    }
    void open_row(int row)
    {
        submode_change(row);
        settle();
        ASSERT_EQ(submode_get_index(), row);
    }
    static void swipe(const char* p_track1 = kTrack1)
    {
        // Both tracks go in as one text, each with its own start mark and closed by a carriage
        // return. The card is not acted on here but at the next tick of the player row.
        const std::string text = std::string("%T") + p_track1 + "\r;T" + kTrack2 + "\r";
        cc_reader_feed((const uint8_t*)text.data(), (int)text.size(), 10);
    }
    TempDirScope mTemp{"tournament_entry"};
    NonvolStruct mSaved;
};

TEST_F(TournamentEntryTest, TheAgreementOpensOnNoAndSelectRestartsTheMainMenu)
{
    open_row(TOURNAMENT_ROW_AGREEMENT);
    EXPECT_EQ(tournament_agreement_get_choice(), TOURNAMENT_CHOICE_NO);
    tap(tournament_agreement_main, BUTTON_SELECT);
    ASSERT_TRUE(mode_change_pending());
    leave_menu();
    EXPECT_EQ(mode_get_current(), &main_menu_mode_def);
}

TEST_F(TournamentEntryTest, YesNeedsTheEntryPriceInCredit)
{
    open_row(TOURNAMENT_ROW_AGREEMENT);
    tap(tournament_agreement_main, TRACKBALL_UP);
    EXPECT_EQ(tournament_agreement_get_choice(), TOURNAMENT_CHOICE_YES);
    credits_add(0.5f, false);
    // 0.50 is below the price of 1.00, so SELECT is refused. The choice stays on YES, which is why
    // the second SELECT goes through without another move once the credit is exactly 1.00.
    tap(tournament_agreement_main, BUTTON_SELECT);
    EXPECT_FALSE(mode_change_pending());  // mistake.wav, and it stays
    credits_add(0.5f, false);
    tap(tournament_agreement_main, BUTTON_SELECT);
    settle();
    EXPECT_EQ(mode_get_current(), &sMenu);
    EXPECT_EQ(submode_get_index(), TOURNAMENT_ROW_PLAYER);
}

TEST_F(TournamentEntryTest, MenuGoesBackToGameSelect)
{
    open_row(TOURNAMENT_ROW_AGREEMENT);
    tap(tournament_agreement_main, TRACKBALL_UP);
    tap(tournament_agreement_main, TRACKBALL_DOWN);
    EXPECT_EQ(tournament_agreement_get_choice(), TOURNAMENT_CHOICE_NO);
    tap(tournament_agreement_main, BUTTON_MENU);
    settle();
    EXPECT_EQ(mode_get_current(), &sMenu);
    EXPECT_EQ(submode_get_index(), TOURNAMENT_ROW_GAME_SELECT);
}

TEST_F(TournamentEntryTest, TheEntryStartsWithTeamZerosPlayerAndMovesBetweenRows)
{
    // The name and PIN have to be there before the row opens, because its init function copies
    // them into the entry fields.
    snprintf(g_team_player_info[0].mName, sizeof g_team_player_info[0].mName, "ANN");
    snprintf(g_team_player_info[0].mPin, sizeof g_team_player_info[0].mPin, "1234");
    open_row(TOURNAMENT_ROW_PLAYER);
    EXPECT_STREQ(tournament_get_name(), "ANN");
    EXPECT_STREQ(tournament_get_pin(), "1234");
    char masked[TOURNAMENT_PIN_SIZE];
    tournament_masked_pin(masked, (int)sizeof masked);
    EXPECT_STREQ(masked, "****");
    EXPECT_EQ(tournament_player_get_row(), TOURNAMENT_PLAYER_ROW_NAME);
    tap(tournament_player_main, TRACKBALL_DOWN);
    EXPECT_EQ(tournament_player_get_row(), TOURNAMENT_PLAYER_ROW_PIN);
    tap(tournament_player_main, TRACKBALL_UP);
    EXPECT_EQ(tournament_player_get_row(), TOURNAMENT_PLAYER_ROW_NAME);
    // SELECT opens the name entry, which gives the text back when done.
    press(BUTTON_SELECT);
    tournament_player_main(1.0f / 60.0f);
    EXPECT_EQ(tournament_player_get_state(), TOURNAMENT_STATE_NAME);
    release();
    // No switch is pressed in this loop, so the name entry has to end by its own timer. The limit
    // is 10000 ticks, about 167 seconds of game time.
    for (int i = 0; i < 10000 && tournament_player_get_state() != TOURNAMENT_STATE_CHOOSING; i++) {
        tournament_player_main(1.0f / 60.0f);
    }
    EXPECT_EQ(tournament_player_get_state(), TOURNAMENT_STATE_CHOOSING);
    EXPECT_STREQ(tournament_get_name(), "ANN");  // the preloaded text, unchanged
}

TEST_F(TournamentEntryTest, BufferOperationsCutToTheirSizes)
{
    // The text has 42 characters and is cut to 28. The PIN below has 13 digits and is cut to its
    // first 10.
    tournament_set_name("A NAME LONGER THAN TWENTY-EIGHT CHARACTERS");
    EXPECT_EQ(strlen(tournament_get_name()), 28u);
    tournament_set_pin("1234567890123");
    EXPECT_STREQ(tournament_get_pin(), "1234567890");
    tournament_clear_name();
    tournament_clear_pin();
    EXPECT_TRUE(tournament_name_empty());
    EXPECT_TRUE(tournament_pin_empty());
}

TEST_F(TournamentEntryTest, AKnownCardFillsBothFieldsAndMenuStartsTheGame)
{
    CcCardStruct card;
    ASSERT_TRUE(cc_card_build(kTrack1, kTrack2, &card));
    PLAYER_INFO_REC rec;
    memset(&rec, 0, sizeof rec);
    // The same id goes into the player record and the signature record. The card's signature leads
    // to the id, and the id leads to the name and PIN.
    rec.mId = -2;
    snprintf(rec.mName, sizeof rec.mName, "JOHNNY");
    snprintf(rec.mPin, sizeof rec.mPin, "4321");
    rec.mColor = 3;
    rec.mDecal = 1;
    ASSERT_TRUE(player_info_file_append(PLAYER_LOCAL_INFO_PATH, &rec));
    PLAYER_SIG_REC sig;
    sig.mId = -2;
    // The signature comes from the same two tracks that swipe() feeds, so the swiped card will
    // match this record.
    memcpy(sig.mSig, card.mSig, sizeof sig.mSig);
    ASSERT_TRUE(player_sig_file_append(PLAYER_LOCAL_SIG_PATH, &sig));
    credits_add(2.0f, false);
    open_row(TOURNAMENT_ROW_PLAYER);
    EXPECT_TRUE(tournament_name_empty());
    tap(tournament_player_main, BUTTON_MENU);
    EXPECT_FALSE(mode_change_pending());  // no name, no PIN: MENU does nothing
    swipe();
    tournament_player_main(1.0f / 60.0f);
    EXPECT_STREQ(tournament_get_name(), "JOHNNY");
    EXPECT_STREQ(tournament_get_pin(), "4321");
    CcCardStruct waiting;
    EXPECT_FALSE(cc_card_get(&waiting));  // the card was taken
    tap(tournament_player_main, BUTTON_MENU);
    ASSERT_TRUE(mode_change_pending());
    EXPECT_EQ(tournament_get_player_id(), -2);
    EXPECT_EQ(tournament_get_selected_index(), 0);
    EXPECT_EQ(g_play_type, PLAY_TYPE_TOURNAMENT);
    EXPECT_EQ(g_num_players, 1);
    EXPECT_STREQ(g_player_data[0].mName, "JOHNNY");
    // The colour and decal come from the stored player record, not from the card.
    EXPECT_EQ((int)g_team_color[TEAM_LEFT], 3);
    EXPECT_EQ((int)g_team_decal[TEAM_LEFT], 1);
    // 2.00 in credit less the price of 1.00, so the entry was charged once.
    EXPECT_FLOAT_EQ(credits_get(), 1.0f);
    COMP_STATE state;
    comp_get_state(&state);
    EXPECT_EQ(state.mEntries, 1);
    EXPECT_EQ(state.mActive, 1);
}

TEST_F(TournamentEntryTest, AnUnknownCardGivesTheHoldersNameAndANewPlayerIsRegistered)
{
    credits_add(1.0f, false);
    open_row(TOURNAMENT_ROW_PLAYER);
    swipe();
    tournament_player_main(1.0f / 60.0f);
    // The track has the surname first, as DOE/JOHN Q. The part after the slash is moved to the
    // front.
    EXPECT_STREQ(tournament_get_name(), "JOHN Q DOE");
    EXPECT_TRUE(tournament_pin_empty());
    tournament_set_pin("777");
    tap(tournament_player_main, BUTTON_MENU);
    ASSERT_TRUE(mode_change_pending());
    // No local player exists yet, and the first one registered gets -2.
    EXPECT_EQ(tournament_get_player_id(), -2);
    int32_t id = 0;
    EXPECT_TRUE(player_info_file_find_name_pin(PLAYER_LOCAL_INFO_PATH, "JOHN Q DOE", "777", &id, nullptr));
    EXPECT_EQ(id, -2);
    CcCardStruct card;
    ASSERT_TRUE(cc_card_build(kTrack1, kTrack2, &card));
    EXPECT_TRUE(player_sig_file_find_sig(PLAYER_LOCAL_SIG_PATH, card.mSig, &id, nullptr));  // the card is his now
    EXPECT_EQ(id, -2);
}

TEST_F(TournamentEntryTest, AnEntryThatCannotBeBookedChargesNothingAndStartsNothing)
{
    credits_add(1.0f, false);
    open_row(TOURNAMENT_ROW_PLAYER);
    tournament_set_name("ANN");
    tournament_set_pin("1234");
    // A directory with this name makes opening it as a file for writing fail. It is removed right
    // after the press, so that it blocks this one booking and nothing later.
    mkdir("var/comp.bin~", 0755);  // the competition's state cannot be written
    tap(tournament_player_main, BUTTON_MENU);
    rmdir("var/comp.bin~");
    ASSERT_TRUE(mode_change_pending());  // back to the main menu
    EXPECT_NE(g_play_type, PLAY_TYPE_TOURNAMENT);
    // The credit is still whole, so the charge must come after the booking has succeeded.
    EXPECT_FLOAT_EQ(credits_get(), 1.0f);
    COMP_STATE state;
    comp_get_state(&state);
    EXPECT_EQ(state.mEntries, 0);
}

TEST_F(TournamentEntryTest, TimerExpiryWithoutANameRestartsTheMainMenu)
{
    open_row(TOURNAMENT_ROW_PLAYER);
    // At most 400 seconds of game time, and the loop stops at the first request. With no name
    // entered, the expiry has no player to start a game for.
    for (int i = 0; i < 60 * 400 && !mode_change_pending(); i++) tournament_player_main(1.0f / 60.0f);
    ASSERT_TRUE(mode_change_pending());
    EXPECT_NE(g_play_type, PLAY_TYPE_TOURNAMENT);
    leave_menu();
    EXPECT_EQ(mode_get_current(), &main_menu_mode_def);
}

}  // namespace
