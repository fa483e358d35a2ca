/*
 * Checks the script calls sent to the map page, and the choice of that page and its address. The
 * builders return a text and a kind; one test compares both exactly, another parses the arguments
 * back as JSON to show that awkward texts neither change nor break out of their strings. The page
 * tests go through map types, languages and tile templates, where unsupported values give an empty
 * page name or an address without tiles.
 */
#include "player/pages/core/map_scripts.h"

#include <gtest/gtest.h>
#include <json-c/json.h>

#include <string>
#include <vector>

#include "player/base/core/text_convert.h"
#include "player/pages/core/map_pages.h"

namespace {

using zv::maps::MapScriptKind;

// The argument list of a call, read back by json-c as an array: each text argument must come back as
// the value given, and nothing may have leaked out of a string.
std::vector<std::string> ArgumentsOf(const std::wstring& call, const std::wstring& name) {
    EXPECT_TRUE(call.starts_with(name + L"(")) << WStringToString(call);
    EXPECT_TRUE(call.ends_with(L")"));
    // Cuts off the name, the opening bracket and the closing one. For ShowCarInfo("A01") that
    // leaves 5 characters from index 12, the quoted "A01".
    const std::string args = WStringToString(call.substr(name.size() + 1, call.size() - name.size() - 2));
    json_object* array = json_tokener_parse(("[" + args + "]").c_str());
    std::vector<std::string> values;
    if (!array || !json_object_is_type(array, json_type_array)) {
        ADD_FAILURE() << "not a JSON argument list: " << args;
    } else {
        for (size_t i = 0; i < json_object_array_length(array); ++i) {
            json_object* item = json_object_array_get_idx(array, i);
            // A leading # marks an item that isn't a string, so the number 7 comes back as #7 and
            // can't pass for the text 7.
            values.push_back(json_object_is_type(item, json_type_string)
                                 ? json_object_get_string(item)
                                 : "#" + std::string(json_object_to_json_string(item)));
        }
    }
    // Releases the array with its items, which json_object_array_get_idx only lends, so the values
    // must have been copied by now. A null array, as after a failed parse, is accepted too.
    json_object_put(array);
    return values;
}

TEST(MapScripts, EveryCallFormHasItsExactText) {
    zv::maps::MapCarPosition p;
    p.carName = L"A01";
    p.latitude = L"22.576130";
    p.longitude = L"113.943000";
    // MoveCar writes the heading as quoted text, "90", while HistoryPath writes its own as a bare
    // number, 359.
    p.heading = 90;
    p.timeText = L"2026-12-17 08:30:05";
    p.speedText = L"54 km/h";
    p.eventText = L"Brake,Turn";
    const struct Case {
        zv::maps::MapScript script;
        const wchar_t* text;
        MapScriptKind kind;
    } cases[] = {
        {zv::maps::MoveCarScript(p),
         LR"(MoveCar("A01","22.576130","113.943000","90","2026-12-17 08:30:05","54 km/h","0","Brake,Turn","",""," "))",
         MapScriptKind::kPosition},
        {zv::maps::ShowCarInfoScript(L"A01"), LR"(ShowCarInfo("A01"))", MapScriptKind::kPosition},
        {zv::maps::HistoryPathScript(L"A01", L"22.5", L"113.9", 359),
         LR"(HistoryPath("A01","22.5","113.9",359," "))", MapScriptKind::kPosition},
        {zv::maps::ClearHistoryLinesScript(), LR"(clearHistorylines(" "))", MapScriptKind::kOther},
        {zv::maps::ConvertFlagScript(1), L"SetConvertCoorFlag(1)", MapScriptKind::kSetting},
        {zv::maps::ConvertFlagTextScript(0), LR"(SetConvertCoorFlag("0"))", MapScriptKind::kSetting},
        {zv::maps::UserKeyScript(L"Key_1-x", 1), LR"(SetUserKey("Key_1-x",1))", MapScriptKind::kOther},
        {zv::maps::DefaultUserKeyScript(L""), LR"(SetUserKey("",0))", MapScriptKind::kOther},
        {zv::maps::MapLanguageScript(1), LR"(setMapLanguage("zh_tw"))", MapScriptKind::kSetting},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.script.text, c.text);
        EXPECT_EQ(c.script.kind, c.kind) << WStringToString(c.text);
    }
}

