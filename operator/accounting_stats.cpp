// The statistics screen: since-reset and lifetime starts, continues, totals
// and money, drawn with font 7.
#include "operator/accounting.h"

#include <cstdio>
#include <cstring>

#include "foundation/debug.h"
#include "foundation/money_text.h"
#include "graphics/2d/fonts.h"
#include "operator/operator_menu.h"

// Builds the statistics screen in two steps: acct_statistics_block turns the accounting record
// into text, and acct_draw_statistics places that text. Each column is one multi-line string, so a
// row lines up across the screen because every column holds the same number of lines above it.
// Money travels apart from the columns as a number of cents, because the installed money printer
// draws straight into a text context instead of returning text.
enum : uint32_t { STATS_BLUE = 0x0000FFFFu, STATS_GREEN = 0x00FF00FFu, STATS_WHITE = 0xFFFFFFFFu };

static const float STATS_CENTRE_X = 320.0f;
static const float STATS_TOP_Y = 400.0f;       // the first block's heading
static const float STATS_BLOCK_STEP = 170.0f;  // the second block, lower
static const float STATS_LABEL_X = 300.0f;     // right edge of the row labels
static const float STATS_STARTS_X = 370.0f;
static const float STATS_CONTINUES_X = 460.0f;
static const float STATS_TOTAL_X = 550.0f;

// The money in the operator country's form through the service menu's
// printer; the plain amount where none is installed.
static void acct_print_money(TextContext* p_ctx, int32_t cents)
{
    const OperatorMenuGameCalls* p_calls = operator_menu_game_calls();
    // Both the table and its entry may be absent, so each is tested before the call.
    if (p_calls != NULL && p_calls->mpPrintMoney != NULL) {
        p_calls->mpPrintMoney(p_ctx, cents);
    } else {
        font_print(p_ctx, format_money_cents(cents));
    }
}

// The buffer must already hold a terminated string, since its length finds the place to write.
// Text that does not fit is cut: with size 8 and 5 characters held, 2 more fit before the
// terminator.
static void stats_append(char* p_out, size_t size, const char* p_text)
{
    const size_t used = strlen(p_out);
    if (used + 1 < size) snprintf(p_out + used, size - used, "%s\n", p_text);
}

void acct_statistics_block(const AcctStruct* p_record, int block, AcctStatisticsBlock* p_out)
{
    ASSERT_OR_RETURN(p_record != NULL && p_out != NULL && (block == 0 || block == 1));
    // Zeroing leaves every column an empty string, which the first stats_append on each one
    // depends on.
    memset(p_out, 0, sizeof *p_out);
    const uint32_t* w = p_record->mWords;
    const int b = block;  // 0: the even words, 1: the odd ones
    snprintf(p_out->mHeading, sizeof p_out->mHeading, "%s", block == 0 ? "SINCE RESET\n" : "LIFETIME\n");
    // The empty first label keeps a blank line beside the column headings, so "Practice Starts"
    // falls on the first row of numbers.
    static const char* const sLabels[] = {"", "Practice Starts", "VS Computer Starts", "Two Player Starts",
                                          "VS Remote Player Starts", "Tournament Starts", "Money"};
    for (const char* p_label : sLabels) stats_append(p_out->mLabels, sizeof p_out->mLabels, p_label);

    // This table and the next are indexed by the same row and follow the order of the labels; a
    // change to one needs the same change in the others.
    static const int sStartWords[] = {ACCT_PRACTICE_STARTS, ACCT_COMPUTER_STARTS, ACCT_TWO_PLAYER_STARTS,
                                      ACCT_REMOTE_STARTS, ACCT_LOCAL_TOURNAMENT_STARTS};
    static const int sContinueWords[] = {ACCT_PRACTICE_CONTINUES, ACCT_COMPUTER_CONTINUES,
                                         ACCT_TWO_PLAYER_CONTINUES, ACCT_REMOTE_CONTINUES,
                                         ACCT_TOURNAMENT_CONTINUES};
    stats_append(p_out->mStarts, sizeof p_out->mStarts, "Starts");
    stats_append(p_out->mContinues, sizeof p_out->mContinues, "Continues");
    stats_append(p_out->mTotals, sizeof p_out->mTotals, "Total");
    for (int row = 0; row < 5; row++) {
        stats_append(p_out->mStarts, sizeof p_out->mStarts, format_number_commas((int32_t)w[sStartWords[row] + b]));
        // Practice and tournament continues are not shown.
        if (row == 0 || row == 4) {
            stats_append(p_out->mContinues, sizeof p_out->mContinues, "N/A");
        } else {
            stats_append(p_out->mContinues, sizeof p_out->mContinues,
                         format_number_commas((int32_t)w[sContinueWords[row] + b]));
        }
        // The total still counts the continues shown as N/A: 10 practice starts and 3 continues
        // give 10, N/A and 13.
        const uint32_t total = w[sStartWords[row] + b] + w[sContinueWords[row] + b];
        stats_append(p_out->mTotals, sizeof p_out->mTotals, format_number_commas((int32_t)total));
    }
    p_out->mMoneyCents = (int32_t)w[ACCT_MONEY + b];
}

