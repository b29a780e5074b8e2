// File synchronisation: the rsync argument lists, the serial check, the
// password file, and whole passes against a real rsync daemon started by the
// test on loopback (in a network namespace of the test's own when it runs as
// root, else on 127.0.0.1 with a free port).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "foundation/lib_file.h"
#include "net/file_sync.h"
#include "tests/support/temp_dir.h"

// Checks file synchronisation from the inside out: the rsync argument lists as plain text, then
// the serial check and the password file in a temporary directory, then whole passes against a
// daemon. A pass takes the time as an argument, so the tests step a made-up clock by whole periods
// instead of waiting; only the thread test runs in real time. Hooks feed the attract state in and
// count what a pass sets off, while the files under server/ and var/ show what was moved. Hooks,
// port and address override are process-wide and are put back afterwards.
extern char** environ;

namespace {

// Copies the list into strings so that whole lists can be compared, and checks the null pointer
// that must follow the last argument when a program is started with it.
std::vector<std::string> args_of(const FileSyncArgs& args)
{
    std::vector<std::string> out;
    for (int ii = 0; ii < args.mCount; ii++) out.push_back(args.mpArgv[ii]);
    EXPECT_EQ(args.mpArgv[args.mCount], nullptr);
    return out;
}

// Options common to all eight commands. Whole lists are compared, so an option added, dropped or
// moved fails every row. 32321 is the port in use after file_sync_set_port(0). -t carries
// modification times over, which the passes need to tell new files from known ones, and
// --exclude=*~ leaves out names ending in a tilde.
const std::vector<std::string> kOptions = {"/usr/bin/rsync",  "-t", "-q", "-r", "--port=32321", "--timeout=60",
                                           "--password-file=var/squirrel", "--bwlimit=32", "--exclude=*~"};

std::vector<std::string> with_options(const std::string& source, const std::string& dest)
{
    std::vector<std::string> out = kOptions;
    out.push_back(source);
    out.push_back(dest);
    return out;
}

TEST(FileSyncArgs, PullsInOrderWithTheSerialAsOneArgument)
{
    file_sync_set_port(0);
    // The space is deliberate: split there, the path would reach rsync as two arguments.
    const char* serial = "CAB 0042";
    // The double colon addresses a module of an rsync daemon. A trailing slash on a source means
    // the contents of that directory, so the serial does not turn up again in the local path. The
    // common directory has no serial, as it is not kept per cabinet.
    const std::vector<std::vector<std::string>> expected = {
        with_options("puck@10.1.2.3::bx-read/cmds/CAB 0042/", "var/fromserver/cmds"),
        with_options("puck@10.1.2.3::bx-read/tourndata/CAB 0042/", "var/fromserver/tourndata"),
        with_options("puck@10.1.2.3::bx-read/common/", "var/fromserver/common"),
        with_options("puck@10.1.2.3::bx-read/nonvol/CAB 0042/", "var/fromserver/nonvol/"),
    };
    for (int ii = 0; ii < FILE_SYNC_TRANSFERS; ii++) {
        FileSyncArgs args;
        // An assertion and not an expectation, so that a list that was refused is never read.
        ASSERT_TRUE(file_sync_pull_args(ii, "10.1.2.3", serial, &args)) << ii;
        EXPECT_EQ(args_of(args), expected[ii]) << "pull " << ii;
    }
}

TEST(FileSyncArgs, PushesInOrder)
{
    file_sync_set_port(0);
    const char* serial = "CAB 0042";
    // Pushes go to the bx-write module with the serial as the last part of the target, which gives
    // each cabinet its own directory. nonvol.txt is a single file, and the slash ending its target
    // makes rsync put it inside a directory of that name.
    const std::vector<std::vector<std::string>> expected = {
        with_options("var/toserver/logs/", "puck@10.1.2.3::bx-write/logs/CAB 0042"),
        with_options("var/toserver/nonvol.txt", "puck@10.1.2.3::bx-write/nonvol/CAB 0042/"),
        with_options("var/toserver/tourndata/", "puck@10.1.2.3::bx-write/tourndata/CAB 0042"),
        with_options("var/toserver/players/", "puck@10.1.2.3::bx-write/players/CAB 0042"),
    };
    for (int ii = 0; ii < FILE_SYNC_TRANSFERS; ii++) {
        FileSyncArgs args;
        ASSERT_TRUE(file_sync_push_args(ii, "10.1.2.3", serial, &args)) << ii;
        EXPECT_EQ(args_of(args), expected[ii]) << "push " << ii;
    }
}

TEST(FileSyncArgs, BadIndexAndOverlongTextAreRefused)
{
    FileSyncArgs args;
    // Valid indexes run from 0 to FILE_SYNC_TRANSFERS - 1; these two lie just outside at either
    // end.
    EXPECT_FALSE(file_sync_pull_args(-1, "10.1.2.3", "A", &args));
    EXPECT_FALSE(file_sync_push_args(FILE_SYNC_TRANSFERS, "10.1.2.3", "A", &args));
    // As long as a whole argument, so it cannot fit behind the host and path. It is refused and
    // not cut, since a shortened path would name another directory.
    const std::string long_serial(FILE_SYNC_ARG_SIZE, 'x');
    EXPECT_FALSE(file_sync_pull_args(0, "10.1.2.3", long_serial.c_str(), &args));
}

TEST(FileSyncSerial, OnlySafeSerialsNameTheDirectories)
{
    struct Case {
        const char* mpSerial;
        bool mbValid;
    };
    // The serial becomes one part of a path. A slash or a double dot could lead out of the
    // cabinet's directory, so both are refused, as are control characters (0x7f is DEL) and texts
    // that are empty or only blanks. Single dots and inner spaces pass.
    const Case cases[] = {
        {"WD-WMA1234567", true}, {"CAB 0042", true},    {"a.b_c-d", true},     {"", false},
        {"   ", false},          {"../other", false},   {"AB..CD", false},     {"AB/CD", false},
        {"/", false},            {"AB\nCD", false},     {"AB\tCD", false},     {"AB\x7f", false},
    };
    for (const Case& c : cases) EXPECT_EQ(file_sync_serial_is_valid(c.mpSerial), c.mbValid) << c.mpSerial;
    EXPECT_FALSE(file_sync_serial_is_valid(nullptr));
    // A serial of FILE_SYNC_SERIAL_SIZE characters would need one byte more for its terminator, so
    // the longest valid one is shorter than that.
    EXPECT_FALSE(file_sync_serial_is_valid(std::string(FILE_SYNC_SERIAL_SIZE, 'A').c_str()));
}

// Returns the permission bits. For a missing file it gives (mode_t)-1, which matches no real mode
// and still has bits left after `& 077`, so checks of either kind fail.
mode_t mode_of(const char* path)
{
    struct stat info;
    if (stat(path, &info) != 0) return (mode_t)-1;
    return info.st_mode & 07777;
}

// The marker text lets a test tell a missing file from an empty one.
std::string read_text(const std::string& path)
{
    std::string text;
    FILE* p_file = fopen(path.c_str(), "rb");
    if (p_file == nullptr) return "(missing)";
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, p_file)) > 0) text.append(buffer, got);
    fclose(p_file);
    return text;
}

