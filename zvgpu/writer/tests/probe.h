#pragma once
// What Debian's ffprobe and ffmpeg say of a written file.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "zvgpu/tests/video_fixture.h"

namespace zvgpu::test {

inline std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

// The bytes a command writes on its standard output, as they are (its errors pass through).
inline std::vector<uint8_t> CommandBytes(const std::string& command) {
    std::vector<uint8_t> bytes;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        uint8_t buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + n);
        pclose(pipe);
    }
    return bytes;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// "key=value" lines of ffprobe's default output for the first stream of a kind ("v" or "a").
inline std::map<std::string, std::string> ProbeStream(const std::filesystem::path& file, const char* kind,
                                                      const std::string& entries) {
    std::map<std::string, std::string> values;
    for (const std::string& line :
         Lines(CommandOutput(std::string("ffprobe -v quiet -count_frames -select_streams ") + kind +
                             ":0 -show_entries stream=" + entries + " -of default=nw=1 " + Quoted(file)))) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

// One comma-separated line per packet of the first stream of a kind, with the entries asked for.
inline std::vector<std::string> ProbePackets(const std::filesystem::path& file, const char* kind,
                                             const std::string& entries) {
    return Lines(CommandOutput(std::string("ffprobe -v quiet -select_streams ") + kind +
                               ":0 -show_entries packet=" + entries + " -of csv=p=0 " + Quoted(file)));
}

// ffmpeg's per-picture MD5s of the file's video.
inline std::vector<std::string> FrameMd5(const std::filesystem::path& file) {
    std::vector<std::string> sums;
    for (const std::string& line : Lines(CommandOutput("ffmpeg -v error -i " + Quoted(file) +
                                                       " -map 0:v -pix_fmt yuv420p -f framemd5 -"))) {
        if (line[0] != '#') sums.push_back(line.substr(line.rfind(' ') + 1));
    }
    return sums;
}

}  // namespace zvgpu::test
