#pragma once
// The play area's cut: the cut mode in which the operator marks a range on the timeline, and the OK button's
// flow through the cut dialog, the page's cut search and the cut progress window while the windows run the
// batch jobs.

#include <cstdint>
#include <mutex>

#include "player/pages/core/cut_request.h"

class PlayGridCore;

// The transport buttons shown in and out of cut mode.
struct CutModeButtons {
    bool ok = false;
    bool cancel = false;
    bool cut = false;
    bool fullScreen = false;
    bool sound = false;       // the sound button, shown while the volume is not 0
    bool soundClose = false;  // the muted sound button, shown while the volume is 0
};

// What the flow asks of the grid's window half. UI thread.
class CutFlowWindows {
public:
    virtual ~CutFlowWindows() = default;

    virtual void ShowCutButtons(const CutModeButtons& buttons) = 0;
    // Every window stopped, and the grid's idle look: the pictures, the Play button, the slider and the time
    // at 0. True when every window went idle.
    virtual bool StopAllPlay() = 0;
    // The cut dialog over the page, modal, for the channels and the range; 1 when the operator accepted
    // (the dialog has handed its request to SetCutRequest by then).
    virtual int RunCutDialog(int channels, uint32_t start, uint32_t end) = 0;
    // The cut progress window over the page, modal, for the format and the number of file rows, until the
    // batch ends or the operator cancels it.
    virtual int RunCutProgress(int formatIndex, int fileRows) = 0;
};

namespace zv::play {
CutModeButtons CutModeButtonsFor(bool on, int volume);
}  // namespace zv::play

class CutFlow {
public:
    CutFlow(PlayGridCore& grid, CutFlowWindows& windows) : grid_(grid), windows_(windows) {}

    // The cut dialog's request, when its OK button is pressed.
    void SetCutRequest(CutRequest request);
    CutRequest GetCutRequest() const;

    void SetCutMode(bool on);
    // "Driving_Btn_Cut": cut mode, and the timeline's selection markers to the play cursor.
    void OnCut();
    // "Driving_Btn_Cancel": leaves cut mode.
    void OnCancel();
    // "Driving_Btn_OK": stops play, runs the cut dialog for the marked range and, when the page's search
    // hands out jobs, the progress window until the batch ends or is cancelled; the windows are stopped and
    // the cut's outside programs ended afterwards.
    void OnOk();

private:
    void EndBatch();

    PlayGridCore& grid_;
    CutFlowWindows& windows_;
    mutable std::mutex requestLock_;
    CutRequest m_CutRequest{};
};
