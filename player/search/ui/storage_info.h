#pragma once
// The storage pane of the driving-record page: the kind of drive of the current recorder disk, its free
// and total space, and the used share as a bar.
#include "player/base/ui/dui_child_dlg.h"

class CStorageInfo : public CDuiChildDlg {
public:
    CStorageInfo() = default;
    ~CStorageInfo() override = default;

    // The page's paint manager, kept before the skin "StorageInfo.xml" is loaded.
    void SetStoragePaintManager(CPaintManagerUI* manager) { m_pPaintManager = manager; }
    // The pane's root once the skin is loaded, for the page to place it in its own container.
    CControlUI* GetStorageRoot() const { return m_pRoot; }
    // After the skin is loaded: finds the controls, the bar at 0 of 0-100, and the captions.
    void InitStorageControls();
    // The captions in the current language; a missing caption control is skipped.
    void SetStorageText();
    // Shows the numbers of the current disk. totalGB is turned into MiB in place.
    void ShowStorageInfo(int& totalGB, int freeMB, int driveType);

private:
    CControlUI* FindStorageControl(const wchar_t* name) const;

    CPaintManagerUI* m_pPaintManager = nullptr;
    CControlUI* m_pTypeEdit = nullptr;
    CControlUI* m_pToolLabel = nullptr;
    CProgressUI* m_pSizeProgress = nullptr;
};
