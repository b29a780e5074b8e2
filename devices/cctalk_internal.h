// Shared inside the coin-handling card interface: the mapping, word access
// bounded by the window, and the read and write protocols.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pci.h"

struct CctalkMapping {
    PciHandle mHandle;
    volatile uint32_t* mpWindow;      // null while no card is mapped
    size_t mBytes;
};
extern CctalkMapping g_cctalk_mapping;

// Word `word` of the control block, the input area or the output area; null
// while the card (or that area) is not mapped.
volatile uint32_t* cctalk_control_word(int word);
volatile uint32_t* cctalk_input_word(int word);
volatile uint32_t* cctalk_output_word(int word);
// Word `word` of the `words`-word record at byte offset `offset` of the
// window; null when the offset is 0, misaligned or the record does not fit.
volatile uint32_t* cctalk_record_word(uint32_t offset, int word, int words);

uint32_t cctalk_peek(const volatile uint32_t* p_word);
void cctalk_poke(volatile uint32_t* p_word, uint32_t value);
// The firmware's interface level (control word 2); 0 without a card.
uint32_t cctalk_level(void);

// Runs `p_read` under the read protocol until the input area's counts match
// around it. True with `p_read`'s result in *p_result; false when the area
// never settled within CCTALK_READ_TRIES rounds or no card is mapped.
typedef bool (*CctalkReadFn)(void* p_context);
bool cctalk_read_consistent(CctalkReadFn p_read, void* p_context, bool* p_result);
// One input word under the read protocol; false when no card or it never settled.
bool cctalk_read_input(int word, uint32_t* p_value);

// The write protocol: takes the host's card lock and raises the output begin
// count; the end moves the end count to it and gives the lock back. False
// (and no lock held) when the output area is not mapped.
bool cctalk_write_begin(void);
void cctalk_write_end(void);
