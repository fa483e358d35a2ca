/*
 * Lets the user search recorder cards for recordings, lists the finds and shows the inner
 * structure of the one picked. OnNotify routes the control events: the start button launches a
 * search whose progress and results come back to the UI thread and end in FillAnalysisList. The
 * results stay in m_results, and a list row carries its index into that vector as its tag, so rows
 * and vector have to change together. Picking a row rebuilds the tree and stores the recording's
 * headers in m_structure, which the property text is read from later.
 */
#include "player/export/ui/analysis_media.h"

#include <ctime>
#include <utility>

#include "platform/win/window_api.h"
#include "player/base/core/language_text.h"
#include "player/base/core/text_convert.h"
#include "player/base/ui/skin_scroll_bar.h"
#include "player/export/core/analysis_list_texts.h"
#include "player/export/core/card_folder_walk.h"
#include "player/shell/ui/custom_messages.h"

namespace {

using zv::analysis::AnalysisResult;

constexpr int kRowHeight = 40;

// Controls whose caption is the language text of their own name.
constexpr const wchar_t* kCaptionedControls[] = {
    L"Analysis_Label_Title",          L"Analysis_Label_Description",  L"Analysis_RemoveDisk_Option",
    L"Analysis_LocalDisk_Option",     L"Analysis_DirPath_Label",      L"Analysis_Search_Btn",
    L"Analysis_Search_StartAnalysis", L"Analysis_Search_EndAnalysis", L"Analysis_Search_Export",
    L"Analysis_LocalFile_OpenFolder", L"Analysis_Btn_OpenFolder",     L"Analysis_Search_Combine",
    L"Analysis_F2O_UseDefault",       L"Analysis_F2O_Custom",         L"Analysis_Label_CombResolution",
    L"Analysis_Label_CombFrameRate",  L"Analysis_Label_CombEnDec",    L"Analysis_Label_StartTime",
    L"Analysis_Label_EndTime",        L"Analysis_List_Index",         L"Analysis_List_Select",
    L"Analysis_List_FileName",        L"Analysis_List_FileSize",      L"Analysis_List_Channel",
    L"Analysis_List_StartTime",       L"Analysis_List_EndTime",       L"Analysis_List_Duration",
};

// The status texts of the structure view.
constexpr const wchar_t* kListEmpty = L"列表为空";
constexpr const wchar_t* kNothingSelected = L"没有选中";
// The bracket left open here is closed by ShowSelectedFile after the index: record 4 reads
// "正在加载详细信息... (文件索引: 4)".
constexpr const wchar_t* kLoadingDetails = L"正在加载详细信息... (文件索引: ";
constexpr const wchar_t* kCurrentFileCaption = L"当前文件信息:";
constexpr const wchar_t* kTimeRange = L"时间范围";
constexpr const wchar_t* kShowing = L"正在显示";

// The property nodes of the header branch and the kind of text each shows.
struct PropertyNode {
    const wchar_t* name;
    // ShowPropertyText fills the text for kind 1 and blanks it for the other kinds.
    int kind;
};
constexpr PropertyNode kPropertyNodes[] = {{L"Video_Analyze_File_Properties", 1},
                                           {L"Video_Analyze_Video_Properties", 2},
                                           {L"Video_Analyze_Audio_Properties", 3},
                                           {L"Video_Analyze_Mdat_Properties", 4}};

SYSTEMTIME LocalTimeNow() {
    SYSTEMTIME now{};
    TimeToSystemTime(static_cast<uint32_t>(std::time(nullptr)), now, true);
    return now;
}

// Builds the control for a node and, by recursion, for its whole subtree. Children are added in
// the order of node.children, and ExpandAsBuilt relies on that order to pair controls with nodes
// by index. The caller gets a bare pointer and has to hand it to a tree or a parent node.
CTreeNodeUI* MakeTreeNode(const zv::analysis::FileTreeNode& node) {
    auto* control = new CTreeNodeUI;
    control->SetItemText(StringToWString(node.text));
    // The name is what ShowNodeProperties matches a clicked node by; a node without one keeps the
    // control's default name.
    if (!node.name.empty()) control->SetName(StringToWString(node.name));
    control->SetUserData(StringToWString(node.userData));
    control->SetTag(static_cast<std::uintptr_t>(node.tag));
    for (const zv::analysis::FileTreeNode& child : node.children) control->AddChildNode(MakeTreeNode(child));
    return control;
}

// Walks the controls and the nodes they were made from in step, so both trees must have the same
// shape. Children are set before their parent, which leaves the parent's own state as the last one
// applied.
void ExpandAsBuilt(CTreeViewUI* tree, CTreeNodeUI* control, const zv::analysis::FileTreeNode& node) {
    for (size_t i = 0; i < node.children.size(); ++i)
        ExpandAsBuilt(tree, control->GetChildNode(static_cast<int>(i)), node.children[i]);
    tree->SetItemExpand(node.expanded, control);
}

}  // namespace

