#pragma once
// The program's settings: the file "Congfig/SysTemConfig.ini" of the program folder, section [CONFIG], and
// the process-wide record g_SysTemInfo that holds them while the program runs.
//
// g_SysTemInfo belongs to the UI thread: start-up, the settings dialog and the close path change it there.
// Every change is published with PublishSystemInfo; other threads read the published copy
// (CurrentSystemInfo), which never changes under them.

#include <cstdint>
#include <memory>
#include <string>

struct SystemConfigInfo {
    std::wstring strSnapPath;
    int nLanguage = 0;
    std::wstring strSaveFilePath;
    std::wstring strEqualize;
    int nMapType = 0;
    int bConvertGPS = 0;
    int nSnapPicFormat = 0;
    int nVoice = 0;
    int nRecordChn = 0;
    int nPlayWndNum = 16;
    int bAddOSD = 0;
    int bMediaInfo = 1;
    int bShowFrameRate = 0;
    int nVideoScale = 1;
    int bLowPass = 0;
    float fLowPassValue = 0.0f;
    int bNSEnable = 0;
    int nNSValue = 0;
    int bShowGeo = 0;
    int nDelayTime = 0;
    int bSpeedMPH = 0;
    std::wstring strGoogleKey;
    std::wstring strGstFile;
    std::wstring strDefaultMapKey;  // DEFAULTMAPKEY: the web-map key when the user set none (file only)
    std::wstring strMapTileUrl;     // MAPTILEURL: the map pages' tile URL template (file only)
    std::wstring strMBackupPath;
    int nProgressLength = 0;
    int bEnableSkipFrame = 0;
    int nSearchTimeType = 0;
    int nBeforeTime = 0;
    int nAfterTime = 0;
    int nEventBeforeTime = 0;
    int nEventAfterTime = 0;
    std::wstring strTestAlgServIP;
    int nTestAlgPort = 0;
    std::wstring strTestAlgDevID;
    uint8_t szVideoKey[64] = {};
    int nVideoKeyLen = 0;  // 0: no video password; 32: key set
    int bConvNoAudio = 0;
    int bBackUpConvCompType = 0;
    int backUpCompType = 0;
    int nMaxFour2OneTime = 7200;

    bool operator==(const SystemConfigInfo&) const = default;
};

// The UI thread's record.
extern SystemConfigInfo g_SysTemInfo;

namespace zv {
// Publishes a copy of g_SysTemInfo for the other threads. UI thread.
void PublishSystemInfo();
// The last published copy (the values at process start before the first publish). Any thread.
std::shared_ptr<const SystemConfigInfo> CurrentSystemInfo();
}  // namespace zv

// Reads the settings file into g_SysTemInfo (every key but Equalize and Voice), sets the language index,
// fills in and makes the default snapshot and output folders (saving the file when it did), restores the
// saved video password, and publishes the record.
void LoadSystemConfig();
// Reads TESTALGSERVIP, TESTALGDEVID and TESTALGPORT into g_SysTemInfo.
void LoadTestAlgServerConfig();
// Writes the record's settings into the settings file in one atomic rewrite; false when the write failed
// (logged).
bool SaveSystemConfig();
// key = text in [CONFIG] of the settings file; an empty text deletes the key's line. False when the write
// failed (logged).
bool WriteConfigString(const std::wstring& key, const std::wstring& text);
// The value as decimal text; an int key is always written.
bool WriteConfigInt(const std::wstring& key, int value);
// The close path's keys: Equalize, Voice, MEDIAINFO, MBACKUPPATH (deleted when empty), SEARCHTIMETYPE,
// BEFORETIME, AFTERTIME, BKENABLECONVERT, BKECONVERTTYPE, in one atomic rewrite.
bool SaveCloseTimeConfig();

// Windows language identifiers to language indices: 2052 -> 0, 1028 -> 1, 1033 -> 2; others unchanged.
int LanguageIdToIndex(int languageId);
