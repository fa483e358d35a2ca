#include "player/base/core/language_text.h"

#include <mutex>

#include "player/base/core/program_paths.h"

namespace {

constexpr size_t kMaxTextChars = 258;

// The language file as read for the language in use: read once, and again only when the program
// names another file or switches the language, never looked at on disk per text.
class LanguageCache {
public:
    std::shared_ptr<const zv::IniFile> Current() {
        const uint32_t generation = zv::LanguageFileGeneration();
        const unsigned language = zv::GetLanguageIndex();
        std::lock_guard<std::mutex> lock(lock_);
        if (!read_ || generation != generation_ || language != language_) {
            std::optional<zv::IniFile> loaded = zv::IniFile::Load(zv::GetLanguageFile());
            file_ = loaded ? std::make_shared<const zv::IniFile>(std::move(*loaded)) : nullptr;
            read_ = true;
            generation_ = generation;
            language_ = language;
        }
        return file_;
    }

private:
    std::mutex lock_;
    bool read_ = false;
    uint32_t generation_ = 0;
    unsigned language_ = 0;
    std::shared_ptr<const zv::IniFile> file_;
};

}  // namespace

std::shared_ptr<const zv::IniFile> zv::CurrentLanguageFile() {
    static LanguageCache cache;
    return cache.Current();
}

std::wstring GetLangString(std::wstring key, std::wstring suffix) {
    const std::wstring section =
        L"Lang" + (suffix.empty() ? std::to_wstring(zv::GetLanguageIndex()) : suffix);
    const std::shared_ptr<const zv::IniFile> file = zv::CurrentLanguageFile();
    std::wstring text = key;
    if (file) text = file->Get(section, key).value_or(key);
    if (text.size() > kMaxTextChars) text.resize(kMaxTextChars);
    return text;
}
