/*
 * Checks how MakeStorageDisplay turns a disk's total, free space and drive type into a size text,
 * a used percentage and a language key. It also checks that the decimal point does not follow the
 * C locale.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "player/search/core/storage_display.h"

namespace {

TEST(StorageDisplay, SizeTextProgressAndDriveKey) {
    // The percentage is cut, not rounded: 7 GB is 7168 MB, so 1023 MB free leaves 6145 used, or
    // 85.7 %, shown as 85. From 1024 MB on, the free space is written in G. A total of 0 gives 0
    // %.
    const struct {
        int totalGB;
        int freeMB;
        const wchar_t* text;
        int progress;
    } cases[] = {
        {7, 2048, L"2.0G/7G", 71}, {7, 1023, L"1023M/7G", 85},
        {0, 0, L"0M/0G", 0},       {1, 4096, L"4.0G/1G", 0},  // more free than total: the bar stays at 0
        {2, 0, L"0M/2G", 100},     {7, 1536, L"1.5G/7G", 78},
    };
    for (const auto& c : cases) {
        int total = c.totalGB;
        const StorageDisplay display = MakeStorageDisplay(total, c.freeMB, 2);
        EXPECT_EQ(display.sizeText, c.text);
        EXPECT_EQ(display.progress, c.progress) << c.totalGB << " " << c.freeMB;
        // The call turns its first argument into MB in place, 7 into 7168, so each case works on a
        // copy.
        EXPECT_EQ(total, c.totalGB * 1024);
    }
    // Indexed by drive type; type 5 has no key, and 7 gives the error key as 0 does.
    const wchar_t* keys[] = {L"Storage_Error", L"Storage_HD", L"Storage_SD", L"Storage_HD",
                             L"Storage_HD",    nullptr,       L"Storage_HD", L"Storage_Error"};
    for (int type = 0; type < 8; ++type) {
        int total = 1;
        const wchar_t* key = MakeStorageDisplay(total, 0, type).typeKey;
        if (!keys[type]) {
            EXPECT_EQ(key, nullptr);
        } else {
            ASSERT_NE(key, nullptr) << type;
            EXPECT_STREQ(key, keys[type]);
        }
    }
}

TEST(StorageDisplay, WritesAPointUnderACommaLocale) {
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    int total = 7;
    EXPECT_EQ(MakeStorageDisplay(total, 2048, 2).sizeText, L"2.0G/7G");
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_ALL, "C");
}

}  // namespace
