// recordcat FILE: prints a record file as text for operators and tests:
// player tables (info and signatures), tournament entry files, the
// competition state "comp.bin" and competition archives "comp_XXXXXXXX.bin".
// The kind is known from the file name, else from a record file's record
// size. A damaged file gives a message on stderr and exit status 1. PINs are
// shown masked.
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/debug.h"
#include "foundation/lib_file.h"
#include "records/competition.h"
#include "records/player_info.h"
#include "records/record_file.h"
#include "records/tournament.h"

namespace {

// KIND_UNKNOWN to KIND_ENTRY index sKindNames in print_record_file, so a kind added among them
// needs a name at the same place there.
enum RecordKind { KIND_UNKNOWN, KIND_INFO, KIND_SIG, KIND_ENTRY, KIND_COMP_STATE, KIND_COMP_ARCHIVE };

std::string base_name(const char* p_path)
{
    const char* p_slash = strrchr(p_path, '/');
    return p_slash != nullptr ? p_slash + 1 : p_path;
}

RecordKind kind_from_name(const std::string& name)
{
    if (name == "players.bin") return KIND_INFO;
    if (name == "playersSHA.bin") return KIND_SIG;
    // Tested before the archive rule, because a name such as comp_te_12345.bin also starts with
    // "comp_" and is 17 characters long.
    if (name == "te_pending.bin" || name.compare(0, 8, "comp_te_") == 0) return KIND_ENTRY;
    if (name == "comp.bin") return KIND_COMP_STATE;
    // 17 is "comp_" (5), eight characters and ".bin" (4), as in comp_0000002a.bin; only the prefix
    // and the length are compared.
    if (name.compare(0, 5, "comp_") == 0 && name.size() == 17) return KIND_COMP_ARCHIVE;
    return KIND_UNKNOWN;
}

// The three structs must keep different sizes: equal ones would make duplicate case labels, which
// do not compile.
RecordKind kind_from_record_size(uint32_t size)
{
    switch (size) {
    case sizeof(PLAYER_INFO_REC): return KIND_INFO;
    case sizeof(PLAYER_SIG_REC): return KIND_SIG;
    case sizeof(TOURN_ENTRY): return KIND_ENTRY;
    default: return KIND_UNKNOWN;
    }
}

int damaged(const char* p_path, const char* p_why)
{
    fprintf(stderr, "recordcat: %s: damaged file: %s\n", p_path, p_why);
    return 1;
}

std::string masked(const char* p_pin)
{
    // One star for each character, so 1234 shows as ****. strnlen stops at the field's size, so a
    // PIN that fills the field without a zero byte is not read past its end.
    return std::string(strnlen(p_pin, PLAYER_INFO_PIN_SIZE), '*');
}

void print_board(const TOURN_BOARD& b)
{
    // The precision bounds how far printf reads, since a name from a file may lack its terminating
    // zero.
    printf("board: id %d name \"%.*s\" table %d\n", (int)b.mId, TOURN_BOARD_TEXT_SIZE - 1, b.mName, (int)b.mTable);
    printf("times: start %u stop %u\n", (unsigned)b.mStartTime, (unsigned)b.mStopTime);
    printf("money: price %.2f prize type %d increment %.4f start %.2f pool %.2f\n", b.mPriceToEnter, (int)b.mPrizeType,
           b.mIncrement, b.mPrizeStart, b.mPrizePool);
    printf("payouts:");
    for (int i = 0; i < TOURN_BOARD_NUM_PAYOUTS; i++) printf(" %.2f", b.mPayout[i]);
    printf("\ndescription: \"%.*s\"\n", TOURN_BOARD_TEXT_SIZE - 1, b.mDescription);
}

// Checks the header first, settles the kind, then prints the records in file order until one
// fails. Lines printed before a failure stay on standard output, and a header with no records
// gives just the heading and status 0.
int print_record_file(const char* p_path, RecordKind kind)
{
    FILE* p_file = fopen(p_path, "rb");
    if (p_file == nullptr) {
        fprintf(stderr, "recordcat: %s: cannot be opened\n", p_path);
        return 1;
    }
    RECORD_FILE_HEADER header;
    if (!record_file_read_header(p_file, &header, nullptr)) {
        fclose(p_file);
        return damaged(p_path, "its header does not describe its length, or its sizes are above the limits");
    }
    // The name wins; the record size is asked only when the name said nothing, as for a renamed
    // copy.
    if (kind == KIND_UNKNOWN) kind = kind_from_record_size(header.mRecordSize);
    static const char* const sKindNames[] = {"record file", "player info table", "player signature table",
                                             "tournament entries"};
    // Kinds past KIND_ENTRY have no place in the table and fall back to its first name.
    printf("file: %s\nkind: %s\n", p_path, sKindNames[kind <= KIND_ENTRY ? kind : 0]);
    printf("header: size %u, records %u, record size %u\n", (unsigned)header.mHeaderSize, (unsigned)header.mCount,
           (unsigned)header.mRecordSize);
    int status = 0;
    for (uint32_t i = 0; i < header.mCount && status == 0; i++) {
        if (kind == KIND_INFO) {
            PLAYER_INFO_REC rec;
            if (!record_file_read_at(p_file, &header, i, &rec, sizeof rec)) status = 1;
            else
                printf("%u: id %d name \"%.*s\" pin %s decal %d color %d reserved %d %d\n", (unsigned)i, (int)rec.mId,
                       PLAYER_INFO_NAME_SIZE - 1, rec.mName, masked(rec.mPin).c_str(), (int)rec.mDecal, (int)rec.mColor,
                       (int)rec.mReserved[0], (int)rec.mReserved[1]);
        } else if (kind == KIND_SIG) {
            PLAYER_SIG_REC rec;
            if (!record_file_read_at(p_file, &header, i, &rec, sizeof rec)) status = 1;
            else {
                printf("%u: id %d sig ", (unsigned)i, (int)rec.mId);
                // Two digits per byte with a leading zero, so 10 prints as 0a and the signatures
                // line up.
                for (int b = 0; b < PLAYER_SIG_SIZE; b++) printf("%02x", rec.mSig[b]);
                printf("\n");
            }
        } else if (kind == KIND_ENTRY) {
            TOURN_ENTRY rec;
            if (!record_file_read_at(p_file, &header, i, &rec, sizeof rec)) status = 1;
            else
                printf("%u: board %d player %d score %g entered %u ordered %u color %d decal %d\n", (unsigned)i,
                       (int)rec.mBoardId, (int)rec.mPlayerId, (double)rec.mScore, (unsigned)rec.mEntryTime,
                       (unsigned)rec.mOrderTime, (int)rec.mColor, (int)rec.mDecal);
        } else {
            // No read happens for an unknown kind: the header's record size is all that is shown.
            printf("%u: %u bytes\n", (unsigned)i, (unsigned)header.mRecordSize);
        }
    }
    fclose(p_file);
    if (status != 0) return damaged(p_path, "a record could not be read");
    return 0;
}

int print_comp_state(const char* p_path)
{
    uint32_t size = 0;
    COMP_STATE state;
    if (!file_get_size(&size, p_path)) {
        fprintf(stderr, "recordcat: %s: cannot be opened\n", p_path);
        return 1;
    }
    // The file holds the struct's bytes as they lie in memory, so its size has to match exactly.
    // Without the first test a longer file would pass, since only sizeof state bytes are read.
    if (size != sizeof state || file_read(&state, p_path, sizeof state) != sizeof state) {
        return damaged(p_path, "a competition state is 12 bytes");
    }
    printf("file: %s\nkind: competition state\nid: %d\nentries: %d\nactive: %d\n", p_path, (int)state.mId,
           (int)state.mEntries, (int)state.mActive);
    return 0;
}

int print_comp_archive(const char* p_path)
{
    int32_t count = 0;
    TOURN_BOARD board;
    // A false from comp_archive_read is reported as damage, so a missing file has to be told apart
    // before it.
    if (!file_exists(p_path)) {
        fprintf(stderr, "recordcat: %s: cannot be opened\n", p_path);
        return 1;
    }
    if (!comp_archive_read(p_path, &count, &board)) return damaged(p_path, "a competition archive is 356 bytes");
    printf("file: %s\nkind: competition archive\nentries: %d\n", p_path, (int)count);
    print_board(board);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    static const char* const sUsage =
        "usage: recordcat FILE\n"
        "prints a player table, tournament entry file, competition state or competition archive as text;\n"
        "exit status 1 for a damaged or missing file\n";
    if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        fputs(sUsage, stdout);
        return 0;
    }
    // argv[1] is looked at only when argc is 2. A file whose name starts with a dash can be given
    // as ./-name. Bad usage is status 2, apart from the 1 of a file that fails.
    if (argc != 2 || argv[1][0] == '-') {
        fputs(sUsage, stderr);
        return 2;
    }
    lib_debug_startup(nullptr, debug_stderr_log);
    const char* p_path = argv[1];
    const RecordKind kind = kind_from_name(base_name(p_path));
    int status;
    switch (kind) {
    case KIND_COMP_STATE: status = print_comp_state(p_path); break;
    case KIND_COMP_ARCHIVE: status = print_comp_archive(p_path); break;
    // KIND_UNKNOWN comes here as well and is settled from the header.
    default: status = print_record_file(p_path, kind); break;
    }
    fflush(stdout);
    return status;
}
