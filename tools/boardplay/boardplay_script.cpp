// boardplay scripts: parsing the commands into timed board reports.
#include "tools/boardplay/boardplay_script.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <strings.h>

#include "devices/controls.h"

namespace {

struct SwitchName {
    const char* mpName;
    uint32_t mBits;
};

// Names are matched without regard to case.
const SwitchName kSwitches[] = {
    {"CAMERA", BUTTON_CAMERA}, {"MUSIC", BUTTON_MUSIC}, {"COMM", BUTTON_COMM},   {"MENU", BUTTON_MENU},
    {"SELECT", BUTTON_SELECT}, {"COIN1", BUTTON_COIN1}, {"COIN2", BUTTON_COIN2}, {"TEST", BUTTON_TEST},
    {"SERV", BUTTON_SERV},     {"DOOR", BUTTON_DOOR},
};

// These limits hold for each command argument, not for the script as a whole.
const uint32_t kMaxMsec = 3600000;      // one hour
const long kMaxCounts = 1000000;
const uint32_t kCoinMsec = 100;
const uint32_t kTapMsec = 100;

// Accepts a decimal number only when the whole text is used and the value lies within min and max.
// "12x" leaves p_end at the x and fails, and a number too large for long is caught through errno.
// On failure *p_value keeps its old value, which lets callers preset a default.
bool parse_long(const std::string& text, long min, long max, long* p_value)
{
    if (text.empty()) return false;
    errno = 0;
    char* p_end = nullptr;
    long value = strtol(text.c_str(), &p_end, 10);
    if (errno != 0 || p_end == nullptr || *p_end != '\0' || value < min || value > max) return false;
    *p_value = value;
    return true;
}

bool switch_bits(const std::string& name, uint32_t* p_bits)
{
    for (const SwitchName& row : kSwitches) {
        if (strcasecmp(row.mpName, name.c_str()) == 0) {
            *p_bits = row.mBits;
            return true;
        }
    }
    return false;
}

// The script under construction: the wait still to come before the next report.
struct Builder {
    BoardScript* mpScript;
    uint32_t mPendingWait;

    // Appends a step with the current switches. The pending wait moves into the step and is reset,
    // so each stretch of time is counted once. Both motions must already lie within a signed byte,
    // which motion() sees to.
    void report(int dx, int dy)
    {
        BoardStep step;
        step.mWaitMsec = mPendingWait;
        step.mDx = (int8_t)dx;
        step.mDy = (int8_t)dy;
        // Only bits 8 to 15 and 24 to 31 of the switch word go into a report.
        step.mSwitchesLow = (uint8_t)(mpScript->mSwitches >> 8);
        step.mSwitchesHigh = (uint8_t)(mpScript->mSwitches >> 24);
        mpScript->mSteps.push_back(step);
        mPendingWait = 0;
    }
    void wait(uint32_t msec) { mPendingWait += msec; }
    // Motion of (dx, dy) in one instant: as many reports as the signed bytes need.
    void motion(long dx, long dy)
    {
        // A motion of (300, -10) becomes (127, -10), (127, 0) and (46, 0). The first report takes
        // the pending wait and the others follow with none.
        while (dx != 0 || dy != 0) {
            int step_x = (int)(dx > 127 ? 127 : (dx < -127 ? -127 : dx));
            int step_y = (int)(dy > 127 ? 127 : (dy < -127 ? -127 : dy));
            report(step_x, step_y);
            dx -= step_x;
            dy -= step_y;
        }
    }
    // Counts spread over `msec` in report periods; weight(i) gives each
    // period's share, cumulative rounding keeps the totals exact.
    template <typename Weight>
    void roll(long dx, long dy, uint32_t msec, Weight weight)
    {
        uint32_t period = mpScript->mPeriodMsec;
        long steps = msec / period;
        // A time shorter than one period still gets a step, so the motion is not lost and the
        // division below has a weight.
        if (steps < 1) steps = 1;
        double total_weight = 0.0;
        for (long i = 0; i < steps; i++) total_weight += weight(i, steps);
        double done_weight = 0.0;
        long sent_x = 0, sent_y = 0;
        // Each step sends the difference between the rounded running target and what was already
        // sent. Moving 5 counts in 40 ms at a period of 10 gives targets 1, 3, 4 and 5, so the
        // reports carry 1, 2, 1 and 1.
        for (long i = 0; i < steps; i++) {
            done_weight += weight(i, steps);
            // The cast cuts towards zero, so the half is added with the sign of the motion to
            // round both directions alike.
            long want_x = (long)((double)dx * done_weight / total_weight + (dx >= 0 ? 0.5 : -0.5));
            long want_y = (long)((double)dy * done_weight / total_weight + (dy >= 0 ? 0.5 : -0.5));
            // The last target is set exactly, so floating-point error cannot gain or lose a count.
            if (i == steps - 1) {
                want_x = dx;
                want_y = dy;
            }
            // There is no wait before the first step, so motion starts as soon as the command
            // does.
            if (i > 0) wait(period);
            // A step without a new count sends nothing; its period stays pending and is added to
            // the next report's wait.
            if (want_x != sent_x || want_y != sent_y) motion(want_x - sent_x, want_y - sent_y);
            sent_x = want_x;
            sent_y = want_y;
        }
        // Brings the command to its full time: 45 ms at a period of 10 has 4 steps with 30 ms
        // between them, and the other 15 ms stay pending.
        uint32_t used = (uint32_t)(steps - 1) * period;
        if (msec > used) wait(msec - used);
    }
};

// Returns false in every case so that the parser can report and leave in one statement. p_error
// may be null.
bool fail(std::string* p_error, const std::string& origin, int line, const std::string& text)
{
    if (p_error != nullptr) *p_error = origin + ":" + std::to_string(line) + ": " + text;
    return false;
}

}  // namespace

