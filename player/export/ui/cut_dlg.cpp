/*
 * Runs the dialog in which the operator sets up a cut: time range, channels, file format, output
 * folder and the optional conversion and combine settings. InitWindow fills the controls from the
 * constructor's arguments and the published system settings, and Notify and OnClick then keep
 * dependent panels in step with the choices. The controls themselves hold the state until OK, when
 * GetCutRequest reads them into one CutRequest for the play grid. OK also writes the conversion
 * choice back to the global settings before the dialog closes; Cancel stores nothing.
 */
#include "player/export/ui/cut_dlg.h"

#include "platform/win/shell_dialogs.h"
#include "platform/win/shell_open.h"
#include "player/base/core/language_text.h"
#include "player/base/core/record_time.h"
#include "player/play/ui/play_wnd_dlg.h"
#include "player/shell/core/system_config.h"

namespace {

// The request's channel mask is cast to 16 bits, one per channel, so raising this limit also needs
// a wider mask.
constexpr int kMaxChannels = 16;
constexpr int kSecondRowFrom = 8;  // below this many channels the second row of boxes goes
constexpr int kCutDialogOk = 1;
constexpr int kCutDialogCancel = 2;
// Positions in kFormats; they must move with it if that list is reordered.
constexpr int kMp4Format = 1, kAviFormat = 2;

// The position in this list is what leaves the dialog as formatIndex, so a new order changes what
// the receiver gets.
const wchar_t* const kFormats[] = {L".krd", L".mp4", L".avi", L".gps"};
const wchar_t* const kResolutions[] = {L"720*576", L"960*576", L"1280*720", L"1920*1080"};
// Widths, heights and kResolutions are read with one shared index: entry 2 is L"1280*720", 1280
// and 720. Change all three together.
const int32_t kWidths[] = {720, 960, 1280, 1920};
const int32_t kHeights[] = {576, 576, 720, 1080};
const int32_t kFrameRates[] = {1, 3, 5, 8, 10, 12, 15, 20, 25, 30};
const wchar_t* const kCodecs[] = {L"H264", L"H265"};
constexpr int kDefaultResolution = 2;
constexpr int kDefaultFrameRate = 6;

// Controls whose text is the language text of a key.
const struct {
    const wchar_t* control;
    const wchar_t* key;
} kControlTexts[] = {
    {L"Cut_Label_Title", L"Cut_Label_Title"},
    {L"Cut_Label_StartTime", L"Cut_Label_StartTime"},
    {L"Cut_Label_EndTime", L"Cut_Label_EndTime"},
    {L"Cut_Label_Chn", L"Cut_Label_Chn"},
    {L"Cut_Label_Format", L"Cut_Label_Format"},
    {L"Cut_Label_Path", L"Cut_Label_Path"},
    {L"Cut_Btn_OpenFolder", L"Cut_Btn_OpenFolder"},
    {L"Cut_Btn_OK", L"Main_Btn_OK"},
    {L"Cut_Btn_Cancel", L"Main_Btn_Cancel"},
    {L"Cut_Enable_ConvCompType", L"Cut_Enable_ConvCompType"},
    {L"Cut_Combine_SameWithSrc", L"Cut_Combine_SameWithSrc"},
    {L"Cut_Combine_CustomSet", L"Cut_Combine_CustomSet"},
    {L"Cut_Combine_VideoInfo", L"Cut_Combine_VideoInfo"},
    {L"Cut_Combine_CompressFormatLabel", L"Cut_Combine_CompressFormatLabel"},
    {L"Cut_Combine_FrameRateLabel", L"Cut_Combine_FrameRateLabel"},
    {L"Cut_Combine_ResolutionLabel", L"Cut_Combine_ResolutionLabel"},
};

// The combo owns the added item and destroys it with its other children, so nothing here deletes
// it.
void AddItem(CComboUI* combo, const std::wstring& text) {
    auto* item = new CListLabelElementUI;
    item->SetText(text);
    combo->Add(item);
}

std::wstring ChannelBox(int n) {
    return L"Cut_Option_Chn" + std::to_wstring(n);
}

SkinDateTime ToSkin(uint32_t seconds) {
    SYSTEMTIME time;
    TimeToSystemTime(seconds, time);
    return {time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond};
}

// Reverse of ToSkin. The result starts at 0 and is narrowed from 64 to 32 bits, the width the
// request uses.
uint32_t FromSkin(const SkinDateTime& time) {
    SYSTEMTIME calendar{};
    calendar.wYear = static_cast<uint16_t>(time.year);
    calendar.wMonth = static_cast<uint16_t>(time.month);
    calendar.wDay = static_cast<uint16_t>(time.day);
    calendar.wHour = static_cast<uint16_t>(time.hour);
    calendar.wMinute = static_cast<uint16_t>(time.minute);
    calendar.wSecond = static_cast<uint16_t>(time.second);
    uint64_t seconds = 0;
    SystemTimeToTime(calendar, seconds);
    return static_cast<uint32_t>(seconds);
}

// Gives an index that can be used on a table of count entries: a missing combo, no selection (-1)
// or an index past the end all become 0.
int Selection(const CComboUI* combo, int count) {
    const int index = combo ? combo->GetCurSel() : 0;
    return index >= 0 && index < count ? index : 0;
}

}  // namespace

