/*
 * Sets a player up and binds it on construction, sends access units through the decode export and
 * releases the player on destruction. Nothing is checked here: tests read setup and bind, both 0
 * on success.
 */
#pragma once
// A live player set up through the exports and bound to a real X11 child window.
#include <memory>

#include "zvgpu/include/zvgpu.h"
#include "zvgpu/src/zv_play.h"
#include "zvgpu/tests/video_fixture.h"
#include "zvgpu/tests/x11_test_window.h"

namespace zvgpu::test {

struct PushResult {
    int result = 0;
    // A size still at -1 after a push means the export did not write it.
    int32_t frameBytes = -1;
    int32_t width = -1;
    int32_t height = -1;
};

class BoundPlayer {
public:
    BoundPlayer(int width, int height, int videoType, int windowWidth = 640, int windowHeight = 360,
                int windowX = 0, int windowY = 0)
        : window(windowWidth, windowHeight, windowX, windowY) {
        const VideoDecodeParam param{width, height, videoType, 25, 0};
        setup = DIRADERU_InitVideoDecoder(&slot, &param, 1);
        bind = DIRADERU_SetShowWnd(&slot, window.handle(), 0);
    }
    ~BoundPlayer() { DIRADERU_Uninitgpu(&slot); }

    PushResult Push(const AccessUnit& unit, bool show = true) {
        PushResult r;
        r.result = DIRADERU_DecodeFrame(&slot, unit.data.data(), static_cast<uint32_t>(unit.data.size()),
                                        unit.key ? 3 : 0, nullptr, &r.frameBytes, &r.width, &r.height, show);
        return r;
    }
    CZVPlay* player() const { return static_cast<CZVPlay*>(slot); }
    std::string PictureMd5() const { return Md5Hex(player()->LastPicture().data); }

    // Declared first, so it exists before the slot is bound and is destroyed only after the
    // destructor body has released the player.
    X11TestWindow window;
    void* slot = nullptr;
    int setup = -1;
    int bind = -1;
};

}  // namespace zvgpu::test
