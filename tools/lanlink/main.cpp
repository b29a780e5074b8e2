// lanlink: the cabinet's LAN link alone, headless, for tests and for an
// operator who wants to see the election on a network: the connection
// queue watches the interface, the link elects, and every --every ms one
// line tells the link's state. SIGTERM and SIGINT end it cleanly.
#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <atomic>

#include "foundation/debug.h"
#include "foundation/qnode.h"
#include "foundation/resource_lock.h"
#include "net/dns_handler.h"
#include "net/lan.h"

// Set by the signal handler and polled by the main loop, this flag is how a signal ends the
// program. The main thread configures and starts the network handler, then only sleeps, fetches a
// status snapshot and prints it. Once the flag is set or the time is up, the loop ends and the
// handler is shut down before the DNS cache.
static std::atomic<bool> sbStop{false};

// Does nothing but set the flag, because printing or shutting down is not allowed safely inside a
// signal handler.
static void lanlink_on_signal(int) { sbStop = true; }

static void lanlink_usage(FILE* p_out)
{
    fprintf(p_out,
            "usage: lanlink [--interface NAME] [--every MS] [--seconds S] [--state N]\n"
            "Runs the LAN link (group %s, port %d) and prints its state every MS ms\n"
            "(default 200) as one line:\n"
            "  \"lanlink: T MODE own=ADDRESS primary=ADDRESS peers=ADDRESS,... rx=N tx=N rejected=N\"\n"
            "with T the milliseconds since the start and MODE idle, primary or secondary.\n"
            "  --interface NAME  the interface to watch and join the group on (default eth0)\n"
            "  --seconds S       stop after S seconds (default: run until SIGTERM or SIGINT)\n"
            "  --state N         the game-state number to announce (default 0)\n"
            "  --help            this text\n",
            LAN_GROUP_ADDRESS, LAN_PORT);
}

static void lanlink_address_text(uint32_t address, char* p_text, size_t size)
{
    struct in_addr in = { htonl(address) };
    inet_ntop(AF_INET, &in, p_text, (socklen_t)size);
}

static void lanlink_print(unsigned long elapsed_msec)
{
    static const char* const MODE_NAMES[3] = { "idle", "primary", "secondary" };
    LAN_STATUS status;
    net_lan_get_status(&status);
    char own[32];
    char primary[32];
    lanlink_address_text(status.mOwnAddress, own, sizeof own);
    lanlink_address_text(net_get_primary_address(), primary, sizeof primary);
    // A dotted address has at most 15 characters plus a comma, so 20 bytes per peer hold the full
    // list.
    char peers[LAN_NUM_PEERS * 20] = "";
    for (int ii = 0; ii < LAN_NUM_PEERS; ii++) {
        if (!status.mPeers[ii].mbUsed) continue;
        char address[32];
        lanlink_address_text(status.mPeers[ii].mAddress, address, sizeof address);
        // The comma depends on text already being there and not on the index, so unused slots
        // leave no gaps.
        if (peers[0] != '\0') strncat(peers, ",", sizeof peers - strlen(peers) - 1);
        strncat(peers, address, sizeof peers - strlen(peers) - 1);
    }
    // A mode outside the table is printed as idle instead of indexing past the names.
    const int mode = (status.mMode >= 0 && status.mMode <= 2) ? status.mMode : 0;
    printf("lanlink: %lu %s own=%s primary=%s peers=%s rx=%d tx=%d rejected=%d\n", elapsed_msec,
           MODE_NAMES[mode], own, primary, peers, status.mRxMsgCount, status.mTxMsgCount, status.mRejected);
    // Stdout into a pipe or file is block-buffered, so without this a reader would get the lines
    // late.
    fflush(stdout);
}

int main(int argc, char** argv)
{
    const char* p_interface = "eth0";
    long every_msec = 200;
    long seconds = -1;
    long state = 0;
    for (int ii = 1; ii < argc; ii++) {
        const char* p_arg = argv[ii];
        const bool b_value = ii + 1 < argc;
        if (strcmp(p_arg, "--help") == 0) {
            lanlink_usage(stdout);
            return 0;
        } else if (strcmp(p_arg, "--interface") == 0 && b_value) {
            p_interface = argv[++ii];
        } else if (strcmp(p_arg, "--every") == 0 && b_value) {
            every_msec = strtol(argv[++ii], nullptr, 10);
        } else if (strcmp(p_arg, "--seconds") == 0 && b_value) {
            seconds = strtol(argv[++ii], nullptr, 10);
        } else if (strcmp(p_arg, "--state") == 0 && b_value) {
            state = strtol(argv[++ii], nullptr, 10);
        } else {
            fprintf(stderr, "lanlink: unknown or incomplete option '%s'\n", p_arg);
            lanlink_usage(stderr);
            return 2;
        }
    }
    // Also catches text that is no number, which strtol turns into 0; with 0 the loop would spin
    // and elapsed would never grow.
    if (every_msec < 10) every_msec = 10;

    lib_debug_set_callback(debug_stderr_log);
    signal(SIGTERM, lanlink_on_signal);
    signal(SIGINT, lanlink_on_signal);
    init_qnodes();
    init_resource();
    ConnectIOQ::setInterfaceName(p_interface);
    ConnectIOQ::initDNSCache();
    // The interface and the state number are set before the handler starts, so they are in place
    // from its first moment.
    net_set_state_id((int32_t)state);
    net_handler_startup();

    unsigned long elapsed = 0;
    // Elapsed adds up the requested sleeps and reads no clock: --every 200 --seconds 1 prints five
    // lines, 200 to 1000. A signal that cuts the sleep short still lets one more line out before
    // the loop ends.
    while (!sbStop && (seconds < 0 || elapsed < (unsigned long)seconds * 1000ul)) {
        usleep((useconds_t)every_msec * 1000u);
        elapsed += (unsigned long)every_msec;
        lanlink_print(elapsed);
    }
    net_handler_shutdown();
    ConnectIOQ::shutdownDNSCache();
    return 0;
}
