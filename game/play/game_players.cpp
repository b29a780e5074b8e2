// The players of a game in progress: identified players, their puck colours
// and names, and the card-swipe identification during a game.
#include "game/play/game_players.h"

#include <cstdio>
#include <cstring>

#include "devices/card_reader.h"
#include "foundation/debug.h"
#include "game/play/game_state.h"
#include "game/app/main.h"
#include "game/modes/ingame_menu.h"
#include "game/modes/popup_menu.h"
#include "net/client.h"
#include "sim/player_data.h"

// Runs the card swipe during a game and carries an identified player's colour and name into the
// game and to the network client. card_swipe_process drives it: while a popup is open it only
// steps that popup, and once closed the step for g_swipe_state runs with whatever the popup left
// behind. g_team_player_info holds the identified player of each side, and gSelectedSide links the
// steps of one swipe. The card stays in the reader module until the flow clears it.
int32_t         g_swipe_state = SWIPE_STATE_IDLE;
int32_t         gSelectedSide = -1;
PLAYER_INFO_REC g_team_player_info[2];
PLAYER_SIG_REC  g_new_card_sig;

static PopupStack sSidePopup;      // which side is the card for
static PopupStack sNamePinPopup;   // name and PIN of a new card's player

void team_player_info_clear(void)
{
    memset(g_team_player_info, 0, sizeof g_team_player_info);
    g_team_player_info[0].mColor = RED;
    g_team_player_info[1].mColor = BLUE;
}

// All refusals come before the first change, so a rejected colour leaves both the game and the
// client as they were. An accepted one is applied locally first and then passed to the client if
// it is connected.
void color_select_process(int team)
{
    if (!team_is_valid(team)) {
        return;
    }
    const int TeamIdx = team;
    const PLAYER_INFO_REC* p_info = &g_team_player_info[TeamIdx];
    const int32_t color = p_info->mColor;
    const int32_t decal = p_info->mDecal;
    // Records come from files and the online service.
    if (!team_color_is_valid(color) || !team_decal_is_valid(decal)) {
        return;
    }
    if (color == g_team_color[TeamIdx] && decal == g_team_decal[TeamIdx]) {
        return;
    }
    // With more than one player the two sides may not share a colour; an identified player whose
    // colour is taken keeps the side's current one.
    if (g_num_players > 1 && color == g_team_color[team_opposite(TeamIdx)]) {
        return;
    }
    ingame_menu_set_team_color(TeamIdx, color, decal);
    CLIENT_MANAGER* p_client = main_get_client_manager();
    // Without a connection the local change above is all there is to do.
    if (!client_manager_is_connected(p_client)) {
        return;
    }
    struct { int32_t mTeam; } player = {client_manager_player_team(p_client)};
    const auto* p_player = &player;
    // While connected, callers are expected to pass the local side only; both asserts compare it
    // with the team the client holds.
    ASSERT(gLocalTeam == p_player->mTeam);
    ASSERT(TeamIdx == p_player->mTeam);
    if (client_manager_player_connected(p_client)) {
        game_debug_print("color_select_process: setting player %d team %d color %d decal %d\n", 0, TeamIdx,
                         (int)color, (int)decal);
        client_change_puck_color_decal(p_client, TeamIdx, color, decal);
    }
    ASSERT(TeamIdx <= TEAM_MAX);
    client_manager_set_team_color(p_client, TeamIdx, color, decal);
}

static void game_copy_player_name(int team, const char* p_name)
{
    // The precision limits how much of p_name is read to 19 characters, and the size bounds what
    // is written.
    snprintf(g_player_data[team].mName, sizeof g_player_data[team].mName, "%.*s", GAME_PLAYER_NAME_MAX, p_name);
}

static void game_send_player_name(int team)
{
    // Two players with one of them local means the opponent plays elsewhere. Only the local side's
    // name is sent, as the other side's record comes from the opponent.
    if (g_num_players == 2 && g_num_local_players == 1 && team == gLocalTeam) {
        client_manager_update_player_data(main_get_client_manager(), &g_player_data[team]);
    }
}

void game_set_player_name(int team)
{
    if (!team_is_valid(team)) {
        return;
    }
    game_copy_player_name(team, g_team_player_info[team].mName);
    game_send_player_name(team);
}

// Clearing the card matters as much as the state: a card left in place would be found again by the
// idle step on the next tick and start the flow over.
static void card_swipe_flow_reset(void)
{
    cc_card_clear();
    gSelectedSide = -1;
    g_swipe_state = SWIPE_STATE_IDLE;
}

void card_swipe_reset(void)
{
    popup_menu_init(&sSidePopup);
    popup_menu_init(&sNamePinPopup);
    card_swipe_flow_reset();
}

// Leaves g_swipe_state as it is. In either waiting state the next card_swipe_process finds no
// valid side and resets to idle, provided the popups are closed.
void card_swipe_cancel(void)
{
    gSelectedSide = -1;
    cc_card_clear();
}

bool card_swipe_is_open(void)
{
    return popup_menu_is_open(&sSidePopup) || popup_menu_is_open(&sNamePinPopup);
}

