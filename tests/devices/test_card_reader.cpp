// The magnetic card reader: the holder name, account and expiry built from
// the tracks, the reader text across reads and the thread on a FIFO
// stand-in at $GAME_SYSROOT/dev/usb/xico.
#include "devices/card_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "foundation/sha1.h"
#include "tests/devices/devices_fixture.h"

namespace {

// Follows a swipe through three stages: building a card record from two track texts, collecting
// the tracks from raw reader bytes, and the thread that takes those bytes from a FIFO. The
// half-read text and the one waiting card are shared state that outlives a test, so the fixtures
// clear it. A waiting card blocks later swipes until cc_card_clear(), which is why tests clear it
// before they expect another one.
const char* const kTrack1 = "B4111111111111111^DOE/JOHN Q^2512101000000";
// The expiry here is 0912 while track 1 says 2512, so a result of year 9 and month 12 shows that
// it was taken from track 2.
const char* const kTrack2 = "4111111111111111=0912101000000";

struct NameCase {
    const char* mpTrack1;
    const char* mpName;
};
// googletest finds this through the argument's type and prints the track text; otherwise a failing
// case would show the struct's raw bytes.
void PrintTo(const NameCase& c, std::ostream* p_out) { *p_out << c.mpTrack1; }

class CardNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(CardNameTest, HolderNameFromTrack1)
{
    char name[CC_TEXT_SIZE];
    cc_holder_name_from_track1(GetParam().mpTrack1, name, (int)sizeof name);
    EXPECT_STREQ(name, GetParam().mpName) << GetParam().mpTrack1;
}

// A slash or '$' after the surname moves it to the end: DOE/JOHN Q becomes JOHN Q DOE. Without one
// the order stays, as in SMITH JANE. An empty given name leaves a leading space, and an apostrophe
// turns into a space, after which the later slash no longer reorders the words.
INSTANTIATE_TEST_SUITE_P(
    Tracks, CardNameTest,
    ::testing::Values(NameCase{"B4111111111111111^DOE/JOHN Q^2512101", "JOHN Q DOE"},
                      NameCase{"B4111111111111111^SMITH JANE^2512101", "SMITH JANE"},
                      NameCase{"ABCLUB^JOHN DOE^0000000000", "JOHN DOE"},
                      NameCase{"B4111111111111111^DOE/^2512101", " DOE"},
                      NameCase{"B4111111111111111^DOE$ANN^25", "ANN DOE"},
                      NameCase{"B4111111111111111^DOE/JOHN  Q^25", "JOHN Q DOE"},       // empty words dropped
                      NameCase{"B4111111111111111^A B C D E F G H I J^25", "A B C D E F G H"},  // eight words
                      NameCase{"ABCLUB NO CARET NAME", ""},                                 // letters, no '^'
                      NameCase{"B^^^^^^^^^^^^^^^^^^^", ""},                                 // no digit
                      NameCase{"B12345678901234567890", ""},                                // no letter after a digit
                      NameCase{"%B4111111111111111^O'BRIEN/PAT^25", "O BRIEN PAT"}));

TEST(CardBuild, AccountAndExpiryFromTrack2)
{
    CcCardStruct card;
    ASSERT_TRUE(cc_card_build(kTrack1, kTrack2, &card));
    EXPECT_STREQ(card.mHolderName, "JOHN Q DOE");
    EXPECT_STREQ(card.mAccount, "4111111111111111");
    // The two digits 09 are read as decimal 9, without a century.
    EXPECT_EQ(card.mExpYear, 9);
    EXPECT_EQ(card.mExpMonth, 12);
    EXPECT_STREQ(card.mTrack1, kTrack1);
    EXPECT_STREQ(card.mTrack2, kTrack2);
}

TEST(CardBuild, SignatureIsTheDigestOfBothTracksInA256ByteBuffer)
{
    CcCardStruct card, again;
    ASSERT_TRUE(cc_card_build(kTrack1, kTrack2, &card));
    ASSERT_TRUE(cc_card_build(kTrack1, kTrack2, &again));
    // Compares the whole signature field, so any bytes beyond the 20 of the digest must be
    // repeatable too.
    EXPECT_EQ(memcmp(card.mSig, again.mSig, CC_SIG_SIZE), 0);
    // The zeros matter, because the digest covers the full 256 bytes: 42 of track 1, 30 of track 2
    // right behind them, then 184 zeros.
    uint8_t buffer[256] = {0};
    memcpy(buffer, kTrack1, strlen(kTrack1));
    memcpy(buffer + strlen(kTrack1), kTrack2, strlen(kTrack2));
    uint8_t digest[20];
    sha1_compute(buffer, sizeof buffer, digest);
    EXPECT_EQ(memcmp(card.mSig, digest, 20), 0);
    CcCardStruct other;
    ASSERT_TRUE(cc_card_build(kTrack1, "4111111111111112=0912", &other));
    EXPECT_NE(memcmp(card.mSig, other.mSig, CC_SIG_SIZE), 0);
}

// For a refused case the account, year and month are placeholders, as the test returns before
// comparing them.
struct BuildCase {
    const char* mpTrack1;
    const char* mpTrack2;
    bool mbTaken;
    const char* mpAccount;
    int mYear;
    int mMonth;
};
void PrintTo(const BuildCase& c, std::ostream* p_out) { *p_out << c.mpTrack1 << " / " << c.mpTrack2; }

class CardBuildTest : public ::testing::TestWithParam<BuildCase> {};

TEST_P(CardBuildTest, TracksGiveTheRecordOrNothing)
{
    const BuildCase& c = GetParam();
    CcCardStruct card;
    // A known pattern in each byte shows whether a refused build wrote to the caller's record; an
    // int of such bytes reads 0x5A5A5A5A.
    memset(&card, 0x5A, sizeof card);
    const bool b_taken = cc_card_build(c.mpTrack1, c.mpTrack2, &card);
    ASSERT_EQ(b_taken, c.mbTaken) << c.mpTrack1;
    if (!b_taken) {
        EXPECT_EQ(card.mExpYear, 0x5A5A5A5A);  // untouched
        return;
    }
    EXPECT_STREQ(card.mAccount, c.mpAccount);
    EXPECT_EQ(card.mExpYear, c.mYear);
    EXPECT_EQ(card.mExpMonth, c.mMonth);
}

// An unreadable track 1 refuses the card, while an unreadable track 2 still gives one with an
// empty account and zero expiry. Characters before the first digit are skipped, so x12345=2 gives
// account 12345, year 2 and month 0. In 12=1x07 the year is 1 and the month 7, as if 1x and 07
// were read as two-character fields.
INSTANTIATE_TEST_SUITE_P(
    Tracks, CardBuildTest,
    ::testing::Values(BuildCase{"B4111111111111111^DOE/JOHN^25", "?", true, "", 0, 0},            // track 2 unreadable
                      BuildCase{"B4111111111111111^DOE/JOHN^25", "", true, "", 0, 0},             // no track 2
                      BuildCase{"B41111?1111111111^DOE/JOHN^", kTrack2, false, "", 0, 0},         // track 1 unreadable
                      BuildCase{"B41111111111^AB", kTrack2, false, "", 0, 0},                     // 15 characters
                      BuildCase{"B411111111111^ABC", "x12345=2", true, "12345", 2, 0},            // 16 characters; short expiry
                      BuildCase{"B411111111111^ABC", "99=0", true, "99", 0, 0},
                      BuildCase{"B411111111111^ABC", "12=1x07", true, "12", 1, 7},
                      BuildCase{"B411111111111^ABC", "no digits", true, "", 0, 0}));

// The reader text: feeds go through the same path as the thread's reads.
class CardFeedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The waiting card and the unfinished track text are separate, so both need clearing
        // before a test.
        cc_card_clear();
        cc_reader_reset();
    }
    void TearDown() override { cc_card_clear(); }
    // `since` is the milliseconds since the previous read; the default of 10 counts as the same
    // swipe, and the quiet test passes a longer gap.
    int feed(const std::string& text, int64_t since = 10)
    {
        return cc_reader_feed((const uint8_t*)text.data(), (int)text.size(), since);
    }
    static std::string swipe(const char* p1 = kTrack1, const char* p2 = kTrack2)
    {
        return std::string("%T") + p1 + "\r;T" + p2 + "\r";
    }
};

