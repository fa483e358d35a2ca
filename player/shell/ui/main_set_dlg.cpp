/*
 * Shows the settings held in g_SysTemInfo in a dialog and writes them back when the user presses
 * OK. InitWindow finds the controls, fills the lists, selects the stored values and then sets the
 * texts. Until OK, changes live in the controls, apart from the frame-rate button, which acts at
 * once. SetCongfigInfo then copies them into g_SysTemInfo, tells the record page what changed,
 * passes the search its values and saves. A control the skin lacks stays a null pointer, which is
 * why the code tests pointers before use.
 */
#include "player/shell/ui/main_set_dlg.h"

#include <algorithm>
#include <cmath>

#include "platform/win/shell_dialogs.h"
#include "player/base/core/language_text.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/string_split.h"
#include "player/base/core/text_convert.h"
#include "player/base/ui/message_dialog.h"
#include "player/search/core/search_library.h"
#include "player/shell/core/settings_rules.h"
#include "player/shell/core/system_config.h"
#include "player/shell/core/video_password.h"
#include "player/shell/ui/main_frame.h"

namespace {

// An item's index is ten times its value, so index 8 stands for 0.8. Filling, preselecting and
// reading back all rest on this.
constexpr int kLowPassItems = 11;  // 0.0, 0.1, ... 1.0

// The index of an item is the number stored in nLanguage and passed to SetLanguageIndex, so the
// order must not change and new languages go at the end.
const wchar_t* const kLanguageItems[] = {L"ProjectSet_Combox_Chinese", L"ProjectSet_Combox_Traditional",
                                         L"ProjectSet_Combox_English", L"ProjectSet_Combox_Russian",
                                         L"ProjectSet_Combox_Spain"};
// The index is the number stored in nMapType. UpdateMapInfoRow tests for 2, the MapInfo item, so a
// reordering would show the geoset row for the wrong map.
const wchar_t* const kMapItems[] = {L"ProjectSet_Combox_Gaode", L"ProjectSet_Combox_Google",
                                    L"ProjectSet_Combox_MapInfo", L"ProjectSet_Combox_OpenStreetMap"};

// Controls whose text is the language text of a key: check boxes, buttons and labels.
const struct {
    const wchar_t* control;
    const wchar_t* key;
} kControlTexts[] = {
    {L"Project_CheckBox_GPS", L"ProjectSet_CheckBox_GPS"},
    {L"Project_CheckBox_OSD", L"Project_CheckBox_OSD"},
    {L"Project_CheckBox_MediaInfo", L"Project_CheckBox_MediaInfo"},
    {L"Project_Check_All", L"Cut_Label_All"},
    {L"Project_CheckBox_VideoScale", L"Project_CheckBox_VideoScale"},
    {L"Project_CheckBox_EnableLowPass", L"Project_CheckBox_EnableLowPass"},
    {L"Project_CheckBox_EnableNS", L"Project_CheckBox_EnableNS"},
    {L"Project_CheckBox_ShowGeo", L"Project_CheckBox_ShowGeo"},
    {L"Project_Enable_SkipFrame", L"Project_Enable_SkipFrame"},
    {L"Project_Btn_OK", L"Main_Btn_OK"},
    {L"Project_Btn_Cancel", L"Main_Btn_Cancel"},
    {L"Project_Label_SystemSet", L"ProjectSet_Label_SysTemSet"},
    {L"Project_Label_Lang", L"ProjectSet_Label_Language"},
    {L"Project_Label_SnapPath", L"Project_Label_SnapPath"},
    {L"Project_Label_SnapType", L"Project_Label_SnapType"},
    {L"Project_Label_Cut", L"ProjectSet_Label_Cut"},
    {L"Project_Label_Map", L"ProjectSet_Label_Map"},
    {L"Project_Label_VideoSetting", L"ProjectSet_Label_VideoDecoder"},
    {L"Project_Playchn_Label", L"Project_Playchn_Label"},
    {L"Project_Label_AudioFilter", L"Project_Label_AudioFilter"},
    {L"Project_Label_MapInfoGst", L"Project_Label_MapInfoGst"},
    {L"Project_Label_ProgressLength", L"Project_Label_ProgressLength"},
    {L"Project_Label_ProgressUnit", L"Project_Label_ProgressUnit"},
    {L"Project_VideoDecryptKey_Label", L"Project_VideoDecryptKey_Label"},
    {L"Project_VideoEvent_PlayTimeeLabel", L"Project_VideoEvent_PlayTimeeLabel"},
    {L"Project_VideoEvent_TimeBeforeLabel", L"Backup_Label_TimePointBefore"},
    {L"Project_VideoEvent_TimeAfterLabel", L"Backup_Label_TimePointAfter"},
};

void AddItem(CComboUI* combo, const std::wstring& text) {
    auto* item = new CListLabelElementUI;
    item->SetText(text);
    combo->Add(item);
}

// Gives an empty text for a missing control, so callers can read and compare without a test of
// their own.
std::wstring TextOf(const CControlUI* control) {
    return control ? control->GetText() : std::wstring();
}

}  // namespace

