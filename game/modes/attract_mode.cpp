// The attract loop: its mode record, entering and leaving, the screen timer,
// the updater's idle flags and the screens without a replay (leaderboards,
// logo, title, warning, lobby, tips, score background). The high-score and
// tutorial screens are in attract_replay.cpp.
#include "game/modes/attract_mode.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "announcer/announcer_calls.h"
#include "devices/controls.h"
#include "devices/sound.h"
#include "foundation/debug.h"
#include "foundation/metrics.h"
#include "foundation/mono_clock.h"
#include "foundation/timezone.h"
#include "game/app/main.h"
#include "game/flow/mode.h"
#include "game/modes/attract_mode_internal.h"
#include "game/modes/main_menu_mode.h"
#include "game/modes/vs_attract_mode.h"
#include "game/play/common_mode.h"
#include "game/ui/ui_money.h"
#include "graphics/2d/fonts.h"
#include "net/client.h"
#include "net/lan.h"
#include "net/lobby.h"
#include "net/player.h"
#include "net/updater_shm.h"
#include "operator/nonvol.h"
#include "records/tourn_board.h"
#include "sim/team.h"

#define ATTRACT_TITLE_PICTURE "data/bkgs/brasko.png"
#define ATTRACT_BOARD_PICTURE "data/UI/tournament/active_tournament_BG.png"

// Milliseconds per screen, indexed like sAttractRows, so the two tables must keep the same order:
// entry 7, the tutorial, has 45000, which is 45 seconds.
const uint32_t ATTRACT_DURATIONS[ATTRACT_NUM_SCREENS] = {
    10000, 10000, 5000, 5000, 5000, 10000, 10000, 45000, 10000,
};
int32_t g_attract_table_type = 4;
// Shared by all the screens and kept between visits, so the board index and the tip page go on
// from where the last visit left them.
AttractMode gAttract;
// Set by attract_enter and cleared by attract_exit; attract_set_running can override it from
// outside.
static bool sbAttractRunning = false;

// Row functions of the replay screens (attract_replay.cpp).
void attract_high_score_init(void);
void attract_high_score_main(float dt);
void attract_high_score_draw(void);
void attract_high_score_exit(void);
void attract_tutorial_init(void);
void attract_tutorial_main(float dt);
void attract_tutorial_draw(void);
void attract_tutorial_exit(void);

static void attract_board_init(void);
static void attract_board_main(float dt);
static void attract_board_draw(void);
static void attract_board_exit(void);
static void attract_footer_draw(void) { common_mode_draw_credits(0); }
static void attract_lobby_init(void);
static void attract_lobby_main(float dt);
static void attract_lobby_draw(void);
static void attract_lobby_exit(void);
static void attract_tips_init(void);
static void attract_tips_main(float dt);
static void attract_tips_draw(void);
static void attract_score_bg_init(void);
static void attract_score_bg_main(float dt);
static void attract_score_bg_draw(void);

// ---- the mode record ----

static SubmodeDef sBoardScreen = { attract_board_init, attract_board_main, nullptr, nullptr, attract_board_draw,
                                   attract_board_exit, 1, ATTRACT_TITLE_PICTURE, 0, "" };
static SubmodeDef sHighScoreScreen = { attract_high_score_init, attract_high_score_main, nullptr, nullptr,
                                       attract_high_score_draw, attract_high_score_exit, 1, ATTRACT_TITLE_PICTURE,
                                       0, "" };
// A still screen needs no functions of its own: the overlay shows the picture, attract_tick runs
// the timer and the footer draws the credits.
static SubmodeDef sLogoScreen = { nullptr, attract_tick, nullptr, nullptr, attract_footer_draw, nullptr, 1,
                                  "data/bkgs/oxa.png", 0, "" };
static SubmodeDef sTitleScreen = { nullptr, attract_tick, nullptr, nullptr, attract_footer_draw, nullptr, 1,
                                   ATTRACT_TITLE_PICTURE, 0, "" };
static SubmodeDef sWarningScreen = { nullptr, attract_tick, nullptr, nullptr, attract_footer_draw, nullptr, 1,
                                     "data/bkgs/aama_warning.png", 0, "" };
static SubmodeDef sLobbyScreen = { attract_lobby_init, attract_lobby_main, nullptr, nullptr, attract_lobby_draw,
                                   attract_lobby_exit, 1, ATTRACT_BOARD_PICTURE, 0, "" };
static SubmodeDef sTipsScreen = { attract_tips_init, attract_tips_main, nullptr, nullptr, attract_tips_draw,
                                  nullptr, 0, "", 0, "" };
