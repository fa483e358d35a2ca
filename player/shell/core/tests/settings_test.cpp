// The settings file: INI edits, the old-file conversion, every key through save and load, the language rule
// and the algorithm-server setting tests.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include "player/base/core/ini_file.h"
#include "player/base/core/program_paths.h"
#include "player/shell/core/base64.h"
#include "player/shell/core/config_encoding.h"
#include "player/shell/core/test_server_settings.h"
#include "player/shell/core/tests/shell_test_folder.h"

namespace {

using zv::shell::test::CommandOutput;
using zv::shell::test::ProgramFolderTest;

// A value without a number, "x", gives 0; only an empty value or a missing key gives the default
// 77. The lookup with "config" and "KEY" shows that letter case does not matter.
TEST(IniFileInt, ReadsTheLeadingNumberAndGivesTheDefaultForNothing) {
    const struct {
        const wchar_t* value;
        int expected;
    } cases[] = {{L"12", 12}, {L" 12", 12}, {L"12abc", 12}, {L"x", 0}, {L"-5", -5}, {L"", 77}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "value \"" << WStringToString(c.value) << "\"");
        const zv::IniFile ini = zv::IniFile::Parse(std::wstring(L"[CONFIG]\nKey=") + c.value + L"\n");
        EXPECT_EQ(ini.GetInt(L"config", L"KEY", 77), c.expected);
    }
    EXPECT_EQ(zv::IniFile::Parse(L"[CONFIG]\n").GetInt(L"CONFIG", L"Key", 77), 77);
}

// Set rewrites the first matching line in the section and drops its indentation and spaces. The
// second SnapPath line, the one in [Other] and the stray line stay.
TEST(IniTextEdit, ChangesOnlyTheKeysLine) {
    const std::wstring before =
        L"; kept comment\r\n[Other]\r\nSnapPath=other\r\n[config]\r\n  snappath = old \r\nstray line\r\n"
        L"SnapPath=second\r\n\r\n[Last]\r\nX=1\r\n";
    zv::IniText text(before);
    text.Set(L"CONFIG", L"SnapPath", L"new");
    EXPECT_EQ(text.Text(),
              L"; kept comment\r\n[Other]\r\nSnapPath=other\r\n[config]\r\nSnapPath=new\r\nstray line\r\n"
              L"SnapPath=second\r\n\r\n[Last]\r\nX=1\r\n");
    // A new key goes behind the section's last filled line, before the blank line that separates
    // it from [Last].
    text.Set(L"CONFIG", L"Added", L"1");
    text.Remove(L"CONFIG", L"SNAPPATH");
    // Every line of the key goes, so that a second one can't come back as its value.
    EXPECT_EQ(text.Text(),
              L"; kept comment\r\n[Other]\r\nSnapPath=other\r\n[config]\r\nstray line\r\nAdded=1\r\n\r\n"
              L"[Last]\r\nX=1\r\n");
    // A text without a final line break gets one before the new section is added, so the header
    // does not run into "A=1".
    zv::IniText fresh(L"A=1");
    fresh.Set(L"CONFIG", L"Key", L"v");
    EXPECT_EQ(fresh.Text(), L"A=1\r\n[CONFIG]\r\nKey=v\r\n");
}

// The changed line takes the spelling of the call, MAPTYPE instead of mapType, and Voice is added
// at the end of [CONFIG]. The MapType in [Mine] is a different key and keeps its 7.
TEST_F(ProgramFolderTest, ConfigWritesKeepUnknownLinesByteForByte) {
    const std::wstring text =
        L"\x4E2D\x6587 unknown line\r\n[CONFIG]\r\n;note\r\nTESTALGSERVIP=10.0.0.1\r\n"
        L"mapType=2\r\n[Mine]\r\nMapType=7\r\n";
    WriteConfig(text);
    ASSERT_TRUE(WriteConfigString(L"MAPTYPE", L"1"));
    ASSERT_TRUE(WriteConfigInt(L"Voice", 30));
    EXPECT_EQ(ReadBytes(ConfigPath()),
              Utf16File(L"\x4E2D\x6587 unknown line\r\n[CONFIG]\r\n;note\r\nTESTALGSERVIP=10.0.0.1\r\n"
                        L"MAPTYPE=1\r\nVoice=30\r\n[Mine]\r\nMapType=7\r\n"));
    // An empty text removes the line, and the lower-case name still matches it.
    ASSERT_TRUE(WriteConfigString(L"testalgservip", L""));
    EXPECT_EQ(ReadBytes(ConfigPath()).find(zv::WideToUtf16Le(L"TESTALGSERVIP")), std::string::npos);
}

