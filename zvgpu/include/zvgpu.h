#pragma once
// Public interface of the media engine (libzvgpu.so): flat exported functions over opaque handles and packed
// little-endian records.
//
// Handle slots: every export that works on an engine object takes the address of a pointer variable that the
// caller owns. The address must not be null (an export given a null address does nothing and returns its
// empty-slot result); the pointer it holds may be null (an empty slot). Creating exports allocate the object
// and store it in the slot; the caller never frees an engine object itself. An export called with an empty
// slot does nothing and returns -1 unless its comment says otherwise.
#include <cstddef>
#include <cstdint>

#if defined(__GNUC__)
#define ZVGPU_API extern "C" __attribute__((visibility("default")))
#else
#define ZVGPU_API extern "C"
#endif

typedef void* EngineHandle;
typedef EngineHandle* EngineHandleSlot;

#pragma pack(push, 1)

// Video stream description: input of the decoder, writer and combiner set-ups, output of the media-file
// opens.
struct VideoDecodeParam {
    int32_t width;
    int32_t height;
    int32_t videoType;  // 0 H.264, 1 H.265
    int32_t framerate;
    int32_t reserved;  // 0
};

// Audio stream description of a recording's voice frames.
struct AudioDecodeParam {
    int32_t channel;
    int32_t samplerate;
    int32_t bit;
    int32_t compress;  // the audio codec code: index of the recording's codec name in the codec table (0..12)
};

// One equalizer preset: name, band count (10), pre-amplification and the ten band gains, all in dB.
struct EqualizerPreset {
    char name[16];
    int32_t bandCount;
    float f_preamp;
    float f_amp[10];
};

// Data of player event 1: the opened media file.
struct CommonPlayMediaInfo {
    int32_t width;
    int32_t height;
    int32_t videoType;  // 1 H.265, 0 H.264 and every other codec
    int32_t framerate;
    int64_t duration;  // microseconds
    int32_t audioChannels;
    int32_t audioSamplerate;  // 0 when the file has no audio
    uint8_t reserved[8];
};

// Data of player event 2: one decoded picture or one audio frame taken for output.
struct CommonPlayFrameInfo {
    int32_t mediatype;  // 0 video, 1 audio
    uint8_t reserved[4];
    uint64_t pts;  // whole seconds
};

// The grid of a combine: 64 bytes not read, the input count and the cell count (1, 4, 9 or 16).
struct CombineGridParam {
    uint8_t unused[64];
    int32_t inputCount;
    int32_t gridCount;
};

// One input file of the file combiner.
struct CombineInputFile {
    char path[520];
    int32_t cell;  // 0-based grid position, row-major
    int32_t effect;
    int32_t reserved;
};

// One input stream of the live-stream combiner.
struct CombineInputStream {
    VideoDecodeParam video;
    int32_t cell;
    int32_t effect;
    int32_t reserved;
};

#pragma pack(pop)

static_assert(sizeof(VideoDecodeParam) == 20);
static_assert(sizeof(AudioDecodeParam) == 16);
static_assert(sizeof(EqualizerPreset) == 64);
static_assert(offsetof(EqualizerPreset, f_preamp) == 20 && offsetof(EqualizerPreset, f_amp) == 24);
static_assert(sizeof(CommonPlayMediaInfo) == 40);
static_assert(offsetof(CommonPlayMediaInfo, duration) == 16 &&
              offsetof(CommonPlayMediaInfo, audioSamplerate) == 28);
static_assert(sizeof(CommonPlayFrameInfo) == 16 && offsetof(CommonPlayFrameInfo, pts) == 8);
static_assert(sizeof(CombineGridParam) == 72);
static_assert(sizeof(CombineInputFile) == 532);
static_assert(sizeof(CombineInputStream) == 32);

// Player event codes handed to PlayerEventCallback.
enum PlayerEventCode : uint16_t {
    kPlayerEventMediaInfo = 1,  // CommonPlayMediaInfo, 40 bytes
    kPlayerEventFrame = 2,      // CommonPlayFrameInfo, 16 bytes
    kPlayerEventVideoEnd = 3,   // sixteen zero bytes
    kPlayerEventDropFile = 5,   // UTF-8 path with its NUL
};

// The host's callback of the embedded media-file player: event code, always 0, event data, its byte length,
// the user value. Called on the player's own threads; the data is valid only during the call.
typedef void (*PlayerEventCallback)(uint16_t code, int32_t zero, const void* data, uint32_t length,
                                    void* user);

// Read function of in-memory media: fills the buffer and returns the byte count, 0 or negative at the end.
typedef int (*MediaReadCallback)(void* opaque, uint8_t* buffer, int size);