// The mode is set by chmod after writing, so it is exact whatever the umask is, and it also
// applies to a file that already existed.
void write_text(const std::string& path, const std::string& text, mode_t mode = 0644)
{
    FILE* p_file = fopen(path.c_str(), "wb");
    ASSERT_NE(p_file, nullptr) << path;
    fwrite(text.data(), 1, text.size(), p_file);
    fclose(p_file);
    chmod(path.c_str(), mode);
}

// The quotes keep a path such as "cmds/CAB 7" one directory.
void make_dirs(const std::string& path) { ASSERT_EQ(system(("mkdir -p '" + path + "'").c_str()), 0) << path; }

TEST(FileSyncPassword, FileIsWrittenWithModeSixHundredOnly)
{
    // The relative paths below lie in the temporary directory, which is the working directory
    // while `dir` lives.
    TempDirScope dir("filesync");
    make_dirs("var");
    // The file already exists, with more text than the new one and open to everybody. A mode given
    // at creation would not change it, so the function has to tighten the mode itself and cut off
    // the old rest.
    write_text("var/squirrel", "old text that is longer\n", 0666);
    // A umask of 0 takes nothing away, so the 0600 found below cannot be the umask's doing.
    mode_t old_mask = umask(0);
    EXPECT_TRUE(file_sync_write_password_file("var/squirrel", "s3cret"));
    umask(old_mask);
    EXPECT_EQ(mode_of("var/squirrel"), (mode_t)0600);
    EXPECT_EQ(read_text("var/squirrel"), "s3cret\n");
    struct stat info;
    ASSERT_EQ(stat("var/squirrel", &info), 0);
    if (geteuid() == 0) {
        EXPECT_EQ(info.st_uid, 0u);
    }
}

