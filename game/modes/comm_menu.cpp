// The chat menu: the ring of canned messages, its pages, sending and the
// ticker lines of sent and received messages.
#include "game/modes/comm_menu.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "devices/controls.h"
#include "devices/trackball.h"
#include "foundation/debug.h"
#include "foundation/lib_timer.h"
#include "game/app/main.h"
#include "game/play/game_state.h"
#include "game/ui/message_ticker.h"
#include "graphics/2d/draw2d.h"
#include "graphics/2d/fonts.h"
#include "graphics/2d/tex2d.h"
#include "net/client.h"
#include "sim/player_data.h"

// Turns trackball movement into a choice from a ring of canned messages, sends the choice to the
// remote player and posts it on the local ticker. comm_menu_launch takes the trackball from the
// game and saves its position; comm_menu_process then re-reads the pointed message on each call
// until BUTTON_COMM is up, and ends in comm_menu_close, which gives the trackball back. CommMenu
// carries the page and the outcome of the last close over to the next launch, so comm_menu_init
// has to come first. Received messages arrive as a page and an index and reach the ticker through
// the same comm_menu_post.
enum {
    COMM_FONT_POINTED = 9,   // KOZUKA28
    COMM_FONT_OTHER   = 7,   // KOZUKA17
    COMM_TRACKBALL_CENTRE = 1024,
};
// Both radii are in trackball units from the ring's centre, not in screen pixels.
static const float COMM_POINT_RADIUS = 133.0f;
static const float COMM_MAX_RADIUS = 200.0f;
static const uint64_t COMM_PAGE_AGAIN_USEC = 2000000;
static const uint32_t COMM_POINTED_RGBA = 0xFFCD39FFu;

// A message is identified to the remote side by its page and index, so moving an entry changes
// what an index means; the column also fixes its place in COMM_OFFSETS.
static const char* const COMM_MESSAGES[COMM_NUM_PAGES][COMM_MESSAGE_MAX] = {
    {"Yes", "No Problem", "Expert?", "Be Right Back", "Be Back Later", "Gotta Go", "No", "Same Time\nTomorrow?",
     "Rematch?", "Hurry Up", "Beginner?", "Sorry"},
    {"Nice Shot", "Hi", "Nice Try", "Having Fun?", "Good Game", "Who's There?", "Thanks", "Knock Knock",
     "Great Round", "You're Good", "All Skill", "Wow!"},
    {"Top That", "Don't Mess Up", "Take That", "Choke!", "I Rule", "Fat Chance", "Had Enough?", "Try Harder",
     "Bring It On", "Practice More", "Lucky Shot", "Pwned"},
    {"brasko", "Ouch!", "WTF?", "I Meant to Do That", "Weak", "The Hammer!", "HaHaHa", "So Close", "No Way",
     "Oh No You Didn't", "Don't Think So", "Believe It"},
};

static const char* const COMM_PAGE_PICTURES[COMM_NUM_PAGES] = {
    "data/tex2d/comm_circle.png",
    "data/tex2d/comm_circle_green.png",
    "data/tex2d/comm_circle_red.png",
    "data/tex2d/comm_circle_yellow.png",
};
static const char* const COMM_ARROW_PICTURE = "data/tex2d/comm_arrow.png";

// Message positions around (320, 240), message 0 at the top, clockwise.
static const float COMM_OFFSETS[COMM_MESSAGE_MAX][2] = {
    {0, 132}, {93, 93}, {124, 44}, {132, 0}, {124, -44}, {93, -93},
    {0, -132}, {-93, -93}, {-124, -44}, {-132, 0}, {-124, 44}, {-93, 93},
};

// By TEAM_COLOR: red, blue, green, yellow, purple, pink, black (grey), orange.
static const uint32_t COMM_TEAM_RGBA[8] = {
    0xFF0000FFu, 0x0000FFFFu, 0x00FF00FFu, 0xFFFF00FFu, 0x7F007FFFu, 0xFF5FFFFFu, 0x888888FFu, 0xFF7F00FFu,
};