// Each call sets up its own context, so no colour or position carries over from one column to the
// next.
static void stats_print(int alignment, float x, float y, uint32_t rgba, const char* p_text)
{
    TextContext ctx;
    font_context_clear(&ctx);
    font_set_font(&ctx, FNT_KOZUKA17);
    font_set_color(&ctx, rgba);
    font_set_alignment(&ctx, alignment);
    font_set_position(&ctx, x, y, 0.0f);
    font_print(&ctx, p_text);
}

void acct_draw_statistics(void)
{
    // Both blocks are built from this one copy of the record.
    AcctStruct record;
    acct_get(&record);
    const float line = (float)font_line_height(FNT_KOZUKA17);
    for (int block = 0; block < 2; block++) {
        AcctStatisticsBlock texts;
        acct_statistics_block(&record, block, &texts);
        // The first block's heading lands at 400 and the second's at 230.
        const float y = STATS_TOP_Y - STATS_BLOCK_STEP * (float)block;
        stats_print(FONT_ALIGN_CENTER, STATS_CENTRE_X, y, STATS_BLUE, texts.mHeading);
        stats_print(FONT_ALIGN_RIGHT, STATS_LABEL_X, y - line, STATS_WHITE, texts.mLabels);
        stats_print(FONT_ALIGN_CENTER, STATS_STARTS_X, y - line, STATS_WHITE, texts.mStarts);
        stats_print(FONT_ALIGN_CENTER, STATS_CONTINUES_X, y - line, STATS_WHITE, texts.mContinues);
        stats_print(FONT_ALIGN_CENTER, STATS_TOTAL_X, y - line, STATS_WHITE, texts.mTotals);
        // The money, on the Money row (the line after the five totals); the
        // money printer places a single line one line lower than a line of a
        // multi-line text.
        TextContext ctx;
        font_context_clear(&ctx);
        font_set_font(&ctx, FNT_KOZUKA17);
        font_set_color(&ctx, STATS_WHITE);
        font_set_alignment(&ctx, FONT_ALIGN_CENTER);
        // Counted from the heading, Money is the seventh line down; the printer's own extra line
        // makes up the difference from 6.
        font_set_position(&ctx, STATS_TOTAL_X, y - 6.0f * line, 0.0f);
        acct_print_money(&ctx, texts.mMoneyCents);
    }
    stats_print(FONT_ALIGN_CENTER, STATS_CENTRE_X, 436.0f, STATS_BLUE, "STATISTICS MENU");
    stats_print(FONT_ALIGN_CENTER, STATS_CENTRE_X, 16.0f, STATS_GREEN, "MENU to Exit");
    stats_print(FONT_ALIGN_CENTER, STATS_CENTRE_X, 44.0f, STATS_GREEN, "Press SELECT to go back");
}
