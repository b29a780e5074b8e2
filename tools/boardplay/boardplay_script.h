// boardplay scripts: lines of commands that become a timed list of I/O-board
// reports (see the help text in main.cpp for the language).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BoardStep {
    uint32_t mWaitMsec;   // pause before the report
    int8_t mDx;
    int8_t mDy;
    uint8_t mSwitchesLow;   // report byte 2
    uint8_t mSwitchesHigh;  // report byte 3
};

struct BoardScript {
    std::vector<BoardStep> mSteps;
    uint32_t mTrailingWaitMsec;  // pause after the last report
    uint32_t mSwitches;          // button-word bits closed at the end
    uint32_t mPeriodMsec;        // report period during motion
};

// Adds the commands of `text` (one script, lines or ';'-separated) to the
// script. False with a message naming `origin` and the line on a bad command.
bool board_script_parse(BoardScript* p_script, const std::string& text, const std::string& origin,
                        std::string* p_error);
// The report bytes of a step.
void board_step_report(const BoardStep& step, uint8_t* p_report);
// Total time of the script in milliseconds.
uint64_t board_script_duration(const BoardScript& script);
