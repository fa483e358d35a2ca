#include "platform/win/opengl_setting.h"

#include <cstdlib>

namespace zv::win {

bool HasGraphicsCard(const std::filesystem::path& devices) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(devices, error)) {
        if (entry.path().filename().string().starts_with("renderD")) return true;
    }
    return false;
}

std::optional<std::string> QtGlIntegration(bool graphicsCard, const char* current) {
    if (graphicsCard || (current && *current)) return std::nullopt;
    return "none";
}

void ChooseQtGlIntegration() {
    const char* variable = "QT_XCB_GL_INTEGRATION";
    if (const auto value = QtGlIntegration(HasGraphicsCard(), std::getenv(variable)))
        setenv(variable, value->c_str(), 1);
}

}  // namespace zv::win
