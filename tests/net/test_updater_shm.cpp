// The shared memory with the outside updater: the segments' layout, the keys,
// attaching (created zero-filled, the game's stamped, the activity bytes kept
// over a restart) and the validity tests against a fake updater process.
#include <gtest/gtest.h>

#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>

#include "net/updater_shm.h"
#include "tests/support/temp_dir.h"
#include "tests/support/updater_shm_fixture.h"

// Pins down the three shared memory segments, then attaches to them with and without a fake
// updater. updater_shm_attach finds or makes each segment by its key and stamps the game's own;
// the updater process fills the other two, and the read and validity calls look at that same
// memory. The attachment belongs to the whole process, so each test that attaches must end with a
// detach. The keys depend on environment variables, so the tests that set GAME_SYSROOT themselves
// put it back.
TEST(UpdaterShmLayout, OffsetsAndSizes)
{
    struct Field {
        const char* mpName;
        int mOffset, mExpectedOffset;
    };
    // The expected values are written out as numbers, so a changed constant fails here. The
    // outside updater uses the same bytes and would not follow the change.
    const Field kFields[] = {
        {"version", UPDATER_SHM_VERSION_OFFSET, 0},
        {"size", UPDATER_SHM_SIZE_OFFSET, 4},
        {"progress upload flag", UPDATE_PROGRESS_UPLOAD_OFFSET, 11},
        {"progress download flag", UPDATE_PROGRESS_DOWNLOAD_OFFSET, 12},
        {"progress file name", UPDATE_PROGRESS_FILE_OFFSET, 13},
        {"progress file name size", UPDATE_PROGRESS_FILE_SIZE, 131},
        {"progress total", UPDATE_PROGRESS_TOTAL_OFFSET, 144},
        {"progress done", UPDATE_PROGRESS_DONE_OFFSET, 148},
        {"progress last contact", UPDATE_PROGRESS_CONTACT_OFFSET, 432},
        {"progress last attempt", UPDATE_PROGRESS_ATTEMPT_OFFSET, 436},
        {"status connected flag", UPDATE_STATUS_CONNECTED_OFFSET, 9},
        {"game activity byte", GAME_STATUS_ACTIVITY_OFFSET_0, 10},
        {"game activity byte", GAME_STATUS_ACTIVITY_OFFSET_1, 11},
    };
    for (const Field& f : kFields) EXPECT_EQ(f.mOffset, f.mExpectedOffset) << f.mpName;
    // 13 + 131 = 144, so a name that fills its field ends right before the total.
    EXPECT_EQ(UPDATE_PROGRESS_FILE_OFFSET + UPDATE_PROGRESS_FILE_SIZE, UPDATE_PROGRESS_TOTAL_OFFSET)
        << "the name runs up to the total";
    struct Segment {
        int mSegment, mSize;
        unsigned mCabinetKeyOffset;
    };
    // The keys are consecutive: the base for the progress segment, then base + 1 and base + 2.
    const Segment kSegments[] = {
        {UPDATE_PROGRESS_SHM, 1740, 0}, {UPDATE_STATUS_SHM, 212, 1}, {GAME_STATUS_SHM, 88, 2}};
    unsetenv("GAME_UPDATER_SHM_KEY");
    const char* p_root = getenv("GAME_SYSROOT");
    // Copied into a string because the pointer from getenv may no longer hold the old value once
    // the environment changes. Unset and empty both become "", and both are restored as unset.
    const std::string saved_root = p_root != nullptr ? p_root : "";
    unsetenv("GAME_SYSROOT");
    for (const Segment& s : kSegments) {
        EXPECT_EQ(updater_shm_size(s.mSegment), s.mSize);
        EXPECT_EQ(updater_shm_key(s.mSegment), 0xc0edbac3u + s.mCabinetKeyOffset) << "the cabinet's keys";
    }
    // 3 is the first index past the segments and gives size 0.
    EXPECT_EQ(updater_shm_size(3), 0);
    EXPECT_EQ(UPDATER_SHM_VERSION, 3);
    // Under a game folder the keys come from its path, and differ by folder.
    setenv("GAME_SYSROOT", "/tmp/cabinet-a", 1);
    const uint32_t key_a = updater_shm_key(UPDATE_PROGRESS_SHM);
    // The spacing of the keys holds under a folder too, so the game's key is again the progress
    // key plus 2.
    EXPECT_EQ(updater_shm_key(GAME_STATUS_SHM), key_a + 2);
    setenv("GAME_SYSROOT", "/tmp/cabinet-b", 1);
    EXPECT_NE(updater_shm_key(UPDATE_PROGRESS_SHM), key_a);
    EXPECT_NE(key_a, 0xc0edbac3u);
    if (saved_root.empty()) unsetenv("GAME_SYSROOT");
    else setenv("GAME_SYSROOT", saved_root.c_str(), 1);
}

