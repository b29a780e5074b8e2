// The message ticker: a doubly linked list of heap messages that scrolls
// left at a fixed speed, and the tips table the play modes draw from.
#include "game/ui/message_ticker.h"

#include <cstdio>
#include <cstring>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "foundation/lib_math.h"
#include "graphics/2d/fonts.h"
#include "graphics/2d/ui_box.h"

int32_t g_tip_category = 0;

// Mask bits: 0x1..0x10 tip categories 0..4, 0x20..0x200 table types 0..4
// (Lucky 13, Bumper, Pyramid, Professional, Beginner).
static const TickerTip sTips[TICKER_NUM_TIPS] = {
    { "Aim for the center of the circle to get the Lucky 13 score.", 0x3F, 0.0f },
    { "Use the yellow marks on the rails to help you align your shots.", 0x5F, 0.0f },
    { "Aim for the center of the pyramid to get the best score.", 0x9F, 0.0f },
    { "Try for a hanger to get the best score.", 0x3DF, 0.0f },
    { "Use the RPM Gauge to help you improve your trackball skills.", 0x3E1, 0.0f },
    { "Press the Menu button to Change your Name or Puck Color.", 0x3FF, 0.0f },
    { "There are 56 different Puck designs to choose from.", 0x3FF, 0.0f },
    { "A puck partially lying off the back edge of the table is called a HANGER.", 0x3DF, 0.0f },
    { "A HANGER is always the highest scoring zone on the shuffleboard table.", 0x3DF, 0.0f },
    // 0x92 is the right single quotation mark of code page 1252.
    { "Offensive Strategy- ATTACK the other player\x92" "s puck to knock it off the table.", 0x3EE, 0.0f },
    { "Defensive Strategy - BLOCK your puck to keep it from being knocked off the table.", 0x3EE, 0.0f },
    { "Hold the Change View button to get a view of the other end of the table.", 0x3FF, 0.0f },
    { "The Hammer Logo means that player is throwing the last puck in that round.", 0x3EC, 0.0f },
    { "Select Vs Remote Player to challenge other players from around the country.", 0x3E3, 0.0f },
    { "Use the Message Button to send messages to a Remote Player.", 0x3E8, 0.0f },
    { "Press and Hold the Message Button multiple times to bring up different types of messages.", 0x3E8, 0.0f },
};

// Holds row numbers of sTips, of which the first sNumCollectedTips are valid. A row is added at
// most once per collection, so the array cannot overflow. The selection is shared by all tickers.
static int sCollectedTips[TICKER_NUM_TIPS];
static int sNumCollectedTips = 0;

const TickerTip* message_ticker_tips(void) { return sTips; }
int message_ticker_collected_count(void) { return sNumCollectedTips; }
int message_ticker_collected_row(int position)
{
    // Positions beyond the current selection give -1, which is not a valid row.
    if (position < 0 || position >= sNumCollectedTips) return -1;
    return sCollectedTips[position];
}

// ---- message records and their list ----

TickerMessage* ticker_message_new(void)
{
    // The block is cleared before it is handed out, so its links are null and its text is empty.
    // The caller owns it until it is added to a list, and gets null when there is no memory.
    TickerMessage* p_message = (TickerMessage*)MEM_ALLOC(sizeof(TickerMessage));
    if (p_message != nullptr) ticker_message_clear(p_message);
    return p_message;
}

void ticker_message_clear(TickerMessage* p_message)
{
    ASSERT_OR_RETURN(p_message != NULL);
    // This wipes the links as well, so a message that is in a list must not be cleared: the rest
    // of the list would be lost.
    memset(p_message, 0, sizeof *p_message);
    p_message->mColor = TICKER_COLOR_WHITE;
}

void ticker_message_set_text(TickerMessage* p_message, const char* p_text)
{
    ASSERT_OR_RETURN(p_message != NULL);
    // Text that is too long is cut to fit and still terminated. Passing it through "%s" keeps a
    // percent sign in the text from being read as a format. The width is not updated here;
    // message_ticker_add measures it.
    snprintf(p_message->mText, sizeof p_message->mText, "%s", p_text != nullptr ? p_text : "");
}

// Does not unlink the message, so it has to be popped from its list first.
void ticker_message_delete(TickerMessage* p_message)
{
    ASSERT_OR_RETURN(p_message != NULL);
    MEM_FREE(p_message);
}