// m_self owns a small heap cell holding this pointer, not the page itself. Weak copies of it can
// be locked just as long as the page keeps m_self.
CAnalysisMedia::CAnalysisMedia(zv::analysis::RecorderCardSearch search)
    : m_search(std::move(search)), m_self(std::make_shared<CAnalysisMedia*>(this)) {}

CAnalysisMedia::~CAnalysisMedia() {
    // The handle goes first, so that hand-overs still waiting, or posted while the search is being
    // stopped, find it expired and do not touch the page.
    m_self.reset();
    m_search.Stop();
}

void CAnalysisMedia::SetPageOwner(CPaintManagerUI* manager, CZVDrivingRecord* page) {
    m_pPaintManager = manager;
    m_pOwner = page;
}

void CAnalysisMedia::InitWindow() {
    m_pList = dynamic_cast<CListUI*>(Find(L"AnalysisMediaList"));
    m_pTree = dynamic_cast<CTreeViewUI*>(Find(L"AnalysisFileTree"));
    // The tree is cast to its list base so that both pointers fit one initializer list; either may
    // be null when the skin lacks the control or has another type under that name.
    for (CListUI* list : {m_pList, static_cast<CListUI*>(m_pTree)}) {
        if (list) SkinVerticalScrollBar(list->GetVerticalScrollBar());
    }
    // The search ends now: the end edit says so from the start.
    if (CControlUI* end = Find(L"Analysis_Edit_EndTime"); end && end->GetText().empty()) {
        // A text that is already there is kept; just an empty edit is filled. RecordTimeText takes
        // a count of seconds, so the time fields are turned back into one first.
        const SYSTEMTIME now = LocalTimeNow();
        uint64_t seconds = 0;
        SystemTimeToTime(now, seconds);
        end->SetText(StringToWString(zv::analysis::RecordTimeText(static_cast<uint32_t>(seconds))));
    }
    SetAnalysisPageText();
}

void CAnalysisMedia::SetAnalysisPageText() {
    for (const wchar_t* name : kCaptionedControls) {
        if (CControlUI* control = Find(name)) control->SetText(GetLangString(name));
    }
}

void CAnalysisMedia::OnNotify(TNotifyUI& notification) {
    if (!notification.pSender) return;
    const CDuiString& type = notification.sType;
    const CDuiString name = notification.pSender->GetName();
    if (type == L"click") {
        if (name == L"Analysis_Search_StartAnalysis") StartAnalysis();
        if (name == L"Analysis_Search_EndAnalysis") StopAnalysisView();
    } else if (type == L"selectchanged") {
        if (name == L"Analysis_RemoveDisk_Option" || name == L"Analysis_LocalDisk_Option") {
            // The two flags are set as opposites, so exactly one source is active and
            // StartAnalysis takes one branch.
            m_bLocalFolder = name == L"Analysis_LocalDisk_Option";
            m_bRemovableDisk = !m_bLocalFolder;
            ShowLocalFolderPane();
        }
    } else if (type == L"itemdblclick") {
        if (name == L"AnalysisMediaList") ShowSelectedFile();
    } else if (type == L"itemclick") {
        if (name == L"AnalysisFileTree") OnTreeItemClick();
        if (name == L"AnalysisMedia_ListItem") ShowSelectedFile();
        if (name == L"Video_Analyze_File_Properties") ShowNodeProperties(notification.pSender);
    }
}

