/*
 * Gives a vertical scroll bar its pictures by walking a fixed table that names one image for each
 * pairing of button or thumb with a state.
 */
#include "player/base/ui/skin_scroll_bar.h"

namespace {

struct ScrollBarImage {
    CScrollBarUI::Part part;
    CScrollBarUI::State state;
    const wchar_t* image;
};
// The tiles lie below each other in steps of 16 pixels: Button1 at y 0 and pushed at 16, Button2
// at 32 and pushed at 48, the thumb at 64. Hot and disabled buttons reuse the normal tile, and the
// thumb looks the same in its four states. Its 2-pixel corners keep their size while the middle
// stretches with the thumb's length.
constexpr ScrollBarImage kScrollBarImages[] = {
    {CScrollBarUI::Button1, CScrollBarUI::Normal, L"file='scroll.png' source='0,0,16,16'"},
    {CScrollBarUI::Button1, CScrollBarUI::Hot, L"file='scroll.png' source='0,0,16,16' mask='#FFFF00FF'"},
    {CScrollBarUI::Button1, CScrollBarUI::Pushed, L"file='scroll.png' source='0,16,16,32' mask='#FFFF00FF'"},
    {CScrollBarUI::Button1, CScrollBarUI::Disabled, L"file='scroll.png' source='0,0,16,16' mask='#FFFF00FF'"},
    {CScrollBarUI::Button2, CScrollBarUI::Normal, L"file='scroll.png' source='0,32,16,48' mask='#FFFF00FF'"},
    {CScrollBarUI::Button2, CScrollBarUI::Hot, L"file='scroll.png' source='0,32,16,48' mask='#FFFF00FF'"},
    {CScrollBarUI::Button2, CScrollBarUI::Pushed, L"file='scroll.png' source='0,48,16,64' mask='#FFFF00FF'"},
    {CScrollBarUI::Button2, CScrollBarUI::Disabled,
     L"file='scroll.png' source='0,32,16,48' mask='#FFFF00FF'"},
    {CScrollBarUI::Thumb, CScrollBarUI::Normal,
     L"file='scroll.png' source='0,64,16,80' corner='2,2,2,2' mask='#FFFF00FF'"},
    {CScrollBarUI::Thumb, CScrollBarUI::Hot,
     L"file='scroll.png' source='0,64,16,80' corner='2,2,2,2' mask='#FFFF00FF'"},
    {CScrollBarUI::Thumb, CScrollBarUI::Pushed,
     L"file='scroll.png' source='0,64,16,80' corner='2,2,2,2' mask='#FFFF00FF'"},
    {CScrollBarUI::Thumb, CScrollBarUI::Disabled,
     L"file='scroll.png' source='0,64,16,80' corner='2,2,2,2' mask='#FFFF00FF'"},
};

}  // namespace

void SkinVerticalScrollBar(CScrollBarUI* bar) {
    if (!bar) return;
    // The image strings are literals, so they stay valid for as long as the bar exists.
    for (const ScrollBarImage& image : kScrollBarImages) bar->SetImage(image.part, image.state, image.image);
}
