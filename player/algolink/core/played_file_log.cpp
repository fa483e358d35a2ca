/*
 * Records the files a play window has played, writes them out as a CSV file, and sends reports to
 * the test server. RecordPlayStartTime creates an entry, RecordPlayEndTime finds it again by play
 * id and completes it, and WriteFilePlayedInfo writes the whole map. Both kinds of report build a
 * text and pass it to SendReport. The map has no lock of its own; g_playedFileLogLock covers only
 * the file operations.
 */
#include "player/algolink/core/played_file_log.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

#include "player/algolink/core/alg_message.h"
#include "player/algolink/core/handle_job.h"
#include "player/base/core/code_page_string.h"
#include "player/base/core/log.h"
#include "player/base/core/text_convert.h"

namespace zv::algolink {
namespace {

constexpr size_t kSpeedReportBytes = 99;
constexpr size_t kAttachSpeedOffset = 13;

// Every window's list is deleted and written under this one lock.
std::mutex g_playedFileLogLock;

std::tm LocalTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return local;
}

// The job runs on the calling thread, which therefore waits for the write. If RegisteredConnection
// gives 0, the job keeps connection 0 and returns -1 without sending.
int32_t SendReport(CTestServerLink& link, uint32_t type, const std::string& text) {
    HandleJob1 job(link.Socket(), link.Timing().writeTimeout);
    SetJobParam(job, link.RegisteredConnection(), static_cast<int32_t>(type), text.c_str());
    return job.execute();
}

}  // namespace

void PlayedFileMap::Add(FileOrderInfo info) {
    const int playId = info.filePlayId;
    // The second half of the key is 0 for every play id but 0. Play id 5 added twice gives (5, 0)
    // both times and try_emplace keeps the first record; two jobs with play id 0 get (0, 1) and
    // (0, 2).
    entries_.try_emplace({playId, playId == 0 ? ++added_ : 0}, std::move(info));
}

FileOrderInfo* PlayedFileMap::Current(int playId) {
    // Finds the first key beyond this play id and steps back one. With the keys (0, 1), (0, 2) and
    // (5, 0), play id 0 steps back from (5, 0) to (0, 2), the newest. Play id 3 lands on (0, 2) as
    // well, which is why the id is compared before the record is returned.
    const auto end = entries_.upper_bound({playId, UINT64_MAX});
    if (end == entries_.begin()) return nullptr;
    const auto last = std::prev(end);
    return last->first.first == playId ? &last->second : nullptr;
}

