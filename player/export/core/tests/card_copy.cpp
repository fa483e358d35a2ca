/*
 * Writes a small recorder card for the cutting tests and tells from an output file which recorder
 * times its pictures show. Recordings are slices of one prepared card stream, grouped by channel
 * into one file each, with the index rows built alongside from the same offsets. PictureTimes goes
 * the other way: it looks up the checksum of each decoded picture in a table made from the whole
 * stream. Both directions count from CardStreamStart and kPictureMs, so the two must agree with
 * the stream.
 */
#include "player/export/core/tests/card_copy.h"

#include <gtest/gtest.h>

#include <fstream>

#include "filelib/tests/fixture_maker/krd_fixture.h"
#include "player/export/core/tests/cut_test_support.h"
#include "player/play/core/tests/play_test_support.h"
#include "player/search/core/tests/search_test_support.h"
#include "searchlib/tests/index_fixture.h"

namespace cuttest {
namespace {

// Must divide both lengths below, since the loop tests for a segment or attach record only at
// picture times.
constexpr uint32_t kPictureMs = 500;
constexpr uint32_t kAttachMs = 2000;
constexpr uint32_t kSegmentMs = 60000;  // well inside the tables' rooms

const playtest::Stream& CardStream() {
    // Loaded on first use and then shared by the recordings.
    static const playtest::Stream stream = playtest::LoadStream("card");
    return stream;
}

// The recording's container: its pictures from the stream's picture of its start on, in segments of a
// minute.
krdfix::Spec RecordingSpec(const CardRecording& recording) {
    const playtest::Stream& stream = CardStream();
    krdfix::Spec spec;
    spec.start_time = recording.start;
    spec.width = 160;
    spec.height = 120;
    spec.frame_rate = 2.0f;
    spec.nchn = static_cast<uint8_t>(recording.channel - 1);
    // A recording 5 s into the stream starts at picture 5 * 1000 / 500 = 10. The start must not
    // lie before the stream's, as the unsigned difference would wrap.
    const size_t first = (recording.start - CardStreamStart()) * 1000 / kPictureMs;
    for (uint32_t t = 0; t < recording.seconds * 1000; t += kPictureMs) {
        // True at t = 0, so a segment exists before back() is called. A recording of 90 s gets
        // segments at 0 and 60000 ms.
        if (t % kSegmentMs == 0) spec.segments.emplace_back();
        std::vector<krdfix::Record>& records = spec.segments.back().records;
        const size_t index = first + t / kPictureMs;
        EXPECT_LT(index, stream.packets.size()) << "the card stream is too short";
        // The expectation above only reports; this keeps the next line from reading past the
        // stream.
        if (index >= stream.packets.size()) break;
        records.push_back(playtest::VideoRecordOf(stream, index, recording.start, t));
        if (t % kAttachMs == 0) {
            krdfix::Record attach;
            attach.kind = krdfix::kAttach;
            attach.time = t;
            attach.data.assign(219, 0);
            // The record's own time counts in milliseconds from the recording's start, while this
            // one is the recorder's clock in whole seconds.
            krdfix::PutU32(attach.data, 0, recording.start + t / 1000);
            attach.data[4] = 1;
            records.push_back(std::move(attach));
        }
    }
    return spec;
}

}  // namespace

uint32_t CardStreamStart() {
    return zv::search::test::Seconds(2024, 2, 29, 7, 18);
}

void WriteCardCopy(const std::filesystem::path& root, const std::vector<CardRecording>& recordings,
                   const std::string& car) {
    // Creates root as well, which the files written below need.
    std::filesystem::create_directories(root / "zivazad");
    // Sorted by channel, so files are added to the index in channel order whatever the order of
    // the list. Within a channel the list's order stays.
    std::map<uint8_t, std::vector<CardRecording>> byChannel;
    for (const CardRecording& recording : recordings) byChannel[recording.channel].push_back(recording);
    zvtest::IndexImage index;
    for (const auto& [channel, list] : byChannel) {
        std::vector<uint8_t> file;
        std::vector<zvtest::SegmentRow> rows;
        for (const CardRecording& recording : list) {
            // The container is told where in the file it will begin, so it must be built before
            // its bytes are appended.
            const krdfix::Built built = krdfix::Build(RecordingSpec(recording), file.size());
            zvtest::SegmentRow row;
            row.start = recording.start;
            row.end = recording.start + recording.seconds;
            row.data_start = static_cast<uint32_t>(file.size());
            // One past the last byte, which is also where the next recording of the channel
            // starts.
            row.data_end = static_cast<uint32_t>(file.size() + built.bytes.size());
            row.car_num = car;
            rows.push_back(row);
            file.insert(file.end(), built.bytes.begin(), built.bytes.end());
        }
        char name[16];
        // The number comes from the index, so the file's name and its index entry cannot drift
        // apart.
        std::snprintf(name, sizeof name, "yom%05u.krd", index.AddFile(channel, rows));
        std::ofstream(root / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    // Taken after the last AddFile, so both index files list every channel.
    const std::vector<uint8_t> bytes = index.Bytes();
    zvtest::WriteBytes((root / "index00.bin").string(), bytes);
    zvtest::WriteBytes((root / "index01.bin").string(), bytes);
}

std::vector<int64_t> PictureTimes(const std::filesystem::path& file) {
    // Decoding the whole stream is done once, on the first call. ZV_BUILD_DIR must be set and hold
    // the card stream.
    static const std::map<std::string, int64_t> timeOfSum = [] {
        std::map<std::string, int64_t> times;
        const std::string stream = std::string(std::getenv("ZV_BUILD_DIR")) + "/fixtures/play/card.card";
        const std::vector<std::string> sums = PictureSums("'" + stream + "'");
        for (size_t i = 0; i < sums.size(); ++i)
            times.emplace(sums[i], int64_t{CardStreamStart()} * 1000 + static_cast<int64_t>(i * kPictureMs));
        return times;
    }();
    std::vector<int64_t> times;
    for (const std::string& sum : PictureSums("'" + file.string() + "'")) {
        const auto found = timeOfSum.find(sum);
        times.push_back(found == timeOfSum.end() ? -1 : found->second);
    }
    return times;
}

}  // namespace cuttest
