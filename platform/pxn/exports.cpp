// The library's exported functions: the record handle and the caller's records around GrecFile.
#include <cstring>
#include <new>

#include "platform/debug/export_guard.h"
#include "platform/pxn/avfile_pxn.h"
#include "platform/pxn/grec_file.h"

using zv::pxn::GrecFile;

namespace {

constexpr char kLog[] = "pxn";

// The handle is the GrecFile pointer itself, so it must come from a successful open and must not
// be used after the close.
GrecFile* File(PXNHandle handle) {
    return static_cast<GrecFile*>(handle);
}

}  // namespace

// All reading state lives in each GrecFile, so there is nothing to set up or take down for the
// library.
int AVFILE_Initialize() {
    return 0;
}

int AVFILE_UnInitialize() {
    return 0;
}

int AVFILE_FEOpenFile(const char* path, int, int, int, int, PXNHandle* handle) {
    // The bodies use their pointers without checking them, so each pointer a body needs must be
    // named in the condition given here; -1 is the failure result.
    return zv::GuardExport(kLog, __func__, path != nullptr && handle != nullptr, -1, [&] {
        auto* file = new GrecFile;
        // The caller gets the object only after a successful Open. On failure it is deleted here,
        // which also closes its descriptor, and *handle keeps the value it had.
        if (!file->Open(path)) {
            delete file;
            return -1;
        }
        *handle = file;
        return 0;
    });
}

int AVFILE_FECloseFile(PXNHandle handle) {
    return zv::GuardExport(kLog, __func__, handle != nullptr, -1, [&] {
        // This also frees the buffer that the last frame's data pointer refers to.
        delete File(handle);
        return 0;
    });
}

int AVFILE_FESeekBegin(PXNHandle handle) {
    return zv::GuardExport(kLog, __func__, handle != nullptr, -1, [&] {
        File(handle)->SeekBegin();
        return 0;
    });
}

int AVFILE_FEGetFileInfo(PXNHandle handle, PXNFileInfo* info) {
    return zv::GuardExport(kLog, __func__, handle != nullptr && info != nullptr, -1, [&] {
        const zv::pxn::GrecHeader& h = File(handle)->Header();
        info->startTimeUs = h.startUs;
        info->endTimeUs = h.endUs;
        info->frameRate = h.frameRate;
        info->streamType = h.streamType;
        return 0;
    });
}

int AVFILE_FEGetWaveFormat(PXNHandle handle, PXNWaveFormat* format, int* bitsPerSample, int* encoding,
                           int* rate) {
    // Only the handle is required; each of the four outputs may be null and is then skipped.
    return zv::GuardExport(kLog, __func__, handle != nullptr, -1, [&] {
        const zv::pxn::GrecHeader& h = File(handle)->Header();
        // Reported for every file, as the record header is not consulted for it, even when the
        // channel count is 0.
        constexpr int kBits = 16;
        if (format) {
            format->channels = h.channels;
            format->bitsPerSample = kBits;
            format->sampleRate = h.sampleRate;
        }
        if (bitsPerSample) *bitsPerSample = kBits;
        if (encoding) *encoding = h.encoding;
        if (rate) *rate = h.rateCode;
        return 0;
    });
}

int AVFILE_FEReadFrame(PXNHandle handle, PXNFrameInfo* frame, PXNFrameExtra*) {
    return zv::GuardExport(kLog, __func__, handle != nullptr && frame != nullptr, -1, [&] {
        zv::pxn::GrecRecord record;
        // Reading into a local record first leaves the caller's frame untouched on failure. The
        // data pointer handed on afterwards still belongs to the file's buffer.
        if (!File(handle)->Read(record)) return -1;
        frame->ptsUs = record.ptsUs;
        frame->data = record.data;
        frame->size = record.size;
        frame->type = record.type;
        return 0;
    });
}

int AVFILE_FEGetTerminalInfo(PXNHandle handle, PXNTerminalInfo* info) {
    return zv::GuardExport(kLog, __func__, handle != nullptr && info != nullptr, -1, [&] {
        // Both arrays hold 64 bytes, and Open has already put a NUL in the last one, so the copy
        // is terminated.
        std::memcpy(info->text, File(handle)->Header().terminal, sizeof info->text);
        return 0;
    });
}

int AVFILE_FESeekIFrame(PXNHandle handle, uint64_t timeUs) {
    // Fails when the file has no key frame; a time before the first one still succeeds.
    return zv::GuardExport(kLog, __func__, handle != nullptr, -1,
                           [&] { return File(handle)->SeekKeyFrame(timeUs) ? 0 : -1; });
}
