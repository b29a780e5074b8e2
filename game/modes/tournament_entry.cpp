// The tournament's agreement and player entry rows of the main menu.
#include "game/modes/tournament_entry.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "devices/card_reader.h"
#include "devices/controls.h"
#include "devices/sound.h"
#include "foundation/debug.h"
#include "foundation/lib_timer.h"
#include "foundation/timezone.h"
#include "game/app/main.h"
#include "game/flow/mode.h"
#include "game/modes/main_menu_mode.h"
#include "game/modes/solo_mode.h"
#include "game/play/common_mode.h"
#include "game/play/game_players.h"
#include "game/play/game_sounds.h"
#include "game/play/game_state.h"
#include "game/ui/name_entry.h"
#include "game/ui/ui.h"
#include "game/ui/ui_element.h"
#include "game/ui/ui_money.h"
#include "graphics/2d/fonts.h"
#include "net/client.h"
#include "operator/accounting.h"
#include "operator/nonvol.h"
#include "records/badword.h"
#include "records/competition.h"
#include "records/player_info.h"
#include "records/tournament.h"
#include "sim/player_data.h"
#include "sim/team.h"

// Takes a player from the main menu into a tournament game through two screens: a yes/no
// agreement, then a form for name and PIN. Each screen has an init that restarts the countdown and
// its static state, a main that acts on new presses, and a draw that only reads that state. The
// form switches between choosing a row and typing in the shared name editor, and a swiped card can
// fill both fields. A complete form leads to registration, board selection and the charge, in that
// order, before solo mode starts.
#define TOURNAMENT_UI_DIR "data/UI/tournament/"
#define TOURNAMENT_ARROW_PICTURE "data/tex2d/menu_arrow.png"

// The order is also the paint order, since the draw loop walks the array from the first element:
// the fade lies at the back and the arrow on top. sAgreementDefs must list its rows in the same
// order.
enum {
    AGREEMENT_FADE = 0,
    AGREEMENT_BACKGROUND,
    AGREEMENT_YES,
    AGREEMENT_NO,
    AGREEMENT_ARROW,
    AGREEMENT_NUM_ELEMENTS,
};

static const float kAgreementSeconds = 30.0f, kAgreementReserve = 30.0f;
static const float kPlayerSeconds = 60.0f, kPlayerReserve = 240.0f;
static const float kPressExtendSeconds = 5.0f;
static const uint32_t kYellow = 0xFFFF00FFu, kWhite = 0xFFFFFFFFu, kRed = 0xFF0000FFu;

struct TournamentEntryElementDef {
    const char* mpScript;
    float mX, mY;
    int mInitialState;
};

static const TournamentEntryElementDef sAgreementDefs[AGREEMENT_NUM_ELEMENTS] = {
    { TOURNAMENT_UI_DIR "agreement_fade.txt", 0.0f, 0.0f, UI_STATE_SHOWN },
    { TOURNAMENT_UI_DIR "agreement_background.txt", 15.0f, -7.0f, UI_STATE_SHOWN },
    { TOURNAMENT_UI_DIR "agreement_yes.txt", 0.0f, 0.0f, UI_STATE_GONE },
    { TOURNAMENT_UI_DIR "agreement_no.txt", 0.0f, 0.0f, UI_STATE_GONE },
    { TOURNAMENT_UI_DIR "agreement_arrow.txt", 0.0f, 0.0f, UI_STATE_SHOWN },
};
static const TournamentEntryElementDef sPlayerBackgroundDef = {
    TOURNAMENT_UI_DIR "playerinfo_background.txt", -8.0f, -8.0f, UI_STATE_SHOWN,
};

static UiElement sAgreement[AGREEMENT_NUM_ELEMENTS];
static UiElement sPlayerBackground;
// The arrow's position is computed from this number, so the values of the choice constants matter
// as well as their names.
static int sChoice = TOURNAMENT_CHOICE_NO;

// The name and PIN as the form shows them. sPlayer is a separate record that is filled from these
// two just before a card lookup or a registration; changing one does not change the other.
static char sName[TOURNAMENT_NAME_SIZE];
static char sPin[TOURNAMENT_PIN_SIZE];
static int sEntryState = TOURNAMENT_STATE_CHOOSING;
static int sEntryRow = TOURNAMENT_PLAYER_ROW_NAME;
static PLAYER_INFO sPlayer;

// ---- buffers ----

