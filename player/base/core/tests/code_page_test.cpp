/*
 * Checks the conversions between wide text, code page 936, UTF-8 and UTF-16, above all for
 * malformed input and for limits that fall inside a character. Text that the code page lacks
 * becomes "?", and undecodable input becomes U+FFFD.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "player/base/core/code_page_string.h"
#include "player/base/core/text_convert.h"

namespace {

TEST(CodePage936, RoundTripsWhatItCanMapAndSubstitutesTheRest) {
    const struct {
        std::wstring wide;
        std::string narrow;
        std::wstring back;
    } cases[] = {
        {L"abc/D:1", "abc/D:1", L"abc/D:1"},    {L"中文", "\xD6\xD0\xCE\xC4", L"中文"},
        {L"錄影", "\xE4\x9B\xD3\xB0", L"錄影"}, {L"a\U0001F600b", "a?b", L"a?b"},
        {L"\u0E01中", "?\xD6\xD0", L"?中"},     {L"", "", L""},
    };
    // The way back is compared with its own column, since a substituted "?" does not turn into the
    // lost character again.
    for (const auto& c : cases) {
        SCOPED_TRACE(WStringToString(c.wide));
        const std::string narrow = zv::WideToCodePage936(c.wide);
        EXPECT_EQ(narrow, c.narrow);
        EXPECT_EQ(zv::CodePage936ToWide(narrow), c.back);
    }
}

TEST(CodePage936, BytesThatAreNoCharacterBecomeReplacementCharacters) {
    EXPECT_EQ(zv::CodePage936ToWide("a\xD6"), L"a\uFFFD");  // lead byte at the end
    // The literals are split because b and c would be read as further hex digits of the escape.
    EXPECT_EQ(zv::CodePage936ToWide("\xFF"
                                    "b"),
              L"\uFFFD"
              L"b");  // no lead byte
    // Just the lead byte is replaced; 0x30 is no trail byte and is read again as "0".
    EXPECT_EQ(zv::CodePage936ToWide("\x81\x30"
                                    "c"),
              L"\uFFFD"
              L"0c");  // lead byte without a trail byte
}

TEST(CodePage936, BoundedConversionsNeverSplitACharacter) {
    // The whole text takes 5 bytes (1 + 2 + 2): a limit of 4 drops the second Chinese character, a
    // limit of 2 the first too.
    EXPECT_EQ(zv::WideToCodePage936(L"a中文", 4), "a\xD6\xD0");
    EXPECT_EQ(zv::WideToCodePage936(L"a中文", 3), "a\xD6\xD0");
    EXPECT_EQ(zv::WideToCodePage936(L"a中文", 2), "a");
    size_t consumed = 0;
    // The limit counts wide characters while consumed counts input bytes: 1 + 2 = 3.
    EXPECT_EQ(zv::CodePage936ToWide("a\xD6\xD0\xCE\xC4", 2, &consumed), L"a中");
    EXPECT_EQ(consumed, 3u);
    EXPECT_EQ(zv::CodePage936ToWide("abc\xD6\xD0", 2, &consumed), L"ab");
    EXPECT_EQ(consumed, 2u);
    std::wstring path = L"/d/";
    zv::AppendCodePage936ToWide("ab\xD6\xD0", path);
    EXPECT_EQ(path, L"/d/ab中");
}

TEST(CodePageString, HoldsAtMost279CharactersInBothBuffers) {
    const std::wstring longText(300, L'中');
    CodePageString text;
    text.SetWideText(longText.c_str());
    EXPECT_EQ(std::wstring(text.wide), longText.substr(0, 279));
    EXPECT_EQ(std::strlen(text.GetNarrowText()), 558u);

    const std::string longNarrow = std::string("a") + zv::WideToCodePage936(std::wstring(400, L'文'));
    text.SetNarrowText(longNarrow.c_str());
    // The buffer holds "a" and 278 characters, which are 1 + 278 * 2 = 557 bytes of the narrow
    // text.
    EXPECT_EQ(std::wstring(text.wide), L"a" + std::wstring(278, L'文'));
    EXPECT_EQ(std::string(text.narrow), longNarrow.substr(0, 557));

    text.SetWideText(nullptr);  // nothing changes
    EXPECT_EQ(std::wstring(text.wide).size(), 279u);
}

TEST(CodePageString, CopiesAreBoundedAndCutOnCharacters) {
    CodePageString text;
    text.SetWideText(L"a中文");
    char small[4];
    text.CopyNarrowText(small, sizeof small);
    // 3 bytes and the terminator fill the 4; the second character would need 2 more.
    EXPECT_STREQ(small, "a\xD6\xD0");
    char wide[16];
    text.CopyNarrowText(wide, sizeof wide);
    EXPECT_STREQ(wide, "a\xD6\xD0\xCE\xC4");

    char utf8[4];
    // The character takes 3 bytes and the terminator a fourth.
    EXPECT_FALSE(CodePageString::WideToUtf8(utf8, 3, L"中", -1));
    EXPECT_TRUE(CodePageString::WideToUtf8(utf8, 4, L"中", -1));
    EXPECT_STREQ(utf8, "\xE4\xB8\xAD");
    EXPECT_FALSE(CodePageString::WideToUtf8(utf8, 4, L"", -1));
}

TEST(WStringToGbkWString, ReplacesWhatTheCodePageLacksAndKeeps99Characters) {
    std::wstring out = L"kept";
    // An empty text leaves the target as it was instead of clearing it.
    WStringToGbkWString(L"", out);
    EXPECT_EQ(out, L"kept");
    WStringToGbkWString(L"a\U0001F600中", out);
    EXPECT_EQ(out, L"a?中");
    WStringToGbkWString(std::wstring(150, L'x'), out);
    EXPECT_EQ(out, std::wstring(99, L'x'));
}

TEST(Utf8, ConvertsWithReplacementAndStopsAtZero) {
    EXPECT_EQ(WStringToString(L"a中\U0001F600"), "a\xE4\xB8\xAD\xF0\x9F\x98\x80");
    EXPECT_EQ(WStringToString(std::wstring(L"a\0b", 3)), "a");
    // 0xD800 is half a surrogate pair and no character by itself; EF BF BD is U+FFFD in UTF-8.
    EXPECT_EQ(WStringToString(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(StringToWString("a\xE4\xB8\xAD"), L"a中");
    EXPECT_EQ(StringToWString(std::string("a\0b", 3)), L"a");
    EXPECT_EQ(StringToWString("\xC3\x28"), L"\uFFFD(");
    EXPECT_EQ(StringToWString("\xC0\xAF"), L"\uFFFD\uFFFD");            // overlong
    EXPECT_EQ(StringToWString("\xED\xA0\x80"), L"\uFFFD\uFFFD\uFFFD");  // surrogate
    EXPECT_EQ(StringToWString("\xE4\xB8"), L"\uFFFD\uFFFD");            // cut short
}

TEST(Utf16Le, DecodesSurrogatePairsAndReplacesLoneOnes) {
    // The explicit length keeps the zero bytes. D83D and DE00 join to 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600.
    EXPECT_EQ(zv::Utf16LeToWide(std::string("a\0\x2D\x4E\x3D\xD8\x00\xDE", 8)), L"a中\U0001F600");
    EXPECT_EQ(zv::Utf16LeToWide(std::string("\x00\xD8"
                                            "b\0",
                                            4)),
              L"\uFFFD"
              L"b");
    EXPECT_EQ(zv::WideToUtf16Le(L"a中\U0001F600"), std::string("a\0\x2D\x4E\x3D\xD8\x00\xDE", 8));
}

TEST(CutUtf8, CutsBeforeAPartialCharacter) {
    const struct {
        size_t max;
        std::string out;
    } cases[] = {{0, ""}, {1, "a"}, {2, "a"}, {3, "a"}, {4, "a\xE4\xB8\xAD"}, {9, "a\xE4\xB8\xAD"}};
    for (const auto& c : cases) {
        std::string text = "a\xE4\xB8\xAD";
        zv::CutUtf8(text, c.max);
        EXPECT_EQ(text, c.out) << c.max;
    }
    char buffer[4];
    // One of the 4 bytes is for the terminator, and the remaining 3 cannot hold the 4 bytes of
    // text, so the cut falls after "a".
    EXPECT_EQ(zv::CopyUtf8Bounded(buffer, sizeof buffer, "a\xE4\xB8\xAD"), 1u);
    EXPECT_STREQ(buffer, "a");
}

}  // namespace
