/*
 * Drives one window's video and voice decoding by passing each call, with the address of a single
 * handle slot, to the engine's C functions. InitVideoDecoder lets the engine fill the slot and
 * names the handle in the shared snapshot; Uninit withdraws it there before the engine frees it.
 * Both do so under the snapshot's lock, which SavePictureFile holds while it writes, so a picture
 * can be saved from another thread in between.
 */
#include "player/play/ui/engine_play_engine.h"

std::optional<int> DecoderSnapshot::SavePictureFile(const std::wstring& path, int format) {
    std::lock_guard<std::mutex> hold(lock_);
    // An empty result differs from an engine error code: on it CPlayVideoWnd captures the window's
    // pixels instead, while a failed save is returned to its caller as it is.
    if (!slot_) return std::nullopt;
    return DIRADERU_SavePictureFile(&slot_, path.c_str(), format);
}

int ZvgpuPlayEngine::InitVideoDecoder(const VideoDecodeParam& param) {
    std::lock_guard<std::mutex> hold(snapshot_->lock_);
    const int result = DIRADERU_InitVideoDecoder(&slot_, &param, 0);
    // After a failed init the snapshot names no decoder, whatever the slot holds, so pictures are
    // saved only through a handle whose init returned 0.
    snapshot_->slot_ = result == 0 ? slot_ : nullptr;
    return result;
}

int ZvgpuPlayEngine::SetShowWnd(int windowNumber) {
    return DIRADERU_SetShowWnd(&slot_, window_, windowNumber);
}

void ZvgpuPlayEngine::SetVideoDisplayScale(int scale) {
    // Kept because RepaintLastFrame sends the same scale again.
    scale_ = scale;
    DIRADERU_SetVideoDisplayScale(&slot_, scale);
}

int ZvgpuPlayEngine::DecodeFrame(const uint8_t* data, uint32_t size, int key, int* width, int* height,
                                 bool show) {
    // Locals take the engine's results so that a caller may pass null for width or height; both
    // read 0 if the engine writes nothing.
    int32_t frameBytes = 0;
    int32_t w = 0;
    int32_t h = 0;
    const int result = DIRADERU_DecodeFrame(&slot_, data, size, key, nullptr, &frameBytes, &w, &h, show);
    if (width) *width = w;
    if (height) *height = h;
    return result;
}

void ZvgpuPlayEngine::ShowLastFrame() {
    DIRADERU_ShowLastFrame(&slot_);
}

// Setting the scale again is what makes the engine present its last picture again at once.
void ZvgpuPlayEngine::RepaintLastFrame() {
    DIRADERU_SetVideoDisplayScale(&slot_, scale_);
    DIRADERU_ShowLastFrame(&slot_);
}

void ZvgpuPlayEngine::SetOSDText(const char* text, int length) {
    DIRADERU_SetOSDText(&slot_, text, length);
}

void ZvgpuPlayEngine::Uninit() {
    // Makes a second call harmless, such as the destructor's after an explicit Uninit.
    if (!slot_) return;
    // Waits for a save in progress; clearing the snapshot before the release keeps a later save
    // from reaching a freed decoder.
    std::lock_guard<std::mutex> hold(snapshot_->lock_);
    snapshot_->slot_ = nullptr;
    DIRADERU_Uninitgpu(&slot_);
    slot_ = nullptr;
}

int ZvgpuPlayEngine::InitAudioDecoder(const AudioDecodeParam& param) {
    return DIRADERU_InitAudioDecoder(&slot_, &param);
}

void ZvgpuPlayEngine::DecodeAudioFrame(const uint8_t* data, int length) {
    // The engine plays the voice itself; the copy of the samples it also hands back is not used.
    uint32_t pcmLength = static_cast<uint32_t>(pcm_.size());
    // pcmLength goes in holding the size of pcm_, 8192 bytes.
    DIRADERU_DecordOneAudioFrame(&slot_, data, length, pcm_.data(), &pcmLength);
}

void ZvgpuPlayEngine::SetAudioVolume(int volume) {
    DIRADERU_SetAudioVolume(&slot_, volume);
}

void ZvgpuPlayEngine::HoldSound(bool hold) {
    DIRADERU_SetAudioDecordQuit(&slot_, hold ? 1 : 0);
}

void ZvgpuPlayEngine::DropSound() {
    // The release of the player's audio decoders drops what the output queued of it.
    DIRADERU_UnInitAudioDecoder(&slot_);
}

void ZvgpuPlayEngine::EnableAudioEqualizer(bool enable, const EqualizerPreset& preset) {
    DIRADERU_EnableAudioEqualizer(&slot_, enable, &preset);
}

void ZvgpuPlayEngine::EnableLowPassFilter(bool enable, float value) {
    DIRADERU_EnableLowPassFilter(&slot_, enable, value);
}

void ZvgpuPlayEngine::EnableRemoveNoise(bool enable, int level) {
    DIRADERU_EnableRemoveNoise(&slot_, enable, level);
}