CZVCutDlg::CZVCutDlg(CPlayWndDlg* owner, int channels, uint32_t start, uint32_t end)
    : m_pOwner(owner), m_nChannels(channels), m_nStart(start), m_nEnd(end) {}

// Null when the layout has no such control or it is not an option, so callers test the result
// before use.
COptionUI* CZVCutDlg::Option(const std::wstring& name) const {
    return dynamic_cast<COptionUI*>(m_PaintManager.FindControl(name));
}

void CZVCutDlg::SetText(const wchar_t* control, const wchar_t* key) {
    if (CControlUI* found = m_PaintManager.FindControl(control)) found->SetText(GetLangString(key));
}

// Both time fields are required: without either one the method returns before any other control is
// set up. Other controls may be missing from the layout and are skipped.
void CZVCutDlg::InitWindow() {
    m_pStart = dynamic_cast<CDateTimeUI*>(m_PaintManager.FindControl(L"Cut_DateTime_Start"));
    m_pEnd = dynamic_cast<CDateTimeUI*>(m_PaintManager.FindControl(L"Cut_DateTime_End"));
    if (!m_pStart || !m_pEnd) return;
    m_pStart->SetFormat(1, true);
    m_pEnd->SetFormat(1, true);
    for (int n = 1; n <= kMaxChannels; ++n) {
        if (COptionUI* box = Option(ChannelBox(n))) {
            // Channels the recording lacks are hidden and also unticked, because GetCutRequest
            // looks at the tick and not at visibility. With 4 channels, boxes 1 to 4 start ticked
            // and 5 to 16 stay out of the mask.
            box->SetVisible(n <= m_nChannels);
            box->Selected(n <= m_nChannels, false);
        }
    }
    if (m_nChannels < kSecondRowFrom) {
        if (CControlUI* row = m_PaintManager.FindControl(L"cut_chn_9to16")) row->SetVisible(false);
    }
    if (COptionUI* all = Option(L"Cut_Option_All")) {
        all->SetText(GetLangString(L"Cut_Label_All"));
        all->Selected(true, false);
    }
    if (COptionUI* audio = Option(L"Cut_Audio_option")) {
        audio->SetText(GetLangString(L"Cut_Audio_option"));
        audio->SetEnabled(false);
    }

    // One snapshot serves the whole method, so the tick, codec and path come from the same
    // settings.
    const std::shared_ptr<const SystemConfigInfo> settings = zv::CurrentSystemInfo();
    m_pConvert = Option(L"Cut_Enable_ConvCompType");
    m_pConvertCodec = dynamic_cast<CComboUI*>(m_PaintManager.FindControl(L"Cut_Enable_CompressFormat"));
    if (m_pConvert) m_pConvert->Selected(settings->bBackUpConvCompType != 0, false);
    if (m_pConvertCodec) {
        for (const wchar_t* codec : kCodecs) AddItem(m_pConvertCodec, codec);
        // Only a stored 1 selects H265; every other value falls back to H264. SaveConvertSetting
        // stores the same two indices.
        m_pConvertCodec->SelectItem(settings->backUpCompType == 1 ? 1 : 0, false, false);
        m_pConvertCodec->SetVisible(settings->bBackUpConvCompType != 0);
    }
    if (auto* format = dynamic_cast<CComboUI*>(m_PaintManager.FindControl(L"Cut_Combo_Format"))) {
        for (const wchar_t* text : kFormats) AddItem(format, text);
        format->SelectItem(kMp4Format, false, false);
    }
    // The format was selected with its event switched off, so Notify does not run for it and the
    // conversion controls are shown here by hand.
    ShowConvertOption(true);

    m_pResolution = dynamic_cast<CComboUI*>(m_PaintManager.FindControl(L"Cut_Combine_Resolution"));
    m_pFrameRate = dynamic_cast<CComboUI*>(m_PaintManager.FindControl(L"Cut_Combine_FrameRate"));
    m_pCombineCodec = dynamic_cast<CComboUI*>(m_PaintManager.FindControl(L"Cut_Combine_CompressFormat"));
    if (m_pResolution) {
        for (const wchar_t* text : kResolutions) AddItem(m_pResolution, text);
        m_pResolution->SelectItem(kDefaultResolution, false, false);
    }
    if (m_pFrameRate) {
        for (const int32_t rate : kFrameRates) AddItem(m_pFrameRate, std::to_wstring(rate));
        m_pFrameRate->SelectItem(kDefaultFrameRate, false, false);
    }
    if (m_pCombineCodec) {
        for (const wchar_t* codec : kCodecs) AddItem(m_pCombineCodec, codec);
        m_pCombineCodec->SelectItem(0, false, false);
    }
    m_pSameWithSrc = Option(L"Cut_Combine_SameWithSrc");
    m_pCustomSet = Option(L"Cut_Combine_CustomSet");
    for (COptionUI* option : {m_pSameWithSrc, m_pCustomSet}) {
        if (!option) continue;
        option->SetEnabled(true);
        option->SetVisible(true);
    }
    for (const wchar_t* section : {L"CombineMediaConfig", L"CombineMediaEnable"}) {
        if (CControlUI* control = m_PaintManager.FindControl(section)) control->SetVisible(false);
    }

    m_pPath = dynamic_cast<CEditUI*>(m_PaintManager.FindControl(L"Cut_Edit_Path"));
    if (m_pPath) m_pPath->SetText(settings->strSaveFilePath);
    for (const auto& entry : kControlTexts) SetText(entry.control, entry.key);

    // The range is filled in only when both ends are set and in order; equal ends are accepted.
    // Otherwise the time fields are left as they are.
    if (m_nStart != 0 && m_nEnd != 0 && m_nEnd >= m_nStart) {
        m_pStart->SetTime(ToSkin(m_nStart));
        m_pEnd->SetTime(ToSkin(m_nEnd));
    }
}

