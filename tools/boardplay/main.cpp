// boardplay: plays a script of I/O-board reports into the board's device
// node, which on a desk is a FIFO that the game reads as its I/O board.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "foundation/game_path.h"
#include "tools/boardplay/boardplay_script.h"

// Turns the scripts named on the command line into one timed list of reports and writes them, four
// bytes at a time, into a FIFO. main hands the sources in argument order to board_script_parse,
// which adds to a single BoardScript, then puts an all-open report in front. open_node waits until
// a reader has the FIFO open, and play sends the steps against deadlines counted from its own
// start. A dry run takes the same list through play but skips the node and the sleeping, so it
// prints at once.
static const char* kHelp =
    "usage: boardplay [options] [SCRIPT ...]\n"
    "\n"
    "Writes the I/O board's 4-byte reports (x motion, y motion, switch byte 2,\n"
    "switch byte 3) into the board's device node, timed as the script says.\n"
    "A SCRIPT is a file, or - for standard input.\n"
    "\n"
    "options:\n"
    "  -c TEXT       commands given on the command line (';' separates them)\n"
    "  --node PATH   the node to write (default $GAME_SYSROOT/dev/usb/oxaio0;\n"
    "                without --node, GAME_SYSROOT must be set, as for the game)\n"
    "  --make        create the node as a FIFO when it is missing\n"
    "  --wait SEC    wait at most SEC seconds for the game to open the node\n"
    "                (default 30; the game looks for its board every 5 s)\n"
    "  --dry-run     print the reports instead of writing them:\n"
    "                \"TIME_MS DX DY BYTE2 BYTE3\" (bytes in hexadecimal)\n"
    "  --help        this text\n"
    "\n"
    "script language: one command a line or ';' between commands, '#' starts\n"
    "a comment, names and commands in any letter case.\n"
    "  press SWITCH...    close switches (one report)\n"
    "  release SWITCH...  open switches (one report)\n"
    "  tap SWITCH [MS]    press, hold MS ms (default 100), release\n"
    "  hold MS            keep the switches as they are for MS ms\n"
    "  wait MS            the same as hold\n"
    "  coin [1|2]         a coin: COIN1 (or COIN2) closed 100 ms, open 100 ms\n"
    "  move DX DY MS      roll the trackball DX, DY board counts, evenly over\n"
    "                     MS ms (reports every period, at most 127 counts each)\n"
    "  throw DY MS [DX]   a roll of DY (and DX) counts over MS ms that starts\n"
    "                     fast and slows down to the end: a flick\n"
    "  period MS          report period of move and throw (default 10 ms)\n"
    "switches: SELECT MENU CAMERA MUSIC COMM COIN1 COIN2 TEST SERV DOOR\n"
    "\n"
    "The game multiplies the board counts by its trackball scale settings;\n"
    "with the factory settings (x -0.72, y -0.80) a positive DY rolls the\n"
    "ball forward, towards the table: in a practice game \"throw 1680 400\" stops\n"
    "in the far scoring zones, \"throw 1800 400\" and firmer throws go long, off\n"
    "the far end.\n"
    "The first report written has every switch open (the game takes the first\n"
    "report of a board only as its reference). Switches still closed at the\n"
    "end of the script stay closed in the game.\n"
    "\n"
    "example, start the game with a board FIFO and play into it:\n"
    "  mkdir -p /tmp/cab/dev/usb && mkfifo /tmp/cab/dev/usb/oxaio0\n"
    "  (cd build/gamedir && GAME_SYSROOT=/tmp/cab ./game) &\n"
    "  GAME_SYSROOT=/tmp/cab build/tools/boardplay -c 'coin; coin; coin; tap SELECT'\n"
    "\n"
    "exit status: 0 when every report was written, 1 on a bad script, a\n"
    "missing node or a node that nobody reads, 2 on bad options.\n";