std::string PlayTimeText(std::time_t when) {
    const std::tm local = LocalTime(when);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d;", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::string PlayedFileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace zv::algolink

using zv::algolink::CTestServerLink;
using zv::algolink::PlayedFileMap;

void RecordPlayStartTime(PlayedFileMap& window, const PlayedJob& job, std::time_t now) {
    FileOrderInfo info;
    info.fileName = WStringToString(job.strFilePath);
    info.filePlayId = static_cast<int>(job.nPlayId);
    info.fileWarnType = job.nCutType;
    info.playStartText = zv::algolink::PlayTimeText(now);
    window.Add(std::move(info));
}

void RecordPlayEndTime(CTestServerLink& link, PlayedFileMap& window, const PlayedJob& job, std::time_t now) {
    FileOrderInfo* info = window.Current(static_cast<int>(job.nPlayId));
    if (info == nullptr) return;
    info->playEndText = zv::algolink::PlayTimeText(now);
    // The result is dropped: a failed report does not take the end text out of the record, so the
    // CSV file still has it.
    if (link.Settings().IsConfigured()) SendFilePlayedInfo(link, *info);
}

bool WriteFilePlayedInfo(const CTestServerLink& link, const PlayedFileMap& window, std::time_t now) {
    if (window.Empty()) return true;
    try {
        const std::string folder = WStringToString(link.Settings().saveFilePath);
        if (folder.empty()) {
            LogInfoA(ZV_LOG_LOCATION("WriteFilePlayedInfo"),
                     "no SaveFilePath, the played-file list is not written");
            return false;
        }
        const std::tm local = zv::algolink::LocalTime(now);
        char name[64];
        std::snprintf(name, sizeof name, "FilePlayedInfo%04d%02d%02d%02d%02d%02d.csv", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        const std::filesystem::path path = std::filesystem::path(folder) / name;

        std::string content;
        window.ForEach([&content](const FileOrderInfo& info) {
            // The file "/v/a.mp4" with warn type 3 gives "a.mp4,3,<start>;,<end>;,". The
            // semicolons are part of PlayTimeText's result, and the line ends in a comma.
            const std::string line = zv::algolink::PlayedFileName(info.fileName) + "," +
                                     std::to_string(info.fileWarnType) + "," + info.playStartText + "," +
                                     info.playEndText + ",";
            content += zv::WideToCodePage936(StringToWString(line));
            content += "\r\n";
        });

        // The name is only as fine as a second, so two windows can arrive at the same path; the
        // lock keeps their removing and writing apart. The content is complete by now, so no
        // conversion happens while others wait.
        std::lock_guard<std::mutex> guard(zv::algolink::g_playedFileLogLock);
        std::error_code error;
        // The error codes are not looked at: an existing folder or a missing old file is normal,
        // and a folder that could not be made shows when the file fails to open. Only the last
        // level of the path is created.
        std::filesystem::create_directory(folder, error);
        std::filesystem::remove(path, error);
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(content.data(), static_cast<std::streamsize>(content.size()));
        // Closing flushes the buffered bytes, so a write error such as a full disk may appear only
        // now. The stream has to be tested after this, not before.
        file.close();
        if (!file) {
            LogInfoA(ZV_LOG_LOCATION("WriteFilePlayedInfo"), "cannot write %s", path.c_str());
            return false;
        }
        return true;
    } catch (...) {
        LogInfoA(ZV_LOG_LOCATION("WriteFilePlayedInfo"), "WriteFilePlayedInfo Exception");
        return false;
    }
}

int32_t SendFilePlayedInfo(CTestServerLink& link, const FileOrderInfo& info) {
    try {
        const std::string text =
            WStringToString(link.Settings().deviceId) + "," + zv::algolink::PlayedFileName(info.fileName) +
            "," + std::to_string(info.fileWarnType) + "," + info.playStartText + "," + info.playEndText;
        return zv::algolink::SendReport(link, zv::algolink::kAlgFilePlayed, text);
    } catch (...) {
        LogInfoA(ZV_LOG_LOCATION("SendFilePlayedInfo"), "SendFilePlayedInfo Exception");
        return -1;
    }
}

int32_t SendGpsSimuSpeed(CTestServerLink& link, std::span<const std::byte> attachRecord) {
    try {
        // The speed ends at byte 13 + 2 = 15, so a record of 14 bytes is refused and one of 15 is
        // enough.
        if (attachRecord.size() < zv::algolink::kAttachSpeedOffset + sizeof(int16_t)) return -1;
        int16_t speed;
        // Copied bytewise because offset 13 need not be aligned for an int16_t. The value is taken
        // in the machine's own byte order.
        std::memcpy(&speed, attachRecord.data() + zv::algolink::kAttachSpeedOffset, sizeof speed);
        std::string text =
            "$GPSSIMUSPEED," + std::to_string(speed) + ";" + WStringToString(link.Settings().deviceId);
        // The fixed part takes 14 bytes. With speed 60 and the semicolon that makes 17, which
        // leaves 82 of the 99 for the device id.
        zv::CutUtf8(text, zv::algolink::kSpeedReportBytes);
        return zv::algolink::SendReport(link, zv::algolink::kAlgGpsSimuSpeed, text);
    } catch (...) {
        LogInfoA(ZV_LOG_LOCATION("SendGpsSimuSpeed"), "SendGpsSimuSpeed Exception");
        return -1;
    }
}