static SubmodeDef sTutorialScreen = { attract_tutorial_init, attract_tutorial_main, nullptr, nullptr,
                                      attract_tutorial_draw, attract_tutorial_exit, 0, "", 0, "" };
static SubmodeDef sScoreBgScreen = { attract_score_bg_init, attract_score_bg_main, nullptr, nullptr,
                                     attract_score_bg_draw, nullptr, 0, "", 0, "" };
// The duration of -1 turns off the mode manager's own timing, so rows advance only through
// attract_tick and ATTRACT_DURATIONS. The order matters to code that uses row numbers, such as the
// submode_change(1) in attract_enter that leads to the high scores.
static SubmodeEntry sAttractRows[ATTRACT_NUM_SCREENS] = {
    { &sBoardScreen, FADE_BLACK, -1.0f },    { &sHighScoreScreen, FADE_BLACK, -1.0f },
    { &sLogoScreen, FADE_BLACK, -1.0f },     { &sTitleScreen, FADE_BLACK, -1.0f },
    { &sWarningScreen, FADE_BLACK, -1.0f },  { &sLobbyScreen, FADE_BLACK, -1.0f },
    { &sTipsScreen, FADE_BLACK, -1.0f },     { &sTutorialScreen, FADE_BLACK, -1.0f },
    { &sScoreBgScreen, FADE_BLACK, -1.0f },
};
ModeDef attract_mode_def = { attract_enter, attract_exit, sAttractRows, ATTRACT_NUM_SCREENS };

// ---- rules ----

bool attract_screen_is_over(uint64_t now_msec, uint64_t start_msec, uint32_t duration_msec)
{
    // The limit itself still belongs to the screen: with a duration of 5000 it is over at 5001 ms.
    // The subtraction is unsigned, so now_msec must not lie before start_msec.
    return now_msec - start_msec > (uint64_t)duration_msec;
}

bool attract_idle_in_use(bool b_can_play, uint64_t attract_msec)
{
    // Counts as in use only during the first ATTRACT_IDLE_AFTER_MSEC of the attract loop, that
    // limit included, and only while play is possible.
    return b_can_play && attract_msec <= ATTRACT_IDLE_AFTER_MSEC;
}

bool attract_lobby_request_due(bool b_asked, uint64_t now_msec, uint64_t last_msec)
{
    // The first request is due at once, whatever last_msec holds; later ones wait for the full
    // interval.
    return !b_asked || now_msec - last_msec >= ATTRACT_LOBBY_REQUEST_MSEC;
}

int32_t attract_next_table_type(int32_t table_type)
{
    // Once started, the cycle alternates through bumper, lucky 13 and beginner. Pyramid and
    // professional lead into it but are not returned to, and an unknown type stays as it is.
    switch (table_type) {
    case RULES_BEGINNER:
    case RULES_PYRAMID:
    case RULES_PROFESSIONAL: return RULES_BUMPER;
    case RULES_BUMPER: return RULES_LUCKY13;
    case RULES_LUCKY13: return RULES_BEGINNER;
    default: return table_type;
    }
}

const char* attract_tutorial_file_name(int32_t position)
{
    // basic.og is listed twice, so it comes round before both the offense and the defense file.
    static const char* const skFiles[ATTRACT_NUM_TUTORIAL_FILES] = { "basic.og", "offense.og", "basic.og",
                                                                      "defense.og" };
    int32_t at = position % ATTRACT_NUM_TUTORIAL_FILES;
    // The remainder of a negative position is negative in C++, so it is moved back into range:
    // position -1 gives the last index instead of reading before the table.
    if (at < 0) at += ATTRACT_NUM_TUTORIAL_FILES;
    return skFiles[at];
}

bool attract_board_is_recent(uint32_t stop_time, uint32_t now)
{
    // The sum is made in 64 bits so that a late stop time cannot wrap round to a small number. A
    // board that has not stopped yet passes too, since its stop time is already past now.
    return (uint64_t)stop_time + ATTRACT_BOARD_RECENT_SECONDS >= (uint64_t)now;
}