TEST_F(CardFeedTest, ASwipeWaitsUntilCleared)
{
    CcCardStruct card;
    EXPECT_FALSE(cc_card_get(&card));
    // The feed returns the parser's state after the last byte; with both tracks complete it is
    // waiting for a new track 1.
    EXPECT_EQ(feed(swipe()), CC_PARSE_WAIT_TRACK1);
    ASSERT_TRUE(cc_card_get(&card));
    EXPECT_STREQ(card.mHolderName, "JOHN Q DOE");
    ASSERT_TRUE(cc_card_get(&card));  // still waiting
    // A second swipe while one waits is lost.
    feed(swipe("B4222222222222222^ROE/RICHARD^25", kTrack2));
    ASSERT_TRUE(cc_card_get(&card));
    EXPECT_STREQ(card.mHolderName, "JOHN Q DOE");
    cc_card_clear();
    EXPECT_FALSE(cc_card_get(&card));
    feed(swipe("B4222222222222222^ROE/RICHARD^25", kTrack2));
    ASSERT_TRUE(cc_card_get(&card));
    EXPECT_STREQ(card.mHolderName, "RICHARD ROE");
}

TEST_F(CardFeedTest, ASwipeSplitOverReadsCompletes)
{
    const std::string text = swipe();
    // The 78 characters are cut inside track 1, after the ';' between the tracks, and inside track
    // 2. The first 10 hold "%T" and 8 characters of the track; the next 36 hold the other 34, the
    // return and the ';'; the next 8 hold the T and 7 digits.
    EXPECT_EQ(feed(text.substr(0, 10)), CC_PARSE_IN_TRACK1);
    EXPECT_EQ(feed(text.substr(10, strlen(kTrack1) - 6)), CC_PARSE_WAIT_TRACK2);
    EXPECT_EQ(feed(text.substr(10 + strlen(kTrack1) - 6, 8)), CC_PARSE_IN_TRACK2);
    feed(text.substr(18 + strlen(kTrack1) - 6));
    CcCardStruct card;
    ASSERT_TRUE(cc_card_get(&card));
    EXPECT_STREQ(card.mTrack1, kTrack1);
    EXPECT_STREQ(card.mTrack2, kTrack2);
}

