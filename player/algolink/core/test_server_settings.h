#pragma once
// What the link takes from the program's settings: the algorithm test server's address, port and device id
// (TESTALGSERVIP, TESTALGPORT, TESTALGDEVID) and the folder of the played-file log (SaveFilePath). The
// program hands them over as a snapshot, read again wherever the link needs them.

#include <functional>
#include <string>

namespace zv::algolink {

struct TestServerSettings {
    std::wstring serverAddress;
    int port = 0;
    std::wstring deviceId;
    std::wstring saveFilePath;

    // Address and device id set and a port of at least 1: the link connects and reports.
    bool IsConfigured() const { return !serverAddress.empty() && port >= 1 && !deviceId.empty(); }
    // Any of the three set: the play windows keep the played-file log.
    bool HasAny() const { return !serverAddress.empty() || port > 0 || !deviceId.empty(); }
};

using TestServerSettingsProvider = std::function<TestServerSettings()>;

}  // namespace zv::algolink