// Adds to the script instead of replacing it: the held switches, the period and the trailing wait
// carry over from an earlier call, so texts can be parsed one after another. Commands take effect
// as they are read, so the steps before a faulty command remain in the script when this returns
// false.
bool board_script_parse(BoardScript* p_script, const std::string& text, const std::string& origin,
                        std::string* p_error)
{
    // roll() divides by the period, so zero must not reach it.
    if (p_script->mPeriodMsec == 0) p_script->mPeriodMsec = 10;
    Builder builder{p_script, p_script->mTrailingWaitMsec};
    std::istringstream lines(text);
    std::string line;
    int line_number = 0;
    while (std::getline(lines, line)) {
        line_number++;
        // The remark is cut off before the line is split, so a semicolon inside it starts no
        // command.
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream commands(line);
        std::string command_text;
        while (std::getline(commands, command_text, ';')) {
            std::istringstream words(command_text);
            std::vector<std::string> w;
            for (std::string word; words >> word;) w.push_back(word);
            // Blank lines and doubled semicolons end up here.
            if (w.empty()) continue;
            const std::string& cmd = w[0];
            long a = 0, b = 0, c = 0;
            if (strcasecmp(cmd.c_str(), "press") == 0 || strcasecmp(cmd.c_str(), "release") == 0) {
                bool b_press = strcasecmp(cmd.c_str(), "press") == 0;
                if (w.size() < 2) return fail(p_error, origin, line_number, cmd + " needs a switch name");
                for (size_t i = 1; i < w.size(); i++) {
                    uint32_t bits = 0;
                    if (!switch_bits(w[i], &bits)) return fail(p_error, origin, line_number, "unknown switch " + w[i]);
                    if (b_press) p_script->mSwitches |= bits;
                    else p_script->mSwitches &= ~bits;
                }
                // One report covers all the switches named, so they change in the same instant.
                builder.report(0, 0);
            } else if (strcasecmp(cmd.c_str(), "tap") == 0) {
                uint32_t bits = 0;
                if (w.size() < 2 || w.size() > 3 || !switch_bits(w[1], &bits))
                    return fail(p_error, origin, line_number, "tap SWITCH [MS]");
                long msec = kTapMsec;
                if (w.size() == 3 && !parse_long(w[2], 0, kMaxMsec, &msec))
                    return fail(p_error, origin, line_number, "bad time " + w[2]);
                p_script->mSwitches |= bits;
                builder.report(0, 0);
                // This wait goes to the release report below, which sets how long the switch is
                // held.
                builder.wait((uint32_t)msec);
                p_script->mSwitches &= ~bits;
                builder.report(0, 0);
            } else if (strcasecmp(cmd.c_str(), "coin") == 0) {
                long chute = 1;
                if (w.size() > 2 || (w.size() == 2 && !parse_long(w[1], 1, 2, &chute)))
                    return fail(p_error, origin, line_number, "coin [1|2]");
                uint32_t bits = chute == 1 ? BUTTON_COIN1 : BUTTON_COIN2;
                p_script->mSwitches |= bits;
                builder.report(0, 0);
                builder.wait(kCoinMsec);
                p_script->mSwitches &= ~bits;
                builder.report(0, 0);
                // The gap after the release keeps two coins in a row apart as separate presses.
                builder.wait(kCoinMsec);
            } else if (strcasecmp(cmd.c_str(), "hold") == 0 || strcasecmp(cmd.c_str(), "wait") == 0) {
                if (w.size() != 2 || !parse_long(w[1], 0, kMaxMsec, &a))
                    return fail(p_error, origin, line_number, cmd + " MS");
                builder.wait((uint32_t)a);
            } else if (strcasecmp(cmd.c_str(), "move") == 0) {
                if (w.size() != 4 || !parse_long(w[1], -kMaxCounts, kMaxCounts, &a) ||
                    !parse_long(w[2], -kMaxCounts, kMaxCounts, &b) || !parse_long(w[3], 0, kMaxMsec, &c))
                    return fail(p_error, origin, line_number, "move DX DY MS");
                // Equal weights give a steady speed.
                builder.roll(a, b, (uint32_t)c, [](long, long) { return 1.0; });
            } else if (strcasecmp(cmd.c_str(), "throw") == 0) {
                // Here the vertical motion comes first and the sideways one is optional, staying 0
                // when left out. The weights fall step by step: "throw -100 40" at a period of 10
                // has weights 4, 3, 2, 1 and sends -40, -30, -20, -10.
                if (w.size() < 3 || w.size() > 4 || !parse_long(w[1], -kMaxCounts, kMaxCounts, &a) ||
                    !parse_long(w[2], 1, kMaxMsec, &b) || (w.size() == 4 && !parse_long(w[3], -kMaxCounts, kMaxCounts, &c)))
                    return fail(p_error, origin, line_number, "throw DY MS [DX]");
                // Fastest at the start, slowing down to the end.
                builder.roll(c, a, (uint32_t)b, [](long i, long n) { return (double)(n - i); });
            } else if (strcasecmp(cmd.c_str(), "period") == 0) {
                if (w.size() != 2 || !parse_long(w[1], 1, 1000, &a))
                    return fail(p_error, origin, line_number, "period MS (1 to 1000)");
                // Affects later move and throw commands only; steps already made keep their waits.
                p_script->mPeriodMsec = (uint32_t)a;
            } else {
                return fail(p_error, origin, line_number, "unknown command " + cmd);
            }
        }
    }
    // Time after the last report belongs to no step, so it is kept here for the duration and for a
    // following parse.
    p_script->mTrailingWaitMsec = builder.mPendingWait;
    return true;
}

// p_report needs room for four bytes. Motion is sent in two's complement, so -1 becomes 255.
void board_step_report(const BoardStep& step, uint8_t* p_report)
{
    p_report[0] = (uint8_t)step.mDx;
    p_report[1] = (uint8_t)step.mDy;
    p_report[2] = step.mSwitchesLow;
    p_report[3] = step.mSwitchesHigh;
}

// Summed in 64 bits, because many 32-bit waits together may exceed 32 bits.
uint64_t board_script_duration(const BoardScript& script)
{
    uint64_t total = script.mTrailingWaitMsec;
    for (const BoardStep& step : script.mSteps) total += step.mWaitMsec;
    return total;
}
