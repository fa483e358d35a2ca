#pragma once
// The page the browser shows for a main-frame load that failed.

#include <string>

namespace zv::browser {

// The address and error text as HTML-escaped text.
std::string ErrorPageHtml(const std::string& failedUrl, const std::string& errorText, int errorCode);

}  // namespace zv::browser