void ticker_list_append(TickerMessage** p_head, TickerMessage** p_tail, TickerMessage* p_message)
{
    ASSERT_OR_RETURN(p_head != NULL);
    ASSERT_OR_RETURN(p_tail != NULL);
    ASSERT_OR_RETURN(p_message != NULL);
    // A message may be in one list only, and its links have to be null when it arrives.
    ASSERT(p_message->mpPrev == NULL);
    p_message->mpNext = nullptr;
    if (*p_head == nullptr) {
        // Head and tail are either both null or both set; the append and the pop keep this rule
        // together.
        ASSERT((*p_tail) == NULL);
        p_message->mpPrev = nullptr;
        *p_head = p_message;
        *p_tail = p_message;
        return;
    }
    p_message->mpPrev = *p_tail;
    (*p_tail)->mpNext = p_message;
    *p_tail = p_message;
}

TickerMessage* ticker_list_pop(TickerMessage** p_head, TickerMessage** p_tail)
{
    ASSERT_OR_RETURN(p_head != NULL, nullptr);
    ASSERT_OR_RETURN(p_tail != NULL, nullptr);
    if (*p_head == nullptr) return nullptr;
    TickerMessage* p_message = *p_head;
    *p_head = p_message->mpNext;
    // When the last message leaves, the tail has to become null too. message_ticker_add reads the
    // tail's position and would otherwise use a message that may already be freed.
    if (*p_head != nullptr) {
        (*p_head)->mpPrev = nullptr;
    } else {
        ASSERT((*p_tail) == p_message);
        *p_tail = nullptr;
    }
    // With its links cleared, the popped message belongs to the caller, who may delete it or
    // append it again.
    p_message->mpPrev = nullptr;
    p_message->mpNext = nullptr;
    return p_message;
}

// ---- the ticker ----

void message_ticker_init(MessageTicker* p_ticker)
{
    ASSERT_OR_RETURN(p_ticker != NULL);
    // Nothing is freed, so this is for a new ticker or one that has been through
    // message_ticker_uninit. Font, speed and height become 0 as well and have to be set
    // afterwards, the font before any message is added, because widths are measured with it.
    memset(p_ticker, 0, sizeof *p_ticker);
}

void message_ticker_uninit(MessageTicker* p_ticker)
{
    ASSERT_OR_RETURN(p_ticker != NULL);
    int count = 0;
    // The pop returns null on an empty list, which ends the loop, so an empty ticker is handled
    // without a special case.
    for (TickerMessage* p_message = ticker_list_pop(&p_ticker->mpHead, &p_ticker->mpTail); p_message != nullptr;
         p_message = ticker_list_pop(&p_ticker->mpHead, &p_ticker->mpTail)) {
        ticker_message_delete(p_message);
        count++;
    }
    debug_printf("message_ticker_uninit: destroyed %d messages\n", count);
    memset(p_ticker, 0, sizeof *p_ticker);
}

// Measures with a temporary context in the ticker's font, the one used for drawing. The width is
// stored once when a message is added, so changing mFont later leaves the queued messages with
// their old widths.
static float message_ticker_text_width(const MessageTicker* p_ticker, const char* p_text)
{
    TextContext ctx;
    font_context_clear(&ctx);
    font_set_font(&ctx, (int)p_ticker->mFont);
    return font_text_width(&ctx, p_text);
}

void message_ticker_add(MessageTicker* p_ticker, TickerMessage* p_message)
{
    ASSERT_OR_RETURN(p_ticker != NULL);
    ASSERT_OR_RETURN(p_message != NULL);
    p_message->mWidth = message_ticker_text_width(p_ticker, p_message->mText);
    // The right end of the last queued message, or 0 when the ticker is empty.
    float end = p_ticker->mpTail != nullptr ? p_ticker->mpTail->mX + p_ticker->mpTail->mWidth : 0.0f;
    // If the queue still reaches this far, a separator goes in and the new message follows it. For
    // a tail ending at 1100, beyond both limits, and a separator 40 wide, the separator stands at
    // 1100 and the message at 1140. Otherwise the message starts at the right edge.
    if (end >= TICKER_SEPARATOR_FROM) {
        TickerMessage* p_separator = ticker_message_new();
        if (p_separator != nullptr) {
            ticker_message_set_text(p_separator, TICKER_SEPARATOR);
            p_separator->mWidth = message_ticker_text_width(p_ticker, p_separator->mText);
            // A tail that already ends left of the right edge would put the separator in the
            // middle of the visible text, so it starts at the edge instead.
            p_separator->mX = end < TICKER_RIGHT_EDGE ? TICKER_RIGHT_EDGE : end;
            ticker_list_append(&p_ticker->mpHead, &p_ticker->mpTail, p_separator);
            end = p_separator->mX + p_separator->mWidth;
        }
        // Without memory for a separator the message is still queued, directly at the end of the
        // tail.
        p_message->mX = end;
    } else {
        p_message->mX = TICKER_RIGHT_EDGE;
    }
    // From here on the ticker owns the message and frees it once it has scrolled out or when the
    // ticker is closed.
    ticker_list_append(&p_ticker->mpHead, &p_ticker->mpTail, p_message);
}

