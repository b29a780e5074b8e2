// The magnetic card reader thread: reads the reader's node, parses the two
// tracks of each swipe and keeps the result until the game takes it.
#include "devices/card_reader.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "foundation/debug.h"
#include "foundation/game_path.h"
#include "foundation/lib_timer.h"
#include "foundation/sha1.h"

enum { CC_TRACK1_MIN_LENGTH = 16, CC_NAME_MAX_WORDS = 8, CC_POLL_MSEC = 100 };

// The last swipe; written by the reader thread only while the flag is clear.
static CcCardStruct sCard;
static std::atomic<uint8_t> sbCardReady{0};

// Parse state of the reader text (reader thread, or a test's feed).
static int sParseState = CC_PARSE_WAIT_TRACK1;
static char sTrack1[CC_TEXT_SIZE];
static char sTrack2[CC_TEXT_SIZE];
static int sTrack1Length = 0;
static int sTrack2Length = 0;

static std::mutex sThreadMutex;
static pthread_t sThread;
static bool sbThreadRunning = false;
static std::atomic<bool> sbStopRequested{false};
static std::atomic<int> sRetryMsec{1000};
static std::atomic<uint32_t> sOpenCount{0};

// ---- the card record ----

static bool cc_is_letter(char c) { return isalpha((unsigned char)c) != 0; }
static bool cc_is_digit(char c) { return c >= '0' && c <= '9'; }

// Where the name starts in track 1.
static const char* cc_name_start(const char* p_track1)
{
    size_t length = strlen(p_track1);
    if (length >= 3 && cc_is_letter(p_track1[1]) && cc_is_letter(p_track1[2])) {
        const char* p_caret = strchr(p_track1, '^');
        return p_caret != nullptr ? p_caret + 1 : p_track1 + length;
    }
    const char* p = p_track1;
    while (*p != '\0' && !cc_is_digit(*p)) p++;
    while (*p != '\0' && !cc_is_letter(*p)) p++;
    return p;
}

void cc_holder_name_from_track1(const char* p_track1, char* p_out, int out_size)
{
    ASSERT_OR_RETURN(p_track1 != NULL && p_out != NULL && out_size > 0);
    p_out[0] = '\0';
    struct Word {
        const char* mpStart;
        int mLength;
    } words[CC_NAME_MAX_WORDS];
    int num_words = 0;
    char first_end = '\0';  // what ended the first word
    const char* p = cc_name_start(p_track1);
    bool b_first = true;
    while (*p != '\0' && *p != '^' && num_words < CC_NAME_MAX_WORDS) {
        const char* p_start = p;
        bool b_letter = false;
        if (b_first) {  // the start character belongs to the first word
            b_letter = cc_is_letter(*p);
            p++;
        }
        while (cc_is_letter(*p)) {
            b_letter = true;
            p++;
        }
        const int length = (int)(p - p_start);
        const char end = *p;
        if (b_first) first_end = end;
        b_first = false;
        if (b_letter) words[num_words++] = {p_start, length};
        if (end == '\0' || end == '^') break;
        p++;  // the character that ended the word
    }
    // A surname written first ("DOE/JOHN") goes last.
    const bool b_surname_first = num_words > 0 && (first_end == '/' || first_end == '$');
    int used = 0;
    auto append = [&](const char* p_text, int length) {
        int room = out_size - 1 - used;
        if (length > room) length = room;
        if (length <= 0) return;
        memcpy(p_out + used, p_text, (size_t)length);
        used += length;
        p_out[used] = '\0';
    };
    if (b_surname_first) {
        for (int i = 1; i < num_words; i++) {
            if (i > 1) append(" ", 1);
            append(words[i].mpStart, words[i].mLength);
        }
        append(" ", 1);
        append(words[0].mpStart, words[0].mLength);
    } else {
        for (int i = 0; i < num_words; i++) {
            if (i > 0) append(" ", 1);
            append(words[i].mpStart, words[i].mLength);
        }
    }
}

// A decimal number of at most two digits at p (non-digits end it).
static int32_t cc_two_digits(const char* p)
{
    int32_t value = 0;
    for (int i = 0; i < 2 && cc_is_digit(p[i]); i++) value = value * 10 + (p[i] - '0');
    return value;
}

