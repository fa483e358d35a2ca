#pragma once
// Whether the program's windows get OpenGL from the toolkit. The web map asks the toolkit to share OpenGL
// contexts, and the toolkit then makes one as the application starts; on a machine without a graphics card
// that loads Mesa's software rasteriser, about 0.15 s before the first window shows, while the web pages
// there can draw in software. Without a card the toolkit's X11 OpenGL is left out and its scene graph (the
// web map's) draws in software, unless QT_XCB_GL_INTEGRATION names an integration or QT_QUICK_BACKEND
// another scene graph: those need OpenGL.
#include <filesystem>
#include <optional>

namespace zv::win {

// A graphics card's driver gives it a render node ("renderD128", ...) in the devices folder.
bool HasGraphicsCard(const std::filesystem::path& devices = "/dev/dri");

// Whether the toolkit's OpenGL is left out, from the card and the two variables (null when unset).
bool LeaveOutQtGl(bool graphicsCard, const char* glIntegration, const char* quickBackend);

// Sets QT_XCB_GL_INTEGRATION to "none" and QT_QUICK_BACKEND to "software" where OpenGL is left out; called
// before the application is made.
void ChooseQtGlIntegration();

}  // namespace zv::win
