#pragma once
// Controls that show a value in a range: progress bar and slider; and the image control.

#include <vector>

#include "platform/skin/label.h"

class CProgressUI : public CLabelUI {
public:
    CProgressUI();
    const wchar_t* GetClass() const override { return L"ProgressUI"; }
    CControlUI* GetInterface(const std::wstring& name) override;
    int GetMinValue() const { return min_; }
    void SetMinValue(int value);
    int GetMaxValue() const { return max_; }
    void SetMaxValue(int value);
    int GetValue() const { return value_; }
    // Clamped to the range.
    virtual void SetValue(int value);
    bool IsHorizontal() const { return horizontal_; }
    void SetForeImage(const CDuiString& image);
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;

protected:
    void PaintStatusImage(zv::skin::detail::Painter& painter) override;
    // The filled part of the bar for the current value.
    RECT FilledRect() const;

    int min_ = 0;
    int max_ = 100;
    int value_ = 0;
    bool horizontal_ = true;
    CDuiString foreImage_;
    DWORD foreColor_ = 0xFF1E90FF;
};

// A progress bar with a thumb the operator drags: "movevaluechanged" while dragging,
// "valuechanged" when the thumb is released or the bar clicked.
class CSliderUI : public CProgressUI {
public:
    const wchar_t* GetClass() const override { return L"SliderUI"; }
    CControlUI* GetInterface(const std::wstring& name) override;
    void DoEvent(TEventUI& event) override;
    void SetThumbSize(SIZE size) { thumbSize_ = size; }
    void SetThumbImage(const CDuiString& image) { thumbImage_ = image; }
    bool IsDragging() const { return dragging_; }
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;

protected:
    void PaintStatusImage(zv::skin::detail::Painter& painter) override;

private:
    int ValueAt(POINT point) const;
    RECT ThumbRect() const;

    SIZE thumbSize_{10, 10};
    CDuiString thumbImage_;
    CDuiString thumbHotImage_;
    bool dragging_ = false;
};

// Shows an image file, or pixels the program hands over (RGBA, drawn at their own size from
// the control's top-left corner).
class CImageUI : public CControlUI {
public:
    const wchar_t* GetClass() const override { return L"ImageUI"; }
    CControlUI* GetInterface(const std::wstring& name) override;
    void SetImagePixels(const unsigned char* rgba, int width, int height);
    void ClearImage();
    bool HasImage() const { return width_ > 0 && height_ > 0; }

protected:
    void PaintStatusImage(zv::skin::detail::Painter& painter) override;

private:
    std::vector<unsigned char> pixels_;
    int width_ = 0;
    int height_ = 0;
};