void tournament_set_name(const char* p_name) { snprintf(sName, sizeof sName, "%s", p_name != nullptr ? p_name : ""); }
// A null pointer gives an empty PIN, and text too long for the buffer is cut and still terminated.
void tournament_set_pin(const char* p_pin) { snprintf(sPin, sizeof sPin, "%s", p_pin != nullptr ? p_pin : ""); }
const char* tournament_get_name(void) { return sName; }
const char* tournament_get_pin(void) { return sPin; }
void tournament_clear_name(void) { memset(sName, 0, sizeof sName); }
// Zeroes the whole buffer, not just its first character, so no digits of an earlier PIN remain
// behind the terminator.
void tournament_clear_pin(void) { memset(sPin, 0, sizeof sPin); }
bool tournament_name_empty(void) { return sName[0] == '\0'; }
bool tournament_pin_empty(void) { return sPin[0] == '\0'; }

int tournament_agreement_get_choice(void) { return sChoice; }
int tournament_player_get_state(void) { return sEntryState; }
int tournament_player_get_row(void) { return sEntryRow; }
const PLAYER_INFO* tournament_player_get_info(void) { return &sPlayer; }

// Writes one star for each PIN character, cut to what fits with the terminator: a four-character
// PIN and an out_size of 3 give two stars.
void tournament_masked_pin(char* p_out, int out_size)
{
    ASSERT_OR_RETURN(p_out != NULL && out_size > 0);
    int length = (int)strlen(sPin);
    if (length > out_size - 1) length = out_size - 1;
    memset(p_out, '*', (size_t)length);
    p_out[length] = '\0';
}

// ---- shared ----

static void tournament_load_element(UiElement* p_element, const TournamentEntryElementDef* p_def)
{
    ui_element_load(p_element, p_def->mX, p_def->mY, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, p_def->mpScript,
                    p_def->mInitialState, 0, 0.0f, 0.0f);
}

// The switches pressed at this latch; any press extends the countdown.
static uint32_t tournament_read_presses(float dt)
{
    // This also advances the countdown by dt, so a screen's main must call it exactly once per
    // tick.
    ui_timer_update(dt);
    // A bit survives only if it changed and is now down, so releases and buttons still held from
    // before drop out. With changed 110 and held 011, only 010 is a press.
    const uint32_t presses = g_controls_changed & g_controls_held & CONTROLS_PLAYER_BITS;
    if (presses != 0) ui_timer_extend(kPressExtendSeconds);
    return presses;
}

static TextContext tournament_text(int font, int alignment, uint32_t color, float x, float y)
{
    TextContext ctx;
    font_context_clear(&ctx);
    font_set_font(&ctx, font);
    font_set_alignment(&ctx, alignment);
    font_set_color(&ctx, color);
    font_set_position(&ctx, x, y, 0.0f);
    return ctx;
}

static void tournament_restart_main_menu(void) { mode_change(&main_menu_mode_def); }

// ---- agreement ----

static void agreement_place_arrow(void)
{
    // A choice value of 0 puts the arrow at (171, 308) and a value of 1 at (166, 356).
    ui_element_set_position(&sAgreement[AGREEMENT_ARROW], (float)sChoice * -5.0f + 171.0f, (float)sChoice * 48.0f + 308.0f);
}

static UiElement* agreement_choice_element(int choice)
{
    return &sAgreement[choice == TOURNAMENT_CHOICE_YES ? AGREEMENT_YES : AGREEMENT_NO];
}

void tournament_agreement_init(void)
{
    ui_timer_reset(kAgreementSeconds, kAgreementReserve);
    for (int i = 0; i < AGREEMENT_NUM_ELEMENTS; i++) tournament_load_element(&sAgreement[i], &sAgreementDefs[i]);
    // The screen opens on No, so pressing select without moving the trackball goes back to the
    // main menu. The two states set below match what a later change of choice does to the old and
    // the new answer.
    sChoice = TOURNAMENT_CHOICE_NO;
    ui_element_set_state(&sAgreement[AGREEMENT_YES], UI_STATE_LEAVING, false);
    ui_element_set_state(&sAgreement[AGREEMENT_NO], UI_STATE_ENTERING, false);
    agreement_place_arrow();
}

static void agreement_select(void)
{
    if (sChoice == TOURNAMENT_CHOICE_YES) {
        if (common_mode_can_enter_tournament(0)) {
            submode_change(TOURNAMENT_ROW_PLAYER);
        } else {
            // Entry is refused with a sound and the screen stays open, so the player can try again
            // or choose No.
            sound_play(GAME_SOUND_MISTAKE, 0, 1.0f);
        }
        return;
    }
    tournament_restart_main_menu();
}