TEST(FileSyncPassword, LinkInPlaceOfTheFileIsNotFollowed)
{
    TempDirScope dir("filesync");
    make_dirs("var");
    write_text("target", "untouched", 0644);
    // A link's target is read from the directory of the link, so ../target seen from var is the
    // file written just above.
    ASSERT_EQ(symlink("../target", "var/squirrel"), 0);
    EXPECT_FALSE(file_sync_write_password_file("var/squirrel", "s3cret"));
    EXPECT_EQ(read_text("target"), "untouched");
}

TEST(FileSyncPassword, SettingFileIsReadOnlyWhenPrivate)
{
    TempDirScope dir("filesync");
    struct Case {
        const char* mpText;
        mode_t mMode;
        bool mbAccepted;
        const char* mpPassword;
    };
    // A bit for the group (0640) or for others (0604) is enough to refuse the file. Only the first
    // line counts, without its line end, so "pw two\\r\\nsecond line" gives "pw two". An empty
    // line or a control character is refused.
    const Case cases[] = {
        {"pw-one\n", 0600, true, "pw-one"},
        {"pw two\r\nsecond line\n", 0400, true, "pw two"},
        {"pw-one\n", 0640, false, ""},
        {"pw-one\n", 0604, false, ""},
        {"\n", 0600, false, ""},
        {"bad\x01pw\n", 0600, false, ""},
    };
    for (const Case& c : cases) {
        write_text("setting", c.mpText, 0600);
        chmod("setting", c.mMode);
        // Filled with "x" first, so the empty text expected after a refusal shows that the
        // function cleared the buffer.
        char password[FILE_SYNC_PASSWORD_MAX + 1] = "x";
        EXPECT_EQ(file_sync_read_password_setting("setting", password, sizeof password), c.mbAccepted)
            << c.mpText << " mode " << std::oct << c.mMode;
        EXPECT_STREQ(password, c.mpPassword);
        // An ordinary user cannot open a file of mode 0400 for writing, so it is removed before
        // the next row writes it anew.
        unlink("setting");
    }
    char password[8];
    EXPECT_FALSE(file_sync_read_password_setting("missing", password, sizeof password));
}

TEST(FileSyncPassword, PasswordSettingThroughTheSysroot)
{
    TempDirScope dir("filesync");
    make_dirs("root/game/data/misc.dat");
    make_dirs("var");
    write_text("root/game/data/misc.dat/rsync_password", "from-setting\n", 0600);
    setenv("GAME_SYSROOT", (dir.path() + "/root").c_str(), 1);
    // With a null password the text comes from the setting under the sysroot. The file for rsync
    // is still written relative to the working directory, not under the sysroot.
    EXPECT_TRUE(file_sync_prepare("CAB1", nullptr));
    unsetenv("GAME_SYSROOT");
    EXPECT_EQ(read_text("var/squirrel"), "from-setting\n");
    EXPECT_EQ(mode_of("var/squirrel"), (mode_t)0600);
}

