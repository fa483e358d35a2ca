/*
 * Holds the one socket and the one link of the process and forwards the free functions to that
 * link. The link is given ProgramSettings as a function, not a settings value, so a provider
 * installed after the link was built is used the next time that function is called.
 */
#include "player/algolink/core/algorithm_link.h"

#include <memory>
#include <mutex>

// Never destroyed, like the program's link below: shut-down stops them, and at exit the log they write to is
// gone already.
CSocketComm& g_RovivSocket = *new CSocketComm;

namespace zv::algolink {
namespace {

std::mutex g_providerLock;
TestServerSettingsProvider g_provider;

TestServerSettings ProgramSettings() {
    TestServerSettingsProvider provider;
    {
        // Only the copy is made under the lock. The provider runs after its release, so it may be
        // slow, or call SetTestServerSettingsProvider itself, without a deadlock.
        std::lock_guard<std::mutex> guard(g_providerLock);
        provider = g_provider;
    }
    return provider ? provider() : TestServerSettings{};
}

}  // namespace

void SetTestServerSettingsProvider(TestServerSettingsProvider provider) {
    std::lock_guard<std::mutex> guard(g_providerLock);
    g_provider = std::move(provider);
}

CTestServerLink& ProgramTestServerLink() {
    // The first call builds the link, even if that call comes from StopTestServerLink.
    static CTestServerLink& link = *new CTestServerLink(g_RovivSocket, ProgramSettings);
    return link;
}

void StopTestServerLink() {
    ProgramTestServerLink().Stop();
}

}  // namespace zv::algolink

void SendConnectToservice(int32_t flag) {
    zv::algolink::ProgramTestServerLink().SendConnectToservice(flag);
}

void RecordPlayEndTime(zv::algolink::PlayedFileMap& window, const PlayedJob& job) {
    RecordPlayEndTime(zv::algolink::ProgramTestServerLink(), window, job);
}

bool WriteFilePlayedInfo(const zv::algolink::PlayedFileMap& window) {
    return WriteFilePlayedInfo(zv::algolink::ProgramTestServerLink(), window);
}

int32_t SendFilePlayedInfo(const FileOrderInfo& info) {
    return SendFilePlayedInfo(zv::algolink::ProgramTestServerLink(), info);
}

int32_t SendGpsSimuSpeed(std::span<const std::byte> attachRecord) {
    return SendGpsSimuSpeed(zv::algolink::ProgramTestServerLink(), attachRecord);
}
