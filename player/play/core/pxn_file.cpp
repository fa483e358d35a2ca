/*
 * Wraps a vendor library that is loaded at run time, so the program also starts without it.
 * Library() loads it once and looks up its functions; CPXNFile objects share that table and count
 * themselves in g_users, so the first one initialises the library and the last one shuts it down.
 * The file calls go through OnFile, which needs both the function and a handle from OpenPXNFile.
 */
#include "player/play/core/pxn_file.h"

#include <dlfcn.h>

#include <mutex>

#include "player/base/core/log.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"

namespace {

// The library's functions, looked up once when the first CPXNFile loads it.
struct PxnLibrary {
    // decltype takes the signature from the header's declaration without using the function, so no
    // link to the library is needed.
    decltype(&AVFILE_Initialize) initialize = nullptr;
    decltype(&AVFILE_UnInitialize) uninitialize = nullptr;
    decltype(&AVFILE_FEOpenFile) open = nullptr;
    decltype(&AVFILE_FECloseFile) close = nullptr;
    decltype(&AVFILE_FESeekBegin) seekBegin = nullptr;
    decltype(&AVFILE_FEGetFileInfo) fileInfo = nullptr;
    decltype(&AVFILE_FEGetWaveFormat) waveFormat = nullptr;
    decltype(&AVFILE_FEReadFrame) readFrame = nullptr;
    decltype(&AVFILE_FEGetTerminalInfo) terminalInfo = nullptr;
    decltype(&AVFILE_FESeekIFrame) seekIFrame = nullptr;
};

// Held across the initialise and uninitialise calls too, so a second object can't go on before the
// first has finished initialising.
std::mutex g_users_lock;
int g_users = 0;  // CPXNFile objects alive: the library is initialised while there is one

template <class F>
void Bind(void* module, const char* name, F& function) {
    // A library that didn't load or a missing symbol gives null, which callers must test before
    // the call.
    function = module ? reinterpret_cast<F>(dlsym(module, name)) : nullptr;
}

const PxnLibrary& Library() {
    // A function-local static: built once even when several threads arrive together. A failed load
    // is kept as a table of nulls and not tried again.
    static const PxnLibrary library = [] {
        PxnLibrary l;
        const std::string path = WStringToString(zv::GetProgramFolder()) + "/libavfile_pxn.so";
        // RTLD_NOW resolves the library's symbols here, so an unresolved one fails the load
        // instead of a later call.
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);  // kept for the whole run
        Bind(module, "AVFILE_Initialize", l.initialize);
        Bind(module, "AVFILE_UnInitialize", l.uninitialize);
        Bind(module, "AVFILE_FEOpenFile", l.open);
        Bind(module, "AVFILE_FECloseFile", l.close);
        Bind(module, "AVFILE_FESeekBegin", l.seekBegin);
        Bind(module, "AVFILE_FEGetFileInfo", l.fileInfo);
        Bind(module, "AVFILE_FEGetWaveFormat", l.waveFormat);
        Bind(module, "AVFILE_FEReadFrame", l.readFrame);
        Bind(module, "AVFILE_FEGetTerminalInfo", l.terminalInfo);
        Bind(module, "AVFILE_FESeekIFrame", l.seekIFrame);
        return l;
    }();
    return library;
}

// A call on the open file: -1 without the function or without an open file.
template <class F, class... Args>
int OnFile(F function, PXNHandle file, Args... args) {
    return function && file ? function(file, args...) : -1;
}

}  // namespace

CPXNFile::CPXNFile() {
    const PxnLibrary& library = Library();
    std::lock_guard<std::mutex> lock(g_users_lock);
    // Counted even when the library is absent, so the destructor's countdown still matches.
    if (g_users++ == 0 && library.initialize) library.initialize();
}

CPXNFile::~CPXNFile() {
    // Closes the file while the library is still initialised; the countdown below may shut it
    // down.
    ClosePXNFile();
    const PxnLibrary& library = Library();
    std::lock_guard<std::mutex> lock(g_users_lock);
    if (--g_users == 0 && library.uninitialize) library.uninitialize();
}

int CPXNFile::OpenPXNFile(const std::string& path) {
    const PxnLibrary& library = Library();
    if (!library.open) return -1;
    // The old file is closed before the new one opens, otherwise its handle would be overwritten
    // and lost. It stays closed when the new open fails.
    ClosePXNFile();
    return library.open(path.c_str(), 1, 0, 0, 0, &m_hFile);
}

int CPXNFile::ClosePXNFile() {
    const PxnLibrary& library = Library();
    if (!library.close) return -1;
    if (m_hFile) {
        library.close(m_hFile);
        // Reset so that a second close, such as the destructor's, doesn't pass the old handle
        // again; closing with no file open returns 0.
        m_hFile = nullptr;
    }
    return 0;
}

int CPXNFile::SeekPXNBegin() {
    return OnFile(Library().seekBegin, m_hFile);
}

int CPXNFile::GetPXNFileInfo(PXNFileInfo* info) {
    return OnFile(Library().fileInfo, m_hFile, info);
}

int CPXNFile::GetPXNWaveFormat(PXNWaveFormat* format, int* bitsPerSample, int* encoding, int* rate) {
    return OnFile(Library().waveFormat, m_hFile, format, bitsPerSample, encoding, rate);
}

int CPXNFile::FEReadPXNFrame(PXNFrameInfo* frame, PXNFrameExtra* extra) {
    return OnFile(Library().readFrame, m_hFile, frame, extra);
}

int CPXNFile::GetPXNTerminalInfo(PXNTerminalInfo* info) {
    return OnFile(Library().terminalInfo, m_hFile, info);
}

int CPXNFile::SeekPXNIFrame(uint64_t timeUs) {
    return OnFile(Library().seekIFrame, m_hFile, timeUs);
}

// rate is compared as a code, not in Hz: 1, 2 and 4 have their own results and other values share
// the last one. Encoding 2 with rate 2 gives 7, with rate 3 it gives 9; encodings 5 to 9 ignore
// the rate.
int GetPXNAudioType(int encoding, int rate) {
    switch (encoding) {
        case 2:
            return rate == 1 ? 10 : rate == 2 ? 7 : rate == 4 ? 8 : 9;
        case 3:
            return rate == 1 ? 6 : rate == 2 ? 4 : rate == 4 ? 5 : 3;
        case 5:
        case 7:
            return 12;
        case 6:
        case 8:
            return 11;
        case 9:
            return 2;
        default:
            LogInfoA(ZV_LOG_LOCATION("CPlayVideoWnd::GetPXNAudioType"),
                     "Unsupply Type:audioEnc:%d,AudioRate:%d", encoding, rate);
            // An unknown encoding is logged and gets the same type as encoding 3 with a rate other
            // than 1, 2 or 4.
            return 3;
    }
}
