// Prints a recording container's properties and its records in read order.
//   krdinfo <path> [offset] [key as 64 hex digits]
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "filelib/include/zv_file_lib.h"

namespace {

// Takes the low byte first, so 0x34363248 gives "H264". Bytes outside printable ASCII become dots,
// which keeps a zero or damaged code from upsetting the terminal; 0 prints as "....".
std::string FourCC(uint32_t code) {
    std::string s;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((code >> (8 * i)) & 0xFF);
        s += (c >= 32 && c < 127) ? c : '.';
    }
    return s;
}

// A container offset: decimal, or hexadecimal after "0x", that fits 32 bits.
bool ParseOffset(const char* text, uint32_t& offset) {
    // strtoull skips leading blanks and accepts a sign, wrapping "-1" to a huge value, so the
    // first character must be a digit. This also refuses an empty argument.
    if (std::isdigit(static_cast<unsigned char>(text[0])) == 0) return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 0);
    // errno reports a number too long even for the wide type, the end pointer refuses trailing
    // text such as "12x", and the last test keeps the cast below from cutting off high bits.
    // offset is written only on success.
    if (errno != 0 || *end != '\0' || value > UINT32_MAX) return false;
    offset = static_cast<uint32_t>(value);
    return true;
}

// Appends 32 bytes to key, two digits each, so "1f" becomes 31. Every character is checked before
// the first conversion: stoul would throw on a pair without digits, and a refused text leaves key
// empty for the caller.
bool ParseKey(const std::string& hex, std::vector<uint8_t>& key) {
    if (hex.size() != 64) return false;
    for (const char c : hex)
        if (std::isxdigit(static_cast<unsigned char>(c)) == 0) return false;
    for (size_t i = 0; i < 64; i += 2)
        key.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return true;
}

}  // namespace

// Exits with 2 for bad arguments, 1 when the file can't be opened or read to its end, and 0 when
// every record was read.
int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr,
                     "usage: krdinfo <recording.krd> [container offset] [video key as 64 hex digits]\n");
        return 2;
    }
    uint32_t offset = 0;
    if (argc > 2 && !ParseOffset(argv[2], offset)) {
        std::fprintf(stderr, "krdinfo: the container offset must be a number, not \"%s\"\n", argv[2]);
        return 2;
    }
    std::vector<uint8_t> key;
    if (argc > 3 && !ParseKey(argv[3], key)) {
        std::fprintf(stderr, "krdinfo: the key must be 64 hex digits\n");
        return 2;
    }
    // Asked before opening because ZV_OpenFile2 reports failure only as null; this way a missing
    // path or a directory gets a message of its own.
    struct stat info {};
    if (::stat(argv[1], &info) != 0) {
        std::fprintf(stderr, "krdinfo: %s: %s\n", argv[1],
                     errno == ENOENT ? "no such file" : std::strerror(errno));
        return 1;
    }
    if (!S_ISREG(info.st_mode)) {
        std::fprintf(stderr, "krdinfo: %s: not a regular file\n", argv[1]);
        return 1;
    }
    const std::wstring path = std::filesystem::path(argv[1]).wstring();
    // Without a key argument the vector is empty and the call gets null with length 0.
    FILEHANDLE* h = ZV_OpenFile2(path.c_str(), offset, 0, key.empty() ? nullptr : key.data(),
                                 static_cast<int>(key.size()));
    if (h == nullptr) {
        std::fprintf(stderr, "krdinfo: %s is not a recording container at offset %u\n", argv[1], offset);
        return 1;
    }
    std::printf("start %u end %u total %d ms size %u channel %d tz %+d s\n", ZV_FileStartTime(h),
                ZV_FileEndTime(h), ZV_FileTotalTime(h), ZV_FileTotalSize(h), ZV_FileChnIndex(h),
                ZV_GpsTimezoneOffset(h));
    std::printf("video %s %ux%u %.2f fps, %d frames\n", FourCC(ZV_FileVideoCompress(h)).c_str(),
                ZV_FileVideoWidth(h), ZV_FileVideoHeight(h), static_cast<double>(ZV_FileVideoFrameRate(h)),
                ZV_FileVideoFrameNum(h));
    std::printf("audio %s %u Hz %u bits, sample size %u, %d frames\n",
                FourCC(ZV_FileAudioCompressor(h)).c_str(), ZV_FileAudioSampleRate(h), ZV_FileAudioBits(h),
                ZV_FileAudioSampleSize(h), ZV_FileAudioFrameNum(h));

    static const char* const kKinds[] = {"video", "audio", "attach"};
    std::vector<uint8_t> buffer(kZvFrameBufferSize);
    int n = 0;
    for (;;) {
        int time = 0;
        uint64_t pts = 0;
        int duration = 0;
        char bkey = 0;
        char kind = 0;
        n = ZV_FileReadOneMediaFrame2(h, buffer.data(), &time, &pts, &duration, &bkey, &kind);
        // 0 ends the records normally and a negative value is an error. n is declared outside the
        // loop so that the message and exit code below can still tell the two apart.
        if (n < 1) break;
        std::printf("%-6s %8d ms %6d bytes", kKinds[kind < 3 ? kind : 0], time, n);
        if (kind == 0) std::printf(" bkey %d pts %llu", bkey, static_cast<unsigned long long>(pts));
        std::printf("\n");
    }
    // Closed before the result is looked at, so the handle is released on the error path too.
    ZV_CloseFile(h);
    if (n < 0) {
        std::fprintf(stderr, "krdinfo: %s: reading stopped at %d%s\n", argv[1], n,
                     n == -1   ? " (a record is cut short or damaged)"
                     : n == -2 ? " (a video key is needed)"
                     : n == -3 ? " (wrong key)"
                               : "");
    }
    return n < 0 ? 1 : 0;
}