TEST(FileSyncPassword, WithoutSerialOrPasswordNothingIsPrepared)
{
    TempDirScope dir("filesync");
    make_dirs("var");
    // The password is good in both calls, so the refusal comes from the serial alone, and it must
    // come before the password file is written.
    EXPECT_FALSE(file_sync_prepare("", "pw"));
    EXPECT_FALSE(file_sync_prepare("../x", "pw"));
    EXPECT_EQ(read_text("var/squirrel"), "(missing)");
    setenv("GAME_SYSROOT", (dir.path() + "/nowhere").c_str(), 1);
    EXPECT_FALSE(file_sync_prepare("CAB1", nullptr));
    unsetenv("GAME_SYSROOT");
    EXPECT_EQ(read_text("var/squirrel"), "(missing)");
    // Not prepared: a pass does nothing even with attract running.
    FileSyncHooks hooks = {};
    // Attract and an address are supplied, so the missing preparation is the only reason left for
    // the passes to do nothing. When the whole suite runs in one process, the test before this one
    // has prepared with success, so a failed prepare must also undo that.
    hooks.mpAttractIsRunning = [] { return true; };
    file_sync_set_hooks(&hooks);
    file_sync_set_address_override("127.0.0.1");
    // Makes both passes due at this very time, so the period cannot be what holds them back.
    file_sync_reset_times(1000000);
    EXPECT_FALSE(file_sync_read_pass(1000000));
    EXPECT_FALSE(file_sync_write_pass(1000000));
    file_sync_set_address_override(nullptr);
    file_sync_set_hooks(nullptr);
}

// ---- Passes against a real rsync daemon ------------------------------------

int sAttract = 1;
// Counters raised by the hooks. The tests share them, so SetUp sets them to zero.
int sResolveCalls = 0;
int sPruneCalls = 0;
int sImportCalls = 0;
int sRestartCalls = 0;
std::string sImportedPath;
std::string sImportedText;

bool test_attract(void) { return sAttract != 0; }
void test_resolve(void) { sResolveCalls++; }
void test_prune(void) { sPruneCalls++; }
bool sbImportResult = true;
// Reads the file during the call, so the test sees what an import would have seen at that moment.
// The result can be switched to false to play an import that fails.
bool test_import(const char* p_path)
{
    sImportCalls++;
    sImportedPath = p_path;
    sImportedText = read_text(p_path);
    return sbImportResult;
}
void test_restart(void) { sRestartCalls++; }

const char* kSerial = "CAB 7";
const char* kPassword = "puck-pass";

// A new network namespace starts with lo down. The result is carried along so that the flags are
// never written back after a read that failed.
bool bring_loopback_up(void)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return false;
    struct ifreq request = {};
    snprintf(request.ifr_name, sizeof request.ifr_name, "lo");
    bool b_ok = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP;
    b_ok = b_ok && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    close(fd);
    return b_ok;
}

// Binds to port 0, asks which port the kernel chose and closes the socket again. 0 means that
// failed, and SetUp stops on it.
int free_loopback_port(void)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof address;
    int port = 0;
    if (bind(fd, (struct sockaddr*)&address, sizeof address) == 0 &&
        getsockname(fd, (struct sockaddr*)&address, &len) == 0) {
        port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
}