void CAnalysisMedia::StartAnalysis() {
    // Ending a search clears m_bRunning at once, so the run itself is asked too, in case it has
    // not finished yet.
    if (m_bRunning || m_search.Running()) return;
    if (CControlUI* edit = Find(L"Analysis_Edit_StartTime")) m_strStartTime = edit->GetText();
    if (CControlUI* edit = Find(L"Analysis_Edit_EndTime")) m_strEndTime = edit->GetText();
    // Emptiness is the one thing tested here; the range given to the search below is built from
    // the clock, not from these texts.
    if (m_strStartTime.empty() || m_strEndTime.empty()) {
        zv::win::PostMessage(PageWindow(), WM_ANALYSIS_TIME_INVALID, 0, 0);
        return;
    }
    // Runs after the checks above, so a refused start leaves the earlier results and rows in
    // place.
    ResetAnalysis();
    if (m_bRemovableDisk) {
        // Each search's hand-overs carry its number: those of a search the user ended are dropped.
        const unsigned search = ++m_searchNumber;
        std::weak_ptr<CAnalysisMedia*> self = m_self;
        // Read here, on the UI thread, and copied into the lambdas, so the search's callbacks
        // never need the page's members to find the window.
        const HWND window = PageWindow();
        // Wraps a call so that it runs on the UI thread, and tests there, at the time it runs,
        // whether it still applies. If search 3 is ended and search 4 started, a late call of 3
        // finds the page alive and m_bRunning true, but 4 is not 3 and the call is dropped.
        auto onUiThread = [self, window, search](auto call) {
            zv::win::RunOnUiThread(window, [self, search, call = std::move(call)]() mutable {
                const auto page = self.lock();
                if (page && (*page)->m_bRunning && (*page)->m_searchNumber == search) call(**page);
            });
        };
        const bool started = m_search.Start(
            zv::analysis::DefaultSearchRange(LocalTimeNow()),
            [onUiThread](int rootsDone) {
                onUiThread([rootsDone](CAnalysisMedia& page) { page.ShowSearchProgress(rootsDone); });
            },
            [onUiThread](std::vector<AnalysisResult> results, bool stopped) {
                onUiThread([results = std::move(results), stopped](CAnalysisMedia& page) mutable {
                    page.OnSearchFinished(std::move(results), stopped);
                });
            });
        // Hand-overs are dropped while m_bRunning is false, so the flag has to be raised before
        // the first of them gets its turn. If the run did not start, the buttons stay as they are.
        if (started) ShowSearchRunning(true);
        return;
    }
    if (m_bLocalFolder) {
        if (m_strFolder.empty()) {
            ShowSampleRows();
        } else if (SearchAnalysisFolder()) {
            FillAnalysisList();
        } else {
            zv::win::PostMessage(PageWindow(), WM_ANALYSIS_TIME_INVALID, 0, 0);
            ShowSampleRows();
        }
    }
}

// Dropping m_bRunning also shuts out the search's own closing hand-over, so OnSearchFinished will
// not run for it and the buttons have to be put back here.
void CAnalysisMedia::StopAnalysisView() {
    if (!m_bRunning) return;
    m_search.Stop();
    ShowSearchRunning(false);
}

void CAnalysisMedia::ShowSearchRunning(bool running) {
    m_bRunning = running;
    SetVisible(L"Analysis_Search_StartAnalysis", !running);
    SetVisible(L"Analysis_Search_EndAnalysis", running);
    SetVisible(L"Analysis_Search_Schedule", running);
    // The label may still hold the count of the search before, so it starts again from 0.
    if (running) ShowSearchProgress(0);
}

void CAnalysisMedia::ShowSearchProgress(int rootsDone) {
    std::wstring text = GetLangString(L"Analysis_Search_Schedule");
    const size_t at = text.find(L"%d");
    // The first "%d" is replaced by hand instead of using the language text as a format string:
    // with 3 done, "%d" becomes "3", and a text without the mark is shown unchanged.
    if (at != std::wstring::npos) text.replace(at, 2, std::to_wstring(rootsDone));
    SetText(L"Analysis_Search_Schedule", text);
}

void CAnalysisMedia::OnSearchFinished(std::vector<AnalysisResult> results, bool stopped) {
    // Done before the test of stopped, so the start button comes back however the search ended.
    ShowSearchRunning(false);
    if (stopped) return;
    // Stored before the list is filled, because FillAnalysisList and later BuildFileTree read the
    // records from here.
    m_results = std::move(results);
    if (!m_results.empty() || SearchAnalysisFolder()) {
        FillAnalysisList();
    } else {
        ShowSampleRows();
    }
}