class UpdaterShmTest : public ::testing::Test {
protected:
    // Runs before mShm is destroyed, so the game has let go of the segments by the time that scope
    // ends.
    void TearDown() override { updater_shm_detach(); }
    UpdaterShmScope mShm;
};

TEST_F(UpdaterShmTest, WithoutAnUpdaterTheSegmentsAreZeroAndTheGamesIsStamped)
{
    updater_shm_attach();
    for (int segment = 0; segment < UPDATER_SHM_COUNT; segment++) {
        ASSERT_NE(updater_shm_segment(segment), nullptr) << segment;
        // Size 0 without IPC_CREAT only looks up an existing segment, so this fails if attaching
        // had not made one.
        const int id = shmget((key_t)updater_shm_key(segment), 0, 0);
        ASSERT_GE(id, 0);
        struct shmid_ds info;
        ASSERT_EQ(shmctl(id, IPC_STAT, &info), 0);
        // The mask drops the status flags that the kernel keeps in the same field as the
        // permissions.
        EXPECT_EQ(info.shm_perm.mode & 0777, 0660u) << segment;
        EXPECT_GE(info.shm_segsz, (size_t)updater_shm_size(segment));
        // Linux reports the size that was asked for, so the request itself must have been rounded
        // up: 1740 bytes need at least 4096.
        EXPECT_EQ(info.shm_segsz % 4096, 0u) << "whole pages";
    }
    EXPECT_FALSE(updater_shm_progress_valid());
    EXPECT_FALSE(updater_shm_status_valid());
    EXPECT_EQ(updater_shm_read_i32(UPDATE_PROGRESS_SHM, UPDATER_SHM_SIZE_OFFSET), 0);
    EXPECT_EQ(updater_shm_read_i32(UPDATE_STATUS_SHM, UPDATER_SHM_VERSION_OFFSET), 0);
    const uint8_t* p_game = updater_shm_segment(GAME_STATUS_SHM);
    // Compared as bytes rather than integers, which fixes the byte order as well: 88 is 0x58 in
    // the lowest byte.
    const uint8_t kStamp[8] = {3, 0, 0, 0, 88, 0, 0, 0};
    EXPECT_EQ(memcmp(p_game, kStamp, sizeof kStamp), 0) << "version 3 and size 88, little-endian";
    for (int ii = 8; ii < GAME_STATUS_SHM_SIZE; ii++) EXPECT_EQ(p_game[ii], 0) << ii;
}

TEST_F(UpdaterShmTest, ActivityBytesSurviveARestartOfTheGame)
{
    updater_shm_attach();
    uint8_t* p_game = updater_shm_game_status();
    ASSERT_NE(p_game, nullptr);
    p_game[GAME_STATUS_ACTIVITY_OFFSET_0] = 1;   // as the attract mode marks the cabinet in use
    p_game[GAME_STATUS_ACTIVITY_OFFSET_1] = 1;
    EXPECT_EQ(p_game[10], 1);
    EXPECT_EQ(p_game[11], 1);
    // Detaching leaves the segment in the kernel, so the next attach finds the old bytes. It must
    // stamp version and size again without clearing the rest.
    updater_shm_detach();
    updater_shm_attach();   // as a new start of the game
    p_game = updater_shm_game_status();
    ASSERT_NE(p_game, nullptr);
    EXPECT_EQ(p_game[10], 1);
    EXPECT_EQ(p_game[11], 1);
    EXPECT_EQ(updater_shm_read_i32(GAME_STATUS_SHM, UPDATER_SHM_VERSION_OFFSET), 3);
}

