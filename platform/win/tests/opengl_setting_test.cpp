// The toolkit's OpenGL is left out only on a machine without a graphics card, and never against the user's
// own choice.
#include "platform/win/opengl_setting.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zv::win {
namespace {

namespace fs = std::filesystem;

TEST(OpenGlSetting, AGraphicsCardIsARenderNodeInTheDevicesFolder) {
    const fs::path devices = fs::temp_directory_path() / "opengl_setting_dri";
    fs::remove_all(devices);
    EXPECT_FALSE(HasGraphicsCard(devices));  // no folder at all
    fs::create_directories(devices);
    std::ofstream(devices / "card0").put('x');  // a display controller alone renders nothing
    EXPECT_FALSE(HasGraphicsCard(devices));
    std::ofstream(devices / "renderD128").put('x');
    EXPECT_TRUE(HasGraphicsCard(devices));
    fs::remove_all(devices);
}

TEST(OpenGlSetting, LeftOutWithoutACardUnlessAVariableAsksForIt) {
    struct Case {
        bool card;
        const char* glIntegration;
        const char* quickBackend;
        bool leftOut;
    };
    const Case cases[] = {
        {false, nullptr, nullptr, true},    {false, "", "", true},
        {false, nullptr, "software", true}, {false, "xcb_glx", nullptr, false},
        {false, nullptr, "opengl", false},  {true, nullptr, nullptr, false},
        {true, nullptr, "software", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.card ? "card, " : "no card, ") +
                     (c.glIntegration ? c.glIntegration : "unset") + ", " +
                     (c.quickBackend ? c.quickBackend : "unset"));
        EXPECT_EQ(LeaveOutQtGl(c.card, c.glIntegration, c.quickBackend), c.leftOut);
    }
}

}  // namespace
}  // namespace zv::win
