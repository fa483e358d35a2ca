/*
 * Runs the backup page: it gathers search conditions from the controls or an imported template,
 * searches disks or a folder on a thread, lists the finds and backs up the ticked rows. Worker
 * threads reach the page through PageHandle::Run, which moves a call to the UI thread and drops it
 * once the page is gone. A search fills the list row by row and finally m_mapBackupResult, which
 * StartBackUp passes to the runner with keys read back from the rows. Search and backup exclude
 * each other. SetPageOwner has to come before InitWindow, which copies the window handle for the
 * refresh thread.
 */
#include "player/export/ui/backup_media_file.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/win/shell_dialogs.h"
#include "platform/win/shell_open.h"
#include "platform/win/window_api.h"
#include "player/base/core/language_text.h"
#include "player/base/core/log.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/string_split.h"
#include "player/base/core/text_convert.h"
#include "player/base/ui/skin_scroll_bar.h"
#include "player/export/core/backup_names.h"
#include "player/export/core/backup_templates.h"
#include "player/shell/core/system_config.h"
#include "player/shell/ui/custom_messages.h"

namespace {

using namespace zv::backup;

constexpr DWORD kErrorTextColor = 0xFFFF0000;
constexpr DWORD kTipTextColor = 0xFFFFFBF0;
// The place of the progress cell in a row, following the nine text cells 1 to 9; RowCell treats it
// specially.
constexpr int kProgressCell = 10;

// The order of the items matters in these three tables: GetCombineChoice passes on the selected
// positions, not the texts, and the preset positions in this file count on it too.
constexpr const wchar_t* kResolutionItems[] = {L"720*576", L"960*576", L"1280*720", L"1920*1080"};
constexpr const wchar_t* kEncoderItems[] = {L"H264", L"H265"};
// Position 8, the preset of InitWindow, is 25; position 6, the preset of SetCombineCustomPanel, is
// 15.
constexpr int kFrameRateItems[] = {1, 3, 5, 8, 10, 12, 15, 20, 25, 30};

// Controls whose caption is the language text of their own name.
constexpr const wchar_t* kCaptionedControls[] = {
    L"Backup_HdSN_Label",
    L"Backup_Car_Label",
    L"Backup_Label_StartTime",
    L"Backup_Label_EndTime",
    L"Backup_DirPath_Label",
    L"Backup_Label_CurrFile",
    L"Backup_Label_CombResolution",
    L"Backup_Label_CombFrameRate",
    L"Backup_Label_CombEnDec",
    L"Backup_Label_Chn",
    L"Backup_Label_BatchExcelFile",
    L"Backup_SearchType_Label",
    L"Backup_SearchTimeType_Label",
    L"Backup_Label_TimePointBefore",
    L"Backup_Label_TimePointAfter",
    L"Backup_TimePointVal_Label",
    L"Backup_Label_TimePointTo",
    L"Backup_Label_Audio",
    L"Backup_Search_Btn",
    L"Backup_Search_Export",
    L"Backup_Search_StartBackUp",
    L"Backup_Search_EndBackUp",
    L"Backup_Btn_OpenFolder",
    L"Backup_Btn_StandardExcelFile",
    L"Backup_Btn_SearchByExcel",
    L"Backup_LocalFile_OpenFolder",
    L"Backup_SearchType_Single",
    L"Backup_SearchType_Batch",
    L"Backup_Search_Combine",
    L"Backup_SearchTimeType_TimeRange",
    L"Backup_SearchTimeType_TimePoint",
    L"Backup_RemoveDisk_Option",
    L"Backup_LocalDisk_Option",
    L"Backup_F2O_UseDefault",
    L"Backup_F2O_Custom",
};
// Key i - 1 names column i, because column 0 holds the tick box. The order has to match the cells
// AddBackupListRow writes: the first key is cell 1, the tenth is the progress cell 10.
constexpr const wchar_t* kHeaderKeys[] = {
    L"Backup_Index",      L"Backup_HdIndexNum", L"Backup_HdModel",        L"Backup_HdSerialnumber",
    L"Backup_DiskNumber", L"Backup_CarNumber",  L"Backup_MediaStartTime", L"Backup_MediaEndTime",
    L"Backup_Channel",    L"Backup_Progress"};

SYSTEMTIME LocalNow() {
    SYSTEMTIME now{};
    TimeToSystemTime(static_cast<uint32_t>(std::time(nullptr)), now, true);
    return now;
}

SkinDateTime ToSkin(const SYSTEMTIME& t) {
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

// Fields the picker does not carry stay zero, so a time sent through ToSkin and back is cut to
// whole seconds.
SYSTEMTIME FromSkin(const SkinDateTime& t) {
    SYSTEMTIME out{};
    out.wYear = static_cast<uint16_t>(t.year);
    out.wMonth = static_cast<uint16_t>(t.month);
    out.wDay = static_cast<uint16_t>(t.day);
    out.wHour = static_cast<uint16_t>(t.hour);
    out.wMinute = static_cast<uint16_t>(t.minute);
    out.wSecond = static_cast<uint16_t>(t.second);
    return out;
}

std::wstring OptionName(int channel) {
    return L"Backup_Option_Chn" + std::to_wstring(channel);
}

// The cards' mount points by their last folder names ("/media/op/CARD/" shows "CARD"), as drive letters
// would show them.
std::wstring VolumeNames(const std::wstring& mountPoints) {
    // Builds the list by cutting each point down to its last part: "/media/op/CARD/,/media/op/B"
    // gives "CARD,B". The trimming loop stops at one character, so "/" stays "/" and yields an
    // empty name.
    std::wstring names;
    for (std::wstring point : SplitWString(mountPoints, L",")) {
        while (point.size() > 1 && point.back() == L'/') point.pop_back();
        // Searched after the closing slashes are gone, otherwise the last part would come out
        // empty. A point without a slash is kept whole.
        const size_t slash = point.rfind(L'/');
        if (!names.empty()) names += L",";
        names += slash == std::wstring::npos ? point : point.substr(slash + 1);
    }
    return names;
}

// A missing control and an empty edit both count as 0, so a blank offset before or after a time
// point means no offset.
int GetEditInt(CControlUI* edit) {
    return edit && !edit->GetText().empty() ? WStringToInt(edit->GetText()) : 0;
}

// Replaces whatever the combo held, then selects by position, so selected has to be an index into
// items.
void FillCombo(CComboUI* combo, const std::vector<std::wstring>& items, int selected) {
    if (!combo) return;
    combo->RemoveAll();
    for (const std::wstring& text : items) {
        auto* item = new CListLabelElementUI;
        item->SetText(text);
        combo->Add(item);
    }
    combo->SelectItem(selected, false, false);
}

}  // namespace

// Hands the refresh's changes to the UI thread, in order.
class CBackupMediaFile::RefreshSink : public BackupProgressSink {
public:
    explicit RefreshSink(PageHandle page) : page_(std::move(page)) {}
    // The values are captured by copy, since the call runs later on the UI thread, when the
    // arguments of this one are gone.
    void ShowRowProgress(int row, int percent) override {
        page_.Run([row, percent](CBackupMediaFile& page) { page.ShowRowProgress(row, percent); });
    }
    void ShowCurrentFile(const std::wstring& text) override {
        page_.Run([text](CBackupMediaFile& page) { page.ShowCurrentFileText(text); });
    }
    void ShowTipText(const std::wstring& text, bool error) override {
        page_.Run([text, error](CBackupMediaFile& page) { page.ShowTipText(text, error); });
    }

private:
    PageHandle page_;
};

void CBackupMediaFile::PageHandle::Run(std::function<void(CBackupMediaFile&)> call) const {
    // The weak pointer is copied into the closure, because this handle may be gone before the call
    // runs. It is locked on the UI thread at that moment, so a page destroyed in between just
    // means that nothing happens.
    zv::win::RunOnUiThread(window, [self = self, call = std::move(call)] {
        if (const auto page = self.lock()) call(**page);
    });
}

CBackupMediaFile::CBackupMediaFile(zv::volume::VolumeSource* volumes, zv::search::SearchLibrary library)
    : m_volumes(volumes), m_library(library), m_self(std::make_shared<CBackupMediaFile*>(this)) {
    // A saved folder wins over the computed one. Without it the home directory is offered as a
    // starting point, or an empty text when HOME is not set.
    const std::wstring saved = zv::CurrentSystemInfo()->strMBackupPath;
    if (!saved.empty()) {
        m_strBackupDir = saved;
    } else {
        const char* home = std::getenv("HOME");
        m_strBackupDir = GetSuitableDownloadPath(volumes, StringToWString(home ? home : ""));
    }
    // Set once for the life of the page; StartSearch passes it to GetSearchConditionsRange each
    // time.
    m_stRangeMax = YearsLater(LocalNow(), 10);
}

CBackupMediaFile::~CBackupMediaFile() {
    // Comes first so that calls already queued for the UI thread no longer reach the page. The
    // workers are ended after that; joining the search thread waits until its search has returned.
    m_self.reset();
    m_runner.EndBackUp();
    if (m_searchThread.joinable()) m_searchThread.join();
    // The refresh thread holds references to m_progress and the sink, so it is taken down while
    // both still exist.
    m_refresh.reset();
}

void CBackupMediaFile::SetPageOwner(CPaintManagerUI* manager, CZVDrivingRecord* page) {
    m_pPaintManager = manager;
    m_pOwner = page;
}

void CBackupMediaFile::InitWindow() {
    const std::shared_ptr<const SystemConfigInfo> settings = zv::CurrentSystemInfo();
    m_pMediaList = dynamic_cast<CListUI*>(Find(L"BackupMediaList"));
    if (m_pMediaList) SkinVerticalScrollBar(m_pMediaList->GetVerticalScrollBar());
    const SYSTEMTIME now = LocalNow();
    // The preset range runs from midnight a year ago to the last second of today, so recordings of
    // the current day are included whatever the hour.
    if (auto* start = dynamic_cast<CDateTimeUI*>(Find(L"Backup_DateTime_Start"))) {
        start->SetFormat(1, true);
        start->SetTime(ToSkin(YearBeforeAtMidnight(now)));
    }
    if (auto* end = dynamic_cast<CDateTimeUI*>(Find(L"Backup_DateTime_End"))) {
        end->SetFormat(1, true);
        SYSTEMTIME evening = now;
        evening.wHour = 23;
        evening.wMinute = 59;
        evening.wSecond = 59;
        end->SetTime(ToSkin(evening));
    }
    SetText(L"Project_Edit_TimePointBefore", std::to_wstring(settings->nBeforeTime));
    SetText(L"Project_Edit_TimePointAfter", std::to_wstring(settings->nAfterTime));
    if (!m_strBackupDir.empty()) SetText(L"Backup_DirPath_Value", m_strBackupDir);
    SetCombinePanel(false);
    if (COptionUI* removable = Option(L"Backup_RemoveDisk_Option")) removable->Selected(true, false);
    SetSearchSourcePanel(false);
    std::vector<std::wstring> rates;
    for (const int rate : kFrameRateItems) rates.push_back(std::to_wstring(rate));
    std::vector<std::wstring> sounds;
    for (int channel = 1; channel <= 16; ++channel) sounds.push_back(std::to_wstring(channel));
    FillCombo(dynamic_cast<CComboUI*>(Find(L"Backup_Combo_CombResolution")),
              {std::begin(kResolutionItems), std::end(kResolutionItems)}, 2);
    FillCombo(dynamic_cast<CComboUI*>(Find(L"Backup_Combo_CombEnDec")),
              {std::begin(kEncoderItems), std::end(kEncoderItems)}, 0);
    // Position 8 is the rate 25. The resolution preset 2 is "1280*720" and the encoder preset 0 is
    // "H264".
    FillCombo(dynamic_cast<CComboUI*>(Find(L"Backup_Combo_CombFrameRate")), rates, 8);
    FillCombo(dynamic_cast<CComboUI*>(Find(L"Backup_Combo_CombAudio")), sounds, 0);
    for (int channel = 1; channel <= 16; ++channel)
        if (COptionUI* option = Option(OptionName(channel).c_str())) option->Selected(true, false);
    if (COptionUI* all = Option(L"Backup_Option_SelAll")) all->Selected(true, false);
    // Any other stored value leaves the options and panels as the skin sets them.
    if (settings->nSearchTimeType == 0 || settings->nSearchTimeType == 1) {
        const bool point = settings->nSearchTimeType == 1;
        SetTimeTypeOptions(point);
        SetTimeTypePanels(point);
    }
    if (auto* point = dynamic_cast<CDateTimeUI*>(Find(L"Backup_TimePointVal_DateTime"))) {
        point->SetFormat(1, true);
        point->SetTime(ToSkin(now));
    }
    SetBackupPageText();
    ShowBackupButtons(true);
    // A second InitWindow keeps the running refresh. The sink is made first because the thread
    // takes a reference to it, and Handle() reads the window now, so the page owner must already
    // be set.
    if (!m_refresh) {
        m_refreshSink = std::make_unique<RefreshSink>(Handle());
        m_refresh = std::make_unique<BackupRefreshThread>(m_progress, *m_refreshSink);
    }
}

void CBackupMediaFile::SetBackupPageText() {
    for (const wchar_t* name : kCaptionedControls)
        if (CControlUI* control = Find(name)) control->SetText(GetLangString(name));
    // This option is the exception to the rule of kCaptionedControls: its text is stored under
    // another key.
    if (CControlUI* all = Find(L"Backup_Option_SelAll")) all->SetText(GetLangString(L"Cut_Label_All"));
    if (m_pMediaList && m_pMediaList->GetHeader()) {
        CListHeaderUI* header = m_pMediaList->GetHeader();
        // Stops at the shorter of the key table and the header, so a skin with fewer columns is
        // allowed.
        for (int i = 1; i <= static_cast<int>(std::size(kHeaderKeys)) && i < header->GetCount(); ++i)
            header->GetItemAt(i)->SetText(GetLangString(kHeaderKeys[i - 1]));
    }
}

void CBackupMediaFile::OnNotify(TNotifyUI& notification) {
    if (notification.sType != L"click" || !notification.pSender) return;
    const CDuiString name = notification.pSender->GetName();
    // The click comes before an option changes: its new state is the other one.
    const auto newState = [&] {
        // An unticked option answers true, a ticked one false. A sender that is no option answers
        // false.
        auto* option = dynamic_cast<COptionUI*>(notification.pSender);
        return option && !option->IsSelected();
    };
    if (name == L"Backup_Search_Export") return;
    // Both buttons start the same search; whether it is single or batch is decided in
    // GetSearchParam by the state of the type option, not by the button.
    if (name == L"Backup_Search_Btn" || name == L"Backup_Btn_SearchByExcel") return StartSearch();
    if (name == L"Backup_Search_StartBackUp") return StartBackUp();
    if (name == L"Backup_Search_EndBackUp") return EndBackUp();
    if (name == L"Backup_Btn_Path") return ChooseFolder(false);
    if (name == L"Backup_Btn_OpenFolder") {
        if (!m_strBackupDir.empty()) zv::win::OpenFolder(m_strBackupDir);
        return;
    }
    if (name == L"Backup_Btn_StandardExcelFile") return CreateTemplateFile();
    if (name == L"Backup_Btn_ImportExcelFile") return ImportTemplateFile();
    if (name == L"Backup_LocalFile_PathBtn") return ChooseFolder(true);
    if (name == L"Backup_LocalFile_OpenFolder") {
        if (!m_strLocalDir.empty()) zv::win::OpenFolder(m_strLocalDir);
        return;
    }
    if (name == L"Backup_SearchType_Single") return SetSearchTypePanels(false);
    if (name == L"Backup_SearchType_Batch") return SetSearchTypePanels(true);
    if (name == L"Backup_Search_Combine") return SetCombinePanel(newState());
    if (name == L"Backup_SearchTimeType_TimeRange") return SetTimeTypePanels(false);
    if (name == L"Backup_SearchTimeType_TimePoint") return SetTimeTypePanels(true);
    if (name == L"Backup_RemoveDisk_Option") return SetSearchSourcePanel(false);
    if (name == L"Backup_LocalDisk_Option") return SetSearchSourcePanel(true);
    if (name == L"Backup_selectAll") return CheckAllBackupRows(newState());
    if (name == L"Backup_Option_SelAll") {
        // Worked out once before the loop, so the sixteen channels get the same state.
        const bool state = newState();
        for (int channel = 1; channel <= 16; ++channel)
            if (COptionUI* option = Option(OptionName(channel).c_str())) option->Selected(state, false);
        return;
    }
    if (name == L"Backup_F2O_UseDefault") return SetCombineCustomPanel(false);
    if (name == L"Backup_F2O_Custom") return SetCombineCustomPanel(true);
}

// Turns the controls into conditions: one for a single search, one per template row for a batch.
// An empty result makes StartSearch show the condition error. A single search also saves the time
// type, and for a time point the two offsets, in the shared settings.
std::vector<BackupSearchCondition> CBackupMediaFile::GetSearchParam() {
    const char* method = "CBackupMediaFile::GetSearchParam";
    std::vector<BackupSearchCondition> conditions;
    // Without this option the page's controls are not there to be read. The test is needed because
    // IsSelected also answers false for a missing option, which would look like a batch search.
    if (!Find(L"Backup_SearchType_Single")) {
        LogInfoA(ZV_LOG_LOCATION(method), "Gui Exception");
        return conditions;
    }
    const bool pointSelected = IsSelected(L"Backup_SearchTimeType_TimePoint");
    if (!IsSelected(L"Backup_SearchType_Single")) {
        for (const BackupSearchCondition& row : m_vecTemplateRows) {
            // A copy is changed, not the stored row, so searching again starts from the imported
            // times and does not add the offsets twice.
            BackupSearchCondition condition = row;
            if (pointSelected) {
                // In time point mode the row's start is the point, and both ends are counted from
                // it. With 12:00:00, 60 before and 120 after, the window is 11:59:00 to 12:02:00.
                // Reading row.stStart rather than condition.stStart matters for the second line,
                // as the first has already moved the latter.
                condition.stStart = OffsetSystemTime(row.stStart, -static_cast<int>(row.wBeforeSec));
                condition.stEnd = OffsetSystemTime(row.stStart, row.wAfterSec);
            }
            conditions.push_back(condition);
        }
        return conditions;
    }
    BackupSearchCondition condition;
    if (CControlUI* edit = Find(L"Backup_HdSN_Value")) condition.strHdSN = edit->GetText();
    if (CControlUI* edit = Find(L"Backup_Car_Value")) condition.strCarNum = edit->GetText();
    // Channel n sets bit n - 1: channels 1 and 3 give 0x0005, channel 16 gives 0x8000. With no
    // channel ticked the mask stays 0.
    for (int channel = 1; channel <= 16; ++channel)
        if (IsSelected(OptionName(channel).c_str()))
            condition.wChannelMask = static_cast<uint16_t>(condition.wChannelMask | (1u << (channel - 1)));
    if (IsSelected(L"Backup_SearchTimeType_TimeRange")) {
        condition.nTimeType = 0;
        if (auto* start = dynamic_cast<CDateTimeUI*>(Find(L"Backup_DateTime_Start")))
            condition.stStart = FromSkin(start->GetTime());
        if (auto* end = dynamic_cast<CDateTimeUI*>(Find(L"Backup_DateTime_End")))
            condition.stEnd = FromSkin(end->GetTime());
        g_SysTemInfo.nSearchTimeType = 0;
    } else if (pointSelected) {
        condition.nTimeType = 1;
        SYSTEMTIME point{};
        if (auto* picker = dynamic_cast<CDateTimeUI*>(Find(L"Backup_TimePointVal_DateTime")))
            point = FromSkin(picker->GetTime());
        const int before = GetEditInt(Find(L"Project_Edit_TimePointBefore"));
        const int after = GetEditInt(Find(L"Project_Edit_TimePointAfter"));
        // Same rule as for template rows: the before value is negated, the after value added, both
        // counted from the picked point.
        condition.stStart = OffsetSystemTime(point, -before);
        condition.stEnd = OffsetSystemTime(point, after);
        g_SysTemInfo.nSearchTimeType = 1;
        g_SysTemInfo.nBeforeTime = before;
        g_SysTemInfo.nAfterTime = after;
    } else {
        LogInfoA(ZV_LOG_LOCATION(method), "TimeType Error");
    }
    // The changes above went into g_SysTemInfo; publishing passes them on to readers that work
    // with the snapshot from CurrentSystemInfo.
    zv::PublishSystemInfo();
    conditions.push_back(condition);
    return conditions;
}

void CBackupMediaFile::StartSearch() {
    SetText(L"Backup_LabelTip_CurrFile", L"");
    {
        // The lock covers just this test. The flag is raised further down, after the checks that
        // can still turn the search away, so none of their returns can leave it set.
        std::lock_guard lock(m_csSearch);
        // One search at a time, and none while a backup runs.
        if (m_bSearching || m_runner.Running()) return;
    }
    if (!m_pMediaList) return;
    SetText(L"Backup_LabelTip_ErrorTip", L"");
    // The old results, progress and rows go before the conditions are read, so a search refused
    // below leaves an empty list and not the finds of the previous one.
    m_mapBackupResult.clear();
    m_progress.Clear();
    for (int row = 0; row < m_pMediaList->GetCount(); ++row) HideBackupRow(row);
    std::vector<BackupSearchCondition> conditions = GetSearchParam();
    if (conditions.empty()) {
        SetText(L"Backup_LabelTip_ErrorTip", GetLangString(L"Backup_SearchCondition_Err"));
        return;
    }
    // A window that ends before it starts finds nothing: the operator hears why instead of an empty list.
    if (std::any_of(conditions.begin(), conditions.end(), EndsBeforeItStarts)) {
        ShowTipText(GetLangString(L"Backup_TimeRange_Err"), true);
        return;
    }
    const bool local = IsSelected(L"Backup_LocalDisk_Option");
    SearchRange range;
    // Folds the conditions into one range with a start, an end and a channel mask.
    GetSearchConditionsRange(conditions, m_stRangeMax, range.start, range.end, range.mask);
    if (range.mask == 0) {
        ShowTipText(GetLangString(L"Backup_ChnError_Tip"), true);
        return;
    }
    if (local && m_strLocalDir.empty()) return;
    // Assigning to a std::thread that is still joinable ends the program, so the previous one is
    // joined first. The wait is short: m_bSearching was cleared by a call that thread posted as
    // its last step.
    if (m_searchThread.joinable()) m_searchThread.join();
    {
        std::lock_guard lock(m_csSearch);
        m_bSearching = true;
    }
    SetVisible(L"Backup_Search_Schedule", true);
    const PageHandle page = Handle();
    BackupSearch search(
        std::move(conditions), range,
        [page](const HardDiskInfo& disk, const BackupListRow& row, int index, int at) {
            // The disk and the row are captured by copy, because the references belong to the
            // search thread and this call runs later on the UI thread.
            page.Run([disk, row, index, at](CBackupMediaFile& self) {
                self.AddBackupListRow(disk, row, index, at);
            });
        },
        m_volumes, m_library);
    // Copied before the thread starts, so that the thread does not read m_strLocalDir while the
    // user picks another folder.
    const std::string folder = WStringToString(m_strLocalDir);
    // The thread owns the search object and copies of all else it uses, and never holds the page
    // pointer. It is mutable because the search is changed as it runs.
    m_searchThread = std::thread([page, search = std::move(search), local, folder]() mutable {
        try {
            if (local) {
                search.SearchLocalDiskFolder(folder);
            } else {
                search.SearchAllHarewareRecord();
            }
        } catch (...) {
            // An exception leaving a thread function would end the program. After a failure the
            // code below still runs, so the page gets what was found so far and leaves the
            // searching state.
            LogWarnA(ZV_LOG_LOCATION("CBackupMediaFile::SearchAllHarewareRecordThread"), "Search Exception");
        }
        // std::function needs a closure that can be copied; the shared pointer lets it be copied
        // without copying the map, which is moved out once on the UI thread.
        auto results = std::make_shared<BackupResultMap>(search.TakeResults());
        page.Run([results](CBackupMediaFile& self) { self.OnSearchFinished(std::move(*results)); });
    });
}

void CBackupMediaFile::OnSearchFinished(BackupResultMap results) {
    m_mapBackupResult = std::move(results);
    SetVisible(L"Backup_Search_Schedule", false);
    // The flag falls after the results are in place, so a backup that is let through finds the
    // finished map.
    std::lock_guard lock(m_csSearch);
    m_bSearching = false;
}

// Collects the ticked rows as jobs, takes the settings as they stand now and hands both to the
// runner. Later changes to the controls do not alter the settings it was given.
void CBackupMediaFile::StartBackUp() {
    const char* method = "CBackupMediaFile::StartBackUp";
    {
        std::lock_guard lock(m_csSearch);
        if (m_bSearching || m_runner.Running()) return;
    }
    std::vector<BackupRowJob> rows;
    for (int row = 0; m_pMediaList && row < m_pMediaList->GetCount(); ++row) {
        COptionUI* ticked = RowCheckBox(row);
        // Rows hidden by HideBackupRow are still in the list and can be ticked again by
        // CheckAllBackupRows, so visibility is tested as well as the tick.
        if (!m_pMediaList->GetItemAt(row)->IsVisible() || !ticked || !ticked->IsSelected()) {
            LogInfoA(ZV_LOG_LOCATION(method), "m:%d Not Selected,", row);
            continue;
        }
        BackupRowJob job;
        job.row = row;
        // The key, serial, device and channels are read back from the texts AddBackupListRow wrote
        // to cells 2, 4, 6 and 9; changing a cell's place or format there has to be matched here.
        // A missing key cell gives 0.
        job.conditionKey = RowCell(row, 2) ? WStringToInt(RowCell(row, 2)->GetText()) : 0;
        if (CControlUI* cell = RowCell(row, 4)) job.serial = cell->GetText();
        if (CControlUI* cell = RowCell(row, 6)) job.device = cell->GetText();
        if (CControlUI* cell = RowCell(row, 9)) job.channels = cell->GetText();
        rows.push_back(std::move(job));
    }
    const std::shared_ptr<const SystemConfigInfo> config = zv::CurrentSystemInfo();
    BackupRunSettings settings;
    settings.backupDir = m_strBackupDir;
    settings.infoDir = zv::GetInfoDir();
    settings.combine = IsSelected(L"Backup_Search_Combine");
    settings.timeRange = IsSelected(L"Backup_SearchTimeType_TimeRange");
    settings.maxCombineSeconds = static_cast<uint32_t>(config->nMaxFour2OneTime);
    settings.combineChoice = GetCombineChoice();
    // The length is held between 0 and 64 before it is used as an offset: a stored 80 copies 64
    // bytes, a stored -1 copies none.
    settings.videoKey.assign(config->szVideoKey,
                             config->szVideoKey + std::clamp(config->nVideoKeyLen, 0, 64));
    settings.removeAudio = config->bConvNoAudio != 0;
    const PageHandle page = Handle();
    BackupRunner::Hooks hooks;
    // The main frame hears of the end, and the page puts its buttons back.
    hooks.finished = [page] {
        zv::win::PostMessage(page.window, WM_BACKUP_FINISHED, 0, 0);
        // EndBackUp changes controls, so it is sent through the handle to the UI thread and is
        // skipped if the page has gone.
        page.Run([](CBackupMediaFile& self) { self.EndBackUp(); });
    };
    hooks.combineTimeExceeded = [page] {
        zv::win::PostMessage(page.window, WM_BACKUP_COMBINE_TIMEEXCEED, 0, 0);
    };
    // The running state is shown just when the runner took the job; otherwise the start button
    // stays available.
    if (m_runner.Start(std::move(rows), m_mapBackupResult, std::move(settings), std::move(hooks)))
        ShowBackupButtons(false);
}

// Serves both the end button and the finished hook, so it also has to work when the run is already
// over.
void CBackupMediaFile::EndBackUp() {
    m_runner.EndBackUp();
    ShowBackupButtons(true);
}

// Reports what the controls say without judging it. optionsFound tells a skin without the two
// options from one where neither is selected, and a missing combo gives position -1.
CombineChoice CBackupMediaFile::GetCombineChoice() const {
    CombineChoice choice;
    const COptionUI* useDefault = Option(L"Backup_F2O_UseDefault");
    const COptionUI* custom = Option(L"Backup_F2O_Custom");
    choice.optionsFound = useDefault && custom;
    choice.useDefault = useDefault && useDefault->IsSelected();
    choice.custom = custom && custom->IsSelected();
    const auto selected = [this](const wchar_t* name) {
        const auto* combo = dynamic_cast<CComboUI*>(Find(name));
        return combo ? combo->GetCurSel() : -1;
    };
    choice.resolutionItem = selected(L"Backup_Combo_CombResolution");
    choice.encoderItem = selected(L"Backup_Combo_CombEnDec");
    choice.frameRateItem = selected(L"Backup_Combo_CombFrameRate");
    choice.audioItem = selected(L"Backup_Combo_CombAudio");
    return choice;
}

// Runs on the UI thread once per find while the search goes on. Nothing is written if the row
// cannot be built or the list refuses it.
void CBackupMediaFile::AddBackupListRow(const HardDiskInfo& disk, const BackupListRow& row, int indexNumber,
                                        int rowIndex) {
    if (!m_pMediaList) return;
    CDialogBuilder builder;
    CControlUI* item = builder.Create(L"BackupMediaItem.xml", nullptr, this, nullptr, nullptr);
    if (!item) return;
    const int at = AddListItemAt(m_pMediaList, rowIndex, kRowHeight, item);
    if (at < 0) return;
    item->SetVisible(true);
    item->SetUserData(L"BackupMedia");
    const auto cell = [&](int index, const std::wstring& text) {
        if (CControlUI* control = RowCell(at, index)) control->SetText(text);
    };
    // The number shown counts from 1, so row index 0 reads "1". The cells are reached through at,
    // the place the list reported, which need not be rowIndex.
    cell(1, std::to_wstring(rowIndex + 1));
    // StartBackUp reads this text back as the condition key, so it has to stay a plain number.
    cell(2, std::to_wstring(indexNumber));
    // The size is cut to whole units: type "ABC" with 931.5 shows "ABC(931G)". With neither type
    // nor size known the cell is left as the skin has it.
    if (!disk.strTypeText.empty() || disk.dSizeGB != 0)
        cell(3, disk.strTypeText + L"(" + std::to_wstring(static_cast<long long>(disk.dSizeGB)) + L"G)");
    if (!disk.strSerial.empty()) cell(4, disk.strSerial);
    cell(5, VolumeNames(disk.strVolumeText));
    cell(6, row.strCarNum);
    cell(7, row.strStartTime);
    cell(8, row.strEndTime);
    cell(9, row.strChannels);
    // The limits 0 and 100 match the range ShowRowProgress clamps to.
    if (auto* bar = dynamic_cast<CProgressUI*>(RowCell(at, kProgressCell))) {
        bar->SetMinValue(0);
        bar->SetMaxValue(100);
        bar->SetText(L"0%");
        bar->SetValue(0);
    }
}

// Exactly one of the two buttons is shown and enabled: start when idle, end while a backup runs.
void CBackupMediaFile::ShowBackupButtons(bool idle) {
    for (const auto& [name, shown] :
         {std::pair{L"Backup_Search_StartBackUp", idle}, std::pair{L"Backup_Search_EndBackUp", !idle}}) {
        if (CControlUI* button = Find(name)) {
            button->SetEnabled(shown);
            button->SetVisible(shown);
        }
    }
}

void CBackupMediaFile::ShowTipText(const std::wstring& text, bool error) {
    if (CControlUI* tip = Find(L"Backup_LabelTip_ErrorTip")) {
        tip->SetText(text);
        tip->SetTextColor(error ? kErrorTextColor : kTipTextColor);
    }
}

void CBackupMediaFile::ShowRowProgress(int row, int percent) {
    auto* bar = dynamic_cast<CProgressUI*>(RowCell(row, kProgressCell));
    if (!bar) return;
    // The failure mark has to be tested before the clamp, which would turn it into an ordinary
    // percentage. The bar's value stays where the row had got to; just its text changes.
    if (percent == kRowFailed) {
        bar->SetText(GetLangString(L"Backup_Fail"));
        return;
    }
    // Keeps text and bar in step for values outside the range: 130 shows as "100%".
    const int n = std::clamp(percent, 0, 100);
    bar->SetText(std::to_wstring(n) + L"%");
    bar->SetValue(n);
}

void CBackupMediaFile::ShowCurrentFileText(const std::wstring& text) {
    SetText(L"Backup_LabelTip_CurrFile", text);
}

// Hidden rows are ticked as well; StartBackUp leaves them out by their visibility.
void CBackupMediaFile::CheckAllBackupRows(bool state) {
    for (int row = 0; m_pMediaList && row < m_pMediaList->GetCount(); ++row)
        if (COptionUI* box = RowCheckBox(row)) box->Selected(state, false);
}

// The row stays in the list, so the places of the other rows do not shift. The tick is taken off
// along with it.
void CBackupMediaFile::HideBackupRow(int index) {
    if (!m_pMediaList || index < 0 || index >= m_pMediaList->GetCount()) return;
    m_pMediaList->GetItemAt(index)->SetVisible(false);
    if (COptionUI* box = RowCheckBox(index)) box->Selected(false, false);
}

void CBackupMediaFile::SetSearchTypePanels(bool batch) {
    SetVisible(L"SingleSearchVertical", !batch);
    SetVisible(L"BatchSearchHorizon", batch);
}

// Switching off closes the custom panel too. Switching on opens or closes it according to the
// selected option, and leaves it as it is when neither is selected.
void CBackupMediaFile::SetCombinePanel(bool on) {
    SetVisible(L"Backup_Combine_Config1", on);
    if (!on) return SetCombineCustomPanel(false);
    if (auto* audio = dynamic_cast<CComboUI*>(Find(L"Backup_Combo_CombAudio"));
        audio && audio->GetCurSel() < 0)
        audio->SelectItem(0, false, false);
    if (IsSelected(L"Backup_F2O_UseDefault")) {
        SetCombineCustomPanel(false);
    } else if (IsSelected(L"Backup_F2O_Custom")) {
        SetCombineCustomPanel(true);
    }
}

void CBackupMediaFile::SetCombineCustomPanel(bool on) {
    SetVisible(L"Backup_Combine_Config2", on);
    if (!on) return;
    // Opening the panel puts these three combos back to "1280*720", "H264" and 15, whatever was
    // chosen before; the sound combo is not touched.
    for (const auto& [name, item] :
         {std::pair{L"Backup_Combo_CombResolution", 2}, std::pair{L"Backup_Combo_CombEnDec", 0},
          std::pair{L"Backup_Combo_CombFrameRate", 6}})
        if (auto* combo = dynamic_cast<CComboUI*>(Find(name))) combo->SelectItem(item, false, false);
}

void CBackupMediaFile::SetTimeTypePanels(bool point) {
    SetVisible(L"TimeRangeHoriz", !point);
    SetVisible(L"TimePointHoriz", point);
}

void CBackupMediaFile::SetSearchSourcePanel(bool local) {
    SetVisible(L"localDirectoryInfo", local);
}

// Sets both options as opposites. The panels are separate, so a caller that wants them to follow
// calls SetTimeTypePanels as well.
void CBackupMediaFile::SetTimeTypeOptions(bool point) {
    if (COptionUI* range = Option(L"Backup_SearchTimeType_TimeRange")) range->Selected(!point, false);
    if (COptionUI* option = Option(L"Backup_SearchTimeType_TimePoint")) option->Selected(point, false);
}

void CBackupMediaFile::ChooseFolder(bool local) {
    const std::optional<std::wstring> folder = zv::win::BrowseForFolder(
        PageWindow(), GetLangString(L"Main_Cut_FolderTip"), local ? m_strLocalDir : m_strBackupDir);
    // No folder or an empty one changes nothing; SetChosenFolder depends on this test.
    if (folder && !folder->empty()) SetChosenFolder(local, *folder);
}

void CBackupMediaFile::SetChosenFolder(bool local, std::wstring folder) {
    // Needs a text that is not empty, as back() is undefined on an empty string. The closing slash
    // is added once: "/home/a" becomes "/home/a/", and "/home/a/" stays.
    if (folder.back() != L'/') folder += L'/';
    CControlUI* control = Find(local ? L"Backup_LocalFile_Edit" : L"Backup_DirPath_Value");
    if (!control) return;
    control->SetText(folder);
    if (local) {
        m_strLocalDir = folder;
        return;
    }
    m_strBackupDir = folder;
    // The backup folder is saved in the shared settings, where the constructor finds it for the
    // next page. The local search folder above lives just as long as this page.
    g_SysTemInfo.strMBackupPath = folder;
    zv::PublishSystemInfo();
}

void CBackupMediaFile::CreateTemplateFile() {
    bool point = false;
    if (IsSelected(L"Backup_SearchTimeType_TimeRange")) {
        point = false;
    } else if (IsSelected(L"Backup_SearchTimeType_TimePoint")) {
        point = true;
    } else {
        return;
    }
    // The namespace is written out because the member of the same name would otherwise be found
    // first. The folder is opened just when the file was made.
    if (zv::backup::CreateTemplateFile(zv::GetInfoDir(), point)) zv::win::OpenFolder(zv::GetInfoDir());
}

void CBackupMediaFile::ImportTemplateFile() {
    const std::optional<std::wstring> path =
        zv::win::GetOpenFileName(PageWindow(), L"csv File (*.csv)|*.csv||", L".csv");
    if (path) LoadTemplateFile(*path);
}

void CBackupMediaFile::LoadTemplateFile(const std::wstring& path) {
    CControlUI* edit = Find(L"Backup_Edit_BatchExcelFile");
    if (!edit) return;
    edit->SetText(path);
    // The old rows go before the file is read. If the import fails, a batch search finds no
    // conditions and shows the condition error instead of searching with rows from another file.
    m_vecTemplateRows.clear();
    const std::optional<ImportedTemplate> imported = zv::backup::ImportTemplateFile(WStringToString(path));
    if (!imported) return;
    m_vecTemplateRows = imported->rows;
    // The file decides the time type, and with it whether GetSearchParam takes the rows' times as
    // they are or counts offsets from their start.
    SetTimeTypeOptions(imported->timePoint);
}

// The window is read at this moment and is null until SetPageOwner has run, so handles are made
// after that. m_self is copied as the handle's link to the page.
CBackupMediaFile::PageHandle CBackupMediaFile::Handle() const {
    return {m_self, PageWindow()};
}

// The page's own controls: it is set up before the main window holds its skin.
CControlUI* CBackupMediaFile::Find(const wchar_t* name) const {
    auto* root = dynamic_cast<CContainerUI*>(m_pRoot);
    return root ? root->FindSubControl(name) : nullptr;
}

COptionUI* CBackupMediaFile::Option(const wchar_t* name) const {
    return dynamic_cast<COptionUI*>(Find(name));
}

// A missing option, or a control of another type under that name, counts as not selected.
bool CBackupMediaFile::IsSelected(const wchar_t* name) const {
    const COptionUI* option = Option(name);
    return option && option->IsSelected();
}

void CBackupMediaFile::SetText(const wchar_t* name, const std::wstring& text) const {
    if (CControlUI* control = Find(name)) control->SetText(text);
}

void CBackupMediaFile::SetVisible(const wchar_t* name, bool visible) const {
    if (CControlUI* control = Find(name)) control->SetVisible(visible);
}

// Gives null for a row or cell beyond the list, so callers may pass a row number that is no longer
// there. Cell numbers must not be negative; there is no test for that.
CControlUI* CBackupMediaFile::RowCell(int row, int cell) const {
    if (!m_pMediaList || row < 0 || row >= m_pMediaList->GetCount()) return nullptr;
    auto* item = dynamic_cast<CContainerUI*>(m_pMediaList->GetItemAt(row));
    if (!item || cell >= item->GetCount()) return nullptr;
    CControlUI* control = item->GetItemAt(cell);
    // The progress bar sits in its cell's second place.
    if (cell == kProgressCell) {
        // For the progress cell the control found so far is the holder, and the bar is its child
        // 1. Callers ask for cell 10 and get the bar itself.
        auto* holder = dynamic_cast<CContainerUI*>(control);
        return holder && holder->GetCount() > 1 ? holder->GetItemAt(1) : nullptr;
    }
    return control;
}

// Follows the row skin's nesting: cell 0, its child 1, then that one's child 1. Each level is
// tested, so a changed skin gives null, and the row then counts as not ticked.
COptionUI* CBackupMediaFile::RowCheckBox(int row) const {
    auto* cell = dynamic_cast<CContainerUI*>(RowCell(row, 0));
    auto* inner = cell && cell->GetCount() > 1 ? dynamic_cast<CContainerUI*>(cell->GetItemAt(1)) : nullptr;
    return inner && inner->GetCount() > 1 ? dynamic_cast<COptionUI*>(inner->GetItemAt(1)) : nullptr;
}

HWND CBackupMediaFile::PageWindow() const {
    return m_pPaintManager ? m_pPaintManager->GetPaintWindow() : nullptr;
}
