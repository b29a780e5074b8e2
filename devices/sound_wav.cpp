// WAV header check and loader. The file is read through small fixed reads;
// every field is taken from bytes that were actually read, and every length
// is compared with the file's size in 64 bits before it is used.
#include "devices/sound_wav.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sched.h>

#include "devices/sound_mixer.h"
#include "foundation/byte_order.h"
#include "foundation/debug.h"
#include "foundation/debug_mem.h"

// The bytes read per step when searching for the data tag, and the samples converted between two
// yields of the processor.
enum {
    WAV_SCAN_BLOCK = 4096,
    WAV_YIELD_SAMPLES = 524288,
};

// A short read counts as failure, so callers do not use fields that were only partly read.
static bool wav_read_exact(FILE* p_file, void* p_dest, size_t bytes)
{
    return fread(p_dest, 1, bytes, p_file) == bytes;
}

// Finds the first "data" at or after `from`; true with the position of the
// bytes after it.
static bool wav_find_data(FILE* p_file, uint64_t from, uint64_t file_size, uint64_t* p_after)
{
    // Fewer than four bytes left cannot hold the tag.
    if (from + 4 > file_size || fseek(p_file, (long)from, SEEK_SET) != 0) return false;
    // Three spare bytes in front hold the tail of the previous block, so a tag split across two
    // reads is still found.
    uint8_t block[WAV_SCAN_BLOCK + 3];
    size_t kept = 0;
    uint64_t block_start = from;   // file position of block[0]
    for (;;) {
        size_t got = fread(block + kept, 1, WAV_SCAN_BLOCK, p_file);
        size_t have = kept + got;
        // Written as a sum because have - 4 would wrap around when fewer than four bytes are held.
        for (size_t at = 0; at + 4 <= have; at++) {
            if (memcmp(block + at, "data", 4) == 0) {
                *p_after = block_start + at + 4;
                return true;
            }
        }
        // End of file or a read error; a short read that still gave bytes goes round again.
        if (got == 0) return false;
        // After a first full read of 4096 bytes, 3 are kept and block_start moves on by 4093, so
        // block[0] still matches its file position.
        kept = have < 3 ? have : 3;
        // After a very short read the two ranges can overlap, hence memmove.
        memmove(block, block + have - kept, kept);
        block_start += have - kept;
    }
}

// The ordered checks on an open file; p_path names it in the texts.
static bool wav_check_header(FILE* p_file, const char* p_path, WavInfo* p_info)
{
    // The size is found by seeking to the end; the position must be back at 0 because the header
    // is then read in sequence.
    if (fseek(p_file, 0, SEEK_END) != 0) return false;
    long end = ftell(p_file);
    if (end < 0 || fseek(p_file, 0, SEEK_SET) != 0) return false;
    uint64_t file_size = (uint64_t)end;

    uint8_t bytes[16] = {};
    if (!wav_read_exact(p_file, bytes, 4) || memcmp(bytes, "RIFF", 4) != 0) {
        sound_trace("%s does not start with RIFF\n", p_path);
        return false;
    }
    // The RIFF length leaves out the first 8 bytes, so a file of 2044 bytes must store 2036; extra
    // bytes at the end make it fail. The 32-bit limit lets the size and data offset fit their
    // WavInfo fields.
    if (!wav_read_exact(p_file, bytes, 4) || (uint64_t)byte_order_get_le32(bytes) + 8 != file_size ||
        file_size > UINT32_MAX) {
        sound_trace("%s invalid files size parm=%d\n", p_path, (int)(byte_order_get_le32(bytes) + 8));
        return false;
    }
    if (!wav_read_exact(p_file, bytes, 8) || memcmp(bytes, "WAVEfmt ", 8) != 0) {
        sound_trace("%s does not have WAVEfmt at correct pos\n", p_path);
        return false;
    }
    if (!wav_read_exact(p_file, bytes, 4)) {
        sound_trace("%s wave header is cut short\n", p_path);
        return false;
    }
    uint32_t format_length = byte_order_get_le32(bytes);
    // The format fields start at byte 20, after RIFF, the length, "WAVEfmt " and the chunk length;
    // a length of 16 ends at 36. Added in 64 bits, as a huge length would wrap.
    uint64_t format_end = 20 + (uint64_t)format_length;
    // A format chunk too short for its fields would have its bits per sample
    // read from whatever follows it.
    if (format_length < WAV_FORMAT_CHUNK_MIN) {
        sound_trace("%s invalid format chunk size=%d\n", p_path, (int)format_length);
        return false;
    }
    // Reads just the fixed fields; what a longer chunk adds is passed over because the search
    // starts at format_end.
    if (!wav_read_exact(p_file, bytes, WAV_FORMAT_CHUNK_MIN)) {
        sound_trace("%s wave header is cut short\n", p_path);
        return false;
    }
    uint16_t tag = byte_order_get_le16(bytes);
    uint16_t channels = byte_order_get_le16(bytes + 2);
    uint32_t rate = byte_order_get_le32(bytes + 4);
    uint16_t bits = byte_order_get_le16(bytes + 14);   // after byte rate and block align
    if (tag != WAV_FORMAT_PCM) {
        sound_trace("%s not int PCM format\n", p_path);
        return false;
    }
    if (channels != 1 && channels != 2) {
        sound_trace("%s invaid channel parm=%d\n", p_path, (int)channels);
        return false;
    }
    if (rate != WAV_SAMPLE_RATE) {
        sound_trace("%s invalid sample rate=%d\n", p_path, (int)rate);
        return false;
    }
    if (bits != 8 && bits != 16) {
        sound_trace("%s invalid bit count parm=%d\n", p_path, (int)bits);
        return false;
    }
    uint64_t after_tag = 0;
    if (!wav_find_data(p_file, format_end, file_size, &after_tag)) {
        sound_trace("%s can't find PCM header\n", p_path);
        return false;
    }
    // The search has read beyond the tag by up to a block, so the file is positioned again.
    if (fseek(p_file, (long)after_tag, SEEK_SET) != 0 || !wav_read_exact(p_file, bytes, 4)) {
        sound_trace("%s wave header is cut short\n", p_path);
        return false;
    }
    uint32_t data_length = byte_order_get_le32(bytes);
    uint64_t data_offset = after_tag + 4;
    // The four length bytes were read, so data_offset is within the file and the subtraction
    // cannot wrap.
    if ((uint64_t)data_length > file_size - data_offset) {
        sound_trace("%s invalid wave data size. read=%d calc=%d\n", p_path, (int)data_length,
                    (int)(file_size - data_offset));
        return false;
    }
    // Filled in only once every check has passed.
    p_info->mChannels = channels;
    p_info->mBitsPerSample = bits;
    p_info->mFileSize = (uint32_t)file_size;
    p_info->mSampleRate = rate;
    p_info->mDataLength = data_length;
    // Counts one sample per frame, whatever the channels, and drops a partial frame: 4003 bytes of
    // 16-bit stereo give 1000. The checks above keep both divisors from being zero.
    p_info->mSampleCount = data_length / channels / (bits / 8);
    p_info->mDataOffset = (uint32_t)data_offset;
    return true;
}

