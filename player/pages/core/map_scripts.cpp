/*
 * Composes the page's function calls as script text, each with the kind that decides its fate in
 * the queue. Text arguments go through JsonStringLiteral, so quotes in a name stay inside their
 * argument.
 */
#include "player/pages/core/map_scripts.h"

#include "player/pages/core/json_literal.h"
#include "player/pages/core/map_pages.h"

namespace zv::maps {

namespace {

std::wstring Number(int value) {
    return std::to_wstring(value);
}

}  // namespace

// Each value is passed as a string, the heading too: 90 is written as "90". The order of the
// appends is the order of the page function's parameters.
MapScript MoveCarScript(const MapCarPosition& p) {
    std::wstring text = L"MoveCar(";
    for (const std::wstring_view arg :
         {std::wstring_view(p.carName), std::wstring_view(p.latitude), std::wstring_view(p.longitude)}) {
        text += JsonStringLiteral(arg) + L",";
    }
    text += JsonStringLiteral(Number(p.heading)) + L",";
    text += JsonStringLiteral(p.timeText) + L",";
    text += JsonStringLiteral(p.speedText) + L",";
    text += LR"("0",)";
    text += JsonStringLiteral(p.eventText) + L",";
    // The raw string also holds the parenthesis that closes the call.
    text += LR"("",""," "))";
    return {text, MapScriptKind::kPosition};
}

MapScript ShowCarInfoScript(const std::wstring& carName) {
    // Being a position call, this is dropped with the car moves when the queue overflows.
    return {L"ShowCarInfo(" + JsonStringLiteral(carName) + L")", MapScriptKind::kPosition};
}

MapScript HistoryPathScript(const std::wstring& carName, const std::wstring& latitude,
                            const std::wstring& longitude, int heading) {
    // Here the heading is a bare number, unlike in MoveCarScript.
    return {L"HistoryPath(" + JsonStringLiteral(carName) + L"," + JsonStringLiteral(latitude) + L"," +
                JsonStringLiteral(longitude) + L"," + Number(heading) + LR"(," "))",
            MapScriptKind::kPosition};
}

MapScript ClearHistoryLinesScript() {
    return {LR"(clearHistorylines(" "))", MapScriptKind::kOther};
}

// The setting kind lets the call survive both ClearScriptQueue and trimming.
MapScript ConvertFlagScript(int flag) {
    return {L"SetConvertCoorFlag(" + Number(flag) + L")", MapScriptKind::kSetting};
}

// Passes the flag quoted, so 1 gives SetConvertCoorFlag("1") where ConvertFlagScript gives
// SetConvertCoorFlag(1).
MapScript ConvertFlagTextScript(int flag) {
    return {L"SetConvertCoorFlag(" + JsonStringLiteral(Number(flag)) + L")", MapScriptKind::kSetting};
}

MapScript UserKeyScript(const std::wstring& key, int showGeo) {
    return {L"SetUserKey(" + JsonStringLiteral(key) + L"," + Number(showGeo) + L")", MapScriptKind::kOther};
}

MapScript DefaultUserKeyScript(const std::wstring& defaultKey) {
    return UserKeyScript(defaultKey, 0);
}

MapScript MapLanguageScript(int languageIndex) {
    return {L"setMapLanguage(" + JsonStringLiteral(MapLanguageCode(languageIndex)) + L")",
            MapScriptKind::kSetting};
}

}  // namespace zv::maps