const char* comm_menu_message_text(int32_t page, int32_t index)
{
    if (page < 0 || page >= COMM_NUM_PAGES || index < 0 || index >= COMM_MESSAGE_MAX) return nullptr;
    return COMM_MESSAGES[page][index];
}

uint32_t comm_menu_team_rgba(int32_t team_color)
{
    if (team_color < 0 || team_color >= 8) return 0xFFFFFFFFu;
    return COMM_TEAM_RGBA[team_color];
}

// The length is capped by both `size` and TICKER_TEXT_SIZE, and snprintf cuts a longer line but
// still terminates it, which the loop below relies on. Some messages hold a line feed for the
// ring, so name "Ann" with "Same Time\nTomorrow?" becomes "Ann: Same Time Tomorrow?" on the
// one-line ticker.
void comm_menu_format_line(char* p_out, int size, const char* p_name, const char* p_message)
{
    ASSERT_OR_RETURN(p_out != NULL && size > 0);
    int limit = size < TICKER_TEXT_SIZE ? size : TICKER_TEXT_SIZE;
    snprintf(p_out, (size_t)limit, "%s: %s", p_name ? p_name : "", p_message ? p_message : "");
    for (char* p = p_out; *p != '\0'; p++) {
        if (*p == '\n' || *p == '\r') *p = ' ';
    }
}

static void comm_menu_post(MessageTicker* p_ticker, const char* p_name, const char* p_message, uint32_t rgba)
{
    if (p_ticker == nullptr) return;
    char line[TICKER_TEXT_SIZE];
    comm_menu_format_line(line, sizeof line, p_name, p_message);
    TickerMessage* p_line = ticker_message_new();
    if (p_line == nullptr) return;
    ticker_message_set_text(p_line, line);
    p_line->mColor = rgba;
    message_ticker_add(p_ticker, p_line);
}

// Zeroing alone would leave message 0 pointed, hence the explicit -1. The cleared mbClosedEmpty
// keeps the first launch on page 0.
void comm_menu_init(CommMenu* p_menu)
{
    ASSERT_OR_RETURN(p_menu != NULL);
    memset(p_menu, 0, sizeof *p_menu);
    p_menu->mPointed = -1;
}

bool comm_menu_is_open(const CommMenu* p_menu) { return p_menu != nullptr && p_menu->mbOpen; }

// Call this on a closed menu: a second launch would overwrite the saved trackball position with
// the ring's own.
void comm_menu_launch(CommMenu* p_menu)
{
    ASSERT_OR_RETURN(p_menu != NULL);
    // The page advances only if the last close had nothing pointed and was under 2 s ago; page 3
    // wraps to 0. After a sent message or a longer pause the same page returns.
    if (p_menu->mbClosedEmpty && timer_get_usec() - p_menu->mClosedUsec < COMM_PAGE_AGAIN_USEC)
        p_menu->mPage = (p_menu->mPage + 1) % COMM_NUM_PAGES;
    if (p_menu->mPage < 0 || p_menu->mPage >= COMM_NUM_PAGES) p_menu->mPage = 0;
    debug_printf("comm_menu_launch: table %d\n", p_menu->mPage);
    p_menu->mbOpen = 1;
    p_menu->mPointed = -1;
    g_game_has_trackball = 0;
    trackball_get_position(&p_menu->mSavedX, &p_menu->mSavedY);
    trackball_center();
    trackball_set_position(COMM_TRACKBALL_CENTRE, COMM_TRACKBALL_CENTRE);
}