// Account number and expiry from track 2.
static void cc_account_from_track2(const char* p_track2, CcCardStruct* p_card)
{
    const char* p = p_track2;
    while (*p != '\0' && !cc_is_digit(*p)) p++;
    int length = 0;
    while (cc_is_digit(p[length]) && length < CC_TEXT_SIZE - 1) length++;
    memcpy(p_card->mAccount, p, (size_t)length);
    p_card->mAccount[length] = '\0';
    p += length;
    while (cc_is_digit(*p)) p++;  // digits beyond the field
    if (*p == '\0') return;
    p++;  // the separator after the account
    const char* p_year = p;
    p_card->mExpYear = cc_two_digits(p_year);
    int year_length = 0;
    while (year_length < 2 && p_year[year_length] != '\0') year_length++;
    if (year_length < 2) return;
    p_card->mExpMonth = cc_two_digits(p_year + 2);
}

bool cc_card_build(const char* p_track1, const char* p_track2, CcCardStruct* p_card)
{
    ASSERT_OR_RETURN(p_track1 != NULL && p_track2 != NULL && p_card != NULL, false);
    char track1[CC_TEXT_SIZE], track2[CC_TEXT_SIZE];
    snprintf(track1, sizeof track1, "%s", strchr(p_track1, '?') != nullptr ? "" : p_track1);
    snprintf(track2, sizeof track2, "%s", strchr(p_track2, '?') != nullptr ? "" : p_track2);
    if (strlen(track1) < CC_TRACK1_MIN_LENGTH) return false;
    memset(p_card, 0, sizeof *p_card);
    uint8_t digest_input[CC_SIG_BUFFER_SIZE];
    memset(digest_input, 0, sizeof digest_input);
    const size_t length1 = strlen(track1), length2 = strlen(track2);
    memcpy(digest_input, track1, length1);
    memcpy(digest_input + length1, track2, length2);
    sha1_compute(digest_input, sizeof digest_input, p_card->mSig);
    memset(digest_input, 0, sizeof digest_input);
    memcpy(p_card->mTrack1, track1, length1 + 1);
    memcpy(p_card->mTrack2, track2, length2 + 1);
    cc_holder_name_from_track1(track1, p_card->mHolderName, (int)sizeof p_card->mHolderName);
    if (track2[0] != '\0') cc_account_from_track2(track2, p_card);
    return true;
}

// ---- the swipe waiting for the game ----

bool cc_card_get(CcCardStruct* p_card)
{
    ASSERT_OR_RETURN(p_card != NULL, false);
    if (sbCardReady.load(std::memory_order_acquire) == 0) return false;
    *p_card = sCard;
    return true;
}

void cc_card_clear(void) { sbCardReady.store(0, std::memory_order_release); }

// ---- the reader text ----

static void cc_parse_restart(void)
{
    sParseState = CC_PARSE_WAIT_TRACK1;
    sTrack1Length = sTrack2Length = 0;
    sTrack1[0] = sTrack2[0] = '\0';
}

void cc_reader_reset(void) { cc_parse_restart(); }

// Adds a character to a track text; characters beyond 127 are dropped.
static void cc_track_add(char* p_text, int* p_length, char c)
{
    if (*p_length >= CC_TEXT_SIZE - 1) return;
    p_text[(*p_length)++] = c;
    p_text[*p_length] = '\0';
}

static void cc_swipe_complete(void)
{
    CcCardStruct card;
    if (cc_card_build(sTrack1, sTrack2, &card)) {
        sCard = card;
        sbCardReady.store(1, std::memory_order_release);
    }
    memset(&card, 0, sizeof card);
    cc_parse_restart();
}

int cc_reader_feed(const uint8_t* p_bytes, int count, int64_t msec_since_last)
{
    ASSERT_OR_RETURN(p_bytes != NULL || count == 0, sParseState);
    if (sbCardReady.load(std::memory_order_acquire) != 0) {
        cc_parse_restart();  // a swipe waits: this one is lost
        return sParseState;
    }
    if (msec_since_last > CC_QUIET_RESET_MSEC) cc_parse_restart();
    for (int i = 0; i < count && sParseState != CC_PARSE_COMPLETE; i++) {
        const char c = (char)p_bytes[i];
        switch (sParseState) {
        case CC_PARSE_WAIT_TRACK1:
            if (c == 'T') sParseState = CC_PARSE_IN_TRACK1;
            break;
        case CC_PARSE_IN_TRACK1:
            if (c == '\r') sParseState = CC_PARSE_WAIT_TRACK2;
            else cc_track_add(sTrack1, &sTrack1Length, c);
            break;
        case CC_PARSE_WAIT_TRACK2:
            if (c == 'T') sParseState = CC_PARSE_IN_TRACK2;
            break;
        case CC_PARSE_IN_TRACK2:
            if (c == '\r') sParseState = CC_PARSE_COMPLETE;
            else cc_track_add(sTrack2, &sTrack2Length, c);
            break;
        default:
            break;
        }
    }
    if (sParseState == CC_PARSE_COMPLETE) cc_swipe_complete();
    return sParseState;
}

