// Folder and single-file play: the jobs the grid hands to one play window for a folder or a chosen file.
#include "player/play/core/folder_play.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <system_error>
#include <vector>

#include "filelib/include/zv_file_lib.h"
#include "player/base/core/code_page_string.h"
#include "player/base/core/log.h"
#include "player/base/core/outside_file.h"
#include "player/base/core/string_split.h"
#include "player/base/core/text_convert.h"
#include "player/play/core/play_grid_core.h"
#include "player/play/core/play_window_worker.h"

// Paths are UTF-8 bytes on this platform: they are made and read as narrow text, never through the wide
// conversions of std::filesystem, which follow the C locale.
namespace {

constexpr char kUnknownDevice[] = "Unknow";
constexpr size_t kMaxPlayOrderBytes = 16 << 20;

// Fills what both kinds of job share; the play id and the record details are left to the callers.
PlayJobInfo FileJob(std::wstring path, uint32_t type) {
    PlayJobInfo job;
    job.nJobType = type;
    job.strFilePath = std::move(path);
    job.strDeviceName = StringToWString(kUnknownDevice);
    return job;
}

}  // namespace

namespace zv::play {

int GetDirectoryFillesPlayOrder(std::wstring folder, FileOrderMap* out) {
    out->clear();
    const std::filesystem::path file = std::filesystem::path(WStringToString(folder)) / kFilePlayOrderName;
    // A list in a played folder is outside data: a pipe or a device under its name is never waited on.
    const std::optional<std::string> text = ReadRegularFile(file.string(), kMaxPlayOrderBytes);
    // errno has to be tested right after the read, before another call can change it; it separates
    // a missing list from one that could not be read.
    if (!text && errno == ENOENT) {
        LogInfoA(ZV_LOG_LOCATION("CPlayWndDlg::GetDirectoryFillesPlayOrder"), "Not Exist strPath:%s",
                 file.string().c_str());
        return -1;
    }
    if (!text) {
        LogWarnA(ZV_LOG_LOCATION("CPlayWndDlg::GetDirectoryFillesPlayOrder"), "%s: not read: %s",
                 file.string().c_str(), std::strerror(errno));
        return 0;
    }
    std::istringstream input(*text);
    std::string line;
    int playId = 0;
    while (std::getline(input, line)) {
        // getline splits at the line feed only, so a file with CRLF endings would otherwise keep a
        // carriage return in its last field.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::wstring> fields = SplitWString(zv::CodePage936ToWide(line), L",");
        if (fields.size() < 2) continue;
        std::string name = WStringToString(fields[0]);
        if (name == kFilePlayOrderName) continue;
        FileOrderInfo info;
        info.fileName = name;
        // Counted only for accepted rows: with "a.krd,1", "b.krd" and "c.krd,3", a gets 1, b is
        // skipped and c gets 2. A repeated name takes the new number and leaves its earlier one
        // unused.
        info.filePlayId = ++playId;
        info.fileWarnType = fields[1].empty() ? 0 : WStringToInt(fields[1]);
        (*out)[std::move(name)] = std::move(info);
    }
    return 0;
}

}  // namespace zv::play