// The result is null both when the skin has no control of this name and when the control is of
// another type. Edit and Combo work the same way.
CCheckBoxUI* CZVMainSetDlg::CheckBox(const std::wstring& name) {
    return dynamic_cast<CCheckBoxUI*>(m_PaintManager.FindControl(name));
}

CEditUI* CZVMainSetDlg::Edit(const wchar_t* name) {
    return dynamic_cast<CEditUI*>(m_PaintManager.FindControl(name));
}

CComboUI* CZVMainSetDlg::Combo(const wchar_t* name) {
    return dynamic_cast<CComboUI*>(m_PaintManager.FindControl(name));
}

// A missing box counts as unchecked.
bool CZVMainSetDlg::Checked(CCheckBoxUI* box) const {
    return box && box->GetCheck();
}

void CZVMainSetDlg::SetCheck(CCheckBoxUI* box, bool check) {
    if (box) box->SetCheck(check, false);
}

// Has to run before anything else in the dialog uses the control members, which are null until
// then.
void CZVMainSetDlg::FindControls() {
    m_pLang = Combo(L"Project_Combox_Lang");
    m_pMap = Combo(L"Project_Combox_Map");
    m_pSnapType = Combo(L"Project_Combox_SnapType");
    m_pLowPass = Combo(L"Project_Combox_LowPass");
    m_pNSValue = Combo(L"Project_Combox_NSValue");
    m_pSnapPath = Edit(L"Project_Edit_SnapPath");
    m_pCutPath = Edit(L"Project_Edit_Cut");
    m_pGoogleKey = Edit(L"Project_Edit_GoogleKey");
    m_pGstFile = Edit(L"Project_Edit_MapInfoGst");
    m_pProgressLength = Edit(L"Project_Edit_ProgressLength");
    m_pEventBefore = Edit(L"Project_VideoEvent_TimeBeforeEdit");
    m_pEventAfter = Edit(L"Project_VideoEvent_TimeAfterEdit");
    m_pVideoKey = Edit(L"Project_Key_Edit");
    m_pGps = CheckBox(L"Project_CheckBox_GPS");
    m_pOsd = CheckBox(L"Project_CheckBox_OSD");
    m_pMediaInfo = CheckBox(L"Project_CheckBox_MediaInfo");
    // The skin names the boxes Project_Check_0 to Project_Check_15; the number is also the
    // channel's bit in nRecordChn.
    for (int i = 0; i < 16; ++i) m_pChannels[i] = CheckBox(L"Project_Check_" + std::to_wstring(i));
    m_pCheckAll = CheckBox(L"Project_Check_All");
    m_pVideoScale = CheckBox(L"Project_CheckBox_VideoScale");
    m_pEnableLowPass = CheckBox(L"Project_CheckBox_EnableLowPass");
    m_pEnableNS = CheckBox(L"Project_CheckBox_EnableNS");
    m_pShowGeo = CheckBox(L"Project_CheckBox_ShowGeo");
    m_pSpeedUnit = CheckBox(L"Project_Speed_Unit");
    m_pSkipFrame = CheckBox(L"Project_Enable_SkipFrame");
    m_pKeyRow = m_PaintManager.FindControl(L"googleKeyHorizon");
    m_pGstRow = m_PaintManager.FindControl(L"mapInfogstFile");
}

