// The cabinet serial: a machine without the first IDE disk keeps the text as
// it was; a disk that gives no identity gives an empty serial; the remote
// folder name never comes from an empty or path-unsafe serial.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "devices/cabinet_serial.h"
#include "tests/support/temp_dir.h"

TEST(CabinetSerial, NoDiskLeavesTheTextAndADiskWithoutIdentityGivesEmpty)
{
    TempDirScope dir("serial");
    setenv("GAME_SYSROOT", dir.path().c_str(), 1);
    char serial[CABINET_SERIAL_TEXT_SIZE] = "untouched";
    cabinet_serial_read(serial, sizeof serial);
    EXPECT_STREQ(serial, "untouched");
    // A plain file in the disk's place: the identity request fails.
    ASSERT_EQ(system("mkdir -p dev && : > dev/hda"), 0);
    cabinet_serial_read(serial, sizeof serial);
    EXPECT_STREQ(serial, "");
    EXPECT_STREQ(cabinet_serial_get(), "");
    unsetenv("GAME_SYSROOT");
}

TEST(CabinetSerial, OnlyASafeNonEmptySerialNamesARemoteFolder)
{
    struct Case {
        const char* mpSerial;
        bool mbSafe;
        const char* mpName;
    };
    const Case cases[] = {
        {"    WD-WMAM9ABC1234", true, "WD-WMAM9ABC1234"},
        {"S1 2.3_X   ", true, "S1 2.3_X"},
        {"", false, ""},
        {"                    ", false, ""},
        {"../../etc", false, ""},
        {"AB/CD", false, ""},
        {"..", false, ""},
        {".", false, ""},
        {"A\nB", false, ""},
        {"A;rm -rf", false, ""},
        {"\xc3\xa9t\xc3\xa9", false, ""},
    };
    for (const Case& c : cases) {
        char name[CABINET_SERIAL_TEXT_SIZE] = "x";
        EXPECT_EQ(cabinet_serial_folder_name(c.mpSerial, name, sizeof name), c.mbSafe) << c.mpSerial;
        EXPECT_STREQ(name, c.mpName) << c.mpSerial;
    }
    char name[4];
    EXPECT_FALSE(cabinet_serial_folder_name(nullptr, name, sizeof name));
}