TEST_F(CardFeedTest, AQuietReaderForgetsASwipeBetweenTracks)
{
    const std::string text = swipe();
    // 42 characters of track 1 plus "%T" and "\r;T" make 47, so the first part ends just after the
    // T that opens track 2.
    const size_t half = strlen(kTrack1) + 5;
    EXPECT_EQ(feed(text.substr(0, half)), CC_PARSE_IN_TRACK2);
    // The quiet gap resets the parser before these bytes are looked at. They are bare digits and a
    // return with no T, so no track begins.
    EXPECT_EQ(feed(text.substr(half), CC_QUIET_RESET_MSEC + 1), CC_PARSE_WAIT_TRACK1);
    CcCardStruct card;
    EXPECT_FALSE(cc_card_get(&card));  // the rest began no track
}

TEST_F(CardFeedTest, UnreadableOrShortTrack1GivesNoSwipe)
{
    CcCardStruct card;
    feed(swipe("B4111111?111111111^DOE/JOHN^25", kTrack2));
    EXPECT_FALSE(cc_card_get(&card));
    // Seven characters, well short of the 16 that a track 1 needs.
    feed(swipe("B41^DOE", kTrack2));
    EXPECT_FALSE(cc_card_get(&card));
}

TEST_F(CardFeedTest, OverlongTracksAreCutTo127Characters)
{
    const std::string long1 = "B4111111111111111^DOE/JOHN^" + std::string(300, '7');
    // The temporary string lives until the whole call ends, so its c_str() stays valid while
    // swipe() copies it.
    feed(swipe(long1.c_str(), std::string(300, '5').c_str()));
    CcCardStruct card;
    ASSERT_TRUE(cc_card_get(&card));
    // The cut keeps the 27 characters up to the second '^' and 100 of the sevens, so the name
    // survives.
    EXPECT_EQ(strlen(card.mTrack1), 127u);
    EXPECT_EQ(strlen(card.mTrack2), 127u);
    EXPECT_STREQ(card.mHolderName, "JOHN DOE");
}