// Saving creates the folder as well as the file, and the new file starts with the [CONFIG] line.
TEST_F(ProgramFolderTest, MissingSettingsFolderIsMade) {
    std::filesystem::remove_all(folder_ / "Congfig");
    ASSERT_TRUE(WriteConfigInt(L"Voice", 3));
    EXPECT_EQ(ReadBytes(ConfigPath()), Utf16File(L"[CONFIG]\r\nVoice=3\r\n"));
}

// Limits the file size so that a write fails partway, then checks that the settings file still has
// its former bytes.
TEST_F(ProgramFolderTest, WriteStoppedByFileSizeLimitLeavesTheOldFile) {
    std::wstring big = L"[CONFIG]\r\n";
    // Each line has at least 12 characters, so 200 of them in UTF-16 take over 4800 bytes, well
    // above the limit of 1024.
    for (int i = 0; i < 200; ++i) big += L"Key" + std::to_wstring(i) + L"=value\r\n";
    WriteConfig(big);
    const std::string before = ReadBytes(ConfigPath());
    // The limit can't be raised again without privileges, so it is set in a child process and this
    // one stays unlimited.
    const pid_t child = ::fork();
    if (child == 0) {
        // Without this the signal would kill the child at the limit; ignored, it lets the write
        // return an error that WriteConfigString can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(WriteConfigString(L"Key0", L"changed") ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // 3 is the child's code for a write that returned false.
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(ReadBytes(ConfigPath()), before);
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "Congfig"))
        EXPECT_EQ(entry.path().filename(), "SysTemConfig.ini");  // no temporary file left behind
}

