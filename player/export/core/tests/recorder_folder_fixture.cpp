/*
 * Builds recordings from two prepared evidence streams and writes them to disk with an index that
 * points at them. WriteRecorderFolder groups the requested recordings by channel, turns each into
 * a container through RecordingSpec and appends it to its channel's file, with a running offset
 * that feeds both the container builder and the index rows. RecordingSpec finds pictures and voice
 * by the time since kEvidenceBase, so recordings covering the same moment carry the same bytes.
 * The streams load on first use and stay in memory for later calls.
 */
#include "player/export/core/tests/recorder_folder_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>

#include "player/base/core/text_convert.h"
#include "player/export/core/tests/cut_test_support.h"
#include "player/play/core/tests/play_test_support.h"
#include "searchlib/tests/index_fixture.h"

namespace cuttest {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kVoiceFrameMs = 40;
constexpr uint32_t kVoiceFrameBytes = 320;  // 40 ms of A-law at 8 kHz
constexpr uint32_t kAttachMs = 2000;
constexpr uint32_t kAttachBytes = 219;
constexpr uint32_t kSegmentMs =
    100000;  // well inside a segment's 3000 pictures, 4000 voice and 150 attach rows

std::string FixtureFolder() {
    const char* build = std::getenv("ZV_BUILD_DIR");
    return std::string(build ? build : ".") + "/fixtures/play/";
}

const playtest::Stream& Pictures() {
    static const playtest::Stream stream = playtest::LoadStream("evidence");
    return stream;
}

const std::vector<uint8_t>& Voice() {
    static const std::vector<uint8_t> voice = ReadBytes(FixtureFolder() + "evidence.alaw");
    return voice;
}

// An attach record as the recorder writes it: its second, a fix, a position moving with the time, speed,
// height and course.
std::vector<uint8_t> AttachRecord(uint32_t timeField, uint32_t step) {
    // Bytes not set below stay zero. The 16-bit fields at 13, 15 and 17 sit on odd offsets, so
    // memcpy puts them in rather than a typed pointer. Step 30, a minute in, gives speed 50 and
    // course 210.
    std::vector<uint8_t> data(kAttachBytes, 0);
    krdfix::PutU32(data, 0, timeField);
    data[4] = 1;
    krdfix::PutU32(data, 5, 22345678 + step);
    krdfix::PutU32(data, 9, 113567890 + step);
    const uint16_t speed = static_cast<uint16_t>(40 + step % 20);
    std::memcpy(data.data() + 13, &speed, 2);
    const uint16_t height = 12;
    std::memcpy(data.data() + 15, &height, 2);
    const uint16_t course = static_cast<uint16_t>(step * 7 % 360);
    std::memcpy(data.data() + 17, &course, 2);
    return data;
}

}  // namespace

uint32_t RecorderTime(int hour, int minute, int second) {
    // The bracket takes the base back to midnight of its day, so 7:13:20 comes to kEvidenceBase +
    // 20.
    return kEvidenceBase - (7 * 3600 + 13 * 60) + static_cast<uint32_t>(hour * 3600 + minute * 60 + second);
}

std::vector<FolderRecording> StandardDay() {
    auto at = [](int minute, int second) { return RecorderTime(7, minute, second); };
    return {
        {1, at(13, 0), at(13, 20), true},   {1, at(13, 20), at(13, 40), true},
        {1, at(13, 40), at(14, 0), true},   {1, at(20, 0), at(21, 0), true},
        {1, at(25, 0), at(25, 30), true},   {2, at(13, 0), at(13, 25), false},
        {2, at(13, 25), at(13, 50), false}, {2, at(13, 50), at(14, 0), false},
        {2, at(20, 0), at(21, 0), false},   {3, at(13, 0), at(13, 30), false},
        {3, at(13, 30), at(14, 0), false},  {3, at(20, 0), at(21, 0), false},
        {4, at(13, 0), at(14, 0), false},   {4, at(25, 0), at(25, 30), false},
    };
}

int PictureAt(uint64_t recorderMs) {
    // Rounds down to the picture on show: 20,750 ms after the base gives 41, as does 20,500. The
    // subtraction is unsigned, so the time must not lie before the base.
    return static_cast<int>((recorderMs - uint64_t{kEvidenceBase} * 1000) * kPicturesPerSecond / 1000);
}