// Tells by connecting whether anything listens on the port; the connection is dropped at once.
bool port_accepts(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons((uint16_t)port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool b_ok = connect(fd, (struct sockaddr*)&address, sizeof address) == 0;
    close(fd);
    return b_ok;
}

// Sets whole seconds with no fraction, so a time carried over by rsync can be compared exactly.
void set_mtime(const std::string& path, time_t seconds)
{
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

time_t mtime_of(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_mtim.tv_sec : 0;
}

class FileSyncDaemon : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (access("/usr/bin/rsync", X_OK) != 0) GTEST_SKIP() << "/usr/bin/rsync is not installed";
        // The namespace is tried only as root. Inside it no other program can hold the default
        // port, so that port is used; otherwise any free one has to do.
        if (geteuid() == 0 && unshare(CLONE_NEWNET) == 0 && bring_loopback_up()) {
            mPort = FILE_SYNC_DEFAULT_PORT;
        } else {
            mPort = free_loopback_port();
        }
        ASSERT_GT(mPort, 0);
        mpDir = new TempDirScope("filesync");
        mRoot = mpDir->path();
        make_dirs("server/read/cmds/CAB 7");
        make_dirs("server/read/tourndata/CAB 7");
        make_dirs("server/read/common");
        make_dirs("server/read/nonvol/CAB 7");
        // Stands for a second cabinet, whose files must not reach this one.
        make_dirs("server/read/cmds/OTHER");
        make_dirs("server/write/logs");
        make_dirs("server/write/nonvol");
        make_dirs("server/write/tourndata");
        make_dirs("server/write/players");
        for (const char* p : {"var/fromserver", "var/fs_image", "var/toserver/logs", "var/toserver/tourndata",
                              "var/toserver/players"}) {
            make_dirs(p);
        }
        // By default the daemon refuses a secrets file that other users can read, hence 0600.
        write_text("server/secrets", std::string("puck:") + kPassword + "\n", 0600);
        // A daemon run by root otherwise changes to an unprivileged user for the transfers, which
        // could not work in a directory owned by root. An ordinary user needs no such lines.
        const std::string uid = geteuid() == 0 ? "uid = 0\ngid = 0\n" : "";
        // Chroot needs root, so it is switched off to let the same settings serve both kinds of
        // run.
        write_text("server/rsyncd.conf",
                   "use chroot = no\nreverse lookup = no\n" + uid + "pid file = " + mRoot + "/server/pid\n" +
                       "[bx-read]\npath = " + mRoot + "/server/read\nread only = yes\nauth users = puck\n" +
                       "secrets file = " + mRoot + "/server/secrets\n" + "[bx-write]\npath = " + mRoot +
                       "/server/write\nread only = no\nauth users = puck\nsecrets file = " + mRoot +
                       "/server/secrets\n");
        const std::string port_arg = "--port=" + std::to_string(mPort);
        const std::string config_arg = "--config=" + mRoot + "/server/rsyncd.conf";
        const std::string log_arg = "--log-file=" + mRoot + "/server/log";
        // --no-detach keeps the daemon a direct child with the process id from posix_spawn, which
        // TearDown needs to end it and wait for it.
        const char* argv[] = {"/usr/bin/rsync", "--daemon", "--no-detach", "--address=127.0.0.1",
                              port_arg.c_str(), config_arg.c_str(), log_arg.c_str(), nullptr};
        ASSERT_EQ(posix_spawn(&mDaemon, argv[0], nullptr, nullptr, (char* const*)argv, environ), 0);
        bool b_up = false;
        // Up to 250 tries 20 ms apart, about 5 s in all; the loop ends with the first connection
        // accepted.
        for (int ii = 0; ii < 250 && !b_up; ii++) {
            b_up = port_accepts(mPort);
            if (!b_up) usleep(20000);
        }
        ASSERT_TRUE(b_up) << "the rsync daemon did not start";

        sAttract = 1;
        sResolveCalls = sPruneCalls = sImportCalls = sRestartCalls = 0;
        sImportedPath.clear();
        sImportedText.clear();
        sbImportResult = true;
        FileSyncHooks hooks = {test_attract, test_resolve, test_prune, test_import, test_restart};
        file_sync_set_hooks(&hooks);
        file_sync_set_port(mPort);
        file_sync_set_address_override("127.0.0.1");
        // Makes the first read pass and the first write pass due at mNow itself.
        file_sync_reset_times(mNow);
    }
    void TearDown() override
    {
        // mDaemon is still -1 after a skipped SetUp, and kill with -1 would signal every process
        // the user may reach.
        if (mDaemon > 0) {
            kill(mDaemon, SIGTERM);
            int status = 0;
            waitpid(mDaemon, &status, 0);
        }
        file_sync_set_hooks(nullptr);
        file_sync_set_port(0);
        file_sync_set_address_override(nullptr);
        delete mpDir;
    }
    // Puts files into each pulled directory, along with two that must stay behind: the one under
    // OTHER and the one ending in a tilde. The three fixed times differ, so a local copy shows
    // whose time it carries.
    void serve_received_files(void)
    {
        write_text("server/read/cmds/CAB 7/cmd1", "command");
        write_text("server/read/cmds/OTHER/secret", "another cabinet's");
        write_text("server/read/tourndata/CAB 7/t.dat", "tourn");
        write_text("server/read/common/players.bin", "players");
        write_text("server/read/common/playersSHA.bin", "sigs");
        write_text("server/read/common/half.bin~", "being written");
        write_text("server/read/nonvol/CAB 7/nonvol.txt", "free:1\n");
        set_mtime("server/read/common/players.bin", 1700000000);
        set_mtime("server/read/common/playersSHA.bin", 1700000100);
        set_mtime("server/read/nonvol/CAB 7/nonvol.txt", 1700000200);
    }

    pid_t mDaemon = -1;
    int mPort = 0;
    // Made-up milliseconds. The fixture never moves them on; the tests add periods to them.
    int64_t mNow = 5000000;
    TempDirScope* mpDir = nullptr;
    std::string mRoot;
};

