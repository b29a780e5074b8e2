// SHA-1 as published: initial values, the four round constants over eighty
// steps, the message fill with a one bit and the big-endian bit length.
#include "foundation/sha1.h"

#include <cstring>

// `bits` must lie between 1 and 31, as 0 would shift right by 32, which C++ leaves undefined; the
// calls here pass 1, 5 and 30.
static uint32_t sha1_rotl(uint32_t word, int bits) { return (word << bits) | (word >> (32 - bits)); }

// Needs a full mBlock. Mixes it into mH and sets mBlockIndex back to 0, so the next input byte or
// the zero fill starts a fresh block.
static void sha1_process_block(Sha1Context* p_ctx)
{
    static const uint32_t kConstants[4] = {0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6};
    uint32_t w[80];
    for (int t = 0; t < 16; t++) {
        const uint8_t* b = p_ctx->mBlock + 4 * t;
        // Bytes are joined most significant first whatever the machine's byte order: 61 62 63 80
        // (hex) becomes 0x61626380. The casts come before the shifts because a promoted int could
        // overflow at 24 bits.
        w[t] = ((uint32_t)b[0] << 24) | ((uint32_t)b[1] << 16) | ((uint32_t)b[2] << 8) | (uint32_t)b[3];
    }
    for (int t = 16; t < 80; t++) w[t] = sha1_rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

    uint32_t a = p_ctx->mH[0], b = p_ctx->mH[1], c = p_ctx->mH[2], d = p_ctx->mH[3], e = p_ctx->mH[4];
    for (int t = 0; t < 80; t++) {
        uint32_t f;
        if (t < 20) {
            f = (b & c) | ((~b) & d);
        } else if (t < 40 || t >= 60) {
            f = b ^ c ^ d;
        } else {
            f = (b & c) | (b & d) | (c & d);
        }
        // t / 20 picks the constant: steps 0 to 19 use entry 0, step 79 uses entry 3.
        uint32_t temp = sha1_rotl(a, 5) + f + e + w[t] + kConstants[t / 20];
        e = d;
        d = c;
        c = sha1_rotl(b, 30);
        b = a;
        a = temp;
    }
    p_ctx->mH[0] += a;
    p_ctx->mH[1] += b;
    p_ctx->mH[2] += c;
    p_ctx->mH[3] += d;
    p_ctx->mH[4] += e;
    p_ctx->mBlockIndex = 0;
}

int sha1_reset(Sha1Context* p_ctx)
{
    if (p_ctx == nullptr) return SHA1_NULL;
    memset(p_ctx, 0, sizeof *p_ctx);
    p_ctx->mH[0] = 0x67452301;
    p_ctx->mH[1] = 0xEFCDAB89;
    p_ctx->mH[2] = 0x98BADCFE;
    p_ctx->mH[3] = 0x10325476;
    p_ctx->mH[4] = 0xC3D2E1F0;
    return SHA1_SUCCESS;
}

int sha1_input(Sha1Context* p_ctx, const uint8_t* p_bytes, size_t length)
{
    // Tested before the pointers, so an empty message may come with a null p_bytes.
    if (length == 0) return SHA1_SUCCESS;
    if (p_ctx == nullptr || p_bytes == nullptr) return SHA1_NULL;
    if (p_ctx->mComputed) {
        p_ctx->mCorrupted = SHA1_STATE_ERROR;
        return SHA1_STATE_ERROR;
    }
    if (p_ctx->mCorrupted) return p_ctx->mCorrupted;

    for (size_t i = 0; i < length && !p_ctx->mCorrupted; i++) {
        p_ctx->mBlock[p_ctx->mBlockIndex++] = p_bytes[i];
        p_ctx->mLengthLow += 8;
        // The low word wraps to 0 after 2^29 bytes (2^32 bits), and the carry goes to the high
        // word.
        if (p_ctx->mLengthLow == 0) {
            p_ctx->mLengthHigh++;
            if (p_ctx->mLengthHigh == 0) p_ctx->mCorrupted = 1;  // message too long
        }
        if (p_ctx->mBlockIndex == SHA1_BLOCK_SIZE) sha1_process_block(p_ctx);
    }
    return p_ctx->mCorrupted;
}

// The fill: a one bit, zeros up to 56 bytes of the last block, then the
// 64-bit big-endian bit length.
static void sha1_pad(Sha1Context* p_ctx)
{
    p_ctx->mBlock[p_ctx->mBlockIndex++] = 0x80;
    // The length needs the last 8 bytes. A 55-byte message reaches index 56 here and fits one
    // block; a 56-byte one reaches 57, so this block is zero-filled and processed and the length
    // goes into a second.
    if (p_ctx->mBlockIndex > 56) {
        while (p_ctx->mBlockIndex < SHA1_BLOCK_SIZE) p_ctx->mBlock[p_ctx->mBlockIndex++] = 0;
        sha1_process_block(p_ctx);
    }
    while (p_ctx->mBlockIndex < 56) p_ctx->mBlock[p_ctx->mBlockIndex++] = 0;
    const uint32_t high = p_ctx->mLengthHigh;
    const uint32_t low = p_ctx->mLengthLow;
    for (int i = 0; i < 4; i++) {
        p_ctx->mBlock[56 + i] = (uint8_t)(high >> (24 - 8 * i));
        p_ctx->mBlock[60 + i] = (uint8_t)(low >> (24 - 8 * i));
    }
    sha1_process_block(p_ctx);
}

int sha1_result(Sha1Context* p_ctx, uint8_t p_digest[SHA1_DIGEST_SIZE])
{
    if (p_ctx == nullptr || p_digest == nullptr) return SHA1_NULL;
    if (p_ctx->mCorrupted) return p_ctx->mCorrupted;
    // Padding changes mH, so it runs once; a second call skips it and writes the same digest from
    // the kept mH.
    if (!p_ctx->mComputed) {
        sha1_pad(p_ctx);
        memset(p_ctx->mBlock, 0, sizeof p_ctx->mBlock);
        p_ctx->mLengthLow = 0;
        p_ctx->mLengthHigh = 0;
        p_ctx->mComputed = 1;
    }
    for (int i = 0; i < SHA1_DIGEST_SIZE; i++) {
        // Byte 5, for example, is mH[1] >> 16.
        p_digest[i] = (uint8_t)(p_ctx->mH[i / 4] >> (8 * (3 - i % 4)));
    }
    return SHA1_SUCCESS;
}

int sha1_compute(const uint8_t* p_data, size_t length, uint8_t p_digest[SHA1_DIGEST_SIZE])
{
    Sha1Context ctx;
    sha1_reset(&ctx);
    int error = sha1_input(&ctx, p_data, length);
    if (error != SHA1_SUCCESS) return error;
    return sha1_result(&ctx, p_digest);
}