uint64_t PictureTimeMs(int picture) {
    // At 2 pictures a second each step is exactly 500 ms, so PictureAt gives the same number back;
    // picture 41 is 20,500 ms after the base.
    return uint64_t{kEvidenceBase} * 1000 + static_cast<uint64_t>(picture) * 1000 / kPicturesPerSecond;
}

std::vector<std::string> SourcePictureSums(int first, int last) {
    // The whole stream is decoded once, on the first call; later calls only copy their part of the
    // list.
    static const std::vector<std::string> all = PictureSums("'" + FixtureFolder() + "evidence.evidence'");
    if (first < 0 || last >= static_cast<int>(all.size()) || first > last)
        throw std::out_of_range("pictures outside the evidence stream");
    return {all.begin() + first, all.begin() + last + 1};
}

krdfix::Spec RecordingSpec(const FolderRecording& recording, const FolderOptions& options) {
    const playtest::Stream& pictures = Pictures();
    const std::vector<uint8_t>& voice = Voice();
    krdfix::Spec spec;
    spec.start_time = recording.start;
    spec.width = 160;
    spec.height = 120;
    spec.frame_rate = kPicturesPerSecond;
    spec.compressor = "711A";
    spec.sample_size = kVoiceFrameBytes;
    spec.key = krdfix::FixtureKey();
    spec.nchn = static_cast<uint8_t>(recording.channel - 1);
    const uint32_t lengthMs = (recording.end - recording.start) * 1000;
    // Each kind in time order within a segment, a segment per stretch of the recording.
    std::map<uint32_t, krdfix::Segment> segments;
    // The time since the recording's start picks the segment: 99,500 ms goes to segment 0 and
    // 100,000 ms to segment 1. A stretch without records gets no entry.
    auto add = [&](krdfix::Record record) {
        segments[record.time / kSegmentMs].records.push_back(std::move(record));
    };
    const uint64_t startMs = uint64_t{recording.start} * 1000;
    // Runs up to and including the end, so a recording of 20 s has 41 pictures and its last one is
    // also the first of a recording joined to it. Voice and attach records stop short of the end,
    // so a join does not repeat them.
    for (uint32_t t = 0; t <= lengthMs; t += 1000 / kPicturesPerSecond) {
        const int n = PictureAt(startMs + t);
        if (n < 0 || static_cast<size_t>(n) >= pictures.packets.size())
            throw std::out_of_range("a recording outside the evidence stream");
        const playtest::Packet& packet = pictures.packets[static_cast<size_t>(n)];
        krdfix::Record video;
        video.kind = krdfix::kVideo;
        video.time = t;
        video.bkey = packet.key ? 5 : 2;
        // Unlike time, which counts from the recording's start, pts is on the recorder's clock in
        // microseconds, so the shared picture of a join has one pts in both recordings. The sum is
        // signed so that a negative shift moves it back.
        video.pts =
            static_cast<uint64_t>(static_cast<int64_t>(startMs + t) + options.pictureClockShiftMs) * 1000;
        video.data.assign(pictures.bytes.begin() + static_cast<ptrdiff_t>(packet.pos),
                          pictures.bytes.begin() + static_cast<ptrdiff_t>(packet.pos + packet.size));
        add(std::move(video));
    }
    if (recording.voice) {
        for (uint32_t t = 0; t < lengthMs; t += kVoiceFrameMs) {
            // A-law takes one byte per sample, so the sample number is also the byte offset:
            // 20,040 ms after the base is byte 160,320.
            const uint64_t at = (startMs + t - uint64_t{kEvidenceBase} * 1000) * 8;  // the sample at 8 kHz
            if (at + kVoiceFrameBytes > voice.size())
                throw std::out_of_range("voice outside the evidence stream");
            krdfix::Record sound;
            sound.kind = krdfix::kAudio;
            sound.time = t;
            sound.data.assign(voice.begin() + static_cast<ptrdiff_t>(at),
                              voice.begin() + static_cast<ptrdiff_t>(at + kVoiceFrameBytes));
            add(std::move(sound));
        }
    }
    for (uint32_t t = 0, step = 0; t < lengthMs; t += kAttachMs, ++step) {
        const int64_t second = recording.start + t / 1000 + options.attachClockShift;
        krdfix::Record attach;
        attach.kind = krdfix::kAttach;
        attach.time = t;
        // The position step counts units of 2 s from the base, so the position goes on across a
        // join: a recording beginning 20 s in starts at step 10, after steps 0 to 9 of the one
        // before.
        attach.data = AttachRecord(options.attachTimesZero ? 0 : static_cast<uint32_t>(second),
                                   (recording.start - kEvidenceBase) / 2 + step);
        add(std::move(attach));
    }
    for (auto& [index, segment] : segments) {
        // Records were added kind by kind, each in time order. The stable sort orders the kinds by
        // their values and keeps the time order within each.
        std::stable_sort(segment.records.begin(), segment.records.end(),
                         [](const krdfix::Record& a, const krdfix::Record& b) { return a.kind < b.kind; });
        spec.segments.push_back(std::move(segment));
    }
    return spec;
}