// Finds the next recent board from a starting index, going round the list in either direction.
// With recent boards 0 and 3 out of 4, a step of 1 from 0 passes 1 and 2 and returns 3. When no
// board is recent the starting index comes back, reduced into range.
uint32_t attract_board_step(const bool* p_recent, int32_t count, uint32_t from, int32_t step)
{
    ASSERT_OR_RETURN(p_recent != NULL, 0);
    if (count <= 0) return 0;
    if (count > COMP_MAX_LEADERBOARDS) count = COMP_MAX_LEADERBOARDS;
    // The start may lie past the end, because attract_board_exit increments the index without
    // wrapping it.
    uint32_t at = from % (uint32_t)count;
    for (int32_t tries = 0; tries < count; tries++) {
        // Adding count keeps a backward step from going negative: from 0 with a step of -1 and 5
        // boards, (0 - 1 + 5) % 5 is 4. This holds for steps no lower than -count.
        at = (uint32_t)(((int64_t)at + step + count) % count);
        if (p_recent[at]) return at;
    }
    return from % (uint32_t)count;
}

int32_t attract_next_high_score_list(int32_t list)
{
    int32_t next = list + 1;
    // The lists run from 0 to 5; after 5, or for a negative result, the round starts again at 0.
    return next > 5 || next < 0 ? 0 : next;
}

int32_t attract_get_screen_index(void) { return gAttract.mIndex; }

// ---- entering, leaving, the timer ----

void attract_startup(void) {}
bool attract_is_running(void) { return sbAttractRunning; }
void attract_set_running(bool b_running) { sbAttractRunning = b_running; }

void attract_request_high_scores(int32_t list)
{
    // Stores the list before the wanted one, so that attract_next_high_score_list yields the
    // wanted one: a request for 3 stores 2, and a request for 0 stores 5.
    gAttract.mHighScoreList = list - 1 < 0 ? 5 : list - 1;
    gAttract.mbShowHighScoresNext = true;
}

// A negative index turns into a very large unsigned one, which attract_board_init resets to 0 when
// there are boards to show.
void attract_set_board(int32_t index) { gAttract.mBoardIndex = (uint32_t)index; }

bool attract_high_scores_requested(int32_t* p_list)
{
    if (p_list != nullptr) *p_list = gAttract.mHighScoreList;
    // Reading leaves the request in place; attract_enter is what clears it.
    return gAttract.mbShowHighScoresNext;
}

static void attract_set_activity(uint8_t value)
{
    uint8_t* p_status = updater_shm_game_status();
    // Without the shared status block there is nowhere to report to, so the call does nothing.
    if (p_status == nullptr) return;
    p_status[GAME_STATUS_ACTIVITY_OFFSET_0] = value;
    p_status[GAME_STATUS_ACTIVITY_OFFSET_1] = value;
}

void attract_update_idle_flags(void)
{
    // Measured from the entry into the attract loop, not from the current screen, so changing
    // screens does not restart the idle time.
    const uint64_t run_msec = mono_clock_msec() - gAttract.mStartMsec;
    attract_set_activity(attract_idle_in_use(common_mode_can_play(), run_msec) ? 1 : 0);
}

// Runs as the mode's mpInit, before row 0 is entered. It ends a connection that is still open,
// resets the state left by a game and starts both clocks.
void attract_enter(void)
{
    net_set_state_id(2);
    announcer_disable();
    CLIENT_MANAGER* p_client = main_get_client_manager();
    if (client_manager_player_connected(p_client)) player_end_communications(client_manager_get_player(p_client));
    common_mode_set_status("");
    g_game_in_progress = 0;
    sbAttractRunning = true;
    sound_set_master_volume(g_nonvol.vol[1]);
    metrics_request_reset();
    // Must be set before attract_update_idle_flags, which measures the idle time from it.
    gAttract.mStartMsec = mono_clock_msec();
    attract_update_idle_flags();
    if (gAttract.mbShowHighScoresNext) {
        // Cleared as it is used, so one request affects one entry. The change is queued behind the
        // one now running: the board screen is entered and fades in before the high scores follow.
        gAttract.mbShowHighScoresNext = false;
        submode_change(1);
    }
    gAttract.mIndex = 0;
    gAttract.mScreenStartMsec = mono_clock_msec();
}

// Undoes the entry's settings for the next mode: the announcer is enabled again, and the activity
// flags go to 1 however long the loop had been idle.
void attract_exit(void)
{
    sbAttractRunning = false;
    metrics_request_reset();
    net_set_state_id(0);
    announcer_enable();
    attract_set_activity(1);
}

// Moves the index and requests the matching row. After row 8 the index equals ATTRACT_NUM_SCREENS
// and the mode gives way to vs_attract_mode_def; the next attract_enter sets the index back to 0.
static void attract_advance(void)
{
    gAttract.mIndex++;
    // The clock starts at the request, so the old screen's fade-out and the new one's fade-in both
    // count towards the new screen's duration.
    gAttract.mScreenStartMsec = mono_clock_msec();
    if (gAttract.mIndex < ATTRACT_NUM_SCREENS) submode_change(gAttract.mIndex);
    else mode_change(&vs_attract_mode_def);
}

