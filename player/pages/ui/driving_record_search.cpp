// The driving-record page's searches: the recorder disk on the search thread, the local folder, a single
// file, the device log, and what they show: the device and disk lists and the calendar.
#include "platform/win/shell_dialogs.h"
#include "player/base/core/code_page_string.h"
#include "player/base/core/language_text.h"
#include "player/base/core/log.h"
#include "player/base/core/record_time.h"
#include "player/base/core/string_split.h"
#include "player/base/core/text_convert.h"
#include "player/pages/core/day_view.h"
#include "player/pages/ui/driving_record.h"
#include "player/search/ui/device_log_folder.h"

namespace {

// The list includes both .rpo spellings, so a caller that treats those files differently must also
// ask IsRpoPath.
bool IsRecordingPath(const std::wstring& path) {
    for (const wchar_t* extension : {L".krd", L".KRD", L".rpo", L".RPO", L".GREC", L".grec"}) {
        if (path.find(extension) != std::wstring::npos) return true;
    }
    return false;
}

bool IsRpoPath(const std::wstring& path) {
    return path.find(L".rpo") != std::wstring::npos || path.find(L".RPO") != std::wstring::npos;
}

}  // namespace

// Runs a search in two halves: work runs on the search thread and returns a closure, which the UI
// thread then runs to show the result. Work must therefore leave the controls alone and put what
// it found into the closure. False means another search still holds the gate and work was dropped.
bool CZVDrivingRecord::RunOnSearchThread(SearchWork work) {
    if (!m_searchGate.TryStart()) {
        ShowMessage(L"Search_Execute");
        return false;
    }
    ShowBusy(true);
    ++m_nSearchesStarted;
    // The gate is released by the UI callback, which can run while the previous thread function is
    // still returning, so a free gate alone does not prove that thread has ended.
    WaitForSearch();
    m_searchThread = std::jthread([this, work = std::move(work)] {
        // Stays empty when work throws; the callback then only ends the busy state and leaves the
        // lists as they are.
        std::function<void()> show;
        try {
            show = work();
        } catch (...) {
            LogInfoA(ZV_LOG_LOCATION("CZVDrivingRecord::SearchThreadProc"), "search disk exception");
        }
        // The gate is released before show runs, so a show that starts another search is not
        // refused.
        const bool handed = zv::win::RunOnUiThread(m_hMessageWnd, [this, show = std::move(show)] {
            ShowBusy(false);
            m_searchGate.Finish();
            if (show) show();
        });
        // The callback will not run if it could not be handed over, so the gate is released here;
        // otherwise every later search would be refused. ShowBusy is left out because this is not
        // the UI thread.
        if (!handed) m_searchGate.Finish();
    });
    return true;
}

// While a search runs the page takes no input and says so.
void CZVDrivingRecord::ShowBusy(bool busy) {
    if (CControlUI* label = Find(L"Login_Label_Schedule")) {
        label->SetText(GetLangString(L"Login_Label_Schedule"));
        label->SetVisible(busy);
    }
    if (m_pRoot) m_pRoot->SetEnabled(!busy);
}

// The ticked types and the page are read here on the UI thread and captured by value, so the
// search and its result keep to the choice made at the start.
void CZVDrivingRecord::StartSearchThread() {
    SetTextColour(L"Driving_Option_MoveHD", kSelectedModeColour);
    SetTextColour(L"Driving_Option_LocalFile", kModeColour);
    const zv::pages::SearchTypes types = ChosenTypes();
    const int page = m_nCurrentPage;
    if (page == 1 && types.Any()) ShowEventOptionsForTypes();
    RunOnSearchThread([this, types, page]() -> std::function<void()> {
        // std::function needs a copyable target; with a shared_ptr, copies of the closure share
        // one outcome instead of duplicating the device and disk lists.
        auto outcome = std::make_shared<zv::pages::DiskSearchOutcome>(
            zv::pages::SearchRecordFile(*m_pSearch, types, page));
        return [this, outcome] { ShowDiskSearchOutcome(*outcome); };
    });
}

// UI half of StartSearchThread. Page 1 gets the device list and the storage figures; any other
// page gets the device log, and the disk list only if a log was found. Without ticked types the
// old lists are cleared before the error is shown.
void CZVDrivingRecord::ShowDiskSearchOutcome(const zv::pages::DiskSearchOutcome& outcome) {
    if (outcome.noTypes) {
        EmptyDeviceCombo();
        ClearTimeline();
        ShowMessage(L"Main_Msg_SearchError");
        return;
    }
    if (outcome.page == 1) {
        FillDeviceCombo(outcome.devices);
        int totalGB = outcome.storage.totalGB;
        m_StorageInfo.ShowStorageInfo(totalGB, outcome.storage.freeMB, outcome.storage.driveType);
        return;
    }
    ShowDeviceLog(outcome.hasDeviceLog ? &outcome.deviceLog : nullptr);
    if (!outcome.hasDeviceLog) return;
    ShowMoveDiskCombo(true);
    FillMoveDiskCombo(outcome.disks);
}

