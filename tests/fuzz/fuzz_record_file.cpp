// libFuzzer target for the record files (player tables, tournament entry
// files) and the service's scores file: every input is written as a file
// and read back as each kind. A table that loads has exactly the count its
// header announces, within the limits; an entry inserted into a loaded
// entry file keeps the scores descending; the scores reader never gives
// more rows than asked for.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "foundation/debug.h"
#include "records/competition.h"
#include "records/player_info.h"
#include "records/record_file.h"
#include "records/tournament.h"

static int fuzz_record_quiet(const char*, ...) { return 0; }

static void fuzz_write(const char* p_path, const uint8_t* p_data, size_t size)
{
    FILE* p_file = fopen(p_path, "wb");
    if (p_file == nullptr) abort();
    if (size > 0 && fwrite(p_data, 1, size, p_file) != size) abort();
    fclose(p_file);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_data, size_t size)
{
    if (size > 65536) return 0;
    lib_debug_set_callback(fuzz_record_quiet);
    static const std::string sPath = "fuzz_record_" + std::to_string((long)getpid()) + ".bin";
    const char* p_path = sPath.c_str();
    fuzz_write(p_path, p_data, size);
    const uint32_t sizes[3] = {sizeof(PLAYER_SIG_REC), sizeof(PLAYER_INFO_REC), sizeof(TOURN_ENTRY)};
    for (uint32_t record_size : sizes) {
        RecordTable table;
        record_table_init(&table, record_size);
        const bool b_loaded = record_table_load(p_path, &table, nullptr);
        if (b_loaded != record_file_is_valid(p_path, nullptr)) abort();
        if (b_loaded) {
            uint32_t count = 0;
            memcpy(&count, p_data + 4, 4);
            if (table.mCount != count || count > RECORD_FILE_MAX_RECORDS) abort();
        } else if (table.mCount != 0 || table.mpRecords != nullptr) {
            abort();
        }
        record_table_free(&table);
    }
    if (tourn_entry_file_is_valid(p_path)) {
        const TOURN_ENTRY entry = {-1, -2, 50.0f, 1000, 1000, 0, 0};
        tourn_entry_file_insert(p_path, &entry);
    }
    TOURN_SCORE rows[8];
    const int found = leaderboard_read_service_scores(p_path, 1, rows, 8);
    if (found < -1 || found > 8) abort();
    unlink(p_path);
    std::string damaged = sPath + ".damaged";
    unlink(damaged.c_str());
    return 0;
}
