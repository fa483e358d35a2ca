#pragma once
// The overlay text of one player, drawn in red on half-transparent black bands over the picture it was laid
// out for, and scaled with it onto the window. The lines are rendered once and kept as textures until the
// text or the picture height changes. Without the font there is no overlay. The textures belong to the
// renderer's thread: only it draws and releases them.
#include <string>
#include <vector>

#include "zvgpu/src/letterbox.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace zvgpu {

class OsdDrawer {
public:
    OsdDrawer() = default;
    ~OsdDrawer();
    OsdDrawer(const OsdDrawer&) = delete;
    OsdDrawer& operator=(const OsdDrawer&) = delete;

    // Draws the text over a pictureWidth x pictureHeight picture shown at target.
    void Draw(SDL_Renderer* renderer, const std::string& text, int pictureWidth, int pictureHeight,
              const TargetRect& target);
    // Drops the rendered lines; called before their renderer goes.
    void ReleaseLines();

private:
    struct Line {
        SDL_Texture* texture = nullptr;  // null for an empty line, which only keeps its place
        int width = 0;
        int height = 0;
    };

    bool FontOfSize(int size);
    bool RenderLines(SDL_Renderer* renderer, const std::string& text, int fontSize);

    TTF_Font* m_font = nullptr;
    int m_fontSize = 0;
    std::vector<Line> m_lines;
    std::string m_linesText;
    int m_linesPictureHeight = 0;
};

}  // namespace zvgpu
