// Helpers of the player, entry and competition tests: a fixture with a
// temporary game folder and the raw bytes of record files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/support/temp_dir.h"

namespace records_test {

inline bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

inline std::vector<uint8_t> read_bytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* p_file = fopen(path.c_str(), "rb");
    if (p_file == nullptr) return bytes;
    int c;
    while ((c = fgetc(p_file)) != EOF) bytes.push_back((uint8_t)c);
    fclose(p_file);
    return bytes;
}

inline void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* p_file = fopen(path.c_str(), "wb");
    ASSERT_NE(p_file, nullptr) << path;
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), p_file);
    fclose(p_file);
}

inline void put_u32(std::vector<uint8_t>* p_bytes, uint32_t value)
{
    for (int i = 0; i < 4; i++) p_bytes->push_back((uint8_t)(value >> (8 * i)));
}

// A record file of `count` records of `stored_size` bytes, each made of the
// first bytes of the record (zero-padded), with the header given.
template <typename T>
std::vector<uint8_t> record_file_bytes(const std::vector<T>& records, uint32_t stored_size, uint32_t header_size = 12)
{
    std::vector<uint8_t> bytes;
    put_u32(&bytes, header_size);
    put_u32(&bytes, (uint32_t)records.size());
    put_u32(&bytes, stored_size);
    while (bytes.size() < header_size) bytes.push_back(0xEE);
    for (const T& rec : records) {
        const uint8_t* p = (const uint8_t*)&rec;
        for (uint32_t i = 0; i < stored_size; i++) bytes.push_back(i < sizeof(T) ? p[i] : 0xCC);
    }
    return bytes;
}

inline uint32_t header_word(const std::vector<uint8_t>& bytes, int word)
{
    if (bytes.size() < (size_t)(word + 1) * 4) return 0xFFFFFFFFu;
    const uint8_t* p = bytes.data() + word * 4;
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// A fresh game folder with the var folders of the player tables.
class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mpDir = new TempDirScope("records");
        mkdir("var", 0755);
        mkdir("var/toserver", 0755);
        mkdir("var/toserver/players", 0755);
        mkdir("var/fromserver", 0755);
        mkdir("var/fromserver/common", 0755);
    }
    void TearDown() override { delete mpDir; }
    TempDirScope* mpDir = nullptr;
};

}  // namespace records_test
