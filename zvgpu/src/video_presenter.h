#pragma once
// The picture output of one player: an SDL window made on the host's native window, its renderer and a
// streaming YV12 texture. Pictures (planar YUV 4:2:0) are letterboxed or stretched into the window; into a
// window smaller than the picture, the decoded picture is scaled down in one pass and only the window-sized
// picture is uploaded. The overlay text is drawn over every picture, a redrawn one included. Where pictures
// are drawn in software, SDL's software renderer draws into the pixels of the player's own display
// connection (window_pixel_output.h), which puts them onto the window: the players' presents do not queue
// on SDL's one connection. The render objects belong to the thread that bound the window: only that thread
// destroys them, and draws with them unless they draw into those own pixels. Not locked: its owner
// serialises the calls.
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "zvgpu/src/osd_drawer.h"
#include "zvgpu/src/picture_store.h"
#include "zvgpu/src/window_pixel_output.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SwsContext;

namespace zvgpu {

class VideoPresenter {
public:
    static constexpr int kOsdTextSize = 50;

    VideoPresenter() = default;
    ~VideoPresenter();
    VideoPresenter(const VideoPresenter&) = delete;
    VideoPresenter& operator=(const VideoPresenter&) = delete;

    // Makes the SDL window on the host window (a second try when the first fails) and its renderer, owned
    // by the calling thread from now on. Render objects made before are destroyed first.
    bool Bind(void* hostWindow);
    bool Bound() const { return m_sdlRenderer != nullptr; }
    uint32_t WindowId() const;
    bool OwnedByCallingThread() const { return m_renderOwner == std::this_thread::get_id(); }
    // Whether the calling thread may draw: the owner, or any thread while the pictures go through the own
    // connection's pixels, which belong to no thread (the player's lock serialises the calls).
    bool DrawableByCallingThread() const { return m_output || OwnedByCallingThread(); }
    void DestroyRenderObjects();

    // Draws the picture and the overlay text into the window, letterboxed with scale 1 and stretched
    // otherwise: false when nothing was drawn.
    bool SDLRender_YUV(const AVFrame& picture, int scale);
    // Draws the picture again only when the window was painted over or resized, the overlay text changed,
    // the scale differs from the last presentation's, or the caller asks for it: a paused window asked every
    // 25 ms costs nothing while nothing changes. True when the window shows the picture.
    bool RedrawWhenChanged(const AVFrame& picture, int scale, bool asked);
    int Presents() const { return m_presents; }
    // The name of the SDL renderer that draws the pictures ("software", "opengl", ...), empty when unbound.
    std::string RendererName() const;

    // The overlay text of this window: at most 49 bytes of the text, never the first bytes of a character
    // that does not fit.
    void SetOsdText(const char* text, int length);
    std::string OsdText() const { return std::string(m_osdText, m_osdLength); }
    void ClearOsdText();

private:
    // The software renderer over the own connection's pixels of the window's size, made anew for a new size.
    bool MakeFrameRenderer(int width, int height);
    void ReleaseRenderer();
    bool Present();
    bool Upload(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, int height, int yPitch,
                int chromaPitch);

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_sdlRenderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
    std::thread::id m_renderOwner;
    // Drawing in software: the own connection and the surface over its pixels that the renderer draws into.
    std::unique_ptr<WindowPixelOutput> m_output;
    SDL_Surface* m_frame = nullptr;

    SwsContext* m_scaleCtx = nullptr;
    std::vector<uint8_t> m_scaled;

    OsdDrawer m_osd;
    char m_osdText[kOsdTextSize] = {};
    int m_osdLength = 0;

    // What the window showed at the last presentation; no presentation since the binding leaves it unshown.
    bool m_shown = false;
    int m_shownScale = 0;
    int m_shownWidth = 0;
    int m_shownHeight = 0;
    bool m_osdChanged = false;
    int m_presents = 0;
};

}  // namespace zvgpu
