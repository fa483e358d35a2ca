/*
 * Checks how texts are looked up by language, how INI files are read, and how log lines pass a
 * level, are cut and reach their outputs. The language file, the language index and the program
 * folder are process-wide and outlast a test, so the fixtures set the ones they need before they
 * look anything up. The log level comes out of the same language file, from Debug in its LangList
 * section, so the logging tests change level by writing a small file and naming it. Their results
 * are read back from a glog sink, from stderr and from the log folder.
 */
#include <glog/logging.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "player/base/core/ini_file.h"
#include "player/base/core/language_text.h"
#include "player/base/core/log.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/tests/temp_path.h"
#include "player/base/core/text_convert.h"

namespace {

namespace fs = std::filesystem;
using zv::shell::test::TempPath;

// The debug channel is read once per process: switch it on before anything writes to it.
const bool kDebugChannelOn = ::setenv("ZV_DEBUG_OUTPUT", "1", 1) == 0;

// Writes an INI file the way the program stores it: UTF-16LE with a byte-order mark.
void WriteUtf16Ini(const fs::path& path, const std::wstring& text) {
    // The text is streamed as a std::string, so the zero high bytes of ASCII characters are
    // written too: "T" becomes 54 00. The stream is a temporary, so the file is flushed and closed
    // when the statement ends and can be read at once.
    std::ofstream(path, std::ios::binary) << "\xFF\xFE" << zv::WideToUtf16Le(text);
}

// The built language file, as the program folder holds it.
TEST(LanguageFile, TheBuildWritesItAsUtf16WithTheMessageBoxTexts) {
    // Names no language file of its own: the lookups below count on the one in the program folder
    // still being current, so this test has to run before those that call SetLanguageFile or
    // SetProgramFolder.
    const fs::path built = fs::path(WStringToString(zv::GetProgramFolder())) / "Language" / "SvrLanguage.ini";
    std::ifstream file(built, std::ios::binary);
    ASSERT_TRUE(file) << built;
    char bom[2] = {};
    file.read(bom, 2);
    EXPECT_EQ(std::string(bom, 2), "\xFF\xFE");

    for (const wchar_t* key : {L"Main_Msg_ClueOn", L"Main_Btn_OK", L"Main_Btn_Cancel"}) {
        for (const wchar_t* language : {L"0", L"1", L"2", L"3", L"4"}) {
            // A lookup that fails returns the key itself, so any other result proves that this
            // language has its own entry.
            EXPECT_NE(GetLangString(key, language), key) << WStringToString(key) << WStringToString(language);
        }
    }
    EXPECT_EQ(GetLangString(L"Main_Btn_Cancel", L"2"), L"Cancel");
    EXPECT_EQ(GetLangString(L"Main_Msg_ClueOn", L"0"), L"提示");
}

// Gives each test a newly written file with sections for languages 0 and 2, and starts it in
// language 0.
class LanguageText : public testing::Test {
protected:
    void SetUp() override {
        WriteUtf16Ini(path_,
                      L"[Lang0]\r\nTitle=标题\r\n[Lang2]\r\nTitle = \"Title\" \r\nTITLE=second\r\n"
                      L"Emoji=\U0001F600\r\n; Note=comment\r\n");
        // The path is the same for each test in the process. Naming it again, after the file is
        // written, drops the texts kept from the previous test.
        zv::SetLanguageFile(StringToWString(path_.string()));
        zv::SetLanguageIndex(0);
    }
    void TearDown() override { fs::remove(path_); }

