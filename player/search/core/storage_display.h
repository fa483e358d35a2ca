#pragma once
// What the storage pane shows for a disk: the free and total space as text, the used share and the
// language key of the kind of drive.
#include <string>

struct StorageDisplay {
    std::wstring sizeText;  // "2.0G/7G" above 1023 MiB free, else "1023M/7G"; the same in every locale
    int progress = 0;       // used share of the total, 0-100
    const wchar_t* typeKey = nullptr;  // null: the type text is empty
};

// totalGB is turned into MiB in place, as the pane's caller expects.
StorageDisplay MakeStorageDisplay(int& totalGB, int freeMB, int driveType);
