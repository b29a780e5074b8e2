// Blowfish, the system's buffer cipher with its key file, and SHA-1.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/blowfish.h"
#include "foundation/sha1.h"
#include "tests/support/report_capture.h"
#include "tests/support/temp_dir.h"

namespace {

// Checks the Blowfish block functions and SHA-1 against published values, and the crypt_ buffer
// cipher against Blowfish itself. The helpers here turn hex text into bytes and words and back, in
// the byte order each side needs. The buffer cipher keeps one key for the whole process, so its
// tests run in a fixture that points the key file's path into a temporary folder and drops the key
// before and after. A key file is read by crypt_load_key_file and put to use by crypt_init, which
// also looks for the default file itself when nothing is loaded.
std::vector<uint8_t> from_hex(const char* text)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; text[i] && text[i + 1]; i += 2) {
        char pair[3] = {text[i], text[i + 1], 0};
        bytes.push_back((uint8_t)strtoul(pair, nullptr, 16));
    }
    return bytes;
}

// Gives two lower-case digits a byte, so expected strings compared with it must be lower case;
// block_hex below gives upper case.
std::string to_hex(const uint8_t* bytes, size_t count)
{
    std::string text;
    char pair[3];
    for (size_t i = 0; i < count; i++) {
        snprintf(pair, sizeof pair, "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

// Byte order of the published vectors: 01 23 45 67 becomes 0x01234567. The casts come before the
// shifts because a byte promotes to int, and a high byte shifted by 24 would not fit one.
uint32_t big_endian_word(const uint8_t* p)
{
    return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | (uint32_t)p[3];
}

// Byte order of the buffer cipher: 98 BA DC FE becomes 0xFEDCBA98.
uint32_t little_endian_word(const uint8_t* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

// Upper case and zero-padded to 8 digits a half, to match the vector tables as text. 16 digits and
// the terminator fill the 17 bytes.
std::string block_hex(uint32_t left, uint32_t right)
{
    char text[17];
    snprintf(text, sizeof text, "%08X%08X", left, right);
    return text;
}

// A failed ASSERT leaves this function but not its caller, and needs a void return type.
void write_file(const std::string& path, const std::string& text, mode_t mode)
{
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);
    // The mode is set explicitly because fopen applies the umask to a new file and keeps the old
    // mode of an existing one, while the key file tests depend on exact permission bits.
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

// The test key: the 13-byte prefix of the published variable-key vectors.
const char* const kTestKeyHex = "F0E1D2C3B4A5968778695A4B3C";
// XORed onto the bytes after the last whole 8-byte block. It goes into the key file as the second
// line.
const uint8_t kTestMask = 0xA5;

// Points GAME_SYSROOT at a temporary folder for one test and forgets the
// system cipher's key on both ends.
class CipherFixture : public ::testing::Test {
protected:
    // Runs before each test. The folder for the key is created but no key file, so a test starts
    // unkeyed and writes the file it needs.
    void SetUp() override
    {
        const char* root = getenv("GAME_SYSROOT");
        // Unset and empty are different states, and TearDown has to put back the right one.
        mbHadRoot = root != nullptr;
        // Copied into a string, because the setenv below may invalidate the pointer that getenv
        // returned.
        if (mbHadRoot) mPreviousRoot = root;
        setenv("GAME_SYSROOT", mTemp.path().c_str(), 1);
        mKeyDir = mTemp.path() + "/game/data/misc.dat";
        std::error_code error;
        std::filesystem::create_directories(mKeyDir, error);
        ASSERT_FALSE(error) << mKeyDir;
        mKeyPath = mKeyDir + "/cipher_key";
        // crypt_init keeps a key that is already in use, so one left by an earlier test in the
        // same process would hide the key file of this one.
        crypt_shutdown();
    }
    // Drops the key, then restores the environment. mTemp is a member and so outlives this call.
    void TearDown() override
    {
        crypt_shutdown();
        if (mbHadRoot) {
            setenv("GAME_SYSROOT", mPreviousRoot.c_str(), 1);
        } else {
            unsetenv("GAME_SYSROOT");
        }
    }
    // Writes the 26 key digits and the two mask digits on a line each. The default mode gives
    // group and others no access, which the loader insists on.
    void write_test_key(mode_t mode = 0600)
    {
        char mask[8];
        snprintf(mask, sizeof mask, "%02X", kTestMask);
        write_file(mKeyPath, std::string(kTestKeyHex) + "\n" + mask + "\n", mode);
    }
    // Loading with a null path takes the default file under GAME_SYSROOT; the cipher is keyed once
    // crypt_init has run as well.
    void key_with_test_key()
    {
        write_test_key();
        ASSERT_EQ(crypt_load_key_file(nullptr), 1);
        ASSERT_EQ(crypt_init(), 1);
    }

    // Constructed with the fixture, so its path is ready when SetUp runs.
    TempDirScope mTemp{"crypto"};
    std::string mKeyDir;
    std::string mKeyPath;
    bool mbHadRoot = false;
    std::string mPreviousRoot;
};

}  // namespace

// ---------------------------------------------------------------------------
// Blowfish against the published vectors (block halves as big-endian words).

TEST(Blowfish, PublishedEcbVectors)
{
    // Each row holds key, plain text and cipher text.
    const char* const vectors[][3] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
        {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
        {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
        {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
        {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
        {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
        {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
        {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
        {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
        {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
        {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
        {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
        {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
        {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
        {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
        {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
    };
    for (const auto& v : vectors) {
        std::vector<uint8_t> key = from_hex(v[0]);
        std::vector<uint8_t> plain = from_hex(v[1]);
        BlowfishContext ctx;
        blowfish_init(&ctx, key.data(), (int)key.size());
        uint32_t left = big_endian_word(&plain[0]);
        uint32_t right = big_endian_word(&plain[4]);
        blowfish_encipher(&ctx, &left, &right);
        EXPECT_EQ(block_hex(left, right), v[2]) << "key " << v[0];
        // Deciphers the halves just enciphered, in place, so the same context must lead back to
        // the plain text in both directions.
        blowfish_decipher(&ctx, &left, &right);
        EXPECT_EQ(block_hex(left, right), v[1]) << "key " << v[0];
    }
}

// One 24-byte key is used at every length from 1 to 24 on the same block, so entry length - 1
// belongs to that prefix. Length 13 gives 884F80625060B8B4, the answer that the buffer cipher
// tests below build on.
TEST(Blowfish, PublishedVariableKeyLengthVectors)
{
    const char* const expected[24] = {
        "F9AD597C49DB005E", "E91D21C1D961A6D6", "E9C2B70A1BC65CF3", "BE1E639408640F05",
        "B39E44481BDB1E6E", "9457AA83B1928C0D", "8BB77032F960629D", "E87A244E2CC85E82",
        "15750E7A4F4EC577", "122BA70B3AB64AE0", "3A833C9AFFC537F6", "9409DA87A90F6BF2",
        "884F80625060B8B4", "1F85031C19E11968", "79D9373A714CA34F", "93142887EE3BE15C",
        "03429E838CE2D14B", "A4299E27469FF67B", "AFD5AED1C1BC96A8", "10851C0E3858DA9F",
        "E6F51ED79B9DB21F", "64A6E14AFD36B46F", "80C7D7D45A5479AD", "05044B62FA52D080",
    };
    std::vector<uint8_t> key = from_hex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
    for (int length = 1; length <= 24; length++) {
        BlowfishContext ctx;
        // The length passed is shorter than the array in all but the last round; key bytes beyond
        // it must not influence the result.
        blowfish_init(&ctx, key.data(), length);
        uint32_t left = 0xFEDCBA98, right = 0x76543210;
        blowfish_encipher(&ctx, &left, &right);
        EXPECT_EQ(block_hex(left, right), expected[length - 1]) << "key length " << length;
    }
}

// ---------------------------------------------------------------------------
// The buffer cipher

TEST_F(CipherFixture, KnownAnswerWithLittleEndianWordsAndMaskedTail)
{
    key_with_test_key();
    // FEDCBA98 76543210 loaded little-endian; the 13-byte vector gives
    // 884F8062 5060B8B4, stored little-endian.
    const uint8_t plain[11] = {0x98, 0xBA, 0xDC, 0xFE, 0x10, 0x32, 0x54, 0x76, 0x01, 0x02, 0x03};
    uint8_t out[11];
    // Eleven bytes make one enciphered block and a masked tail of three. The output is as long as
    // the input, with no padding.
    ASSERT_EQ(crypt_encrypt(out, plain, (int)sizeof plain), 1);
    EXPECT_EQ(to_hex(out, 8), "62804f88b4b86050");
    // With the mask A5 the tail 01 02 03 becomes A4 A7 A6.
    EXPECT_EQ(out[8], 0x01 ^ kTestMask);
    EXPECT_EQ(out[9], 0x02 ^ kTestMask);
    EXPECT_EQ(out[10], 0x03 ^ kTestMask);
}

TEST_F(CipherFixture, LengthsOfNoneShortWholeAndTail)
{
    key_with_test_key();
    std::vector<uint8_t> key = from_hex(kTestKeyHex);
    // A second context, keyed directly with the same bytes, works out the expected blocks without
    // going through the buffer cipher.
    BlowfishContext reference;
    blowfish_init(&reference, key.data(), (int)key.size());
    uint8_t plain[24];
    // 37 is odd, so the 24 values are all different and a swapped or repeated byte would show.
    for (int i = 0; i < 24; i++) plain[i] = (uint8_t)(i * 37 + 11);

    struct Case {
        int mCount;
        int mBlocks;  // whole blocks enciphered, the rest is masked
    } cases[] = {{0, 0}, {7, 0}, {8, 1}, {16, 2}, {20, 2}, {23, 2}};
    // For 20 bytes, two blocks cover bytes 0 to 15 and the mask bytes 16 to 19. Below 8 bytes
    // nothing is enciphered, and a count of 0 succeeds without writing.
    for (const Case& c : cases) {
        uint8_t out[24];
        // Refilled for each length, so that a byte beyond the count that no longer reads EE was
        // written by this call.
        memset(out, 0xEE, sizeof out);
        ASSERT_EQ(crypt_encrypt(out, plain, c.mCount), 1);
        for (int i = c.mBlocks * 8; i < c.mCount; i++) {
            EXPECT_EQ(out[i], plain[i] ^ kTestMask) << c.mCount << " byte " << i;
        }
        for (int b = 0; b < c.mBlocks; b++) {
            uint32_t left = little_endian_word(plain + 8 * b);
            uint32_t right = little_endian_word(plain + 8 * b + 4);
            // Each block is enciphered on its own from its plain text; nothing carries over from
            // the block before.
            blowfish_encipher(&reference, &left, &right);
            EXPECT_EQ(little_endian_word(out + 8 * b), left) << c.mCount << " block " << b;
            EXPECT_EQ(little_endian_word(out + 8 * b + 4), right) << c.mCount << " block " << b;
        }
        for (int i = c.mCount; i < 24; i++) EXPECT_EQ(out[i], 0xEE) << "written past " << c.mCount;
    }
}

TEST_F(CipherFixture, DecryptReturnsTheInputForEveryLengthAlsoInPlace)
{
    key_with_test_key();
    // Up to 41 bytes covers every tail length from 0 to 7 after none and after several whole
    // blocks.
    for (int count = 0; count <= 41; count++) {
        std::vector<uint8_t> plain(count);
        for (int i = 0; i < count; i++) plain[i] = (uint8_t)(i * 131 + count);
        // One spare byte at the end acts as a guard: it must still be 5C after the call.
        std::vector<uint8_t> cipher(count + 1, 0x5C), back(count + 1, 0x5C);
        ASSERT_EQ(crypt_encrypt(cipher.data(), plain.data(), count), 1);
        ASSERT_EQ(crypt_decrypt(back.data(), cipher.data(), count), 1);
        EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + count), plain) << count;
        EXPECT_EQ(back[count], 0x5C);

        std::vector<uint8_t> in_place = plain;
        // Source and destination are the same here, so each block has to be read completely before
        // it is written. The result must equal the one from separate buffers.
        ASSERT_EQ(crypt_encrypt(in_place.data(), in_place.data(), count), 1);
        EXPECT_EQ(std::vector<uint8_t>(in_place.begin(), in_place.end()),
                  std::vector<uint8_t>(cipher.begin(), cipher.begin() + count));
        ASSERT_EQ(crypt_decrypt(in_place.data(), in_place.data(), count), 1);
        EXPECT_EQ(in_place, plain) << count;
    }
}

// The output depends on the key and the block's contents, not on its position. Chaining or a
// counter would make the two halves differ.
TEST_F(CipherFixture, EqualBlocksGiveEqualOutput)
{
    key_with_test_key();
    uint8_t plain[16] = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t out[16];
    ASSERT_EQ(crypt_encrypt(out, plain, 16), 1);
    EXPECT_EQ(memcmp(out, out + 8, 8), 0);
}

// SetUp has dropped the key and this test loads none. Both directions return 0, and the decrypt
// call works in place, so its input has to survive as well.
TEST_F(CipherFixture, UnkeyedCipherRefusesAndLeavesTheBufferAlone)
{
    ReportCapture capture;
    uint8_t data[12] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2};
    uint8_t out[12];
    memset(out, 0x33, sizeof out);
    EXPECT_EQ(crypt_is_keyed(), 0);
    EXPECT_EQ(crypt_encrypt(out, data, 12), 0);
    EXPECT_EQ(crypt_decrypt(data, data, 12), 0);
    for (uint8_t b : out) EXPECT_EQ(b, 0x33);
    EXPECT_EQ(data[0], 9);
    EXPECT_EQ(capture.count("cipher not keyed"), 1);  // reported once, not per call
}

// No explicit load here: crypt_init finds the file itself. Mode 0400 shows that the owner's write
// permission isn't required.
TEST_F(CipherFixture, InitLoadsTheDefaultKeyFileThroughTheSysroot)
{
    write_test_key(0400);
    ASSERT_EQ(crypt_init(), 1);
    EXPECT_EQ(crypt_is_keyed(), 1);
    const uint8_t plain[8] = {0x98, 0xBA, 0xDC, 0xFE, 0x10, 0x32, 0x54, 0x76};
    uint8_t out[8];
    ASSERT_EQ(crypt_encrypt(out, plain, 8), 1);
    EXPECT_EQ(to_hex(out, 8), "62804f88b4b86050");

    // Keyed once: a later key file does not change the running cipher.
    write_file(mKeyPath, "00000000000000000000000000\n00\n", 0600);
    // Loading the second file succeeds, and crypt_init returns 1 because a key is in use, not
    // because the new one was taken.
    ASSERT_EQ(crypt_load_key_file(nullptr), 1);
    EXPECT_EQ(crypt_init(), 1);
    uint8_t tail_in[3] = {0, 0, 0}, tail_out[3];
    ASSERT_EQ(crypt_encrypt(out, plain, 8), 1);
    EXPECT_EQ(to_hex(out, 8), "62804f88b4b86050");
    ASSERT_EQ(crypt_encrypt(tail_out, tail_in, 3), 1);
    // A zero byte XORed with the mask gives the mask itself, so this shows that the first file's
    // mask stays in force along with its key.
    EXPECT_EQ(tail_out[0], kTestMask);
}

TEST_F(CipherFixture, InitWithoutKeyFileReportsAndStaysUnkeyed)
{
    ReportCapture capture;
    EXPECT_EQ(crypt_init(), 0);
    EXPECT_EQ(crypt_is_keyed(), 0);
    // The report has to give both the reason and the file's name.
    EXPECT_TRUE(capture.contains("missing"));
    EXPECT_TRUE(capture.contains("cipher_key"));
}

// Every refused key file is reported in the log, without the key, and
// leaves nothing loaded.
TEST_F(CipherFixture, KeyFileRefusals)
{
    // The key line must be 26 hex digits for 13 bytes, and the mask line two. The rows miss this
    // by one digit (25), by a whole byte (28), by a letter that isn't hex and by a third mask
    // digit.
    struct Case {
        const char* mpName;
        const char* mpText;  // null: no file at all
        mode_t mMode;
        // Part of the report that tells this refusal from the others.
        const char* mpReason;
    } cases[] = {
        {"missing", nullptr, 0600, "missing"},
        {"group may read", "F0E1D2C3B4A5968778695A4B3C\nA5\n", 0640, "group or others"},
        {"others may read", "F0E1D2C3B4A5968778695A4B3C\nA5\n", 0604, "group or others"},
        {"group may write", "F0E1D2C3B4A5968778695A4B3C\nA5\n", 0620, "group or others"},
        {"empty", "", 0600, "first line"},
        {"short key", "F0E1D2C3B4A5968778695A4B3\nA5\n", 0600, "first line"},
        {"long key", "F0E1D2C3B4A5968778695A4B3C2D\nA5\n", 0600, "first line"},
        {"not hex", "F0E1D2C3B4A5968778695A4BXC\nA5\n", 0600, "first line"},
        {"no mask", "F0E1D2C3B4A5968778695A4B3C\n", 0600, "second line"},
        {"long mask", "F0E1D2C3B4A5968778695A4B3C\nA5A\n", 0600, "second line"},
        {"text after", "F0E1D2C3B4A5968778695A4B3C\nA5\nextra\n", 0600, "after the second line"},
        {"too long", nullptr, 0600, "too long"},
    };
    for (const Case& c : cases) {
        // Removes what the previous row left, so the row for a missing file really finds none.
        unlink(mKeyPath.c_str());
        // This row has a null text too, but its file is built here. The excess is all newlines, so
        // it is the length that is refused and not text after the second line.
        if (strcmp(c.mpName, "too long") == 0) {
            write_file(mKeyPath, std::string("F0E1D2C3B4A5968778695A4B3C\nA5\n") + std::string(400, '\n'), 0600);
        } else if (c.mpText != nullptr) {
            write_file(mKeyPath, c.mpText, c.mMode);
        }
        ReportCapture capture;
        EXPECT_EQ(crypt_load_key_file(nullptr), 0) << c.mpName;
        EXPECT_TRUE(capture.contains(c.mpReason)) << c.mpName;
        EXPECT_TRUE(capture.contains("refused")) << c.mpName;
        // The first eight digits stand for the key, in both cases, since a report might print them
        // back as written or reformatted.
        EXPECT_FALSE(capture.contains("F0E1D2C3")) << c.mpName;
        EXPECT_FALSE(capture.contains("f0e1d2c3")) << c.mpName;
        // Nothing was loaded: crypt_init finds no usable file either.
        unlink(mKeyPath.c_str());
        // With the file gone, success could only come from a key kept by the refused load.
        EXPECT_EQ(crypt_init(), 0) << c.mpName;
    }
}

TEST_F(CipherFixture, KeyFileThatIsADirectoryOrNotOwnedByRootIsRefused)
{
    ASSERT_EQ(mkdir(mKeyPath.c_str(), 0700), 0);
    {
        // The inner block ends this capture before the second one further down begins.
        ReportCapture capture;
        EXPECT_EQ(crypt_load_key_file(nullptr), 0);
        EXPECT_TRUE(capture.contains("not a regular file"));
    }
    rmdir(mKeyPath.c_str());
    if (geteuid() != 0) return;  // only root can give a file away
    write_test_key();
    // The mode stays 0600 and the text is valid, which leaves the owner as the reason for the
    // refusal.
    ASSERT_EQ(chown(mKeyPath.c_str(), 4321, 4321), 0);
    ReportCapture capture;
    EXPECT_EQ(crypt_load_key_file(nullptr), 0);
    EXPECT_TRUE(capture.contains("not owned by root"));
}

TEST_F(CipherFixture, KeyFileWithBlanksAndCrlfIsAccepted)
{
    // Blanks and tabs around the values, CR before the newline, lower-case digits and an empty
    // last line are all tolerated. The path is passed explicitly here instead of null.
    write_file(mKeyPath, "  f0e1d2c3b4a5968778695a4b3c \r\n\ta5\r\n\n", 0600);
    ASSERT_EQ(crypt_load_key_file(mKeyPath.c_str()), 1);
    ASSERT_EQ(crypt_init(), 1);
    const uint8_t plain[9] = {0x98, 0xBA, 0xDC, 0xFE, 0x10, 0x32, 0x54, 0x76, 0x00};
    uint8_t out[9];
    ASSERT_EQ(crypt_encrypt(out, plain, 9), 1);
    // Same block answer as with the upper-case file; the ninth byte is 00 and so comes out as the
    // mask a5.
    EXPECT_EQ(to_hex(out, 9), "62804f88b4b86050a5");
}

// ---------------------------------------------------------------------------
// SHA-1

TEST(Sha1, PublishedDigests)
{
    // The lengths exercise the padding. An empty text is padding alone, 56 bytes leave no room for
    // the end mark and the 8-byte length in the same 64-byte block, and a million bytes are
    // exactly 15625 blocks.
    const struct {
        std::string mText;
        const char* mpDigest;
    } cases[] = {
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto& c : cases) {
        uint8_t digest[SHA1_DIGEST_SIZE];
        ASSERT_EQ(sha1_compute((const uint8_t*)c.mText.data(), c.mText.size(), digest), SHA1_SUCCESS);
        EXPECT_EQ(to_hex(digest, sizeof digest), c.mpDigest) << c.mText.size() << " bytes";
    }
    // RFC 3174 test 4: "01234567" eighty times.
    std::string repeated;
    // 640 bytes are ten full blocks, so the padding needs a block of its own.
    for (int i = 0; i < 80; i++) repeated += "01234567";
    uint8_t digest[SHA1_DIGEST_SIZE];
    ASSERT_EQ(sha1_compute((const uint8_t*)repeated.data(), repeated.size(), digest), SHA1_SUCCESS);
    EXPECT_EQ(to_hex(digest, sizeof digest), "dea356a2cddd90c7a7ecedc5ebb563934f460452");
}

TEST(Sha1, InputInPiecesMatchesOneCallAtEveryFillBoundary)
{
    // 55 bytes plus the end mark and the 8-byte length fill one block exactly; 56 need a second.
    // 119 and 120 repeat that step one block later, and 63 to 65 lie around a full block.
    for (size_t length : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 200u}) {
        std::string text(length, 'q');
        for (size_t i = 0; i < length; i++) text[i] = (char)('a' + i % 26);
        uint8_t whole[SHA1_DIGEST_SIZE], pieces[SHA1_DIGEST_SIZE];
        ASSERT_EQ(sha1_compute((const uint8_t*)text.data(), length, whole), SHA1_SUCCESS);
        Sha1Context ctx;
        sha1_reset(&ctx);
        // 64 is not a multiple of 7, so longer texts fill a block in the middle of a piece: the
        // tenth piece starts at byte 63 and its rest must go into the next block.
        for (size_t i = 0; i < length; i += 7) {
            size_t n = length - i < 7 ? length - i : 7;
            ASSERT_EQ(sha1_input(&ctx, (const uint8_t*)text.data() + i, n), SHA1_SUCCESS);
        }
        ASSERT_EQ(sha1_result(&ctx, pieces), SHA1_SUCCESS);
        EXPECT_EQ(to_hex(whole, 20), to_hex(pieces, 20)) << length;
    }
}

TEST(Sha1, ErrorCodes)
{
    uint8_t digest[SHA1_DIGEST_SIZE];
    const uint8_t byte = 'a';
    Sha1Context ctx;
    sha1_reset(&ctx);
    // A null pointer is accepted when the length is 0 and refused otherwise. None of these
    // refusals disturbs the context: the same one goes on to give the correct digest of "a" below.
    EXPECT_EQ(sha1_input(&ctx, nullptr, 0), SHA1_SUCCESS);
    EXPECT_EQ(sha1_input(nullptr, &byte, 1), SHA1_NULL);
    EXPECT_EQ(sha1_input(&ctx, nullptr, 1), SHA1_NULL);
    EXPECT_EQ(sha1_result(nullptr, digest), SHA1_NULL);
    EXPECT_EQ(sha1_result(&ctx, nullptr), SHA1_NULL);
    EXPECT_EQ(sha1_compute(nullptr, 3, digest), SHA1_NULL);

    // Finished: the digest stays, more input spoils the context.
    ASSERT_EQ(sha1_input(&ctx, &byte, 1), SHA1_SUCCESS);
    ASSERT_EQ(sha1_result(&ctx, digest), SHA1_SUCCESS);
    uint8_t again[SHA1_DIGEST_SIZE];
    // Asking again returns the stored digest; padding a second time would change it.
    ASSERT_EQ(sha1_result(&ctx, again), SHA1_SUCCESS);
    EXPECT_EQ(memcmp(digest, again, sizeof digest), 0);
    EXPECT_EQ(to_hex(digest, 20), "86f7e437faa5a7fce15d1ddcb9eaeaea377667b8");
    EXPECT_EQ(sha1_input(&ctx, &byte, 1), SHA1_STATE_ERROR);
    // The error is kept in the context, so the digest can no longer be fetched either.
    EXPECT_EQ(ctx.mCorrupted, SHA1_STATE_ERROR);
    EXPECT_EQ(sha1_result(&ctx, digest), SHA1_STATE_ERROR);

    // A bit length past 64 bits marks the context corrupted.
    sha1_reset(&ctx);
    // The two words together hold the bit count. Set this way it is 8 short of 2 to the power 64,
    // so one more byte carries out of the high word, a state that can't be reached here by feeding
    // real data.
    ctx.mLengthHigh = 0xFFFFFFFFu;
    ctx.mLengthLow = 0xFFFFFFF8u;
    EXPECT_EQ(sha1_input(&ctx, &byte, 1), 1);
    EXPECT_EQ(sha1_result(&ctx, digest), 1);
}
