#include "player/base/core/language_text.h"

#include <sys/stat.h>

#include <mutex>

#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"

namespace {

constexpr size_t kMaxTextChars = 258;

// The language file as last read, kept until the file on disk changes.
class LanguageCache {
public:
    std::shared_ptr<const zv::IniFile> Current() {
        const std::wstring path = zv::GetLanguageFile();
        struct stat info {};
        const bool exists = ::stat(WStringToString(path).c_str(), &info) == 0;
        std::lock_guard<std::mutex> lock(lock_);
        if (!exists) {
            file_.reset();
            return nullptr;
        }
        if (!file_ || path != path_ || !SameVersion(info)) {
            std::optional<zv::IniFile> loaded = zv::IniFile::Load(path);
            file_ = loaded ? std::make_shared<const zv::IniFile>(std::move(*loaded)) : nullptr;
            path_ = path;
            version_ = info;
        }
        return file_;
    }

private:
    bool SameVersion(const struct stat& info) const {
        return info.st_dev == version_.st_dev && info.st_ino == version_.st_ino &&
               info.st_size == version_.st_size && info.st_mtim.tv_sec == version_.st_mtim.tv_sec &&
               info.st_mtim.tv_nsec == version_.st_mtim.tv_nsec;
    }

    std::mutex lock_;
    std::wstring path_;
    struct stat version_ {};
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