void CZVCutDlg::Notify(TNotifyUI& msg) {
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    if (msg.sType == L"itemselect" && name == L"Cut_Combo_Format") {
        const int format = static_cast<int>(msg.wParam);
        // Conversion and combining are offered for .mp4 and .avi only; picking .krd or .gps hides
        // both sections.
        const bool media = format == kMp4Format || format == kAviFormat;
        ShowConvertOption(media);
        ShowCombineSection(media);
    } else {
        CDuiDlg::Notify(msg);
    }
}

void CZVCutDlg::OnClick(TNotifyUI& msg) {
    if (!msg.pSender) return;
    const CDuiString name = msg.pSender->GetName();
    // The click comes before an option changes: its state now is the one it leaves.
    const auto* option = dynamic_cast<COptionUI*>(msg.pSender);
    const bool ticked = option && option->IsSelected();
    if (name == L"Cut_Label_Close" || name == L"Cut_Btn_Cancel") {
        Close(kCutDialogCancel);
    } else if (name == L"Cut_Btn_OK") {
        // The request is read and handed over while the controls still exist, before Close.
        if (m_pOwner) m_pOwner->SetCutRequest(GetCutRequest());
        SaveConvertSetting();
        Close(kCutDialogOk);
    } else if (name == L"Cut_Btn_Path") {
        const std::optional<std::wstring> folder = zv::win::BrowseForFolder(
            nullptr, GetLangString(L"Main_Cut_FolderTip"), zv::CurrentSystemInfo()->strSaveFilePath);
        if (folder && m_pPath) m_pPath->SetText(*folder);
    } else if (name == L"Cut_Option_All") {
        SetAllChannelCheck(!ticked);
    } else if (name.rfind(L"Cut_Option_Chn", 0) == 0) {
        // Unticking one channel means no longer all are chosen, so the "all" box is cleared
        // silently and the other channels keep their ticks. Ticking a channel leaves the "all" box
        // alone.
        if (COptionUI* all = Option(L"Cut_Option_All"); all && ticked) all->Selected(false, false);
    } else if (name == L"Cut_Combine_SameWithSrc" || name == L"Cut_Combine_CustomSet") {
        // The custom settings show when the click turns "custom" on or "same as source" off. As
        // ticked is the state before the click, the two options test it in opposite senses.
        const bool show = name == L"Cut_Combine_SameWithSrc" ? ticked : !ticked;
        if (CControlUI* config = m_PaintManager.FindControl(L"CombineMediaConfig")) config->SetVisible(show);
    } else if (name == L"Cut_Enable_ConvCompType") {
        ShowCompressFormat(!ticked);
    } else if (name == L"Cut_Btn_OpenFolder") {
        if (m_pPath && !m_pPath->GetText().empty()) zv::win::OpenFolder(m_pPath->GetText());
    }
}

