// Frame-time log: the main loop's record of how long each frame's work took
// and how long the program took to its first drawn frame, kept outside the
// drawn picture for the speed benchmarks. The main loop opens it only when
// GAME_FRAME_LOG names a file (see main_frame_log_open in game/app/main_frame.h);
// otherwise nothing here runs.
//
// The file is text, one record a line, a word and its decimal fields:
//
//   start S M W H   once, after the swap of the first drawn frame: S
//                   microseconds from the process start (the kernel's start
//                   time of the process, counted in its clock ticks, so S can
//                   be up to one tick, 10 ms, high), M microseconds from the
//                   top of the program's main function, and the window's
//                   width W and height H in pixels
//   mode NAME T     the current mode became NAME (attract, main_menu,
//                   practice, game_over, congratulations, test,
//                   setup_wizard, other) in the frame that began at T
//   f T W           a frame that began at T and whose work (update, draw and
//                   buffer swap, not the pause that paces the frames) took W
//                   microseconds
//   submode N T     the current mode's row became N in the frame that began
//                   at T
//   mem T B         the memory manager's allocated bytes B, at the frame that
//                   began at T (every 10 seconds)
//   frag T N        the renderer ran the fragment shader N times for the
//                   frame that began at T (a pipeline statistics query;
//                   only where the renderer has one, and written a few
//                   frames later, when the count is ready)
//
// T is the monotonic clock (CLOCK_MONOTONIC) in microseconds, which every
// process on the machine reads alike, so a program that drives the game can
// place the frames against its own readings. Lines are collected in memory
// and written in blocks: when the buffer is full, when a frame ends a second
// or more after the last block, after the start line, after each mode line
// and on close (a process ended by a signal loses at most the last second). A frame line is never split between
// blocks, so a reader sees whole lines only.
#pragma once

#include <cstddef>
#include <cstdint>

enum { FRAME_LOG_BUFFER_SIZE = 32768, FRAME_LOG_LINE_MAX = 96, FRAME_LOG_BLOCK_USEC = 1000000 };

struct FrameLog {
    int mFd;                      // -1 when closed
    uint64_t mProcessStartUsec;   // monotonic; 0 when the kernel's start time could not be read
    uint64_t mOpenUsec;           // monotonic time given as the top of main
    bool mbStarted;               // the start line is written
    bool mbWriteFailed;           // a block could not be written (reported once)
    uint64_t mBlockUsec;          // monotonic time of the last block written
    size_t mUsed;                 // bytes of mBuffer waiting to be written
    char mBuffer[FRAME_LOG_BUFFER_SIZE];
};

// The monotonic clock in microseconds.
uint64_t frame_log_now_usec(void);
// The process's start on the monotonic clock (microseconds), from the
// kernel's start time of this process; 0 when it cannot be read.
uint64_t frame_log_process_start_usec(void);

// Creates (truncates) the file. `entry_usec` is the monotonic time taken at
// the top of main. False, with the log closed, when the file cannot be made.
bool frame_log_open(FrameLog* p_log, const char* p_path, uint64_t entry_usec);
bool frame_log_is_open(const FrameLog* p_log);
// The start line, once (later calls do nothing); the first drawn frame's
// swap ended at `end_usec`. Written to the file at once.
void frame_log_start(FrameLog* p_log, uint64_t end_usec, int width, int height);
// A frame that began at `start_usec` and ended at `end_usec`; the block is
// written when it ends FRAME_LOG_BLOCK_USEC or more after the last one.
void frame_log_frame(FrameLog* p_log, uint64_t start_usec, uint64_t end_usec);
// A mode line; written to the file at once.
void frame_log_mode(FrameLog* p_log, const char* p_name, uint64_t usec);
// A fragment count line for the frame that began at `start_usec`.
void frame_log_submode(FrameLog* p_log, int32_t row, uint64_t usec);
void frame_log_memory(FrameLog* p_log, uint64_t usec, uint64_t bytes);
void frame_log_fragments(FrameLog* p_log, uint64_t start_usec, uint64_t count);
// Writes what is collected.
void frame_log_flush(FrameLog* p_log);
// Writes what is collected and closes the file.
void frame_log_close(FrameLog* p_log);
