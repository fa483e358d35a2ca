/*
 * Turns the operator's password into the video key kept in g_SysTemInfo, and keeps an enciphered
 * copy of the password on disk. Saving appends the current time, enciphers with a key made from
 * the computer's name and writes hexadecimal text. Loading runs these steps backwards, trying
 * several names until the text ends in ten digits, and passes the result to SetVideoPassword. Both
 * directions share the salt, vector, iteration count and ten-digit ending, so changing one makes
 * files already saved unreadable.
 */
#include "player/shell/core/video_password.h"

#include <netdb.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>

#include "player/base/core/code_page_string.h"
#include "player/base/core/ini_file.h"
#include "player/base/core/log.h"
#include "player/base/core/outside_file.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/shell/core/system_config.h"

namespace {

constexpr char kSalt[] = "KQWZ";
constexpr char kIv[] = "QRMX590317742608";
constexpr int kIterations = 10000;
// The filling adds 1 to 16 bytes, so cipher texts are multiples of 16 and 128 is the longest that
// fits. That holds 127 plain bytes: 117 of password and 10 of time. One byte more fills up to 144
// and is refused.
constexpr size_t kMaxCipherBytes = 130;
constexpr size_t kMaxFileChars = 2 * 260;
constexpr size_t kTimeDigits = 10;

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// Logs the library's reason for its last error and clears its error queue.
void LogCryptoError(const char* where) {
    const unsigned long code = ERR_peek_last_error();
    const char* reason = code ? ERR_reason_error_string(code) : nullptr;
    LogInfoA(where, "crypto error: %s", reason ? reason : "");
    ERR_clear_error();
}

// One AES-256-CBC pass in either direction.
std::vector<uint8_t> RunCipher(const uint8_t* input, size_t length, const uint8_t* key, bool encrypt,
                               bool* ok) {
    *ok = false;
    CipherContext context(EVP_CIPHER_CTX_new());
    // The filling can add a whole block: 16 bytes encipher to 32, so the buffer has room for one
    // block more than the input.
    std::vector<uint8_t> out(length + EVP_MAX_BLOCK_LENGTH);
    int written = 0;
    int last = 0;
    const auto* iv = reinterpret_cast<const unsigned char*>(kIv);
    // The chain stops at the first step that fails, a failed context allocation included. The
    // length is checked before the cast because EVP_CipherUpdate takes an int.
    const bool done =
        context && length <= static_cast<size_t>(INT32_MAX - EVP_MAX_BLOCK_LENGTH) &&
        EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key, iv, encrypt ? 1 : 0) == 1 &&
        EVP_CipherUpdate(context.get(), out.data(), &written, input, static_cast<int>(length)) == 1 &&
        EVP_CipherFinal_ex(context.get(), out.data() + written, &last) == 1;
    if (!done) {
        // A failed decryption may already have put plain text in the buffer.
        OPENSSL_cleanse(out.data(), out.size());
        LogCryptoError(encrypt ? ZV_LOG_LOCATION("AesEncrypt") : ZV_LOG_LOCATION("AesDecrypt"));
        return {};
    }
    out.resize(static_cast<size_t>(written + last));
    *ok = true;
    return out;
}