TEST_F(FileSyncDaemon, PulledFilesArriveAndActOnce)
{
    ASSERT_TRUE(file_sync_prepare(kSerial, kPassword));
    EXPECT_EQ(mode_of("var/squirrel") & 077, 0u);
    serve_received_files();

    // The pulls run inside the call, so their files and the hook counts can be checked straight
    // after it.
    ASSERT_TRUE(file_sync_read_pass(mNow));
    EXPECT_EQ(read_text("var/fromserver/cmds/cmd1"), "command");
    EXPECT_EQ(read_text("var/fromserver/cmds/secret"), "(missing)");
    EXPECT_EQ(read_text("var/fromserver/tourndata/t.dat"), "tourn");
    EXPECT_EQ(read_text("var/fromserver/common/players.bin"), "players");
    EXPECT_EQ(read_text("var/fromserver/common/half.bin~"), "(missing)");
    EXPECT_EQ(read_text("var/fromserver/nonvol/nonvol.txt"), "free:1\n");
    EXPECT_EQ(mtime_of("var/fromserver/common/players.bin"), 1700000000);
    // Each file sets off its own action: players.bin the resolve, playersSHA.bin the prune, and
    // nonvol.txt the import, followed by the restart.
    EXPECT_EQ(sResolveCalls, 1);
    EXPECT_EQ(sPruneCalls, 1);
    EXPECT_EQ(sImportCalls, 1);
    EXPECT_EQ(sImportedPath, "var/fromserver/nonvol/nonvol.txt");
    EXPECT_EQ(sImportedText, "free:1\n");
    EXPECT_EQ(sRestartCalls, 1);
    // The images keep the received times, so the same files act no more.
    EXPECT_EQ(mtime_of("var/fs_image/players.bin"), 1700000000);
    EXPECT_EQ(mtime_of("var/fs_image/playersSHA.bin"), 1700000100);
    EXPECT_EQ(mtime_of("var/fs_image/nonvol.txt"), 1700000200);
    EXPECT_EQ(read_text("var/fs_image/nonvol.txt"), "free:1\n");

    // Within the period nothing runs; after it, equal times do no work.
    EXPECT_FALSE(file_sync_read_pass(mNow + FILE_SYNC_PERIOD_MSEC - 1));
    ASSERT_TRUE(file_sync_read_pass(mNow + FILE_SYNC_PERIOD_MSEC));
    EXPECT_EQ(sResolveCalls, 1);
    EXPECT_EQ(sPruneCalls, 1);
    EXPECT_EQ(sImportCalls, 1);
    EXPECT_EQ(sRestartCalls, 1);

    // A new players table on the server is acted on once more.
    write_text("server/read/common/players.bin", "players v2");
    // Only this file gets a new time, so only the resolve count may rise, from 1 to 2.
    set_mtime("server/read/common/players.bin", 1700005000);
    ASSERT_TRUE(file_sync_read_pass(mNow + 2 * FILE_SYNC_PERIOD_MSEC));
    EXPECT_EQ(sResolveCalls, 2);
    EXPECT_EQ(sPruneCalls, 1);
    EXPECT_EQ(sImportCalls, 1);
    EXPECT_EQ(read_text("var/fs_image/players.bin"), "players v2");
}

