// The driving-record page's attach records: queued by the play windows' workers, shown on the map on the UI
// thread; the event names of a second, the map's track and the video password.
#include <cstring>
#include <span>

#include "player/algolink/core/algorithm_link.h"
#include "player/base/core/log.h"
#include "player/base/core/text_convert.h"
#include "player/pages/ui/driving_record.h"
#include "player/shell/core/system_config.h"
#include "player/shell/core/test_server_settings.h"
#include "player/shell/ui/custom_messages.h"

// Brings the play windows' attach records to the map and answers their other calls.
// ShowMediaAttachInfo copies a record into m_attachQueue and posts a message, and
// OnSetMediaAttachInfo takes one record for each such message, converts it with the current
// settings and hands the result to the vector map or the browser map. The queue is the only link
// between the two ends, so the sender never waits for the map. The record pointer must cover a
// whole StMediaAttachInfo_t, as that many bytes are copied before the call returns.
void CZVDrivingRecord::ShowMediaAttachInfo(const std::wstring&, const uint8_t* record) {
    if (!record) return;
    StMediaAttachInfo_t copy;
    std::memcpy(&copy, record, sizeof copy);
    m_attachQueue.Push(copy);
    zv::win::PostMessage(m_pMainManager ? m_pMainManager->GetPaintWindow() : nullptr, WM_MEDIA_ATTACHINFO, 0,
                         0);
    if (IsTestServerConfigured()) SendGpsSimuSpeed(std::as_bytes(std::span(&copy, 1)));
}

void CZVDrivingRecord::OnSetMediaAttachInfo() {
    const std::optional<StMediaAttachInfo_t> record = m_attachQueue.TakeNext();
    // ClearAttachRecords empties the queue but not the messages already posted, so a message may
    // find no record.
    if (!record) return;
    const SystemConfigInfo& settings = g_SysTemInfo;
    zv::pages::AttachSettings attach;
    attach.convertGps = settings.bConvertGPS != 0;
    attach.speedMph = settings.bSpeedMPH != 0;
    attach.mapType = settings.nMapType;
    std::wstring carName = L"unknow";
    if (m_pDeviceCombo && m_pDeviceCombo->GetCurSel() >= 0) carName = m_pDeviceCombo->GetText();
    const std::optional<zv::pages::MapUpdate> update = zv::pages::ConvertAttachRecord(
        *record, attach, GetEventTextListByTime(record->time), carName, m_strDeviceKey);
    if (!update) return;
    // The vector map takes its update directly here; the browser map gets its update as queued
    // scripts, and only while it exists.
    if (update->vectorMap) {
        m_RecordPlayBack.ShowCarOnMapX(update->mapX);
        return;
    }
    if (!m_RecordPlayBack.HasBrowserMap()) return;
    try {
        m_RecordPlayBack.QueueCarScripts(update->web);
    } catch (...) {
        LogInfoA(ZV_LOG_LOCATION("CZVDrivingRecord::OnSetMediaAttachInfo"), "Oprator Map Exception");
    }
}

// When the second has no event text, buffer and length stay untouched, so the caller sets them
// beforehand. Longer text is cut to size, and length, which may be null, gets the bytes copied.
void CZVDrivingRecord::GetEventTextByTime(int second, char* buffer, int size, int* length) {
    if (!buffer || size <= 0) return;
    char text[512];
    const size_t written = ::GetEventTextByTime(static_cast<uint32_t>(second), text, sizeof text);
    if (written == 0) return;
    const size_t copied =
        zv::CopyUtf8Bounded(buffer, static_cast<size_t>(size), std::string_view(text, written));
    if (length) *length = static_cast<int>(copied);
}

void CZVDrivingRecord::ClearMapHistoryLine() {
    const int mapType = zv::CurrentSystemInfo()->nMapType;  // any thread
    if (mapType == 0 || mapType == 1 || mapType == 3) {
        m_RecordPlayBack.QueueClearHistoryLines();
        return;
    }
    // The vector map is the UI thread's.
    zv::win::RunOnUiThread(m_hMessageWnd, [this] { m_RecordPlayBack.ClearMapXTrack(m_strDeviceKey); });
}

void CZVDrivingRecord::ClearAttachRecords() {
    m_attachQueue.Clear();
}

int CZVDrivingRecord::PostNeedVideoPassword(int code) {
    LogInfoA(ZV_LOG_LOCATION("CZVDrivingRecord::PostNeedVideoPassword"), "read error %d", code);
    return zv::win::PostMessage(m_pMainManager ? m_pMainManager->GetPaintWindow() : nullptr,
                                WM_VIDEO_PASSWORD_PROMPT, 0, 0);
}