// The size test comes first, since stepping back ten places in a shorter text would leave the
// string.
bool EndsInSavingTime(const std::string& plain) {
    return plain.size() >= kTimeDigits &&
           std::all_of(plain.end() - kTimeDigits, plain.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string HexText(const std::vector<uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

std::string PlainHostName() {
    char name[260] = {};
    // The buffer starts zeroed and its last byte is withheld, so the name stays terminated even if
    // it is cut.
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return {};
    return name;
}

std::string CanonicalName(const std::string& host) {
    addrinfo hints{};
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    if (host.empty() || ::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return {};
    std::string name = found && found->ai_canonname ? found->ai_canonname : "";
    ::freeaddrinfo(found);
    if (name.size() > 259) name.clear();
    return name;
}

}  // namespace

void InitOpenSsl() {
    OPENSSL_init_ssl(0, nullptr);
    OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
    OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr);
}

std::vector<uint8_t> AesEncrypt(std::string_view plain, const uint8_t* key, bool* ok) {
    return RunCipher(reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), key, true, ok);
}

std::vector<uint8_t> AesDecrypt(const std::vector<uint8_t>& cipher, const uint8_t* key, bool* ok) {
    return RunCipher(cipher.data(), cipher.size(), key, false, ok);
}

void DeriveKey(std::string_view secret, uint8_t key[32]) {
    InitOpenSsl();
    // The salt length 4 leaves out the terminating null; counting it would change the derived
    // keys.
    PKCS5_PBKDF2_HMAC_SHA1(secret.data(), static_cast<int>(secret.size()),
                           reinterpret_cast<const unsigned char*>(kSalt), 4, kIterations, 32, key);
}

bool SetVideoPassword(const std::wstring& password) {
    std::string bytes = zv::WideToCodePage936(password);
    DeriveKey(bytes, g_SysTemInfo.szVideoKey);
    ClearSecret(bytes);
    g_SysTemInfo.nVideoKeyLen = 32;
    zv::PublishSystemInfo();
    return true;
}

void ClearVideoPassword() {
    std::error_code error;
    // With the error code argument, remove reports a failure instead of throwing, so the key in
    // memory is cleared even if the file can't be deleted.
    std::filesystem::remove(GetDeviceKeyFilePath(), error);
    g_SysTemInfo.nVideoKeyLen = 0;
    OPENSSL_cleanse(g_SysTemInfo.szVideoKey, sizeof g_SysTemInfo.szVideoKey);
    zv::PublishSystemInfo();
}

std::string GetComputerNameInfo() {
    const std::string host = PlainHostName();
    if (host.empty()) {
        LogInfoA(ZV_LOG_LOCATION("GetComputerNameInfo"), "gethostname Fail");
        return "0";
    }
    const std::string canonical = CanonicalName(host);
    return canonical.empty() ? host : canonical;
}

// The name service may answer at one start and not at another. A file saved while it was silent is
// enciphered under the plain host name, which is tried here after the canonical one.
std::vector<std::string> HostKeyNames() {
    std::vector<std::string> names;
    const auto add = [&names](const std::string& name) {
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    };
    const std::string host = PlainHostName();
    add(CanonicalName(host));
    add(host);
    add("0");
    return names;
}

std::string GetDeviceKeyFilePath() {
    return WStringToString(zv::GetInfoDir()) + "devicekey.dat";
}

void SaveUserVideoPasswordToLocalFile(const std::string& password) {
    const std::string host = GetComputerNameInfo();
    // Password "abc" at time 1234567890 gives the 13 bytes "abc1234567890", enciphered to 16 bytes
    // and written as 32 characters.
    std::string plain = password + std::to_string(static_cast<long long>(std::time(nullptr)));
    uint8_t hostKey[32];
    DeriveKey(host, hostKey);
    bool ok = false;
    const std::vector<uint8_t> cipher = AesEncrypt(plain, hostKey, &ok);
    // The text and the host key are wiped before the result is looked at, so that the early
    // returns are covered too.
    ClearSecret(plain);
    OPENSSL_cleanse(hostKey, sizeof hostKey);
    if (!ok) {
        LogInfoA(ZV_LOG_LOCATION("SaveUserVideoPasswordToLocalFile"),
                 "password not saved: encryption failed");
        return;
    }
    if (cipher.size() > kMaxCipherBytes) {
        LogInfoA(ZV_LOG_LOCATION("SaveUserVideoPasswordToLocalFile"),
                 "password not saved: %zu cipher bytes, at most %zu", cipher.size(), kMaxCipherBytes);
        return;
    }
    const std::string path = GetDeviceKeyFilePath();
    if (!zv::WriteFileAtomically(StringToWString(path), HexText(cipher), 0600)) {
        LogInfoA(ZV_LOG_LOCATION("SaveUserVideoPasswordToLocalFile"),
                 "passwordFile:%s write err,getLastErr:%d", path.c_str(), errno);
    }
}

bool DecryptWithHostKey(const std::vector<uint8_t>& cipher, const char* hostName, std::string& plain) {
    uint8_t hostKey[32];
    DeriveKey(hostName ? hostName : "", hostKey);
    bool ok = false;
    std::vector<uint8_t> bytes = AesDecrypt(cipher, hostKey, &ok);
    OPENSSL_cleanse(hostKey, sizeof hostKey);
    // ReadLocalSavedPassword passes the same string for each name, so the text of an earlier try
    // is wiped before it is replaced.
    ClearSecret(plain);
    plain.assign(bytes.begin(), bytes.end());
    OPENSSL_cleanse(bytes.data(), bytes.size());
    // True means only that the filling was valid and some text came out; the caller still has to
    // check the ending.
    return ok && !plain.empty();
}

std::vector<uint8_t> GetLocalSavedPasswordContent() {
    const std::string path = GetDeviceKeyFilePath();
    // Regular files only, opened without waiting, so that a pipe or a device in its place can't hang
    // start-up. What the file holds is never logged.
    const std::optional<std::string> text = zv::ReadRegularFile(path, kMaxFileChars);
    if (!text) {
        // errno still holds the reason ReadRegularFile failed. A missing file is the ordinary case
        // of no saved password and goes unlogged.
        if (errno == EFBIG) {
            LogWarnA(ZV_LOG_LOCATION("GetLocalSavedPasswordContent"),
                     "passwordFile:%s longer than %zu characters", path.c_str(), kMaxFileChars);
        } else if (errno != ENOENT) {
            LogWarnA(ZV_LOG_LOCATION("GetLocalSavedPasswordContent"), "passwordFile:%s not read: %s",
                     path.c_str(), std::strerror(errno));
        }
        return {};
    }
    if (text->empty() || text->size() % 2 != 0) {
        LogWarnA(ZV_LOG_LOCATION("GetLocalSavedPasswordContent"),
                 "passwordFile:%s of %zu characters not used", path.c_str(), text->size());
        return {};
    }
    const size_t foreign = static_cast<size_t>(std::count_if(text->begin(), text->end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) == 0;
    }));
    // Foreign characters are only reported. Decoding goes on with each counted as 0, so "4G"
    // becomes 0x40.
    if (foreign != 0)
        LogWarnA(ZV_LOG_LOCATION("GetLocalSavedPasswordContent"),
                 "passwordFile:%s holds %zu characters that are no hexadecimal digits", path.c_str(),
                 foreign);
    std::vector<uint8_t> bytes(text->size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] =
            static_cast<uint8_t>(HexDigitValue((*text)[2 * i]) * 16 + HexDigitValue((*text)[2 * i + 1]));
    return bytes;
}

