#pragma once
// One channel of one device backed up to MP4: the recordings' frames copied as they are into the media
// engine's MP4 writer and their voice transcoded to AAC, under a temporary name that takes the final name
// once the file is complete. Recordings of another picture size or codec than the file being written go
// into a file of their own. An output that exists already counts as done.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "player/export/core/backup_progress.h"
#include "player/export/core/backup_results.h"
#include "player/export/core/media_writer.h"

namespace zv::backup {

// What a channel's MP4 holds, for the grid combine.
struct ChannelMp4Info {
    int width = 0;
    int height = 0;
    int frameRate = 0;
    int videoType = 0;  // 0 H.264, 1 H.265
    uint32_t rangeStart = 0;
    uint32_t rangeEnd = 0;
    uint64_t firstFrameTime = 0;  // microseconds
};

// What a channel's backup works with; shared by the channels of a run.
struct ChannelBackupContext {
    cut::MediaWriterFactory* media = nullptr;
    BackupProgress* progress = nullptr;
    std::function<bool()> stopped;  // true ends the channel at its next frame
    // Gives an output its final name (the call) unless the run was stopped, holding the stop off meanwhile:
    // nothing takes a final name after the end button. False when stopped. None: the call runs.
    std::function<bool(const std::function<bool()>& name)> nameUnlessStopped;
    int rowShare = 100;  // the part of its row's bar that the row's channels fill
    std::wstring backupDir;
    std::vector<uint8_t> videoKey;
    bool removeAudio = false;
};

struct ChannelBackupResult {
    bool done = false;                // every file of the channel was written or existed
    std::vector<std::wstring> files;  // the channel's MP4s, the first one first
    ChannelMp4Info info;              // of the first file
};

// Runs name (the step that gives an output its final name) unless the context's run was stopped.
bool NameUnlessStopped(const ChannelBackupContext& context, const std::function<bool()>& name);

// Backs the channel's recordings up (n channels in the row, this is the k-th). Queues {row, k/n of the
// row's share} when the channel is done; a failure goes into the progress's failures.
ChannelBackupResult CombinMultibyteKrdToMp4(const ChannelBackupContext& context,
                                            const FileItemMap& recordings, const std::wstring& serial,
                                            const std::wstring& device, int progressId, int channelCount,
                                            int channelOrdinal);

}  // namespace zv::backup