// Appends to the lists without emptying them, so it may run only once per window; a second run
// would double the items and break the link between index and value.
void CZVMainSetDlg::FillCombos() {
    if (m_pLang)
        for (const wchar_t* key : kLanguageItems) AddItem(m_pLang, GetLangString(key));
    if (m_pMap)
        for (const wchar_t* key : kMapItems) AddItem(m_pMap, GetLangString(key));
    // The index is stored in nSnapPicFormat: 0 for JPG, 1 for PNG, 2 for BMP.
    if (m_pSnapType)
        for (const wchar_t* text : {L"JPG", L"PNG", L"BMP"}) AddItem(m_pSnapType, text);
    if (m_pLowPass)
        for (int i = 0; i < kLowPassItems; ++i) AddItem(m_pLowPass, L"0." + std::to_wstring(i));
    // The loop writes "0." and the index, which gives "0.10" for the last item, index 10; its text
    // is replaced here.
    if (m_pLowPass) m_pLowPass->GetItemAt(kLowPassItems - 1)->SetText(L"1.0");
    if (m_pNSValue)
        for (const wchar_t* text : {L"0", L"1", L"2"}) AddItem(m_pNSValue, text);
}

// The order matters: the lists need the combo pointers, and ShowSettings can select an item only
// once the lists are filled.
void CZVMainSetDlg::InitWindow() {
    FindControls();
    FillCombos();
    ShowSettings();
    LoadUserVideoPassword();
    SetDialogText();
}

// Only reads g_SysTemInfo and fills the controls from it, so closing the dialog without OK needs
// no undo.
void CZVMainSetDlg::ShowSettings() {
    const SystemConfigInfo& info = g_SysTemInfo;
    if (m_pSnapPath) m_pSnapPath->SetText(info.strSnapPath);
    if (m_pCutPath) m_pCutPath->SetText(info.strSaveFilePath);
    if (m_pLang) m_pLang->SelectItem(info.nLanguage, false, false);
    if (m_pMap) m_pMap->SelectItem(info.nMapType, false, false);
    if (m_pSnapType) m_pSnapType->SelectItem(info.nSnapPicFormat, false, false);
    SetCheck(m_pGps, info.bConvertGPS);
    bool all = true;
    for (int i = 0; i < 16; ++i) {
        // Bit i of the mask is channel i: a mask of 5 ticks the boxes 0 and 2.
        SetCheck(m_pChannels[i], (info.nRecordChn >> i) & 1);
        // Only boxes that exist can clear the All state, so a skin with fewer than 16 channels can
        // still show All as ticked.
        if (m_pChannels[i] && !m_pChannels[i]->GetCheck()) all = false;
    }
    SetCheck(m_pCheckAll, all);
    SetCheck(m_pOsd, info.bAddOSD);
    SetCheck(m_pMediaInfo, info.bMediaInfo);
    SetCheck(m_pVideoScale, info.nVideoScale);
    SetCheck(m_pSpeedUnit, info.bSpeedMPH);
    SetCheck(m_pSkipFrame, info.bEnableSkipFrame);

    if (m_pLowPass) {
        // Item 8, which is 0.8, stays selected when the filter is off or when the stored value
        // matches no item.
        m_pLowPass->SelectItem(8, false, false);
        if (info.bLowPass) {
            SetCheck(m_pEnableLowPass, true);
            for (int i = 0; i < kLowPassItems; ++i) {
                // Floats are compared with a tolerance, since a stored 0.3 need not equal 3 /
                // 10.0f exactly. Items are 0.1 apart, so at most one can lie within 0.01: 0.3
                // selects item 3, while 0.35 selects none.
                if (std::fabs(i / 10.0f - info.fLowPassValue) < 0.01f) {
                    m_pLowPass->SelectItem(i, false, false);
                    break;
                }
            }
        } else {
            m_pLowPass->SetVisible(false);
        }
    }
    if (m_pNSValue) {
        m_pNSValue->SelectItem(0, false, false);
        if (info.bNSEnable) {
            SetCheck(m_pEnableNS, true);
            // A stored value outside 0 to 2 has no item, so item 0 stays selected.
            if (info.nNSValue >= 0 && info.nNSValue <= 2) m_pNSValue->SelectItem(info.nNSValue, false, false);
        }
        m_pNSValue->SetVisible(false);
    }
    UpdateMapKeyRow(info.nLanguage, info.nMapType, info.bShowGeo);
    UpdateMapInfoRow(info.nMapType);
    if (m_pProgressLength) m_pProgressLength->SetText(std::to_wstring(info.nProgressLength));
    if (m_pEventBefore) m_pEventBefore->SetText(std::to_wstring(info.nEventBeforeTime));
    if (m_pEventAfter) m_pEventAfter->SetText(std::to_wstring(info.nEventAfterTime));
}