std::string ReadLocalSavedPassword() {
    InitOpenSsl();
    const std::vector<uint8_t> cipher = GetLocalSavedPasswordContent();
    if (cipher.empty()) return {};
    std::string plain;
    for (const std::string& name : HostKeyNames()) {
        if (!DecryptWithHostKey(cipher, name.c_str(), plain)) continue;
        // A wrong key now and then ends in a valid padding; only a text ending in the saving time is ours.
        if (!EndsInSavingTime(plain)) {
            ClearSecret(plain);
            continue;
        }
        // Only the password remains. If an empty one was saved, the result is empty and reads as
        // none saved.
        plain.resize(plain.size() - kTimeDigits);
        return plain;
    }
    return {};
}

void LoadLocalSavedPassword() {
    std::string password = ReadLocalSavedPassword();
    if (password.empty()) return;
    std::wstring wide = StringToWString(password);
    // The file holds UTF-8 while the key is derived from code page 936 bytes, so the password goes
    // through wide text on its way to SetVideoPassword.
    SetVideoPassword(wide);
    ClearSecret(password);
    ClearSecret(wide);
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

// OPENSSL_cleanse is not optimised away as a plain memset might be. It must run before clear,
// which sets the size to 0.
void ClearSecret(std::string& text) {
    OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

void ClearSecret(std::wstring& text) {
    // The size counts characters, so it is scaled to bytes: 6 characters are 24 bytes where
    // wchar_t takes 4.
    OPENSSL_cleanse(text.data(), text.size() * sizeof(wchar_t));
    text.clear();
}
