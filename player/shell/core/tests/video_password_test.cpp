// The video key and the saved password, judged by the openssl tool and Python's hashlib.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <functional>

#include "player/base/core/code_page_string.h"
#include "player/shell/core/tests/shell_test_folder.h"
#include "player/shell/core/video_password.h"
#include "testing/pipe_without_writer.h"

namespace {

using zv::shell::test::CommandOutput;
using zv::shell::test::ProgramFolderTest;

// Each byte gives exactly two lower-case digits, 0x0a becoming "0a"; the third char of the buffer
// is for the terminator.
std::string Hex(const uint8_t* bytes, size_t size) {
    std::string text;
    char two[3];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        text += two;
    }
    return text;
}

// The length comes from the view, so zero bytes inside the data are converted too.
std::string Hex(std::string_view bytes) {
    return Hex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// openssl's PBKDF2-HMAC-SHA1 over the bytes with the video salt, as lower-case hex.
std::string OpensslKey(std::string_view secret) {
    // Passing the secret as hex keeps spaces, punctuation and code page bytes away from the shell.
    std::string key =
        CommandOutput("openssl kdf -keylen 32 -kdfopt digest:SHA1 -kdfopt hexpass:" + Hex(secret) +
                      " -kdfopt salt:KQWZ -kdfopt iter:10000 PBKDF2");
    std::string hex;
    // Colons go and letters are lowered, so the result compares directly with what Hex returns.
    for (char c : key)
        if (c != ':') hex += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return hex;
}

// All 32 bytes are shown whatever nVideoKeyLen says, which lets a test see whether a cleared key
// was really overwritten.
std::string VideoKeyHex() {
    return Hex(g_SysTemInfo.szVideoKey, 32);
}

TEST_F(ProgramFolderTest, VideoKeyIsPbkdf2OfTheCodePageBytes) {
    // The third password mixes two-byte and one-byte characters: 11 bytes in code page 936 but 15
    // in UTF-8, so deriving from the wrong encoding would give another key.
    for (const std::wstring& password : {std::wstring(L"123456"), std::wstring(L"P@ss word!"),
                                         std::wstring(L"\x89C6\x9891\x5BC6\x7801abc")}) {
        SCOPED_TRACE(WStringToString(password));
        ASSERT_TRUE(SetVideoPassword(password));
        EXPECT_EQ(g_SysTemInfo.nVideoKeyLen, 32);
        EXPECT_EQ(VideoKeyHex(), OpensslKey(zv::WideToCodePage936(password)));
        // Readers use the published copy, so it must already hold the new key when
        // SetVideoPassword returns.
        EXPECT_EQ(std::memcmp(zv::CurrentSystemInfo()->szVideoKey, g_SysTemInfo.szVideoKey, 32), 0);
    }
    // Pinned by Python: hashlib.pbkdf2_hmac('sha1', '视频密码'.encode('gbk'), b'KQWZ', 10000, 32).hex()
    SetVideoPassword(L"\x89C6\x9891\x5BC6\x7801");
    EXPECT_EQ(VideoKeyHex(), "b0776d803d8504f9a519152707a162034f037cda1d76fb3a059593e000ac7ea2");
}

TEST_F(ProgramFolderTest, SavedPasswordDecipheresWithOpensslAndRestoresTheKey) {
    // Passwords are saved until one cipher text holds a zero byte (about one in eight does): the restore must
    // read the whole decoded length. The first one and that one are judged by openssl and restored.
    for (int i = 0; i < 300; ++i) {
        const std::string password = "pw" + std::to_string(i);
        SaveUserVideoPasswordToLocalFile(password);
        const std::string path = GetDeviceKeyFilePath();
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        const std::string hex = ReadBytes(path);
        // 32 digits are one 16-byte AES block, so whole blocks always give a multiple of 32.
        ASSERT_EQ(hex.size() % 32, 0u);
        EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        std::string cipher;
        for (size_t at = 0; at < hex.size(); at += 2)
            cipher += static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
        const bool zeroByte = cipher.find('\0') != std::string::npos;
        if (i > 0 && !zeroByte) continue;

        // The file is enciphered under a key derived from the computer name, by the same
        // derivation as the video key; the 64 digits go to openssl unchanged.
        const std::string hostKey = OpensslKey(GetComputerNameInfo());
        const std::filesystem::path cipherFile = folder_ / "cipher.bin";
        WriteBytes(cipherFile, cipher);
        const std::string plain = CommandOutput("openssl enc -d -aes-256-cbc -in " + cipherFile.string() +
                                                " -K " + hostKey + " -iv " + Hex("QRMX590317742608"));
        // The saving time follows the password as ten more bytes: "pw0" gives 13 bytes of plain
        // text.
        ASSERT_EQ(plain.size(), password.size() + 10);
        EXPECT_EQ(plain.substr(0, password.size()), password);

        // Starting from an empty record, the key checked below can only have come from the file.
        g_SysTemInfo = SystemConfigInfo();
        LoadLocalSavedPassword();
        ASSERT_EQ(g_SysTemInfo.nVideoKeyLen, 32);
        EXPECT_EQ(VideoKeyHex(), OpensslKey(password));
        if (zeroByte) return;
    }
    // Reached only when none of the 300 passwords gave a zero byte; the case was then never tried,
    // so the test must not pass.
    ADD_FAILURE() << "no cipher text with a zero byte among the passwords";
}

// 117 bytes and the ten of the saving time make 127, which padding brings to 128, or 256 hex
// digits. One byte more would need another block.
TEST_F(ProgramFolderTest, LongestSavedPasswordIs117Bytes) {
    SaveUserVideoPasswordToLocalFile(std::string(117, 'a'));
    ASSERT_TRUE(std::filesystem::exists(GetDeviceKeyFilePath()));
    EXPECT_EQ(ReadLocalSavedPassword(), std::string(117, 'a'));

    const std::wstring longer(118, L'b');
    // A password too long to save must still work for the running program, so only the file is
    // left as it was.
    SetVideoPassword(longer);
    SaveUserVideoPasswordToLocalFile(WStringToString(longer));
    EXPECT_EQ(ReadLocalSavedPassword(), std::string(117, 'a'));  // the old file stays
    EXPECT_EQ(g_SysTemInfo.nVideoKeyLen, 32);                    // the key is still set
    EXPECT_EQ(VideoKeyHex(), OpensslKey(std::string(118, 'b')));
}

TEST_F(ProgramFolderTest, DamagedSavedFilesGiveNoKey) {
    SaveUserVideoPasswordToLocalFile("secret");
    const std::string good = ReadBytes(GetDeviceKeyFilePath());
    std::string lower = good;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string damaged = good;
    // The fifth digit is swapped for another valid one, so the text still decodes as hex and the
    // fault shows only on deciphering. "secret" and the time fill one block, so the second is all
    // padding, and in CBC the change also alters that block's third byte.
    damaged[4] = damaged[4] == 'A' ? 'B' : 'A';
    // What a wrong host key gives when its padding happens to be valid: a text not ending in the saving time.
    uint8_t key[32];
    // The reader also tries the name "0", as SavedUnderTheNameZeroStillRestores shows, so this
    // text deciphers properly and only its last ten bytes, "thout-time", can get it refused.
    DeriveKey("0", key);
    bool ok = false;
    const std::vector<uint8_t> noTime = AesEncrypt("secret-without-time", key, &ok);
    ASSERT_TRUE(ok);
    const std::string noTimeHex = Hex(noTime.data(), noTime.size());
    const struct {
        const char* name;
        std::string content;
        std::string password;
    } cases[] = {
        {"lower-case digits", lower, "secret"},   {"one byte changed", damaged, ""},
        {"odd length", good + "A", ""},           {"foreign characters", std::string(good.size(), 'Z'), ""},
        {"oversized", std::string(522, 'A'), ""}, {"empty", "", ""},
        {"no saving time", noTimeHex, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(GetDeviceKeyFilePath(), c.content);
        // The first case restores a key; without this reset its length of 32 would carry over into
        // the cases that expect 0.
        g_SysTemInfo = SystemConfigInfo();
        LoadLocalSavedPassword();
        EXPECT_EQ(ReadLocalSavedPassword(), c.password);
        EXPECT_EQ(g_SysTemInfo.nVideoKeyLen, c.password.empty() ? 0 : 32);
    }
}

TEST_F(ProgramFolderTest, UnusableSavedFilesAreLoggedWithoutWhatTheyHold) {
    // The log level is read from the language file: everything.
    WriteBytes(folder_ / "language.ini", "[LangList]\r\nDebug=1\r\n");
    // This setting outlives the test, as SetUp does not reset it, so it is put back at the end.
    zv::SetLanguageFile(StringToWString((folder_ / "language.ini").string()));
    const std::filesystem::path file = GetDeviceKeyFilePath();
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"pipe", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"folder", [&] { std::filesystem::create_directory(file); }},
        {"foreign characters", [&] { WriteBytes(file, "QXQXQXQXQXQXQXQX"); }},
        {"odd length", [&] { WriteBytes(file, "QXQXQXQXQXQXQXQXA"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case leaves a different kind of entry under the same name, and mkfifo fails if one
        // is still there.
        std::filesystem::remove_all(file);
        c.make();
        testing::internal::CaptureStderr();
        // The start value shows that the read really ran and returned an empty password.
        std::string password = "unread";
        EXPECT_TRUE(zv::test::ReturnsWithoutWriter(file, [&] { password = ReadLocalSavedPassword(); }));
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(password, "");
        EXPECT_NE(log.find("devicekey.dat"), std::string::npos) << log;
        // Both bad texts are made of QX, so finding it in the log would mean that file content was
        // written there.
        EXPECT_EQ(log.find("QX"), std::string::npos) << log;
    }
    std::filesystem::remove_all(file);
    zv::SetLanguageFile(L"");
}

TEST_F(ProgramFolderTest, SavedUnderTheNameZeroStillRestores) {
    // A file saved while the host name could not be found was enciphered under "0".
    uint8_t key[32];
    DeriveKey("0", key);
    bool ok = false;
    // The last ten characters are the saving time, so the reader must cut them off and return
    // "under-zero".
    const std::vector<uint8_t> cipher = AesEncrypt("under-zero1700000000", key, &ok);
    ASSERT_TRUE(ok);
    std::string hex;
    for (uint8_t b : cipher) hex += Hex(&b, 1);
    WriteBytes(GetDeviceKeyFilePath(), hex);
    EXPECT_EQ(ReadLocalSavedPassword(), "under-zero");
}

// Setting the length to 0 is not enough: the key bytes must be zeroed, the file removed and the
// change published, or a later reader or start could still find the password's key.
TEST_F(ProgramFolderTest, ClearingRemovesKeyAndFile) {
    SetVideoPassword(L"abc");
    SaveUserVideoPasswordToLocalFile("abc");
    ClearVideoPassword();
    EXPECT_FALSE(std::filesystem::exists(GetDeviceKeyFilePath()));
    EXPECT_EQ(g_SysTemInfo.nVideoKeyLen, 0);
    EXPECT_EQ(VideoKeyHex(), std::string(64, '0'));
    EXPECT_EQ(zv::CurrentSystemInfo()->nVideoKeyLen, 0);
}

TEST(HexDigits, ValuesOfEveryKind) {
    EXPECT_EQ(HexDigitValue('7'), 7);
    EXPECT_EQ(HexDigitValue('C'), 12);
    EXPECT_EQ(HexDigitValue('c'), 12);
    // A foreign character gives 0, just like the digit 0, so callers must check the characters
    // before they convert them.
    EXPECT_EQ(HexDigitValue('g'), 0);
}

}  // namespace