void CZVMainSetDlg::SetDialogText() {
    for (const auto& entry : kControlTexts)
        if (CControlUI* control = m_PaintManager.FindControl(entry.control))
            control->SetText(GetLangString(entry.key));
}

// Shows or hides the key row for a language and map as ShowsMapKeyRow decides. When shown, the key
// box is filled from the stored settings and the geo box takes the given state; when hidden, both
// keep what they hold.
void CZVMainSetDlg::UpdateMapKeyRow(int language, int mapType, bool showGeo) {
    if (!m_pKeyRow) return;
    if (!ShowsMapKeyRow(language, mapType)) {
        m_pKeyRow->SetVisible(false);
        return;
    }
    m_pKeyRow->SetVisible(true);
    if (m_pGoogleKey) m_pGoogleKey->SetText(g_SysTemInfo.strGoogleKey);
    if (m_pShowGeo) {
        // Showing geo data needs a key, so the box is enabled only if there is one. The stored key
        // was just put into the edit, so this agrees with what the user sees; UpdateShowGeoEnabled
        // takes over as the user types.
        m_pShowGeo->SetEnabled(!g_SysTemInfo.strGoogleKey.empty());
        m_pShowGeo->SetCheck(showGeo, false);
    }
}

void CZVMainSetDlg::UpdateMapInfoRow(int mapType) {
    if (!m_pGstRow) return;
    m_pGstRow->SetVisible(mapType == 2);
    // With no stored geoset file the edit is left as it is, so a file picked earlier in this
    // dialog is not wiped.
    if (mapType == 2 && m_pGstFile && !g_SysTemInfo.strGstFile.empty())
        m_pGstFile->SetText(g_SysTemInfo.strGstFile);
}

// Goes by the text in the edit rather than the stored key, so a newly typed key enables the box
// before OK.
void CZVMainSetDlg::UpdateShowGeoEnabled() {
    if (m_pShowGeo) m_pShowGeo->SetEnabled(!TextOf(m_pGoogleKey).empty());
}

// Handles the list selections that change which rows show, and text changes; all other
// notifications go to the base class. Text changes are not told apart by sender, as the update
// only reads the key box again and does no harm for another edit.
void CZVMainSetDlg::Notify(TNotifyUI& msg) {
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    if (msg.sType == L"itemselect" && (name == L"Project_Combox_Lang" || name == L"Project_Combox_Map")) {
        OnMapSelection();
    } else if (msg.sType == L"textchanged") {
        UpdateShowGeoEnabled();
    } else {
        CDuiDlg::Notify(msg);
    }
}

// Uses the selections as they stand in the dialog, not yet applied, so the rows follow the choice
// at once. The current tick of the geo box is passed along so that the refresh keeps it.
void CZVMainSetDlg::OnMapSelection() {
    const int language = m_pLang ? m_pLang->GetCurSel() : g_SysTemInfo.nLanguage;
    const int map = m_pMap ? m_pMap->GetCurSel() : g_SysTemInfo.nMapType;
    UpdateMapKeyRow(language, map, Checked(m_pShowGeo));
    UpdateMapInfoRow(map);
}

void CZVMainSetDlg::OnClick(TNotifyUI& msg) {
    if (!msg.pSender) return;
    const CDuiString name = msg.pSender->GetName();
    if (name == L"Project_Btn_Snap") {
        BrowseFolder(m_pSnapPath);
    } else if (name == L"Project_Btn_Cut") {
        BrowseFolder(m_pCutPath);
    } else if (name == L"Project_Btn_Close" || name == L"Project_Btn_Cancel") {
        Close(2);
    } else if (name == L"Project_Btn_OK") {
        OnOk();
    } else if (name == L"Project_Check_All") {
        OnCheckAll();
    } else if (name == L"Project_Btn_FrameRate") {
        // Takes effect without OK: the flag is set and published before the page is told to
        // update, and Cancel does not take it back.
        g_SysTemInfo.bShowFrameRate = 1;
        zv::PublishSystemInfo();
        if (m_pMainFrame) m_pMainFrame->GetDrivingRecord().UpdatePlayWndTool(1);
    } else if (name == L"Project_CheckBox_EnableLowPass") {
        // The click comes before the box changes, so the state read here is the old one: a box
        // still unticked is about to be ticked, and the list is shown.
        if (m_pLowPass) m_pLowPass->SetVisible(!Checked(m_pEnableLowPass));
    } else if (name == L"Project_CheckBox_EnableNS") {
        if (m_pNSValue) m_pNSValue->SetVisible(false);
    } else if (name == L"Project_Btn_MapInfoFile") {
        BrowseGeoset();
    }
}

