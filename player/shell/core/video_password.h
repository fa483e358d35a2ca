#pragma once
// The video password: the 32-byte video key that deciphers enciphered key frames, derived from the
// operator's password, and the password saved on this computer in "Info/devicekey.dat", enciphered under a
// key derived from the computer's host name.
//
// The saved file only obfuscates the password: anyone who can read the file and knows this computer's name
// can recover it. It is written with mode 0600 for that reason.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The three initialisation calls of the crypto library that precede every derivation and cipher operation.
void InitOpenSsl();

// AES-256-CBC with PKCS#7 filling under the 32-byte key and the fixed initialisation vector. The cipher or
// plain bytes, or nothing (with the library's reason logged) on failure; *ok tells which.
std::vector<uint8_t> AesEncrypt(std::string_view plain, const uint8_t* key, bool* ok);
std::vector<uint8_t> AesDecrypt(const std::vector<uint8_t>& cipher, const uint8_t* key, bool* ok);

// PBKDF2-HMAC-SHA1 over the bytes with the fixed salt, 10000 iterations, 32 bytes.
void DeriveKey(std::string_view secret, uint8_t key[32]);

// Sets the video key of g_SysTemInfo from the password (its code page 936 bytes, as the recorders' home
// systems give them) and publishes the settings; always true.
bool SetVideoPassword(const std::wstring& password);
// Removes the video key and the saved password file.
void ClearVideoPassword();

// Saves the password (UTF-8) with the current time behind it, enciphered under the host key, as upper-case
// hexadecimal text. Nothing is written when the cipher text would be longer than 130 bytes (a password of
// more than 117 bytes) or the encryption fails; failures are logged without the password. The file is
// replaced atomically and readable by its owner only.
void SaveUserVideoPasswordToLocalFile(const std::string& password);

// The computer's canonical name (from the name service), else its plain host name, else "0".
std::string GetComputerNameInfo();
// The names the saved password may have been enciphered under, in the order to try: the canonical name,
// the plain host name, "0" (without repeats).
std::vector<std::string> HostKeyNames();
// <Info folder>/devicekey.dat.
std::string GetDeviceKeyFilePath();

// Deciphers the bytes under the key of hostName; the plain text, or nothing when that fails.
bool DecryptWithHostKey(const std::vector<uint8_t>& cipher, const char* hostName, std::string& plain);
// The saved file's cipher bytes; empty when the file is missing, no regular file, unreadable, empty, longer
// than 520 characters or of an odd length (logged, without what the file holds).
std::vector<uint8_t> GetLocalSavedPasswordContent();
// The saved password, or empty when there is none or it does not decipher under any of this computer's
// names.
std::string ReadLocalSavedPassword();
// At start-up: the video key of the saved password, or no key.
void LoadLocalSavedPassword();

// "0"-"9", "A"-"F", "a"-"f" to their values; anything else counts as 0.
int HexDigitValue(char c);

// Zeroes the text's bytes (before it is freed).
void ClearSecret(std::string& text);
void ClearSecret(std::wstring& text);
