/*
 * Reads the header objects and segment times out of a recording container and turns them into a
 * display tree and property text. BuildFileTree runs the whole path: it picks a result, finds its
 * file, has ReadRecordingStructure copy the data out of the library's context, and passes the copy
 * to FileTreeOf. The copy is returned beside the tree, so later use needs no second open.
 * FilePropertyText works separately, on the raw bytes of one header object.
 */
#include "player/export/core/recording_structure.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "filelib/include/custommp4_file.h"
#include "filelib/include/zv_file_lib.h"
#include "platform/fsname/folder_names.h"
#include "player/base/core/code_page_string.h"
#include "player/base/core/outside_file.h"
#include "player/base/core/record_time.h"
#include "player/export/core/analysis_list_texts.h"

namespace zv::analysis {
namespace {

// The compile-time size check keeps the copy from reading past a library struct or leaving part of
// the 512 bytes unset.
template <typename Object>
HeaderObject CopyOf(const Object& object) {
    static_assert(sizeof(Object) == kHeaderObjectSize);
    HeaderObject copy;
    std::memcpy(copy.data(), &object, kHeaderObjectSize);
    return copy;
}

// Copies the bytes because the position need not be aligned for a uint32_t. The value is taken in
// the machine's byte order, and the caller must keep position + 4 within the object.
uint32_t U32At(const HeaderObject& object, size_t position) {
    uint32_t value;
    std::memcpy(&value, object.data() + position, sizeof(value));
    return value;
}

// "%u(%04d-%02d-%02d %02d:%02d:%02d)"; a time of 0 shows all its fields as 0.
std::string TimeWithDate(uint32_t seconds) {
    SYSTEMTIME time{};
    if (seconds != 0) TimeToSystemTime(seconds, time);
    char text[80];
    std::snprintf(text, sizeof(text), "%u(%04d-%02d-%02d %02d:%02d:%02d)", seconds, time.wYear, time.wMonth,
                  time.wDay, time.wHour, time.wMinute, time.wSecond);
    return text;
}

// Widens char by char, which is right for ASCII only; text in another encoding needs a real
// conversion, as the description field gets.
std::wstring Widened(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

FileTreeNode Node(std::string text, std::string name, std::string userData, int tag) {
    FileTreeNode node;
    node.text = std::move(text);
    node.name = std::move(name);
    node.userData = std::move(userData);
    node.tag = tag;
    return node;
}

}  // namespace

std::optional<std::string> RecordingFilePath(const std::string& root, uint16_t fileNumber) {
    return fsname::FolderNames(root).Find(RecordingFileName(fileNumber));
}

std::optional<RecordingStructure> ReadRecordingStructure(const std::string& path, uint32_t offset) {
    const int fd = OpenRegularFileForReading(path);
    if (fd < 0) return std::nullopt;
    // The library opens the descriptor's own file, so nothing put in the path's place meanwhile is read.
    const std::string heldPath = "/proc/self/fd/" + std::to_string(fd);
    Custommp4File* context = nullptr;
    // The path names the descriptor, so fd has to stay open until this call returns.
    ZV_Custommp4Open(&context, heldPath.c_str(), 0, static_cast<int>(offset));
    ::close(fd);
    if (context == nullptr) return std::nullopt;
    RecordingStructure structure;
    structure.headers = {CopyOf(context->fpot), CopyOf(context->video_properties),
                         CopyOf(context->audio_properties), CopyOf(context->mvot)};
    // Without a segment table the count is taken as 0, and the headers are still returned.
    const uint32_t count = context->segment_table ? context->mvot.segment_count : 0;
    for (uint32_t i = 0; i < count; ++i) {
        MdatSegment slot;
        // Slots lie kSegmentSlotSize bytes apart, whatever the size of MdatSegment. Widening i to
        // size_t keeps the product from wrapping at 32 bits.
        std::memcpy(&slot, context->segment_table + size_t{i} * kSegmentSlotSize, sizeof(slot));
        structure.segments.push_back({slot.seg_start_ms, slot.seg_end_ms});
    }
    // Everything needed has been copied by now; the structure keeps no pointer into the context,
    // which is gone after this call.
    ZV_Custommp4Close(context);
    return structure;
}

// 3725042 ms gives 62 whole minutes, 5 seconds and 42 ms, shown as 62:05.042.
std::string SegmentText(int segment, uint32_t startMs, uint32_t endMs) {
    char text[96];
    std::snprintf(text, sizeof(text), "Seg_%d %02u:%02u.%03u-%02u:%02u.%03u", segment, startMs / 60000,
                  startMs % 60000 / 1000, startMs % 1000, endMs / 60000, endMs % 60000 / 1000, endMs % 1000);
    return text;
}

FileTreeNode FileTreeOf(int recordIndex, uint16_t fileNumber, const RecordingStructure& structure) {
    FileTreeNode root = Node(RecordingFileName(fileNumber), "", "root", recordIndex);
    FileTreeNode header = Node("Header Info", "", "AnalysisMedia", recordIndex);
    header.children = {Node("File Properties", "Video_Analyze_File_Properties", "AnalysisMedia", 0),
                       Node("Video Properties", "Video_Analyze_Video_Properties", "AnalysisMedia", 0),
                       Node("Audio Properties", "Video_Analyze_Audio_Properties", "AnalysisMedia", 0),
                       Node("Mdat Properties", "Video_Analyze_Mdat_Properties", "AnalysisMedia", 0)};
    header.expanded = true;
    FileTreeNode data = Node("Data Info", "", "file_size", 0);
    for (size_t i = 0; i < structure.segments.size(); ++i) {
        const SegmentSpan& span = structure.segments[i];
        const int segment = static_cast<int>(i);
        // The tag is the segment's index in structure.segments, so a node can be matched to its
        // span.
        data.children.push_back(
            Node(SegmentText(segment, span.startMs, span.endMs), "", "AnalysisMedia", segment));
    }
    root.children = {std::move(header), std::move(data)};
    root.expanded = true;
    return root;
}

std::optional<FileTree> BuildFileTree(const std::vector<AnalysisResult>& results, int recordIndex) {
    if (recordIndex < 0 || static_cast<size_t>(recordIndex) >= results.size()) return std::nullopt;
    const AnalysisResult& result = results[static_cast<size_t>(recordIndex)];
    const std::optional<std::string> path = RecordingFilePath(result.root, result.record.fileno);
    if (!path) return std::nullopt;
    std::optional<RecordingStructure> structure = ReadRecordingStructure(*path, result.record.offset);
    if (!structure) return std::nullopt;
    // Braced initialisers are evaluated left to right, so the tree is built before the structure
    // is moved from. Swapping the two members would build it from an emptied structure.
    FileTree tree{FileTreeOf(recordIndex, result.record.fileno, *structure), std::move(*structure)};
    return tree;
}

std::wstring FilePropertyText(const HeaderObject& fileObject) {
    constexpr size_t kDescribe = 20, kDescribeLength = 32, kStart = 52, kEnd = 56, kSize = 60;
    const char* describe = reinterpret_cast<const char*>(fileObject.data() + kDescribe);
    // A description that fills all 32 bytes has no terminator, so the length is bounded by the
    // field; the start time follows directly at 20 + 32 = 52.
    const std::string_view field(describe, strnlen(describe, kDescribeLength));
    char tail[160];
    // The last byte is shown one higher than stored: 0 appears as nchn:1.
    std::snprintf(tail, sizeof(tail), "\r\nfileSize:%u\r\nvideo_track:%d\r\naudio_track:%d\r\nnchn:%d",
                  U32At(fileObject, kSize), fileObject[64], fileObject[65], fileObject[66] + 1);
    return L"describe:" + CodePage936ToWide(field) +
           Widened("\r\nstart_time:" + TimeWithDate(U32At(fileObject, kStart)) +
                   "\r\nend_time:" + TimeWithDate(U32At(fileObject, kEnd)) + tail);
}

}  // namespace zv::analysis
