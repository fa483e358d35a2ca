// The sound path per sample: voice decoding of each codec, the ten-band equalizer, and a whole live frame
// (decode, equalize, queue, mix in the device callback). Each figure is given in nanoseconds per sample and
// as a multiple of real time ("x_realtime": the 125,000 ns that one sample lasts at 8 kHz, divided by what it
// costs here).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "platform/voice/voice_codec.h"
#include "zvgpu/audio/audio_state.h"
#include "zvgpu/audio/equalizer.h"
#include "zvgpu/audio/sound_output.h"
#include "zvgpu/audio/voice_frame_decoder.h"

namespace {

constexpr double kRealTimeNsPerSample = 1e9 / 8000;

std::vector<uint8_t> Payload(size_t bytes) {
    std::mt19937 random(7);
    std::vector<uint8_t> payload(bytes);
    for (auto& b : payload) b = static_cast<uint8_t>(random());
    if (bytes >= 4) payload[2] = 20;  // a valid ADPCM step index
    return payload;
}

// Runs body once per iteration, each handling samplesPerIteration samples, and reports the cost per sample.
template <typename Body>
void PerSample(benchmark::State& state, size_t samplesPerIteration, Body&& body) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) body();
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    const double perSample = ns / (static_cast<double>(state.iterations()) * samplesPerIteration);
    state.counters["ns_per_sample"] = perSample;
    state.counters["x_realtime"] = kRealTimeNsPerSample / perSample;
}

void BM_VoiceDecode(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    const size_t payloadBytes = static_cast<size_t>(state.range(1));
    std::array<uint8_t, HI_VOICE_STATE_SIZE> decoder{};
    HI_VOICE_DecReset(decoder.data(), type);
    std::vector<uint8_t> frame = {0, 1, static_cast<uint8_t>(payloadBytes / 2), 0};
    const auto payload = Payload(payloadBytes);
    frame.insert(frame.end(), payload.begin(), payload.end());
    std::array<int16_t, HI_VOICE_MAX_FRAME_SAMPLES> out;
    uint16_t count = 0;
    HI_VOICE_DecodeFrame(decoder.data(), frame.data(), out.data(), &count);
    PerSample(state, count, [&] {
        HI_VOICE_DecodeFrame(decoder.data(), frame.data(), out.data(), &count);
        benchmark::DoNotOptimize(out.data());
    });
    HI_VOICE_DecRelease(decoder.data());
}
BENCHMARK(BM_VoiceDecode)
    ->ArgNames({"type", "bytes"})
    ->Args({HI_VOICE_G711A, 320})
    ->Args({HI_VOICE_G726_16K, 40})
    ->Args({HI_VOICE_G726_32K, 80})
    ->Args({HI_VOICE_G726_32K_LSB, 80})
    ->Args({HI_VOICE_G726_40K, 100})
    ->Args({HI_VOICE_ADPCM_IMA, 256})
    ->Args({HI_VOICE_ADPCM_DVI4, 256});

void BM_Equalizer(benchmark::State& state) {
    zvgpu::CEqualizer equalizer(8000);
    equalizer.SetPreset(zvgpu::BuiltInEqualizerPresets()[9]);  // "live": every band filters
    const auto bytes = Payload(640);
    std::vector<int16_t> in(320), out(320);
    std::memcpy(in.data(), bytes.data(), bytes.size());
    PerSample(state, in.size(), [&] {
        equalizer.EqzFilter(out.data(), in.data(), static_cast<int>(in.size()), 1);
        benchmark::DoNotOptimize(out.data());
    });
}
BENCHMARK(BM_Equalizer);

// One raw 320-byte A-law frame through the whole live path, drained by the device callback.
void BM_LiveFrame(benchmark::State& state) {
    zvgpu::VoiceFrameDecoder decoder;
    decoder.Reset(11);
    zvgpu::CSingletonPlayAudio output;
    output.EnableAudioEqualizer(state.range(0) != 0, zvgpu::BuiltInEqualizerPresets()[9]);
    const auto frame = Payload(320);
    std::array<int16_t, HI_VOICE_MAX_FRAME_SAMPLES> pcm;
    std::vector<uint8_t> device(640);
    PerSample(state, 320, [&] {
        size_t count = 0;
        decoder.Decode(frame.data(), frame.size(), pcm.data(), &count);
        output.SaveDecodeAudioFrame(reinterpret_cast<const uint8_t*>(pcm.data()), count * 2);
        zvgpu::Audio_CallBack(&output.State(), device.data(), static_cast<int>(device.size()));
        benchmark::DoNotOptimize(device.data());
    });
}
BENCHMARK(BM_LiveFrame)->ArgName("equalizer")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
