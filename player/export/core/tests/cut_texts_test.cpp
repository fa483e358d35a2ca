// What the cut's progress window says at the end, in the program's own language file: one failed file or
// several, in every language, and the files kept as cut or incomplete.
#include "player/export/core/cut_texts.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "player/base/core/program_paths.h"
#include "player/base/core/record_time.h"
#include "player/base/core/text_convert.h"

namespace {

using zv::cut::CutFileNote;

class CutTexts : public ::testing::Test {
protected:
    void SetUp() override {
        zv::SetLanguageFile(
            StringToWString(std::string(std::getenv("ZV_BUILD_DIR")) + "/bin/Language/SvrLanguage.ini"));
    }
    // The language file and index outlast a test, so both are set back; index 2 is English, as the
    // cases below show.
    void TearDown() override {
        zv::SetLanguageIndex(2);
        zv::SetLanguageFile(L"");
    }
};

// A count of 1 has a wording of its own. The Russian text for several files puts the number after
// a colon, so one form of the noun serves 5 as well as 2. Indexes 0 and 1 are Simplified and
// Traditional Chinese.
TEST_F(CutTexts, OneFileOrSeveralCouldNotBeCut) {
    struct Case {
        unsigned language;
        uint32_t failed;
        const wchar_t* shown;
    } const cases[] = {
        {2, 1, L"1 file could not be cut."},
        {2, 3, L"3 files could not be cut."},
        {3, 1, L"Не удалось вырезать 1 файл."},
        {3, 5, L"Не удалось вырезать файлов: 5."},
        {4, 1, L"No se pudo recortar 1 archivo."},
        {4, 2, L"No se pudieron recortar 2 archivos."},
        {0, 1, L"1 个文件剪辑失败。"},
        {1, 2, L"2 個檔案剪輯失敗。"},
    };
    for (const Case& c : cases) {
        zv::SetLanguageIndex(c.language);
        EXPECT_EQ(zv::cut::CutFailCountText(c.failed), c.shown) << c.language << " " << c.failed;
    }
}

TEST_F(CutTexts, TheEndSaysWhichFilesWereKeptShortOfTheAsk) {
    zv::SetLanguageIndex(2);
    SYSTEMTIME at{};
    at.wYear = 2024, at.wMonth = 2, at.wDay = 29, at.wHour = 7, at.wMinute = 24, at.wSecond = 37;
    uint64_t reaches = 0;
    SystemTimeToTime(at, reaches);
    // The notes take 32-bit seconds, which hold this date without loss.
    const uint32_t second = static_cast<uint32_t>(reaches);
    // With nothing failed and no notes, the message is the plain one. Otherwise the count of
    // failed files comes first, then a line for each note in the order given, with no line break
    // at the end.
    EXPECT_EQ(zv::cut::CutEndMessage(0, {}), L"The cut is done.");
    EXPECT_EQ(zv::cut::CutEndMessage(1, {{L"a.mp4", BatchFileNote::kIncomplete, second},
                                         {L"b.avi", BatchFileNote::kNotConverted, 0}}),
              L"1 file could not be cut.\n"
              L"a.mp4 is incomplete: the recording could not be read after 2024-02-29 07:24:37.\n"
              L"b.avi is kept as cut: it could not be re-encoded.");
    // The short note gives only the time of day, while the closing message above gives the same
    // second with its date. A file that was not converted shows no time, so its 0 never appears.
    EXPECT_EQ(zv::cut::CutFileNoteText(BatchFileNote::kIncomplete, second), L"Incomplete: to 07:24:37");
    EXPECT_EQ(zv::cut::CutFileNoteText(BatchFileNote::kNotConverted, 0), L"Not re-encoded");
}

}  // namespace
