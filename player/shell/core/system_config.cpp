/*
 * Moves the settings between the settings file, the UI thread's record and a read-only copy for
 * other threads. Loading fills the record key by key, applies the language rule and the folder
 * defaults, restores the saved password and then publishes a copy. Saving runs the other way
 * through one helper that reads the file afresh, edits chosen keys and writes the text back, so
 * lines it does not edit survive. A change to the record reaches other threads only at the next
 * publish.
 */
#include "player/shell/core/system_config.h"

#include <charconv>
#include <filesystem>
#include <functional>
#include <mutex>

#include "player/base/core/ini_file.h"
#include "player/base/core/log.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/shell/core/base64.h"
#include "player/shell/core/video_password.h"

SystemConfigInfo g_SysTemInfo;

namespace {

constexpr wchar_t kSection[] = L"CONFIG";
constexpr size_t kMaxTextChars = 779;

// Starts with a default record, so a reader gets a valid pointer even before the first publish.
// The lock guards the pointer alone, since the record behind it is const.
struct Published {
    std::mutex lock;
    std::shared_ptr<const SystemConfigInfo> info = std::make_shared<const SystemConfigInfo>();
};

// Built on first use, so it is ready even when another file's static initialiser calls in.
Published& GetPublished() {
    static Published published;
    return published;
}

// An empty value is treated like a missing key: both give the fallback. Longer texts are cut to
// 779 characters.
std::wstring ReadText(const zv::IniFile& ini, const wchar_t* key, const wchar_t* fallback = L"") {
    std::wstring text = ini.Get(kSection, key).value_or(L"");
    if (text.empty()) text = fallback;
    if (text.size() > kMaxTextChars) text.resize(kMaxTextChars);
    return text;
}

// A decimal number at the start of the text, whatever the locale; 0 when there is none.
float ParseDecimal(const std::wstring& text) {
    const std::string narrow = WStringToString(text);
    const size_t first = narrow.find_first_not_of(" \t");
    float value = 0.0f;
    if (first == std::string::npos) return value;
    const char* begin = narrow.data() + first;
    // from_chars accepts a leading minus but no plus, so the plus is stepped over here.
    if (*begin == '+') ++begin;
    // A number too large for a float also ends here and gives 0.
    if (std::from_chars(begin, narrow.data() + narrow.size(), value).ec != std::errc()) return 0.0f;
    return value;
}

std::wstring FormatDecimal(float value) {
    char text[64];
    // Keeps one digit after the dot, so 0.84 is saved as 0.8. The largest float has 39 digits
    // before the dot, which fits the buffer.
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    return StringToWString(std::string(text, result.ptr));
}

// The Language value may be a Windows language identifier; the map settings then follow it.
void ApplyLanguageRule(int language, SystemConfigInfo& info) {
    // Values up to 10 are taken as indices and leave the map settings alone. Language 1033 with
    // MapType 0 becomes index 2, map type 1 and ConvertGPS 0; once index 2 is saved, later loads
    // keep whatever map type the user chooses.
    if (language > 10) {
        if (language == 1033) {
            info.nMapType = 1;
            info.bConvertGPS = 0;
        } else if (language == 1028) {
            info.nMapType = 1;
            info.bConvertGPS = 1;
        } else if (info.nMapType == 1) {
            info.bConvertGPS = 0;
        } else {
            info.nMapType = 0;
            info.bConvertGPS = 1;
        }
    }
    // From here on the record holds the index, so the next save replaces a Windows identifier in
    // the file.
    info.nLanguage = LanguageIdToIndex(language);
    zv::SetLanguageIndex(static_cast<unsigned>(info.nLanguage));
}

// A folder setting written as a relative path (a number, a bare name) is taken against the program folder,
// never against whatever the working directory happens to be.
void AnchorAtProgramFolder(std::wstring& folder) {
    // A value of "7" becomes "<program folder>/7". An empty text stays empty, which is how
    // FillDefaultFolder recognises a missing setting.
    if (!folder.empty() && folder.front() != L'/') folder = zv::GetProgramFolder() + L"/" + folder;
}

// Puts the default output folder in when the setting is empty and makes the folder; true when it did.
bool FillDefaultFolder(std::wstring& folder, const wchar_t* name) {
    if (!folder.empty()) return false;
    folder = zv::GetProgramFolder() + L"/" + name;
    std::error_code error;
    // The error code overload does not throw for a file system failure; the setting keeps the path
    // in either case.
    std::filesystem::create_directories(WStringToString(folder), error);
    return true;
}

// Every settings write passes through here. The file is read again each time instead of being
// built from the record, so unknown lines and hand-edited keys remain. When the read fails nothing
// is written, which leaves the existing file alone.
bool SaveEdits(const std::function<void(zv::IniText&)>& edit) {
    const std::wstring path = zv::GetConfigFile();
    std::optional<zv::IniText> text = zv::IniText::Read(path);
    if (!text) {
        LogWarnA(ZV_LOG_LOCATION("SaveEdits"), "%s: can't be read, settings not saved\n",
                 WStringToString(path).c_str());
        return false;
    }
    edit(*text);
    return text->Save(path);
}

void SetInt(zv::IniText& text, const wchar_t* key, int value) {
    text.Set(kSection, key, std::to_wstring(value));
}

// An empty text deletes the key.
void SetOrRemove(zv::IniText& text, const wchar_t* key, const std::wstring& value) {
    if (value.empty()) {
        text.Remove(kSection, key);
    } else {
        text.Set(kSection, key, value);
    }
}

}  // namespace

