#pragma once
// Opening files that come from outside the program (settings, tables, lists in a played folder): never
// waiting on a pipe or a device in a file's place, and reading regular files only.

#include <cstddef>
#include <optional>
#include <string>

namespace zv {

// Opens the file (a UTF-8 path) for reading, close-on-exec, only when it is a regular file. The descriptor,
// or -1 with errno set (ENOENT and the like from the open, EISDIR for a folder, EINVAL for anything else
// that is no regular file).
int OpenRegularFileForReading(const std::string& path);

// The whole content of a regular file; nothing when it is missing, no regular file, unreadable or longer
// than maxBytes (errno then tells why; EFBIG for the length).
std::optional<std::string> ReadRegularFile(const std::string& path, size_t maxBytes = SIZE_MAX);

}  // namespace zv
