/*
 * Turns attach records into comma-separated rows and spreads them over as many staged files as the
 * size limit calls for. WriteLogCsvFile opens a file when a row needs one, so a table without rows
 * creates none, and at most one file is open at a time. A lost write or close sets failed_ for
 * good. Finish has to come last: it closes the open file and commits the whole list, or commits
 * nothing once failed_ is set.
 */
#include "player/export/core/gps_table.h"

#include <charconv>
#include <cstdlib>

#include "player/base/core/gps_correction.h"
#include "player/base/core/language_text.h"
#include "player/base/core/log.h"
#include "player/base/core/record_time.h"
#include "player/base/core/text_convert.h"

namespace zv::cut {
namespace {

// Six decimals whatever the locale.
std::string Fixed6(double value) {
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    return error == std::errc() ? std::string(text, end) : std::string("0.000000");
}

}  // namespace

double GpsDegrees(int32_t raw) {
    // Division and remainder both truncate toward zero, so a negative coordinate keeps one sign in
    // both parts: 22543210 gives 22 + 54.321 / 60 = 22.90535, and -22543210 gives -22.90535.
    return raw / 1000000 + (raw % 1000000) / 10000.0 / 60.0;
}

std::string GpsTableHeader() {
    static const wchar_t* const kColumns[] = {
        L"Record_Label_Chn",    L"ExportGps_GpsTime", L"ExportGps_Status", L"ExportGps_Latitude",
        L"ExportGps_Longitude", L"ExportGps_Speed",   L"ExportGps_Height", L"ExportGps_Course"};
    std::wstring header;
    for (const wchar_t* key : kColumns) {
        if (!header.empty()) header += L",";
        header += GetLangString(key);
    }
    return WStringToString(header) + "\r\n";
}

std::string GpsTableRow(const StMediaAttachInfo_t& record, int channel, bool convert) {
    double lat = GpsDegrees(record.lat);
    double lon = GpsDegrees(record.lon);
    if (convert) CorrectGpsByTable(lon, lat, lon, lat);
    SYSTEMTIME time;
    TimeToSystemTime(record.time, time);
    char head[96];
    std::snprintf(head, sizeof head, "%d,%04d-%02d-%02d %02d:%02d:%02d,%d,", channel, time.wYear, time.wMonth,
                  time.wDay, time.wHour, time.wMinute, time.wSecond, int{record.status});
    char tail[64];
    std::snprintf(tail, sizeof tail, ",%d km/h,%d,%d\r\n", int{record.speed}, int{record.height},
                  int{record.azimuth});
    return head + Fixed6(lat) + "," + Fixed6(lon) + tail;
}

GpsTable::~GpsTable() {
    // Reached with an open file when the job ended before Finish. The handle is closed here,
    // before the members and their StagedOutput objects are destroyed.
    if (current_) std::fclose(current_);
}

bool GpsTable::OpenNext() {
    std::wstring path = path_;
    if (!files_.empty()) {
        const size_t dot = path.rfind(L'.');
        // The list holds the files opened so far, so with one in it "a.gps" becomes "a_2.gps".
        const std::wstring number = L"_" + std::to_wstring(files_.size() + 1);
        path = dot == std::wstring::npos ? path + number : path.substr(0, dot) + number + path.substr(dot);
    }
    auto output = std::make_unique<StagedOutput>(path);
    current_ = std::fopen(output->PartPathUtf8().c_str(), "wb");
    if (!current_) {
        LogWarnA(ZV_LOG_LOCATION("CPlayVideoWnd::WriteLogCsvFile"), "SavePath %ls Fail\n", path.c_str());
        return false;
    }
    files_.push_back(std::move(output));
    const std::string header = GpsTableHeader();
    size_ = std::fwrite(header.data(), 1, header.size(), current_);
    if (size_ != header.size()) failed_ = true;
    return true;
}

bool GpsTable::CloseCurrent() {
    if (!current_) return true;
    // Buffered bytes may reach the disk only in fclose, so its result counts as a write result.
    const bool closed = std::fclose(current_) == 0;
    current_ = nullptr;
    if (!closed) failed_ = true;
    return closed;
}

int GpsTable::WriteLogCsvFile(const StMediaAttachInfo_t& record, int channel, bool convert) {
    // The size is tested before the row is added, so a file may pass the limit by its last row but
    // no row is split.
    if (current_ && size_ > limit_ && !CloseCurrent()) return -1;
    if (!current_ && !OpenNext()) return -1;
    const std::string row = GpsTableRow(record, channel, convert);
    const size_t written = std::fwrite(row.data(), 1, row.size(), current_);
    size_ += written;
    if (written != row.size()) {
        failed_ = true;
        return -1;
    }
    return 0;
}

bool GpsTable::Finish() {
    if (!CloseCurrent() || failed_) return false;
    for (const std::unique_ptr<StagedOutput>& file : files_) {
        if (!file->Commit()) return false;
    }
    return true;
}

}  // namespace zv::cut