// The shared timer step of the screens here, called either directly as the row's update or first
// thing in the screen's own main function.
void attract_tick(float dt)
{
    (void)dt;
    // While a change is queued or fading, neither buttons nor the timer may act; otherwise a tick
    // during the fade could advance again and skip a screen.
    if (mode_change_pending()) return;
    // Select skips a screen only when a game cannot start; the camera, comm and menu buttons skip
    // in either case.
    const bool b_skip = (controls_pressed(BUTTON_SELECT) && !common_mode_can_start()) ||
                        controls_pressed(BUTTON_CAMERA | BUTTON_COMM | BUTTON_MENU);
    if (b_skip) {
        attract_advance();
        return;
    }
    // Holding the music button keeps the current screen up, though the buttons above still skip.
    // The clock is not paused, so a screen whose time has passed ends on the first tick after the
    // release.
    if ((g_controls_held & BUTTON_MUSIC) != 0) return;
    int32_t at = gAttract.mIndex;
    // The index is past the last row once the loop has finished, and ATTRACT_DURATIONS must not be
    // read there.
    if (at < 0 || at >= ATTRACT_NUM_SCREENS) return;
    if (attract_screen_is_over(mono_clock_msec(), gAttract.mScreenStartMsec, ATTRACT_DURATIONS[at])) attract_advance();
}

// ---- small drawing helpers ----

void attract_text(TextContext* p_ctx, int font, int align, uint32_t color, float x, float y)
{
    *p_ctx = font_context_make(font, align, color, x, y);
}

void attract_draw_date_time(float x, float y, uint32_t seconds, uint32_t color)
{
    char text[TIMEZONE_DATE_TIME_SIZE];
    // Shows the time in the zone chosen by the operator setting tz.
    timezone_format_date_time(text, (time_t)seconds, time_zones_get_name((int)g_nonvol.tz));
    TextContext ctx;
    attract_text(&ctx, FNT_KOZUKA17, FONT_ALIGN_LEFT, color, x, y);
    font_printf(&ctx, "%s\n", text);
}

// The puck picture of a colour and decal ("data/UI/high_score/pred1.png"),
// top-left at (x, top), at scale 0.45; nothing outside the 8 x 8 pictures.
void attract_draw_puck_icon(int32_t color, int32_t decal, float x, float top)
{
    // Indexed by team colour, so the order must follow the colour numbers.
    static const char* const skStems[TEAM_COLOR_MAX] = { "pred", "pblue", "pgreen", "pyellow",
                                                         "ppurple", "ppink", "pblack", "porange" };
    if (color < 0 || color >= TEAM_COLOR_MAX || decal < 0 || decal > 7) return;
    char file[64];
    // The files count decals from 1 while decal counts from 0: colour 1 with decal 2 gives
    // pblue3.png.
    snprintf(file, sizeof file, "data/UI/high_score/%s%d.png", skStems[color], (int)decal + 1);
    ui_element_draw_image(file, x, top, 0.45f, 0.45f);
}

// ---- leaderboards (row 0) ----

