// Deciphering the enciphered head of a key frame.
#include <cryptopp/aes.h>
#include <cryptopp/filters.h>
#include <cryptopp/modes.h>

#include <cstring>
#include <string>

#include "filelib/src/custommp4.h"
#include "platform/debug/log.h"

namespace zv::krd {
namespace {

// Makes the head of a frame plain in place, or reports why it cannot. Frames starting with a zero
// byte pass untouched and marked ones get their start code back; the rest need a key, and only
// their first 128 bytes are deciphered with AES.
constexpr uint32_t kHeadLength = 128;
constexpr size_t kKeyBytes = 32;
constexpr uint8_t kPlainMarker[4] = {'Z', 'V', 'E', 'N'};
constexpr uint8_t kStartCode[4] = {0, 0, 0, 1};

}  // namespace

int ZV_ECBDecryptVideoBuffer(const uint8_t* key, int key_length, uint8_t* buffer, uint32_t buffer_length) {
    if (buffer_length >= 1 && buffer[0] == 0) return 0;
    if (buffer_length >= 4 && std::memcmp(buffer, kPlainMarker, 4) == 0) {
        std::memcpy(buffer, kStartCode, 4);
        return 0;
    }
    // Asked only after the plain cases, so unenciphered frames need no key.
    if (key_length == 0) {
        zv::log::Debug("filelib", "decryKeyLen == 0,return -2");
        return -2;
    }
    if (buffer_length < kHeadLength) return -3;
    try {
        // The cipher takes 32 key bytes whatever key_length says, so the key array must hold that
        // many.
        CryptoPP::ECB_Mode<CryptoPP::AES>::Decryption cipher(key, kKeyBytes);
        std::string plain;
        // 128 bytes are eight whole AES blocks, hence no padding.
        CryptoPP::StringSource source(
            buffer, kHeadLength, true,
            new CryptoPP::StreamTransformationFilter(cipher, new CryptoPP::StringSink(plain),
                                                     CryptoPP::BlockPaddingSchemeDef::NO_PADDING));
        if (plain.size() != kHeadLength) return -3;
        std::memcpy(buffer, plain.data(), kHeadLength);
    } catch (const std::exception& e) {
        zv::log::Debug("filelib", "DecryptVideo error:%s", e.what());
        return -3;
    }
    // The head has been overwritten by now, so this -3 leaves the buffer changed.
    if (buffer[0] != 0) {
        zv::log::Debug("filelib", "pSrcBuffer[0] != 0,return -3");
        return -3;
    }
    return 0;
}

}  // namespace zv::krd
