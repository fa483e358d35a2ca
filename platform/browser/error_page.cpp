/*
 * Builds the HTML of the load failure page; the address and the error text pass through EscapeHtml
 * first, so markup in them shows as plain text.
 */
#include "platform/browser/error_page.h"

namespace zv::browser {

namespace {

std::string EscapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // One pass over the input, so the ampersands it adds are not escaped again: "<" becomes
    // "&lt;", while an incoming "&lt;" becomes "&amp;lt;".
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

std::string ErrorPageHtml(const std::string& failedUrl, const std::string& errorText, int errorCode) {
    return "<html><head><meta charset=\"utf-8\"></head><body bgcolor=\"white\"><h2>Failed to load URL " +
           EscapeHtml(failedUrl) + " with error " + EscapeHtml(errorText) + " (" + std::to_string(errorCode) +
           ").</h2></body></html>";
}

}  // namespace zv::browser
