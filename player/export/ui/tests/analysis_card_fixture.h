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
        if (!withContainers) continue;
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
        std::ofstream(root / RecordingName(fileNumber, upperCaseNames), std::ios::binary)
            .write(reinterpret_cast<const char*>(built.bytes.data()),
                   static_cast<std::streamsize>(built.bytes.size()));
    }
    const std::vector<uint8_t> bytes = index.Bytes();
    zvtest::WriteBytes((root / (upperCaseNames ? "INDEX00.BIN" : "index00.bin")).string(), bytes);
    zvtest::WriteBytes((root / (upperCaseNames ? "INDEX01.BIN" : "index01.bin")).string(), bytes);
}

}  // namespace zv::analysis::test
