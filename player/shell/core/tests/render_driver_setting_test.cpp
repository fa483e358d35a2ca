// The settings file's render driver reaches the media engine through SDL_RENDER_DRIVER, unless the
// environment names one already.
#include <gtest/gtest.h>

#include <cstdlib>

#include "player/shell/core/render_driver_setting.h"
#include "player/shell/core/tests/shell_test_folder.h"

namespace zv::shell::test {
namespace {

// The third case shows that an empty variable counts as unset, the fourth that a file without the
// key leaves the variable unset.
TEST_F(ProgramFolderTest, RenderDriverComesFromTheSettingsFileUnlessTheEnvironmentNamesOne) {
    struct Case {
        const wchar_t* settings;
        const char* environment;
        const char* expected;
    };
    const Case cases[] = {
        {L"[CONFIG]\r\nRENDERDRIVER=opengl\r\n", nullptr, "opengl"},
        {L"[CONFIG]\r\nRENDERDRIVER=opengl\r\n", "software", "software"},
        {L"[CONFIG]\r\nRENDERDRIVER=opengl\r\n", "", "opengl"},
        {L"[CONFIG]\r\nVoice=3\r\n", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment ? c.environment : "unset");
        WriteConfig(c.settings);
        // The variable outlives a round, so each case sets or clears it; otherwise the value left
        // by the round before would decide the result.
        if (c.environment)
            setenv("SDL_RENDER_DRIVER", c.environment, 1);
        else
            unsetenv("SDL_RENDER_DRIVER");
        ApplyRenderDriverSetting();
        const char* named = std::getenv("SDL_RENDER_DRIVER");
        if (c.expected) {
            // Ends the test on null, before the text comparison needs a value.
            ASSERT_NE(named, nullptr);
            EXPECT_STREQ(named, c.expected);
        } else {
            EXPECT_EQ(named, nullptr);
        }
    }
    // Keeps the last state of the variable from reaching other tests in this process.
    unsetenv("SDL_RENDER_DRIVER");
}

}  // namespace
}  // namespace zv::shell::test
