#include "player/pages/core/map_pages.h"

namespace zv::maps {

bool IsBrowserMapType(int mapType) {
    return mapType == 0 || mapType == 1 || mapType == 3;
}

std::wstring MapPageFile(int mapType, int languageIndex) {
    switch (mapType) {
        case 0:
            return L"chart/amapMap.html";
        case 1:
            if (languageIndex == 0) return L"chart/GoogleMap.html";
            if (languageIndex == 1) return L"chart/GoogleMapTW.html";
            return L"chart/GoogleMapEN.html";
        case 3:
            return L"chart/OpenStreetMap.html";
        default:
            return {};
    }
}

bool IsKeyedMapPage(int mapType, int languageIndex) {
    return mapType == 1 && languageIndex != 0 && languageIndex != 1;
}

const wchar_t* MapLanguageCode(int languageIndex) {
    if (languageIndex == 0) return L"zh_cn";
    if (languageIndex == 1) return L"zh_tw";
    return L"en";
}

int MapConvertFlagValue(int convertGps) {
    return convertGps == 0 ? 1 : 0;
}

}  // namespace zv::maps
