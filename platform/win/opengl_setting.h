#pragma once
// Whether the program's windows get OpenGL from the toolkit. The web map asks the toolkit to share OpenGL
// contexts, and the toolkit then makes one as the application starts; on a machine without a graphics card
// that loads Mesa's software rasteriser, about 0.15 s before the first window shows, while the web pages
// there draw in software anyway. Without a card the toolkit's X11 OpenGL is left out, unless
// QT_XCB_GL_INTEGRATION already names one.
#include <filesystem>
#include <optional>
#include <string>

namespace zv::win {

// A graphics card's driver gives it a render node ("renderD128", ...) in the devices folder.
bool HasGraphicsCard(const std::filesystem::path& devices = "/dev/dri");

// The value QT_XCB_GL_INTEGRATION gets before the application is made; none to leave it as it is.
std::optional<std::string> QtGlIntegration(bool graphicsCard, const char* current);

// Sets QT_XCB_GL_INTEGRATION as the machine asks; called before the application is made.
void ChooseQtGlIntegration();

}  // namespace zv::win