    fs::path path_ = TempPath("texts.ini");
};

TEST_F(LanguageText, LooksUpTheCurrentLanguageOrTheGivenSection) {
    EXPECT_EQ(GetLangString(L"Title"), L"标题");
    zv::SetLanguageIndex(2);
    EXPECT_EQ(GetLangString(L"title"), L"Title");  // names match without case, first key counts, quotes go
    // The second argument picks section Lang0 for this one lookup. The current language stays 2,
    // as the next line shows: Emoji exists only in Lang2.
    EXPECT_EQ(GetLangString(L"Title", L"0"), L"标题");
    // U+1F600 lies above U+FFFF, so the file holds it as the pair D83D DE00, which must come back
    // as one wide character.
    EXPECT_EQ(GetLangString(L"Emoji"), L"\U0001F600");
}

TEST_F(LanguageText, TextsComeFromMemoryUntilTheLanguageOrTheFileChanges) {
    EXPECT_EQ(GetLangString(L"Title"), L"标题");
    // The file on disk is not looked at again for each text.
    WriteUtf16Ini(path_, L"[Lang0]\r\nTitle=new\r\n[Lang2]\r\nTitle=fresh\r\n");
    EXPECT_EQ(GetLangString(L"Title"), L"标题");
    // Switching the language reads it again.
    zv::SetLanguageIndex(2);
    EXPECT_EQ(GetLangString(L"Title"), L"fresh");
    // Language 0 is new as well, so the switch reread the whole file and not just the section of
    // the new language.
    EXPECT_EQ(GetLangString(L"Title", L"0"), L"new");
    fs::remove(path_);
    // With the file gone, the text can only come from memory. Naming the path again then discards
    // it, and the lookup falls back to the key.
    EXPECT_EQ(GetLangString(L"Title"), L"fresh");
    zv::SetLanguageFile(StringToWString(path_.string()));
    EXPECT_EQ(GetLangString(L"Title"), L"Title");
}

TEST_F(LanguageText, AMissingKeySectionOrFileShowsTheKey) {
    EXPECT_EQ(GetLangString(L"Record_Msg_TimeError"), L"Record_Msg_TimeError");
    EXPECT_EQ(GetLangString(L"Title", L"7"), L"Title");
    // Note stands in Lang2 only on a line that starts with a semicolon, which does not count as a
    // key.
    EXPECT_EQ(GetLangString(L"Note", L"2"), L"Note");
    zv::SetLanguageFile(L"/nonexistent/SvrLanguage.ini");
    EXPECT_EQ(GetLangString(L"Title"), L"Title");
    const std::wstring longKey(300, L'k');
    // The limit of 258 characters holds for the fallback too: a missing key of 300 characters
    // comes back without its last 42.
    EXPECT_EQ(GetLangString(longKey), longKey.substr(0, 258));
}

TEST(IniFile, ReadsUtf8WithoutAByteOrderMarkAndNumbers) {
    const fs::path path = TempPath("plain.ini");
    std::ofstream(path) << "[LangList]\nDebug= 2 \nBad=x\n[Other]\nDebug=5\n";
    const std::optional<zv::IniFile> ini = zv::IniFile::Load(StringToWString(path.string()));
    // Load has taken the contents into memory, so the file can go before the values are checked.
    fs::remove(path);
    ASSERT_TRUE(ini);
    EXPECT_EQ(ini->GetInt(L"langlist", L"Debug", 9), 2);
    // A key that is present but not a number gives 0; the default of 9 is only for a key that is
    // missing, as on the next line.
    EXPECT_EQ(ini->GetInt(L"LangList", L"Bad", 9), 0);
    EXPECT_EQ(ini->GetInt(L"LangList", L"Missing", 9), 9);
    EXPECT_FALSE(zv::IniFile::Load(L"/nonexistent.ini"));
}

TEST(LogLevelGate, ReadsTheLevelAtMostEvery3600Ms) {
    int reads = 0;
    std::optional<int> level = 1;
    // The gate asks through references to the locals, so the test can change the level behind its
    // back and count how often it looks.
    zv::LogLevelGate gate([&] {
        ++reads;
        return level;
    });
    EXPECT_TRUE(gate.Enabled(1, 0xFFFFF000u));
    level = 0;
    EXPECT_TRUE(gate.Enabled(1, 0xFFFFF000u + 3600));  // not read again yet
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(gate.Enabled(1, 0x00000200u));  // 4608 ms later, across the wrap of the tick count
    EXPECT_EQ(reads, 2);
    level = std::nullopt;  // no level known: shut, and asked again next time
    EXPECT_FALSE(gate.Enabled(2, 0x00000200u + 4000));
    EXPECT_FALSE(gate.Enabled(2, 0x00000200u + 4001));
    // The last two calls are 1 ms apart and still both read, taking the count from 2 to 4: an
    // unknown level is not kept for 3600 ms as a known one is.
    EXPECT_EQ(reads, 4);
}

TEST(LogLevelGate, TheLevelSelectsWhatIsWritten) {
    const struct {
        int setting;
        bool info, error;
    } cases[] = {{0, false, false}, {1, true, true}, {2, false, true}, {3, false, false}};
    for (const auto& c : cases) {
        // A new gate has to read on its first call even at tick 0, or settings 1 and 2 would not
        // open it.
        zv::LogLevelGate gate([&] { return std::optional<int>(c.setting); });
        EXPECT_EQ(gate.Enabled(1, 0), c.info) << c.setting;
        EXPECT_EQ(gate.Enabled(2, 0), c.error) << c.setting;
    }
}

// Collects what reaches glog.
class CapturingSink : public google::LogSink {
public:
    void send(google::LogSeverity, const char*, const char*, int, const google::LogMessageTime&,
              const char* message, size_t length) override {
        std::lock_guard<std::mutex> lock(lock_);
        // The message is copied by its length, as glog's pointer is only good during the call and
        // need not end in a zero byte.
        lines_.emplace_back(message, length);
    }
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(lock_);
        // Hands over the lines and leaves an empty list under one lock, so the next Take sees only
        // what was logged since.
        return std::exchange(lines_, {});
    }

private:
    std::mutex lock_;
    std::vector<std::string> lines_;
};

class Logging : public testing::Test {
protected:
    static void SetUpTestSuite() {
        fs::create_directories(Folder());
        zv::SetProgramFolder(StringToWString(Folder().string()));
        // The folder must exist and be set before this call, since the log files are expected in
        // "log" below it.
        zv::InitLogging();
    }
    static void TearDownTestSuite() { fs::remove_all(Folder()); }
    static fs::path Folder() { return TempPath("program"); }