// The click comes before the All box changes: the channel boxes take the state it is about to get.
void CZVMainSetDlg::OnCheckAll() {
    const bool check = !Checked(m_pCheckAll);
    // Hidden channel boxes keep their state, and OK still reads them into the mask.
    for (CCheckBoxUI* box : m_pChannels)
        if (box && box->IsVisible()) box->SetCheck(check, false);
}

// Lets the user pick a folder for one of the two path edits, starting from the path it holds. The
// flag turns away a second click on a browse button while the picker is open.
void CZVMainSetDlg::BrowseFolder(CEditUI* edit) {
    if (m_bBrowsing || !edit) return;
    m_bBrowsing = true;
    const auto folder =
        zv::win::BrowseForFolder(nullptr, GetLangString(L"Main_Cut_FolderTip"), edit->GetText());
    m_bBrowsing = false;
    // No folder means the picker gave no result; the edit then keeps its old path.
    if (folder) edit->SetText(*folder);
}

// Only fills the edit; the file is taken into the settings by OK.
void CZVMainSetDlg::BrowseGeoset() {
    const auto file = zv::win::GetOpenFileName(m_hWnd, L"gst File (*.gst)|*.gst||", L".gst");
    if (file && m_pGstFile) m_pGstFile->SetText(*file);
}

// Tells the user the outcome either way. After a refusal the dialog stays open with the entries
// intact, so the user can correct the value.
void CZVMainSetDlg::OnOk() {
    std::wstring errorText;
    const bool applied = SetCongfigInfo(errorText);
    const std::wstring caption = GetLangString(L"Main_Msg_ClueOn");
    const std::wstring text = applied ? GetLangString(L"ProjectSet_Msg_Set") : errorText;
    ShowMessageDialog(this, text.c_str(), caption.c_str(), 0, 48);
    if (applied) Close(2);
}

