// The SHA-1 message digest (FIPS 180-1, RFC 3174). A context lives only
// during one digest; sha1_compute does reset, input and result in one call.
#pragma once

#include <cstddef>
#include <cstdint>

enum {
    SHA1_DIGEST_SIZE = 20,
    SHA1_BLOCK_SIZE = 64,
};

// Result codes of the digest operations.
enum {
    SHA1_SUCCESS = 0,
    SHA1_NULL = 1,          // a null argument; also the code of a message longer than 2^64 bits
    SHA1_STATE_ERROR = 3,   // input fed after the result was taken
};

struct Sha1Context {
    uint32_t mH[5];             // chaining words H0 to H4
    uint32_t mLengthLow;        // message length in bits
    uint32_t mLengthHigh;
    int32_t  mBlockIndex;       // bytes in mBlock
    uint8_t  mBlock[SHA1_BLOCK_SIZE];
    int32_t  mComputed;
    int32_t  mCorrupted;        // 0, or the code that spoilt the context
};

// Starts a digest. 1 for a null context, else 0.
int sha1_reset(Sha1Context* p_ctx);
// Feeds `length` bytes. A length of 0 succeeds at once; null arguments give
// 1; feeding a finished context sets and returns 3; a bit length beyond 64
// bits marks the context corrupted (1).
int sha1_input(Sha1Context* p_ctx, const uint8_t* p_bytes, size_t length);
// Pads once, marks the context computed and writes H0..H4 most significant
// byte first into 20 bytes. Null arguments give 1; a corrupted context
// returns its code.
int sha1_result(Sha1Context* p_ctx, uint8_t p_digest[SHA1_DIGEST_SIZE]);
// The digest of `length` bytes: 0, or the error code of the finishing step.
int sha1_compute(const uint8_t* p_data, size_t length, uint8_t p_digest[SHA1_DIGEST_SIZE]);