std::optional<size_t> PlayGridCore::PlayDirectoryFiles(int n, std::wstring folder) {
    SetPlayPath(folder);
    FileOrderMap order;
    // The result is not needed: a missing list and an unreadable one both leave the map empty, and
    // the folder then plays in name order.
    zv::play::GetDirectoryFillesPlayOrder(folder, &order);
    const bool ordered = !order.empty();

    std::error_code error;
    std::filesystem::directory_iterator listing(std::filesystem::path(WStringToString(folder)), error);
    // An unreadable folder gives nullopt, which callers can tell from 0, a folder that opened but
    // yielded no jobs.
    if (error) {
        LogWarnA(ZV_LOG_LOCATION("CPlayWndDlg::PlayDirectoryFiles"), "Find File Fail:%s",
                 WStringToString(folder).c_str());
        return std::nullopt;
    }
    std::vector<std::filesystem::path> files;
    for (const std::filesystem::directory_entry& entry : listing) {
        // Subfolders are passed over, not searched.
        if (entry.is_directory(error)) {
            LogInfoA(ZV_LOG_LOCATION("CPlayWndDlg::PlayDirectoryFiles"), "skip folder:%s",
                     entry.path().filename().string().c_str());
            continue;
        }
        files.push_back(entry.path());
    }
    // The directory iterator promises no order, so sorting makes the numbering repeatable. Names
    // compare as text: "10.krd" comes before "2.krd".
    std::sort(files.begin(), files.end());

    PlayJobMap jobs;
    uint32_t listed = 0;
    for (const std::filesystem::path& file : files) {
        const std::string name = file.filename().string();
        PlayJobInfo job = FileJob(StringToWString(file.string()), kPlayJobFolderFile);
        // Without a list, every collected file plays, numbered from 1 in sorted order.
        if (!ordered) {
            job.nPlayId = ++listed;
        } else if (const auto row = order.find(name); row != order.end()) {
            // The id comes from the list, not from the files found: if the second of three listed
            // files is absent, the jobs have ids 1 and 3 and the returned count is 2.
            job.nPlayId = static_cast<uint32_t>(row->second.filePlayId);
            job.nCutType = static_cast<uint8_t>(row->second.fileWarnType);
            LogInfoA(ZV_LOG_LOCATION("CPlayWndDlg::PlayDirectoryFiles"), "file:%s,playId:%d,warnType:%d",
                     name.c_str(), row->second.filePlayId, row->second.fileWarnType);
        } else {
            // With a list, a file it does not name is left out.
            continue;
        }
        jobs.emplace(job.nPlayId, std::move(job));
    }
    // n counts windows from 1 and Window from 0, so n = 1 means Window(0). The job count is
    // returned even when there is no such window.
    if (PlayWindowWorker* window = Window(n - 1)) window->SetPlayFileInfo(jobs, PLAYCONTROL_PLAY, false);
    return jobs.size();
}

void PlayGridCore::PlaySingleKrdFile(int n, std::wstring path) {
    PlayJobInfo job = FileJob(path, kPlayJobOpenFile);
    SetPlayPath(path);
    // This block only fills the timeline and the job's record details. Whatever happens here, the
    // job still goes to the window at the end; without a timeline the file's header is not read.
    if (PlayTimelineServices* timeline = timeline_) {
        if (path.find(L".krd") == std::wstring::npos) {
            timeline->ClearTimeline();
        } else if (const std::unique_ptr<FILEHANDLE, decltype(&ZV_CloseFile)> file(
                       ZV_OpenFile2(path.c_str(), 0, 0, nullptr, 0), &ZV_CloseFile);
                   !file) {
            LogWarnA(ZV_LOG_LOCATION("CPlayWndDlg::PlaySingleKrdFile"), "open fail:%s",
                     WStringToString(path).c_str());
            timeline->ClearTimeline();
        } else {
            // The unique_ptr in the condition keeps the file open through this branch and closes
            // it when the if chain is left.
            const uint32_t start = ZV_FileStartTime(file.get());
            const uint32_t end = ZV_FileEndTime(file.get());
            const int channel = ZV_FileChnIndex(file.get());
            // A start of 0 or an empty or reversed span is refused: start 1000 with end 1000
            // clears the timeline and leaves the record details unset.
            if (start != 0 && start < end) {
                RecFileInfo& record = job.recordfileinfo;
                record.source_kind = 3;
                // The record's channel is at least 1, so 0 or a negative index becomes 1, while
                // the timeline receives the index as read.
                record.chnno = static_cast<uint8_t>(channel > 0 ? channel : 1);
                record.start_time = start;
                record.endtime = end;
                zv::CopyUtf8Bounded(record.car_num, sizeof record.car_num, kUnknownDevice);
                timeline->LoadSingleFileToTimeline(path, start, end, channel);
            } else {
                LogWarnA(ZV_LOG_LOCATION("CPlayWndDlg::PlaySingleKrdFile"), "time span invalid:%u-%u", start,
                         end);
                timeline->ClearTimeline();
            }
        }
    }
    // Added as a single job, unlike folder play, which hands over its whole map through
    // SetPlayFileInfo.
    if (PlayWindowWorker* window = Window(n - 1)) window->AddPlayFileInfo(job, PLAYCONTROL_PLAY);
}
