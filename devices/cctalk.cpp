// Coin-handling card: opening, status, enabling the acceptors, the
// accumulated credit and the acceptor and dispenser records.
#include "devices/cctalk.h"
#include "devices/cctalk_internal.h"

#include <atomic>
#include <cstring>

#include "foundation/debug.h"

// Talks to the coin card through mapped windows of 32-bit words: an input window the host reads,
// an output window it writes and a control window. Reads of input data run as callbacks under
// cctalk_read_consistent, with a small context struct carrying arguments in and results out.
// Changes to settings go between cctalk_write_begin and cctalk_write_end. Acceptors, their coins
// and dispensers are linked records, joined by byte offsets where 0 ends a list. The last credit
// read is kept here for when a later read fails.
static std::atomic<uint32_t> sLastCreditValue{0};

// Returns 1 once the card is mapped, 0 otherwise. The host-open flag and the open counter are each
// skipped when their word is not available, and the result is still 1.
int cctalk_open(void)
{
    if (cctalk_card_map() != PCI_STATUS_SUCCESS) return 0;
    volatile uint32_t* p_host_open = cctalk_output_word(CCTALK_OUT_HOST_OPEN);
    if (p_host_open != nullptr) cctalk_store_verified(p_host_open, 1);
    volatile uint32_t* p_open_count = cctalk_control_word(CCTALK_CONTROL_OPEN_COUNT);
    if (p_open_count != nullptr) cctalk_poke(p_open_count, cctalk_peek(p_open_count) + 1);
    return 1;
}

struct CctalkWordRead {
    int mWord;
    uint32_t mValue;
};

static bool cctalk_read_input_fn(void* p_context)
{
    CctalkWordRead* p_read = (CctalkWordRead*)p_context;
    volatile uint32_t* p_word = cctalk_input_word(p_read->mWord);
    if (p_word == nullptr) return false;
    p_read->mValue = cctalk_peek(p_word);
    return true;
}

// Succeeds only when both the consistent read and the callback report success. The value passes
// through a local context, so *p_value keeps its old content on failure.
bool cctalk_read_input(int word, uint32_t* p_value)
{
    CctalkWordRead read = {word, 0};
    bool b_ok = false;
    if (!cctalk_read_consistent(cctalk_read_input_fn, &read, &b_ok) || !b_ok) return false;
    *p_value = read.mValue;
    return true;
}

// Discovery statuses other than success and what they mean to the caller.
struct CctalkStatusRow {
    int32_t mDiscovery;
    int32_t mStatus;
};
static const CctalkStatusRow sDiscoveryStatuses[] = {
    {PCI_STATUS_NO_DRIVER, 3},
    {PCI_STATUS_POWER_DOWN, 2},
    {PCI_STATUS_DEVICE_GONE, 4},
};

// The version is compared before the card is touched. After a successful discovery the magic word
// is checked first, then the error word, then readiness. 0 means ready; 1 covers both a version
// mismatch and a card that is not ready yet, and 2 covers a wrong magic, a reported or unreadable
// error and a powered-down card.
int32_t cctalk_status(uint32_t expected_version)
{
    if (expected_version != CCTALK_INTERFACE_VERSION) return 1;
    int32_t discovery = cctalk_discovery_status();
    if (discovery == PCI_STATUS_SUCCESS) {
        volatile uint32_t* p_magic = cctalk_control_word(CCTALK_CONTROL_MAGIC);
        uint32_t error = 0;
        if (p_magic == nullptr || cctalk_peek(p_magic) != CCTALK_MAGIC) return 2;
        if (!cctalk_read_input(CCTALK_IN_ERROR, &error) || error != 0) return 2;
        return cctalk_peek(cctalk_control_word(CCTALK_CONTROL_READY)) == 1 ? 0 : 1;
    }
    for (const CctalkStatusRow& row : sDiscoveryStatuses) {
        if (row.mDiscovery == discovery) return row.mStatus;
    }
    // A discovery code without a row is shifted away from the small statuses above: 9 would come
    // back as 0x10000009.
    return discovery + 0x10000000;
}

void cctalk_enable(void)
{
    if (!cctalk_write_begin()) return;
    cctalk_poke(cctalk_output_word(CCTALK_OUT_ENABLE), 1);
    // Up to level 4 each acceptor has its own enable word to set as well; above that only the
    // general one is written.
    if (cctalk_level() <= 4) {
        for (int i = 0; i < CCTALK_ACCEPTOR_ENABLES; i++) cctalk_poke(cctalk_output_word(CCTALK_OUT_ACCEPTOR_ENABLE + i), 1);
    }
    cctalk_write_end();
}

// An unmapped card gives 0, but a failed read on a mapped card gives the last good value, so a
// passing failure does not look like lost credit. Before the first good read that value is 0.
uint32_t cctalk_credit_value(void)
{
    if (!cctalk_is_mapped()) return 0;
    uint32_t value = 0;
    if (!cctalk_read_input(CCTALK_IN_CREDIT, &value)) return sLastCreditValue.load();
    sLastCreditValue.store(value);
    return value;
}

