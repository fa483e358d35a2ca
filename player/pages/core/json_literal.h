#pragma once
// Program data reaches a map page only as JSON literals inside a call: text becomes a JSON string literal
// that is also safe inside an HTML script element, so no value can end the string, the call or the
// element it is written into.

#include <string>

namespace zv::maps {

// A double-quoted literal: quote, backslash and control characters escaped; U+2028, U+2029 and '<'
// written as \u escapes (a line separator ends a script line in older engines, "</script>" an element).
std::wstring JsonStringLiteral(std::wstring_view text);

}  // namespace zv::maps
