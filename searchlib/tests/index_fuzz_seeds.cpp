// Writes the index fuzz target's seeds from index files the fixture builds: a request, the control byte
// and the bytes of the primary, as the target reads them.   index_fuzz_seeds <seed folder>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "searchlib/include/zvsearch.h"
#include "searchlib/tests/index_fixture.h"

using zvtest::IndexImage;
using zvtest::SegmentRow;

namespace {

void WriteSeed(const std::string& path, uint16_t channels, uint8_t mark, uint8_t control,
               const IndexImage& image) {
    RecSearchParam param{};
    param.channel_mask = channels;
    param.type_mask = 0x1f;
    param.start_time = 0;
    param.end_time = 100000;
    param.mark_filter = mark;
    std::vector<uint8_t> bytes(sizeof param);
    std::memcpy(bytes.data(), &param, sizeof param);
    bytes.push_back(control);
    const std::vector<uint8_t> index = image.Bytes();
    bytes.insert(bytes.end(), index.begin(), index.end());
    zvtest::WriteBytes(path, bytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string folder = argv[1];
    ::mkdir(folder.c_str(), 0755);

    // Two files of two channels, their slots pointing at them: the file-table and slot walks.
    IndexImage two;
    two.AddFile(1, {{100, 160, 0x81}, {200, 260, 0x02}, {300, 420, 0x84}});
    two.AddFile(3, {{150, 210, 0x83, 0x50, 4096, 10000, 7, 9, "ABCDEFGHIJK"}}, 5);
    two.slots[0] = {0, 3, 100, 420};
    two.slots[2] = {1, 1, 150, 210};
    // Bit 0 of the control byte keeps the bytes as they are (sealed here); bit 7 searches two roots.
    WriteSeed(folder + "/two_files", 0xffff, 2, 0x01, two);
    WriteSeed(folder + "/two_files_two_roots", 0x0005, 0, 0x81, two);

    // The layout with channels in the segment rows' high nibble, marked and unmarked segments.
    IndexImage layout1;
    layout1.layout = 1;
    layout1.AddFile(9, {{110, 115, 0x81, 0x0f}, {120, 125, 0x01, 0x20}, {130, 135, 0x82, 0x10}});
    WriteSeed(folder + "/layout1", 0xffff, 1, 0x01, layout1);

    // A file whose block holds many segments, with the header counts made consistent by the target.
    std::vector<SegmentRow> many;
    for (uint32_t i = 0; i < 200; ++i)
        many.push_back({1000 + i * 10, 1000 + i * 10 + 9, static_cast<uint8_t>(1 << (i % 4))});
    IndexImage full;
    full.AddFile(2, many);
    WriteSeed(folder + "/many_segments", 0x0002, 2, 0x00, full);
    return 0;
}