// Byte offset of record n of the list that input word `head_word` starts;
// 0 when the list is shorter (or a link leaves the window).
static uint32_t cctalk_find_record(int head_word, int n, int words)
{
    volatile uint32_t* p_head = cctalk_input_word(head_word);
    if (p_head == nullptr || n < 0 || n >= CCTALK_MAX_RECORDS) return 0;
    uint32_t offset = cctalk_peek(p_head);
    // The head word holds the offset of record 0, and word 0 of each record links to the next, so
    // n = 2 follows two links. The bound on n also ends the walk if the links form a ring.
    for (int i = 0; i < n && offset != 0; i++) {
        volatile uint32_t* p_next = cctalk_record_word(offset, 0, words);
        offset = p_next != nullptr ? cctalk_peek(p_next) : 0;
    }
    return cctalk_record_word(offset, 0, words) != nullptr ? offset : 0;
}

struct CctalkAcceptorRead {
    int mIndex;
    AcceptorInfo* mpInfo;
};

// Fills the caller's struct in place, so its contents count only when cctalk_acceptor_read returns
// true.
static bool cctalk_acceptor_read_fn(void* p_context)
{
    CctalkAcceptorRead* p_read = (CctalkAcceptorRead*)p_context;
    AcceptorInfo* p_info = p_read->mpInfo;
    uint32_t record = cctalk_find_record(CCTALK_IN_ACCEPTORS, p_read->mIndex, CCTALK_ACCEPTOR_WORDS);
    if (record == 0) return false;
    int32_t header[8];
    for (int w = 0; w < 8; w++)
        header[w] = (int32_t)cctalk_peek(cctalk_record_word(record, CCTALK_ACC_UNIT + w, CCTALK_ACCEPTOR_WORDS));
    // Copies eight words over the fields from mUnitType on, so those fields must stay 32 bits wide
    // and in the card's order.
    memcpy(&p_info->mUnitType, header, sizeof header);
    bool b_level5 = cctalk_level() >= 5;
    int count = 0;
    uint32_t coin = cctalk_peek(cctalk_record_word(record, CCTALK_ACC_FIRST_COIN, CCTALK_ACCEPTOR_WORDS));
    // The limit protects mCoins and stops a circular list. An offset outside the window ends the
    // list early, keeping the coins read so far.
    while (coin != 0 && count < CCTALK_MAX_COINS) {
        if (cctalk_record_word(coin, 0, CCTALK_COIN_WORDS) == nullptr) break;
        CoinInfo* p_coin = &p_info->mCoins[count];
        // Captures the offset by value, so all words, the next link included, come from the coin
        // at hand.
        auto word = [coin](int w) { return cctalk_peek(cctalk_record_word(coin, w, CCTALK_COIN_WORDS)); };
        p_coin->mValue = (int32_t)word(CCTALK_COIN_VALUE);
        for (int k = 0; k < 4; k++) p_coin->mSettings[k] = (int32_t)word(CCTALK_COIN_SETTINGS + k);
        p_coin->mSetting5 = (int32_t)word(CCTALK_COIN_SETTING5);
        p_coin->mByteSetting = (uint8_t)word(CCTALK_COIN_BYTE);
        p_coin->mZero = 0;
        p_coin->mByte9 = b_level5 ? (uint8_t)word(CCTALK_COIN_BYTE9) : 0;
        p_coin->mByte10 = b_level5 ? (uint8_t)word(CCTALK_COIN_BYTE10) : 0;
        // This is the number of coins really read: with 3 of them, a stated count of 5 or -1
        // becomes 3 below, while 2 stays 2.
        count++;
        coin = word(CCTALK_COIN_NEXT);
    }
    // Never more entries than the list really holds.
    if (p_info->mNumCoins < 0 || p_info->mNumCoins > count) p_info->mNumCoins = count;
    return true;
}

// n counts from 0. False means an unmapped card, no such record or no consistent read.
bool cctalk_acceptor_read(int n, AcceptorInfo* p_info)
{
    ASSERT_OR_RETURN(p_info != NULL, false);
    if (!cctalk_is_mapped()) return false;
    CctalkAcceptorRead read = {n, p_info};
    bool b_found = false;
    return cctalk_read_consistent(cctalk_acceptor_read_fn, &read, &b_found) && b_found;
}

struct CctalkRecordFind {
    int mHeadWord;
    int mIndex;
    int mWords;
    uint32_t mOffset;
};

static bool cctalk_find_fn(void* p_context)
{
    CctalkRecordFind* p_find = (CctalkRecordFind*)p_context;
    p_find->mOffset = cctalk_find_record(p_find->mHeadWord, p_find->mIndex, p_find->mWords);
    return p_find->mOffset != 0;
}

