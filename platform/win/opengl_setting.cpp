/*
 * Decides from the render nodes and two environment variables whether Qt goes without OpenGL, and
 * if so sets both variables for the application created afterwards.
 */
#include "platform/win/opengl_setting.h"

#include <cstdlib>
#include <string_view>

namespace zv::win {

bool HasGraphicsCard(const std::filesystem::path& devices) {
    std::error_code error;
    // With the error code, a folder that cannot be opened reads as empty, thus as no card, instead
    // of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(devices, error)) {
        if (entry.path().filename().string().starts_with("renderD")) return true;
    }
    return false;
}

bool LeaveOutQtGl(bool graphicsCard, const char* glIntegration, const char* quickBackend) {
    // A variable set to an empty text counts as unset.
    const bool integrationNamed = glIntegration && *glIntegration;
    const bool otherSceneGraph =
        quickBackend && *quickBackend && std::string_view(quickBackend) != "software";
    return !graphicsCard && !integrationNamed && !otherSceneGraph;
}

void ChooseQtGlIntegration() {
    if (!LeaveOutQtGl(HasGraphicsCard(), std::getenv("QT_XCB_GL_INTEGRATION"),
                      std::getenv("QT_QUICK_BACKEND")))
        return;
    setenv("QT_XCB_GL_INTEGRATION", "none", 1);
    setenv("QT_QUICK_BACKEND", "software", 1);
}

}  // namespace zv::win
