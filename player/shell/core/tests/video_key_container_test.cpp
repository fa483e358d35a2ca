// A container whose key frame the fixture maker enciphered under the key openssl derives from a password
// opens with the video key of that password.
#include <gtest/gtest.h>

#include "filelib/include/zv_file_lib.h"
#include "filelib/tests/fixture_maker/krd_fixture.h"
#include "player/base/core/code_page_string.h"
#include "player/shell/core/tests/shell_test_folder.h"
#include "player/shell/core/video_password.h"

namespace {

using zv::shell::test::CommandOutput;
using zv::shell::test::ProgramFolderTest;

// The secret goes to openssl as hex digits, so code page bytes, spaces and quotes never reach the
// shell as they are. The colons openssl prints between bytes are dropped before the digits are
// read in pairs.
std::array<uint8_t, 32> OpensslKey(const std::string& secret) {
    std::string hexPass;
    char two[3];
    for (unsigned char c : secret) {
        std::snprintf(two, sizeof two, "%02x", c);
        hexPass += two;
    }
    const std::string out =
        CommandOutput("openssl kdf -keylen 32 -kdfopt digest:SHA1 -kdfopt hexpass:" + hexPass +
                      " -kdfopt salt:KQWZ -kdfopt iter:10000 PBKDF2");
    std::string hex;
    for (char c : out)
        if (c != ':') hex += c;
    std::array<uint8_t, 32> key{};
    // Byte 31 needs digits 62 and 63, so a full key takes 64 digits; shorter output ends the loop
    // early.
    for (size_t i = 0; i < key.size() && 2 * i + 1 < hex.size(); ++i)
        key[i] = static_cast<uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    return key;
}

// The first frame's read result with the current video key.
int ReadFirstFrame(const std::string& path, std::vector<uint8_t>& frame) {
    // The key is read from the published record, not from g_SysTemInfo, so this works only if
    // SetVideoPassword also publishes its change.
    const auto info = zv::CurrentSystemInfo();
    FILEHANDLE* handle =
        ZV_OpenFile2(StringToWString(path).c_str(), 0, 0, info->szVideoKey, info->nVideoKeyLen);
    // A value of its own for a failed open, so that it cannot be confused with the reader's -3.
    if (!handle) return -100;
    // The read call is given no buffer size, so the buffer must be larger than any frame the
    // fixture holds; 65536 bytes against 300 here.
    frame.assign(1 << 16, 0);
    int time = 0;
    char bkey = 0;
    char type = 0;
    const int result = ZV_FileReadOneMediaFrame2(handle, frame.data(), &time, nullptr, nullptr, &bkey, &type);
    ZV_CloseFile(handle);
    if (result > 0) frame.resize(static_cast<size_t>(result));
    return result;
}

TEST_F(ProgramFolderTest, EncipheredContainerOpensWithThePasswordsKey) {
    const std::wstring password = L"\x89C6\x9891-2024";
    krdfix::Spec spec;
    spec.key = OpensslKey(zv::WideToCodePage936(password));
    krdfix::Record frame;
    frame.kind = krdfix::kVideo;
    frame.bkey = 5;
    frame.data.assign(300, 0x42);
    frame.data[0] = frame.data[1] = frame.data[2] = 0;
    frame.data[3] = 1;
    frame.data[4] = 0x65;
    frame.encipher = true;
    spec.segments = {krdfix::Segment{{frame}}};
    const krdfix::Built built = krdfix::Build(spec);
    const std::filesystem::path path = folder_ / "enc.krd";
    WriteBytes(path, std::string(built.bytes.begin(), built.bytes.end()));

    std::vector<uint8_t> read;
    SetVideoPassword(password);
    ASSERT_EQ(ReadFirstFrame(path.string(), read), 300);
    EXPECT_EQ(read, frame.data);

    // With a wrong password the file still opens, otherwise the result would be -100; only reading
    // the frame fails.
    SetVideoPassword(L"wrong");
    EXPECT_EQ(ReadFirstFrame(path.string(), read), -3);
}

}  // namespace