// Live video. The window is the X11 window id of a native child window, passed as a pointer.
ZVGPU_API int DIRADERU_InitVideoDecoder(EngineHandleSlot slot, const VideoDecodeParam* param,
                                        int32_t bConfigAcc);
ZVGPU_API int DIRADERU_SetShowWnd(EngineHandleSlot slot, void* window, int32_t windowNumber);
ZVGPU_API int DIRADERU_DecodeFrame(EngineHandleSlot slot, const uint8_t* data, uint32_t size, int32_t bKey,
                                   void* unused, int32_t* frameBytes, int32_t* width, int32_t* height,
                                   bool show);
ZVGPU_API int DIRADERU_ShowLastFrame(EngineHandleSlot slot);
ZVGPU_API int DIRADERU_SetOSDText(EngineHandleSlot slot, const char* text, int32_t length);
ZVGPU_API int DIRADERU_SetVideoDisplayScale(EngineHandleSlot slot, int32_t mode);  // 0 always
ZVGPU_API int DIRADERU_SavePictureFile(EngineHandleSlot slot, const wchar_t* path, int32_t pictureType);
ZVGPU_API void DIRADERU_Uninitgpu(EngineHandleSlot slot);
ZVGPU_API int DIRADERU_SetExitFlag(EngineHandleSlot slot, int32_t flag);
ZVGPU_API int DIRADERU_GetWidthAndHeightByIFrame(int32_t codec, const uint8_t* frame, int32_t length,
                                                 uint16_t* width, uint16_t* height);
ZVGPU_API int DIRADERU_iniFilterContext(EngineHandleSlot slot);

// Live audio.
ZVGPU_API int DIRADERU_InitAudioDecoder(EngineHandleSlot slot, const AudioDecodeParam* param);
ZVGPU_API int DIRADERU_DecordOneAudioFrame(EngineHandleSlot slot, const uint8_t* frame, int32_t length,
                                           uint8_t* pcm, uint32_t* pcmLength);  // 0 always
ZVGPU_API int DIRADERU_SetAudioVolume(EngineHandleSlot slot, int32_t volume);
// Non-zero silences the sound output and holds what it has queued (a pause); 0 plays on. 0 always.
ZVGPU_API int DIRADERU_SetAudioDecordQuit(EngineHandleSlot slot, int32_t quit);
// Releases the player's audio decoders and drops the sound queued in the output and not yet played (a speed
// change, a seek or a stop of the play that queued it).
ZVGPU_API void DIRADERU_UnInitAudioDecoder(EngineHandleSlot slot);
ZVGPU_API int DIRADERU_EnableAudioEqualizer(EngineHandleSlot slot, bool enable,
                                            const EqualizerPreset* preset);
ZVGPU_API int DIRADERU_EnableLowPassFilter(EngineHandleSlot slot, bool enable, float cutoff);  // 0 always
ZVGPU_API int DIRADERU_EnableRemoveNoise(EngineHandleSlot slot, bool enable, int32_t type);    // 0 always

// Media-file and in-memory play.
ZVGPU_API int VIDEOPLAY_InitMediaFile(EngineHandleSlot slot, const char* path, VideoDecodeParam* param,
                                      void* unused, uint64_t* duration);
ZVGPU_API int VIDEOPLAY_SetShowWnd(EngineHandleSlot slot, void* window, int32_t windowNumber);
ZVGPU_API int VIDEOPLAY_ReadOneFrame(EngineHandleSlot slot, int32_t* mediaType, uint64_t* time);
ZVGPU_API int VIDEOPLAY_DecodeOneFrame(EngineHandleSlot slot, int32_t mediaType);
ZVGPU_API int VIDEOPLAY_SeekTimeTo(EngineHandleSlot slot, uint64_t target);  // -1 always
ZVGPU_API int VIDEOPLAY_UnitMediaFile(EngineHandleSlot slot);
ZVGPU_API int DIRADERU_MemoryInitMediaFile(EngineHandleSlot slot, MediaReadCallback read, void* opaque,
                                           VideoDecodeParam* param, void* unused, uint64_t* duration);
ZVGPU_API int DIRADERU_MemoryReadOneFrame(EngineHandleSlot slot, int32_t* mediaType, uint64_t* time);
ZVGPU_API int DIRADERU_MemoryDecodeOneFrame(EngineHandleSlot slot, int32_t mediaType);
ZVGPU_API int DIRADERU_MemoryUnitMediaFile(EngineHandleSlot slot);

// MP4/AVI writing.
ZVGPU_API int DIRADERU_CreateMp4FileInit(EngineHandleSlot slot, const VideoDecodeParam* param,
                                         const char* path, uint64_t firstPts);
