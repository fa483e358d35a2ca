#pragma once
// How a play window's worker reaches the media engine and the clock. The window's adapter onto the engine
// binds the engine to its own native window; tests put recorders in its place.

#include <cstdint>
#include <functional>
#include <string>

#include "zvgpu/include/zvgpu.h"

// One window's live decoder and voice decoder. Made, used and released on the window's worker thread;
// only ShowLastFrame is also called from the grid's paused-picture clock, while the worker waits in a pause.
class PlayEngine {
public:
    virtual ~PlayEngine() = default;

    virtual bool HasDecoder() const = 0;
    // 0 when the decoder is made.
    virtual int InitVideoDecoder(const VideoDecodeParam& param) = 0;
    // Binds the decoder to the window; 0 when bound.
    virtual int SetShowWnd(int windowNumber) = 0;
    virtual void SetVideoDisplayScale(int scale) = 0;
    // key: 3 for a key frame, else 0; no data flushes the last picture. 0 when decoded; *width and *height
    // receive the decoded picture's size.
    virtual int DecodeFrame(const uint8_t* data, uint32_t size, int key, int* width, int* height,
                            bool show) = 0;
    // Shows the last picture again where the engine saw a change since it showed it (its window painted over
    // or resized, the overlay text or the scale set).
    virtual void ShowLastFrame() = 0;
    // Shows the last picture again in any case: the window system painted the window over without the engine
    // seeing it.
    virtual void RepaintLastFrame() = 0;
    virtual void SetOSDText(const char* text, int length) = 0;
    // Releases the decoder and the voice decoder.
    virtual void Uninit() = 0;

    virtual int InitAudioDecoder(const AudioDecodeParam& param) = 0;
    virtual void DecodeAudioFrame(const uint8_t* data, int length) = 0;
    virtual void SetAudioVolume(int volume) = 0;
    // Silences the process's sound output and holds what it has queued (a pause); false plays on.
    virtual void HoldSound(bool hold) = 0;
    // Drops the sound queued in the output and not yet played (a speed change, a seek, a stop).
    virtual void DropSound() = 0;
    virtual void EnableAudioEqualizer(bool enable, const EqualizerPreset& preset) = 0;
    virtual void EnableLowPassFilter(bool enable, float value) = 0;
    virtual void EnableRemoveNoise(bool enable, int level) = 0;
};

// The tick count the loops pace by, and their sleeps.
class PlayClock {
public:
    virtual ~PlayClock() = default;

    virtual uint64_t NowMs() = 0;
    // Lets ms pass. waitOrWoken(ms) blocks up to ms and returns true when a stop or a change of the play
    // control ended the wait early; a clock that lets time pass on its own calls it with 0.
    virtual void Sleep(uint32_t ms, const std::function<bool(uint32_t)>& waitOrWoken) = 0;
};

// The machine's monotonic clock; sleeps are real waits.
class SteadyPlayClock final : public PlayClock {
public:
    uint64_t NowMs() override;
    void Sleep(uint32_t ms, const std::function<bool(uint32_t)>& waitOrWoken) override;
};

namespace zv::play {
// The engine's decode of one frame with a throwing engine counted as a failed frame (-1).
int SafeDecodeFrame(PlayEngine& engine, const uint8_t* data, uint32_t size, int key, int* width, int* height,
                    bool show);
}  // namespace zv::play
