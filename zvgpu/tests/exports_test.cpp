// The engine's exported interface: the exact set of exported names and the result of every export on a null
// slot address and on an empty slot.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "zvgpu/include/zvgpu.h"
#include "zvgpu/src/zv_play.h"

namespace {

// The names as the dynamic symbol table must show them. An export added to or dropped from the
// library needs the same change here and in the count checked below, or the first test fails.
const std::set<std::string> kExportNames = {"DIRADERU_InitVideoDecoder",
                                            "DIRADERU_SetShowWnd",
                                            "DIRADERU_DecodeFrame",
                                            "DIRADERU_ShowLastFrame",
                                            "DIRADERU_SetOSDText",
                                            "DIRADERU_SetVideoDisplayScale",
                                            "DIRADERU_SavePictureFile",
                                            "DIRADERU_Uninitgpu",
                                            "DIRADERU_SetExitFlag",
                                            "DIRADERU_GetWidthAndHeightByIFrame",
                                            "DIRADERU_iniFilterContext",
                                            "DIRADERU_InitAudioDecoder",
                                            "DIRADERU_DecordOneAudioFrame",
                                            "DIRADERU_SetAudioVolume",
                                            "DIRADERU_SetAudioDecordQuit",
                                            "DIRADERU_UnInitAudioDecoder",
                                            "DIRADERU_EnableAudioEqualizer",
                                            "DIRADERU_EnableLowPassFilter",
                                            "DIRADERU_EnableRemoveNoise",
                                            "VIDEOPLAY_InitMediaFile",
                                            "VIDEOPLAY_SetShowWnd",
                                            "VIDEOPLAY_ReadOneFrame",
                                            "VIDEOPLAY_DecodeOneFrame",
                                            "VIDEOPLAY_SeekTimeTo",
                                            "VIDEOPLAY_UnitMediaFile",
                                            "DIRADERU_MemoryInitMediaFile",
                                            "DIRADERU_MemoryReadOneFrame",
                                            "DIRADERU_MemoryDecodeOneFrame",
                                            "DIRADERU_MemoryUnitMediaFile",
                                            "DIRADERU_CreateMp4FileInit",
                                            "DIRADERU_WriteMp4VideoData",
                                            "DIRADERU_WriteMp4AudioData",
                                            "DIRADERU_CloseMp4File",
                                            "DIRADERU_ConvertPCMToAACInit",
                                            "DIRADERU_ConvertPCMToAACGetEncConfig",
                                            "DIRADERU_ConvertPCMToAACEncode",
                                            "DIRADERU_ConvertPCMToAACEncodeAt",
                                            "DIRADERU_ConvertPCMToAACUnit",
                                            "DIRADERU_ConvertAudioToPCMInit",
                                            "DIRADERU_ConvertAudioToPCMDecord",
                                            "DIRADERU_ConvertAudioToPCMUnit",
                                            "CommonFilePlay_PlayMediaFile",
                                            "CommonFilePlay_StopPlayMediaFile",
                                            "CommonFilePlay_SeekTimeTo",
                                            "CommonFilePlay_PauseMediaFile",
                                            "CommonFilePlay_FrameStep",
                                            "DIRADERU_SetCommonAudioVolume",
                                            "DIRADERU_InitOutputAviParam",
                                            "DIRADERU_InitInputAvisParam",
                                            "DIRADERU_StartCombin",
                                            "DIRADERU_EndCombin",
                                            "DIRADERU_InitMultiVideoParam",
                                            "DIRADERU_InitDecodeMutex",
                                            "DIRADERU_DecodeMultiVideoFrame",
                                            "DIRADERU_DecodeMultiVideoInputLastFrame",
                                            "DIRADERU_EncodeToMultiVideo",
                                            "DIRADERU_UnitMultiVideo"};

// Reads the dynamic symbol table of the built library with nm and compares it with the list in
// both directions: a missing export fails, and so does an extra function that became visible, such
// as a C++ symbol with a mangled name.
TEST(ZvgpuExports, SharedLibraryExportsExactlyTheInterface) {
    // The build directory comes from the environment. The check has to stop the test here, because
    // appending a null pointer to a std::string is undefined.
    const char* build = std::getenv("ZV_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    // -D lists the dynamic symbols, which are the ones other modules can link to, and
    // --defined-only leaves out those the library merely imports, so each line has an address, a
    // type letter and a name.
    const std::string command = std::string("nm -D --defined-only ") + build + "/bin/libzvgpu.so";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> functions;
    std::array<char, 512> line{};
    while (fgets(line.data(), line.size(), pipe)) {
        char type = 0;
        char name[400] = {};
        // The address is read but not stored, so a full line counts as 2 conversions, not 3. The
        // width 399 leaves room for the terminator in the 400-byte buffer. T is a global function
        // and W a weak symbol; other letters, such as those of data symbols, are passed over.
        if (sscanf(line.data(), "%*s %c %399s", &type, name) == 2 && (type == 'T' || type == 'W')) {
            functions.insert(name);
        }
    }
    // pclose gives the exit status of the command. Without this check a missing library or a
    // missing nm would show up only as a puzzling difference between the two sets.
    ASSERT_EQ(pclose(pipe), 0);
    // A set drops duplicates silently, so a name entered twice in the list in place of another
    // would leave 56 entries. The count catches that before the sets are compared.
    EXPECT_EQ(kExportNames.size(), 57u);
    EXPECT_EQ(functions, kExportNames);
}

// One call with its arguments already chosen, so that the test can run every export through the
// same signature. There is a single expected value because a null slot address and an empty slot
// must give the same result.
struct SlotCase {
    const char* name;
    int expected;
    std::function<int(EngineHandleSlot)> call;
};

// Lets exports that return nothing stand in the table. The 0 is made up here, so for these cases
// the test shows only that the call comes back and leaves the empty slot empty.
int Void(void (*f)(EngineHandleSlot), EngineHandleSlot slot) {
    f(slot);
    return 0;
}

// Every export that takes a slot, with its result for a null address and for an empty slot.
const std::vector<SlotCase>& SlotCases() {
    // The shared arguments are static so that the lambdas below can name them without capturing
    // anything; automatic variables could not be used that way and would be gone by the time the
    // cases run.
    static const EqualizerPreset preset{};
    static const uint8_t data[8] = {0, 0, 0, 1, 0x67, 0, 0, 0};
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Each lambda takes auto and is turned into a std::function over EngineHandleSlot.
    static const std::vector<SlotCase> cases = {
        {"InitVideoDecoderNullParam", -1, [](auto s) { return DIRADERU_InitVideoDecoder(s, nullptr, 1); }},
        {"InitAudioDecoderNullParam", -1, [](auto s) { return DIRADERU_InitAudioDecoder(s, nullptr); }},
        {"SetShowWnd", -1, [](auto s) { return DIRADERU_SetShowWnd(s, reinterpret_cast<void*>(1), 0); }},
        {"DecodeFrame", -1,
         [](auto s) {
             // The outputs start at 7 to show whether a refused call writes to them.
             int32_t n = 7, w = 7, h = 7;
             int r = DIRADERU_DecodeFrame(s, data, sizeof data, 3, nullptr, &n, &w, &h, true);
             // If the export changed any of the three outputs, the case returns -100, which cannot
             // match the expected -1. A call that returns -1 but stores a width of 0 therefore
             // still fails.
             return (n == 7 && w == 7 && h == 7) ? r : -100;
         }},
        {"ShowLastFrame", -1, [](auto s) { return DIRADERU_ShowLastFrame(s); }},
        {"SetOSDText", -1, [](auto s) { return DIRADERU_SetOSDText(s, "abc", 3); }},
        {"SetVideoDisplayScale", 0, [](auto s) { return DIRADERU_SetVideoDisplayScale(s, 1); }},
        {"SavePictureFile", -1,
         [](auto s) { return DIRADERU_SavePictureFile(s, L"/tmp/zvgpu-none.jpg", 0); }},
        {"Uninitgpu", 0, [](auto s) { return Void(DIRADERU_Uninitgpu, s); }},
        {"SetExitFlag", -1, [](auto s) { return DIRADERU_SetExitFlag(s, 1); }},
        {"iniFilterContext", -1, [](auto s) { return DIRADERU_iniFilterContext(s); }},
        {"DecordOneAudioFrame", 0,
         [](auto s) {
             uint8_t pcm[16];
             // Goes in as the capacity of the buffer, 16 bytes here. Only the return value is
             // compared, and for this export an empty slot gives 0, not -1.
             uint32_t n = sizeof pcm;
             return DIRADERU_DecordOneAudioFrame(s, data, sizeof data, pcm, &n);
         }},
        {"SetAudioVolume", -1, [](auto s) { return DIRADERU_SetAudioVolume(s, 50); }},
        {"SetAudioDecordQuit", 0, [](auto s) { return DIRADERU_SetAudioDecordQuit(s, 1); }},
        {"UnInitAudioDecoder", 0, [](auto s) { return Void(DIRADERU_UnInitAudioDecoder, s); }},
        {"EnableAudioEqualizer", -1, [](auto s) { return DIRADERU_EnableAudioEqualizer(s, true, &preset); }},
        {"EnableLowPassFilter", 0, [](auto s) { return DIRADERU_EnableLowPassFilter(s, true, 0.5f); }},
        {"EnableRemoveNoise", 0, [](auto s) { return DIRADERU_EnableRemoveNoise(s, true, 1); }},
        {"VideoPlaySetShowWnd", -1, [](auto s) { return VIDEOPLAY_SetShowWnd(s, nullptr, 0); }},
        {"VideoPlayReadOneFrame", -1,
         [](auto s) {
             // Left without a value on purpose of the check: the case looks at the return value
             // alone and never reads what the export might have stored.
             int32_t type;
             uint64_t time;
             return VIDEOPLAY_ReadOneFrame(s, &type, &time);
         }},
        {"VideoPlayDecodeOneFrame", -1, [](auto s) { return VIDEOPLAY_DecodeOneFrame(s, 0); }},
        {"VideoPlaySeekTimeTo", -1, [](auto s) { return VIDEOPLAY_SeekTimeTo(s, 0); }},
        {"VideoPlayUnitMediaFile", -1, [](auto s) { return VIDEOPLAY_UnitMediaFile(s); }},
        {"MemoryReadOneFrame", -1,
         [](auto s) {
             int32_t type;
             uint64_t time;
             return DIRADERU_MemoryReadOneFrame(s, &type, &time);
         }},
        {"MemoryDecodeOneFrame", -1, [](auto s) { return DIRADERU_MemoryDecodeOneFrame(s, 0); }},
        {"MemoryUnitMediaFile", -1, [](auto s) { return DIRADERU_MemoryUnitMediaFile(s); }},
        {"WriteMp4VideoData", -1,
         [](auto s) { return DIRADERU_WriteMp4VideoData(s, data, sizeof data, 3, 0, 40); }},
        {"WriteMp4AudioData", -1,
         [](auto s) { return DIRADERU_WriteMp4AudioData(s, data, sizeof data, 0, 0); }},
        {"CloseMp4File", -1, [](auto s) { return DIRADERU_CloseMp4File(s); }},
        {"ConvertPCMToAACGetEncConfig", 0,
         [](auto s) {
             uint8_t config[10];
             // The conversion exports report 0 on an empty slot, unlike the MP4 writing ones above
             // with their -1. Callers can see both, so the table fixes each value separately.
             int32_t n = 0;
             return DIRADERU_ConvertPCMToAACGetEncConfig(s, config, &n);
         }},
        {"ConvertPCMToAACEncode", 0,
         [](auto s) {
             uint8_t aac[4096];
             int32_t n = 0;
             return DIRADERU_ConvertPCMToAACEncode(s, data, sizeof data, aac, &n);
         }},
        {"ConvertPCMToAACEncodeAt", 0,
         [](auto s) {
             uint8_t aac[4096];
             int32_t n = 0;
             uint64_t pts = 0;
             return DIRADERU_ConvertPCMToAACEncodeAt(s, data, sizeof data, 1, aac, &n, &pts);
         }},
        {"ConvertPCMToAACUnit", 0, [](auto s) { return DIRADERU_ConvertPCMToAACUnit(s); }},
        {"ConvertAudioToPCMDecord", 0,
         [](auto s) {
             uint8_t pcm[64];
             int32_t n = 0;
             return DIRADERU_ConvertAudioToPCMDecord(s, data, sizeof data, pcm, &n);
         }},
        {"ConvertAudioToPCMUnit", 0, [](auto s) { return DIRADERU_ConvertAudioToPCMUnit(s); }},
        {"StopPlayMediaFile", -1, [](auto s) { return CommonFilePlay_StopPlayMediaFile(s); }},
        {"CommonSeekTimeTo", -1, [](auto s) { return CommonFilePlay_SeekTimeTo(s, 5); }},
        {"PauseMediaFile", -1, [](auto s) { return CommonFilePlay_PauseMediaFile(s, 1); }},
        {"FrameStep", -1, [](auto s) { return CommonFilePlay_FrameStep(s); }},
        {"SetCommonAudioVolume", -1, [](auto s) { return DIRADERU_SetCommonAudioVolume(s, 50); }},
        {"InitInputAvisParam", -1, [](auto s) { return DIRADERU_InitInputAvisParam(s, nullptr, 0); }},
        {"StartCombin", -1, [](auto s) { return DIRADERU_StartCombin(s); }},
        {"EndCombin", -1, [](auto s) { return DIRADERU_EndCombin(s); }},
        {"InitDecodeMutex", -1, [](auto s) { return DIRADERU_InitDecodeMutex(s, nullptr, 0); }},
        {"DecodeMultiVideoFrame", -1,
         [](auto s) { return DIRADERU_DecodeMultiVideoFrame(s, nullptr, 0, data, sizeof data, 3, 0); }},
        {"DecodeMultiVideoInputLastFrame", -1,
         [](auto s) { return DIRADERU_DecodeMultiVideoInputLastFrame(s, nullptr, 0, nullptr); }},
        {"EncodeToMultiVideo", -1, [](auto s) { return DIRADERU_EncodeToMultiVideo(s); }},
        {"UnitMultiVideo", -1, [](auto s) { return DIRADERU_UnitMultiVideo(s); }},
    };
    return cases;
}

// Runs each case twice, first with no slot at all and then with a slot that holds null. The trace
// adds the case name to a failure, since the expectations themselves are the same lines for the
// whole table.
TEST(ZvgpuExports, NullSlotAddressAndEmptySlotGiveTheEmptySlotResult) {
    for (const auto& c : SlotCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(nullptr), c.expected);
        // A new empty slot for each case, so that nothing one export leaves behind can reach the
        // next.
        void* empty = nullptr;
        EXPECT_EQ(c.call(&empty), c.expected);
        // A refused call must not put a player or any other object into the slot. This matters
        // most for the set-up exports, which are called here with a null parameter.
        EXPECT_EQ(empty, nullptr);
    }
}

// Follows one slot through audio set-up, a repeated set-up, volume, equalizer, decoding and the
// video clean-up, which must not free a player that the audio set-up made.
TEST(ZvgpuExports, AudioSetUpMakesAPlayerInTheCallersSlotAndTheAudioExportsReachIt) {
    // SDL's dummy driver needs no sound device, so the test also runs on machines without one. It
    // has to be set before the set-up, where audio may be opened; the final 1 replaces a value
    // already in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    void* slot = nullptr;
    const AudioDecodeParam param{1, 8000, 0, 11};  // G.711 A-law
    ASSERT_EQ(DIRADERU_InitAudioDecoder(&slot, &param), 0);
    ASSERT_NE(slot, nullptr);
    // Kept to show that a second set-up on a filled slot succeeds and leaves the same player in
    // place. A replacement would lose the only pointer to the first one.
    void* made = slot;
    EXPECT_EQ(DIRADERU_InitAudioDecoder(&slot, &param), 0);
    EXPECT_EQ(slot, made);
    EXPECT_EQ(DIRADERU_SetAudioVolume(&slot, 50), 0);
    EqualizerPreset preset{};
    preset.bandCount = 10;
    EXPECT_EQ(DIRADERU_EnableAudioEqualizer(&slot, true, &preset), 0);
    std::vector<uint8_t> frame(320, 0xD5);  // raw A-law silence
    std::vector<uint8_t> pcm(1024);
    // Passed in as the room in the buffer, 1024 bytes, and read back as the number of bytes
    // decoded.
    uint32_t pcmLength = static_cast<uint32_t>(pcm.size());
    EXPECT_EQ(DIRADERU_DecordOneAudioFrame(&slot, frame.data(), static_cast<int32_t>(frame.size()),
                                           pcm.data(), &pcmLength),
              0);
    // A-law has one byte per sample and decodes to 16-bit PCM: 320 bytes in are 320 samples, which
    // take 320 * 2 = 640 bytes.
    EXPECT_EQ(pcmLength, 640u);
    // Not made by the video set-up: the clean-up leaves it allocated, and it stays the caller's to drop.
    DIRADERU_Uninitgpu(&slot);
    // Succeeds only while the slot still leads to a player; an empty slot would give -1, as in the
    // table above.
    EXPECT_EQ(DIRADERU_SetAudioVolume(&slot, 20), 0);
    // The slot is an untyped pointer, and deleting it as void* would be undefined and run no
    // destructor, so it is cast back to the player's class first. This comes last because the slot
    // dangles afterwards.
    delete static_cast<zvgpu::CZVPlay*>(slot);
}

}  // namespace
