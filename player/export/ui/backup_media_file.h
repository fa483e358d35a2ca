#pragma once
// The backup page: it searches the recorder cards attached (or card copies below a local folder) for the
// recordings of one typed condition or of a batch template's rows, lists one row per condition and car,
// and backs the ticked rows up per channel to MP4 or merged into a grid video. The search and the backup
// run on threads of their own and hand every change of the page over to the UI thread; a refresh thread
// shows the backup's progress every 100 ms.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/volume/volume_source.h"
#include "player/export/core/backup_run.h"
#include "player/export/core/backup_search.h"
#include "player/export/ui/engine_media_writer.h"
#include "player/pages/ui/page_panes.h"

class CBackupMediaFile : public BackupPage {
public:
    static constexpr int kRowHeight = 40;

    // volumes and library: where the disks, cards and index are read (this machine's by default).
    explicit CBackupMediaFile(zv::volume::VolumeSource* volumes = nullptr,
                              zv::search::SearchLibrary library = zv::search::IndexSearchLibrary());
    // Ends a running backup and search and waits for their threads and the refresh thread.
    ~CBackupMediaFile() override;

    void SetPageOwner(CPaintManagerUI* manager, CZVDrivingRecord* page) override;
    void InitWindow() override;
    void OnNotify(TNotifyUI& notification) override;
    void SetBackupPageText() override;
    // Ends a running backup (its writer and ffmpeg), and puts the start button back.
    void EndBackUp() override;

    void StartSearch();
    void StartBackUp();
    bool IsSearching() const { return m_bSearching.load(); }
    bool IsBackupRunning() const { return m_runner.Running(); }
    const std::wstring& BackupDir() const { return m_strBackupDir; }

    // The small page operations.
    void AddBackupListRow(const HardDiskInfo& disk, const zv::backup::BackupListRow& row, int indexNumber,
                          int rowIndex);
    void ShowBackupButtons(bool idle);
    void ShowTipText(const std::wstring& text, bool error);
    void CheckAllBackupRows(bool state);
    void HideBackupRow(int index);
    void ShowRowProgress(int row, int percent);
    void ShowCurrentFileText(const std::wstring& text);

    void SetSearchTypePanels(bool batch);
    void SetCombinePanel(bool on);
    void SetCombineCustomPanel(bool on);
    void SetTimeTypePanels(bool point);
    void SetSearchSourcePanel(bool local);
    void SetTimeTypeOptions(bool point);
    // Picks the backup folder (false) or the local folder to search (true) in the folder dialog.
    void ChooseFolder(bool local);
    // The folder the operator chose becomes the backup folder (false) or the local folder (true).
    void SetChosenFolder(bool local, std::wstring folder);
    void CreateTemplateFile();
    // Asks for a template in the file dialog and loads it.
    void ImportTemplateFile();
    // The template's rows become the batch search's conditions.
    void LoadTemplateFile(const std::wstring& path);

private:
    class RefreshSink;
    // What another thread holds of the page: its calls run on the UI thread while the page lives.
    struct PageHandle {
        std::weak_ptr<CBackupMediaFile*> self;
        HWND window = nullptr;
        void Run(std::function<void(CBackupMediaFile&)> call) const;
    };
    // UI thread.
    PageHandle Handle() const;

    std::vector<zv::backup::BackupSearchCondition> GetSearchParam();
    zv::backup::CombineChoice GetCombineChoice() const;
    void OnSearchFinished(zv::backup::BackupResultMap results);

    CControlUI* Find(const wchar_t* name) const;
    COptionUI* Option(const wchar_t* name) const;
    bool IsSelected(const wchar_t* name) const;
    void SetText(const wchar_t* name, const std::wstring& text) const;
    void SetVisible(const wchar_t* name, bool visible) const;
    CControlUI* RowCell(int row, int cell) const;
    COptionUI* RowCheckBox(int row) const;
    HWND PageWindow() const;

    zv::volume::VolumeSource* m_volumes;
    zv::search::SearchLibrary m_library;
    CPaintManagerUI* m_pPaintManager = nullptr;
    CZVDrivingRecord* m_pOwner = nullptr;
    CListUI* m_pMediaList = nullptr;
    std::wstring m_strBackupDir;
    std::wstring m_strLocalDir;
    SYSTEMTIME m_stRangeMax{};
    std::vector<zv::backup::BackupSearchCondition> m_vecTemplateRows;
    // The last search's results, on the UI thread; a run takes a copy.
    zv::backup::BackupResultMap m_mapBackupResult;
    std::mutex m_csSearch;
    std::atomic<bool> m_bSearching{false};
    std::thread m_searchThread;
    zv::cut::EngineMediaWriters m_media;
    zv::backup::BackupProgress m_progress;
    zv::backup::BackupRunner m_runner{m_progress, &m_media};
    std::unique_ptr<RefreshSink> m_refreshSink;
    std::unique_ptr<zv::backup::BackupRefreshThread> m_refresh;
    // Hand-overs to the UI thread hold this weakly: they do nothing once the page is gone.
    std::shared_ptr<CBackupMediaFile*> m_self;
};
