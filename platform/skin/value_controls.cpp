/*
 * Shows a number as a bar or a draggable thumb, and separately draws raw pixels. The progress bar
 * and the slider share min_, max_ and value_, and changes of the value go through SetValue, which
 * clamps it and asks for a repaint. Painting turns the value into a share of the control's
 * rectangle; the slider also goes the other way, from mouse position to value. The image control
 * has no part in this and keeps its own copy of the pixels.
 */
#include "platform/skin/value_controls.h"

#include <algorithm>

#include "platform/skin/paint_manager.h"
#include "platform/skin/skin_widget.h"

using zv::skin::ParseColor;
using zv::skin::ParseInt;
using zv::skin::ParseSize;
using zv::skin::detail::Painter;

CProgressUI::CProgressUI() {
    textStyle_ = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
}

CControlUI* CProgressUI::GetInterface(const std::wstring& name) {
    return name == L"Progress" ? this : CLabelUI::GetInterface(name);
}

void CProgressUI::SetMinValue(int value) {
    ExpectUiThread();
    min_ = value;
    // Sets the current value again so that it is clamped to the new range; as SetValue is virtual,
    // an override sees this too.
    SetValue(value_);
}

void CProgressUI::SetMaxValue(int value) {
    ExpectUiThread();
    max_ = value;
    SetValue(value_);
}

void CProgressUI::SetValue(int value) {
    ExpectUiThread();
    // An empty or reversed range pins the value to min_. Clamping loses the original number: 150
    // set while max_ is 100 is stored as 100, and raising max_ to 200 later does not bring it
    // back.
    value_ = max_ > min_ ? std::clamp(value, min_, max_) : min_;
    Invalidate();
}

void CProgressUI::SetForeImage(const CDuiString& image) {
    foreImage_ = image;
    Invalidate();
}

void CProgressUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"min") {
        SetMinValue(ParseInt(value));
    } else if (name == L"max") {
        SetMaxValue(ParseInt(value));
    } else if (name == L"value") {
        // Clamped by the range in force at this moment, so min and max need to be applied before a
        // value that lies outside the default 0 to 100.
        SetValue(ParseInt(value));
    } else if (name == L"hor") {
        horizontal_ = zv::skin::ParseBool(value);
    } else if (name == L"foreimage") {
        SetForeImage(value);
    } else if (name == L"forecolor") {
        foreColor_ = ParseColor(value);
    } else {
        CLabelUI::SetAttribute(name, value);
    }
}

// A horizontal bar fills from the left, a vertical one from the bottom up. With a range of 0 to
// 200, a value of 50 and a width of 300, the share is 0.25 and 75 pixels are filled. An empty
// range gives a rectangle without area, which also avoids dividing by zero.
RECT CProgressUI::FilledRect() const {
    RECT rc = rcItem_;
    if (max_ <= min_) return RECT{rc.left, rc.top, rc.left, rc.top};
    double part = static_cast<double>(value_ - min_) / (max_ - min_);
    if (horizontal_) {
        rc.right = rc.left + static_cast<int>((rc.right - rc.left) * part);
    } else {
        rc.top = rc.bottom - static_cast<int>((rc.bottom - rc.top) * part);
    }
    return rc;
}

void CProgressUI::PaintStatusImage(Painter& painter) {
    RECT filled = FilledRect();
    if (filled.right <= filled.left || filled.bottom <= filled.top) return;
    // The image is laid out over the whole control and clipped to the filled part, so a growing
    // value uncovers more of it instead of stretching it. The restore ends the clip; without it
    // the slider's thumb, painted next, would be cut off too.
    painter.Raw().save();
    painter.Raw().setClipRect(painter.ToLocal(filled));
    if (foreImage_.empty()) {
        painter.FillRect(filled, foreColor_);
    } else {
        PaintImage(painter, foreImage_, rcItem_);
    }
    painter.Raw().restore();
}

CControlUI* CSliderUI::GetInterface(const std::wstring& name) {
    return name == L"Slider" ? this : CProgressUI::GetInterface(name);
}

