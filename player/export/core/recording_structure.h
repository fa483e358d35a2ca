#pragma once
// The inner structure of one recording container, as the analysis page shows it in its tree: the
// container's leading header objects and its segments' time spans, read in one open of the file.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "player/export/core/analysis_result.h"

namespace zv::analysis {

constexpr size_t kHeaderObjectSize = 512;
using HeaderObject = std::array<uint8_t, kHeaderObjectSize>;

struct SegmentSpan {
    uint32_t startMs = 0;
    uint32_t endMs = 0;
};

struct RecordingStructure {
    // The file object, the video and the audio properties and the movie object, in file order.
    std::array<HeaderObject, 4> headers{};
    std::vector<SegmentSpan> segments;
};

// A node of the structure tree: its text, control name (may be empty), user data, tag and children.
struct FileTreeNode {
    std::string text;
    std::string name;
    std::string userData;
    int tag = 0;
    bool expanded = false;
    std::vector<FileTreeNode> children;
};

// The recording file of a card root ("/media/card/", ending in "/"): "yom%05d.krd" found exactly and then
// ignoring case; nothing when the folder holds no such entry.
std::optional<std::string> RecordingFilePath(const std::string& root, uint16_t fileNumber);

// Opens the container at offset of the file for reading (a regular file only, so that a pipe or a device
// in its place never blocks), copies its headers and segment times and closes it; nothing when it does
// not open.
std::optional<RecordingStructure> ReadRecordingStructure(const std::string& path, uint32_t offset);

// "Seg_0 01:01.234-02:05.007": minutes are never wrapped into hours.
std::string SegmentText(int segment, uint32_t startMs, uint32_t endMs);

// The tree of a recording: its file name, a header branch with the four property nodes and a data branch
// with a node per segment. recordIndex is the tag of the root and of the header branch.
FileTreeNode FileTreeOf(int recordIndex, uint16_t fileNumber, const RecordingStructure& structure);

struct FileTree {
    FileTreeNode root;
    RecordingStructure structure;
};

// The tree of result recordIndex, read from its own root's file; nothing for an index outside the results
// or a file that does not open.
std::optional<FileTree> BuildFileTree(const std::vector<AnalysisResult>& results, int recordIndex);

// The main fields of the container's file object, one per line ("\r\n" between them).
std::wstring FilePropertyText(const HeaderObject& fileObject);

}  // namespace zv::analysis
