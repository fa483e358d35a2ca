/*
 * Maps the map type and language index to a page file and a language code, and builds the address
 * the browser loads. MapPageUrl encodes the path and adds the tile template only after its scheme
 * has been accepted, so a refused template still yields a usable page address.
 */
#include "player/pages/core/map_pages.h"

#include <algorithm>
#include <cctype>

#include "platform/debug/log.h"
#include "player/base/core/text_convert.h"
#include "player/pages/core/json_literal.h"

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
    // Must match the last case of type 1 in MapPageFile: every index other than 0 and 1, negative
    // ones included, gets the keyed page.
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

namespace {

bool HasScheme(const std::string& url, std::string_view scheme) {
    if (url.size() <= scheme.size() + 3) return false;
    for (size_t i = 0; i < scheme.size(); ++i) {
        // Only the address is lowered, so scheme must be passed in lower case.
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    }
    return url.compare(scheme.size(), 3, "://") == 0;
}

// Percent-encodes every byte but the unreserved ones and those in keep.
std::string PercentEncode(std::string_view text, std::string_view keep) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // The unsigned value is needed for isalnum and for the table index, as UTF-8 bytes above
        // 0x7F may be negative in a char; "é" becomes %C3%A9.
        const auto b = static_cast<unsigned char>(c);
        if (std::isalnum(b) || c == '-' || c == '.' || c == '_' || c == '~' || keep.find(c) != keep.npos) {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    return out;
}

}  // namespace

bool IsRemoteTileTemplate(const std::string& tileTemplate) {
    return HasScheme(tileTemplate, "http") || HasScheme(tileTemplate, "https");
}

std::string MapPageUrl(const std::string& pagePath, const std::string& tileTemplate) {
    std::string url = "file://" + PercentEncode(pagePath, "/");
    if (tileTemplate.empty()) return url;
    if (!IsRemoteTileTemplate(tileTemplate) && !HasScheme(tileTemplate, "file")) {
        zv::log::Warning("player", "map: the tile address %s is refused: only http, https and file are taken",
                         tileTemplate.c_str());
        return url;
    }
    // Nothing is kept here, so '&', '#' or a quote in the template cannot break up the query;
    // "{z}" becomes %7Bz%7D.
    return url +
           "?tiles=" + PercentEncode(WStringToString(JsonStringLiteral(StringToWString(tileTemplate))), "");
}

}  // namespace zv::maps
