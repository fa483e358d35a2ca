/*
 * Turns a comma-separated text into one texture per line and draws the lines in picture pixels
 * scaled to the target rectangle. Draw compares the text and picture height with those of the
 * cached lines and goes through RenderLines, FontOfSize and SplitOsdText only when either differs.
 * The font outlives that cache: ReleaseLines drops the textures alone, so the next renderer reuses
 * the open font.
 */
#include "zvgpu/src/osd_drawer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <mutex>

#include "zvgpu/common/engine_init_lock.h"
#include "zvgpu/src/osd_layout.h"

namespace zvgpu {

namespace {
constexpr char kFontFile[] = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
constexpr SDL_Color kTextColour{255, 0, 0, 255};
constexpr Uint8 kBandAlpha = 128;

SDL_FRect Mapped(double x, double y, double w, double h, double sx, double sy, const TargetRect& target) {
    return {static_cast<float>(target.x + x * sx), static_cast<float>(target.y + y * sy),
            static_cast<float>(w * sx), static_cast<float>(h * sy)};
}
}  // namespace

OsdDrawer::~OsdDrawer() {
    ReleaseLines();
    if (!m_font) return;
    // Faces are made and dropped in FreeType's one library object, which is not safe across threads.
    std::lock_guard<std::recursive_mutex> lock(EngineInitLock());
    TTF_CloseFont(m_font);
}

void OsdDrawer::ReleaseLines() {
    for (const Line& line : m_lines) {
        if (line.texture) SDL_DestroyTexture(line.texture);
    }
    m_lines.clear();
    // Clearing the cache key with the lines forces a new rendering, because Draw returns early for
    // an empty text and so never matches the cleared one.
    m_linesText.clear();
    m_linesPictureHeight = 0;
}

// The first call opens the font file, later ones resize the same face. m_fontSize changes only
// after success, so a failed resize is tried again.
bool OsdDrawer::FontOfSize(int size) {
    if (m_font && m_fontSize == size) return true;
    std::lock_guard<std::recursive_mutex> lock(EngineInitLock());
    if (!TTF_WasInit() && TTF_Init() != 0) return false;
    if (!m_font) {
        m_font = TTF_OpenFont(kFontFile, size);
        if (!m_font) return false;
    } else if (TTF_SetFontSize(m_font, size) != 0) {
        return false;
    }
    m_fontSize = size;
    return true;
}

bool OsdDrawer::RenderLines(SDL_Renderer* renderer, const std::string& text, int fontSize) {
    ReleaseLines();
    if (!FontOfSize(fontSize)) return false;
    for (const std::string& piece : SplitOsdText(text)) {
        Line line;
        if (!piece.empty()) {
            SDL_Surface* surface = TTF_RenderUTF8_Blended(m_font, piece.c_str(), kTextColour);
            if (surface) {
                line.texture = SDL_CreateTextureFromSurface(renderer, surface);
                line.width = surface->w;
                line.height = surface->h;
                SDL_FreeSurface(surface);
            }
        }
        // An empty or failed line is added too, since Draw takes the row from the index: in "a,,b"
        // the b stays at top + 2 * pitch.
        m_lines.push_back(line);
    }
    return true;
}

void OsdDrawer::Draw(SDL_Renderer* renderer, const std::string& text, int pictureWidth, int pictureHeight,
                     const TargetRect& target) {
    if (text.empty() || pictureWidth <= 0 || pictureHeight <= 0 || target.w <= 0 || target.h <= 0) return;
    const OsdLayout layout = OsdLayoutForPicture(pictureWidth, pictureHeight);
    // The width is not part of the key: it only moves layout.left, while the font size follows
    // from the height.
    if (text != m_linesText || pictureHeight != m_linesPictureHeight) {
        if (!RenderLines(renderer, text, layout.fontSize)) return;
        m_linesText = text;
        m_linesPictureHeight = pictureHeight;
    }
    // A 1920x1080 picture shown at 960x540 gives 0.5 both ways, so the 46.8 pixel pitch of its 36
    // pixel font becomes 23.4 in the window.
    const double sx = static_cast<double>(target.w) / pictureWidth;
    const double sy = static_cast<double>(target.h) / pictureHeight;
    const SDL_Rect clip{target.x, target.y, target.w, target.h};
    SDL_RenderSetClipRect(renderer, &clip);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, kBandAlpha);
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (!line.texture) continue;
        const double y = layout.top + i * layout.pitch;
        const OsdBand band = OsdBandAround(layout.left, y, line.width, line.height, layout.fontSize);
        const SDL_FRect bandRect = Mapped(band.x, band.y, band.w, band.h, sx, sy, target);
        SDL_RenderFillRectF(renderer, &bandRect);
        const SDL_FRect textRect = Mapped(layout.left, y, line.width, line.height, sx, sy, target);
        SDL_RenderCopyF(renderer, line.texture, nullptr, &textRect);
    }
    // Blend mode, colour and clip are renderer state and would otherwise carry over into the next
    // drawing calls.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderSetClipRect(renderer, nullptr);
}

}  // namespace zvgpu
