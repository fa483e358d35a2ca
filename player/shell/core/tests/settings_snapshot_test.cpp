// Worker threads read the settings while the UI thread changes them: each read sees one whole version.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "player/shell/core/system_config.h"
#include "player/shell/core/test_server_settings.h"

namespace {

// The writer gives two texts the same value and two numbers the same value in each round, so a
// reader that finds a pair unequal has seen a mixture of two versions.
TEST(SettingsSnapshot, ReadersNeverSeeHalfAChange) {
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<long> reads{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (!done.load()) {
                // Both comparisons use this one pointer; a second call could return a newer
                // version.
                const auto info = zv::CurrentSystemInfo();
                // Address, device id and port change together.
                if (info->strTestAlgServIP != info->strTestAlgDevID ||
                    info->nTestAlgPort != info->nVideoKeyLen)
                    ++torn;
                IsTestServerConfigured();
                ++reads;
            }
        });
    }
    // Goes on until there are 2000 rounds and 2000 reads, so readers that start late still overlap
    // with the writer.
    for (int round = 0; round < 2000 || reads.load() < 2000; ++round) {
        const std::wstring value = round % 2 ? std::wstring(300, L'a') : L"b";
        g_SysTemInfo.strTestAlgServIP = value;
        g_SysTemInfo.strTestAlgDevID = value;
        g_SysTemInfo.nTestAlgPort = round;
        g_SysTemInfo.nVideoKeyLen = round;
        zv::PublishSystemInfo();
    }
    done = true;
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(reads.load(), 0);
    // The record is shared by the whole process, so the defaults go back for later tests.
    g_SysTemInfo = SystemConfigInfo();
    zv::PublishSystemInfo();
}

}  // namespace
