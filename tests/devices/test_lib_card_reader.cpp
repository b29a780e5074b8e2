// The card reader/printer library: start-up keys the cipher and starts the
// threads, the requests change only the requested operation and the unit
// state (so the unit stays busy), and an attached serial node (a pty) carries
// the received and transmitted bytes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "devices/lib_card_reader.h"
#include "foundation/blowfish.h"
#include "foundation/debug.h"
#include "tests/support/temp_dir.h"

namespace {

// Each test runs against one global library instance that its fixture prepares and takes down. The
// fixture writes a key file below a temporary folder, points GAME_SYSROOT there and diverts the
// debug log into the two variables here. The tests then issue requests and compare snapshots from
// card_reader_get_status, which show the requested operation apart from the unit state. The pty
// test plays the unit at the master end and polls, because the library's threads move the bytes in
// their own time.
std::atomic<int> sLogLines{0};
std::string sLastLog;
// Stands in for the debug output. The text is appended, so a test that searches it clears it
// first, and vsnprintf cuts a message to the 512 bytes of the buffer.
int count_log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char text[512];
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    sLastLog += text;
    sLogLines++;
    return 0;
}

class LibCardReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        mPreviousCallback = lib_debug_get_callback();
        lib_debug_set_callback(count_log);
        sLogLines = 0;
        // The relative path and the sysroot set below name the same folder only while the working
        // directory is the one held by mTemp.
        ASSERT_EQ(system("mkdir -p root/game/data/misc.dat"), 0);
        FILE* p_file = fopen("root/game/data/misc.dat/cipher_key", "w");
        ASSERT_NE(p_file, nullptr);
        fputs("00112233445566778899AABBCC\n5A\n", p_file);
        fclose(p_file);
        // fopen creates the file with a mode that depends on the umask, so the mode is set
        // explicitly.
        chmod("root/game/data/misc.dat/cipher_key", 0600);
        setenv("GAME_SYSROOT", (mTemp.path() + "/root").c_str(), 1);
    }
    void TearDown() override
    {
        // This also runs after a test that never started the library and after one that already
        // shut it down, so shutdown has to accept both.
        lib_card_reader_shutdown();
        crypt_shutdown();
        unsetenv("GAME_SYSROOT");
        lib_debug_set_callback(mPreviousCallback);
    }
    TempDirScope mTemp{"cardreader"};
    DebugCallback mPreviousCallback = nullptr;
};

TEST_F(LibCardReader, StartupKeysTheCipherAndLeavesTheUnitBusy)
{
    EXPECT_FALSE(lib_card_reader_is_started());
    lib_card_reader_startup();
    EXPECT_TRUE(lib_card_reader_is_started());
    EXPECT_EQ(crypt_is_keyed(), 1);
    CardReaderStatus status;
    card_reader_get_status(&status);
    // With no request made, the requested operation already reads READER_EJECT while the state
    // reads READER_INIT; the unit counts as busy from the start.
    EXPECT_EQ(status.mRequested, READER_EJECT);
    EXPECT_EQ(status.mState, READER_INIT);
    EXPECT_EQ(status.mPortDescriptor, -1);
    EXPECT_EQ(status.mStatusFlags, 0);
    EXPECT_EQ(status.mbCardPresent, 0);
    EXPECT_TRUE(card_reader_is_busy());
    EXPECT_FALSE(card_reader_has_error());
}

TEST_F(LibCardReader, SecondStartupReportsAndGoesOn)
{
    lib_card_reader_startup();
    // Reset after the first start, so that only what the second start logs is counted and
    // searched.
    sLogLines = 0;
    sLastLog.clear();
    lib_card_reader_startup();
    EXPECT_GE(sLogLines.load(), 1);
    EXPECT_NE(sLastLog.find("!sbLibCardReaderStarted"), std::string::npos) << sLastLog;
    EXPECT_NE(sLastLog.find("lib_card_reader"), std::string::npos) << sLastLog;
    EXPECT_TRUE(lib_card_reader_is_started());
}

TEST_F(LibCardReader, StateNamesFollowTheNumbers)
{
    const struct {
        int mState;
        const char* mpName;
    } cases[] = {{READER_INIT, "READER_INIT"},   {READER_IDLE, "READER_IDLE"},
                 {READER_EJECT, "READER_EJECT"}, {READER_PRINT, "READER_PRINT"},
                 {READER_REG_CHAR_WAIT, "READER_REG_CHAR_WAIT"}};
    // The name table is indexed by the state number, so a state inserted in the enumeration needs
    // its name at the same position.
    for (const auto& c : cases) EXPECT_STREQ(g_card_reader_state_names[c.mState], c.mpName);
    EXPECT_EQ(READER_EJECT, 7);
    EXPECT_EQ(READER_PRINT, 13);
    EXPECT_EQ(READER_NUM_STATES, 19);
}