void tournament_agreement_main(float dt)
{
    if (mode_change_pending()) return;
    const uint32_t presses = tournament_read_presses(dt);
    const int old_choice = sChoice;
    // The trackball is read before the select button, so a swipe and a select in the same latch
    // act on the new choice. If both directions arrive together, down wins.
    if (presses & TRACKBALL_UP) sChoice = TOURNAMENT_CHOICE_YES;
    if (presses & TRACKBALL_DOWN) sChoice = TOURNAMENT_CHOICE_NO;
    bool b_select = (presses & BUTTON_SELECT) != 0;
    if (ui_timer_expired()) {
        tournament_restart_main_menu();
        b_select = true;
    }
    if (b_select) {
        agreement_select();
    } else if (presses & BUTTON_MENU) {
        submode_change(TOURNAMENT_ROW_GAME_SELECT);
        ui_timer_extend(kPressExtendSeconds);
    }
    // Comparing with the old choice keeps a repeated swipe in the same direction from restarting
    // the animations.
    if (sChoice != old_choice) {
        ui_element_set_state(agreement_choice_element(old_choice), UI_STATE_LEAVING, false);
        ui_element_set_state(agreement_choice_element(sChoice), UI_STATE_ENTERING, false);
        agreement_place_arrow();
    }
    for (UiElement& element : sAgreement) ui_element_update(&element);
}

// A board time in the operator's time zone.
static void agreement_format_time(uint32_t seconds, char* p_out)
{
    const char* p_zone = time_zones_get_name((int)g_nonvol.tz);
    timezone_format_date_time(p_out, (time_t)seconds, p_zone);
}

static void agreement_draw_prize(const TOURN_BOARD* p_board)
{
    TextContext ctx = tournament_text(FNT_KOZUKA17, FONT_ALIGN_LEFT, kWhite, 305.0f, 342.0f);
    switch (p_board->mPrizeType) {
    case COMP_PRIZE_FIXED:
        font_print(&ctx, "Prize:  ");
        ui_print_money(&ctx, p_board->mPrizePool);
        font_print(&ctx, "\n");
        break;
    case COMP_PRIZE_INCREMENTAL:
        font_print(&ctx, "Incremental Prize: ");
        ui_print_money(&ctx, p_board->mPrizePool);
        font_print(&ctx, "\n");
        break;
    case COMP_PRIZE_ITEM:
        // The precision stops the print at the size of the text field, so the description needs no
        // terminator of its own.
        font_printf_fit_shadowed(&ctx, 235.0f, "Prize: %.*s\n", TOURN_BOARD_TEXT_SIZE - 1, p_board->mDescription);
        break;
    // An unknown prize type prints no prize line, but the start and end times below still appear.
    default:
        break;
    }
    char start[TIMEZONE_DATE_TIME_SIZE], stop[TIMEZONE_DATE_TIME_SIZE];
    agreement_format_time(p_board->mStartTime, start);
    agreement_format_time(p_board->mStopTime, stop);
    TextContext when = tournament_text(FNT_KOZUKA12, FONT_ALIGN_LEFT, kWhite, 94.0f, 316.0f);
    font_printf(&when, "Starts:  %s\n", start);
    when = tournament_text(FNT_KOZUKA12, FONT_ALIGN_LEFT, kWhite, 339.0f, 316.0f);
    font_printf(&when, "Ends:    %s\n", stop);
}

void tournament_agreement_draw(void)
{
    for (UiElement& element : sAgreement) ui_element_draw(&element, false, false, false);
    TOURN_BOARD board;
    const bool b_board = tournament_get_active(0, &board);
    if (b_board) {
        // The board is a local copy; it is terminated here before the name is printed as a string.
        board.mName[TOURN_BOARD_TEXT_SIZE - 1] = '\0';
        TextContext ctx = tournament_text(FNT_KOZUKA24, FONT_ALIGN_CENTER, kYellow, 320.0f, 367.0f);
        font_printf_fit_shadowed(&ctx, 425.0f, "%s\n", board.mName);
    }
    common_mode_draw_credits(1);
    if (!mode_change_pending()) ui_timer_draw(1.0f, 600.0f, 30.0f);
    if (b_board) agreement_draw_prize(&board);
}

// ---- player entry ----

