/*
 * Turns a path into one set of shapes: GeosetTables lists the table files, and the GDAL module's
 * entry adds the shapes of each to the same Geoset. A table that fails is passed over, and the
 * read as a whole fails when no table could be read.
 */
#include "platform/mapx/geoset_reader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "platform/debug/log.h"
#include "platform/mapx/gdal_table_reader.h"
#include "platform/module/program_module.h"

namespace zv::mapx {

namespace {

constexpr char kComponent[] = "mapx";

bool EndsWithNoCase(const std::string& text, const std::string& ending) {
    if (text.size() < ending.size()) return false;
    return std::equal(ending.begin(), ending.end(), text.end() - static_cast<long>(ending.size()),
                      [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

}  // namespace

std::vector<std::string> GeosetTables(const std::string& path) {
    if (!EndsWithNoCase(path, ".gst")) return {path};
    std::vector<std::string> tables;
    std::ifstream in(path);
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    for (std::string line; std::getline(in, line);) {
        if (line.find("\\TABLE\\") == std::string::npos || line.find("\\FILE\"") == std::string::npos)
            continue;
        const size_t equals = line.find('=');
        // Starting at the equals sign skips the quotes around the key: "\TABLE\1\FILE" =
        // "roads.tab" gives roads.tab. Without an equals sign the search starts at the line's end,
        // finds nothing, and the line is skipped.
        const size_t open = line.find('"', equals == std::string::npos ? line.size() : equals);
        const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close == std::string::npos) continue;
        std::string name = line.substr(open + 1, close - open - 1);
        // Table names may use Windows separators: "maps\a.tab" listed in /data/x.gst becomes
        // /data/maps/a.tab.
        std::replace(name.begin(), name.end(), '\\', '/');
        tables.push_back((folder / name).string());
    }
    return tables;
}

std::optional<Geoset> ReadGeoset(const std::string& path) {
    if (!std::filesystem::is_regular_file(path)) {
        zv::log::Warning(kComponent, "the geoset %s does not exist", path.c_str());
        return std::nullopt;
    }
    // Fetched after the file check, so that a missing geoset does not load the module.
    const auto readTable =
        reinterpret_cast<ReadTableEntry>(zv::module::ProgramModuleEntry(kGdalTableModule, kReadTableEntry));
    if (!readTable) return std::nullopt;
    Geoset set;
    bool any = false;
    // The call stands left of || so that it runs for each table even after one has succeeded.
    for (const std::string& table : GeosetTables(path)) any = readTable(table.c_str(), &set) || any;
    if (!any) return std::nullopt;
    return set;
}

}  // namespace zv::mapx