// The entry is copied into m_selectedDevice, so the pointer need only be valid during the call.
// Null leaves an empty selection and does not redraw the calendar.
void CZVDrivingRecord::ShowDeviceLog(const DeviceRecordEntry* deviceLog) {
    m_selectedDevice = DeviceRecordEntry{};
    if (!deviceLog) return;
    m_selectedDevice = *deviceLog;
    ShowDeviceCalendar(m_selectedDevice);
}

void CZVDrivingRecord::EmptyDeviceCombo() {
    if (m_pDeviceCombo) m_pDeviceCombo->RemoveAll();
}

// One item per device; the first is chosen, which shows its days.
void CZVDrivingRecord::FillDeviceCombo(const std::vector<std::wstring>& devices) {
    EmptyDeviceCombo();
    if (devices.empty()) {
        ClearTimeline();
        return;
    }
    if (!m_pDeviceCombo) return;
    for (const std::wstring& device : devices) {
        auto* item = new CListLabelElementUI;
        item->SetText(device);
        m_pDeviceCombo->Add(item);
    }
    m_pDeviceCombo->SelectItem(0, false, false);
    // Called directly because the days of the first device must appear without a click by the
    // user.
    OnDeviceChosen();
}

// Looks up the device named by the combo's text and shows its days. The selection is emptied
// first, so a failed lookup cannot leave the previous device's records behind the new key.
void CZVDrivingRecord::OnDeviceChosen() {
    if (!m_pDeviceCombo || m_pDeviceCombo->GetCurSel() < 0) return;
    ClearTimeline();
    m_strDeviceKey = m_pDeviceCombo->GetText();
    m_selectedDevice = DeviceRecordEntry{};
    DeviceRecordEntry device;
    // The search's entries are keyed by code page 936 text, while the combo holds wide text, hence
    // the conversion.
    if (m_pSearch->GetDeviceRecordEntry(zv::WideToCodePage936(m_strDeviceKey), device)) {
        m_selectedDevice = device;
        ShowDeviceCalendar(m_selectedDevice);
    }
}

// Switches the search to the chosen disk and repeats the current page's search there. The disk
// number comes from the item's user data, set by FillMoveDiskCombo; a missing item gives -1.
void CZVDrivingRecord::OnDiskChosen() {
    if (!m_pDiskCombo || m_pDiskCombo->GetCurSel() < 0) return;
    CControlUI* item = m_pDiskCombo->GetItemAt(m_pDiskCombo->GetCurSel());
    const int disk = item ? WStringToInt(item->GetUserData()) : -1;
    // Choosing the disk already in use starts no new search.
    if (disk == m_pSearch->GetCurDiskId()) return;
    m_pSearch->SetCurDiskId(disk);
    const zv::pages::SearchTypes types = ChosenTypes();
    if (!types.Any()) {
        EmptyDeviceCombo();
        ClearTimeline();
        return;
    }
    const int page = m_nCurrentPage;
    RunOnSearchThread([this, types, page]() -> std::function<void()> {
        if (page == 1) {
            // Devices and storage are filled on the search thread and read later on the UI thread,
            // so both live in shared objects that the returned closure keeps alive.
            auto devices = std::make_shared<std::vector<std::wstring>>();
            zv::pages::SearchHDRecordFile(*m_pSearch, types.all, *devices);
            auto storage = std::make_shared<zv::pages::StorageFigures>();
            m_pSearch->GetDiskSpaceInfo(storage->totalGB, storage->freeMB, storage->driveType);
            return [this, devices, storage] {
                FillDeviceCombo(*devices);
                int totalGB = storage->totalGB;
                m_StorageInfo.ShowStorageInfo(totalGB, storage->freeMB, storage->driveType);
            };
        }
        m_pSearch->SearchDeviceLogOnDisk(0, 0);
        auto deviceLog = std::make_shared<DeviceRecordEntry>();
        const bool found = m_pSearch->GetDeviceRecordEntry(kDeviceLogKey, *deviceLog);
        // The raw pointer is good for the whole call because the closure holds deviceLog;
        // ShowDeviceLog makes its own copy.
        return [this, deviceLog, found] { ShowDeviceLog(found ? deviceLog.get() : nullptr); };
    });
}

