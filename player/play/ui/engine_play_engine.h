#pragma once
// A play window's decoder on the media engine: the engine's live video and voice decoder in one handle slot,
// bound to the window's native X11 window. Made, used and released on the window's worker thread, the only
// thread where the engine frees what it made.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "player/play/core/play_engine.h"

// The decoder a window's snapshot reaches from the UI thread. The engine names its decoder here while it has
// one; the lock keeps the decoder alive while a snapshot writes its last picture.
class DecoderSnapshot {
public:
    // The engine's writing of the last decoded picture (0 written); nothing when there is no decoder.
    std::optional<int> SavePictureFile(const std::wstring& path, int format);

private:
    friend class ZvgpuPlayEngine;
    std::mutex lock_;
    EngineHandle slot_ = nullptr;
};

class ZvgpuPlayEngine final : public PlayEngine {
public:
    // nativeWindow: the X11 window id the pictures are drawn into; snapshot: where the decoder is named.
    ZvgpuPlayEngine(void* nativeWindow, std::shared_ptr<DecoderSnapshot> snapshot)
        : window_(nativeWindow), snapshot_(std::move(snapshot)) {}
    ~ZvgpuPlayEngine() override { Uninit(); }
    ZvgpuPlayEngine(const ZvgpuPlayEngine&) = delete;
    ZvgpuPlayEngine& operator=(const ZvgpuPlayEngine&) = delete;

    bool HasDecoder() const override { return slot_ != nullptr; }
    int InitVideoDecoder(const VideoDecodeParam& param) override;
    int SetShowWnd(int windowNumber) override;
    void SetVideoDisplayScale(int scale) override;
    int DecodeFrame(const uint8_t* data, uint32_t size, int key, int* width, int* height, bool show) override;
    void ShowLastFrame() override;
    void RepaintLastFrame() override;
    void SetOSDText(const char* text, int length) override;
    void Uninit() override;

    int InitAudioDecoder(const AudioDecodeParam& param) override;
    void DecodeAudioFrame(const uint8_t* data, int length) override;
    void SetAudioVolume(int volume) override;
    void HoldSound(bool hold) override;
    void DropSound() override;
    void EnableAudioEqualizer(bool enable, const EqualizerPreset& preset) override;
    void EnableLowPassFilter(bool enable, float value) override;
    void EnableRemoveNoise(bool enable, int level) override;

private:
    void* const window_;
    const std::shared_ptr<DecoderSnapshot> snapshot_;
    EngineHandle slot_ = nullptr;
    int scale_ = 0;  // the engine's display scale until one is set
    std::array<uint8_t, 8192> pcm_{};
};
