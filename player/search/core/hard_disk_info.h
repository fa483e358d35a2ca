#pragma once
// The computer's physical disks as the backup and analysis pages list them.
#include <map>
#include <string>

#include "platform/volume/volume_source.h"

struct HardDiskInfo {
    int nIndex = 0;    // the physical disk number
    int bCurrent = 0;  // 1 when nIndex is the index asked about
    double dSizeGB = 0;
    std::wstring strDiskId;
    std::wstring strModel;
    std::wstring strSerial;
    std::wstring strTypeText;  // the maker's text from the language file
    std::wstring strMediaType;
    std::wstring strVolumeText;  // the disk's recorder volumes, joined by ","; filled by the backup search
};

// Adds one entry per disk (at most 64) to out under its index, keeping an entry already there, and adds the
// number of disks found to count. disks: where the disks are read (null: this machine's).
void WmiGetHardDiskInfo(std::map<int, HardDiskInfo>& out, int& count, int askedIndex,
                        zv::volume::VolumeSource* disks = nullptr);

// One disk's entry built from its row of properties.
HardDiskInfo HardDiskInfoFromRow(const zv::volume::DiskRow& row, int askedIndex);