// Page 1 asks for a folder and searches it on the search thread; the other pages read the folder's
// device log right here. The disk combo belongs to the disk mode, so it is hidden at the end,
// except when no device log could be read.
void CZVDrivingRecord::SearchLocalFileMode() {
    SetTextColour(L"Driving_Option_MoveHD", kModeColour);
    SetTextColour(L"Driving_Option_LocalFile", kSelectedModeColour);
    const zv::pages::SearchTypes types = ChosenTypes();
    if (!types.Any()) {
        EmptyDeviceCombo();
        ClearTimeline();
        ShowMessage(L"Main_Msg_SearchError");
        return;
    }
    if (m_nCurrentPage == 1) {
        ShowEventOptionsForTypes();
        SearchLocalFolder(types);
    } else {
        // A folder's device log is one small file: read at once.
        if (!SearchDeviceLogInFolder(*m_pSearch)) return;
        DeviceRecordEntry deviceLog;
        const bool found = m_pSearch->GetDeviceRecordEntry(kDeviceLogKey, deviceLog);
        ShowDeviceLog(found ? &deviceLog : nullptr);
        if (!found) return;
    }
    ShowMoveDiskCombo(false);
}

// The folder dialog runs on the UI thread before the search starts. The old devices and timeline
// are cleared even when the user cancels, and then no search follows.
void CZVDrivingRecord::SearchLocalFolder(const zv::pages::SearchTypes& types) {
    const std::optional<std::wstring> folder =
        zv::win::BrowseForFolder(PageWindow(), GetLangString(L"Record_Label_SelDir"), {});
    EmptyDeviceCombo();
    ClearTimeline();
    if (!folder) return;
    const std::wstring chosen = *folder;
    RunOnSearchThread([this, chosen, all = types.all]() -> std::function<void()> {
        auto outcome = std::make_shared<zv::pages::FolderSearchOutcome>(
            zv::pages::SearchLocalFolder(*m_pSearch, chosen, all));
        return [this, outcome, chosen] {
            // There are three endings: an error message, playing the whole folder directly without
            // a device list, or filling the device combo, which also picks the first device.
            if (outcome->failed) {
                ShowMessage(L"Main_Msg_SearchError");
            } else if (outcome->playAsFolder) {
                PlayFolder(chosen);
            } else {
                FillDeviceCombo(outcome->devices);
            }
        };
    });
}

void CZVDrivingRecord::ShowDeviceCalendar(const DeviceRecordEntry& device) {
    if (!m_pCalendar) return;
    m_pCalendar->ClearData();
    for (auto& [year, months] : zv::pages::CalendarDays(device))
        m_pCalendar->AddYear(year, std::move(months));
    m_pCalendar->ShowData();
}

void CZVDrivingRecord::ShowMoveDiskCombo(bool visible) {
    ShowControl(L"Driving_Label_Disk", visible);
    if (m_pDiskCombo) m_pDiskCombo->SetVisible(visible);
}

// Each item carries its disk number as text in the user data, which OnDiskChosen turns back into a
// number. Selecting the first item here does not call OnDiskChosen, unlike FillDeviceCombo with
// its own handler.
void CZVDrivingRecord::FillMoveDiskCombo(const DiskVolumeMap& disks) {
    if (!m_pDiskCombo) return;
    m_pDiskCombo->RemoveAll();
    for (const zv::pages::DiskComboItem& disk :
         zv::pages::MoveDiskComboItems(disks, GetLangString(L"Main_Combox_MovingDisk1"))) {
        auto* item = new CListLabelElementUI;
        item->SetText(disk.text);
        item->SetUserData(disk.userData);
        m_pDiskCombo->Add(item);
    }
    m_pDiskCombo->SelectItem(0, false, false);
}

// Shows the file's day, sets the play type, brings up window 1 and only then starts playback.
// Nothing happens until the play windows are built. The path is moved in the last call because
// every earlier step still reads it.
void CZVDrivingRecord::PlayOneRecordFile(std::wstring path) {
    if (!m_bPlayWndBuilt) return;
    LogInfoA(ZV_LOG_LOCATION("CZVDrivingRecord::PlayOneRecordFile"), "play %s",
             WStringToString(path).c_str());
    SetSingleFileGUIInfo(1, path);
    if (IsRpoPath(path)) {
        LogInfoA(ZV_LOG_LOCATION("CZVDrivingRecord::PlayOneRecordFile"), "SetPlayType");
        Grid().SetPlayType(kPlayTypeRpo);
        PlayRpoFile(path);
    } else {
        Grid().SetPlayType(kPlayTypeFile);
    }
    ShowWindowOnePlaying();
    Grid().Core().PlaySingleKrdFile(1, std::move(path));
}