// Opens the file and checks it; the file stays open for the caller when the
// header passes.
static FILE* wav_open_checked(const char* p_path, WavInfo* p_info)
{
    FILE* p_file = fopen(p_path, "rb");
    if (p_file == nullptr) return nullptr;
    // Checked into a local copy, so the caller's WavInfo is untouched when the file is refused.
    WavInfo info = {};
    if (!wav_check_header(p_file, p_path, &info)) {
        fclose(p_file);
        return nullptr;
    }
    *p_info = info;
    return p_file;
}

bool wav_read_header(const char* p_path, WavInfo* p_info)
{
    ASSERT_OR_RETURN(p_path != NULL, false);
    ASSERT_OR_RETURN(p_info != NULL, false);
    FILE* p_file = wav_open_checked(p_path, p_info);
    if (p_file == nullptr) return false;
    fclose(p_file);
    return true;
}

// Gives mSampleCount 16-bit mono samples, in p_buffer if there is one, else in a new array that
// the caller must free. On failure it returns null, though p_info may already be filled.
int16_t* wav_load(const char* p_path, WavInfo* p_info, int16_t* p_buffer, uint32_t buffer_bytes)
{
    ASSERT_OR_RETURN(p_path != NULL, nullptr);
    ASSERT_OR_RETURN(p_info != NULL, nullptr);
    FILE* p_file = wav_open_checked(p_path, p_info);
    if (p_file == nullptr) return nullptr;

    // Two bytes per output sample whatever the file's format, in 64 bits because doubling the
    // count could overflow 32.
    uint64_t sample_bytes = 2 * (uint64_t)p_info->mSampleCount;
    if (p_buffer != nullptr && buffer_bytes < sample_bytes) {
        sound_trace("Sound buffer too small for %s\n", p_path);
        fclose(p_file);
        return nullptr;
    }
    int16_t* p_samples = p_buffer;
    if (p_samples == nullptr) {
        // At least one sample is allocated, so a file with no samples still returns a pointer;
        // null is kept for failure.
        p_samples = (int16_t*)MEM_ALLOC_ARRAY(sample_bytes > 0 ? sample_bytes : 2);
        if (p_samples == nullptr) {
            sound_trace("Could not alloc mem for %s\n", p_path);
            fclose(p_file);
            return nullptr;
        }
    }
    uint32_t frame_bytes = p_info->mChannels * (p_info->mBitsPerSample / 8u);
    // Can be less than mDataLength, as a partial last frame is left out.
    uint64_t data_bytes = (uint64_t)p_info->mSampleCount * frame_bytes;
    uint8_t* p_data = (uint8_t*)MEM_ALLOC_ARRAY(data_bytes > 0 ? data_bytes : 1);
    bool b_ok = p_data != nullptr;
    if (!b_ok) sound_trace("Could not alloc mem for %s\n", p_path);
    if (b_ok && (fseek(p_file, (long)p_info->mDataOffset, SEEK_SET) != 0 ||
                 !wav_read_exact(p_file, p_data, (size_t)data_bytes))) {
        // The file changed after its header was read.
        sound_trace("%s wave data is cut short\n", p_path);
        b_ok = false;
    }
    fclose(p_file);
    if (b_ok) {
        for (uint32_t ii = 0; ii < p_info->mSampleCount; ii++) {
            const uint8_t* p_frame = p_data + (uint64_t)ii * frame_bytes;
            // Takes the first channel of a stereo frame and skips the second. 8-bit samples are
            // unsigned and are widened around their middle: 0 gives -32768, 128 gives 0 and 255
            // gives 32512.
            p_samples[ii] = p_info->mBitsPerSample == 16 ? (int16_t)byte_order_get_le16(p_frame)
                                                         : (int16_t)(p_frame[0] * 256 - 32768);
            // Lets other threads run during a long conversion, first after sample 524287.
            if (ii % WAV_YIELD_SAMPLES == WAV_YIELD_SAMPLES - 1) sched_yield();
        }
    }
    MEM_FREE(p_data);
    if (!b_ok) {
        // Frees only an array allocated here; the caller's buffer stays the caller's.
        if (p_samples != p_buffer) MEM_FREE(p_samples);
        return nullptr;
    }
    return p_samples;
}