void zv::PublishSystemInfo() {
    // Copied before the lock is taken, so readers wait only for a pointer swap. A reader still
    // holding the previous copy keeps it alive through its shared_ptr.
    auto copy = std::make_shared<const SystemConfigInfo>(g_SysTemInfo);
    Published& published = GetPublished();
    std::lock_guard<std::mutex> lock(published.lock);
    published.info = std::move(copy);
}

std::shared_ptr<const SystemConfigInfo> zv::CurrentSystemInfo() {
    Published& published = GetPublished();
    std::lock_guard<std::mutex> lock(published.lock);
    return published.info;
}

int LanguageIdToIndex(int languageId) {
    switch (languageId) {
        case 2052:
            return 0;
        case 1028:
            return 1;
        case 1033:
            return 2;
        default:
            return languageId;
    }
}

// Changes the UI record only; other threads see the new values after PublishSystemInfo, which
// LoadSystemConfig calls at its end.
void LoadTestAlgServerConfig() {
    const zv::IniFile ini = zv::IniFile::Load(zv::GetConfigFile()).value_or(zv::IniFile());
    g_SysTemInfo.strTestAlgServIP = ReadText(ini, L"TESTALGSERVIP");
    g_SysTemInfo.strTestAlgDevID = ReadText(ini, L"TESTALGDEVID");
    g_SysTemInfo.nTestAlgPort = ini.GetInt(kSection, L"TESTALGPORT", 0);
}

void LoadSystemConfig() {
    // A file that can't be loaded acts as an empty one, so every key below gets its fallback.
    const zv::IniFile ini = zv::IniFile::Load(zv::GetConfigFile()).value_or(zv::IniFile());
    SystemConfigInfo& info = g_SysTemInfo;
    const auto getInt = [&ini](const wchar_t* key, int fallback) {
        return ini.GetInt(kSection, key, fallback);
    };

    info.strSnapPath = ReadText(ini, L"SnapPath");
    info.strSaveFilePath = ReadText(ini, L"SaveFilePath");
    AnchorAtProgramFolder(info.strSnapPath);
    AnchorAtProgramFolder(info.strSaveFilePath);
    info.strGstFile = ReadText(ini, L"GSTFILE");
    info.strDefaultMapKey = ReadText(ini, L"DEFAULTMAPKEY");
    info.strMapTileUrl = ReadText(ini, L"MAPTILEURL");
    info.nMapType = getInt(L"MapType", 0);
    info.bConvertGPS = getInt(L"ConvertGPS", 1);
    // Has to follow the MapType and ConvertGPS reads, because the rule looks at the first and may
    // overwrite both.
    ApplyLanguageRule(getInt(L"Language", 0), info);

    info.nSnapPicFormat = getInt(L"SnapPicFormat", 0);
    info.nRecordChn = getInt(L"RecordChn", 65535);
    info.bAddOSD = getInt(L"ADDOSD", 0);
    info.bMediaInfo = getInt(L"MEDIAINFO", 1);
    info.nVideoScale = getInt(L"VIDEOSCALE", 1);
    info.bLowPass = getInt(L"LOWPASS", 0);
    info.fLowPassValue = ParseDecimal(ReadText(ini, L"LOWPASSVALUE", L"0.8"));
    info.bNSEnable = getInt(L"NSENABLE", 0);
    info.nNSValue = getInt(L"NSVALUE", 1);
    info.bShowGeo = getInt(L"SHOWGEO", 0);
    info.nDelayTime = getInt(L"DELAYTIME", 0);
    info.bSpeedMPH = getInt(L"SPEEDMPH", 0);
    // The key is stored as Base64 of its UTF-8 bytes, so it survives any encoding of the file.
    const std::wstring googleKey = ini.Get(kSection, L"GOOGLEKEY").value_or(L"");
    info.strGoogleKey = StringToWString(zv::Base64Decode(WStringToString(googleKey)));
    // A stored 0 is treated like a missing key.
    if (info.nRecordChn == 0) info.nRecordChn = 65535;

    bool save = FillDefaultFolder(info.strSnapPath, L"SnapFile");
    // The call stands left of ||, so the second folder is filled even when save is already true.
    save = FillDefaultFolder(info.strSaveFilePath, L"BackUpFile") || save;

    info.strMBackupPath = ReadText(ini, L"MBACKUPPATH");
    info.nProgressLength = getInt(L"PROGRESSLENGTH", 0);
    info.bEnableSkipFrame = getInt(L"ENABLESKIPFRAME", 0);
    info.nSearchTimeType = getInt(L"SEARCHTIMETYPE", 0);
    info.nBeforeTime = getInt(L"BEFORETIME", 10);
    info.nAfterTime = getInt(L"AFTERTIME", 10);
    info.nEventBeforeTime = getInt(L"EVENTBEFORETIME", 10);
    info.nEventAfterTime = getInt(L"EVENTAFTERTIME", 10);
    info.bBackUpConvCompType = getInt(L"BKENABLECONVERT", 0);
    info.backUpCompType = getInt(L"BKECONVERTTYPE", 0);
    info.bConvNoAudio = getInt(L"REMOVEAUDIO", 0);
    info.nMaxFour2OneTime = getInt(L"MAXFOUR2ONETIME", 7200);

    LoadTestAlgServerConfig();
    LoadLocalSavedPassword();
    // Runs only after all keys are read: SaveSystemConfig writes the record's values, and an
    // earlier call would put values not yet loaded over the user's settings.
    if (save) SaveSystemConfig();
    // Last, so that other threads get the finished record, password included.
    zv::PublishSystemInfo();
}