// Hidden boxes are skipped, so ticking "all" cannot bring a channel the recording lacks into the
// request.
void CZVCutDlg::SetAllChannelCheck(bool tick) {
    for (int n = 1; n <= kMaxChannels; ++n) {
        COptionUI* box = Option(ChannelBox(n));
        if (box && box->IsVisible()) box->Selected(tick, false);
    }
}

// The codec list and the control Cut_Enable_CompFormatHide are counterparts: exactly one of them
// is set visible.
void CZVCutDlg::ShowCompressFormat(bool show) {
    if (m_pConvertCodec) m_pConvertCodec->SetVisible(show);
    if (CControlUI* hide = m_PaintManager.FindControl(L"Cut_Enable_CompFormatHide")) hide->SetVisible(!show);
}

void CZVCutDlg::ShowConvertOption(bool show) {
    if (m_pConvert) m_pConvert->SetVisible(show);
    // The codec list needs both a format that can be converted and a ticked conversion option, so
    // returning to .mp4 restores it only if the tick is still there.
    ShowCompressFormat(show && m_pConvert && m_pConvert->IsSelected());
}

void CZVCutDlg::ShowCombineSection(bool show) {
    if (CControlUI* section = m_PaintManager.FindControl(L"CombineMediaEnable")) section->SetVisible(show);
}

// Starts from a zeroed request, so a control missing from the layout leaves its field at 0 or
// empty.
CutRequest CZVCutDlg::GetCutRequest() const {
    CutRequest request{};
    if (m_pStart) request.start = FromSkin(m_pStart->GetTime());
    if (m_pEnd) request.end = FromSkin(m_pEnd->GetTime());
    for (int n = 1; n <= kMaxChannels; ++n) {
        const COptionUI* box = Option(ChannelBox(n));
        // Channel n takes bit n - 1: ticks on channels 1 and 3 give 0x0005, and channel 16 is
        // 0x8000.
        if (box && box->IsSelected()) request.channelMask |= static_cast<uint16_t>(1u << (n - 1));
    }
    const COptionUI* audio = Option(L"Cut_Audio_option");
    request.audioFlag = audio && audio->IsSelected() ? 1 : 0;
    const auto* format = dynamic_cast<CComboUI*>(m_PaintManager.FindControl(L"Cut_Combo_Format"));
    request.formatIndex = static_cast<uint8_t>(Selection(format, static_cast<int>(std::size(kFormats))));
    if (m_pPath) request.outputFolder = m_pPath->GetText();
    if (!m_pSameWithSrc || !m_pCustomSet) {
        // Without both options the choice cannot be told, so combining is off. It is on only with
        // "custom" ticked and "same as source" unticked; any other pairing keeps the zeroed flag.
        request.combineFlag = 0;
        request.combineConfig = {};
    } else if (m_pCustomSet->IsSelected() && !m_pSameWithSrc->IsSelected()) {
        request.combineFlag = 1;
        request.combineConfig = GetCombineConfig();
    }
    return request;
}

// Turns list positions into real values, except the codec, which stays an index: 0 for H264, 1 for
// H265. The defaults set in InitWindow give 1280, 720, 15 and 0.
CombineConfig CZVCutDlg::GetCombineConfig() const {
    const int size = Selection(m_pResolution, static_cast<int>(std::size(kWidths)));
    const int rate = Selection(m_pFrameRate, static_cast<int>(std::size(kFrameRates)));
    return {kWidths[size], kHeights[size], kFrameRates[rate], Selection(m_pCombineCodec, 2)};
}

// Both fields are written to the global settings first and published once, after the pair is
// complete. The tick is saved whatever format is selected, even while the option is hidden.
void CZVCutDlg::SaveConvertSetting() {
    g_SysTemInfo.bBackUpConvCompType = m_pConvert && m_pConvert->IsSelected() ? 1 : 0;
    g_SysTemInfo.backUpCompType = Selection(m_pConvertCodec, 2);
    zv::PublishSystemInfo();
}