// Byte order marks give 2 for UTF-16LE, 3 for UTF-16BE and 4 for UTF-8. The two UTF-16 samples
// carry an explicit length because they contain a zero byte, where a plain literal would end.
TEST_F(ProgramFolderTest, DetectsTheEncodingByTheFirstBytes) {
    const struct {
        std::string bytes;
        int expected;
    } cases[] = {{std::string("\xFF\xFE[\0", 4), 2},
                 {std::string("\xFE\xFF\0[", 4), 3},
                 {"\xEF\xBB\xBF[C", 4},
                 {"[CO", 1},
                 {"ab", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        WriteBytes(ConfigPath(), c.bytes);
        EXPECT_EQ(DetectFileEncoding(zv::GetConfigFile()), c.expected);
    }
    // A missing file gives 0, the same result as the text "ab".
    EXPECT_EQ(DetectFileEncoding(L"/nonexistent/file.ini"), 0);
}

TEST_F(ProgramFolderTest, OldCodePageFileWithoutSectionIsConvertedAndRead) {
    // An older version's file: code page 936, no section line, LF line ends.
    const std::filesystem::path utf8 = folder_ / "old.txt";
    WriteBytes(utf8, "SnapPath=/data/\xE6\x8A\x93\xE5\x9B\xBE\nMapType=2\nRecordChn=5\n");
    // The iconv tool makes the code page 936 bytes, so the expected result does not rest on the
    // program's own conversion.
    ASSERT_EQ(
        std::system(("iconv -f UTF-8 -t CP936 " + utf8.string() + " > " + ConfigPath().string()).c_str()), 0);
    ASSERT_EQ(DetectFileEncoding(zv::GetConfigFile()), 1);
    EXPECT_EQ(ConvertConfigToUnicode(zv::GetConfigFile()), 1);
    // The conversion puts the missing section line in front and turns LF into CRLF; without the
    // section the keys could not be found under [CONFIG].
    EXPECT_EQ(ReadBytes(ConfigPath()),
              Utf16File(L"[CONFIG]\r\nSnapPath=/data/\x6293\x56FE\r\nMapType=2\r\nRecordChn=5\r\n"));
    EXPECT_EQ(ConvertConfigToUnicode(zv::GetConfigFile()), 1);  // once converted, left alone
    LoadSystemConfig();
    EXPECT_EQ(g_SysTemInfo.strSnapPath, L"/data/\x6293\x56FE");
    EXPECT_EQ(g_SysTemInfo.nMapType, 2);
    EXPECT_EQ(g_SysTemInfo.nRecordChn, 5);
}

// The counterpart of the test above: a file that already has its section only changes encoding.
TEST_F(ProgramFolderTest, OldFileWithSectionGetsNoSecondOne) {
    WriteBytes(ConfigPath(), "[CONFIG]\r\nMapType=3\r\n");
    EXPECT_EQ(ConvertConfigToUnicode(zv::GetConfigFile()), 1);
    EXPECT_EQ(ReadBytes(ConfigPath()), Utf16File(L"[CONFIG]\r\nMapType=3\r\n"));
}

// The values differ from what a load gives for a missing key, so a key that is not saved or not
// read shows up. MediaInfo, for example, is 0 here because its fallback is 1.
TEST_F(ProgramFolderTest, EveryKeySurvivesSaveAndLoad) {
    SystemConfigInfo& info = g_SysTemInfo;
    info.strSnapPath = L"/snap/\x5FEB\x7167";
    info.strSaveFilePath = L"/cut";
    info.strGstFile = L"/maps/World.gst";
    info.nMapType = 2;
    info.bConvertGPS = 0;
    // An index of 10 or less, so the language rule leaves the map type 2 and ConvertGPS 0 set
    // above.
    info.nLanguage = 3;
    info.nSnapPicFormat = 2;
    info.nRecordChn = 0x8001;
    info.bAddOSD = 1;
    info.bMediaInfo = 0;
    info.nVideoScale = 0;
    info.bLowPass = 1;
    // One decimal place, as many as the file keeps.
    info.fLowPassValue = 0.3f;
    info.bNSEnable = 1;
    info.nNSValue = 2;
    info.bShowGeo = 1;
    info.bSpeedMPH = 1;
    // Characters beyond ASCII check the way through UTF-8 and Base64 and back.
    info.strGoogleKey = L"key-\x00E9\x4E2D";
    info.strMBackupPath = L"/backup";
    info.nProgressLength = 60;
    info.bEnableSkipFrame = 1;
    info.nSearchTimeType = 1;
    info.nBeforeTime = 11;
    info.nAfterTime = 12;
    info.nEventBeforeTime = 13;
    info.nEventAfterTime = 14;
    info.bBackUpConvCompType = 1;
    info.backUpCompType = 2;
    info.strEqualize = L"1,2,3";
    info.nVoice = 40;
    // A real copy: info refers to g_SysTemInfo, which is reset before the load.
    const SystemConfigInfo saved = info;
    // Both saves are needed, as Equalize and Voice are written only by the second. It also has to
    // leave the keys of the first in place.
    ASSERT_TRUE(SaveSystemConfig());
    ASSERT_TRUE(SaveCloseTimeConfig());
    // Keys only ever edited by hand.
    zv::IniText text = *zv::IniText::Read(zv::GetConfigFile());
    for (const auto& [key, value] : {std::pair{L"DELAYTIME", L"250"},
                                     {L"REMOVEAUDIO", L"1"},
                                     {L"MAXFOUR2ONETIME", L"600"},
                                     {L"TESTALGSERVIP", L"10.1.1.1"},
                                     {L"TESTALGDEVID", L"dev"},
                                     {L"TESTALGPORT", L"9000"},
                                     {L"DEFAULTMAPKEY", L"Install_Key-1"},
                                     {L"MAPTILEURL", L"https://tiles.example/{z}/{x}/{y}.png"}})
        text.Set(L"CONFIG", key, value);
    ASSERT_TRUE(text.Save(zv::GetConfigFile()));

    // Clears the record, so the values checked below can come only from the file.
    info = SystemConfigInfo();
    LoadSystemConfig();
    EXPECT_EQ(info.strSnapPath, saved.strSnapPath);
    EXPECT_EQ(info.strSaveFilePath, saved.strSaveFilePath);
    EXPECT_EQ(info.strGstFile, saved.strGstFile);
    EXPECT_EQ(info.nMapType, 2);
    EXPECT_EQ(info.bConvertGPS, 0);
    EXPECT_EQ(info.nLanguage, 3);
    // The load also sets the process-wide language index, not just the record's field.
    EXPECT_EQ(zv::GetLanguageIndex(), 3u);
    EXPECT_EQ(info.nSnapPicFormat, 2);
    EXPECT_EQ(info.nRecordChn, 0x8001);
    EXPECT_EQ(info.bAddOSD, 1);
    EXPECT_EQ(info.bMediaInfo, 0);
    EXPECT_EQ(info.nVideoScale, 0);
    EXPECT_EQ(info.bLowPass, 1);
    EXPECT_FLOAT_EQ(info.fLowPassValue, 0.3f);
    EXPECT_EQ(info.bNSEnable, 1);
    EXPECT_EQ(info.nNSValue, 2);
    EXPECT_EQ(info.bShowGeo, 1);
    EXPECT_EQ(info.bSpeedMPH, 1);
    EXPECT_EQ(info.strGoogleKey, saved.strGoogleKey);
    EXPECT_EQ(info.strMBackupPath, L"/backup");
    EXPECT_EQ(info.nProgressLength, 60);
    EXPECT_EQ(info.bEnableSkipFrame, 1);
    EXPECT_EQ(info.nSearchTimeType, 1);
    EXPECT_EQ(info.nBeforeTime, 11);
    EXPECT_EQ(info.nAfterTime, 12);
    EXPECT_EQ(info.nEventBeforeTime, 13);
    EXPECT_EQ(info.nEventAfterTime, 14);
    EXPECT_EQ(info.bBackUpConvCompType, 1);
    EXPECT_EQ(info.backUpCompType, 2);
    EXPECT_EQ(info.nDelayTime, 250);
    EXPECT_EQ(info.bConvNoAudio, 1);
    EXPECT_EQ(info.nMaxFour2OneTime, 600);
    EXPECT_EQ(info.strTestAlgServIP, L"10.1.1.1");
    EXPECT_EQ(info.strTestAlgDevID, L"dev");
    EXPECT_EQ(info.nTestAlgPort, 9000);
    EXPECT_EQ(info.strDefaultMapKey, L"Install_Key-1");
    EXPECT_EQ(info.strMapTileUrl, L"https://tiles.example/{z}/{x}/{y}.png");
    // The play grid reads these two itself.
    const zv::IniFile ini = *zv::IniFile::Load(zv::GetConfigFile());
    EXPECT_EQ(ini.Get(L"CONFIG", L"Equalize"), L"1,2,3");
    EXPECT_EQ(ini.GetInt(L"CONFIG", L"Voice", 0), 40);
    EXPECT_EQ(ini.Get(L"CONFIG", L"LOWPASSVALUE"), L"0.3");
    // The published copy follows the load.
    EXPECT_EQ(zv::CurrentSystemInfo()->nRecordChn, 0x8001);
}

// With no file the load takes every fallback, then fills both folders. That makes it save, which
// is why the file can be read back further down.
TEST_F(ProgramFolderTest, MissingFileGivesDefaultsAndWritesTheDefaultFolders) {
    std::filesystem::remove_all(folder_ / "Congfig");
    LoadSystemConfig();
    EXPECT_EQ(g_SysTemInfo.nRecordChn, 65535);
    EXPECT_EQ(g_SysTemInfo.bConvertGPS, 1);
    EXPECT_EQ(g_SysTemInfo.nBeforeTime, 10);
    EXPECT_EQ(g_SysTemInfo.nNSValue, 1);
    EXPECT_FLOAT_EQ(g_SysTemInfo.fLowPassValue, 0.8f);
    EXPECT_EQ(g_SysTemInfo.strSnapPath, StringToWString((folder_ / "SnapFile").string()));
    // The folders must exist on disk, not merely be named in the settings.
    EXPECT_TRUE(std::filesystem::is_directory(folder_ / "SnapFile"));
    EXPECT_TRUE(std::filesystem::is_directory(folder_ / "BackUpFile"));
    const zv::IniFile ini = *zv::IniFile::Load(zv::GetConfigFile());
    EXPECT_EQ(ini.Get(L"CONFIG", L"SaveFilePath"), StringToWString((folder_ / "BackUpFile").string()));
    // The save removes an empty map key instead of writing "GOOGLEKEY=".
    EXPECT_FALSE(ini.Get(L"CONFIG", L"GOOGLEKEY"));  // an empty key is no line
}

TEST_F(ProgramFolderTest, PipeInPlaceOfTheFileGivesDefaultsWithoutWaiting) {
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so code
    // that opened it that way would hang the test.
    ASSERT_EQ(::mkfifo(ConfigPath().c_str(), 0600), 0);
    EXPECT_EQ(DetectFileEncoding(zv::GetConfigFile()), 0);
    EXPECT_EQ(ConvertConfigToUnicode(zv::GetConfigFile()), 1);
    // The default folders make this load try a save too; that save fails on the pipe and the load
    // still finishes.
    LoadSystemConfig();
    EXPECT_EQ(g_SysTemInfo.nRecordChn, 65535);
    EXPECT_FALSE(SaveSystemConfig());  // a pipe is never replaced by a settings file
}

// Turns UTF-16LE bytes into UTF-16BE. The last byte of an odd-sized text stays where it is.
std::string SwapPairs(std::string bytes) {
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
    return bytes;
}

// Settings files as users and editors leave them, through start-up, a save and the next start: every key
// the file held is still read, or the file as it was is kept beside it as ".bad".
TEST_F(ProgramFolderTest, EverySettingsFileKeepsItsKeysThroughStartAndSave) {
    // In the cases with a damaged or huge line these keys stand behind it, so a reader that gives
    // up at that line loses them and fails.
    const std::wstring keys = L"Language=2\r\nSnapPath=/snap/\x5FEB\x7167\r\nSaveFilePath=/cut\r\n";
    const std::wstring unicode = L"[CONFIG]\r\n" + keys;
    const std::string utf8 = WStringToString(unicode);
    // The last two cases hold text that has no exact conversion, a lone surrogate and a broken
    // code page 936 character, and only these expect a \".bad\" copy. The long line has 5 << 20
    // characters, about 10 MB in UTF-16.
    const struct {
        const char* name;
        std::string bytes;
        bool keptAsBad;
    } cases[] = {
        {"unclosed [ line", Utf16File(L"[CONFIG]\r\n[not a section\r\n" + keys), false},
        {"UTF-8 with a stray NUL", "[CONFIG]\r\nX=a" + std::string(1, '\0') + "b\r\n" + WStringToString(keys),
         false},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + utf8, false},
        {"UTF-16BE with its mark", "\xFE\xFF" + SwapPairs(zv::WideToUtf16Le(unicode)), false},
        {"UTF-16BE without a mark", SwapPairs(zv::WideToUtf16Le(unicode)), false},
        {"UTF-16LE without a mark", zv::WideToUtf16Le(unicode), false},
        {"code page 936",
         "[CONFIG]\r\nLanguage=2\r\nSnapPath=/snap/\xBF\xEC\xD5\xD5\r\nSaveFilePath=/cut\r\n", false},
        {"10 MB line", Utf16File(L"[CONFIG]\r\nLong=" + std::wstring(5 << 20, L'x') + L"\r\n" + keys), false},
        {"UTF-16LE with a lone surrogate",
         Utf16File(L"[CONFIG]\r\nX=") + std::string("\x00\xD8", 2) + zv::WideToUtf16Le(L"\r\n" + keys), true},
        {"code page 936 with a broken character",
         "[CONFIG]\r\nX=\x81\x20\r\nLanguage=2\r\nSnapPath=/snap/\xBF\xEC\xD5\xD5\r\nSaveFilePath=/cut\r\n",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy left by the case before would make the existence check below meaningless.
        std::filesystem::remove(ConfigPath().string() + ".bad");
        WriteBytes(ConfigPath(), c.bytes);
        ASSERT_EQ(ConvertConfigToUnicode(zv::GetConfigFile()), 1);
        // Reset before each of the two loads, so a key lost from the file can't pass on a value
        // left in memory.
        g_SysTemInfo = SystemConfigInfo();
        LoadSystemConfig();
        // A changed setting, so the second load also proves that the save reached the file.
        g_SysTemInfo.nMapType = 2;
        ASSERT_TRUE(SaveSystemConfig());
        g_SysTemInfo = SystemConfigInfo();
        LoadSystemConfig();
        EXPECT_EQ(g_SysTemInfo.nLanguage, 2);
        EXPECT_EQ(g_SysTemInfo.strSnapPath, L"/snap/\x5FEB\x7167");
        EXPECT_EQ(g_SysTemInfo.strSaveFilePath, L"/cut");
        EXPECT_EQ(g_SysTemInfo.nMapType, 2);
        const std::filesystem::path bad = ConfigPath().string() + ".bad";
        EXPECT_EQ(std::filesystem::exists(bad), c.keptAsBad);
        if (c.keptAsBad) {
            // The copy must hold the bytes from before the conversion, not a converted text.
            EXPECT_EQ(ReadBytes(bad), c.bytes);
        }
    }
    // Language=2 set the process-wide index to 2; later tests expect to start from 0.
    zv::SetLanguageIndex(0);
}

// A save killed at any moment leaves the old file or the new one, and the next start removes what the
// killed write left.
TEST_F(ProgramFolderTest, ASaveKilledMidwayLeavesOldOrNewFileAndNoTemporaryAfterTheNextStart) {
    // The padding makes the file about 2 MB in UTF-16, so a save takes long enough to be hit by
    // the kill. The two versions use different letters, so a mixture of them would match neither.
    const std::wstring old = L"[CONFIG]\r\nVoice=1\r\nPad=" + std::wstring(1 << 20, L'o') + L"\r\n";
    const std::wstring changed = L"[CONFIG]\r\nVoice=2\r\nPad=" + std::wstring(1 << 20, L'n') + L"\r\n";
    // Different delays let the kill land at different stages, from before the first save to after
    // several.
    for (const int delayMicroseconds : {0, 200, 1000, 3000, 10000, 30000}) {
        SCOPED_TRACE(delayMicroseconds);
        WriteConfig(old);
        const pid_t child = ::fork();
        if (child == 0) {
            // Never ends by itself and writes the changed text first. SIGKILL can't be caught, so
            // the child gets no chance to clean up.
            for (bool which = false;; which = !which)
                zv::IniText(which ? old : changed).Save(zv::GetConfigFile());
        }
        ::usleep(static_cast<useconds_t>(delayMicroseconds));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // Compared as a whole, so a shortened or mixed file fails.
        const std::string bytes = ReadBytes(ConfigPath());
        EXPECT_TRUE(bytes == Utf16File(old) || bytes == Utf16File(changed));
        // Does the cleaning of the next start; a temporary file from the killed save must be gone
        // afterwards.
        zv::RemoveLeftoverTemporaries(zv::GetConfigFile());
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_ / "Congfig"))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"SysTemConfig.ini"});
    }
}

