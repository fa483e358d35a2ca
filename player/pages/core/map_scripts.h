#pragma once
// The calls the program makes in a map page. Each builder keeps the page function's name and argument
// order; text arguments are JSON string literals and numbers plain decimal integers, so no value is ever
// spliced into script text.

#include <string>

namespace zv::maps {

// How the script queue treats a call when too many wait: position updates go first, the settings a
// fresh page needs (convert flag, language) are never dropped.
enum class MapScriptKind { kPosition, kSetting, kOther };

struct MapScript {
    std::wstring text;
    MapScriptKind kind = MapScriptKind::kOther;

    bool operator==(const MapScript&) const = default;
};

// What the page shows for one position of a car.
struct MapCarPosition {
    std::wstring carName;
    std::wstring latitude;   // decimal degrees as text
    std::wstring longitude;  // decimal degrees as text
    int heading = 0;         // degrees
    std::wstring timeText;   // "YYYY-MM-DD hh:mm:ss"
    std::wstring speedText;  // "NN km/h" or "N.NNN MPH"
    std::wstring eventText;
};

// MoveCar(car, lat, lon, "heading", time, speed, "0", events, "", "", " ")
MapScript MoveCarScript(const MapCarPosition& position);
// ShowCarInfo(car)
MapScript ShowCarInfoScript(const std::wstring& carName);
// HistoryPath(car, lat, lon, heading, " ")
MapScript HistoryPathScript(const std::wstring& carName, const std::wstring& latitude,
                            const std::wstring& longitude, int heading);
// clearHistorylines(" ")
MapScript ClearHistoryLinesScript();
// SetConvertCoorFlag(d) on a page load; SetConvertCoorFlag("d") when the setting changes.
MapScript ConvertFlagScript(int flag);
MapScript ConvertFlagTextScript(int flag);
// SetUserKey(key, showGeo); SetUserKey(defaultKey, 0) when the user set no key.
MapScript UserKeyScript(const std::wstring& key, int showGeo);
MapScript DefaultUserKeyScript(const std::wstring& defaultKey);
// setMapLanguage(code)
MapScript MapLanguageScript(int languageIndex);

}  // namespace zv::maps
