#pragma once
// A recorder's folder for the export tests, as a card copied to a computer holds it: the two index files
// (written by the index fixture), the recordings folder and one container file per channel holding that
// channel's recordings back to back (each written by the container fixture). The pictures and the voice
// come from the play fixtures' evidence streams, made by ffmpeg: 2 pictures a second with a key frame every
// 5 s, each picture showing its number from the base time on in 4 x 4 blocks, and G.711 voice that is silent
// but for a click at every key frame. Recordings that join share the boundary's key frame, as a recorder
// writes it at the end of one file and the beginning of the next.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "filelib/tests/fixture_maker/krd_fixture.h"
#include "player/pages/core/play_job_info.h"

namespace cuttest {

// 2024-02-29 07:13:00 on the recorder's clock: the evidence streams' picture 0.
inline constexpr uint32_t kEvidenceBase = 1709190780;
inline constexpr int kPicturesPerSecond = 2;
inline constexpr int kKeyFrameSeconds = 5;

// The recorder's clock at hours:minutes:seconds of the base's day.
uint32_t RecorderTime(int hour, int minute, int second);

struct FolderRecording {
    int channel = 1;
    uint32_t start = 0;  // seconds; on a key frame (a multiple of 5 s from the base)
    uint32_t end = 0;    // its last picture, a key frame when the next recording joins it there
    bool voice = false;  // a voice frame every 40 ms from start up to end
};

struct FolderOptions {
    std::string car = "CAR";  // the car number of the index's rows
    // The pictures' own clock (their pts) against the containers' times, in milliseconds.
    int64_t pictureClockShiftMs = 0;
    // The time field of the attach records (every 2 s): the recorder's second plus this shift, or 0.
    int64_t attachClockShift = 0;
    bool attachTimesZero = false;
};

// The standard day (times on the base's day): channel 1 with voice, recordings joined at 07:13:20 and
// 07:13:40, channel 2 joined at 07:13:25 and 07:13:50, channel 3 at 07:13:30, channel 4 in one piece, all
// from 07:13:00 to 07:14:00; channels 1 to 3 from 07:20:00 to 07:21:00; channels 1 and 4 from 07:25:00 to
// 07:25:30.
std::vector<FolderRecording> StandardDay();

struct WrittenRecording {
    FolderRecording recording;
    std::filesystem::path file;  // the channel's container file
    uint32_t offset = 0;         // where the container begins in it
    uint32_t size = 0;
    krdfix::Built built;  // its bytes and the rows a reader returns (offsets in the file)
};

struct RecorderFolder {
    std::filesystem::path root;
    std::vector<WrittenRecording> recordings;  // in the order given
    // The recording of the channel that begins at start.
    const WrittenRecording& At(int channel, uint32_t start) const;
};

// A cut job of the recording for the range as the cut search makes it: the recording at its place in its
// channel's file, copied record by record when the range cuts it.
PlayJobInfo CutJobOf(const WrittenRecording& recording, uint8_t cutType, uint32_t start, uint32_t end,
                     const std::filesystem::path& folder);

// The container of one recording, with its records in reading order.
krdfix::Spec RecordingSpec(const FolderRecording& recording, const FolderOptions& options = {});

// Writes the folder (created when missing) with the recordings.
RecorderFolder WriteRecorderFolder(const std::filesystem::path& root,
                                   const std::vector<FolderRecording>& recordings,
                                   const FolderOptions& options = {});

// The evidence stream's picture number of a recorder time in milliseconds, and back.
int PictureAt(uint64_t recorderMs);
uint64_t PictureTimeMs(int picture);
// The evidence stream's decoded pictures' checksums from picture first to picture last, both included.
std::vector<std::string> SourcePictureSums(int first, int last);

}  // namespace cuttest
