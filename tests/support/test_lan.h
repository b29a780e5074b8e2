// Test helper: a LAN of the test's own. Each cabinet is a network namespace
// with its "eth0" at 192.0.2.1N (N from 1), all joined by a bridge in a
// namespace of its own, with the multicast route on eth0, so the machine's
// own network is never touched. Needs root and `ip netns`.
#pragma once

#include <string>

struct TestLan {
    std::string mPrefix;  // of every namespace's name: the tag and the test's pid
    std::string mBridge;  // the bridge's namespace
    int mNumMade = 0;     // cabinet namespaces made so far
    bool mbMade = false;  // the bridge's namespace exists
};

// Runs a shell command with its output thrown away; its exit status.
int test_lan_run_quiet(const std::string& command);
// Makes the bridge and `num_cabinets` cabinets, names from `p_tag`. False
// when the machine refuses namespaces (nothing made) or a step failed
// (*p_error says which; test_lan_free removes what was made).
bool test_lan_make(TestLan* p_lan, const char* p_tag, int num_cabinets, std::string* p_error);
// Removes every namespace made.
void test_lan_free(TestLan* p_lan);
// The namespace and the address of cabinet `n` (from 1).
std::string test_lan_cabinet_ns(const TestLan* p_lan, int n);
std::string test_lan_cabinet_address(int n);
// Takes cabinet `n`'s eth0 off the bridge or puts it back (a split).
bool test_lan_set_connected(const TestLan* p_lan, int n, bool b_connected);