static void sleep_msec(uint32_t msec)
{
    // tv_nsec must stay below one second, hence the split: 1250 ms gives 1 s and 250000000 ns.
    // nanosleep stores the unslept time back into pause, so after a signal the loop sleeps only
    // what is left.
    struct timespec pause = {(time_t)(msec / 1000u), (long)(msec % 1000u) * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

static bool read_text(const std::string& name, std::string* p_text)
{
    if (name == "-") {
        std::stringstream s;
        s << std::cin.rdbuf();
        *p_text = s.str();
        return true;
    }
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    // With an empty file this only sets a fail flag on s; the text comes out empty and the read
    // still counts as a success.
    s << in.rdbuf();
    *p_text = s.str();
    return true;
}

// Opens the FIFO for writing once a reader (the game) has it open.
static int open_node(const std::string& path, bool b_make, int wait_seconds)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        if (!b_make) {
            fprintf(stderr, "boardplay: %s does not exist (is GAME_SYSROOT the game's? --make creates it)\n",
                    path.c_str());
            return -1;
        }
        // EEXIST is accepted because another process may create the node between the stat above
        // and this call. The umask still takes its bits off 0666.
        if (mkfifo(path.c_str(), 0666) != 0 && errno != EEXIST) {
            fprintf(stderr, "boardplay: cannot create %s: %s\n", path.c_str(), strerror(errno));
            return -1;
        }
    } else if (!S_ISFIFO(st.st_mode)) {
        fprintf(stderr, "boardplay: %s is not a FIFO\n", path.c_str());
        return -1;
    }
    for (int waited = 0;; waited += 100) {
        // A non-blocking open of a FIFO for writing fails with ENXIO while no process has it open
        // for reading. That makes the wait a poll with a time limit; a blocking open would hang
        // until a reader came.
        int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            // Back to blocking writes: with O_NONBLOCK left on, a full pipe would make write fail
            // with EAGAIN and end play, instead of waiting for the reader.
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        if (errno != ENXIO) {
            fprintf(stderr, "boardplay: cannot open %s: %s\n", path.c_str(), strerror(errno));
            return -1;
        }
        // Tested after a failed try, so --wait 0 still makes one attempt. The limit of 3600 s in
        // main keeps the product at 3600000 at most, well inside an int.
        if (waited >= wait_seconds * 1000) {
            fprintf(stderr, "boardplay: nobody reads %s (is the game running with this GAME_SYSROOT?)\n",
                    path.c_str());
            return -1;
        }
        sleep_msec(100);
    }
}

// Sleeps until `msec` after `p_start` on the monotonic clock: the reports
// keep their pace even when the program runs late now and then.
static void sleep_until_msec(const struct timespec* p_start, uint64_t msec)
{
    struct timespec deadline = *p_start;
    deadline.tv_sec += (time_t)(msec / 1000u);
    deadline.tv_nsec += (long)(msec % 1000u) * 1000000L;
    // Both parts are below one second, so one carry is enough. A start 0.7 s into a second plus
    // 1500 ms sums to 1200000000 ns, which becomes 200000000 ns and one more second.
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_nsec -= 1000000000L;
        deadline.tv_sec++;
    }
    // clock_nanosleep returns the error number instead of setting errno. The deadline is absolute,
    // so a sleep broken by a signal restarts with the same value, and a deadline already past
    // returns at once.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

static int play(const BoardScript& script, int fd, bool b_dry_run)
{
    uint64_t now_msec = 0;
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (const BoardStep& step : script.mSteps) {
        // The sum of the waits so far is the step's time from the start: waits of 0, 50 and 100 ms
        // give 0, 50 and 150. A late write therefore does not push back the steps after it.
        now_msec += step.mWaitMsec;
        uint8_t report[4];
        board_step_report(step, report);
        if (b_dry_run) {
            printf("%llu %d %d %02X %02X\n", (unsigned long long)now_msec, (int)step.mDx, (int)step.mDy,
                   report[2], report[3]);
            continue;
        }
        if (step.mWaitMsec > 0) sleep_until_msec(&start, now_msec);
        // Four bytes are within PIPE_BUF, so a blocking write puts the whole report into the FIFO
        // or fails, and the reader's 4-byte framing is kept.
        if (write(fd, report, sizeof report) != (ssize_t)sizeof report) {
            fprintf(stderr, "boardplay: writing a report failed: %s\n", strerror(errno));
            return 1;
        }
    }
    // Keeps the FIFO open through the last pause: main closes it when play returns, and the reader
    // could then see end of file before a final hold had run its time.
    if (!b_dry_run && script.mTrailingWaitMsec > 0) sleep_until_msec(&start, now_msec + script.mTrailingWaitMsec);
    return 0;
}

