/*
 * Turns a disk's sizes and drive type into the texts and the percentage to display. An unknown
 * drive type gets the error key.
 */
#include "player/search/core/storage_display.h"

#include <algorithm>
#include <charconv>

namespace {

const wchar_t* DriveTypeKey(int driveType) {
    switch (driveType) {
        case 1:
        case 3:
        case 4:
        case 6:
            return L"Storage_HD";
        case 2:
            return L"Storage_SD";
        case 5:
            return nullptr;
        default:
            return L"Storage_Error";
    }
}

// A number written without the locale: "2.0", never "2,0".
std::wstring Fixed(double value, int decimals) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return std::wstring(text, result.ptr);
}

}  // namespace

StorageDisplay MakeStorageDisplay(int& totalGB, int freeMB, int driveType) {
    StorageDisplay display;
    // The text needs the total in gigabytes, so it is made before the total is converted below.
    const std::wstring total = std::to_wstring(totalGB) + L"G";
    display.sizeText =
        freeMB > 1023 ? Fixed(freeMB / 1024.0, 1) + L"G/" + total : std::to_wstring(freeMB) + L"M/" + total;
    totalGB *= 1024;
    if (totalGB > 0) {
        // With 7 G in total and 2048 MiB free, 5120 of 7168 MiB are used, which gives 71. A total
        // of 0 skips the division and leaves the progress at 0.
        const double used = static_cast<double>(totalGB) - freeMB;
        display.progress = std::clamp(static_cast<int>(used / totalGB * 100), 0, 100);
    }
    display.typeKey = DriveTypeKey(driveType);
    return display;
}
