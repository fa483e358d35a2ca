#pragma once
// How the search reads a recording container's channel and times: the container library's exports behind
// pointers, so that tests can count the opens.
#include <cstdint>
#include <optional>
#include <string>

#include "filelib/include/zv_file_lib.h"

namespace zv::search {

struct ContainerLibrary {
    FILEHANDLE* (*open)(const wchar_t* path, uint32_t offset, int mode, const uint8_t* key, int keyLength);
    void (*close)(FILEHANDLE* handle);
    int (*channelIndex)(FILEHANDLE* handle);
    uint32_t (*startTime)(FILEHANDLE* handle);
    uint32_t (*endTime)(FILEHANDLE* handle);
};

// The container library's own exports.
ContainerLibrary RecordingContainerLibrary();

struct ContainerFacts {
    int channelIndex = -1;
    uint32_t startTime = 0;
    uint32_t endTime = 0;
};

// Opens the container at offset of the file (a UTF-8 path) for reading, reads its channel and times and
// closes it again; nothing when it does not open.
std::optional<ContainerFacts> ReadContainerFacts(const ContainerLibrary& library, const std::string& path,
                                                 uint32_t offset);

}  // namespace zv::search
