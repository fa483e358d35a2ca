/*
 * Reads one container's channel and times through a table of library calls. The container is
 * opened and closed within a single call, so no handle outlives it.
 */
#include "player/search/core/recording_container.h"

#include <unistd.h>

#include "player/base/core/outside_file.h"
#include "player/base/core/text_convert.h"

namespace zv::search {

ContainerLibrary RecordingContainerLibrary() {
    return {&ZV_OpenFile2, &ZV_CloseFile, &ZV_FileChnIndex, &ZV_FileStartTime, &ZV_FileEndTime};
}

std::optional<ContainerFacts> ReadContainerFacts(const ContainerLibrary& library, const std::string& path,
                                                 uint32_t offset) {
    // The descriptor only tests that the path can be opened. It is closed at once, since the
    // library opens the file itself by its wide path.
    const int fd = zv::OpenRegularFileForReading(path);
    if (fd < 0) return std::nullopt;
    ::close(fd);
    FILEHANDLE* handle = library.open(StringToWString(path).c_str(), offset, 0, nullptr, 0);
    if (!handle) return std::nullopt;
    ContainerFacts facts;
    facts.channelIndex = library.channelIndex(handle);
    facts.startTime = library.startTime(handle);
    facts.endTime = library.endTime(handle);
    library.close(handle);
    return facts;
}

}  // namespace zv::search
