/*
 * Builds a small network out of Linux network namespaces by running ip commands. A bridge in its
 * own namespace joins one virtual cable per cabinet. Progress is noted in the TestLan as
 * namespaces appear, so test_lan_free can clean up after a partial build as well as a full one.
 */
#include "tests/support/test_lan.h"

#include <cstdlib>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

int test_lan_run_quiet(const std::string& command)
{
    const int status = system((command + " >/dev/null 2>&1").c_str());
    // A shell ended by a signal gives -1, so callers that compare with 0 see a failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string test_lan_cabinet_ns(const TestLan* p_lan, int n) { return p_lan->mPrefix + "c" + std::to_string(n); }

// The number is joined on as text: cabinet 3 ends in 13 and cabinet 12 in 112. Three digits would
// no longer form an address.
std::string test_lan_cabinet_address(int n) { return "192.0.2.1" + std::to_string(n); }

static std::string test_lan_port(int n) { return "p" + std::to_string(n); }

bool test_lan_make(TestLan* p_lan, const char* p_tag, int num_cabinets, std::string* p_error)
{
    // The process id keeps test programs that run at the same time from sharing names.
    p_lan->mPrefix = std::string(p_tag) + std::to_string(getpid());
    p_lan->mBridge = p_lan->mPrefix + "lan";
    if (geteuid() != 0 || test_lan_run_quiet("ip netns add " + p_lan->mBridge) != 0) {
        *p_error = "network namespaces are not available here (needs root and ip netns)";
        return false;
    }
    p_lan->mbMade = true;
    const std::string bridge = "ip -n " + p_lan->mBridge + " ";
    // With multicast snooping off, the bridge floods multicast to its ports without waiting for
    // group membership reports.
    std::vector<std::string> steps = {bridge + "link add br0 type bridge mcast_snooping 0", bridge + "link set br0 up"};
    for (const std::string& step : steps) {
        if (test_lan_run_quiet(step) != 0) {
            *p_error = "failed: " + step;
            return false;
        }
    }
    for (int n = 1; n <= num_cabinets; n++) {
        const std::string ns = test_lan_cabinet_ns(p_lan, n);
        if (test_lan_run_quiet("ip netns add " + ns) != 0) {
            *p_error = "failed: ip netns add " + ns;
            return false;
        }
        // Counted before the cabling starts, so a cabinet whose later steps fail is still removed.
        p_lan->mNumMade = n;
        const std::string in_ns = "ip -n " + ns + " ";
        const std::vector<std::string> cabinet = {
            in_ns + "link set lo up",
            "ip link add " + test_lan_port(n) + " netns " + p_lan->mBridge + " type veth peer name eth0 netns " + ns,
            bridge + "link set " + test_lan_port(n) + " master br0 up",
            in_ns + "addr add " + test_lan_cabinet_address(n) + "/24 dev eth0",
            in_ns + "link set eth0 up",
            in_ns + "route add 224.0.0.0/4 dev eth0",
        };
        // The order matters: the cable must exist before its ends are configured, and the kernel
        // refuses the multicast route while eth0 is down.
        for (const std::string& step : cabinet) {
            if (test_lan_run_quiet(step) != 0) {
                *p_error = "failed: " + step;
                return false;
            }
        }
    }
    return true;
}

void test_lan_free(TestLan* p_lan)
{
    // Deleting a namespace also destroys the cable end inside it, and with that its peer on the
    // bridge. The reset below makes a second call do nothing.
    for (int n = 1; n <= p_lan->mNumMade; n++) test_lan_run_quiet("ip netns del " + test_lan_cabinet_ns(p_lan, n));
    if (p_lan->mbMade) test_lan_run_quiet("ip netns del " + p_lan->mBridge);
    p_lan->mNumMade = 0;
    p_lan->mbMade = false;
}

bool test_lan_set_connected(const TestLan* p_lan, int n, bool b_connected)
{
    // Only the bridge side changes. The cabinet's eth0 stays up with its address, so programs
    // there meet silence and not a lost link.
    return test_lan_run_quiet("ip -n " + p_lan->mBridge + " link set " + test_lan_port(n) +
                              (b_connected ? " master br0" : " nomaster")) == 0;
}
