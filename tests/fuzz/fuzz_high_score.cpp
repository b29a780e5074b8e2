// libFuzzer target for the high-score list checker: every input is read as
// a list file; an accepted list is sorted, its places run from 0, its count
// is its length, every shot file name stays inside "var/shots", and a save
// and reload gives the same list.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "foundation/parser.h"
#include "records/high_score.h"

static int fuzz_high_score_quiet(const char*, ...) { return 0; }

static void fuzz_check_list(const HIGH_SCORE_LIST* p_list)
{
    int32_t place = 0;
    const HIGH_SCORE* p_previous = nullptr;
    for (const HIGH_SCORE* p = p_list->mpScores; p != nullptr; p = p->mpNext, place++) {
        if (p->mPlace != place || p->Score < 0) abort();
        if (p_previous != nullptr && p_previous->Score < p->Score) abort();
        if (memchr(p->Name, '\0', sizeof p->Name) == nullptr) abort();
        if (memchr(p->ShotFilename, '\0', sizeof p->ShotFilename) == nullptr) abort();
        if (strchr(p->ShotFilename, '/') != nullptr || strstr(p->ShotFilename, "..") != nullptr) abort();
        p_previous = p;
    }
    if (place != p_list->mNumScores) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_data, size_t size)
{
    if (size > 65536) return 0;
    lib_debug_set_callback(fuzz_high_score_quiet);
    HIGH_SCORE_LIST list = { nullptr, 0 };
    HighScoreRead result = high_score_list_read(&list, "fuzz.og", (const char*)p_data, (int32_t)size);
    if (result == HIGH_SCORE_READ_DAMAGED && list.mpScores != nullptr) abort();
    fuzz_check_list(&list);
    if (result != HIGH_SCORE_READ_DAMAGED) {
        // What was taken writes and reads back as the same list.
        parser_scope_push();
        high_score_register_types();
        ParserVar* p_var = high_score_list_create_parser_var(&list, "HighScoreList");
        uint32_t length = 0;
        char* p_text = p_var != nullptr ? parser_var_write_text(p_var, &length) : nullptr;
        if (p_var != nullptr) parser_var_destroy(p_var);
        parser_scope_pop();
        if (p_text == nullptr) abort();
        HIGH_SCORE_LIST again = { nullptr, 0 };
        if (high_score_list_read(&again, "again.og", p_text, (int32_t)length) != HIGH_SCORE_READ_OK) abort();
        if (again.mNumScores != list.mNumScores) abort();
        for (const HIGH_SCORE *p = list.mpScores, *q = again.mpScores; p != nullptr; p = p->mpNext, q = q->mpNext) {
            if (q == nullptr || p->Score != q->Score || strcmp(p->Name, q->Name) != 0 || p->TimeStamp != q->TimeStamp)
                abort();
        }
        high_score_list_free(&again);
        MEM_FREE(p_text);
    }
    high_score_list_free(&list);
    return 0;
}
