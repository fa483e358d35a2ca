#pragma once
// The kernel's mount table (the format of /proc/<pid>/mountinfo).
#include <string>
#include <string_view>
#include <vector>

namespace zv::volume {

struct MountEntry {
    unsigned major = 0;
    unsigned minor = 0;
    std::string root;        // the folder of the file system mounted here ("/" for the whole volume)
    std::string mountPoint;  // without a trailing "/", except "/" itself
    std::string fsType;
    std::string source;
};

// The entries of the table in order, octal escapes ("\040" for a blank) undone. Malformed lines are skipped.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

// Text with the table's octal escapes undone.
std::string UnescapeMountField(std::string_view field);

}  // namespace zv::volume