void CAnalysisMedia::ShowLocalFolderPane() {
    SetVisible(L"AnalysisLocalDirectoryInfo", m_bLocalFolder);
}

// Empties the results and hides the rows instead of removing them, so GetCount still includes rows
// of earlier searches afterwards.
void CAnalysisMedia::ResetAnalysis() {
    m_results.clear();
    SetText(L"Analysis_LabelTip_ErrorTip", L"");
    if (!m_pList) return;
    for (int row = 0; row < m_pList->GetCount(); ++row) ResetListRow(row);
}

void CAnalysisMedia::ResetListRow(int row) {
    CControlUI* item = m_pList ? m_pList->GetItemAt(row) : nullptr;
    if (!item) return;
    item->SetVisible(false);
    if (auto* container = dynamic_cast<CContainerUI*>(item)) {
        if (auto* select = dynamic_cast<COptionUI*>(container->FindSubControl(L"AnalysisSelect")))
            select->Selected(false, false);
    }
}

bool CAnalysisMedia::SearchAnalysisFolder() {
    // The call requires a place for the count, but the answer here is just whether the search
    // succeeded; an empty folder is refused without calling it.
    int count = 0;
    return !m_strFolder.empty() && zv::analysis::SearchAnalysisFolder(WStringToString(m_strFolder), count);
}

void CAnalysisMedia::FillAnalysisList() {
    if (!m_pList) return;
    SetText(L"Analysis_LabelTip_ErrorTip", L"");
    // The row skin is read once; each row is built from what it holds.
    CDialogBuilder rowSkin;
    for (size_t i = 0; i < m_results.size(); ++i) {
        const int position = static_cast<int>(i);
        CControlUI* row =
            i == 0 ? rowSkin.Create(L"AnalysisMediaItem.xml", nullptr, this) : rowSkin.Create(this);
        // A row the list refuses is skipped and the loop goes on; later rows still carry their own
        // record's index.
        if (AddListItemAt(m_pList, position, kRowHeight, row) < 0) continue;
        row->SetVisible(true);
        row->SetUserData(L"AnalysisMedia");
        row->SetName(L"AnalysisMedia_ListItem");
        // Ties the row to its record. ShowSelectedFile reads this tag, so m_results must not be
        // reordered while the rows are shown.
        row->SetTag(i);
        auto* container = dynamic_cast<CContainerUI*>(row);
        if (!container) continue;
        if (auto* select = dynamic_cast<COptionUI*>(container->FindSubControl(L"AnalysisSelect")))
            select->Selected(true, false);
        const zv::analysis::AnalysisRowTexts texts =
            zv::analysis::AnalysisRowTextsOf(position, m_results[i].record);
        // The cells point into texts, which therefore has to live until the loop below is done. A
        // cell missing from the row skin is passed over.
        const std::pair<const wchar_t*, const std::string*> cells[] = {
            {L"AnalysisIndex", &texts.index},          {L"AnalysisFileName", &texts.fileName},
            {L"AnalysisFileSize", &texts.fileSize},    {L"AnalysisChannel", &texts.channel},
            {L"AnalysisStartTime", &texts.startTime},  {L"AnalysisEndTime", &texts.endTime},
            {L"AnalysisFileDuration", &texts.duration}};
        for (const auto& [name, text] : cells) {
            if (CControlUI* cell = container->FindSubControl(name)) cell->SetText(StringToWString(*text));
        }
    }
    m_pList->Invalidate();
}

void CAnalysisMedia::ShowSampleRows() {
    if (!m_pList) return;
    // Removes the rows for good, including those ResetListRow merely hid.
    m_pList->RemoveAll();
    SetText(L"Analysis_LabelTip_ErrorTip", GetLangString(L"Analysis_Msg_NoRecord"));
    m_pList->Invalidate();
}

