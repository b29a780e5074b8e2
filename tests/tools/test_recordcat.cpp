// recordcat prints player tables, entry files and competition files as
// text and refuses damaged files with exit status 1.
#include <gtest/gtest.h>

#include "tests/tools/tool_run.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/wait.h>

#include "records/competition.h"
#include "records/player_info.h"
#include "records/tournament.h"
#include "tests/support/temp_dir.h"

namespace {

// Error output is joined to standard output so that messages can be checked too, and the empty
// input keeps the tool from waiting on a terminal. The path is put in single quotes and must not
// contain one itself.
ToolRun recordcat(const std::string& path)
{
    return tool_run(std::string(GAME_TOOLS_DIR) + "/recordcat '" + path + "' 2>&1 </dev/null");
}

void write_raw(const char* p_path, const void* p_bytes, size_t size)
{
    FILE* p_file = fopen(p_path, "wb");
    // A failed assertion returns from this helper only; the calling test is marked as failed but
    // runs on.
    ASSERT_NE(p_file, nullptr);
    fwrite(p_bytes, 1, size, p_file);
    fclose(p_file);
}

TEST(Recordcat, PrintsEachKindOfFile)
{
    TempDirScope dir("recordcat");
    PLAYER_INFO_REC info;
    // Fields that are not set below stay zero, which the expected line relies on for decal and the
    // reserved values.
    memset(&info, 0, sizeof info);
    info.mId = -2;
    snprintf(info.mName, sizeof info.mName, "ANN");
    snprintf(info.mPin, sizeof info.mPin, "1234");
    info.mColor = 3;
    ASSERT_TRUE(player_info_file_append("players.bin", &info));
    PLAYER_SIG_REC sig;
    sig.mId = 1502;
    memset(sig.mSig, 0xab, sizeof sig.mSig);
    ASSERT_TRUE(player_sig_file_append("playersSHA.bin", &sig));
    // The board id -1 reads FFFFFFFF as 32-bit hexadecimal, which is the form used in the file
    // names.
    const TOURN_ENTRY entry = {-1, -2, 70.0f, 1000, 1000, 3, 1};
    ASSERT_TRUE(tourn_entry_file_insert("comp_te_FFFFFFFF.bin", &entry));
    const COMP_STATE state = {-3, 7, 1};
    write_raw("comp.bin", &state, sizeof state);
    uint8_t archive[COMP_ARCHIVE_SIZE] = {0};
    const int32_t count = 4;
    TOURN_BOARD board;
    memset(&board, 0, sizeof board);
    board.mId = -1;
    snprintf(board.mName, sizeof board.mName, "FRIDAY CUP");
    board.mPrizePool = 51.4f;
    // The entry count fills the first four bytes and the board follows at offset 4; the rest of
    // the archive stays zero.
    memcpy(archive, &count, 4);
    memcpy(archive + 4, &board, sizeof board);
    write_raw("comp_FFFFFFFF.bin", archive, sizeof archive);

    struct Case {
        const char* mpFile;
        const char* mpExpected;
    };
    const Case cases[] = {
        {"players.bin", "kind: player info table\nheader: size 12, records 1, record size 60\n"
                        "0: id -2 name \"ANN\" pin **** decal 0 color 3 reserved 0 0\n"},
        {"playersSHA.bin", "0: id 1502 sig abababababababababababababababababababab\n"},
        {"comp_te_FFFFFFFF.bin", "0: board -1 player -2 score 70 entered 1000 ordered 1000 color 3 decal 1\n"},
        {"comp.bin", "id: -3\nentries: 7\nactive: 1\n"},
        {"comp_FFFFFFFF.bin", "entries: 4\nboard: id -1 name \"FRIDAY CUP\" table 0\n"},
        {"comp_FFFFFFFF.bin", "pool 51.40"},
    };
    // The expected text need only occur somewhere in the output, so two rows can check separate
    // parts of the same archive.
    for (const Case& c : cases) {
        const ToolRun run = recordcat(c.mpFile);
        EXPECT_EQ(run.mStatus, 0) << c.mpFile;
        EXPECT_NE(run.mOut.find(c.mpExpected), std::string::npos) << c.mpFile << ":\n" << run.mOut;
    }
    EXPECT_EQ(recordcat("players.bin").mOut.find("1234"), std::string::npos);  // the PIN is masked
}

TEST(Recordcat, DamagedFilesExitOne)
{
    TempDirScope dir("recordcat");
    // By this header the file should be 12 + 2 * 24 = 60 bytes long, but it ends after 12.
    const uint32_t short_table[3] = {12, 2, 24};  // two records announced, none there
    write_raw("playersSHA.bin", short_table, sizeof short_table);
    // Announces one record of 100000 bytes, far from the record size of 60 that the test above
    // expects.
    const uint32_t huge[3] = {12, 1, 100000};
    write_raw("players.bin", huge, sizeof huge);
    // Five bytes stop just inside the second word.
    write_raw("comp.bin", huge, 5);
    write_raw("comp_FFFFFFFF.bin", huge, 12);
    // The last name is never written, so a file that cannot be opened must give the same status
    // and message form as a damaged one.
    for (const char* p_file : {"playersSHA.bin", "players.bin", "comp.bin", "comp_FFFFFFFF.bin", "missing.bin"}) {
        const ToolRun run = recordcat(p_file);
        EXPECT_EQ(run.mStatus, 1) << p_file;
        EXPECT_NE(run.mOut.find(std::string("recordcat: ") + p_file + ": "), std::string::npos) << run.mOut;
    }
}

}  // namespace
