/*
 * Checks the packing of outgoing frames and the parsing of received headers against bytes written
 * out by hand. A frame is a 12-byte header, holding type and body length as big-endian 32-bit
 * numbers and then four zero bytes, followed by the body. Packing is compared as hex text, so a
 * failed check shows both byte sequences.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "player/algolink/core/alg_message.h"

namespace {

using zv::algolink::AlgFrameBufferSize;

// Each byte gives two digits and a space, which with the closing zero fill the four characters of
// digits; the last space is dropped, so 00 C3 has none at its end.
std::string Hex(const uint8_t* bytes, size_t size) {
    std::string text;
    char digits[4];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(digits, sizeof digits, "%02X ", bytes[i]);
        text += digits;
    }
    if (!text.empty()) text.pop_back();
    return text;
}

TEST(PackAlgMessage, BuildsTheFrameOfEachTypeOrRefuses) {
    struct Case {
        const char* name;
        uint32_t type;
        std::string text;
        int32_t result;
        std::string frame;  // hex of header and body, when built
    } cases[] = {
        {"registration ignores the text", 50000, "whatever", 0, "00 00 C3 50 00 00 00 01 00 00 00 00 30"},
        {"registration without a text", 50000, "", 0, "00 00 C3 50 00 00 00 01 00 00 00 00 30"},
        {"speed report", 50003, "$GPSSIMUSPEED,-1;dev", 0,
         "00 00 C3 53 00 00 00 14 00 00 00 00 24 47 50 53 53 49 4D 55 53 50 45 45 44 2C 2D 31 3B 64 65 76"},
        {"reserved type carries its text", 50002, "a", 0, "00 00 C3 52 00 00 00 01 00 00 00 00 61"},
        {"Chinese text stays UTF-8", 50001, "\xE4\xB8\xAD\xE6\x96\x87", 0,
         "00 00 C3 51 00 00 00 06 00 00 00 00 E4 B8 AD E6 96 87"},
        {"bytes that are no UTF-8 become U+FFFD", 50001, "a\xFF", 0,
         "00 00 C3 51 00 00 00 04 00 00 00 00 61 EF BF BD"},
        {"empty report", 50001, "", -1, ""},
        {"report text exception", 50001, "exception", -1, ""},
        {"a server type", 1, "text", -1, ""},
        {"type past the player's", 50004, "text", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The extra 1 leaves room for the registration body, one byte even when the text is empty.
        // The 0xAA fill proves that the zero bytes checked below were written by the packer.
        std::vector<uint8_t> frame(AlgFrameBufferSize(c.text.size() + 1), 0xAA);
        int32_t bodyLength = -7;
        ASSERT_EQ(PackAlgMessage(c.type, frame.data(), frame.size(), c.text, &bodyLength), c.result);
        if (c.result != 0) continue;
        EXPECT_EQ(Hex(frame.data(), 12 + bodyLength), c.frame);
        EXPECT_EQ(frame[12 + bodyLength], 0) << "a zero byte follows the body";
    }
}

TEST(PackAlgMessage, TheSizeRuleHoldsTheWorstCaseAndAShortBufferIsRefused) {
    // Every byte invalid: each becomes the three bytes of U+FFFD.
    const std::string text(100, '\xFF');
    std::vector<uint8_t> frame(AlgFrameBufferSize(text.size()));
    int32_t bodyLength = 0;
    ASSERT_EQ(PackAlgMessage(50001, frame.data(), frame.size(), text, &bodyLength), 0);
    EXPECT_EQ(bodyLength, 300);
    // The size that just sufficed, less one byte, is refused, so the size rule has nothing to
    // spare for this text.
    EXPECT_EQ(PackAlgMessage(50001, frame.data(), frame.size() - 1, text, &bodyLength), -1);
}

// The sign bit decides: 0x80000000 is negative as a signed number and so a keep-alive, whatever
// its length field says. Lengths come back unchecked, as 0x7FFFFFFF shows; the bytes 00 01 11 70
// give 65536 + 4464 = 70000.
TEST(AlgFrameHeader, KeepAliveIsAnyTypeAtOrBelowZeroAsSigned) {
    const struct {
        uint8_t bytes[12];
        uint32_t type;
        uint32_t length;
        bool keepAlive;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0}, 0, 5, true},
        {{0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0x80000000u, 0, true},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, 0xFFFFFFFFu, 0x7FFFFFFFu, true},
        {{0, 0, 0, 7, 0, 1, 0x11, 0x70, 0, 0, 0, 0}, 7, 70000, false},
    };
    for (const auto& c : cases) {
        const auto header = zv::algolink::ParseAlgHeader(c.bytes);
        EXPECT_EQ(header.type, c.type);
        EXPECT_EQ(header.length, c.length);
        EXPECT_EQ(header.IsKeepAlive(), c.keepAlive) << c.type;
    }
}

}  // namespace