// Only the settings file's name followed by a dot and six letters or digits is removed. The other
// names differ in one point each: a three-letter ending, a seventh character, another base name.
// The \".bad\" copy must survive because it may hold the user's only intact settings.
TEST_F(ProgramFolderTest, LeftoverCleaningTouchesOnlyNamesOfTheWritersPattern) {
    for (const char* name :
         {"SysTemConfig.ini.Ab12Z9", "SysTemConfig.ini.bad", "SysTemConfig.ini.Ab12Z9x", "Other.ini.Ab12Z9"})
        WriteBytes(folder_ / "Congfig" / name, "x");
    zv::RemoveLeftoverTemporaries(zv::GetConfigFile());
    EXPECT_FALSE(std::filesystem::exists(folder_ / "Congfig" / "SysTemConfig.ini.Ab12Z9"));
    EXPECT_TRUE(std::filesystem::exists(folder_ / "Congfig" / "SysTemConfig.ini.bad"));
    EXPECT_TRUE(std::filesystem::exists(folder_ / "Congfig" / "SysTemConfig.ini.Ab12Z9x"));
    EXPECT_TRUE(std::filesystem::exists(folder_ / "Congfig" / "Other.ini.Ab12Z9"));
}

TEST_F(ProgramFolderTest, RelativeOutputFoldersAreTakenAgainstTheProgramFolder) {
    // The first value looks like a number but is still a folder name; the second shows that a path
    // with a subfolder is kept whole.
    WriteConfig(L"[CONFIG]\r\nSnapPath=-2147483648\r\nSaveFilePath=cut/here\r\n");
    LoadSystemConfig();
    EXPECT_EQ(g_SysTemInfo.strSnapPath, StringToWString((folder_ / "-2147483648").string()));
    EXPECT_EQ(g_SysTemInfo.strSaveFilePath, StringToWString((folder_ / "cut/here").string()));
}

