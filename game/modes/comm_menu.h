// The chat menu of a versus game against a remote player: holding COMM
// opens a ring of twelve canned messages around the screen centre, the
// trackball points at one, releasing COMM sends it to the opponent and puts
// it on the local ticker. Four pages; releasing with nothing pointed and
// pressing again within 2 s shows the next page. Main thread only.
#pragma once

#include <cstdint>

struct MessageTicker;

enum {
    COMM_MESSAGE_MAX    = 12,  // messages per page
    COMM_NUM_PAGES      = 4,
    COMM_MESSAGE_VERSION = 2,
};

struct CommMenu {
    int32_t mPage;          // 0 to 3
    int32_t mPointed;       // 0 to 11, -1 for none
    uint8_t mbOpen;
    uint64_t mClosedUsec;   // the last close
    uint8_t mbClosedEmpty;  // the last close had nothing pointed
    int32_t mSavedX, mSavedY;  // the trackball before the ring opened
};

void comm_menu_init(CommMenu* p_menu);
bool comm_menu_is_open(const CommMenu* p_menu);
void comm_menu_launch(CommMenu* p_menu);
// Once per tick while open; returns whether it is still open.
bool comm_menu_process(CommMenu* p_menu);
// In the 2D pass, while open.
void comm_menu_draw(const CommMenu* p_menu);
void comm_menu_close(CommMenu* p_menu);

// The canned text of a page's message, or null outside 4 pages of 12.
const char* comm_menu_message_text(int32_t page, int32_t index);
// The chat colour of a puck colour (0xRRGGBBAA); white outside 0-7.
uint32_t comm_menu_team_rgba(int32_t team_color);
// The ticker line "name: message" (at most 127 characters, line feeds as
// blanks) in `p_out` (TICKER_TEXT_SIZE).
void comm_menu_format_line(char* p_out, int size, const char* p_name, const char* p_message);
// A chat message received from the remote side (when the client holds one):
// the canned text of its page and index (nothing for others) goes on the
// ticker as "name: message" in the sender's colour. The sender is the side
// opposite gLocalTeam. Returns whether a line was added.
bool comm_menu_show_remote_message(MessageTicker* p_ticker);
