/*
 * Sizes the control to its picture; without one, the size stays.
 */
#include "player/pages/ui/my_image.h"

void CMyImageUI::SetBitmap(const unsigned char* rgba, int width, int height) {
    SetImagePixels(rgba, width, height);
    if (!HasImage()) return;
    SetFixedWidth(width);
    SetFixedHeight(height);
}