TEST_F(FileSyncDaemon, PushedFilesArriveInTheCabinetsDirectories)
{
    ASSERT_TRUE(file_sync_prepare(kSerial, kPassword));
    write_text("var/toserver/logs/error_12272026.log", "an error\n");
    // The tilde at the end must keep this file on the cabinet.
    write_text("var/toserver/logs/error_12272026.log~", "half");
    write_text("var/toserver/nonvol.txt", "free:0\n");
    write_text("var/toserver/tourndata/entries", "entry");
    write_text("var/toserver/players/players.bin", "local players");

    // SetUp made only the parent directories on the server; rsync creates the last part, CAB 7,
    // itself.
    ASSERT_TRUE(file_sync_write_pass(mNow));
    EXPECT_EQ(read_text("server/write/logs/CAB 7/error_12272026.log"), "an error\n");
    EXPECT_EQ(read_text("server/write/logs/CAB 7/error_12272026.log~"), "(missing)");
    EXPECT_EQ(read_text("server/write/nonvol/CAB 7/nonvol.txt"), "free:0\n");
    EXPECT_EQ(read_text("server/write/tourndata/CAB 7/entries"), "entry");
    EXPECT_EQ(read_text("server/write/players/CAB 7/players.bin"), "local players");

    // The next push waits for the period.
    write_text("var/toserver/logs/second.log", "later\n");
    EXPECT_FALSE(file_sync_write_pass(mNow + 1000));
    EXPECT_EQ(read_text("server/write/logs/CAB 7/second.log"), "(missing)");
    ASSERT_TRUE(file_sync_write_pass(mNow + FILE_SYNC_PERIOD_MSEC));
    EXPECT_EQ(read_text("server/write/logs/CAB 7/second.log"), "later\n");
}

TEST_F(FileSyncDaemon, NothingRunsOutsideAttractOrWithoutAnAddress)
{
    ASSERT_TRUE(file_sync_prepare(kSerial, kPassword));
    serve_received_files();
    write_text("var/toserver/logs/a.log", "log\n");
    sAttract = 0;
    // Eleven tries, a minute apart: time passing alone never starts a pass while attract is off.
    for (int64_t later = 0; later <= 600000; later += 60000) {
        EXPECT_FALSE(file_sync_read_pass(mNow + later));
        EXPECT_FALSE(file_sync_write_pass(mNow + later));
    }
    EXPECT_EQ(read_text("var/fromserver/cmds/cmd1"), "(missing)");
    EXPECT_EQ(read_text("server/write/logs/CAB 7/a.log"), "(missing)");
    file_sync_set_address_override("");
    sAttract = 1;
    // Attract is on again here, so it is the address that holds the pass back.
    EXPECT_FALSE(file_sync_read_pass(mNow + 600000));
    // Back in attract with an address, both run at once.
    file_sync_set_address_override("127.0.0.1");
    // Only one second after the refused try, which is less than a period: a refused pass must not
    // start the period anew.
    EXPECT_TRUE(file_sync_read_pass(mNow + 601000));
    EXPECT_TRUE(file_sync_write_pass(mNow + 601000));
    EXPECT_EQ(read_text("var/fromserver/cmds/cmd1"), "command");
    EXPECT_EQ(read_text("server/write/logs/CAB 7/a.log"), "log\n");
}