// The name and PIN of a swiped card's player.
static void player_entry_take_card(void)
{
    CcCardStruct card;
    // This is polled on every tick, and without a card the fields stay untouched.
    if (!cc_card_get(&card)) return;
    // The record starts with the name and PIN now on the form, so whatever the lookup leaves alone
    // returns unchanged when both are copied back below.
    snprintf(sPlayer.mName, sizeof sPlayer.mName, "%s", sName);
    snprintf(sPlayer.mPin, sizeof sPlayer.mPin, "%s", sPin);
    player_info_lookup_card(&card, &sPlayer);
    memset(&card, 0, sizeof card);
    // Dropping the reader's card keeps the next tick from taking the same swipe again.
    cc_card_clear();
    tournament_set_name(sPlayer.mName);
    tournament_set_pin(sPlayer.mPin);
}

void tournament_player_init(void)
{
    ui_timer_reset(kPlayerSeconds, kPlayerReserve);
    sEntryState = TOURNAMENT_STATE_CHOOSING;
    sEntryRow = TOURNAMENT_PLAYER_ROW_NAME;
    player_info_clear(&sPlayer);
    // A card swiped before this screen opened is discarded. The fields are then filled from the
    // first team's player info, so a player already known there need not type again.
    cc_card_clear();
    tournament_clear_name();
    tournament_clear_pin();
    tournament_set_name(g_team_player_info[0].mName);
    tournament_set_pin(g_team_player_info[0].mPin);
    tournament_load_element(&sPlayerBackground, &sPlayerBackgroundDef);
}

// One editor serves both fields. The flag picks the length limit, the starting text and numeric
// input, and the state set at the end tells tournament_player_main which buffer receives the
// result.
static void player_entry_open(bool b_pin)
{
    name_entry_init();
    name_entry_set_max_len(b_pin ? TOURNAMENT_PIN_ENTRY_MAX : TOURNAMENT_NAME_ENTRY_MAX);
    name_entry_set_timeout(true);
    name_entry_set_text(b_pin ? sPin : sName);
    name_entry_set_numeric(b_pin);
    sEntryState = b_pin ? TOURNAMENT_STATE_PIN : TOURNAMENT_STATE_NAME;
}

// Both fields must be filled and the name must pass the word filter. This is the gate for the menu
// button and for a countdown that runs out.
static bool player_entry_can_start(void)
{
    return !tournament_name_empty() && !tournament_pin_empty() && !badword_check(sName);
}

// Starts the tournament game on the first active board.
static void player_entry_start_game(void)
{
    snprintf(sPlayer.mName, sizeof sPlayer.mName, "%s", sName);
    snprintf(sPlayer.mPin, sizeof sPlayer.mPin, "%s", sPin);
    // Registration comes before the board and charge steps, so it has already taken place if one
    // of those fails. The game's globals are written only after both have succeeded.
    const int32_t id = player_info_register(&sPlayer);
    tournament_set_player_id(id);
    TOURN_BOARD board;
    // Selecting the board is not enough: the copy is also needed, because its id decides below
    // which start counter is raised.
    if (!tournament_select(0) || !tournament_get_active(0, &board)) {
        debug_logf("tournament_player_main: no tournament board is active\n");
        tournament_restart_main_menu();
        return;
    }
    if (!common_mode_charge_tournament(0)) {
        // The entry could not be booked: nothing is charged and nothing started.
        sound_play(GAME_SOUND_MISTAKE, 0, 1.0f);
        tournament_restart_main_menu();
        return;
    }
    // The start is counted only after the charge went through, so a refused entry leaves both
    // counters alone. A negative board id counts as a local tournament.
    if (board.mId < 0) acct_count_local_tournament_start();
    else acct_count_tournament_start();
    g_play_type = PLAY_TYPE_TOURNAMENT;
    g_num_players = 1;
    g_num_local_players = 1;
    gLocalTeam = TEAM_LEFT;
    PLAYER_INFO_REC rec;
    memset(&rec, 0, sizeof rec);
    rec.mId = id;
    // Colour and decal are taken together or not at all: with an id of 0, no record found or
    // either value out of range, the team keeps what it had. The check also has to precede the
    // casts to the enum types.
    if (id != 0 && player_info_find_by_id(&rec) && team_color_is_valid(rec.mColor) && team_decal_is_valid(rec.mDecal)) {
        g_team_color[TEAM_LEFT] = (TEAM_COLOR)rec.mColor;
        g_team_decal[TEAM_LEFT] = (TEAM_DECAL)rec.mDecal;
    }
    // The precision limits the name to GAME_PLAYER_NAME_MAX characters, on top of the limit set by
    // the buffer. The client manager gets the data afterwards, so it sees the new name.
    snprintf(g_player_data[0].mName, sizeof g_player_data[0].mName, "%.*s", (int)GAME_PLAYER_NAME_MAX, sName);
    client_manager_update_player_data(main_get_client_manager(), &g_player_data[0]);
    mode_change(&solo_mode_def);
}

