// Coin-handling card: the electromechanical meter unit's counters, captions,
// display selector, status and serial number.
#include "devices/cctalk.h"
#include "devices/cctalk_internal.h"

#include <cstring>

#include "foundation/debug.h"

// Meters exist from interface level 3.
static bool cctalk_meters_usable(void) { return OutputArea != 0 && cctalk_level() > 2; }

// Meters are numbered from 1, so the callers subtract 1 to index the counters and captions.
static bool cctalk_meter_number_ok(int n) { return n >= 1 && n <= CCTALK_METERS; }

// Call only between cctalk_write_begin and cctalk_write_end: the read and the store are two steps
// that need the lock, and the word's pointer is not checked here.
static void cctalk_count_config_change(void)
{
    volatile uint32_t* p_changes = cctalk_output_word(CCTALK_OUT_CONFIG_CHANGES);
    cctalk_poke(p_changes, cctalk_peek(p_changes) + 1);
}

void cctalk_meter_add(int n, int32_t amount)
{
    if (!cctalk_meter_number_ok(n) || !cctalk_meters_usable()) return;
    if (!cctalk_write_begin()) return;
    volatile uint32_t* p_counter = cctalk_output_word(CCTALK_OUT_METERS + n - 1);
    // The addition is modulo 2^32, so a negative amount counts down: 10 plus -3 gives 7.
    cctalk_poke(p_counter, cctalk_peek(p_counter) + (uint32_t)amount);
    cctalk_count_config_change();
    cctalk_write_end();
}

void cctalk_meter_set_caption(int n, const char* p_caption12)
{
    ASSERT_OR_RETURN(p_caption12 != NULL);
    if (!cctalk_meter_number_ok(n) || !cctalk_meters_usable()) return;
    uint32_t words[CCTALK_CAPTION_WORDS];
    // Copies the full caption size whatever the text's length, so the caller must supply all 12
    // bytes and pad a short caption itself.
    memcpy(words, p_caption12, sizeof words);
    if (!cctalk_write_begin()) return;
    // Captions lie one after another, each CCTALK_CAPTION_WORDS long, so caption 1 starts at the
    // base and caption 2 that many words further on.
    for (int w = 0; w < CCTALK_CAPTION_WORDS; w++)
        cctalk_poke(cctalk_output_word(CCTALK_OUT_CAPTIONS + (n - 1) * CCTALK_CAPTION_WORDS + w), words[w]);
    cctalk_write_end();
}

// The counters are in the area the host writes, so one word is read directly, without the input
// area's read protocol.
int32_t cctalk_meter_read(int n)
{
    if (!cctalk_meter_number_ok(n) || !cctalk_meters_usable()) return 0;
    return (int32_t)cctalk_peek(cctalk_output_word(CCTALK_OUT_METERS + n - 1));
}

const char* cctalk_meter_caption(int n)
{
    // Each caller gets a terminated copy: a caption that fills its 12 bytes
    // has no terminator of its own.
    static char s_caption[CCTALK_CAPTION_BYTES + 1];
    // Emptied first, so that an early return gives "" and not the previous call's caption.
    s_caption[0] = '\0';
    if (!cctalk_meter_number_ok(n) || !cctalk_meters_usable()) return s_caption;
    uint32_t words[CCTALK_CAPTION_WORDS];
    for (int w = 0; w < CCTALK_CAPTION_WORDS; w++)
        words[w] = cctalk_peek(cctalk_output_word(CCTALK_OUT_CAPTIONS + (n - 1) * CCTALK_CAPTION_WORDS + w));
    memcpy(s_caption, words, CCTALK_CAPTION_BYTES);
    s_caption[CCTALK_CAPTION_BYTES] = '\0';
    return s_caption;
}

void cctalk_meter_display(uint32_t selector)
{
    if (!cctalk_meters_usable()) return;
    if (!cctalk_write_begin()) return;
    cctalk_poke(cctalk_output_word(CCTALK_OUT_METER_DISPLAY), selector);
    cctalk_count_config_change();
    cctalk_write_end();
}

// Gives 0 without a card, METER_MISSING when the interface level is too low for meters, METER_DIED
// when the read fails, and otherwise the card's own word.
uint32_t cctalk_meter_status(void)
{
    if (!cctalk_is_mapped()) return 0;
    if (cctalk_level() <= 2) return METER_MISSING;
    uint32_t status = 0;
    // A card whose area never settles has stopped talking to its meter unit.
    if (!cctalk_read_input(CCTALK_IN_METER_STATUS, &status)) return METER_DIED;
    return status;
}

// A result of 0 does not tell the causes apart: no card, a low level or a failed read.
uint32_t cctalk_meter_serial(void)
{
    if (!cctalk_is_mapped() || cctalk_level() <= 2) return 0;
    uint32_t serial = 0;
    if (!cctalk_read_input(CCTALK_IN_METER_SERIAL, &serial)) return 0;
    return serial;
}