TEST_F(LibCardReader, PrintRequestIsKeptOnceUntilServed)
{
    lib_card_reader_startup();
    const std::string long_text(300, 'x');
    // The text of 300 characters is longer than a request keeps. The stored copy is cut to
    // CARD_READER_PRINT_TEXT_MAX characters and still terminated, or strlen would not give that
    // length.
    card_reader_print_line(4, 1, 2, long_text.c_str());
    CardReaderStatus status;
    card_reader_get_status(&status);
    EXPECT_EQ(status.mRequested, READER_PRINT);
    EXPECT_EQ(status.mState, READER_INIT);
    EXPECT_EQ(status.mPrintRow, 4);
    EXPECT_EQ(status.mPrintOption1, 1);
    EXPECT_EQ(status.mPrintOption2, 2);
    EXPECT_EQ(strlen(status.mPrintText), (size_t)CARD_READER_PRINT_TEXT_MAX);
    EXPECT_EQ(status.mbPrintDone, 0);
    // While a print is requested a second line is ignored.
    card_reader_print_line(5, 0, 0, "second");
    card_reader_get_status(&status);
    EXPECT_EQ(status.mPrintRow, 4);
    EXPECT_TRUE(card_reader_is_busy());
    // Nothing advances the unit: it is still busy later on.
    usleep(50000);
    EXPECT_TRUE(card_reader_is_busy());
}

TEST_F(LibCardReader, EjectRequestsOnceAndForgetsTheCardData)
{
    lib_card_reader_startup();
    card_reader_print_line(1, 0, 0, "line");
    // An eject takes the place of the print still waiting: the request changes from READER_PRINT
    // to READER_EJECT, while the state stays READER_INIT.
    card_reader_eject();
    CardReaderStatus status;
    card_reader_get_status(&status);
    EXPECT_EQ(status.mRequested, READER_EJECT);
    EXPECT_EQ(status.mState, READER_INIT);
    EXPECT_EQ(status.mbCardDataValid, 0);
    card_reader_eject();
    card_reader_get_status(&status);
    EXPECT_EQ(status.mRequested, READER_EJECT);
}

// Checks every 10 ms, so 5000 msec means at most 500 sleeps. The last check after the loop catches
// a condition that came true during the final sleep. The plain function pointer accepts only
// lambdas without captures.
bool wait_for(bool (*p_done)(void), int msec)
{
    for (int waited = 0; waited < msec; waited += 10) {
        if (p_done()) return true;
        usleep(10000);
    }
    return p_done();
}

TEST_F(LibCardReader, AttachedPtyCarriesBytesBothWays)
{
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    // The slave can be opened only after grantpt and unlockpt. O_NOCTTY keeps the pty from
    // becoming the controlling terminal of the test.
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    struct termios raw;
    ASSERT_EQ(tcgetattr(slave, &raw), 0);
    // Without raw mode the terminal layer would hold input back until a line end, echo it, and
    // take the byte \x03 as the interrupt character.
    cfmakeraw(&raw);
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw), 0);

    lib_card_reader_startup();
    card_reader_attach_port(slave);
    CardReaderStatus status;
    card_reader_get_status(&status);
    EXPECT_EQ(status.mPortDescriptor, slave);

    // The unit sends: the receive thread collects the bytes.
    const char reply[] = "\x02OK\x03";
    ASSERT_EQ(write(master, reply, 4), 4);
    // The receive thread may collect the four bytes in several reads, so the test waits for the
    // full count before taking them.
    ASSERT_TRUE(wait_for([] {
        CardReaderStatus s;
        card_reader_get_status(&s);
        return s.mRxCount == 4;
    }, 5000));
    char got[16] = {};
    EXPECT_EQ(card_reader_take_received(got, sizeof got), 4);
    EXPECT_EQ(std::string(got, 4), std::string(reply, 4));
    // Taking the bytes removed them, so a second call finds nothing.
    EXPECT_EQ(card_reader_take_received(got, sizeof got), 0);

    // The library sends: the transmit thread writes what is pending.
    EXPECT_EQ(card_reader_transmit("\x1B" "E", 2), 2);
    char sent[8] = {};
    int total = 0;
    // Up to 50 polls of 100 ms. A read may return a single byte, so each one continues at `total`.
    for (int tries = 0; tries < 50 && total < 2; tries++) {
        struct pollfd ready = {master, POLLIN, 0};
        if (poll(&ready, 1, 100) > 0) {
            ssize_t n = read(master, sent + total, sizeof sent - (size_t)total);
            if (n > 0) total += (int)n;
        }
    }
    EXPECT_EQ(total, 2);
    EXPECT_EQ(std::string(sent, 2), "\x1B" "E");
    // The bytes can reach the master before the transmit thread has updated its pending count,
    // hence another wait.
    ASSERT_TRUE(wait_for([] {
        CardReaderStatus s;
        card_reader_get_status(&s);
        return s.mTxPending == 0;
    }, 5000));
    // Bytes alone never advance the unit state.
    EXPECT_TRUE(card_reader_is_busy());

    lib_card_reader_shutdown();  // closes the slave
    card_reader_get_status(&status);
    EXPECT_EQ(status.mPortDescriptor, -1);
    close(master);
}

TEST_F(LibCardReader, FullBuffersDropTheExcess)
{
    lib_card_reader_startup();
    char bytes[CARD_READER_TX_BUFFER_SIZE + 10] = {};
    // The return value is the number of bytes accepted: the last ten do not fit here, and the full
    // buffer then takes none.
    EXPECT_EQ(card_reader_transmit(bytes, sizeof bytes), CARD_READER_TX_BUFFER_SIZE);
    EXPECT_EQ(card_reader_transmit(bytes, 1), 0);
    CardReaderStatus status;
    card_reader_get_status(&status);
    EXPECT_EQ(status.mTxPending, CARD_READER_TX_BUFFER_SIZE);  // no port: nothing is sent
}

}  // namespace
