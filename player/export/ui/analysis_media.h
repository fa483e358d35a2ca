#pragma once
// The analysis page: it searches the recorder cards attached for their recordings on a thread of its own,
// lists them, and shows the inner structure of the recording picked in the list.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/export/core/analysis_search_run.h"
#include "player/export/core/recording_structure.h"
#include "player/pages/ui/page_panes.h"

class CAnalysisMedia : public AnalysisPage {
public:
    // search: where the cards are looked for (this machine's disks and the index library by default).
    explicit CAnalysisMedia(zv::analysis::RecorderCardSearch search = zv::analysis::RecorderCardSearch());
    // Stops a running search and waits for it; its results are dropped.
    ~CAnalysisMedia() override;

    void SetPageOwner(CPaintManagerUI* manager, CZVDrivingRecord* page) override;
    // Finds the list and the tree, gives their scroll bars the skin's look and sets the captions.
    void InitWindow() override;
    void SetAnalysisPageText() override;
    // "click" on the start and end buttons, "selectchanged" of the two mode options, "itemclick" and
    // "itemdblclick" of the list's rows, the tree and its file-properties node.
    void OnNotify(TNotifyUI& notification) override;

    // With both time edits filled, searches every recorder card from 2000-01-01 to now; with either empty,
    // asks the page window to tell the user and keeps the list as it is.
    void StartAnalysis();
    // Ends a running search before its next card: the list then shows nothing of it.
    void StopAnalysisView();
    bool IsSearching() const { return m_bRunning; }

private:
    void ShowLocalFolderPane();
    void ResetAnalysis();
    void ResetListRow(int row);
    void ShowSearchRunning(bool running);
    void ShowSearchProgress(int rootsDone);
    void OnSearchFinished(std::vector<zv::analysis::AnalysisResult> results, bool stopped);
    bool SearchAnalysisFolder();
    void FillAnalysisList();
    // No recording to list: an empty list and the text saying so.
    void ShowSampleRows();

    void ShowSelectedFile();
    void LoadFileDetails(int recordIndex);
    void ShowCurrentFileLabel();
    void BuildFileTree(int recordIndex);
    void OnTreeItemClick();
    void ShowNodeInfo();
    void ShowNodeProperties(CControlUI* node);
    void ShowPropertyText(int kind);

    CControlUI* Find(const wchar_t* name) const;
    void SetText(const wchar_t* name, const std::wstring& text) const;
    void SetVisible(const wchar_t* name, bool visible) const;
    HWND PageWindow() const;

    CPaintManagerUI* m_pPaintManager = nullptr;
    CZVDrivingRecord* m_pOwner = nullptr;
    CListUI* m_pList = nullptr;
    CTreeViewUI* m_pTree = nullptr;
    bool m_bRunning = false;
    bool m_bRemovableDisk = true;
    bool m_bLocalFolder = false;
    std::wstring m_strFolder;
    std::wstring m_strStartTime;
    std::wstring m_strEndTime;
    std::vector<zv::analysis::AnalysisResult> m_results;
    // The headers of the recording opened last; none before the first.
    std::optional<zv::analysis::RecordingStructure> m_structure;
    unsigned m_searchNumber = 0;
    zv::analysis::AnalysisSearchRun m_search;
    // Hand-overs of the search to the UI thread hold this weakly: they do nothing once the page is gone.
    std::shared_ptr<CAnalysisMedia*> m_self;
};