void tournament_player_main(float dt)
{
    if (mode_change_pending()) return;
    // The countdown keeps running while the editor is open, but its end is acted on only in the
    // choosing state, so a time that runs out during typing takes effect after the editor
    // finishes.
    const uint32_t presses = tournament_read_presses(dt);
    if (sEntryState == TOURNAMENT_STATE_CHOOSING) {
        if (presses & TRACKBALL_DOWN) sEntryRow = TOURNAMENT_PLAYER_ROW_PIN;
        if (presses & TRACKBALL_UP) sEntryRow = TOURNAMENT_PLAYER_ROW_NAME;
        if (presses & BUTTON_SELECT) {
            player_entry_open(sEntryRow == TOURNAMENT_PLAYER_ROW_PIN);
        } else if ((presses & BUTTON_MENU) || ui_timer_expired()) {
            // A complete form starts the game on the menu button and also when time runs out. An
            // incomplete one ignores the button and returns to the main menu only on expiry.
            if (player_entry_can_start()) {
                player_entry_start_game();
            } else if (ui_timer_expired()) {
                tournament_restart_main_menu();
            }
        }
    } else if (name_entry_update(dt)) {
        const char* p_text = name_entry_get_text();
        // Finishing the editor with no text keeps the field's earlier value instead of erasing it.
        if (p_text != nullptr && p_text[0] != '\0') {
            if (sEntryState == TOURNAMENT_STATE_PIN) tournament_set_pin(p_text);
            else tournament_set_name(p_text);
        }
        sEntryState = TOURNAMENT_STATE_CHOOSING;
    }
    // Runs in every entry state and after the editor's result is stored, so a card read in the
    // same tick replaces typed text. A card read while the editor is still open loses that one
    // field again if the editor later finishes with text.
    player_entry_take_card();
    ui_element_update(&sPlayerBackground);
}

void tournament_player_draw(void)
{
    if (sEntryState != TOURNAMENT_STATE_CHOOSING) {
        name_entry_draw(false, true);  // the entry alone
        return;
    }
    ui_element_draw(&sPlayerBackground, false, false, false);
    if (!mode_change_pending()) ui_timer_draw(1.0f, 506.0f, 90.0f);
    // The arrow's corner at (61, 364) or (61, 324) with y up, as the texts.
    const float arrow_y = sEntryRow == TOURNAMENT_PLAYER_ROW_NAME ? 364.0f : 324.0f;
    // Turns the y-up corner into a y counted from the top: 480 - 364 - 32 gives 84 for the name
    // row, and 480 - 324 - 32 gives 124 for the PIN row.
    ui_element_draw_image(TOURNAMENT_ARROW_PICTURE, 61.0f, 480.0f - arrow_y - 32.0f, 1.0f, 1.0f);
    TextContext ctx = tournament_text(FNT_KOZUKA24, FONT_ALIGN_LEFT, kYellow, 88.0f, 360.0f);
    font_print_shadowed(&ctx, "NAME: ");
    const bool b_bad = badword_check(sName);
    ctx = tournament_text(FNT_KOZUKA24, FONT_ALIGN_LEFT, b_bad ? kRed : kWhite, 161.0f, 360.0f);
    font_print_shadowed(&ctx, sName);
    // Bit 0x200 of the millisecond clock flips every 512 ms, so the warning blinks: at 700 ms it
    // shows, at 1100 ms it does not. The name itself stays red throughout.
    if (b_bad && (timer_get_msec() & 0x200) != 0) {
        TextContext warning = tournament_text(FNT_KOZUKA12, FONT_ALIGN_CENTER, kRed, 240.0f, 342.0f);
        font_print_shadowed(&warning, "Bad word filter engaged!");
    }
    ctx = tournament_text(FNT_KOZUKA24, FONT_ALIGN_LEFT, kYellow, 88.0f, 320.0f);
    font_print_shadowed(&ctx, "PIN #:  ");
    // As large as the PIN buffer itself, so the mask is never cut short.
    char masked[TOURNAMENT_PIN_SIZE];
    tournament_masked_pin(masked, (int)sizeof masked);
    ctx = tournament_text(FNT_KOZUKA24, FONT_ALIGN_LEFT, kWhite, 161.0f, 320.0f);
    font_print_shadowed(&ctx, masked);
}