// Takes the point as the centre of the thumb. In a control 110 wide with a thumb of 10, the thumb
// can travel 100; a point 55 from the left has offset 50, which is value 50 in a range of 0 to
// 100. Points beyond the ends give values outside the range, which SetValue clamps.
int CSliderUI::ValueAt(POINT point) const {
    if (horizontal_) {
        // At least 1, so a control no larger than its thumb does not divide by zero.
        int span = std::max(1, GetWidth() - thumbSize_.cx);
        int offset = point.x - rcItem_.left - thumbSize_.cx / 2;
        // Multiplied as long long, since a wide range times the offset could overflow an int.
        return min_ + static_cast<int>(static_cast<long long>(max_ - min_) * offset / span);
    }
    int span = std::max(1, GetHeight() - thumbSize_.cy);
    // Measured from the bottom edge, so that moving up raises the value.
    int offset = rcItem_.bottom - point.y - thumbSize_.cy / 2;
    return min_ + static_cast<int>(static_cast<long long>(max_ - min_) * offset / span);
}

// The reverse of ValueAt: value 50 of 0 to 100 in a width of 110 puts a thumb of 10 at 50 to 60,
// centred on 55. An empty range leaves it at the low end.
RECT CSliderUI::ThumbRect() const {
    double part = max_ > min_ ? static_cast<double>(value_ - min_) / (max_ - min_) : 0.0;
    if (horizontal_) {
        int left = rcItem_.left + static_cast<int>((GetWidth() - thumbSize_.cx) * part);
        int top = (rcItem_.top + rcItem_.bottom - thumbSize_.cy) / 2;
        return RECT{left, top, left + thumbSize_.cx, top + thumbSize_.cy};
    }
    int top = rcItem_.bottom - thumbSize_.cy - static_cast<int>((GetHeight() - thumbSize_.cy) * part);
    int left = (rcItem_.left + rcItem_.right - thumbSize_.cx) / 2;
    return RECT{left, top, left + thumbSize_.cx, top + thumbSize_.cy};
}

void CSliderUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
        // The second press of a quick pair arrives as a double click and has to start a drag as
        // well.
        case UIEVENT_DBLCLICK:
            if (!IsEnabled()) return;
            dragging_ = true;
            // The value is set before the notification, so a handler that asks for it reads the
            // new one.
            SetValue(ValueAt(event.ptMouse));
            if (manager_) manager_->SendNotify(this, L"movevaluechanged");
            return;
        case UIEVENT_MOUSEMOVE:
            // Without a drag the move goes on to the base class; during one it is used up here.
            if (!dragging_) break;
            SetValue(ValueAt(event.ptMouse));
            if (manager_) manager_->SendNotify(this, L"movevaluechanged");
            return;
        case UIEVENT_BUTTONUP:
            // A release that ends no drag is dropped, so "valuechanged" comes once per press and
            // release.
            if (!dragging_) return;
            dragging_ = false;
            SetValue(ValueAt(event.ptMouse));
            if (manager_) manager_->SendNotify(this, L"valuechanged");
            return;
        default:
            break;
    }
    CProgressUI::DoEvent(event);
}

void CSliderUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"thumbsize") {
        thumbSize_ = ParseSize(value);
    } else if (name == L"thumbimage") {
        thumbImage_ = value;
    } else if (name == L"thumbhotimage") {
        thumbHotImage_ = value;
    } else {
        CProgressUI::SetAttribute(name, value);
    }
}

void CSliderUI::PaintStatusImage(Painter& painter) {
    CProgressUI::PaintStatusImage(painter);
    RECT thumb = ThumbRect();
    const CDuiString& image = hot_ && !thumbHotImage_.empty() ? thumbHotImage_ : thumbImage_;
    // A plain rectangle stands in when there is no image or it cannot be drawn, so a thumb is
    // painted either way.
    if (image.empty() || !painter.DrawImage(image, thumb)) painter.FillRect(thumb, 0xFFFFFFFF);
}

CControlUI* CImageUI::GetInterface(const std::wstring& name) {
    return name == L"Image" ? this : CControlUI::GetInterface(name);
}

void CImageUI::SetImagePixels(const unsigned char* rgba, int width, int height) {
    if (!rgba || width <= 0 || height <= 0) {
        ClearImage();
        return;
    }
    ExpectUiThread();
    // Copies width * height * 4 bytes, so the caller must supply that many and may free them
    // afterwards; 20 by 10 pixels take 800 bytes. The casts make the product size_t instead of
    // int.
    pixels_.assign(rgba, rgba + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    width_ = width;
    height_ = height;
    Invalidate();
}

void CImageUI::ClearImage() {
    ExpectUiThread();
    pixels_.clear();
    // HasImage goes by the sizes, so zeroing them is what stops the painting.
    width_ = height_ = 0;
    Invalidate();
}

void CImageUI::PaintStatusImage(Painter& painter) {
    if (HasImage()) painter.DrawPixels(rcItem_, pixels_.data(), width_, height_);
}
