#pragma once
// The skin's "MyImage" control: a picture the page hands it, shown at the control's top-left at its own size
// (the control takes the picture's size); without a picture it draws nothing.

#include "platform/skin/value_controls.h"

class CMyImageUI : public CImageUI {
public:
    // RGBA rows of width x height; null or an empty size: nothing is shown.
    void SetBitmap(const unsigned char* rgba, int width, int height);
};
