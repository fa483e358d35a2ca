#pragma once
// Controls the operator types into: a one-line edit (also for passwords) and a date-time picker.

#include <memory>

#include "platform/skin/label.h"

// A control whose content is an input widget of the toolkit, kept at the control's place and state.
class CInputHostUI : public CLabelUI {
public:
    void SetPos(RECT rc) override;
    void SetEnabled(bool enabled = true) override;
    // What is typed scrolls inside the input; it asks no room of its row.
    int TextWidth() const override { return 0; }

protected:
    virtual void ApplyToInput() = 0;
    void PaintText(zv::skin::detail::Painter&) override {}
};

// Notifies "textchanged" on every edit and "return" on the Enter key.
class CEditUI : public CInputHostUI {
public:
    CEditUI();
    ~CEditUI() override;
    const wchar_t* GetClass() const override { return L"EditUI"; }
    CControlUI* GetInterface(const std::wstring& name) override;
    void SetText(const CDuiString& text) override;
    // The input shows its whole text at the control's font, beside its line's margins and cursor.
    bool TextFits() const override;
    void SetPasswordMode(bool password);
    bool IsPasswordMode() const { return password_; }
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return readOnly_; }
    // 0: no limit.
    void SetMaxChar(int count);
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;

protected:
    void OnWidgetCreated() override;
    void ApplyToInput() override;

private:
    struct Editor;

    std::unique_ptr<Editor> editor_;
    bool password_ = false;
    bool readOnly_ = false;
    int maxChar_ = 0;
};

// Notifies "valuechanged" when the operator changes the date or time.
class CDateTimeUI : public CInputHostUI {
public:
    CDateTimeUI();
    ~CDateTimeUI() override;
    const wchar_t* GetClass() const override { return L"DateTimeUI"; }
    CControlUI* GetInterface(const std::wstring& name) override;
    SkinDateTime GetTime() const { return time_; }
    void SetTime(const SkinDateTime& time);
    // Date only, or date with the time of day ("yyyy-MM-dd HH:mm:ss"); style is kept for callers
    // that pass one and picks nothing else.
    void SetFormat(int style, bool withTime);
    CDuiString GetText() const override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;

protected:
    void OnWidgetCreated() override;
    void ApplyToInput() override;

private:
    struct Picker;

    std::unique_ptr<Picker> picker_;
    SkinDateTime time_;
    bool withTime_ = false;
};