// The message the trackball points at, -1 near the centre; a position
// beyond the outer circle is pulled back onto it.
static int32_t comm_menu_point(void)
{
    int32_t x = 0, y = 0;
    trackball_get_position(&x, &y);
    float dx = (float)(x - COMM_TRACKBALL_CENTRE), dy = (float)(y - COMM_TRACKBALL_CENTRE);
    float r = sqrtf(dx * dx + dy * dy);
    // Inside the dead zone nothing is pointed, so releasing COMM there sends nothing.
    if (r <= COMM_POINT_RADIUS) return -1;
    // Without the pull-back, a far roll would have to be undone before the pointer reacted. From
    // the 200 limit, about 67 units back towards the centre reach the dead zone. Scaling dx and dy
    // by the same factor keeps the direction.
    if (r > COMM_MAX_RADIUS) {
        float f = COMM_MAX_RADIUS / r;
        trackball_set_position(COMM_TRACKBALL_CENTRE + (int32_t)(dx * f), COMM_TRACKBALL_CENTRE + (int32_t)(dy * f));
    }
    // The angle runs clockwise from straight up, with dy negated because trackball y grows
    // downwards. The extra 15 degrees centre each 30 degree sector on its message: straight right
    // gives 90 + 15 = 105, and 105 / 30 cuts to 3, the message at offset {132, 0}. Directions
    // between left and up come out negative and are wrapped by a full turn.
    double angle = M_PI / 2.0 - atan2(-(double)dy, (double)dx) + M_PI / 12.0;
    if (angle < 0.0) angle += 2.0 * M_PI;
    int32_t pointed = (int32_t)(angle * 180.0 / M_PI / 30.0);
    if (pointed < 0) pointed = 0;
    // A tiny negative angle can round to a full turn when wrapped, which would give 12.
    if (pointed >= COMM_MESSAGE_MAX) pointed = COMM_MESSAGE_MAX - 1;
    return pointed;
}

bool comm_menu_process(CommMenu* p_menu)
{
    ASSERT_OR_RETURN(p_menu != NULL, false);
    if (!p_menu->mbOpen) return false;
    // The pointer is read before the button test, so the tick of the release acts on the current
    // position and not on the previous tick's.
    p_menu->mPointed = comm_menu_point();
    if (g_controls_held & BUTTON_COMM) return true;
    // With nothing pointed the index is -1, the text is null, and the menu closes without sending.
    const char* p_text = comm_menu_message_text(p_menu->mPage, p_menu->mPointed);
    if (p_text != nullptr) {
        CLIENT_MANAGER* p_client = main_get_client_manager();
        if (client_manager_in_match(p_client) && client_manager_player_connected(p_client)) {
            debug_printf("comm_menu_process: sending message: %d (version %d)\n", p_menu->mPointed,
                         COMM_MESSAGE_VERSION);
            client_send_player_communication(client_manager_get_player(p_client), p_menu->mPage, p_menu->mPointed,
                                             COMM_MESSAGE_VERSION, p_text);
        }
        // The local line is posted whether or not the client is connected in a match.
        const int team = gLocalTeam == 1 ? 1 : 0;
        GameVisuals* p_visuals = game_visuals_current();
        comm_menu_post(p_visuals ? &p_visuals->mTicker : nullptr,
                       player_data_get_name_or_color(&g_player_data[team], g_team_color[team]), p_text,
                       comm_menu_team_rgba(g_team_color[team]));
    }
    comm_menu_close(p_menu);
    return false;
}

// Sends nothing itself, so calling it directly abandons the pointed message. It restores the saved
// position without checking mbOpen, so it needs a preceding launch.
void comm_menu_close(CommMenu* p_menu)
{
    ASSERT_OR_RETURN(p_menu != NULL);
    p_menu->mClosedUsec = timer_get_usec();
    // Has to be read before mPointed is reset below; otherwise each close would count as empty and
    // a quick reopening would always turn the page.
    p_menu->mbClosedEmpty = p_menu->mPointed < 0 ? 1 : 0;
    p_menu->mPointed = -1;
    trackball_reset();
    trackball_history_clear();
    trackball_set_position(p_menu->mSavedX, p_menu->mSavedY);
    g_game_has_trackball = 1;
    p_menu->mbOpen = 0;
}