// Only closes the popups. The state remains, so the next card_swipe_process continues with the
// gSelectedSide and player record it finds.
void card_swipe_close(void)
{
    if (popup_menu_is_open(&sSidePopup)) {
        popup_menu_close(&sSidePopup);
    }
    if (popup_menu_is_open(&sNamePinPopup)) {
        popup_menu_close(&sNamePinPopup);
    }
}

bool card_swipe_draw(void)
{
    // Same precedence as in card_swipe_process, so the popup drawn is the one being stepped.
    if (popup_menu_is_open(&sSidePopup)) {
        popup_menu_draw(&sSidePopup);
        return true;
    }
    if (popup_menu_is_open(&sNamePinPopup)) {
        popup_menu_draw(&sNamePinPopup);
        return true;
    }
    return false;
}

// A known card: its player takes the side.
static void card_swipe_known(int side, const PLAYER_INFO_REC* p_found)
{
    g_team_player_info[side] = *p_found;
    game_debug_print("Known card ID=%d\n", (int)p_found->mId);
    game_debug_print("Name=%s\n", p_found->mName);
    color_select_process(side);
    game_copy_player_name(side, p_found->mName);
    game_send_player_name(side);
}

// An unknown card: the holder's name for now, then the name and PIN popup.
static void card_swipe_unknown(int side, const CcCardStruct* p_card)
{
    game_debug_print("Unknown card\n");
    // Only the signature is known at this point; card_swipe_name_entered fills in mId once the
    // player has one.
    memset(&g_new_card_sig, 0, sizeof g_new_card_sig);
    memcpy(g_new_card_sig.mSig, p_card->mSig, sizeof g_new_card_sig.mSig);
    PLAYER_INFO_REC* p_info = &g_team_player_info[side];
    // An mId of 0 marks the side as not identified yet. card_swipe_name_entered stores the
    // signature only if it has become nonzero by then.
    p_info->mId = 0;
    snprintf(p_info->mName, sizeof p_info->mName, "%.*s", GAME_PLAYER_NAME_MAX, p_card->mHolderName);
    p_info->mPin[0] = '\0';
    game_copy_player_name(side, p_info->mName);
    ingame_menu_open_name_entry(&sNamePinPopup, side);
    g_swipe_state = SWIPE_STATE_GET_NAME_PIN;
}

static void card_swipe_side_chosen(void)
{
    // Reached with -1 when no side was chosen or the swipe was cancelled; the swipe is then
    // dropped.
    if (!team_is_valid(gSelectedSide)) {
        card_swipe_flow_reset();
        return;
    }
    const int side = gSelectedSide;
    game_debug_print("Card Side Selected = %d\n", side);
    CcCardStruct card;
    // The card is fetched again because it was not kept from the idle step and may have been
    // cleared in the meantime.
    if (!cc_card_get(&card)) {
        card_swipe_flow_reset();
        return;
    }
    PLAYER_SIG_REC sig;
    memset(&sig, 0, sizeof sig);
    memcpy(sig.mSig, card.mSig, sizeof sig.mSig);
    PLAYER_INFO_REC found;
    memset(&found, 0, sizeof found);
    // A known card finishes here and returns to idle. An unknown one keeps the card and the side,
    // since the name step still needs gSelectedSide.
    if (player_info_find_by_sig(&sig, &found)) {
        card_swipe_known(side, &found);
        card_swipe_flow_reset();
        return;
    }
    card_swipe_unknown(side, &card);
}

static void card_swipe_name_entered(void)
{
    if (!team_is_valid(gSelectedSide)) {
        game_debug_print("SWIPE_STATE_GET_NAME_PIN gSelectedSide = -1\n");
    } else if (g_team_player_info[gSelectedSide].mId != 0) {
        // The signature bytes never go to any log.
        game_debug_print("New Card Sig ID=%d\n", (int)g_team_player_info[gSelectedSide].mId);
        // Completes the record begun in card_swipe_unknown, so the stored signature leads to this
        // player.
        g_new_card_sig.mId = g_team_player_info[gSelectedSide].mId;
        player_info_add_sig(&g_new_card_sig);
    }
    card_swipe_flow_reset();
}

bool card_swipe_process(float dt)
{
    if (popup_menu_is_open(&sSidePopup)) {
        popup_menu_process(&sSidePopup, dt);
        // The step that follows a popup runs on a later tick, even if the popup closes during this
        // call.
        return true;
    }
    if (popup_menu_is_open(&sNamePinPopup)) {
        popup_menu_process(&sNamePinPopup, dt);
        return true;
    }
    switch (g_swipe_state) {
    case SWIPE_STATE_IDLE: {
        CcCardStruct card;
        if (cc_card_get(&card)) {
            game_debug_print("Card slid\n");
            // With one local player the side is already known, so no popup opens and the side step
            // runs on the next call.
            if (g_num_local_players == 1) {
                gSelectedSide = gLocalTeam;
            } else {
                ingame_menu_open_select_team(&sSidePopup);
            }
            g_swipe_state = SWIPE_STATE_SIDE;
        }
        break;
    }
    case SWIPE_STATE_SIDE:
        card_swipe_side_chosen();
        break;
    case SWIPE_STATE_GET_NAME_PIN:
        card_swipe_name_entered();
        break;
    default:
        // A state value outside the known ones drops any pending swipe and returns to idle.
        card_swipe_flow_reset();
        break;
    }
    return false;
}
