#pragma once
// Text controls and the clickable ones: label, multi-line text, button, option and check box.

#include "platform/skin/paint_manager.h"

class CLabelUI : public CControlUI {
public:
    CLabelUI();
    const wchar_t* GetClass() const override { return L"LabelUI"; }
    CControlUI* GetInterface(const std::wstring& name) override;
    // A single line of text fits its room, at the font's size or one size smaller (uncut, as the painter
    // measures it, when the label elides); a text that wraps, or none, always fits.
    virtual bool TextFits() const;
    int TextWidth() const override;
    // A text that no longer fits its room, or a control grown for its earlier text, lays its row out again.
    void SetText(const CDuiString& text) override;

protected:
    void PaintText(zv::skin::detail::Painter& painter) override;
    // Where the text goes: the control less its text padding.
    virtual RECT TextRect() const;

private:
    // The text's advance at the fitted font, as last measured, and what it was measured with: rows lay
    // their labels out each time they come into view, and measuring a text is what such a layout costs.
    struct MeasuredText {
        CDuiString text;
        int fontIndex = -1;
        bool withManager = false;
        CPaintManagerUI::FontInfo font;
        int advance = -1;
    };
    mutable MeasuredText measured_;
};

class CTextUI : public CLabelUI {
public:
    CTextUI();
    const wchar_t* GetClass() const override { return L"TextUI"; }
    CControlUI* GetInterface(const std::wstring& name) override;
};

class CButtonUI : public CLabelUI {
public:
    CButtonUI();
    const wchar_t* GetClass() const override { return L"ButtonUI"; }
    CControlUI* GetInterface(const std::wstring& name) override;
    void DoEvent(TEventUI& event) override;
    // Notifies "click".
    bool Activate() override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void SetNormalImage(const CDuiString& image);
    void SetHotImage(const CDuiString& image);
    void SetPushedImage(const CDuiString& image);
    void SetDisabledImage(const CDuiString& image);
    void SetHotTextColor(DWORD color) { hotTextColor_ = color; }

protected:
    void PaintStatusImage(zv::skin::detail::Painter& painter) override;
    void PaintText(zv::skin::detail::Painter& painter) override;

    CDuiString normalImage_;
    CDuiString hotImage_;
    CDuiString pushedImage_;
    CDuiString disabledImage_;
    DWORD hotTextColor_ = 0;
    DWORD pushedTextColor_ = 0;
    DWORD hotBkColor_ = 0;
};

// A button that keeps a selected state; options of one group exclude each other.
class COptionUI : public CButtonUI {
public:
    const wchar_t* GetClass() const override { return L"OptionUI"; }
    CControlUI* GetInterface(const std::wstring& name) override;
    // Notifies "click" first, then changes the state (which notifies "selectchanged").
    bool Activate() override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    bool IsSelected() const { return selected_; }
    virtual void Selected(bool selected, bool notify = true);
    const CDuiString& GetGroup() const { return group_; }
    void SetGroup(const CDuiString& group) { group_ = group; }
    void SetSelectedImage(const CDuiString& image);
    void SetSelectedTextColor(DWORD color);

protected:
    void PaintStatusImage(zv::skin::detail::Painter& painter) override;
    void PaintText(zv::skin::detail::Painter& painter) override;

    bool selected_ = false;
    CDuiString group_;
    CDuiString selectedImage_;
    CDuiString selectedHotImage_;
    DWORD selectedTextColor_ = 0;
    DWORD selectedBkColor_ = 0;
};

// Without skin images it draws a plain box left of its text.
class CCheckBoxUI : public COptionUI {
public:
    CCheckBoxUI();
    const wchar_t* GetClass() const override { return L"CheckBoxUI"; }
    CControlUI* GetInterface(const std::wstring& name) override;
    bool GetCheck() const { return IsSelected(); }
    void SetCheck(bool check, bool notify = true) { Selected(check, notify); }

protected:
    void PaintStatusImage(zv::skin::detail::Painter& painter) override;
    RECT TextRect() const override;
};
