/*
 * Turns the property rows of the physical disks into HardDiskInfo entries keyed by disk number.
 * WmiGetHardDiskInfo takes the rows from the given source or from one shared machine object and
 * has HardDiskInfoFromRow convert each, which also picks the maker's text from the model. A
 * standard exception on the way is logged and not passed on; entries and count added before it
 * stay.
 */
#include "player/search/core/hard_disk_info.h"

#include <cstdlib>
#include <exception>

#include "player/base/core/language_text.h"
#include "player/base/core/log.h"
#include "player/base/core/text_convert.h"

namespace {

constexpr size_t kMaxDisks = 64;

// Markers in the model text and their language keys, searched in this order.
const struct {
    const wchar_t* marker;
    const wchar_t* key;
} kMakers[] = {
    {L"WD", L"HardDiskType_WD"},           {L"HITACHI", L"HardDiskType_HITACHI"},
    {L"ST", L"HardDiskType_ST"},           {L"SAMSUNG", L"HardDiskType_SAMSUNG"},
    {L"TOSHIBA", L"HardDiskType_TOSHIBA"}, {L"INTEL", L"HardDiskType_INTEL"},
    {L"MAXTOR", L"HardDiskType_MAXTOR"},   {L"VMWARE", L"HardDiskType_VMWare"},
    {L"LITEON", L"HardDiskType_LITEON"},
};

std::wstring MakerText(const std::wstring& model) {
    for (const auto& maker : kMakers) {
        // A marker counts anywhere in the model and in exact case, so short ones such as "ST" can
        // match inside a longer word.
        if (model.find(maker.marker) != std::wstring::npos) return GetLangString(maker.key);
    }
    return GetLangString(L"HardDiskType_StandardDiskDrive");
}

}  // namespace

HardDiskInfo HardDiskInfoFromRow(const zv::volume::DiskRow& row, int askedIndex) {
    HardDiskInfo disk;
    disk.nIndex = std::atoi(row.index.c_str());
    disk.bCurrent = disk.nIndex == askedIndex ? 1 : 0;
    // Bytes to units of 1024 cubed: 500107862016 gives about 465.8.
    disk.dSizeGB = std::strtod(row.size.c_str(), nullptr) / 1024 / 1024 / 1024;
    const std::wstring model = StringToWString(row.model);
    const std::wstring serial = StringToWString(row.serialNumber);
    const std::wstring pnp = StringToWString(row.pnpDeviceId);
    if (model.size() > 2) disk.strModel = model;
    if (serial.size() >= 3) {
        const size_t blank = serial.find(L' ');
        disk.strSerial = blank == std::wstring::npos ? serial : serial.substr(blank);
    }
    // Model and serial form the id only when both have more than 3 characters; otherwise the PnP
    // id stands in, and if that is 2 characters or shorter the id stays empty.
    if (disk.strModel.size() > 3 && disk.strSerial.size() > 3) {
        disk.strDiskId = disk.strModel + disk.strSerial;
    } else if (pnp.size() > 2) {
        disk.strDiskId = pnp;
    }
    // Uses the stored model, so one too short to be stored gets the standard drive's text.
    disk.strTypeText = MakerText(disk.strModel);
    disk.strMediaType = StringToWString(row.mediaType);
    return disk;
}

void WmiGetHardDiskInfo(std::map<int, HardDiskInfo>& out, int& count, int askedIndex,
                        zv::volume::VolumeSource* disks) {
    try {
        static zv::volume::SystemVolumes machine;
        const std::vector<zv::volume::DiskRow> rows = (disks ? *disks : machine).DiskRows();
        for (size_t i = 0; i < rows.size() && i < kMaxDisks; ++i) {
            HardDiskInfo disk = HardDiskInfoFromRow(rows[i], askedIndex);
            // Counts the row even when out already holds its index and emplace adds nothing.
            ++count;
            out.emplace(disk.nIndex, std::move(disk));
        }
    } catch (const std::exception&) {
        LogInfoA(ZV_LOG_LOCATION("WmiGetHardDiskInfo"), "WmiGetHardDiskInfo except");
    }
}