int main(int argc, char** argv)
{
    // Without this, a write after the reader has closed the FIFO would kill the program. Ignored,
    // the write fails with EPIPE, and play reports it and returns 1.
    signal(SIGPIPE, SIG_IGN);
    std::string node;
    bool b_make = false, b_dry_run = false;
    int wait_seconds = 30;
    BoardScript script{};
    int sources = 0;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        // Moves i past the value it returns, so the loop does not take an option's value for a
        // script name.
        auto need_value = [&](const char* p_option) -> const char* {
            if (i + 1 >= argc) {
                fprintf(stderr, "boardplay: %s needs a value\n", p_option);
                exit(2);
            }
            return argv[++i];
        };
        std::string text, error;
        if (arg == "--help" || arg == "-h") {
            fputs(kHelp, stdout);
            return 0;
        } else if (arg == "--node") {
            node = need_value("--node");
        } else if (arg == "--make") {
            b_make = true;
        } else if (arg == "--dry-run") {
            b_dry_run = true;
        } else if (arg == "--wait") {
            char* p_end = nullptr;
            const char* p_value = need_value("--wait");
            long value = strtol(p_value, &p_end, 10);
            if (p_end == p_value || *p_end != '\0' || value < 0 || value > 3600) {
                fprintf(stderr, "boardplay: bad --wait %s\n", p_value);
                return 2;
            }
            wait_seconds = (int)value;
        } else if (arg == "-c") {
            if (!board_script_parse(&script, need_value("-c"), "-c", &error)) {
                fprintf(stderr, "boardplay: %s\n", error.c_str());
                return 1;
            }
            sources++;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            fprintf(stderr, "boardplay: unknown option %s (see --help)\n", arg.c_str());
            return 2;
        } else {
            if (!read_text(arg, &text)) {
                fprintf(stderr, "boardplay: cannot read %s\n", arg.c_str());
                return 1;
            }
            if (!board_script_parse(&script, text, arg, &error)) {
                fprintf(stderr, "boardplay: %s\n", error.c_str());
                return 1;
            }
            sources++;
        }
    }
    if (sources == 0) {
        fputs(kHelp, stderr);
        return 2;
    }
    // A board's first report after it is plugged in has every switch open;
    // the game takes its first report only as the reference for coin edges.
    script.mSteps.insert(script.mSteps.begin(), BoardStep{0, 0, 0, 0, 0});
    // Comes before the node is worked out, so a dry run needs neither GAME_SYSROOT nor a FIFO. The
    // step inserted above shows as its first line, "0 0 0 00 00".
    if (b_dry_run) return play(script, -1, true);
    if (node.empty()) {
        const char* p_sysroot = getenv("GAME_SYSROOT");
        if (p_sysroot == nullptr || p_sysroot[0] == '\0') {
            fprintf(stderr, "boardplay: GAME_SYSROOT is not set: set it to the folder the game was started with "
                            "(GAME_SYSROOT=/tmp/cab for the game's FIFO /tmp/cab/dev/usb/oxaio0), or give "
                            "--node PATH\n");
            return 1;
        }
        node = GAME_SYSROOT_PATH("/dev/usb/oxaio0");
    }
    int fd = open_node(node, b_make, wait_seconds);
    if (fd < 0) return 1;
    int status = play(script, fd, false);
    close(fd);
    return status;
}