TEST_F(UpdaterShmTest, TheFakeUpdatersSegmentsAreReadAndAWrongVersionIsInvalid)
{
    updater_shm_attach();   // the game first: the updater finds them made
    ASSERT_EQ(mShm.run_updater("--version 2 --download --file a.og --total 10 --done 5"), 0);
    EXPECT_FALSE(updater_shm_progress_valid()) << "version 2";
    EXPECT_FALSE(updater_shm_status_valid());
    // The updater did write its size, so the version alone makes the segment invalid.
    EXPECT_EQ(updater_shm_read_i32(UPDATE_PROGRESS_SHM, UPDATER_SHM_SIZE_OFFSET), 1740);
    // No new attach is needed; the second run writes into the memory that is already mapped.
    ASSERT_EQ(mShm.run_updater("--connected --upload --file data/x.og --total 4000 --done 1000"), 0);
    EXPECT_TRUE(updater_shm_progress_valid());
    EXPECT_TRUE(updater_shm_status_valid());
    EXPECT_EQ(updater_shm_read_u8(UPDATE_PROGRESS_SHM, UPDATE_PROGRESS_UPLOAD_OFFSET), 1);
    // The first run was started with --download, so this also shows that the second run cleared
    // that flag.
    EXPECT_EQ(updater_shm_read_u8(UPDATE_PROGRESS_SHM, UPDATE_PROGRESS_DOWNLOAD_OFFSET), 0);
    EXPECT_STREQ((const char*)updater_shm_segment(UPDATE_PROGRESS_SHM) + UPDATE_PROGRESS_FILE_OFFSET, "data/x.og");
    EXPECT_EQ(updater_shm_read_i32(UPDATE_PROGRESS_SHM, UPDATE_PROGRESS_TOTAL_OFFSET), 4000);
    EXPECT_EQ(updater_shm_read_i32(UPDATE_PROGRESS_SHM, UPDATE_PROGRESS_DONE_OFFSET), 1000);
    EXPECT_NE(updater_shm_read_i32(UPDATE_PROGRESS_SHM, UPDATE_PROGRESS_CONTACT_OFFSET), 0);
    EXPECT_EQ(updater_shm_read_u8(UPDATE_STATUS_SHM, UPDATE_STATUS_CONNECTED_OFFSET), 1);
    // The mapping is longer than 1740 bytes, so the reader must check the offset against the
    // segment's size and not against the page.
    EXPECT_EQ(updater_shm_read_i32(UPDATE_PROGRESS_SHM, 1740), 0) << "past the segment";
    // The updater's segments are attached read-only: the game's stamp stays its own.
    EXPECT_EQ(updater_shm_read_i32(GAME_STATUS_SHM, UPDATER_SHM_SIZE_OFFSET), 88);
}

TEST_F(UpdaterShmTest, UpdaterFirstThenTheGame)
{
    ASSERT_EQ(mShm.run_updater("--connected"), 0);
    // The attach must take over segments it did not make and leave the updater's contents in
    // place.
    updater_shm_attach();
    EXPECT_TRUE(updater_shm_progress_valid());
    EXPECT_TRUE(updater_shm_status_valid());
}

TEST_F(UpdaterShmTest, ASegmentThatCannotBeGotStaysUnattached)
{
    // A segment of the progress key too small for the game's request.
    const int id = shmget((key_t)updater_shm_key(UPDATE_PROGRESS_SHM), 16, IPC_CREAT | 0600);
    ASSERT_GE(id, 0);
    updater_shm_attach();
    EXPECT_EQ(updater_shm_segment(UPDATE_PROGRESS_SHM), nullptr);
    EXPECT_FALSE(updater_shm_progress_valid());
    // Reading an unattached segment gives 0 instead of following a null pointer.
    EXPECT_EQ(updater_shm_read_i32(UPDATE_PROGRESS_SHM, 0), 0);
    EXPECT_NE(updater_shm_segment(GAME_STATUS_SHM), nullptr) << "the others still attach";
}

TEST(UpdaterShmDesk, SegmentsMadeUnderAGameFolderGoWithTheProcess)
{
    TempDirScope temp("updater-shm-desk");
    unsetenv("GAME_UPDATER_SHM_KEY");
    const char* p_root = getenv("GAME_SYSROOT");
    const std::string saved_root = p_root != nullptr ? p_root : "";
    setenv("GAME_SYSROOT", temp.path().c_str(), 1);
    updater_shm_attach();
    EXPECT_NE(updater_shm_segment(GAME_STATUS_SHM), nullptr);
    EXPECT_EQ(updater_shm_read_i32(GAME_STATUS_SHM, UPDATER_SHM_SIZE_OFFSET), 88);
    for (int segment = 0; segment < UPDATER_SHM_COUNT; segment++) {
        // Once a segment is marked for removal its key no longer finds it, but the memory lives
        // until the last detach. That is why the stamp could still be read above.
        EXPECT_LT(shmget((key_t)updater_shm_key(segment), 0, 0), 0) << "marked for removal: " << segment;
    }
    updater_shm_detach();
    if (saved_root.empty()) unsetenv("GAME_SYSROOT");
    else setenv("GAME_SYSROOT", saved_root.c_str(), 1);
}