// Keys missing from this list, such as DELAYTIME, REMOVEAUDIO, MAXFOUR2ONETIME and the TESTALG
// ones, keep their lines in the file. A new setting needs an entry here as well as in
// LoadSystemConfig.
bool SaveSystemConfig() {
    return SaveEdits([](zv::IniText& text) {
        const SystemConfigInfo& info = g_SysTemInfo;
        SetInt(text, L"Language", info.nLanguage);
        SetInt(text, L"MapType", info.nMapType);
        SetInt(text, L"ConvertGPS", info.bConvertGPS);
        SetInt(text, L"SnapPicFormat", info.nSnapPicFormat);
        text.Set(kSection, L"SnapPath", info.strSnapPath);
        text.Set(kSection, L"SaveFilePath", info.strSaveFilePath);
        SetInt(text, L"RecordChn", info.nRecordChn);
        SetInt(text, L"ADDOSD", info.bAddOSD);
        SetInt(text, L"MEDIAINFO", info.bMediaInfo);
        SetInt(text, L"VIDEOSCALE", info.nVideoScale);
        SetInt(text, L"LOWPASS", info.bLowPass);
        text.Set(kSection, L"LOWPASSVALUE", FormatDecimal(info.fLowPassValue));
        SetInt(text, L"NSENABLE", info.bNSEnable);
        SetInt(text, L"NSVALUE", info.nNSValue);
        SetInt(text, L"SHOWGEO", info.bShowGeo);
        SetInt(text, L"SPEEDMPH", info.bSpeedMPH);
        // An empty key encodes to an empty text, which removes the line.
        SetOrRemove(text, L"GOOGLEKEY",
                    StringToWString(zv::Base64Encode(WStringToString(info.strGoogleKey))));
        SetOrRemove(text, L"GSTFILE", info.strGstFile);
        SetOrRemove(text, L"MBACKUPPATH", info.strMBackupPath);
        SetInt(text, L"PROGRESSLENGTH", info.nProgressLength);
        SetInt(text, L"ENABLESKIPFRAME", info.bEnableSkipFrame);
        SetInt(text, L"SEARCHTIMETYPE", info.nSearchTimeType);
        SetInt(text, L"BEFORETIME", info.nBeforeTime);
        SetInt(text, L"AFTERTIME", info.nAfterTime);
        SetInt(text, L"EVENTBEFORETIME", info.nEventBeforeTime);
        SetInt(text, L"EVENTAFTERTIME", info.nEventAfterTime);
        SetInt(text, L"BKENABLECONVERT", info.bBackUpConvCompType);
        SetInt(text, L"BKECONVERTTYPE", info.backUpCompType);
    });
}

// LoadSystemConfig does not read Equalize and Voice, so the record must have received them before
// this call; otherwise their defaults, an empty text and 0, are written.
bool SaveCloseTimeConfig() {
    return SaveEdits([](zv::IniText& text) {
        const SystemConfigInfo& info = g_SysTemInfo;
        text.Set(kSection, L"Equalize", info.strEqualize);
        SetInt(text, L"Voice", info.nVoice);
        SetInt(text, L"MEDIAINFO", info.bMediaInfo);
        SetOrRemove(text, L"MBACKUPPATH", info.strMBackupPath);
        SetInt(text, L"SEARCHTIMETYPE", info.nSearchTimeType);
        SetInt(text, L"BEFORETIME", info.nBeforeTime);
        SetInt(text, L"AFTERTIME", info.nAfterTime);
        SetInt(text, L"BKENABLECONVERT", info.bBackUpConvCompType);
        SetInt(text, L"BKECONVERTTYPE", info.backUpCompType);
    });
}

// Edits the file only; g_SysTemInfo and the published copy stay as they are.
bool WriteConfigString(const std::wstring& key, const std::wstring& text) {
    return SaveEdits([&](zv::IniText& ini) { SetOrRemove(ini, key.c_str(), text); });
}

bool WriteConfigInt(const std::wstring& key, int value) {
    return WriteConfigString(key, std::to_wstring(value));
}