static void attract_board_init(void)
{
    // The boards must be built before they are counted and read. With both local and server
    // tournaments off, the count is 0 and the title picture is shown instead.
    tournament_build_leaderboards();
    gAttract.mBoardCount =
        (tournament_local_enabled() || tournament_server_enabled()) ? leaderboard_get_count() : 0;
    // The count is forced into 0 to COMP_MAX_LEADERBOARDS because it limits the writes to
    // mBoardRecent below.
    if (gAttract.mBoardCount > COMP_MAX_LEADERBOARDS) gAttract.mBoardCount = COMP_MAX_LEADERBOARDS;
    if (gAttract.mBoardCount < 0) gAttract.mBoardCount = 0;
    memset(gAttract.mBoardRecent, 0, sizeof gAttract.mBoardRecent);
    gAttract.mBoardShown = 0;
    const uint32_t now = (uint32_t)time(nullptr);
    for (int32_t ii = 0; ii < gAttract.mBoardCount; ii++) {
        TOURN_BOARD board;
        // A board that cannot be read stays marked as not recent from the memset, so the stepping
        // passes over it.
        if (!leaderboard_get_board(ii, &board)) continue;
        gAttract.mBoardRecent[ii] = attract_board_is_recent(board.mStopTime, now);
        if (gAttract.mBoardRecent[ii]) gAttract.mBoardShown++;
    }
    // Written into the submode record itself; the mode manager loads mOverlayFile only after this
    // function returns, so the choice takes effect on this visit.
    snprintf(sBoardScreen.mOverlayFile, sizeof sBoardScreen.mOverlayFile, "%s",
             gAttract.mBoardShown > 0 ? ATTRACT_BOARD_PICTURE : ATTRACT_TITLE_PICTURE);
    ui_element_load(&gAttract.mTournament, 83.0f, 0.0f, 1, 1, 1, 1, 1, 1, "data/UI/tournament/tournament.txt",
                    UI_STATE_SHOWN, 0, 0, 0);
    ui_element_load(&gAttract.mTournamentResults, 83.0f, 0.0f, 1, 1, 1, 1, 1, 1,
                    "data/UI/tournament/tournament_results.txt", UI_STATE_SHOWN, 0, 0, 0);
    if (gAttract.mBoardShown > 0) {
        // The index comes from the last visit or from attract_set_board, so it may be past the end
        // or on a board that is no longer recent. The first case restarts at 0, the second moves
        // on to the next recent board.
        if (gAttract.mBoardIndex >= (uint32_t)gAttract.mBoardCount) gAttract.mBoardIndex = 0;
        if (!gAttract.mBoardRecent[gAttract.mBoardIndex])
            gAttract.mBoardIndex = attract_board_step(gAttract.mBoardRecent, gAttract.mBoardCount,
                                                      gAttract.mBoardIndex, 1);
    }
}

static void attract_board_main(float dt)
{
    attract_tick(dt);
    // With no recent board there is nothing to step through, and the trackball is ignored.
    if (gAttract.mBoardShown > 0) {
        if (controls_pressed(TRACKBALL_RIGHT))
            gAttract.mBoardIndex = attract_board_step(gAttract.mBoardRecent, gAttract.mBoardCount,
                                                      gAttract.mBoardIndex, 1);
        else if (controls_pressed(TRACKBALL_LEFT))
            gAttract.mBoardIndex = attract_board_step(gAttract.mBoardRecent, gAttract.mBoardCount,
                                                      gAttract.mBoardIndex, -1);
    }
    ui_element_update(&gAttract.mTournament);
    ui_element_update(&gAttract.mTournamentResults);
}

static void attract_board_exit(void)
{
    // The next visit opens on a following board. The result may equal the count;
    // attract_board_init handles that.
    if (gAttract.mBoardShown > 0) gAttract.mBoardIndex++;
}