TEST(MapScripts, HostileTextsComeBackUnchangedAndStayInsideTheirStrings) {
    const std::wstring hostile[] = {
        L"O'Brien",
        L"back\\slash\\",
        L"say \"hi\"",
        L"line\nfeed\r\ttab",
        L"sep\u2028par\u2029",
        L"</script><script>x()",
        L"<img src=x onerror=alert(1)>",
        L"\x01\x1f\x7f",
        L"\u8F66\u724C \u7CA4B",
        L"')+alert(1)+('",
    };
    for (const std::wstring& v : hostile) {
        SCOPED_TRACE(WStringToString(v));
        const std::string expected = WStringToString(v);
        zv::maps::MapCarPosition p;
        p.carName = v;
        p.latitude = v;
        p.longitude = v;
        p.timeText = v;
        p.speedText = v;
        p.eventText = v;
        const auto move = zv::maps::MoveCarScript(p).text;
        const auto args = ArgumentsOf(move, L"MoveCar");
        ASSERT_EQ(args.size(), 11u);
        // The six places filled from v. The others are the heading at 3, which was left unset and
        // reads 0, and places 6, 8, 9 and 10, which the test doesn't fill.
        for (int i : {0, 1, 2, 4, 5, 7}) EXPECT_EQ(args[i], expected) << "argument " << i;
        EXPECT_EQ(args[3], "0");
        EXPECT_EQ(ArgumentsOf(zv::maps::ShowCarInfoScript(v).text, L"ShowCarInfo"), std::vector{expected});
        const auto history = ArgumentsOf(zv::maps::HistoryPathScript(v, v, v, 7).text, L"HistoryPath");
        EXPECT_EQ(history, (std::vector<std::string>{expected, expected, expected, "#7", " "}));
        // The JSON reading above can't catch a raw <, which a parser accepts inside a string. In a
        // script, a line end breaks a string literal, as U+2028 and U+2029 did in older
        // JavaScript, and < could start a closing script tag.
        for (const wchar_t bad : {L'<', L'\n', L'\r', wchar_t(0x2028), wchar_t(0x2029)}) {
            EXPECT_EQ(move.find(bad), std::wstring::npos);
        }
    }
}

TEST(MapPages, PageAndLanguageByMapTypeAndLanguage) {
    const struct Case {
        // Language 0 gives zh_cn, 1 gives zh_tw and the rest, -1 included, en. Map type 1 picks
        // its page by language, types 0 and 3 use one page throughout, and 2, 5 and -1 have none.
        // Only the English page of type 1 is keyed.
        int mapType, language;
        const wchar_t* page;
        const wchar_t* code;
        bool keyed;
    } cases[] = {
        {0, 0, L"chart/amapMap.html", L"zh_cn", false},
        {0, 5, L"chart/amapMap.html", L"en", false},
        {1, 0, L"chart/GoogleMap.html", L"zh_cn", false},
        {1, 1, L"chart/GoogleMapTW.html", L"zh_tw", false},
        {1, 2, L"chart/GoogleMapEN.html", L"en", true},
        {1, 3, L"chart/GoogleMapEN.html", L"en", true},
        {1, -1, L"chart/GoogleMapEN.html", L"en", true},
        {3, -1, L"chart/OpenStreetMap.html", L"en", false},
        {3, 2, L"chart/OpenStreetMap.html", L"en", false},
        {2, 0, L"", L"zh_cn", false},
        {5, 0, L"", L"zh_cn", false},
        {-1, 2, L"", L"en", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "map type " << c.mapType << ", language " << c.language);
        EXPECT_EQ(zv::maps::MapPageFile(c.mapType, c.language), c.page);
        EXPECT_EQ(zv::maps::IsBrowserMapType(c.mapType), *c.page != 0);
        EXPECT_EQ(zv::maps::IsKeyedMapPage(c.mapType, c.language), c.keyed);
        EXPECT_EQ(std::wstring(zv::maps::MapLanguageCode(c.language)), c.code);
    }
    EXPECT_EQ(zv::maps::MapConvertFlagValue(0), 1);
    EXPECT_EQ(zv::maps::MapConvertFlagValue(1), 0);
    EXPECT_EQ(zv::maps::MapConvertFlagValue(7), 0);
}

TEST(MapPages, PageAddressCarriesTheTileTemplateAsJsonText) {
    const struct Case {
        // The template is quoted and escaped as JSON, then percent-encoded, so the quote before 1
        // becomes \" and then %5C%22. The scheme is matched in any letter case, and a javascript
        // or ftp template is left out, with no tiles parameter at all.
        const char* tiles;
        const char* url;
    } cases[] = {
        {"", "file:///opt/QARO%20Player/chart/amapMap.html"},
        {"https://t.example/{z}/{x}/{y}.png?k=\"1\"&a=b",
         "file:///opt/QARO%20Player/chart/"
         "amapMap.html?tiles=%22https%3A%2F%2Ft.example%2F%7Bz%7D%2F%7Bx%7D%2F%7By%7D."
         "png%3Fk%3D%5C%221%5C%22%26a%3Db%22"},
        {"FILE:///t/{z}.png",
         "file:///opt/QARO%20Player/chart/amapMap.html?tiles=%22FILE%3A%2F%2F%2Ft%2F%7Bz%7D.png%22"},
        {"javascript:alert(1)//", "file:///opt/QARO%20Player/chart/amapMap.html"},
        {"ftp://t.example/{z}.png", "file:///opt/QARO%20Player/chart/amapMap.html"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zv::maps::MapPageUrl("/opt/QARO Player/chart/amapMap.html", c.tiles), c.url) << c.tiles;
    }
    EXPECT_TRUE(zv::maps::IsRemoteTileTemplate("HTTP://a/{z}"));
    EXPECT_TRUE(zv::maps::IsRemoteTileTemplate("https://a/{z}"));
    // MapPageUrl accepts a file template, yet it doesn't count as remote.
    EXPECT_FALSE(zv::maps::IsRemoteTileTemplate("file:///a/{z}"));
    EXPECT_FALSE(zv::maps::IsRemoteTileTemplate("httpx://a"));
    const std::string longPath = "/" + std::string(5000, 'a') + ".html";
    EXPECT_EQ(zv::maps::MapPageUrl(longPath, ""), "file://" + longPath) << "no length limit";
}

}  // namespace