const WrittenRecording& RecorderFolder::At(int channel, uint32_t start) const {
    for (const WrittenRecording& written : recordings) {
        if (written.recording.channel == channel && written.recording.start == start) return written;
    }
    throw std::out_of_range("no such recording in the folder");
}

PlayJobInfo CutJobOf(const WrittenRecording& recording, uint8_t cutType, uint32_t start, uint32_t end,
                     const fs::path& folder) {
    PlayJobInfo job = CutJob(StringToWString(recording.file.string()), cutType, start, end, folder);
    job.recordfileinfo.source_kind = 0;
    job.recordfileinfo.offset = recording.offset;
    job.recordfileinfo.chnno = static_cast<uint8_t>(recording.recording.channel);
    // 1 when the range leaves out part of the recording at either end, 0 when it covers all of it
    // or reaches beyond. For 07:13:00 to 07:13:20, a range from 07:13:05 gives 1.
    job.bFrameCopy = start > recording.recording.start || end < recording.recording.end ? 1 : 0;
    return job;
}

RecorderFolder WriteRecorderFolder(const fs::path& root, const std::vector<FolderRecording>& recordings,
                                   const FolderOptions& options) {
    fs::create_directories(root / "zivazad");
    RecorderFolder folder{root, {}};
    std::map<int, std::vector<size_t>> byChannel;
    for (size_t i = 0; i < recordings.size(); ++i) byChannel[recordings[i].channel].push_back(i);
    // Sized before the loop so that each entry can be filled at its own index: the files are
    // written channel by channel, but the list keeps the caller's order.
    folder.recordings.resize(recordings.size());
    zvtest::IndexImage index;
    for (const auto& [channel, members] : byChannel) {
        char name[16];
        std::snprintf(name, sizeof name, "yom%05zu.krd", index.table.size());
        const fs::path file = root / name;
        std::ofstream out(file, std::ios::binary);
        std::vector<zvtest::SegmentRow> rows;
        uint32_t offset = 0;
        for (const size_t i : members) {
            WrittenRecording& written = folder.recordings[i];
            written.recording = recordings[i];
            written.file = file;
            written.offset = offset;
            // The builder needs the offset because the rows it returns give places in the whole
            // file, not in the container.
            written.built = krdfix::Build(RecordingSpec(recordings[i], options), offset);
            written.size = static_cast<uint32_t>(written.built.bytes.size());
            out.write(reinterpret_cast<const char*>(written.built.bytes.data()), written.size);
            zvtest::SegmentRow row;
            row.start = recordings[i].start;
            row.end = recordings[i].end;
            row.data_start = offset;
            row.data_end = offset + written.size;
            row.car_num = options.car;
            rows.push_back(row);
            offset += written.size;
        }
        if (!out) throw std::runtime_error("cannot write " + file.string());
        index.AddFile(static_cast<uint8_t>(channel), std::move(rows));
    }
    const std::vector<uint8_t> bytes = index.Bytes();
    zvtest::WriteBytes((root / "index00.bin").string(), bytes);
    zvtest::WriteBytes((root / "index01.bin").string(), bytes);
    return folder;
}

}  // namespace cuttest
