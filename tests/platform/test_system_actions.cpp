// Machine-changing actions are recorded, not carried out, off a cabinet; the
// cabinet path helper prefixes GAME_SYSROOT.
#include "foundation/game_path.h"
#include "platform/system_actions.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

// Checks the path helper and the machine-changing actions through what they leave behind: the
// returned path, the recorded count and the text of var/system_actions.log. Each action test works
// in its own temporary folder, because the log path is relative to the current one. The
// environment is shared by the whole process, so each test sets or clears GAME_SYSROOT and
// GAME_CABINET before its first call.
TEST(GamePath, SysrootPrefixesAbsolutePathsOnly)
{
    setenv("GAME_SYSROOT", "/tmp/root", 1);
    char out[256];
    EXPECT_STREQ(game_sysroot_path("/game/data/misc.dat/res", out, sizeof out), "/tmp/root/game/data/misc.dat/res");
    EXPECT_STREQ(game_sysroot_path("var/hs", out, sizeof out), "var/hs");
    unsetenv("GAME_SYSROOT");
    EXPECT_STREQ(game_sysroot_path("/dev/usb/oxaio0", out, sizeof out), "/dev/usb/oxaio0");
    // Eight bytes hold seven characters and the terminator, so the path is cut to "/game/d" and
    // still ends properly.
    char small[8];
    game_sysroot_path("/game/data/misc.dat/res", small, sizeof small);
    EXPECT_EQ(std::string(small), "/game/d");
}

TEST(SystemActions, OffCabinetEveryActionIsRecorded)
{
    TempDirScope dir;
    mkdir("var", 0777);
    unsetenv("GAME_CABINET");
    unsetenv("GAME_SYSROOT");
    // The count runs on across tests in one process, so only the difference is compared.
    int before = system_actions_recorded_count();
    system_action_reboot();
    system_action_kill_program("mplayer");
    // Setting the clock reports false off a cabinet, while the script returns 0 and the file write
    // true; all three still count as recorded.
    EXPECT_FALSE(system_action_set_clock(1000000ull));
    EXPECT_EQ(system_action_run_script("/etc/rc.d/rc.inet1 restart"), 0);
    EXPECT_TRUE(system_action_write_system_file("/var/etc/rc.inet1.conf", "x", 1));
    EXPECT_EQ(system_actions_recorded_count() - before, 5);
    std::string log = test_read_file("var/system_actions.log");
    EXPECT_NE(log.find("reboot"), std::string::npos);
    EXPECT_NE(log.find("mplayer"), std::string::npos);
    EXPECT_NE(log.find("rc.inet1 restart"), std::string::npos);
    struct stat st;
    // With no sysroot the path is the machine's real one, so not even the temporary "~" file may
    // appear there.
    EXPECT_NE(stat("/var/etc/rc.inet1.conf~", &st), 0);
}

TEST(SystemActions, SystemFileGoesUnderSysrootWhenSet)
{
    TempDirScope dir;
    unsetenv("GAME_CABINET");
    setenv("GAME_SYSROOT", dir.path().c_str(), 1);
    // The target folder is made beforehand, under the folder that GAME_SYSROOT names.
    ASSERT_EQ(system("mkdir -p var/etc"), 0);
    EXPECT_TRUE(system_action_write_system_file("/var/etc/rc.inet1.conf", "IPADDR=1\n", 9));
    EXPECT_EQ(test_read_file((dir.path() + "/var/etc/rc.inet1.conf").c_str()), "IPADDR=1\n");
    unsetenv("GAME_SYSROOT");
}

TEST(SystemActions, NetworkRestartAndConfigAreNamedActionsRecordedOffCabinet)
{
    TempDirScope dir;
    mkdir("var", 0777);
    unsetenv("GAME_CABINET");
    unsetenv("GAME_SYSROOT");
    int before = system_actions_recorded_count();
    EXPECT_EQ(system_action_restart_network(), 0);
    // The length passed, 13, is the number the log line must show.
    EXPECT_TRUE(system_action_write_network_config("IPADDR[0]=\"\"\n", 13));
    EXPECT_EQ(system_actions_recorded_count() - before, 2);
    std::string log = test_read_file("var/system_actions.log");
    EXPECT_NE(log.find("run /etc/rc.d/rc.inet2 stop;/etc/rc.d/rc.inet1 restart;/etc/rc.d/rc.inet2 restart"),
              std::string::npos) << log;
    EXPECT_NE(log.find("write 13 bytes to /var/etc/rc.inet1.conf"), std::string::npos) << log;
    struct stat st;
    EXPECT_NE(stat("/var/etc/rc.inet1.conf~", &st), 0);
}
