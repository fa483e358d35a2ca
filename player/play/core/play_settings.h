#pragma once
// The settings the play windows read while they play, as one immutable snapshot. Start-up installs the
// provider that turns the program's settings into a snapshot; every read takes the newest one whole, so a
// worker never sees half of a change made by the settings dialog.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct PlaySettings {
    std::vector<uint8_t> videoKey;       // empty without a video password, else 32 bytes
    bool addOsd = false;                 // ADDOSD: event text on the selected window's picture
    bool mediaInfo = true;               // MEDIAINFO: info bar shown while a window plays
    bool showFrameRate = false;          // SHOWFRAMERATE: the info bar shows the frame rate
    int videoScale = 1;                  // VIDEOSCALE: 1 keeps the aspect ratio, other values stretch
    bool lowPass = false;                // LOWPASS
    float lowPassValue = 0.0f;           // LOWPASSVALUE
    bool noiseRemoval = false;           // NSENABLE
    int noiseRemovalLevel = 0;           // NSVALUE
    int delayTimeMs = 0;                 // DELAYTIME: pause after each file of a folder
    uint32_t progressLengthMinutes = 0;  // PROGRESSLENGTH: one slider page, 0 for one page
    bool removeAudio = false;            // REMOVEAUDIO: no sound in play
    bool testServerSetting = false;      // any of TESTALGSERVIP, TESTALGPORT, TESTALGDEVID is set
    bool enableSkipFrame = false;        // ENABLESKIPFRAME: time play drops frames at high speeds
};

namespace zv::play {

using PlaySettingsProvider = std::function<std::shared_ptr<const PlaySettings>()>;

// Installs the provider; before any, the defaults above are read. Start-up, before the windows are made.
void SetPlaySettingsProvider(PlaySettingsProvider provider);
// The newest snapshot (never null). Any thread.
std::shared_ptr<const PlaySettings> CurrentPlaySettings();

}  // namespace zv::play
