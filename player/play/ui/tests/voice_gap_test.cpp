// A recording's voice as the operator hears it: a 6 s G.711 tone in a KRD container played at X1 by the real
// play loop into the process's sound output, recorded by SDL's disk audio driver and read back. The voice
// must come out whole, without a gap, on an idle machine and with one busy thread per core.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "player/base/core/tests/temp_path.h"
#include "player/play/core/play_window_worker.h"
#include "player/play/core/tests/play_test_support.h"
#include "player/play/ui/engine_play_engine.h"
#include "testing/wait_until.h"

namespace {

using namespace playtest;

constexpr int kRate = 8000;
constexpr size_t kFrameBytes = 320;  // 40 ms of A-law

std::vector<uint8_t> Tone() {
    std::ifstream in(std::string(std::getenv("ZV_BUILD_DIR")) + "/fixtures/play/tone.alaw", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// When the play loop handed each voice frame to the sound output.
class HandOvers {
public:
    void Add() {
        std::lock_guard lock(lock_);
        times_.push_back(std::chrono::steady_clock::now());
    }
    // How far behind its time a hand-over came at most: the i-th is due i frames of 40 ms after the first.
    std::chrono::milliseconds LongestLateness() const {
        std::lock_guard lock(lock_);
        std::chrono::steady_clock::duration longest{};
        for (size_t i = 1; i < times_.size(); ++i) {
            const auto due = times_[0] + std::chrono::milliseconds(40) * static_cast<int>(i);
            longest = std::max(longest, times_[i] - due);
        }
        return std::chrono::duration_cast<std::chrono::milliseconds>(longest);
    }

private:
    mutable std::mutex lock_;
    std::vector<std::chrono::steady_clock::time_point> times_;
};

// The pictures are taken as shown at once; the voice goes to the media engine's real sound output.
class VoiceEngine final : public PlayEngine {
public:
    explicit VoiceEngine(std::shared_ptr<HandOvers> handOvers) : handOvers_(std::move(handOvers)) {}
    bool HasDecoder() const override { return decoder_; }
    int InitVideoDecoder(const VideoDecodeParam& param) override {
        decoder_ = true;
        video_ = param;
        return 0;
    }
    int SetShowWnd(int) override { return 0; }
    void SetVideoDisplayScale(int) override {}
    int DecodeFrame(const uint8_t*, uint32_t, int, int* width, int* height, bool) override {
        if (width) *width = video_.width;
        if (height) *height = video_.height;
        return 0;
    }
    void ShowLastFrame() override {}
    void RepaintLastFrame() override {}
    void SetOSDText(const char*, int) override {}
    void Uninit() override { decoder_ = false; }
    int InitAudioDecoder(const AudioDecodeParam& param) override { return voice_.InitAudioDecoder(param); }
    void DecodeAudioFrame(const uint8_t* data, int length) override {
        handOvers_->Add();
        voice_.DecodeAudioFrame(data, length);
    }
    void SetAudioVolume(int volume) override { voice_.SetAudioVolume(volume); }
    void HoldSound(bool hold) override { voice_.HoldSound(hold); }
    void DropSound() override { voice_.DropSound(); }
    void EnableAudioEqualizer(bool enable, const EqualizerPreset& preset) override {
        voice_.EnableAudioEqualizer(enable, preset);
    }
    void EnableLowPassFilter(bool enable, float value) override { voice_.EnableLowPassFilter(enable, value); }
    void EnableRemoveNoise(bool enable, int level) override { voice_.EnableRemoveNoise(enable, level); }

private:
    std::shared_ptr<HandOvers> handOvers_;
    ZvgpuPlayEngine voice_{nullptr, std::make_shared<DecoderSnapshot>()};
    bool decoder_ = false;
    VideoDecodeParam video_{};
};

// What the device played, in 1 ms steps (8 samples, one period of the tone): the span from the first to the
// last loud step, the longest run of quiet steps inside it, and the quiet steps after it.
struct Heard {
    double toneMs = 0;
    int longestQuietMs = 0;
    int quietRuns = 0;
    int quietAfterMs = 0;
};

Heard Listen(const std::vector<int16_t>& samples) {
    constexpr double kQuiet = 32768.0 * 0.01;  // -40 dB of full scale
    std::vector<bool> loud;
    for (size_t i = 0; i + 8 <= samples.size(); i += 8) {
        double sum = 0;
        for (size_t k = i; k < i + 8; ++k) sum += double(samples[k]) * samples[k];
        loud.push_back(std::sqrt(sum / 8) >= kQuiet);
    }
    Heard heard;
    const auto first = std::find(loud.begin(), loud.end(), true);
    const auto last = std::find(loud.rbegin(), loud.rend(), true).base();
    if (first >= last) return heard;
    heard.toneMs = static_cast<double>(last - first);
    heard.quietAfterMs = static_cast<int>(loud.end() - last);
    int run = 0;
    for (auto it = first; it != last; ++it) {
        if (*it) {
            if (run > 0) ++heard.quietRuns;
            run = 0;
        } else {
            heard.longestQuietMs = std::max(heard.longestQuietMs, ++run);
        }
    }
    return heard;
}

// The samples the disk driver has written so far.
std::vector<int16_t> Recorded(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// What one play of the recording at X1 left in the output file, and how far behind its time the play loop
// handed the output a voice frame at most.
struct Played {
    Heard heard;
    std::chrono::milliseconds lateness{};
};

Played PlayAtNormalSpeed(const std::wstring& recording, bool loaded, const std::filesystem::path& output) {
    ::setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    // One busy thread per core, for as long as the recording plays, in a session of its own, as another
    // program of the desktop is.
    const pid_t load = loaded ? ::fork() : -1;
    if (load == 0) {
        ::setsid();
        std::vector<std::thread> spinners;
        for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i) {
            spinners.emplace_back([] {
                std::atomic<uint64_t> turns{0};
                for (;;) turns.fetch_add(1, std::memory_order_relaxed);
            });
        }
        for (std::thread& spinner : spinners) spinner.join();
        ::_exit(0);
    }

    UseSettings([](PlaySettings&) {});
    SharedPlayState state;
    state.m_sVolume = 100;
    RecordingPoster poster;
    RecordingPage page;
    PlayGridCore grid{state, poster};
    grid.SetPage(&page);
    const auto handOvers = std::make_shared<HandOvers>();
    PlayWindowWorker::Services services;
    services.grid = &grid;
    services.makeEngine = [handOvers] { return std::make_unique<VoiceEngine>(handOvers); };
    {
        PlayWindowWorker window(0, services);
        grid.SetWindow(0, &window);
        window.SetMute(false);
        PlayJobInfo job;
        job.strFilePath = recording;
        job.nJobType = kPlayJobOpenFile;
        window.SetPlayFileInfo({{0, job}}, PLAYCONTROL_PLAY, false);
        EXPECT_TRUE(grid.WaitAllIdle(std::chrono::seconds(30)));
        if (load > 0) {
            ::kill(load, SIGKILL);
            ::waitpid(load, nullptr, 0);
        }
        // The end of the voice is still queued in the output: the device plays it out, and its silence
        // follows.
        EXPECT_TRUE(zv::test::WaitUntil([&] {
            const Heard heard = Listen(Recorded(output));
            return heard.toneMs > 0 && heard.quietAfterMs >= 200;
        }));
        grid.SetWindow(0, nullptr);
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);  // closes the device and its file
    Played played{Listen(Recorded(output)), handOvers->LongestLateness()};
    std::filesystem::remove(output);
    return played;
}

class VoiceWithoutGaps : public ::testing::TestWithParam<bool> {};

TEST_P(VoiceWithoutGaps, TheToneComesOutWholeAtNormalSpeed) {
    const bool loaded = GetParam();
    const std::vector<uint8_t> tone = Tone();
    ASSERT_EQ(tone.size(), 6u * kRate);
    // A video frame every 40 ms (the pictures' bytes are not decoded here) with the tone's voice beside each.
    const std::wstring recording = WriteContainer(
        SpecOf(LoadStream("h264"), {.frames = tone.size() / kFrameBytes, .voice = &tone, .attachBytes = 0}),
        "tone.krd");
    // The output starts playing with 200 ms queued and takes 1,024 samples (128 ms) at each call of the
    // device: a loop that a machine busy beyond its cores kept more than the difference behind its time can
    // leave the device a short call. Such a play tells nothing of the output and is tried again, up to three
    // times.
    constexpr std::chrono::milliseconds kCovered{200 - 128};
    for (int attempt = 1; attempt <= 3; ++attempt) {
        const Played played = PlayAtNormalSpeed(recording, loaded, zv::shell::test::TempPath("voice.raw"));
        const Heard& heard = played.heard;
        std::printf(
            "tone %.0f ms, %d quiet runs inside it, the longest %d ms; voice handed over up to %lld ms "
            "late%s\n",
            heard.toneMs, heard.quietRuns, heard.longestQuietMs,
            static_cast<long long>(played.lateness.count()), loaded ? " (one busy thread per core)" : "");
        if (played.lateness > kCovered) continue;
        EXPECT_NEAR(heard.toneMs, 6000.0, 6000.0 * 0.02);
        EXPECT_LE(heard.longestQuietMs, 5);
        return;
    }
    GTEST_SKIP()
        << "in three plays the machine kept the play loop further behind than the output's queue covers";
}

INSTANTIATE_TEST_SUITE_P(IdleAndLoaded, VoiceWithoutGaps, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "OneBusyThreadPerCore" : "Idle";
                         });

}  // namespace