void message_ticker_post_text(MessageTicker* p_ticker, const char* p_text)
{
    ASSERT_OR_RETURN(p_ticker != NULL);
    // Works on a copy, so the caller's text stays unchanged while line breaks become spaces for
    // the single line of the ticker. Text beyond the buffer is cut.
    char buffer[TICKER_TEXT_SIZE];
    snprintf(buffer, sizeof buffer, "%s", p_text != nullptr ? p_text : "");
    for (char* p_c = buffer; *p_c != '\0'; p_c++) {
        if (*p_c == '\n') *p_c = ' ';
    }
    TickerMessage* p_message = ticker_message_new();
    // Without memory the text is dropped silently.
    if (p_message == nullptr) return;
    ticker_message_set_text(p_message, buffer);
    message_ticker_add(p_ticker, p_message);
}

// A tip has to carry the bits of both the category and the table type. Category 2 with table type
// 1 asks for 0x4 and 0x40, together 0x44: mask 0x5F has both and is taken, 0x3F lacks 0x40 and is
// not. An argument out of range adds no bit and so does not filter; with both out of range every
// tip is taken. Each call replaces the earlier selection.
void message_ticker_collect_tips(int category, int table_type)
{
    uint32_t want = 0;
    if (category >= 0 && category < TICKER_NUM_TIP_CATEGORIES) want |= 0x1u << category;
    if (table_type >= 0 && table_type < TICKER_NUM_TABLE_TYPES) want |= 0x20u << table_type;
    sNumCollectedTips = 0;
    for (int row = 0; row < TICKER_NUM_TIPS; row++) {
        if ((sTips[row].mMask & want) == want) sCollectedTips[sNumCollectedTips++] = row;
    }
}

void message_ticker_post_tip(MessageTicker* p_ticker)
{
    ASSERT_OR_RETURN(p_ticker != NULL);
    // Nothing is posted before a collection or when no tip matched, which also keeps the modulus
    // below from being 0.
    if (sNumCollectedTips <= 0) return;
    // Each draw is independent of the last, so the same tip can come up twice in a row.
    uint32_t r = math_rand_mod((uint32_t)sNumCollectedTips);
    message_ticker_post_text(p_ticker, sTips[sCollectedTips[r]].mText);
}

void message_ticker_update(MessageTicker* p_ticker, float dt)
{
    ASSERT_OR_RETURN(p_ticker != NULL);
    // All messages move by the same distance, which keeps the gaps between them. At speed 100 and
    // dt 0.016 that is 1.6 units to the left.
    for (TickerMessage* p_message = p_ticker->mpHead; p_message != nullptr; p_message = p_message->mpNext)
        p_message->mX -= dt * p_ticker->mSpeed;
    TickerMessage* p_head = p_ticker->mpHead;
    // Messages are queued from left to right, so the head is the first to leave and the only one
    // to test. At most one is freed per call; p_head must not be used after that.
    if (p_head != nullptr && p_head->mX + p_head->mWidth < 0.0f)
        ticker_message_delete(ticker_list_pop(&p_ticker->mpHead, &p_ticker->mpTail));
}

void message_ticker_draw(MessageTicker* p_ticker)
{
    ASSERT_OR_RETURN(p_ticker != NULL);
    // The box is drawn before the text so that it lies behind it.
    ui_box_draw_fat_at(656.0f, 40.0f, 320.0f, 14.0f, 0x0000883Fu);
    TextContext ctx;
    font_context_clear(&ctx);
    font_set_font(&ctx, (int)p_ticker->mFont);
    font_set_alignment(&ctx, FONT_ALIGN_LEFT);
    for (TickerMessage* p_message = p_ticker->mpHead; p_message != nullptr; p_message = p_message->mpNext) {
        // The messages after this one stand further right, so the loop can stop at the first that
        // has not yet reached the screen.
        if (p_message->mX > TICKER_RIGHT_EDGE) break;
        // One context serves all messages, so colour and position are set again for each.
        font_set_color(&ctx, p_message->mColor);
        font_set_position(&ctx, p_message->mX, p_ticker->mY - 3.0f, 0.0f);
        font_print_shadowed(&ctx, p_message->mText);
    }
}
