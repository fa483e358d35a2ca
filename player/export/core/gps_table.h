#pragma once
// The GPS table of a cut: comma-separated text, a header line of the current language's column names and one
// row per attach record (channel, time, status, latitude, longitude, speed, height, course). A table that
// grows past its limit goes on in "<name>_2.gps", "<name>_3.gps", ..., each with its header.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "player/export/core/staged_output.h"
#include "player/play/core/media_attach_info.h"

namespace zv::cut {

inline constexpr uint64_t kGpsTableLimit = 104857599;

// Degrees of a stored coordinate: degrees x 1,000,000 plus minutes x 10,000.
double GpsDegrees(int32_t raw);
// The header line (UTF-8, "\r\n").
std::string GpsTableHeader();
// One row; convert: the position corrected by the GPS table first.
std::string GpsTableRow(const StMediaAttachInfo_t& record, int channel, bool convert);

class GpsTable {
public:
    explicit GpsTable(std::wstring path, uint64_t limit = kGpsTableLimit)
        : path_(std::move(path)), limit_(limit) {}
    ~GpsTable();
    GpsTable(const GpsTable&) = delete;
    GpsTable& operator=(const GpsTable&) = delete;

    // Writes one row, opening the table (or its next file) with its header first; 0, or -1 when the file
    // cannot be created or written.
    int WriteLogCsvFile(const StMediaAttachInfo_t& record, int channel, bool convert);
    bool Empty() const { return files_.empty(); }
    // Completes every file under its final name; false when one cannot be completed.
    bool Finish();

private:
    bool OpenNext();
    bool CloseCurrent();

    std::wstring path_;
    uint64_t limit_;
    std::vector<std::unique_ptr<StagedOutput>> files_;
    std::FILE* current_ = nullptr;
    uint64_t size_ = 0;
    bool failed_ = false;
};

}  // namespace zv::cut
