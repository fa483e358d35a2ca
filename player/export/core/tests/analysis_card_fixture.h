#pragma once
// Recorder cards for the analysis page's tests and benchmark: index files written by the index fixture and,
// for each recording, a container written by the container fixture.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "filelib/tests/fixture_maker/krd_fixture.h"
#include "searchlib/tests/index_fixture.h"

namespace zv::analysis::test {

struct CardRecording {
    uint8_t channel = 1;
    uint32_t start = 0;
    uint32_t end = 0;
    uint32_t bytes = 1000;  // the size the index gives
    uint8_t nchn = 0;       // the container's channel byte
};

inline std::string RecordingName(uint32_t fileNumber, bool upperCase) {
    char name[16];
    std::snprintf(name, sizeof name, upperCase ? "YOM%05u.KRD" : "yom%05u.krd", fileNumber);
    return name;
}

// A container of the recording's times and channel byte, with two segments: 61,234 to 125,007 ms and 125,040
// to 6,012,345 ms.
inline void WriteRecordingContainer(const std::filesystem::path& file, const CardRecording& recording) {
    krdfix::Spec spec;
    spec.nchn = recording.nchn;
    spec.start_time = recording.start;
    spec.end_time = recording.end;
    spec.segments.resize(2);
    for (size_t s = 0; s < 2; ++s) {
        krdfix::Record video;
        video.kind = krdfix::kVideo;
        video.bkey = 1;
        video.time = s == 0 ? 61234 : 125040;
        video.pts = video.time;
        video.data.assign(64, 0x11);
        krdfix::Record last = video;
        last.bkey = 0;
        last.time = s == 0 ? 125007 : 6012345;
        spec.segments[s].records = {video, last};
    }
    const krdfix::Built built = krdfix::Build(spec, 0);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(built.bytes.data()),
               static_cast<std::streamsize>(built.bytes.size()));
}

// Writes the card's two index files, its data folder and, unless withContainers is false, a container of two
// segments per recording; file numbers count from 0 in the order given.
inline void WriteCard(const std::filesystem::path& root, const std::vector<CardRecording>& recordings,
                      bool upperCaseNames = false, bool withContainers = true) {
    std::filesystem::create_directories(root / (upperCaseNames ? "ZIVAZAD" : "zivazad"));
    zvtest::IndexImage index;
    for (const CardRecording& recording : recordings) {
        zvtest::SegmentRow row;
        row.start = recording.start;
        row.end = recording.end;
        row.data_start = 0;
        row.data_end = recording.bytes;
        const uint32_t fileNumber = index.AddFile(recording.channel, {row});
        if (withContainers)
            WriteRecordingContainer(root / RecordingName(fileNumber, upperCaseNames), recording);
    }
    const std::vector<uint8_t> bytes = index.Bytes();
    zvtest::WriteBytes((root / (upperCaseNames ? "INDEX00.BIN" : "index00.bin")).string(), bytes);
    zvtest::WriteBytes((root / (upperCaseNames ? "INDEX01.BIN" : "index01.bin")).string(), bytes);
}

// A card of count recordings of a minute each from 2024-10-23 08:00:00 on, 250 to a file (a file's block
// holds 256), without containers. Returns the number of files.
inline uint32_t WriteLargeCard(const std::filesystem::path& root, int count) {
    std::filesystem::create_directories(root / "zivazad");
    constexpr int kPerFile = 250;
    constexpr uint32_t kFirst = 1729670400;
    zvtest::IndexImage index;
    for (int first = 0; first < count; first += kPerFile) {
        std::vector<zvtest::SegmentRow> rows;
        for (int i = first; i < count && i < first + kPerFile; ++i) {
            zvtest::SegmentRow row;
            row.start = kFirst + 60 * static_cast<uint32_t>(i);
            row.end = row.start + 59;
            row.data_start = 0;
            row.data_end = static_cast<uint32_t>(1 + i % 4000) << 20;
            rows.push_back(row);
        }
        index.AddFile(static_cast<uint8_t>(1 + (first / kPerFile) % 4), std::move(rows));
    }
    const std::vector<uint8_t> bytes = index.Bytes();
    zvtest::WriteBytes((root / "index00.bin").string(), bytes);
    zvtest::WriteBytes((root / "index01.bin").string(), bytes);
    return index.file_count;
}

}  // namespace zv::analysis::test
