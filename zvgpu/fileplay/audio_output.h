#pragma once
// Sound of a file play: its own SDL device (with fall-backs to fewer channels and lower rates), the
// conversion of decoded frames to the device's format, and the device callback with volume and mute.
#include <SDL_audio.h>

#include <cstdint>
#include <functional>

struct AVChannelLayout;

namespace zvgpu::fileplay {

struct FilePlayerState;
struct AudioOutputFormat;

// Opens a playback device; 0 on failure. The default opens SDL's default device allowing another rate and
// channel count.
using AudioDeviceOpener =
    std::function<SDL_AudioDeviceID(const SDL_AudioSpec& wanted, SDL_AudioSpec* obtained)>;
SDL_AudioDeviceID OpenDefaultAudioDevice(const SDL_AudioSpec& wanted, SDL_AudioSpec* obtained);

// The device buffer size in bytes, or -1. The device stays paused; its id is kept process-wide.
int open_audio_output(FilePlayerState* is, const AVChannelLayout* wanted_layout, int wanted_nb_channels,
                      int wanted_sample_rate, AudioOutputFormat* audio_hw_params,
                      const AudioDeviceOpener& open = OpenDefaultAudioDevice);
void close_audio_output();

// The byte count of converted audio now in is->audio_buf, or -1 when none is to be had.
int fetch_audio_for_output(FilePlayerState* is);
void audio_output_callback(void* opaque, uint8_t* stream, int len);

// Output volume 0..128 of a host volume (clamped to 0..100).
int OutputVolume(int volume);
// Adds src at the volume (0..128) to dst, saturating: signed 16-bit samples.
void MixS16(uint8_t* dst, const uint8_t* src, int bytes, int volume);

}  // namespace zvgpu::fileplay
