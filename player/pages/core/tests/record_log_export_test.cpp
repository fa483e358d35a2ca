/*
 * Exports log rows to a comma-separated table, a text file and an XML workbook, then reads table
 * and workbook back with iconv, Python's csv module and xmllint, which must be installed. Both
 * readers and ExpectedCells bring cells to one form, hex text with blanks and line ends between,
 * so results compare as plain strings. The tests write into the fixture's temporary folder and
 * depend on a shared language setting, which SetUp sets before each of them. The last tests cover
 * the header's language and paths that cannot be opened.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "player/base/core/code_page_string.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/pages/core/record_log_export.h"

namespace zv::pages {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// What the command writes to its standard output, and whether it ended well.
std::string Run(const std::string& command, bool* ok = nullptr) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    // A read can bring fewer bytes than the buffer holds, so only the n bytes read are appended;
    // the loop ends at 0, which is end of output or an error.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = ::pclose(pipe);
    if (ok) *ok = status == 0;
    return out;
}

std::string Hex(const std::string& bytes) {
    static const char* kDigits = "0123456789abcdef";
    std::string hex;
    // The bytes go through unsigned char because a signed char from 0x80 up would be negative and
    // index before the digits. 0xE5 gives digits 14 and 5, "e5".
    for (unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

// The table's cells as a spreadsheet reader sees them: decoded from code page 936 by iconv, split by
// Python's csv module; each cell as hex of its UTF-8 bytes, cells by blanks, records by lines.
std::string CellsOfTable(const fs::path& path) {
    bool ok = false;
    // The lines keep their ends so that a line break inside a quoted cell reaches the csv reader
    // unchanged: "one\r\n" and "two" come back as one cell. Hex keeps such a break, and blanks
    // within a cell, from being taken for the separators of the output.
    const std::string cells =
        Run("iconv -f CP936 -t UTF-8 '" + path.string() +
                "' | python3 -c \"import csv,sys\n"
                "for row in csv.reader(sys.stdin.buffer.read().decode('utf-8').splitlines(keepends=True)):\n"
                "    print(' '.join(cell.encode('utf-8').hex() for cell in row))\"",
            &ok);
    EXPECT_TRUE(ok);
    return cells;
}

// The workbook's cells as xmllint reads them, in the same form.
std::string CellsOfWorkbook(const fs::path& path, size_t rows) {
    bool ok = false;
    Run("xmllint --noout '" + path.string() + "'", &ok);
    EXPECT_TRUE(ok) << "not well-formed XML";
    std::string cells;
    for (size_t r = 1; r <= rows; ++r) {
        for (int c = 1; c <= 4; ++c) {
            // XPath counts from 1, and the brackets around //Row make the number pick from all
            // rows of the document. local-name() matches whatever the namespace, and string()
            // gives an empty text for a cell that is not there, so a missing cell shows up as a
            // difference.
            std::string cell = Run("xmllint --xpath \"string((//*[local-name()='Row'])[" + std::to_string(r) +
                                   "]/*[local-name()='Cell'][" + std::to_string(c) +
                                   "]/*[local-name()='Data'])\" '" + path.string() + "'");
            if (!cell.empty() && cell.back() == '\n')
                cell.pop_back();  // xmllint ends what it prints with one
            cells += (c > 1 ? " " : "") + Hex(cell);
        }
        cells += "\n";
    }
    return cells;
}

std::string ExpectedCells(const std::vector<std::vector<std::wstring>>& lines) {
    std::string cells;
    for (const auto& line : lines) {
        for (size_t c = 0; c < line.size(); ++c) cells += (c > 0 ? " " : "") + Hex(WStringToString(line[c]));
        cells += "\n";
    }
    return cells;
}

class RecordLogExport : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder = fs::temp_directory_path() / ("zv_log_export_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        // Index 2 gives the English header the first test expects. It is set before each test
        // since another test switches to index 0 and leaves it there.
        zv::SetLanguageIndex(2);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_F(RecordLogExport, TablesAndWorkbooksGiveTheRowsBackAsSpreadsheetProgramsReadThem) {
    const std::wstring longText(150, L'长');  // 300 bytes in code page 936
    struct Case {
        const char* what;
        LogRow row;
        std::wstring textAsRead;  // the log text once it went through code page 936
    };
    // Each row holds type, text, time and index in that order. The last case has two characters
    // that code page 936 lacks, and each becomes one question mark in the table.
    const Case cases[] = {
        {"plain", {L"开机", L"power on", L"2024-05-01 08:00:05 ", L"0"}, L"power on"},
        {"a comma", {L"Login", L"user a, user b", L"2024-05-01 08:01:00 ", L"1"}, L"user a, user b"},
        {"a quote", {L"Login", L"say \"hi\"", L"2024-05-01 08:02:00 ", L"2"}, L"say \"hi\""},
        {"a line break", {L"Login", L"one\r\ntwo", L"2024-05-01 08:03:00 ", L"3"}, L"one\r\ntwo"},
        {"300 bytes", {L"Login", longText, L"2024-05-01 08:04:00 ", L"4"}, longText},
        {"not in the code page", {L"Login", L"ş\U0001F600", L"2024-05-01 08:05:00 ", L"5"}, L"??"},
    };
    std::vector<LogRow> rows;
    std::vector<std::vector<std::wstring>> asRead{{L"No.", L"Time", L"Content", L"Remarks"}};
    std::vector<std::vector<std::wstring>> asWritten = asRead;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        rows.push_back(c.row);
        // The number column counts from 1 by place in the list, not from the row's own index,
        // which starts at "0" here. The type stands under Content and the text under Remarks.
        asRead.push_back({std::to_wstring(i + 1), c.row.strTime, c.row.strType, c.textAsRead});
        asWritten.push_back({std::to_wstring(i + 1), c.row.strTime, c.row.strType, c.row.strText});
    }

    const fs::path csv = folder / "log.csv";
    ASSERT_EQ(ExportLogTo(StringToWString(csv.string()), rows), 0);
    EXPECT_EQ(CellsOfTable(csv), ExpectedCells(asRead));
    const std::string bytes = ReadBytes(csv);
    // The plain row stands as it always did; fields are quoted only where they need it.
    EXPECT_EQ(bytes.rfind("No.,Time,Content,Remarks\r\n" +
                              zv::WideToCodePage936(L"1,2024-05-01 08:00:05 ,开机,power on\r\n"),
                          0),
              0u);
    EXPECT_NE(bytes.find("2,2024-05-01 08:01:00 ,Login,\"user a, user b\"\r\n"), std::string::npos);
    // A quote inside a quoted field is doubled, so say "hi" is written as "say ""hi""".
    EXPECT_NE(bytes.find("\"say \"\"hi\"\"\"\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("6,2024-05-01 08:05:00 ,Login,??\r\n"), std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    // Neither a UTF-8 nor a UTF-16 little-endian byte order mark may come first, as the bytes are
    // code page 936.
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(bytes.substr(0, 2), "\xFF\xFE");

    // ".txt" gets the same text.
    const fs::path txt = folder / "log.txt";
    ASSERT_EQ(ExportLogTo(StringToWString(txt.string()), rows), 0);
    EXPECT_EQ(ReadBytes(txt), bytes);

    const fs::path xls = folder / "log.xls";
    ASSERT_EQ(ExportLogTo(StringToWString(xls.string()), rows), 0);
    // The workbook must keep what the code page loses, hence asWritten. An XML parser turns a bare
    // CR LF into LF, so the line-break case passes only if the CR is written as a character
    // reference.
    EXPECT_EQ(CellsOfWorkbook(xls, asWritten.size()), ExpectedCells(asWritten));
}

TEST_F(RecordLogExport, TheHeaderIsInTheLanguageInUse) {
    const std::vector<LogRow> rows{{L"t", L"x", L"2024-05-01 08:00:05 ", L"0"}};
    zv::SetLanguageIndex(0);
    const fs::path csv = folder / "log.csv";
    ASSERT_EQ(ExportLogTo(StringToWString(csv.string()), rows), 0);
    EXPECT_EQ(ReadBytes(csv),
              zv::WideToCodePage936(L"序号,时间,内容,备注\r\n1,2024-05-01 08:00:05 ,t,x\r\n"));
}

TEST_F(RecordLogExport, APathThatCannotBeWrittenFailsAndLeavesNothing) {
    // A plain file stands where the paths below need a folder, so opening them fails whatever
    // rights the user has.
    std::ofstream(folder / "file") << "not a folder";
    for (const char* name : {"file/log.csv", "file/log.xls"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ExportLogTo(StringToWString((folder / name).string()), {}), -1);
    }
    // One entry, the file made above, means that no partial export was left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    EXPECT_EQ(ReadBytes(folder / "file"), "not a folder");
}

}  // namespace
}  // namespace zv::pages