static void attract_board_draw(void)
{
    TOURN_BOARD board;
    // When nothing can be shown, only the overlay picture and the credits remain.
    if (gAttract.mBoardShown > 0 && leaderboard_get_board((int)gAttract.mBoardIndex, &board)) {
        const uint32_t now = (uint32_t)time(nullptr);
        // Chooses between two layouts: a running board lists entry dates, and a finished one lists
        // prizes.
        const bool b_running = now < board.mStopTime;
        ui_element_draw(b_running ? &gAttract.mTournament : &gAttract.mTournamentResults, false, false, false);
        TextContext ctx;
        attract_text(&ctx, FNT_KOZUKA24, FONT_ALIGN_CENTER, 0xFFFFFFFFu, 155.0f, 345.0f);
        font_print_fit_shadowed(&ctx, 300.0f, board.mName);
        // Types 0 and 1 print an amount of money, with type 1 labelled as incremental. Type 2
        // prints the prize as text from mDescription, and other types print no prize line.
        switch (board.mPrizeType) {
        case 0:
            attract_text(&ctx, FNT_KOZUKA24, FONT_ALIGN_LEFT, 0xFFFFFFFFu, 435.0f, 345.0f);
            font_print(&ctx, "Prize:  ");
            ui_print_money(&ctx, board.mPrizeStart);
            font_print(&ctx, "\n");
            break;
        case 1:
            attract_text(&ctx, FNT_KOZUKA24, FONT_ALIGN_LEFT, 0xFFFFFFFFu, 325.0f, 345.0f);
            font_print(&ctx, "Incremental Prize: ");
            ui_print_money(&ctx, board.mPrizeStart);
            font_print(&ctx, "\n");
            break;
        case 2:
            attract_text(&ctx, FNT_KOZUKA24, FONT_ALIGN_CENTER, 0xFFFFFFFFu, 485.0f, 345.0f);
            font_printf_fit_shadowed(&ctx, 300.0f, "Prize: %s\n", board.mDescription);
            break;
        default: break;
        }
        char start[TIMEZONE_DATE_TIME_SIZE], stop[TIMEZONE_DATE_TIME_SIZE];
        const char* p_zone = time_zones_get_name((int)g_nonvol.tz);
        timezone_format_date_time(start, (time_t)board.mStartTime, p_zone);
        timezone_format_date_time(stop, (time_t)board.mStopTime, p_zone);
        attract_text(&ctx, FNT_KOZUKA17, FONT_ALIGN_CENTER, 0xFFFFFFFFu, 320.0f, 315.0f);
        font_printf(&ctx, "STARTS: %s      ENDS: %s\n", start, stop);
        const uint32_t yellow = 0xFFFF00FFu;
        const struct { const char* mpText; float mX; } heads[4] = {
            { "RANK", 32.0f }, { "NAME", 145.0f }, { "SCORE", 325.0f }, { b_running ? "DATE" : "PRIZE", 410.0f },
        };
        for (const auto& head : heads) {
            attract_text(&ctx, FNT_KOZUKA17, FONT_ALIGN_LEFT, yellow, head.mX, 270.0f);
            font_print(&ctx, head.mpText);
        }
        const int rows = leaderboard_get_entry_count((int)gAttract.mBoardIndex);
        // Seven lines fit: the text starts at y 235 and drops 28 per line, so the last one stands
        // at 67. An entry that cannot be read leaves its line blank, and the later ranks keep
        // their places.
        for (int ii = 0; ii < rows && ii < 7; ii++) {
            TOURN_SCORE row;
            if (!leaderboard_get_entry((int)gAttract.mBoardIndex, ii, &row)) continue;
            const float y = 235.0f - 28.0f * (float)ii;
            const uint32_t color = ii == 0 ? yellow : 0xFFFFFFFFu;
            // The icon's top grows with the row while the text's y shrinks, since the two are
            // placed from opposite vertical directions: row 2 has its icon at 278 and its text at
            // 179.
            attract_draw_puck_icon(row.mColor, row.mDecal, 101.0f, 222.0f + 28.0f * (float)ii);
            attract_text(&ctx, FNT_KOZUKA24, FONT_ALIGN_CENTER, color, 56.0f, y);
            font_printf(&ctx, "#%d", ii + 1);
            attract_text(&ctx, FNT_KOZUKA24, FONT_ALIGN_LEFT, color, 145.0f, y);
            font_print_fit_shadowed(&ctx, 160.0f, row.mPlayerName);
            int32_t score = (int32_t)row.mScore;
            // For this table the score is shown as the distance from the points per game: if that
            // setting is 13, a stored 4 appears as 9.
            if (board.mTable == RULES_LUCKY13) score = (int32_t)g_nonvol.ptspergame[0] - score;
            attract_text(&ctx, FNT_KOZUKA24, FONT_ALIGN_LEFT, color, 325.0f, y);
            font_printf(&ctx, "%d", (int)score);
            if (b_running) {
                attract_draw_date_time(410.0f, y, row.mEntryTime, color);
            } else if (board.mPrizeType == 2) {
                // A prize given as text belongs to the winner alone, so only the first line shows
                // it.
                if (ii == 0) {
                    attract_text(&ctx, FNT_KOZUKA24, FONT_ALIGN_LEFT, color, 410.0f, y);
                    font_printf_fit_shadowed(&ctx, 215.0f, "%s\n", board.mDescription);
                }
            } else if (ii <= 13 && board.mPayout[ii] > 0.0f) {
                // Reached only for a payout above zero, so places without a prize leave the column
                // empty.
                attract_text(&ctx, FNT_KOZUKA24, FONT_ALIGN_LEFT, color, 410.0f, y);
                ui_print_money(&ctx, board.mPayout[ii]);
            }
        }
    }
    common_mode_draw_credits(0);
}

// ---- online lobby (row 5) ----