// Window 1 alone in the grid, selected, its picture shown and the transport bar showing it plays.
void CZVDrivingRecord::ShowWindowOnePlaying() {
    Grid().SetPlayWndLayout(0, true);
    Grid().SelectPlayWnd(1);
    Grid().ShowVideoPicture(1, false);
    Grid().Buttons().ShowPlaying(true);
}

// Finds the records of one file and makes its day the current one. The path is split at its last
// '/': "D:/rec/a.krd" gives folder "D:/rec" and name "a.krd". Without a '/' the page is left as it
// was.
void CZVDrivingRecord::SetSingleFileGUIInfo(int, const std::wstring& path) {
    if (!IsRecordingPath(path)) return;
    const size_t slash = path.rfind(L'/');
    if (slash == std::wstring::npos) {
        LogInfoA(ZV_LOG_LOCATION("CZVDrivingRecord::SetSingleFileGUIInfo"), "g_Command:%s",
                 WStringToString(path).c_str());
        return;
    }
    EmptyDeviceCombo();
    ClearTimeline();
    // The single-file search reads containers and record files; a recorder's ".rpo" file is neither and plays
    // without a day to show, so it is no search error.
    if (IsRpoPath(path)) return;
    std::vector<std::string> keys;
    int start = 0;
    m_selectedDevice = DeviceRecordEntry{};
    // A search that succeeds but returns no key counts as a failure too, since keys.front() below
    // needs at least one.
    if (!m_pSearch->SearchSingleRecordFile(keys, m_selectedDevice, start, path, path.substr(0, slash),
                                           path.substr(slash + 1)) ||
        keys.empty()) {
        LogInfoA(ZV_LOG_LOCATION("CZVDrivingRecord::SetSingleFileGUIInfo"), "SearchSingleRecordFile Fail");
        ShowMessage(L"Main_Msg_SearchError");
        return;
    }
    // This is the reverse of the conversion in OnDeviceChosen: the search returns code page 936
    // keys and the page keeps them wide.
    m_strDeviceKey = zv::CodePage936ToWide(keys.front());
    SYSTEMTIME date{};
    TimeToSystemTime(static_cast<uint32_t>(start), date);
    // The start time found by the search decides which calendar day of the device is taken.
    m_mapDay = zv::pages::DayOf(m_selectedDevice, date.wYear, date.wMonth, date.wDay);
}

void CZVDrivingRecord::PlayRpoFile(const std::wstring&) {
    EmptyDeviceCombo();
    ClearTimeline();
}

// Reached from SearchLocalFolder when the outcome asks for folder playback. As with a single file,
// the play type is set before playback starts.
void CZVDrivingRecord::PlayFolder(const std::wstring& folder) {
    if (!m_bPlayWndBuilt) return;
    SetSingleFileGUIInfo(1, folder);
    Grid().SetPlayType(kPlayTypeFolder);
    ShowWindowOnePlaying();
    Grid().Core().PlayDirectoryFiles(1, folder);
}

// Builds a record from the given times and channel, registers it with the search, and shows its
// day. Page 2 lists that day in the record log; other pages draw it on the timeline.
void CZVDrivingRecord::LoadSingleFileToTimeline(const std::wstring&, uint32_t start, uint32_t end,
                                                int channel) {
    RecFileInfo record{};
    record.start_time = start;
    record.endtime = end;
    // Channels count from 1 here: 3 stays 3, while 0 or a negative number becomes 1.
    record.chnno = static_cast<uint8_t>(channel > 0 ? channel : 1);
    record.source_kind = static_cast<uint8_t>(RecordSourceKind::kSingleFile);
    zv::CopyUtf8Bounded(record.car_num, sizeof record.car_num, "Unknow");
    SYSTEMTIME date{};
    TimeToSystemTime(start, date);
    m_pSearch->SetSingleFileRecord(date, record);
    m_strDeviceKey = L"Unknow";
    if (m_pCalendar) m_pCalendar->SetSelectDate(date.wYear, date.wMonth, date.wDay);
    m_mapDay = zv::pages::DayOf(m_selectedDevice, date.wYear, date.wMonth, date.wDay);
    // With no records for that day, the log or timeline keeps what it showed, though the calendar
    // date has already moved.
    if (m_mapDay.empty()) {
        LogInfoA(ZV_LOG_LOCATION("CZVDrivingRecord::LoadSingleFileToTimeline"), "No krd file");
        return;
    }
    if (m_nCurrentPage == 2) {
        if (m_pRecordLog) m_pRecordLog->ShowDeviceLog(m_mapDay);
        return;
    }
    ClearAttachRecords();
    if (m_pTimeline) {
        // The old segments go first so that they do not mix with the new day's.
        m_pTimeline->ClearSegments();
        m_pTimeline->ShowTimelineWndByFile(m_mapDay);
    }
}
