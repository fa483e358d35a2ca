// The calls of the outside FFmpeg programs, against fake programs in a test program folder: where they are
// found, the MP4 length from ffprobe's output, and the one choice of an encoder per codec.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/export/core/ffmpeg_calls.h"
#include "player/export/core/tests/cut_test_support.h"

namespace {

// A program folder with fake "ffmpeg" and "ffprobe" scripts, in use while it lives.
class FakePrograms {
public:
    FakePrograms() : folder_(cuttest::TempFolder("programs")), previous_(zv::GetProgramFolder()) {
        zv::SetProgramFolder(StringToWString(folder_.string()));
    }
    ~FakePrograms() { zv::SetProgramFolder(previous_); }
    void Write(const std::string& name, const std::string& body) {
        const std::filesystem::path path = folder_ / name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        ::chmod(path.c_str(), 0755);
    }
    std::filesystem::path Path(const std::string& name) const { return folder_ / name; }

private:
    std::filesystem::path folder_;
    std::wstring previous_;
};

TEST(FfmpegCalls, ProgramsAreFoundInTheProgramFolder) {
    FakePrograms programs;
    programs.Write("ffmpeg", "exit 0");
    EXPECT_EQ(zv::ffmpeg::GetFFmpegPath(), StringToWString(programs.Path("ffmpeg").string()));
    EXPECT_EQ(zv::ffmpeg::GetFFprobePath(), StringToWString(programs.Path("ffprobe").string()));
    EXPECT_EQ(zv::ffmpeg::FormatDurationHms(3661), L"01:01:01");
    EXPECT_EQ(zv::ffmpeg::FormatDurationHms(360000), L"100:00:00");
    EXPECT_EQ(zv::ffmpeg::GetFileNamePart(L"/out/car/a.mp4"), L"a.mp4");
    EXPECT_EQ(zv::ffmpeg::GetFileNamePart(L"a.mp4"), L"a.mp4");
}

TEST(FfmpegCalls, Mp4DurationIsFfprobesWholeAnswerRounded) {
    FakePrograms programs;
    programs.Write("ffmpeg", "exit 0");
    struct Case {
        const char* body;
        uint32_t seconds;
    } const cases[] = {
        {"echo 12.49", 12},
        {"echo 12.5", 13},
        {"echo N/A", 0},
        {"printf 12; sleep 0.2; echo 34.6", 1235},  // a number in two writes is read whole
        {"echo 12.5; exit 1", 0},
        {"echo 12; exec sleep 30", 0},  // still running after 5 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        programs.Write("ffprobe", c.body);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(zv::ffmpeg::GetMp4Duration(L"clip.mp4"), c.seconds);
        // Ended by the call's own 5 s, not by the fake's 30 s.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    }
    ::unlink(programs.Path("ffprobe").c_str());
    EXPECT_EQ(zv::ffmpeg::GetMp4Duration(L"clip.mp4"), 0u);
}

TEST(FfmpegCalls, TheEncoderIsChosenOncePerCodec) {
    FakePrograms programs;
    const std::filesystem::path calls = programs.Path("calls");
    // Logs the encoder of each test run; only the encoder named in the file "works" succeeds.
    programs.Write("ffmpeg", "while [ \"$1\" != -c:v ]; do shift; done; echo \"$2\" >>'" + calls.string() +
                                 "'; [ \"$2\" = \"$(cat '" + programs.Path("works").string() + "')\" ]");
    const std::wstring ffmpeg = zv::ffmpeg::GetFFmpegPath();
    auto lines = [&] {
        std::vector<std::string> out;
        std::ifstream file(calls);
        for (std::string line; std::getline(file, line);) out.push_back(line);
        std::filesystem::remove(calls);
        return out;
    };

    std::ofstream(programs.Path("works")) << "h264_nvenc\n";
    zv::ffmpeg::EncoderChoice first;
    EXPECT_EQ(first.Select(ffmpeg, false), "h264_nvenc");
    EXPECT_EQ(lines(), std::vector<std::string>{"h264_nvenc"});
    EXPECT_EQ(first.Select(L"", false), "h264_nvenc");
    EXPECT_TRUE(lines().empty());

    std::ofstream(programs.Path("works")) << "none\n";
    EXPECT_EQ(first.Select(ffmpeg, true), "libx265");
    EXPECT_EQ(lines(), (std::vector<std::string>{"hevc_nvenc", "hevc_qsv", "hevc_amf"}));

    // Callers at once: one probes, the others wait for its choice.
    zv::ffmpeg::EncoderChoice shared;
    std::vector<std::thread> callers;
    std::vector<std::string> chosen(4);
    for (size_t i = 0; i < chosen.size(); ++i) {
        callers.emplace_back([&, i] { chosen[i] = shared.Select(ffmpeg, false); });
    }
    for (std::thread& caller : callers) caller.join();
    EXPECT_EQ(chosen, std::vector<std::string>(4, "libx264"));
    EXPECT_EQ(lines(), (std::vector<std::string>{"h264_nvenc", "h264_qsv", "h264_amf"}));
}

}  // namespace
