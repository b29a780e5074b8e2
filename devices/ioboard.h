// The cabinet's I/O board: a USB device that reports trackball motion and
// switch states in 4-byte reports and drives the outputs (the coin meter)
// from a 32-bit output word.
//
// The board thread, `oxaio_thread`, opens the first of "/dev/usb/oxaio0",
// "oxaio2" .. "oxaio14" (under GAME_SYSROOT) that opens read-write, retrying
// the eight names every 5 s while none does, and reads reports until a read
// does not return exactly 4 bytes or the node goes away; then it opens again.
//
// Report bytes: 0 x motion (signed), 1 y motion (signed), 2 switches that
// become button-word bits 8-15, 3 switches that become bits 24-31.
//
// The node may be a FIFO (a stand-in board that tests and tools/boardplay
// write reports into). Outputs then cannot go out by ioctl: each change of
// the output word is recorded instead (ioboard_output_record, and one line
// "<microseconds> 0x<word>" appended to "var/board_outputs.log").
#pragma once

#include <cstdint>

enum {
    IOBOARD_REPORT_BYTES = 4,
    IOBOARD_NODES = 8,
};
#define IOBOARD_RETRY_USEC 5000000u
#define IOBOARD_OUTPUT_IOCTL 0x4004C001u
#define IOBOARD_OUTPUT_LOG "var/board_outputs.log"

// Starts the board thread (init_controls). Once.
void ioboard_start(void);
void* oxaio_thread(void* p_unused);
// Ends the board thread and closes the board (tests; the cabinet never stops it).
void ioboard_stop(void);

bool ioboard_is_open(void);
// The path of the open node ("" when none is open).
void ioboard_open_path(char* p_out, int size);
// Number of times a board was opened since start-up.
uint32_t ioboard_open_count(void);
// The switch word of the latest report (button-word bits).
uint32_t ioboard_board_word(void);

// One report: the board word, the trackball motion, and (except for the very
// first report since start-up) the coin switches' edges.
void ioboard_handle_report(const uint8_t* p_report);
// The same for a report read from the open board at `board_usec` of the
// board's own timing (ioboard_report_time): its motion also reaches the
// trackball's history at that time, so that a flick's speed does not depend
// on when the game's threads run.
void ioboard_handle_report_at(const uint8_t* p_report, uint64_t board_usec);

// The board reports every IOBOARD_REPORT_USEC while the ball moves. The
// time of a report (monotonic microseconds) follows that pace: a report
// that comes less than IOBOARD_PACE_SLACK_USEC early or late keeps the pace;
// one read while `queued_reports` more were already waiting behind it was
// sent at least that many periods before it was read; after a pause the
// pace starts again at the report. A report read late because the reading
// thread did not run keeps its place on the pace.
#define IOBOARD_REPORT_USEC 10000u
#define IOBOARD_PACE_SLACK_USEC 40000u
uint64_t ioboard_report_time(uint64_t now_usec, uint32_t queued_reports);

// The output word: bits ORed in and cleared by the controls thread (coin
// meter) and the main thread (lamp tests).
void controls_outputs_set(uint32_t bits);
void controls_outputs_clear(uint32_t bits);
uint32_t controls_outputs_get(void);
// Controls tick: writes the output word to the open board.
void ioboard_write_outputs(void);

struct IoboardOutputRecord {
    uint32_t mLastWord;     // the word last written to the board
    uint64_t mWrites;       // output writes since start-up
    uint64_t mChanges;      // writes whose word differed from the one before
};
void ioboard_output_record(IoboardOutputRecord* p_record);
// Called with every output change on a FIFO board (tests).
typedef void (*IoboardOutputHook)(uint32_t word, uint64_t usec);
void ioboard_set_output_hook(IoboardOutputHook p_hook);

// Tests: the wait between rounds of opening attempts, and back to the state
// at load (the thread must be stopped).
void ioboard_set_retry_usec(uint64_t usec);
void ioboard_reset(void);
