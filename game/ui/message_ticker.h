// The message ticker: the band at the bottom of the play screens that scrolls
// short messages from right to left (game tips chosen for the kind of game
// and the table, rule messages after a shot, chat lines). Messages queue up
// behind each other with " - " between them; each is freed once it has
// scrolled off the left edge. Main thread only.
#pragma once

#include <cstdint>

enum {
    TICKER_TEXT_SIZE = 128,
    TICKER_NUM_TIPS = 16,
    TICKER_NUM_TIP_CATEGORIES = 5,  // practice, versus computer, two players, remote, tournament
    TICKER_NUM_TABLE_TYPES = 5,
};

#define TICKER_RIGHT_EDGE 640.0f
#define TICKER_SEPARATOR_FROM 630.0f
#define TICKER_SEPARATOR " - "
#define TICKER_COLOR_WHITE 0xFFFFFFFFu

struct TickerMessage {
    char mText[TICKER_TEXT_SIZE];
    float mX;      // left edge of the text
    float mWidth;  // text width in the ticker's font
    uint32_t mColor;
    float mUnused;  // 0 after clearing; no message sets it
    TickerMessage* mpPrev;
    TickerMessage* mpNext;
};

struct MessageTicker {
    TickerMessage* mpHead;  // first (leftmost) message
    TickerMessage* mpTail;  // last message
    float mY;               // text line y on the 640 by 480 screen (y up)
    float mSpeed;           // pixels per second
    uint32_t mFont;
};

struct TickerTip {
    char mText[TICKER_TEXT_SIZE];
    uint32_t mMask;  // 0x1 << tip category, 0x20 << table type
    float mUnused;
};

// The tip category of the game chosen in the main menu (0 practice,
// 1 versus the computer, 2 two players, 3 versus a remote player, 4 tournament).
extern int32_t g_tip_category;

void message_ticker_init(MessageTicker* p_ticker);
void message_ticker_uninit(MessageTicker* p_ticker);
void message_ticker_add(MessageTicker* p_ticker, TickerMessage* p_message);
void message_ticker_post_text(MessageTicker* p_ticker, const char* p_text);
void message_ticker_collect_tips(int category, int table_type);
void message_ticker_post_tip(MessageTicker* p_ticker);
void message_ticker_update(MessageTicker* p_ticker, float dt);
void message_ticker_draw(MessageTicker* p_ticker);

// Message records (heap, through the memory manager) and their list.
TickerMessage* ticker_message_new(void);
void ticker_message_clear(TickerMessage* p_message);
void ticker_message_set_text(TickerMessage* p_message, const char* p_text);
void ticker_message_delete(TickerMessage* p_message);
void ticker_list_append(TickerMessage** p_head, TickerMessage** p_tail, TickerMessage* p_message);
TickerMessage* ticker_list_pop(TickerMessage** p_head, TickerMessage** p_tail);

// The constant tips table, and the tips collected for the current game
// (row indices into it, in table order).
const TickerTip* message_ticker_tips(void);
int message_ticker_collected_count(void);
int message_ticker_collected_row(int position);
