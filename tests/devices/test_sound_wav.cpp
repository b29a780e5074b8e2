// WAV header checks and the loader: good files of every accepted form, and
// bad files, each refused with its own text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/sound_wav.h"
#include "foundation/debug_mem.h"
#include "tests/devices/sound_fixture.h"
#include "tests/support/temp_dir.h"

using namespace sound_test;

namespace {

// Builds small WAV files in a temporary folder and checks what wav_read_header and wav_load make
// of them. The header table drives one loop: make_case turns a row into file bytes, and the
// result, the WavInfo fields and the captured trace text are compared with the row. Further header
// tests take a missing file, a good file cut short and an extra chunk ahead of the data. The load
// tests check the conversion to 16-bit mono and the memory: with a null buffer the caller gets a
// block to release with MEM_FREE, otherwise its own buffer comes back.
struct HeaderCase {
    const char* mpName;
    // Plain function pointers, so the lambdas in the table can't capture anything.
    void (*mpSpec)(WavSpec* p_spec);               // changes the good file's parts, or null
    void (*mpBytes)(std::vector<uint8_t>* p_bytes); // changes its bytes, or null
    const char* mpText;                             // start of the refusal; null: accepted
};

// A refused row spoils one property of the good file, so that the expected text can come from one
// check alone. Texts that end in "parm=" leave the reported number open.
const HeaderCase sHeaderCases[] = {
    {"good", nullptr, nullptr, nullptr},
    {"not RIFF", nullptr, [](std::vector<uint8_t>* b) { (*b)[0] = 'X'; }, "t.wav does not start with RIFF\n"},
    {"RIFF size too small", [](WavSpec* s) { s->mRiffSizeDelta = -2; }, nullptr, "t.wav invalid files size parm="},
    {"file longer than RIFF", nullptr, [](std::vector<uint8_t>* b) { b->push_back(0); },
     "t.wav invalid files size parm="},
    {"no WAVEfmt", nullptr, [](std::vector<uint8_t>* b) { (*b)[12] = 'F'; },
     "t.wav does not have WAVEfmt at correct pos\n"},
    {"not PCM", [](WavSpec* s) { s->mFormat = 3; }, nullptr, "t.wav not int PCM format\n"},
    {"three channels", [](WavSpec* s) { s->mChannels = 3; }, nullptr, "t.wav invaid channel parm=3\n"},
    {"22050 Hz", [](WavSpec* s) { s->mRate = 22050; }, nullptr, "t.wav invalid sample rate=22050\n"},
    {"24 bits", [](WavSpec* s) { s->mBits = 24; }, nullptr, "t.wav invalid bit count parm=24\n"},
    {"format chunk too short", [](WavSpec* s) { s->mFormatLength = 14; }, nullptr,
     "t.wav invalid format chunk size=14\n"},
    {"data length past the end", [](WavSpec* s) { s->mDataLengthDelta = 2; }, nullptr,
     "t.wav invalid wave data size. read=10 calc=8\n"},
    {"no data chunk", nullptr, [](std::vector<uint8_t>* b) { (*b)[36] = 'D'; }, "t.wav can't find PCM header\n"},
    {"longer format chunk", [](WavSpec* s) { s->mFormatLength = 18; }, nullptr, nullptr},
    {"chunk between format and data",
     [](WavSpec* s) {
         // A whole chunk of 12 bytes: tag, length and body. The length counts the 4 body bytes and
         // not the 8 before them.
         put_tag(&s->mBetween, "LIST");
         put32(&s->mBetween, 4);
         put_tag(&s->mBetween, "INFO");
     },
     nullptr, nullptr},
};

// The order matters: parts are changed before wav_bytes lays the file out, bytes after it. A byte
// change therefore leaves the stored sizes as they were, which is how one pushed byte makes the
// file longer than its RIFF size says.
std::vector<uint8_t> make_case(const HeaderCase& c)
{
    WavSpec layout;
    layout.mData = samples16({1, 2, 3, 4});
    if (c.mpSpec != nullptr) c.mpSpec(&layout);
    std::vector<uint8_t> bytes = wav_bytes(layout);
    if (c.mpBytes != nullptr) c.mpBytes(&bytes);
    return bytes;
}

TEST(SoundWavHeader, EachCheckAcceptsOrRefusesWithItsText)
{
    TempDirScope dir("sound-wav");
    for (const HeaderCase& c : sHeaderCases) {
        SCOPED_TRACE(c.mpName);
        // The file name is part of the expected texts, so each row is written to t.wav again.
        ASSERT_TRUE(write_bytes("t.wav", make_case(c)));
        TraceCapture trace;
        WavInfo info = {};
        bool b_ok = wav_read_header("t.wav", &info);
        if (c.mpText == nullptr) {
            EXPECT_TRUE(b_ok);
            EXPECT_TRUE(TraceCapture::texts().empty());
            EXPECT_EQ(info.mSampleCount, 4u);
            EXPECT_EQ(info.mDataLength, 8u);
            EXPECT_EQ(info.mFileSize, (uint32_t)make_case(c).size());
            // The four samples take 8 bytes and end the file in each accepted form, so the offset
            // holds for the longer format chunk and the extra chunk too.
            EXPECT_EQ(info.mDataOffset, info.mFileSize - 8);
        } else {
            EXPECT_FALSE(b_ok);
            ASSERT_EQ(TraceCapture::texts().size(), 1u);
            // Searching backwards from position 0 can match at the start or not at all, which
            // makes this a prefix test.
            EXPECT_EQ(TraceCapture::texts()[0].rfind(c.mpText, 0), 0u) << TraceCapture::texts()[0];
        }
    }
}

// A file that can't be opened gives false and no text, unlike a malformed one, which gives one
// text.
TEST(SoundWavHeader, MissingFileFailsSilently)
{
    TempDirScope dir("sound-wav");
    TraceCapture trace;
    WavInfo info = {};
    EXPECT_FALSE(wav_read_header("absent.wav", &info));
    EXPECT_TRUE(TraceCapture::texts().empty());
}

TEST(SoundWavHeader, EveryCutOfAGoodFileIsRefused)
{
    // Cutting the file anywhere (and keeping the RIFF size consistent so the
    // later checks are reached) must be refused without reading past the end.
    TempDirScope dir("sound-wav");
    WavSpec layout;
    layout.mData = samples16({10, 20, 30, 40});
    std::vector<uint8_t> good = wav_bytes(layout);
    for (size_t length = 0; length < good.size(); length++) {
        SCOPED_TRACE(length);
        std::vector<uint8_t> cut(good.begin(), good.begin() + length);
        // The size field fills bytes 4 to 7, low byte first, and counts what follows it. A cut to
        // 20 bytes stores 12; a cut below 8 bytes has no whole field to correct.
        if (length >= 8) {
            uint32_t riff = (uint32_t)length - 8;
            for (int ii = 0; ii < 4; ii++) cut[4 + ii] = (uint8_t)(riff >> (8 * ii));
        }
        ASSERT_TRUE(write_bytes("cut.wav", cut));
        TraceCapture trace;
        WavInfo info = {};
        EXPECT_FALSE(wav_read_header("cut.wav", &info));
        EXPECT_EQ(TraceCapture::texts().size(), 1u);
    }
}

TEST(SoundWavHeader, DataFoundByItsTagAfterAnotherChunk)
{
    TempDirScope dir("sound-wav");
    WavSpec layout;
    layout.mData = samples16({7, 8});
    layout.mBetween = {'f', 'a', 'c', 't', 4, 0, 0, 0, 9, 9, 9, 9};
    ASSERT_TRUE(write_bytes("t.wav", wav_bytes(layout)));
    WavInfo info = {};
    ASSERT_TRUE(wav_read_header("t.wav", &info));
    // RIFF and WAVE take 12 bytes, the format chunk 8 + 16, the fact chunk 12 and the data chunk's
    // own header 8, so the samples start at 56.
    EXPECT_EQ(info.mDataOffset, 12u + 8 + 16 + 12 + 8);
    EXPECT_EQ(info.mSampleCount, 2u);
}

TEST(SoundWavLoad, SixteenBitMonoUnchanged)
{
    TempDirScope dir("sound-wav");
    ASSERT_TRUE(write_mono16("m.wav", {-32768, -1, 0, 1, 32767}));
    WavInfo info = {};
    int16_t* p_samples = wav_load("m.wav", &info, nullptr, 0);
    ASSERT_NE(p_samples, nullptr);
    EXPECT_EQ(std::vector<int16_t>(p_samples, p_samples + 5), (std::vector<int16_t>{-32768, -1, 0, 1, 32767}));
    MEM_FREE(p_samples);
}

// Eight-bit samples are unsigned with 128 as silence, so each becomes (value - 128) * 256: 255
// gives 32512 and 0 gives -32768. Six bytes in two channels count as three samples.
TEST(SoundWavLoad, StereoEightBitPlaysItsLeftChannelRecentred)
{
    TempDirScope dir("sound-wav");
    WavSpec layout;
    layout.mChannels = 2;
    layout.mBits = 8;
    layout.mData = {128, 0, 255, 10, 0, 200};   // left 128, 255, 0
    ASSERT_TRUE(write_bytes("s.wav", wav_bytes(layout)));
    WavInfo info = {};
    int16_t* p_samples = wav_load("s.wav", &info, nullptr, 0);
    ASSERT_NE(p_samples, nullptr);
    EXPECT_EQ(info.mSampleCount, 3u);
    EXPECT_EQ(std::vector<int16_t>(p_samples, p_samples + 3), (std::vector<int16_t>{0, 32512, -32768}));
    MEM_FREE(p_samples);
}

TEST(SoundWavLoad, StereoSixteenBitTakesTheFirstChannel)
{
    TempDirScope dir("sound-wav");
    WavSpec layout;
    layout.mChannels = 2;
    layout.mData = samples16({100, -5, 200, -6});
    ASSERT_TRUE(write_bytes("s.wav", wav_bytes(layout)));
    WavInfo info = {};
    int16_t buffer[4] = {};
    // The buffer's size is given in bytes, and success returns the buffer itself, so there is
    // nothing to free here.
    ASSERT_EQ(wav_load("s.wav", &info, buffer, sizeof buffer), buffer);
    EXPECT_EQ(buffer[0], 100);
    EXPECT_EQ(buffer[1], 200);
    EXPECT_EQ(buffer[2], 0);   // untouched beyond the samples
}

TEST(SoundWavLoad, GivenBufferTooSmallIsRefused)
{
    TempDirScope dir("sound-wav");
    ASSERT_TRUE(write_mono16("m.wav", ramp(5, 1, 1)));
    TraceCapture trace;
    WavInfo info = {};
    int16_t buffer[4] = {9, 9, 9, 9};
    EXPECT_EQ(wav_load("m.wav", &info, buffer, sizeof buffer), nullptr);
    EXPECT_TRUE(trace.has("Sound buffer too small for m.wav\n"));
    // The refusal comes before the first sample is written, so the old contents survive.
    EXPECT_EQ(buffer[0], 9);
}

TEST(SoundWavLoad, OddDataLengthDropsTheHalfSample)
{
    TempDirScope dir("sound-wav");
    WavSpec layout;
    layout.mData = {1, 0, 2, 0, 3};
    ASSERT_TRUE(write_bytes("o.wav", wav_bytes(layout)));
    WavInfo info = {};
    int16_t* p_samples = wav_load("o.wav", &info, nullptr, 0);
    ASSERT_NE(p_samples, nullptr);
    // Five bytes hold two whole 16-bit samples; the fifth byte is left out of the count and is no
    // error.
    EXPECT_EQ(info.mSampleCount, 2u);
    EXPECT_EQ(p_samples[1], 2);
    MEM_FREE(p_samples);
}

TEST(SoundWavLoad, EmptyDataLoadsNoSamples)
{
    TempDirScope dir("sound-wav");
    ASSERT_TRUE(write_mono16("e.wav", {}));
    WavInfo info = {};
    int16_t* p_samples = wav_load("e.wav", &info, nullptr, 0);
    // Null means failure, so a file without samples must still return a pointer, and that pointer
    // must be freed.
    ASSERT_NE(p_samples, nullptr);
    EXPECT_EQ(info.mSampleCount, 0u);
    MEM_FREE(p_samples);
}

}  // namespace