// The thread reads the node; a FIFO stand-in.
class CardReaderThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Writing to a FIFO whose reader has gone would otherwise end the test process; ignored,
        // it becomes a failed write that the assert reports.
        signal(SIGPIPE, SIG_IGN);
        mpRoot = new devtest::BoardSysroot("card_reader");
        mNode = mpRoot->path() + "/dev/usb/xico";
        cc_set_retry_msec(20);
        cc_card_clear();
    }
    void TearDown() override
    {
        // The thread is stopped before the retry time is restored and the folder it reads from is
        // deleted.
        cc_shutdown();
        cc_set_retry_msec(1000);
        cc_card_clear();
        delete mpRoot;
    }
    void write_node(const std::string& text)
    {
        int fd = -1;
        ASSERT_TRUE(devtest::wait_until([&] {
            // Without a reader a non-blocking open for writing fails at once instead of hanging,
            // so the loop can retry until the thread has the node open.
            fd = open(mNode.c_str(), O_WRONLY | O_NONBLOCK);
            return fd >= 0;
        })) << "nobody reads " << mNode;
        // These texts are far below the size a pipe takes in one piece, so a short write is an
        // error. The assert leaves this helper, not the calling test.
        ASSERT_EQ(write(fd, text.data(), text.size()), (ssize_t)text.size());
        close(fd);
    }
    devtest::BoardSysroot* mpRoot = nullptr;
    std::string mNode;
};

TEST_F(CardReaderThreadTest, SwipesOnTheFifoReachTheGameAndAMissingNodeIsRetried)
{
    cc_startup();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // no node yet: retried
    // Several 20 ms tries have gone by, so this also shows that failed opens are not counted.
    EXPECT_EQ(cc_open_count(), 0u);
    ASSERT_EQ(mkfifo(mNode.c_str(), 0600), 0) << strerror(errno);
    write_node(std::string("%T") + kTrack1 + "\r;T" + kTrack2 + "\r");
    CcCardStruct card;
    ASSERT_TRUE(devtest::wait_until([&] { return cc_card_get(&card); }));
    EXPECT_STREQ(card.mHolderName, "JOHN Q DOE");
    EXPECT_STREQ(card.mAccount, "4111111111111111");
    // Without this the second swipe would be lost, since a waiting card is not replaced.
    cc_card_clear();
    // The node replaced: the thread opens the new one.
    unlink(mNode.c_str());
    ASSERT_EQ(mkfifo(mNode.c_str(), 0600), 0);
    ASSERT_TRUE(devtest::wait_until([&] { return cc_open_count() >= 2u; }));
    // This swipe lacks the '%' and ';' and is still accepted: the T is what begins a track.
    write_node(std::string("T") + "B4222222222222222^ROE/RICHARD^25" + "\rT" + kTrack2 + "\r");
    ASSERT_TRUE(devtest::wait_until([&] { return cc_card_get(&card); }));
    EXPECT_STREQ(card.mHolderName, "RICHARD ROE");
}

}  // namespace