// Finds the record with a consistent read first and only then begins the write, so an unknown
// index changes nothing. Once the write has begun no path returns early, which keeps begin and end
// paired.
void cctalk_acceptor_write(int n, const AcceptorInfo* p_info)
{
    ASSERT_OR_RETURN(p_info != NULL);
    if (InputArea == 0 || OutputArea == 0) return;
    CctalkRecordFind find = {CCTALK_IN_ACCEPTORS, n, CCTALK_ACCEPTOR_WORDS, 0};
    bool b_found = false;
    if (!cctalk_read_consistent(cctalk_find_fn, &find, &b_found) || !b_found) return;
    uint32_t record = find.mOffset;
    if (!cctalk_write_begin()) return;
    cctalk_poke(cctalk_record_word(record, CCTALK_ACC_HOST_SETTING, CCTALK_ACCEPTOR_WORDS), (uint32_t)p_info->mStatus);
    cctalk_poke(cctalk_record_word(record, CCTALK_ACC_SETTING1, CCTALK_ACCEPTOR_WORDS), (uint32_t)p_info->mSetting1);
    // Clamped to the range of mCoins: a negative count writes no coins, and one above
    // CCTALK_MAX_COINS is cut to it.
    int coins = p_info->mNumCoins < 0 ? 0 : (p_info->mNumCoins > CCTALK_MAX_COINS ? CCTALK_MAX_COINS : p_info->mNumCoins);
    uint32_t coin = cctalk_peek(cctalk_record_word(record, CCTALK_ACC_FIRST_COIN, CCTALK_ACCEPTOR_WORDS));
    for (int c = 0; c < coins && coin != 0; c++) {
        if (cctalk_record_word(coin, 0, CCTALK_COIN_WORDS) == nullptr) break;
        const CoinInfo* p_coin = &p_info->mCoins[c];
        // Only settings 0 and 2, mSetting5 and the byte setting are written; the card's settings 1
        // and 3, which the read also returns, stay as they are.
        cctalk_store_verified(cctalk_record_word(coin, CCTALK_COIN_SETTINGS, CCTALK_COIN_WORDS), (uint32_t)p_coin->mSettings[0]);
        cctalk_store_verified(cctalk_record_word(coin, CCTALK_COIN_SETTINGS + 2, CCTALK_COIN_WORDS), (uint32_t)p_coin->mSettings[2]);
        cctalk_store_verified(cctalk_record_word(coin, CCTALK_COIN_SETTING5, CCTALK_COIN_WORDS), (uint32_t)p_coin->mSetting5);
        // The byte is sign-extended to a full word: 0xFF is stored as 0xFFFFFFFF and 0x7F as 0x7F.
        // The read keeps the low byte, so the value survives the round trip.
        cctalk_store_verified(cctalk_record_word(coin, CCTALK_COIN_BYTE, CCTALK_COIN_WORDS),
                              (uint32_t)(int32_t)(int8_t)p_coin->mByteSetting);
        coin = cctalk_peek(cctalk_record_word(coin, CCTALK_COIN_NEXT, CCTALK_COIN_WORDS));
    }
    // Counted up after the settings are stored and inside the same write, so the new count never
    // precedes the values it stands for.
    volatile uint32_t* p_changes = cctalk_output_word(CCTALK_OUT_CONFIG_CHANGES);
    cctalk_poke(p_changes, cctalk_peek(p_changes) + 1);
    cctalk_write_end();
}

struct CctalkDispenserRead {
    int mIndex;
    DispenserInfo* mpInfo;
};

static bool cctalk_dispenser_read_fn(void* p_context)
{
    CctalkDispenserRead* p_read = (CctalkDispenserRead*)p_context;
    uint32_t record = cctalk_find_record(CCTALK_IN_DISPENSERS, p_read->mIndex, CCTALK_DISPENSER_WORDS);
    if (record == 0) return false;
    int32_t words[8];
    for (int w = 0; w < 8; w++)
        words[w] = (int32_t)cctalk_peek(cctalk_record_word(record, CCTALK_DISP_UNIT + w, CCTALK_DISPENSER_WORDS));
    // The eight words land on the start of DispenserInfo, so its first 32 bytes must match the
    // card's order from CCTALK_DISP_UNIT on.
    memcpy(p_read->mpInfo, words, sizeof words);
    return true;
}

// Follows the same path as cctalk_acceptor_read, with the dispenser list as its head and no coin
// list to walk.
bool cctalk_dispenser_read(int n, DispenserInfo* p_info)
{
    ASSERT_OR_RETURN(p_info != NULL, false);
    if (!cctalk_is_mapped()) return false;
    CctalkDispenserRead read = {n, p_info};
    bool b_found = false;
    return cctalk_read_consistent(cctalk_dispenser_read_fn, &read, &b_found) && b_found;
}
