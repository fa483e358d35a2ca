#include "searchlib/src/root_folder.h"

#include <algorithm>

namespace zv::search {
namespace {

constexpr size_t kNameField = 32;

// The zero-terminated text of one 32-byte name field, cut at the end of what was read.
std::string NameField(const char* bytes, size_t read, size_t field) {
    const size_t begin = field * kNameField;
    if (read <= begin) return {};
    const size_t length = std::min(read - begin, kNameField);
    const char* text = bytes + begin;
    return std::string(text, std::find(text, text + length, '\0'));
}

// A name from "file.bin" is used only when it names an index file, and only as a plain file name of the root.
bool UsableIndexName(const std::string& name) {
    return name.find("index") != std::string::npos && name.find(".bin") != std::string::npos &&
           name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}

}  // namespace

IndexNames ReadIndexNames(RootFolder& root, const FileOpener& open) {
    IndexNames names{"index00.bin", "index01.bin"};
    UniqueFd file(open(root.PathOf("file.bin"), kReadFlags));
    if (!file.valid()) return names;
    char bytes[2 * kNameField];
    const long read = ReadAt(file.get(), bytes, sizeof bytes, 0);
    if (read <= 0) return names;
    std::string primary = NameField(bytes, static_cast<size_t>(read), 0);
    std::string backup = NameField(bytes, static_cast<size_t>(read), 1);
    if (UsableIndexName(primary) && UsableIndexName(backup)) names = {std::move(primary), std::move(backup)};
    return names;
}

}  // namespace zv::search