void CAnalysisMedia::ShowSelectedFile() {
    if (!m_pList) {
        SetText(L"Analysis_LabelTip_CurrFile", kListEmpty);
        return;
    }
    const int selected = m_pList->GetCurSel();
    if (selected < 0) {
        SetText(L"Analysis_LabelTip_CurrFile", kNothingSelected);
        return;
    }
    CControlUI* row = m_pList->GetItemAt(selected);
    if (!row) {
        SetText(L"Analysis_LabelTip_CurrFile", kListEmpty);
        return;
    }
    // The record is found by the tag, not by the row's place, since the place need not equal the
    // index once other rows are in the list.
    const int recordIndex = static_cast<int>(row->GetTag());
    SetText(L"Analysis_LabelTip_CurrFile", kLoadingDetails + std::to_wstring(recordIndex) + L")");
    LoadFileDetails(recordIndex);
}

void CAnalysisMedia::LoadFileDetails(int recordIndex) {
    ShowCurrentFileLabel();
    BuildFileTree(recordIndex);
}

void CAnalysisMedia::ShowCurrentFileLabel() {
    if (CControlUI* label = Find(L"Analysis_Label_CurrFile")) {
        label->SetVisible(true);
        label->SetText(kCurrentFileCaption);
    }
    SetText(L"Analysis_LabelTip_ErrorTip", L"");
}

void CAnalysisMedia::BuildFileTree(int recordIndex) {
    if (!m_pTree) return;
    m_pTree->SetUserData(L"AnalysisMedia");
    // The selection is dropped while its node still exists, and the old tree is emptied before the
    // new one is built, so a record without a tree leaves the view blank.
    m_pTree->SelectItem(-1, false, false);
    m_pTree->RemoveAll();
    m_pTree->Invalidate();
    std::optional<zv::analysis::FileTree> tree = zv::analysis::BuildFileTree(m_results, recordIndex);
    if (!tree) return;
    // Replaced just when a tree was built, so that tree and property text belong to the same
    // recording. The move takes the structure alone; tree->root is still read below.
    m_structure = std::move(tree->structure);
    CTreeNodeUI* root = MakeTreeNode(tree->root);
    m_pTree->Add(root);
    // Expanding goes through the tree control, so it comes after the root has been added to it.
    ExpandAsBuilt(m_pTree, root, tree->root);
    m_pTree->NeedUpdate();
    m_pTree->Invalidate();
}

void CAnalysisMedia::OnTreeItemClick() {
    CTreeNodeUI* node = m_pTree ? m_pTree->GetSelectedNode() : nullptr;
    // Nodes built with empty user data carry nothing to show, and clicking them changes nothing.
    if (node && !node->GetUserData().empty()) ShowNodeInfo();
}

void CAnalysisMedia::ShowNodeInfo() {
    SetText(L"Analysis_MediaPreview", kTimeRange);
    SetText(L"Analysis_LabelTip_CurrFile", kShowing);
}

void CAnalysisMedia::ShowNodeProperties(CControlUI* node) {
    for (const PropertyNode& property : kPropertyNodes) {
        if (node->GetName() == property.name) ShowPropertyText(property.kind);
    }
}

// Shows the text control and hides the picture. For kind 1 the text comes from the first header of
// the open recording; with no recording opened yet, the text is left as it was.
void CAnalysisMedia::ShowPropertyText(int kind) {
    CControlUI* text = Find(L"AnalysisText");
    if (!text) return;
    text->SetVisible(true);
    SetVisible(L"AnalysisVideoPicture", false);
    if (kind != 1) {
        text->SetText(L"");
    } else if (m_structure) {
        text->SetText(zv::analysis::FilePropertyText(m_structure->headers[0]));
    }
}

// Gives null when there is no root yet, when the root is no container or when the name is unknown.
// Callers test for that, so a skin may leave controls out.
CControlUI* CAnalysisMedia::Find(const wchar_t* name) const {
    auto* root = dynamic_cast<CContainerUI*>(m_pRoot);
    return root ? root->FindSubControl(name) : nullptr;
}

void CAnalysisMedia::SetText(const wchar_t* name, const std::wstring& text) const {
    if (CControlUI* control = Find(name)) control->SetText(text);
}

void CAnalysisMedia::SetVisible(const wchar_t* name, bool visible) const {
    if (CControlUI* control = Find(name)) control->SetVisible(visible);
}

HWND CAnalysisMedia::PageWindow() const {
    return m_pPaintManager ? m_pPaintManager->GetPaintWindow() : nullptr;
}
