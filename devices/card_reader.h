// The magnetic card reader: its thread and the last swipe waiting for the
// game.
//
// The reader delivers each swipe as text: 'T', the track 1 text, CR, then
// 'T', the track 2 text, CR. The thread parses it, digests the two tracks
// (the signature) and builds the holder's name, account number and expiry.
// Track texts are used only to build the record: they are never logged or
// written anywhere.
#pragma once

#include <cstdint>

enum { CC_SIG_SIZE = 20, CC_TEXT_SIZE = 128, CC_SIG_BUFFER_SIZE = 256, CC_READ_SIZE = 256 };

// Milliseconds of reader silence after which a swipe under way is forgotten.
enum { CC_QUIET_RESET_MSEC = 2000 };

// The device node of the reader (through GAME_SYSROOT).
#define CC_READER_PATH "/dev/usb/xico"

struct CcCardStruct {
    uint8_t mSig[CC_SIG_SIZE];        // digest of the two tracks
    char    mTrack1[CC_TEXT_SIZE];
    char    mTrack2[CC_TEXT_SIZE];
    char    mHolderName[CC_TEXT_SIZE];
    char    mAccount[CC_TEXT_SIZE];
    int32_t mExpYear;
    int32_t mExpMonth;
};

// Parse states of the reader text, kept between reads.
enum {
    CC_PARSE_WAIT_TRACK1 = 0,
    CC_PARSE_IN_TRACK1 = 1,
    CC_PARSE_WAIT_TRACK2 = 2,
    CC_PARSE_IN_TRACK2 = 3,
    CC_PARSE_COMPLETE = 4,
};

// Starts the reader thread (once; later calls warn and do nothing).
void cc_startup(void);
// Stops the reader thread and waits for it (tests and shutdown).
void cc_shutdown(void);

// True, with the waiting swipe copied out (it stays waiting), when there is one.
bool cc_card_get(CcCardStruct* p_card);
// The next swipe is taken.
void cc_card_clear(void);

// ---- the parts of the thread, for tests and the operator's test screen ----

// Builds the card record from the two track texts ('?' in a track makes it
// empty): signature, copies of the tracks, holder name, account and expiry.
// False, with the record untouched, when track 1 has 15 characters or fewer.
bool cc_card_build(const char* p_track1, const char* p_track2, CcCardStruct* p_card);
// The holder's name from a track 1 text into p_out (capacity out_size).
void cc_holder_name_from_track1(const char* p_track1, char* p_out, int out_size);

// One read of the reader as the thread handles it: `msec_since_last` is the
// time since the previous read. A completed swipe becomes the waiting card
// unless one is waiting already. Returns the parse state after the bytes.
int cc_reader_feed(const uint8_t* p_bytes, int count, int64_t msec_since_last);
// The parse state to 0 (a read of 0 bytes or an error).
void cc_reader_reset(void);
// Milliseconds between attempts to open a missing reader (1000; tests shorten it).
void cc_set_retry_msec(int msec);
// Times the thread has opened the reader.
uint32_t cc_open_count(void);
