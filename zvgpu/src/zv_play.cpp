/*
 * Runs the decode-and-draw path for pushed frames and holds the parts that media playback shares
 * with it. DecodeOneFrame checks the decoder, rebuilds it on a key frame where needed, and passes
 * each decoded picture through ZVPLAY_ShowVideoFrame to ShowVideoFrameToWindow, which stores it
 * before drawing. ShowLastFrame and the snapshot call work from that stored picture. Set-up comes
 * before binding a window, because BindWindow opens the decoder. m_videoLock is recursive since
 * these methods call one another while holding it.
 */
#include "zvgpu/src/zv_play.h"

#include <algorithm>
#include <climits>

#include "zvgpu/common/engine_init_lock.h"
#include "zvgpu/src/library_init.h"
#include "zvgpu/src/resolution_by_sps.h"
#include "zvgpu/src/wide_path.h"

namespace zvgpu {

CZVPlay::CZVPlay() {
    InitVideoLibrariesOnce();
}

CZVPlay::~CZVPlay() {
    // The first two calls destroy the render objects only on their owning thread; the last one
    // does so on whichever thread ends the player.
    VIDEOPLAY_UninitVideoParam();
    Cleanup();
    m_presenter.DestroyRenderObjects();
}

int CZVPlay::ZVPLAY_InitVideoParam(const VideoDecodeParam& param, int /*bConfigAcc*/) {
    // Clears an earlier -2, which would otherwise keep ZVPLAY_DecoderContextValid at 0 after a new
    // set-up.
    m_lastResult = 0;
    return m_videoDecoder.Setup(param);
}

int CZVPlay::SetShowWnd(void* window, int windowNumber) {
    return BindWindow(window, windowNumber, false);
}

int CZVPlay::BindWindow(void* window, int windowNumber, bool mediaInput) {
    std::lock_guard<std::recursive_mutex> videoLock(m_videoLock);
    if (!window) {
        m_hostWindow = nullptr;
        return -1;
    }
    std::lock_guard<std::recursive_mutex> initLock(EngineInitLock());
    m_windowNumber = windowNumber;
    // Stored before the checks that can fail, so that a later Rebuild can bind the same window
    // again.
    m_hostWindow = window;
    if (!m_videoDecoder.HasDecoder()) return -1;
    if (!m_presenter.Bind(window)) return -1;
    return mediaInput ? m_videoDecoder.OpenStream() : m_videoDecoder.Open();
}

int CZVPlay::ZVPLAY_DecoderContextValid() const {
    return m_videoDecoder.Ready() && m_lastResult != -2 ? 1 : 0;
}

// Sets the decoder up again with its own parameters and the remembered window. They are read after
// Cleanup, so releasing the decoder must leave size, codec and rate in place. Failures are not
// returned: callers test ZVPLAY_DecoderContextValid afterwards.
void CZVPlay::Rebuild() {
    Cleanup();
    const VideoDecodeParam param{m_videoDecoder.Width(), m_videoDecoder.Height(), m_videoDecoder.VideoType(),
                                 m_videoDecoder.FrameRate(), 0};
    ZVPLAY_InitVideoParam(param, 1);
    SetShowWnd(m_hostWindow, 0);
}

int CZVPlay::DecodeOneFrame(const uint8_t* data, uint32_t size, int bKey, int32_t* frameBytes, int32_t* width,
                            int32_t* height, bool show) {
    std::lock_guard<std::recursive_mutex> lock(m_videoLock);
    if (!ZVPLAY_DecoderContextValid()) {
        // Only a key frame can start a fresh decoder, so other frames are turned away until one
        // arrives.
        if (!bKey) return -2;
        Rebuild();
        if (!ZVPLAY_DecoderContextValid()) return -2;
    }
    const int length = static_cast<int>(std::min<uint32_t>(size, INT32_MAX));
    if (bKey && data && length > 0) {
        uint16_t w = 0;
        uint16_t h = 0;
        if (ZVPLAY_GetResolutionBySPS(m_videoDecoder.VideoType(), data, length, &w, &h) &&
            (w != m_videoDecoder.Width() || h != m_videoDecoder.Height())) {
            // The new size must be set first, because Rebuild reads it back from the decoder. The
            // same key frame is then decoded below by the rebuilt decoder.
            m_videoDecoder.SetSize(w, h);
            Rebuild();
            if (!ZVPLAY_DecoderContextValid()) return -2;
        }
    }
    const FrameOutputs outputs{frameBytes, width, height};
    // Draining presents every picture the decoder still holds, whatever the caller asked.
    const bool present = show || !data;
    // The callback runs once per finished picture. When the access unit completes none,
    // m_lastResult keeps the outcome of an earlier one, and that is returned.
    m_videoDecoder.Decode(data, length, [&](AVFrame* picture) {
        m_lastResult = present ? ZVPLAY_ShowVideoFrame(picture, outputs) : 0;
    });
    return m_lastResult;
}

int CZVPlay::ZVPLAY_ShowVideoFrame(AVFrame* frame, const FrameOutputs& outputs) {
    if (!frame) return -2;
    // Size of a 4:2:0 picture: 1920 x 1080 gives 3,110,400 bytes. The outputs are filled before
    // drawing, so they hold even when drawing fails.
    if (outputs.frameBytes) *outputs.frameBytes = frame->width * frame->height * 3 / 2;
    if (outputs.width) *outputs.width = frame->width;
    if (outputs.height) *outputs.height = frame->height;
    return ShowVideoFrameToWindow(frame);
}

int CZVPlay::ShowVideoFrameToWindow(AVFrame* frame) {
    const bool fromHardware = m_videoDecoder.IsHardwarePicture(frame);
    const AVFrame* picture = m_videoDecoder.SystemMemoryPicture(frame);
    if (!picture) return -1;
    // The picture buffer exists only where pictures are drawn.
    if (!m_presenter.Bound() || m_pictures.Store(*picture) < 0) return -1;
    if (m_presenter.SDLRender_YUV(*m_pictures.LastFrame(), m_displayScale)) return 0;
    // A failed draw counts as an error only for pictures decoded in software.
    return fromHardware ? 0 : -1;
}

int CZVPlay::ShowLastFrame() {
    std::lock_guard<std::recursive_mutex> lock(m_videoLock);
    if (!ZVPLAY_DecoderContextValid()) return -2;
    // A renderer bound to the thread that made it (OpenGL) is not drawn from another: what changed stays
    // for that thread's next call.
    if (!m_presenter.DrawableByCallingThread()) return 0;
    // Taken only after the thread check, so a thread that can't draw does not use up the request
    // meant for the one that can.
    const bool asked = m_scaleSet.exchange(false);
    if (const AVFrame* last = m_pictures.LastFrame())
        m_presenter.RedrawWhenChanged(*last, m_displayScale, asked);
    return 0;
}

int CZVPlay::SetOSDText(const char* text, int length) {
    std::lock_guard<std::recursive_mutex> lock(m_videoLock);
    m_presenter.SetOsdText(text, length);
    return 0;
}

int CZVPlay::ZVPLAY_SavePictureFile(const wchar_t* path, int pictureType) {
    if (!path) return -1;
    // Path conversion and folder creation need no player state, so they run before the lock and
    // don't hold up decoding.
    const std::string file = WidePathToUtf8(path);
    CreatePathFolders(file);
    std::lock_guard<std::recursive_mutex> lock(m_videoLock);
    return m_pictures.SavePictureFile(file, pictureType);
}

void CZVPlay::Cleanup() {
    std::lock_guard<std::recursive_mutex> lock(m_videoLock);
    m_videoDecoder.Release();
    m_lastResult = 0;
    m_pictures.Clear();
    // SDL's render objects belong to the thread that made them; another thread leaves them to their owner,
    // which releases them at its next rebuild or at the player's end.
    if (m_presenter.OwnedByCallingThread()) m_presenter.DestroyRenderObjects();
    m_presenter.ClearOsdText();
}

PlanarPicture CZVPlay::LastPicture() {
    std::lock_guard<std::recursive_mutex> lock(m_videoLock);
    return m_pictures.LastPicture();
}

uint32_t CZVPlay::WindowId() {
    std::lock_guard<std::recursive_mutex> lock(m_videoLock);
    return m_presenter.WindowId();
}

std::string CZVPlay::RendererName() {
    std::lock_guard<std::recursive_mutex> lock(m_videoLock);
    return m_presenter.RendererName();
}

std::string CZVPlay::OsdText() {
    std::lock_guard<std::recursive_mutex> lock(m_videoLock);
    return m_presenter.OsdText();
}

}  // namespace zvgpu