// Draws a 64 by 128 quad whose short edge is centred on (320, 240), turned clockwise by 30 degrees
// per message. For message 3 the angle is 90 degrees, so s = 1, c = 0 and the quad reaches from x
// = 320 to 448.
static void comm_menu_draw_arrow(int32_t pointed)
{
    TextureHandle* p_texture = tex2d_get(COMM_ARROW_PICTURE);
    if (p_texture == nullptr || p_texture->getGLName() == 0) return;
    const float a = (float)pointed * 30.0f * (float)M_PI / 180.0f;
    const float c = cosf(a), s = sinf(a);
    float u = 1.0f, v = 1.0f;
    // The picture may fill only part of its texture, so the coordinates stop at its edge: 100
    // pixels in a texture 128 wide give u = 0.78.
    if (p_texture->getDownloadedWidth() > 0) u = (float)p_texture->getWidth() / (float)p_texture->getDownloadedWidth();
    if (p_texture->getDownloadedHeight() > 0)
        v = (float)p_texture->getHeight() / (float)p_texture->getDownloadedHeight();
    const Draw2dVertex quad[4] = {
        {320.0f - 32.0f * c + 128.0f * s, 240.0f + 32.0f * s + 128.0f * c, 0.0f, 0.0f, 0.0f},
        {320.0f - 32.0f * c, 240.0f + 32.0f * s, 0.0f, 0.0f, v},
        {320.0f + 32.0f * c + 128.0f * s, 240.0f - 32.0f * s + 128.0f * c, 0.0f, u, 0.0f},
        {320.0f + 32.0f * c, 240.0f - 32.0f * s, 0.0f, u, v},
    };
    draw2d_texturing(true);
    draw2d_bind_texture(p_texture->getGLName(), __FILE__, __LINE__);
    draw2d_color(0xFFFFFFFFu);
    draw2d_quad_strip(quad, true);
}

// The order matters: page picture, then arrow, then texts on top. The menu is const here, so a bad
// page falls back to 0 locally without being corrected.
void comm_menu_draw(const CommMenu* p_menu)
{
    if (!comm_menu_is_open(p_menu)) return;
    const int page = p_menu->mPage >= 0 && p_menu->mPage < COMM_NUM_PAGES ? p_menu->mPage : 0;
    tex2d_draw(320, 240, 256, 256, COMM_PAGE_PICTURES[page]);
    if (p_menu->mPointed >= 0 && p_menu->mPointed < COMM_MESSAGE_MAX) comm_menu_draw_arrow(p_menu->mPointed);
    for (int ii = 0; ii < COMM_MESSAGE_MAX; ii++) {
        const bool b_pointed = ii == p_menu->mPointed;
        TextContext ctx;
        font_context_clear(&ctx);
        font_set_font(&ctx, b_pointed ? COMM_FONT_POINTED : COMM_FONT_OTHER);
        font_set_alignment(&ctx, FONT_ALIGN_CENTER);
        font_set_color(&ctx, b_pointed ? COMM_POINTED_RGBA : 0xFFFFFFFFu);
        font_set_position(&ctx, 320.0f + COMM_OFFSETS[ii][0], 240.0f + COMM_OFFSETS[ii][1], 0.0f);
        font_printf_shadowed(&ctx, "%s", COMM_MESSAGES[page][ii]);
    }
}

bool comm_menu_show_remote_message(MessageTicker* p_ticker)
{
    CLIENT_MANAGER* p_client = main_get_client_manager();
    PLAYER_COMMUNICATION chat;
    if (!client_manager_take_chat(p_client, &chat)) return false;
    // Only the canned messages are shown: a text of the sender's own never is.
    const char* p_text = comm_menu_message_text(chat.mTable, chat.mMessageId);
    if (p_text == nullptr) {
        debug_logf("comm_menu_show_remote_message: no message %d on page %d", chat.mMessageId, chat.mTable);
        return false;
    }
    // The opposite of the choice in comm_menu_process: with gLocalTeam 1 the sender is side 0,
    // otherwise side 1.
    const int sender = gLocalTeam == 1 ? 0 : 1;
    comm_menu_post(p_ticker, player_data_get_name_or_color(&g_player_data[sender], g_team_color[sender]), p_text,
                   comm_menu_team_rgba(g_team_color[sender]));
    return true;
}