// ---- the thread ----

void cc_set_retry_msec(int msec) { sRetryMsec.store(msec > 0 ? msec : 1); }
uint32_t cc_open_count(void) { return sOpenCount.load(); }

// Sleeps in short steps so that a stop is seen.
static void cc_wait_msec(int msec)
{
    for (int waited = 0; waited < msec && !sbStopRequested.load();) {
        int step = msec - waited < 50 ? msec - waited : 50;
        struct timespec pause = {0, (long)step * 1000000L};
        nanosleep(&pause, nullptr);
        waited += step;
    }
}

// Opens the reader's node; -1 when it is missing. A FIFO stand-in is opened
// for writing too at once, so that its writers may come and go (a read-only
// open closed again would let a writer's bytes written meanwhile be lost
// with the last reader).
static int cc_open_reader(struct stat* p_stat)
{
    char path[512];
    game_sysroot_path(CC_READER_PATH, path, sizeof path);
    struct stat named;
    if (stat(path, &named) != 0) return -1;
    const int access = S_ISFIFO(named.st_mode) ? O_RDWR : O_RDONLY;
    int fd = open(path, access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    if (fstat(fd, p_stat) != 0 || S_ISFIFO(p_stat->st_mode) != S_ISFIFO(named.st_mode)) {
        close(fd);
        return -1;
    }
    sOpenCount.fetch_add(1);
    debug_printf("cc_reader_thread: opened %s\n", path);
    return fd;
}

// True while the node's path still names the node that is open.
static bool cc_node_present(const struct stat* p_open)
{
    struct stat now;
    if (stat(GAME_SYSROOT_PATH(CC_READER_PATH), &now) != 0) return false;
    return now.st_dev == p_open->st_dev && now.st_ino == p_open->st_ino;
}

static void* cc_reader_thread(void* p_unused)
{
    (void)p_unused;
    debug_printf("started pid %d (cc_reader_thread)\n", (int)getpid());
    int fd = -1;
    struct stat node;
    memset(&node, 0, sizeof node);
    int64_t last_msec = timer_get_msec();
    cc_parse_restart();
    while (!sbStopRequested.load()) {
        if (fd < 0) {
            cc_wait_msec(sRetryMsec.load());
            fd = cc_open_reader(&node);
            continue;
        }
        struct pollfd wait = {fd, POLLIN, 0};
        int ready = poll(&wait, 1, CC_POLL_MSEC);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            if (cc_node_present(&node)) continue;
            ready = -1;  // the node went away
        }
        uint8_t bytes[CC_READ_SIZE];
        memset(bytes, 0, sizeof bytes);
        ssize_t got = ready > 0 ? read(fd, bytes, sizeof bytes) : -1;
        if (got < 0 && ready > 0 && (errno == EAGAIN || errno == EINTR)) continue;
        const int64_t now = timer_get_msec();
        const int64_t since = now - last_msec;
        last_msec = now;
        if (got <= 0) {
            cc_parse_restart();
            close(fd);
            fd = -1;
            debug_printf("cc_reader_thread: reader closed, reopening\n");
            continue;
        }
        cc_reader_feed(bytes, (int)got, since);
        memset(bytes, 0, sizeof bytes);
    }
    if (fd >= 0) close(fd);
    return nullptr;
}

void cc_startup(void)
{
    std::lock_guard<std::mutex> lock(sThreadMutex);
    if (sbThreadRunning) {
        WARNING("cc_startup: the card reader thread already runs");
        return;
    }
    sbStopRequested.store(false);
    if (pthread_create(&sThread, nullptr, cc_reader_thread, nullptr) != 0) {
        ERROR_REPORT("cc_startup: the card reader thread did not start");
        return;
    }
    sbThreadRunning = true;
}

void cc_shutdown(void)
{
    std::lock_guard<std::mutex> lock(sThreadMutex);
    if (!sbThreadRunning) return;
    sbStopRequested.store(true);
    pthread_join(sThread, nullptr);
    sbThreadRunning = false;
}
