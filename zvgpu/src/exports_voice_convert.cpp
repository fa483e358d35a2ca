// Voice conversion exports: the voice-to-AAC transcoder and the voice-to-PCM decoder behind the caller's
// handle slot. Each returns 1 on success and 0 otherwise, also for an empty slot.
#include <new>

#include "platform/debug/export_guard.h"
#include "zvgpu/include/zvgpu.h"
#include "zvgpu/src/handle_slot.h"
#include "zvgpu/writer/decord_pcm.h"
#include "zvgpu/writer/hs_audio_to_aac.h"

using zvgpu::CDecordPCM;
using zvgpu::CHSAudioToAAC;
using zvgpu::SlotObject;

namespace {

// Two separate converters share the slot scheme here: CHSAudioToAAC turns voice frames into AAC,
// and CDecordPCM turns them into PCM. Each is created by its init call, fed one frame per call and
// freed by its unit call, and each export picks the type it reads from the slot, so one slot
// serves one converter at a time. The AAC side can also report the encoder's configuration and
// carry timestamps.
constexpr const char* kLog = "zvgpu";

}  // namespace

int DIRADERU_ConvertPCMToAACInit(EngineHandleSlot slot, const AudioDecodeParam* param) {
    // Checked outside the guard, since the slot is read and written before the guard runs.
    if (!slot) return 0;
    CHSAudioToAAC* transcoder = new (std::nothrow) CHSAudioToAAC;
    if (!transcoder) return 0;
    // The new transcoder is allocated first, so when memory runs out the old one survives in the
    // slot. A slot that is not empty must hold a CHSAudioToAAC, as it is deleted as that type.
    delete SlotObject<CHSAudioToAAC>(slot);  // a transcoder left in the slot is released, not leaked
    *slot = transcoder;                      // kept whatever the outcome: the caller releases it
    // A null param gives 0 here with the transcoder already stored, so a failed init is still
    // followed by DIRADERU_ConvertPCMToAACUnit.
    return zv::GuardExport(kLog, __func__, param != nullptr, 0,
                           [&] { return transcoder->InitHSAudioToAACEncoder(*param); });
}

int DIRADERU_ConvertPCMToAACGetEncConfig(EngineHandleSlot slot, uint8_t* config, int32_t* length) {
    CHSAudioToAAC* transcoder = SlotObject<CHSAudioToAAC>(slot);
    return zv::GuardExport(kLog, __func__, transcoder != nullptr, 0,
                           [&] { return transcoder->GetEncoderConfig(config, length); });
}

int DIRADERU_ConvertPCMToAACEncode(EngineHandleSlot slot, const uint8_t* frame, uint32_t length, uint8_t* aac,
                                   int32_t* aacLength) {
    CHSAudioToAAC* transcoder = SlotObject<CHSAudioToAAC>(slot);
    return zv::GuardExport(kLog, __func__, transcoder != nullptr, 0,
                           [&] { return transcoder->HSAudioToAACEncoder(frame, length, aac, aacLength); });
}

int DIRADERU_ConvertPCMToAACEncodeAt(EngineHandleSlot slot, const uint8_t* frame, uint32_t length,
                                     uint64_t pts, uint8_t* aac, int32_t* aacLength, uint64_t* aacPts) {
    CHSAudioToAAC* transcoder = SlotObject<CHSAudioToAAC>(slot);
    return zv::GuardExport(kLog, __func__, transcoder != nullptr, 0, [&] {
        // This is the method used by DIRADERU_ConvertPCMToAACEncode with two more arguments: pts
        // goes in with the voice frame, and aacPts receives the time that belongs to the AAC
        // output.
        return transcoder->HSAudioToAACEncoder(frame, length, aac, aacLength, pts, aacPts);
    });
}

int DIRADERU_ConvertPCMToAACUnit(EngineHandleSlot slot) {
    CHSAudioToAAC* transcoder = SlotObject<CHSAudioToAAC>(slot);
    return zv::GuardExport(kLog, __func__, transcoder != nullptr, 0, [&] {
        // Release runs while the object is still whole, ahead of the destructor.
        transcoder->Release();
        delete transcoder;
        return 1;
    });
}

int DIRADERU_ConvertAudioToPCMInit(EngineHandleSlot slot, const AudioDecodeParam* param) {
    if (!slot) return 0;
    CDecordPCM* decoder = new (std::nothrow) CDecordPCM;
    if (!decoder) return 0;
    *slot = decoder;
    // The decoder is in the slot before Init runs, so it has to be freed with
    // DIRADERU_ConvertAudioToPCMUnit even when this returns 0.
    return zv::GuardExport(kLog, __func__, param != nullptr, 0, [&] { return decoder->Init(*param); });
}

int DIRADERU_ConvertAudioToPCMDecord(EngineHandleSlot slot, const uint8_t* frame, int32_t length,
                                     uint8_t* pcm, int32_t* pcmLength) {
    CDecordPCM* decoder = SlotObject<CDecordPCM>(slot);
    // Decode's result is returned as it is, so a 0 can mean a frame that gave nothing as well as a
    // missing decoder.
    return zv::GuardExport(kLog, __func__, decoder != nullptr, 0,
                           [&] { return decoder->Decode(frame, length, pcm, pcmLength); });
}

int DIRADERU_ConvertAudioToPCMUnit(EngineHandleSlot slot) {
    CDecordPCM* decoder = SlotObject<CDecordPCM>(slot);
    return zv::GuardExport(kLog, __func__, decoder != nullptr, 0, [&] {
        // Unlike the transcoder, the decoder gets no separate release call; its destructor does
        // what is needed.
        delete decoder;
        return 1;
    });
}