TEST_F(ProgramFolderTest, RecordChannelsZeroMeansAll) {
    // Both folders are given, so the load has no default to fill in and does not rewrite the file.
    WriteConfig(L"[CONFIG]\r\nRecordChn=0\r\nSnapPath=/s\r\nSaveFilePath=/c\r\n");
    LoadSystemConfig();
    EXPECT_EQ(g_SysTemInfo.nRecordChn, 65535);
}

// Goes through the language rule. Identifiers 1028 and 1033 force map type 1 whatever the file
// says. Others above 10, such as 2052 and 9999, keep map type 1 with ConvertGPS 0 and turn the
// rest into 0 with ConvertGPS 1. An identifier without an index of its own stays as it is, so 9999
// comes back as 9999.
TEST_F(ProgramFolderTest, LanguageIdentifierSetsIndexAndMap) {
    const struct {
        int language;
        int mapType;
        int index;
        int expectedMap;
        int expectedGps;
    } cases[] = {
        {0, 0, 0, 0, 5},       {0, 1, 0, 1, 5},       {0, 2, 0, 2, 5},    {2, 0, 2, 0, 5},
        {2, 1, 2, 1, 5},       {2, 2, 2, 2, 5},       {1028, 0, 1, 1, 1}, {1028, 1, 1, 1, 1},
        {1028, 2, 1, 1, 1},    {1033, 0, 2, 1, 0},    {1033, 1, 2, 1, 0}, {1033, 2, 2, 1, 0},
        {2052, 0, 0, 0, 1},    {2052, 1, 0, 1, 0},    {2052, 2, 0, 0, 1}, {9999, 0, 9999, 0, 1},
        {9999, 1, 9999, 1, 0}, {9999, 2, 9999, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Language " << c.language << " MapType " << c.mapType);
        // ConvertGPS 5 in the file shows whether the rule touched it.
        WriteConfig(L"[CONFIG]\r\nSnapPath=/s\r\nSaveFilePath=/c\r\nConvertGPS=5\r\nLanguage=" +
                    std::to_wstring(c.language) + L"\r\nMapType=" + std::to_wstring(c.mapType) + L"\r\n");
        LoadSystemConfig();
        EXPECT_EQ(g_SysTemInfo.nLanguage, c.index);
        EXPECT_EQ(zv::GetLanguageIndex(), static_cast<unsigned>(c.index));
        EXPECT_EQ(g_SysTemInfo.nMapType, c.expectedMap);
        EXPECT_EQ(g_SysTemInfo.bConvertGPS, c.expectedGps);
    }
    // The file keeps the identifier until the next save writes the index.
    EXPECT_EQ(zv::IniFile::Load(zv::GetConfigFile())->GetInt(L"CONFIG", L"Language", 0), 9999);
    WriteConfig(L"[CONFIG]\r\nSnapPath=/s\r\nSaveFilePath=/c\r\nLanguage=1028\r\n");
    LoadSystemConfig();
    // Writes the index 1 in place of the identifier 1028.
    ASSERT_TRUE(SaveSystemConfig());
    EXPECT_EQ(zv::IniFile::Load(zv::GetConfigFile())->GetInt(L"CONFIG", L"Language", 0), 1);
    // The index is process-wide and would otherwise carry over to later tests.
    zv::SetLanguageIndex(0);
}

// Configured needs all three values with a port of 1 or more, while a single one is enough for the
// other check. A port of 0 or -1 counts as not set in both, as the first two rows show.
TEST_F(ProgramFolderTest, TestServerSettings) {
    const struct {
        const wchar_t* address;
        int port;
        const wchar_t* id;
        bool configured;
        bool any;
    } cases[] = {
        {L"", -1, L"", false, false},         {L"", 0, L"", false, false},
        {L"", 1, L"", false, true},           {L"10.0.0.1", -1, L"", false, true},
        {L"", 0, L"dev", false, true},        {L"10.0.0.1", 0, L"dev", false, true},
        {L"10.0.0.1", 1, L"", false, true},   {L"", 1, L"dev", false, true},
        {L"10.0.0.1", 1, L"dev", true, true}, {L"10.0.0.1", -1, L"dev", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << WStringToString(c.address) << " port " << c.port << " id " << WStringToString(c.id));
        WriteConfig(std::wstring(L"[CONFIG]\r\nTESTALGSERVIP=") + c.address + L"\r\nTESTALGPORT=" +
                    std::to_wstring(c.port) + L"\r\nTESTALGDEVID=" + c.id + L"\r\n");
        // The checks read the published copy, which this load renews for each case.
        LoadSystemConfig();
        EXPECT_EQ(IsTestServerConfigured(), c.configured);
        EXPECT_EQ(HasAnyTestServerSetting(), c.any);
    }
}

TEST_F(ProgramFolderTest, MapKeyIsStoredAsStandardBase64) {
    // 75 one-byte and 75 three-byte characters give the 300 bytes.
    std::wstring longKey;
    for (int i = 0; i < 150; ++i)
        longKey += i % 2 ? L"\x4E2D" : L"k";  // 300 UTF-8 bytes: beyond any old buffer
    for (const std::wstring& key : {std::wstring(L"AIzaSy-test_key"), longKey}) {
        SCOPED_TRACE(WStringToString(key));
        g_SysTemInfo.strGoogleKey = key;
        ASSERT_TRUE(SaveSystemConfig());
        const std::wstring stored = *zv::IniFile::Load(zv::GetConfigFile())->Get(L"CONFIG", L"GOOGLEKEY");
        const std::filesystem::path plain = folder_ / "key.txt";
        WriteBytes(plain, WStringToString(key));
        // Compared with the output of the base64 tool, so an encoder and decoder that share the
        // same mistake can't pass. The option -w0 keeps the tool from breaking the long line.
        EXPECT_EQ(WStringToString(stored), CommandOutput("base64 -w0 " + plain.string()));
        // Emptied, so the load has to bring the key back from the file.
        g_SysTemInfo.strGoogleKey.clear();
        LoadSystemConfig();
        EXPECT_EQ(g_SysTemInfo.strGoogleKey, key);
    }
}

// The German locale writes a comma in decimals. Formatting that followed it would store \"0,3\",
// and parsing that followed it would stop at the dot of \"0.6\" and give 0.
TEST_F(ProgramFolderTest, LowPassValueUsesADotWhateverTheLocale) {
    if (!std::setlocale(LC_ALL, "de_DE.utf8")) GTEST_SKIP() << "no German locale";
    g_SysTemInfo.fLowPassValue = 0.3f;
    // Kept in a variable and checked only after the locale is back to \"C\", so that reporting a
    // failure does not run under the German one.
    const bool saved = SaveSystemConfig();
    const std::optional<std::wstring> stored =
        zv::IniFile::Load(zv::GetConfigFile())->Get(L"CONFIG", L"LOWPASSVALUE");
    // A separate text for reading, so this half does not depend on what the save wrote.
    WriteConfig(L"[CONFIG]\r\nLOWPASSVALUE=0.6\r\nSnapPath=/s\r\nSaveFilePath=/c\r\n");
    LoadSystemConfig();
    std::setlocale(LC_ALL, "C");
    EXPECT_TRUE(saved);
    EXPECT_EQ(stored, L"0.3");
    EXPECT_FLOAT_EQ(g_SysTemInfo.fLowPassValue, 0.6f);
}

TEST(Base64, DecodeSkipsLineEndsAndTakesForeignCharactersAsZero) {
    // The line break sits between two groups of four and has no effect on the result.
    EXPECT_EQ(zv::Base64Decode("aGVs\r\nbG8="), "hello");
    // Without padding the seven characters carry 42 bits, enough for five bytes; the two bits left
    // over are dropped.
    EXPECT_EQ(zv::Base64Decode("aGVsbG8"), "hello");
    // A stands for zero and the star is taken as zero too, which gives 12 zero bits and so one
    // zero byte.
    EXPECT_EQ(zv::Base64Decode("A*=="), std::string(1, '\0'));
    EXPECT_EQ(zv::Base64Encode(""), "");
    // Two bytes are 16 bits, which need three characters and one padding sign.
    EXPECT_EQ(zv::Base64Encode("ab"), "YWI=");
}

}  // namespace