TEST_F(FileSyncDaemon, SettingsAreImportedOnlyWhileAttractStillRuns)
{
    ASSERT_TRUE(file_sync_prepare(kSerial, kPassword));
    serve_received_files();
    // Attract ends while the pulls run: the tables act, the settings wait.
    static int s_calls = 0;
    s_calls = 0;
    // Answers true on the first call only. That one lets the pass start; the next, asked before
    // the import, finds attract over.
    FileSyncHooks hooks = {[] { return ++s_calls == 1; }, test_resolve, test_prune, test_import, test_restart};
    file_sync_set_hooks(&hooks);
    ASSERT_TRUE(file_sync_read_pass(mNow));
    EXPECT_EQ(sResolveCalls, 1);
    EXPECT_EQ(sImportCalls, 0);
    EXPECT_EQ(sRestartCalls, 0);
    // Without an image the settings still count as new, so they remain to be imported by a later
    // pass.
    EXPECT_EQ(read_text("var/fs_image/nonvol.txt"), "(missing)");
}

TEST_F(FileSyncDaemon, SettingsNotImportedAreTriedAgainWithoutARestart)
{
    ASSERT_TRUE(file_sync_prepare(kSerial, kPassword));
    serve_received_files();
    sbImportResult = false;
    ASSERT_TRUE(file_sync_read_pass(mNow));
    // The failed import was tried, but neither the restart nor the image may follow it.
    EXPECT_EQ(sImportCalls, 1);
    EXPECT_EQ(sRestartCalls, 0);
    EXPECT_EQ(read_text("var/fs_image/nonvol.txt"), "(missing)");
    sbImportResult = true;
    // The file on the server has not changed. The missing image alone makes this pass import it
    // again, and the restart follows only now.
    ASSERT_TRUE(file_sync_read_pass(mNow + FILE_SYNC_PERIOD_MSEC));
    EXPECT_EQ(sImportCalls, 2);
    EXPECT_EQ(sRestartCalls, 1);
}

TEST_F(FileSyncDaemon, WrongPasswordTransfersNothing)
{
    ASSERT_TRUE(file_sync_prepare(kSerial, "not-the-password"));
    serve_received_files();
    write_text("var/toserver/logs/a.log", "log\n");
    // True means that the pass ran, not that anything was moved: the daemon turns the password
    // down and every transfer fails.
    EXPECT_TRUE(file_sync_read_pass(mNow));
    EXPECT_TRUE(file_sync_write_pass(mNow));
    EXPECT_EQ(read_text("var/fromserver/cmds/cmd1"), "(missing)");
    EXPECT_EQ(read_text("server/write/logs/CAB 7/a.log"), "(missing)");
    // No settings file arrived, so there was nothing to import.
    EXPECT_EQ(sImportCalls, 0);
    EXPECT_EQ(mode_of("var/squirrel") & 077, 0u);
}

// Atomic because the test writes it while the transfer threads read it through the hook.
std::atomic<bool> sbThreadAttract{false};

// The threads: nothing while the game is away from attract; on the return
// the pulls and the pushes run within a few seconds.
TEST_F(FileSyncDaemon, ThreadsTransferOnTheReturnToAttract)
{
    ASSERT_TRUE(file_sync_prepare(kSerial, kPassword));
    serve_received_files();
    write_text("var/toserver/logs/a.log", "log\n");
    sbThreadAttract = false;
    FileSyncHooks hooks = {[] { return sbThreadAttract.load(); }, test_resolve, test_prune, nullptr,
                           test_restart};
    file_sync_set_hooks(&hooks);
    file_sync_start_threads();
    // Two real seconds in which the running threads must leave both sides alone.
    sleep(2);
    EXPECT_EQ(read_text("var/fromserver/cmds/cmd1"), "(missing)");
    EXPECT_EQ(read_text("server/write/logs/CAB 7/a.log"), "(missing)");
    sbThreadAttract = true;
    bool b_done = false;
    // Up to 300 tries 50 ms apart, about 15 s. The texts are compared whole, so a file counts only
    // when it is complete.
    for (int ii = 0; ii < 300 && !b_done; ii++) {
        b_done = read_text("var/fromserver/cmds/cmd1") == "command" &&
                 read_text("server/write/logs/CAB 7/a.log") == "log\n";
        if (!b_done) usleep(50000);
    }
    EXPECT_TRUE(b_done);
    // The threads must end before TearDown takes away the hooks, the daemon and the directory they
    // work with.
    file_sync_stop_threads();
}

}  // namespace