// Runs in two stages: the progress length, the one value that can be refused, is parsed first, and
// only then is g_SysTemInfo written. A new check that can fail belongs before the first write, or
// a refusal would leave half of the settings applied.
bool CZVMainSetDlg::SetCongfigInfo(std::wstring& errorText) {
    // Without a main frame there is no page to update; the result is false and errorText is left
    // as it came.
    if (!m_pMainFrame) return false;
    int progressLength = g_SysTemInfo.nProgressLength;
    if (m_pProgressLength) {
        const std::optional<int> minutes = ParseProgressLength(m_pProgressLength->GetText());
        if (!minutes) {
            errorText = GetLangString(L"Project_Label_ProgressErrorTip");
            return false;
        }
        progressLength = *minutes;
    }

    SystemConfigInfo& info = g_SysTemInfo;
    CZVDrivingRecord& page = m_pMainFrame->GetDrivingRecord();
    // A negative index means that nothing is selected; the stored value then stays. The other
    // lists are read in the same way.
    if (m_pLang && m_pLang->GetCurSel() >= 0) info.nLanguage = m_pLang->GetCurSel();
    // Compared with the language in use, so the texts are reset only on a real switch. The index
    // is set first, because the frame's texts are looked up again in UpdateLanguageText.
    if (static_cast<unsigned>(info.nLanguage) != zv::GetLanguageIndex()) {
        zv::SetLanguageIndex(static_cast<unsigned>(info.nLanguage));
        m_pMainFrame->UpdateLanguageText();
    }
    // The stored flag is an integer, so it is turned into a bool before the comparison; the page
    // is told only when the state differs. The next two options follow the same pattern.
    if (m_pGps && Checked(m_pGps) != (info.bConvertGPS != 0)) {
        info.bConvertGPS = Checked(m_pGps);
        page.UpdateConvertGps(info.bConvertGPS);
    }
    if (m_pMediaInfo && Checked(m_pMediaInfo) != (info.bMediaInfo != 0)) {
        info.bMediaInfo = Checked(m_pMediaInfo);
        page.UpdateMediaInfoShow(info.bMediaInfo);
    }
    if (m_pVideoScale && Checked(m_pVideoScale) != (info.nVideoScale != 0)) {
        info.nVideoScale = Checked(m_pVideoScale);
        page.UpdateVideoScale(info.nVideoScale);
    }

    const int map = m_pMap && m_pMap->GetCurSel() >= 0 ? m_pMap->GetCurSel() : info.nMapType;
    const std::wstring key = TextOf(m_pGoogleKey);
    const std::wstring gst = TextOf(m_pGstFile);
    // Worked out before nMapType is overwritten below; a comparison after that would find no
    // change.
    const bool mapChanged = map != info.nMapType;
    if (mapChanged || key != info.strGoogleKey || gst != info.strGstFile) {
        info.nMapType = map;
        info.strGoogleKey = key;
        info.bShowGeo = Checked(m_pShowGeo);
        info.strGstFile = gst;
        // The new settings are stored before the page is called, since UpdateMapUserKey gets no
        // arguments. A changed key or geoset file alone skips the map type update.
        if (mapChanged) page.UpdateMapType(map);
        page.UpdateMapUserKey();
    }

    if (m_pSnapPath) info.strSnapPath = m_pSnapPath->GetText();
    if (m_pCutPath) info.strSaveFilePath = m_pCutPath->GetText();
    if (m_pSnapType && m_pSnapType->GetCurSel() >= 0) info.nSnapPicFormat = m_pSnapType->GetCurSel();
    // Rebuilds the mask from nothing, so a missing box clears its bit. Ticks on 0, 2 and 15 give 1
    // + 4 + 32768 = 32773.
    int channels = 0;
    for (int i = 0; i < 16; ++i)
        if (Checked(m_pChannels[i])) channels |= 1 << i;
    info.nRecordChn = channels;
    info.bAddOSD = Checked(m_pOsd);
    info.bLowPass = Checked(m_pEnableLowPass);
    // Turns the index back into the value: item 8 gives 0.8.
    if (m_pLowPass && m_pLowPass->GetCurSel() >= 0) info.fLowPassValue = m_pLowPass->GetCurSel() / 10.0f;
    info.bNSEnable = Checked(m_pEnableNS);
    if (m_pNSValue && m_pNSValue->GetCurSel() >= 0) info.nNSValue = m_pNSValue->GetCurSel();
    if (m_pSpeedUnit) info.bSpeedMPH = Checked(m_pSpeedUnit);
    info.nProgressLength = progressLength;
    if (m_pSkipFrame) info.bEnableSkipFrame = Checked(m_pSkipFrame);
    SaveUserVideoPassword();
    if (m_pEventBefore) info.nEventBeforeTime = WStringToInt(m_pEventBefore->GetText());
    if (m_pEventAfter) info.nEventAfterTime = WStringToInt(m_pEventAfter->GetText());
    // Published once all fields are written, so that no half-changed settings go out.
    zv::PublishSystemInfo();
    zv::search::SetRecordChannelMask(static_cast<uint32_t>(info.nRecordChn));
    // The search takes unsigned seconds, so negative entries are raised to 0 first; a plain cast
    // would turn -5 into 4294967291.
    zv::search::SetEventWindowSeconds(static_cast<uint32_t>(std::max(0, info.nEventBeforeTime)),
                                      static_cast<uint32_t>(std::max(0, info.nEventAfterTime)));
    SaveSystemConfig();
    return true;
}

// An empty box clears the password; any other text is set as the password and also written to the
// local file in narrow form.
bool CZVMainSetDlg::SaveUserVideoPassword() {
    InitOpenSsl();
    std::wstring password = TextOf(m_pVideoKey);
    if (password.empty()) {
        ClearVideoPassword();
        return true;
    }
    SetVideoPassword(password);
    std::string narrow = WStringToString(password);
    SaveUserVideoPasswordToLocalFile(narrow);
    // Both local copies are cleared once they have been used, so the password does not linger in
    // them after the return.
    ClearSecret(narrow);
    ClearSecret(password);
    return true;
}

// With no saved password the box is left alone. The local copy is cleared whether or not the box
// exists.
void CZVMainSetDlg::LoadUserVideoPassword() {
    std::string password = ReadLocalSavedPassword();
    if (m_pVideoKey && !password.empty()) m_pVideoKey->SetText(StringToWString(password));
    ClearSecret(password);
}
