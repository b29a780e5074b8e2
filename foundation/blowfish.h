// The Blowfish block cipher (Schneier, 1993) and the system's buffer cipher
// built on it. The system has one cipher context, keyed once with the key
// shared with the online service and the issued cards.
//
// The key and the tail mask are deployment configuration, read from the
// cipher key file "/game/data/misc.dat/cipher_key" (looked up through
// foundation/game_path.h, so GAME_SYSROOT moves it). The file must be a regular
// file owned by root (or by the user the game runs as) that neither group nor
// others may read or write (mode 0600 or 0400). It holds two lines:
//
//     <26 hexadecimal digits: the 13 key bytes, first byte first>
//     <2 hexadecimal digits: the mask byte of the last partial block>
//
// Blanks around a line and a final CR are allowed; nothing else. A missing,
// unreadable, too open or malformed file is refused and reported in the log
// (the key itself is never logged); the cipher then stays unkeyed and the
// buffer operations refuse to work.
#pragma once

#include <cstddef>
#include <cstdint>

enum {
    BLOWFISH_ROUNDS = 16,
    BLOWFISH_MAX_KEY_BYTES = 56,
    CRYPT_KEY_BYTES = 13,
    CRYPT_BLOCK_BYTES = 8,
};

#define CRYPT_KEY_FILE_PATH "/game/data/misc.dat/cipher_key"

struct BlowfishContext {
    uint32_t mP[BLOWFISH_ROUNDS + 2];
    uint32_t mS[4][256];
};

// Standard key schedule; `key_len` is 1 to BLOWFISH_MAX_KEY_BYTES (others
// are reported and cut into that range).
void blowfish_init(BlowfishContext* p_ctx, const uint8_t* p_key, int key_len);
// One 64-bit block in place: `*p_left` is the first (big-endian) half.
void blowfish_encipher(const BlowfishContext* p_ctx, uint32_t* p_left, uint32_t* p_right);
void blowfish_decipher(const BlowfishContext* p_ctx, uint32_t* p_left, uint32_t* p_right);

// Reads the key file (null `p_path`: CRYPT_KEY_FILE_PATH through GAME_SYSROOT)
// and keeps its key and mask for crypt_init. Returns 1 when it was accepted,
// else 0 after a report in the log; a refused file leaves nothing loaded.
int crypt_load_key_file(const char* p_path);

// Keys the system's context with the loaded key, loading the default key
// file first when none is loaded. Runs once at the start-up of the library
// that enciphers (later calls keep the first key). Returns 1 when keyed.
int crypt_init(void);
int crypt_is_keyed(void);
// Forgets the key, the mask and the schedule (library shutdown).
void crypt_shutdown(void);

// Buffer cipher: each whole 8-byte block is read as two little-endian words
// (bytes 0-3 the left half), enciphered independently (ECB) and stored the
// same way; the last count % 8 bytes are XORed with the mask byte. The output
// has exactly the input's length; `p_dest` may equal `p_src`. Returns 1, or
// 0 without touching `p_dest` when the cipher is not keyed or an argument is
// bad (reported).
int crypt_encrypt(void* p_dest, const void* p_src, int count);
int crypt_decrypt(void* p_dest, const void* p_src, int count);
