#pragma once
// Which local map page the browser map shows for a map type and a language, and the values the pages
// take for the language and the coordinate conversion.

#include <string>

namespace zv::maps {

// Map type 2 (and any value outside 0-3) is the drawn map and loads no page.
bool IsBrowserMapType(int mapType);

// The page file relative to the program folder ("chart/amapMap.html", ...) for a browser map type;
// empty for the others.
std::wstring MapPageFile(int mapType, int languageIndex);
// True for the page that carries the web-map service's key ("chart/GoogleMapEN.html").
bool IsKeyedMapPage(int mapType, int languageIndex);

// "zh_cn", "zh_tw" or "en".
const wchar_t* MapLanguageCode(int languageIndex);

// The value the pages take for their own coordinate conversion: 1 when the player hands the receiver's
// raw coordinates (ConvertGPS off), 0 when it has corrected them itself.
int MapConvertFlagValue(int convertGps);

}  // namespace zv::maps

namespace zv::maps {

// The address the browser loads for a page file (an absolute path, UTF-8): a file URL with the path
// percent-encoded, and, for a tile service's URL template, the template as a JSON text in the query
// ("?tiles=..."). Only http, https and file templates are taken; another is refused with a log line and
// the page shows its plain plane. No length limit.
std::string MapPageUrl(const std::string& pagePath, const std::string& tileTemplate);
// True for a template the page fetches from the network (http or https).
bool IsRemoteTileTemplate(const std::string& tileTemplate);

}  // namespace zv::maps
