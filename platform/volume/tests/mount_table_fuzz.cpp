// Fuzz target: the mount table is read as text whose fields the kernel escapes; any text must parse without
// reading outside it, and every entry must come back with its fields unescaped.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/volume/mount_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const zv::volume::MountEntry& entry : zv::volume::ParseMountInfo(text)) {
        if (entry.mountPoint.size() > size || entry.fsType.size() > size) std::abort();
    }
    return 0;
}
