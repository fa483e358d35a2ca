#pragma once
// The program's one link to the algorithm test server. g_RovivSocket is built with the program and touches
// nothing until the link starts; the link reads the settings through the provider that start-up installs.
// Start-up installs the provider, the driving-record page starts the link, the play windows and the page
// make the reports below, and shut-down stops the link before the program's static objects are destroyed.

#include <cstddef>
#include <cstdint>
#include <span>

#include "player/algolink/core/played_file_log.h"
#include "player/algolink/core/socket_comm.h"
#include "player/algolink/core/test_server_link.h"
#include "player/algolink/core/test_server_settings.h"

extern CSocketComm& g_RovivSocket;

namespace zv::algolink {

// Installs the reader of the program's settings; until then the link sees no test server and no save folder.
void SetTestServerSettingsProvider(TestServerSettingsProvider provider);
// The program's link, over g_RovivSocket.
CTestServerLink& ProgramTestServerLink();
// Shut-down: ends the link thread and the connection, and waits for both.
void StopTestServerLink();

}  // namespace zv::algolink

// The page's start (the local-file option, with the test server configured): returns at once.
void SendConnectToservice(int32_t flag);
// The play windows' calls, on the program's link (played_file_log.h).
void RecordPlayEndTime(zv::algolink::PlayedFileMap& window, const PlayedJob& job);
bool WriteFilePlayedInfo(const zv::algolink::PlayedFileMap& window);
int32_t SendFilePlayedInfo(const FileOrderInfo& info);
// The page's speed report, with the attach record's bytes: std::as_bytes(std::span(&record, 1)).
int32_t SendGpsSimuSpeed(std::span<const std::byte> attachRecord);
