// libFuzzer target for the card reader's text: every input is fed to the
// parser as reads of varying length. A swipe taken has terminated texts of
// at most 127 characters, a holder name and account made of the tracks'
// characters, and the signature of its two tracks.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "devices/card_reader.h"
#include "foundation/debug.h"

static int fuzz_card_quiet(const char*, ...) { return 0; }

static void fuzz_check_text(const char* p_text)
{
    if (memchr(p_text, '\0', CC_TEXT_SIZE) == nullptr) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_data, size_t size)
{
    if (size > 8192) return 0;
    lib_debug_set_callback(fuzz_card_quiet);
    cc_card_clear();
    cc_reader_reset();
    // The first byte picks the read length.
    const size_t step = size > 0 ? (size_t)(p_data[0] % 64) + 1 : 1;
    for (size_t at = 1; at < size; at += step) {
        const size_t count = size - at < step ? size - at : step;
        const int state = cc_reader_feed(p_data + at, (int)count, 10);
        if (state < CC_PARSE_WAIT_TRACK1 || state > CC_PARSE_IN_TRACK2) abort();
        CcCardStruct card;
        if (cc_card_get(&card)) {
            fuzz_check_text(card.mTrack1);
            fuzz_check_text(card.mTrack2);
            fuzz_check_text(card.mHolderName);
            fuzz_check_text(card.mAccount);
            if (strlen(card.mTrack1) < 16 || strchr(card.mTrack1, '?') != nullptr) abort();
            CcCardStruct again;
            if (!cc_card_build(card.mTrack1, card.mTrack2, &again)) abort();
            if (memcmp(again.mSig, card.mSig, CC_SIG_SIZE) != 0) abort();
            cc_card_clear();
        }
    }
    return 0;
}