static void attract_lobby_init(void)
{
    gAttract.mLobbyCount = 0;
    // Makes the first tick ask for the player list at once instead of waiting for the interval.
    gAttract.mbLobbyAsked = false;
    ui_element_load(&gAttract.mLobbyBackground, -5.0f, -8.0f, 1, 1, 1, 1, 1, 1,
                    "data/UI/remote_player/background.txt", UI_STATE_SHOWN, 0, 0, 0);
    ui_element_load(&gAttract.mLobbyNobody, 133.0f, 194.0f, 1, 1, 1, 1, 1, 1,
                    "data/UI/remote_player/Lobby_Nobody.txt", UI_STATE_ENTERING, 0, 0, 0);
    ui_element_load(&gAttract.mLobbyFrame, 358.0f, 370.0f, 1, 1, 1, 1, 1, 1, "data/UI/remote_player/Lobby_Frame.txt",
                    UI_STATE_ENTERING, 0, 0, 0);
    ui_element_load(&gAttract.mLobbyJoin, 410.0f, 390.0f, 1, 1, 1, 1, 1, 1, "data/UI/remote_player/Lobby_Join.txt",
                    UI_STATE_ENTERING, 0, 0, 0);
    ui_element_load(&gAttract.mLobbyChallenge, 399.0f, 385.0f, 1, 1, 1, 1, 1, 1,
                    "data/UI/remote_player/Lobby_Challenge.txt", UI_STATE_ENTERING, 0, 0, 0);
    CLIENT_MANAGER* p_client = main_get_client_manager();
    // The elements are loaded before this test, so the screen can still be drawn without a client.
    if (p_client == nullptr) return;
    PLAYER_DATA player;
    memset(&player, 0, sizeof player);
    main_fill_player_location(&player);
    // The player data is set before the lobby connection is requested below.
    client_manager_set_player_data(p_client, &player);
    // Only a cabinet that offers remote play joins the lobby.
    if (g_nonvol.ltyp != 0) main_menu_connect_lobby_server();
}

// The lobby's entries as lines: not this cabinet's own player, of this
// cabinet's kind, at most 18.
static void attract_lobby_collect(CLIENT_MANAGER* p_client)
{
    // Starting from 0 on every call rebuilds the list, so players who have left disappear from it.
    gAttract.mLobbyCount = 0;
    LOBBY* p_lobby = client_manager_get_lobby(p_client);
    NET_PLAYER* p_own = client_manager_get_player(p_client);
    if (p_lobby == nullptr) return;
    // Without an own player, -1 takes the place of the id to leave out.
    const int32_t own_id = p_own != nullptr ? p_own->mServerId.load() : -1;
    // The lock covers the whole walk, so the list cannot change under it. The descriptions are
    // copied into mLobbyLines, which lets the drawing work without the lock.
    pthread_mutex_lock(&p_lobby->mMutex);
    for (LOBBY_PLAYER* p = p_lobby->mpHead; p != nullptr && gAttract.mLobbyCount < ATTRACT_LOBBY_MAX_LINES;
         p = p->mpNext) {
        // Tested before a line is taken, so entries passed over do not use up any of the limited
        // lines.
        if (p->mServerId == own_id || p->mClientKind != GAME_CLIENT_KIND) continue;
        char* p_line = gAttract.mLobbyLines[gAttract.mLobbyCount++];
        snprintf(p_line, ATTRACT_LOBBY_LINE_SIZE, "%s", player_data_get_description(&p->mPlayerData));
    }
    pthread_mutex_unlock(&p_lobby->mMutex);
}

static void attract_lobby_main(float dt)
{
    attract_tick(dt);
    UiElement* elements[5] = { &gAttract.mLobbyBackground, &gAttract.mLobbyNobody, &gAttract.mLobbyFrame,
                               &gAttract.mLobbyJoin, &gAttract.mLobbyChallenge };
    for (UiElement* p_element : elements) ui_element_update(p_element);
    CLIENT_MANAGER* p_client = main_get_client_manager();
    if (p_client == nullptr) return;
    const uint64_t now = mono_clock_msec();
    if (attract_lobby_request_due(gAttract.mbLobbyAsked, now, gAttract.mLobbyAskedMsec)) {
        gAttract.mbLobbyAsked = true;
        // The time is noted even when no player is connected, so the next attempt also waits for
        // the full interval.
        gAttract.mLobbyAskedMsec = now;
        if (client_manager_player_connected(p_client))
            client_get_available_players(client_manager_get_player(p_client));
    }
    // Runs on every tick, not just after a request, so changes to the lobby list show up as soon
    // as they are in it.
    attract_lobby_collect(p_client);
}

static void attract_lobby_draw(void)
{
    ui_element_draw(&gAttract.mLobbyBackground, false, false, false);
    if (gAttract.mLobbyCount == 0) {
        ui_element_draw(&gAttract.mLobbyNobody, false, false, false);
    } else {
        ui_element_draw(&gAttract.mLobbyFrame, false, false, false);
        ui_element_draw(&gAttract.mLobbyJoin, false, false, false);
        ui_element_draw(&gAttract.mLobbyChallenge, false, false, false);
        // Up to 18 players are collected but only the first 8 are drawn, the last at y 260 - 7 *
        // 32 = 36.
        for (int ii = 0; ii < gAttract.mLobbyCount && ii < 8; ii++) {
            TextContext ctx;
            attract_text(&ctx, FNT_KOZUKA28, FONT_ALIGN_CENTER, 0xFFFFFFFFu, 320.0f, 260.0f - 32.0f * (float)ii);
            font_printf_fit_shadowed(&ctx, 500.0f, "%s\n", gAttract.mLobbyLines[ii]);
        }
    }
    common_mode_draw_credits(0);
}

