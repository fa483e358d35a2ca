// Fuzz target: index files are untrusted input. The input gives a request, a header fix-up choice and the
// bytes of the primary; the search and the count must agree and stay within their buffers.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "searchlib/src/index_search.h"
#include "searchlib/tests/index_fixture.h"

namespace {

constexpr size_t kParamSize = sizeof(RecSearchParam);

const std::string& FuzzRoot() {
    static const zvtest::TempDir dir;
    return dir.path();
}

// Most inputs are made to pass verification so that the walks see them: the length fits the file count and
// the header counts and checksum are made consistent.
std::vector<uint8_t> IndexBytes(const uint8_t* data, size_t size, uint8_t control) {
    std::vector<uint8_t> bytes(data, data + size);
    if ((control & 1) != 0) return bytes;
    const uint32_t n = 1 + (control >> 1) % 3;
    bytes.resize(512 + 8208 * size_t{n}, 0);
    zvtest::PutLe32(bytes, 16, n);
    zvtest::PutLe32(bytes, 20, zvtest::ReadLe32(bytes, 20) % (n + 1));
    zvtest::PutLe32(bytes, 24, zvtest::ReadLe32(bytes, 24) % (n + 1));
    zvtest::PutLe32(bytes, 28, zvtest::ReadLe32(bytes, 28) % n);
    zvtest::SealHeader(bytes);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kParamSize + 1) return 0;
    RecSearchParam param;
    std::memcpy(&param, data, kParamSize);
    const uint8_t control = data[kParamSize];
    const std::vector<uint8_t> bytes = IndexBytes(data + kParamSize + 1, size - kParamSize - 1, control);
    const std::string& root = FuzzRoot();
    zvtest::WriteBytes(root + "/index00.bin", bytes);
    zvtest::WriteBytes(root + "/index01.bin", bytes);

    std::string rootText = root;
    char* roots[] = {rootText.data(), rootText.data()};
    const int rootCount = 1 + (control >> 7);
    const int count = zv::search::CountRecords(roots, rootCount, &param, zv::search::OpenFile);
    std::vector<RecFileInfo> records(static_cast<size_t>(count) + 1);
    const int found =
        zv::search::SearchRecords(roots, rootCount, &param, records.data(), count + 1, zv::search::OpenFile);
    if (found != count) std::abort();
    for (int i = 1; i < found; ++i) {
        if (records[i - 1].start_time > records[i].start_time) std::abort();
    }
    return 0;
}