    void SetUp() override { google::AddLogSink(&sink_); }
    // glog keeps the bare pointer, so the sink must be taken out before the fixture that owns it
    // is destroyed.
    void TearDown() override { google::RemoveLogSink(&sink_); }

    // Switches the level by pointing the program at a language file that holds it.
    void UseLevel(int level) {
        const fs::path path = Folder() / ("level" + std::to_string(level) + ".ini");
        WriteUtf16Ini(path, L"[LangList]\r\nDebug=" + std::to_wstring(level) + L"\r\n");
        // The tests log straight after this, so the new level has to count at once and not when
        // 3600 ms have passed.
        zv::SetLanguageFile(StringToWString(path.string()));
    }

    void LogOneOfEach() {
        LogInfoA("shell/test.cpp[1]:Test::A", "info %d", 1);
        LogWarnA("shell/test.cpp[2]:Test::A", "warn %s", "a");
        LogInfoW("shell/test.cpp[3]:Test::W", L"info %ls", L"中");
        LogWarnW("shell/test.cpp[4]:Test::W", L"warn %d", 4);
    }

    CapturingSink sink_;
};

TEST_F(Logging, TheLevelSwitchChangesWhatReachesTheLog) {
    UseLevel(1);
    LogOneOfEach();
    EXPECT_EQ(sink_.Take(), (std::vector<std::string>{"ZV-CLIENT:shell/test.cpp[1]:Test::A:info 1",
                                                      "ZV-CLIENT:shell/test.cpp[2]:Test::A:warn a",
                                                      "ZV-CLIENT:shell/test.cpp[3]:Test::W:info \xE4\xB8\xAD",
                                                      "ZV-CLIENT:shell/test.cpp[4]:Test::W:warn 4"}));
    UseLevel(2);
    LogOneOfEach();
    EXPECT_EQ(sink_.Take(), (std::vector<std::string>{"ZV-CLIENT:shell/test.cpp[2]:Test::A:warn a",
                                                      "ZV-CLIENT:shell/test.cpp[4]:Test::W:warn 4"}));
    UseLevel(0);
    LogOneOfEach();
    EXPECT_TRUE(sink_.Take().empty());
}

TEST_F(Logging, LongMessagesAreCutOnCharacters) {
    UseLevel(1);
    std::string narrow = "a";
    for (int i = 0; i < 400; ++i) narrow += "\xE4\xB8\xAD";  // 1201 bytes
    LogWarnA("L", "%s", narrow.c_str());
    LogWarnW("L", L"%ls", std::wstring(600, L'中').c_str());
    const std::vector<std::string> lines = sink_.Take();
    ASSERT_EQ(lines.size(), 2u);
    // 1036 bytes are the "a" and 345 whole characters of three bytes. The next one would end at
    // byte 1039 and is dropped entirely, not split.
    EXPECT_EQ(lines[0], "ZV-CLIENT:L:" + narrow.substr(0, 1036));
    // Wide text is limited in characters before it becomes UTF-8: 518 of the 600 stay, which is
    // 1554 bytes.
    EXPECT_EQ(StringToWString(lines[1]), L"ZV-CLIENT:L:" + std::wstring(518, L'中'));
}

TEST_F(Logging, LinesGoToTheLogFolderAndTheDebugChannel) {
    ASSERT_TRUE(kDebugChannelOn);
    UseLevel(1);
    testing::internal::CaptureStderr();
    LogInfoA("F", "first");
    LogWarnA("F", "second");
    const std::string debug = testing::internal::GetCapturedStderr();
    // Equality, not a search: it would also fail if glog put its own copy of a line on stderr.
    EXPECT_EQ(debug, "ZV-CLIENT:F:first\nZV-CLIENT:F:second");

    // glog buffers its files, so without the flush the lines might not be on disk yet.
    google::FlushLogFiles(google::GLOG_INFO);
    std::string logged;
    // glog picks the file names, so all files are joined. Earlier tests of this suite logged here
    // too, hence the search below instead of a comparison.
    for (const fs::directory_entry& entry : fs::directory_iterator(Folder() / "log")) {
        std::ifstream file(entry.path());
        logged.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    EXPECT_NE(logged.find("ZV-CLIENT:F:first\n"), std::string::npos);
    EXPECT_NE(logged.find("ZV-CLIENT:F:second\n"), std::string::npos);
}

}  // namespace

namespace {

TEST(LogLocation, NamesTheSourceFolderFileLineAndMethod) {
    EXPECT_EQ(zv::LogLocation("/work/main/player/play/core/pxn_file.cpp", 12, "CPXNFile::OpenPXNFile"),
              "core/pxn_file.cpp[12]:CPXNFile::OpenPXNFile");
    EXPECT_EQ(zv::LogLocation("main.cpp", 3, "main"), "main.cpp[3]:main");
    // With nothing before its only slash, the path has no folder to name and stays whole.
    EXPECT_EQ(zv::LogLocation("/main.cpp", 3, "main"), "/main.cpp[3]:main");
}

}  // namespace
