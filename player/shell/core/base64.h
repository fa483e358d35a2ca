#pragma once
// Standard Base64 (alphabet A-Z, a-z, 0-9, "+", "/", padded with "=").

#include <string>
#include <string_view>

namespace zv {

// No line breaks.
std::string Base64Encode(std::string_view bytes);
// CR and LF are skipped, a character outside the alphabet counts as the value 0, and the first "=" ends the
// text.
std::string Base64Decode(std::string_view text);

}  // namespace zv