ZVGPU_API int DIRADERU_WriteMp4VideoData(EngineHandleSlot slot, const uint8_t* frame, uint32_t size,
                                         uint32_t frameType, uint64_t pts, int32_t duration);
// pts: the microsecond time of the AAC frame's first sample on the clock of the video's pts, or 0 to
// follow the frame written before.
ZVGPU_API int DIRADERU_WriteMp4AudioData(EngineHandleSlot slot, const uint8_t* frame, uint32_t length,
                                         uint64_t pts, int32_t unused);
// Writes the trailer, closes the file and frees the writer: 0, or negative when the file could not be
// completed (its trailer or last bytes not written); -1 for an empty slot.
ZVGPU_API int DIRADERU_CloseMp4File(EngineHandleSlot slot);

// Voice-to-AAC and voice-to-PCM conversion: 1 success, 0 failure (also for an empty slot).
ZVGPU_API int DIRADERU_ConvertPCMToAACInit(EngineHandleSlot slot, const AudioDecodeParam* param);
ZVGPU_API int DIRADERU_ConvertPCMToAACGetEncConfig(EngineHandleSlot slot, uint8_t* config, int32_t* length);
ZVGPU_API int DIRADERU_ConvertPCMToAACEncode(EngineHandleSlot slot, const uint8_t* frame, uint32_t length,
                                             uint8_t* aac, int32_t* aacLength);
// As DIRADERU_ConvertPCMToAACEncode for a voice frame whose first sample lies at pts (microseconds, 0: no
// time): *aacPts receives the time of the AAC frame's first sample when one was produced (0 when its voice
// had no time), for DIRADERU_WriteMp4AudioData.
ZVGPU_API int DIRADERU_ConvertPCMToAACEncodeAt(EngineHandleSlot slot, const uint8_t* frame, uint32_t length,
                                               uint64_t pts, uint8_t* aac, int32_t* aacLength,
                                               uint64_t* aacPts);
ZVGPU_API int DIRADERU_ConvertPCMToAACUnit(EngineHandleSlot slot);
ZVGPU_API int DIRADERU_ConvertAudioToPCMInit(EngineHandleSlot slot, const AudioDecodeParam* param);
ZVGPU_API int DIRADERU_ConvertAudioToPCMDecord(EngineHandleSlot slot, const uint8_t* frame, int32_t length,
                                               uint8_t* pcm, int32_t* pcmLength);
ZVGPU_API int DIRADERU_ConvertAudioToPCMUnit(EngineHandleSlot slot);

// Embedded media-file player. The control exports return -1 in every case.
ZVGPU_API int CommonFilePlay_PlayMediaFile(EngineHandleSlot slot, const char* path, void* window,
                                           PlayerEventCallback callback, void* user);
ZVGPU_API int CommonFilePlay_StopPlayMediaFile(EngineHandleSlot slot);
ZVGPU_API int CommonFilePlay_SeekTimeTo(EngineHandleSlot slot, uint64_t seconds);
ZVGPU_API int CommonFilePlay_PauseMediaFile(EngineHandleSlot slot, int32_t pause);
ZVGPU_API int CommonFilePlay_FrameStep(EngineHandleSlot slot);
ZVGPU_API int DIRADERU_SetCommonAudioVolume(EngineHandleSlot slot, int32_t volume);

// Grid combiner of media files.
ZVGPU_API int DIRADERU_InitOutputAviParam(EngineHandleSlot slot, const char* path,
                                          const VideoDecodeParam* param, const CombineGridParam* grid);
ZVGPU_API int DIRADERU_InitInputAvisParam(EngineHandleSlot slot, const CombineInputFile* inputs,
                                          int32_t count);
ZVGPU_API int DIRADERU_StartCombin(EngineHandleSlot slot);
ZVGPU_API int DIRADERU_EndCombin(EngineHandleSlot slot);

// Grid combiner of live streams.
ZVGPU_API int DIRADERU_InitMultiVideoParam(EngineHandleSlot slot, const char* path,
                                           const VideoDecodeParam* param, const CombineGridParam* grid);
ZVGPU_API int DIRADERU_InitDecodeMutex(EngineHandleSlot slot, const CombineInputStream* inputs,
                                       int32_t count);
ZVGPU_API int DIRADERU_DecodeMultiVideoFrame(EngineHandleSlot slot, void* unused, int32_t input,
                                             const uint8_t* data, int32_t size, int32_t frameType,
                                             int64_t unused2);
ZVGPU_API int DIRADERU_DecodeMultiVideoInputLastFrame(EngineHandleSlot slot, void* unused, int32_t input,
                                                      void* unused2);
ZVGPU_API int DIRADERU_EncodeToMultiVideo(EngineHandleSlot slot);
ZVGPU_API int DIRADERU_UnitMultiVideo(EngineHandleSlot slot);