// Ends the connection the lobby screen may have opened, and only then clears the status text and
// the player data set on entry.
static void attract_lobby_exit(void)
{
    CLIENT_MANAGER* p_client = main_get_client_manager();
    if (p_client != nullptr && client_manager_player_connected(p_client))
        player_end_communications(client_manager_get_player(p_client));
    common_mode_set_status("");
    if (p_client != nullptr) client_manager_clear_player_data(p_client);
}

// ---- tips (row 6) ----

static void attract_tips_init(void)
{
    static const char* const skPages[ATTRACT_NUM_TIP_PAGES] = {
        "data/UI/loading_screen/just_learning.txt", "data/UI/loading_screen/name_entry_basics.txt",
        "data/UI/loading_screen/customize_the_fun.txt", "data/UI/loading_screen/shot_shaping.txt",
    };
    // All the pages are loaded on each visit, although only the one chosen below is updated and
    // drawn.
    for (int ii = 0; ii < ATTRACT_NUM_TIP_PAGES; ii++)
        ui_element_load(&gAttract.mTipPages[ii], 0.0f, 0.0f, 1, 1, 1, 1, 1, 1, skPages[ii], UI_STATE_ENTERING, 0, 0, 0);
    ui_element_load(&gAttract.mTipInstructions, 9.0f, 398.0f, 1, 1, 1, 1, 1, 1,
                    "data/UI/loading_screen/customize_the_fun_instructions.txt", UI_STATE_ENTERING, 0, 0, 0);
    // Moves one page per visit and wraps after the last: 2 leads to 3, and 3 leads to 0. The page
    // then stays fixed until the next entry.
    gAttract.mTipPage = gAttract.mTipPage + 1 > 3 ? 0 : gAttract.mTipPage + 1;
}

static void attract_tips_main(float dt)
{
    attract_tick(dt);
    ui_element_update(&gAttract.mTipPages[gAttract.mTipPage]);
    // Only page 2, customize_the_fun, has a separate instructions element; attract_tips_draw makes
    // the same test, so it is drawn only where it is updated.
    if (gAttract.mTipPage == 2) ui_element_update(&gAttract.mTipInstructions);
}

static void attract_tips_draw(void)
{
    ui_element_draw(&gAttract.mTipPages[gAttract.mTipPage], false, false, false);
    if (gAttract.mTipPage == 2) ui_element_draw(&gAttract.mTipInstructions, false, false, false);
    common_mode_draw_credits(0);
}

// ---- score background (row 8) ----

static int attract_score_bg_element(int32_t table_type)
{
    // The results index the file table in attract_score_bg_init: 0 standard, 1 circular, 2 bumper.
    // Types without a picture of their own share the standard one.
    switch (table_type) {
    case RULES_BUMPER: return 2;
    case RULES_LUCKY13: return 1;
    default: return 0;
    }
}

static void attract_score_bg_init(void)
{
    // Advanced once on entry, so updating and drawing use the same table type for the whole visit
    // and the next visit shows the following one.
    g_attract_table_type = attract_next_table_type(g_attract_table_type);
    static const char* const skFiles[3] = { "data/UI/loading_screen/score_background_standard.txt",
                                            "data/UI/loading_screen/score_background_circular.txt",
                                            "data/UI/loading_screen/score_background_bumper.txt" };
    for (int ii = 0; ii < 3; ii++)
        ui_element_load(&gAttract.mScoreBackground[ii], 0.0f, 0.0f, 1, 1, 1, 1, 1, 1, skFiles[ii], UI_STATE_ENTERING,
                        0, 0, 0);
}

static void attract_score_bg_main(float dt)
{
    attract_tick(dt);
    // Only the background of the current table type is updated, and the draw function picks the
    // same one through the same mapping.
    ui_element_update(&gAttract.mScoreBackground[attract_score_bg_element(g_attract_table_type)]);
}

static void attract_score_bg_draw(void)
{
    ui_element_draw(&gAttract.mScoreBackground[attract_score_bg_element(g_attract_table_type)], false, false, false);
    common_mode_draw_credits(0);
}
