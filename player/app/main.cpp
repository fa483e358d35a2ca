// The program: one instance per program folder, its settings and texts, the main frame and the message loop.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "platform/skin/skin.h"
#include "platform/win/window_api.h"
#include "player/algolink/core/algorithm_link.h"
#include "player/app/crash_report.h"
#include "player/base/core/child_processes.h"
#include "player/base/core/ini_file.h"
#include "player/base/core/language_text.h"
#include "player/base/core/log.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/base/ui/message_dialog.h"
#include "player/play/core/play_settings.h"
#include "player/play/ui/engine_warm_up.h"
#include "player/search/core/search_library.h"
#include "player/shell/core/config_encoding.h"
#include "player/shell/core/render_driver_setting.h"
#include "player/shell/core/single_instance.h"
#include "player/shell/core/system_config.h"
#include "player/shell/core/test_server_settings.h"
#include "player/shell/core/video_password.h"
#include "player/shell/ui/main_frame.h"
#include "player/shell/ui/session_end.h"

namespace {

// What the play windows read of the newest published settings.
std::shared_ptr<const PlaySettings> PlaySettingsFromSystemInfo() {
    // The pointer is taken once, so all fields come from the same published settings even if newer
    // ones are published meanwhile.
    const std::shared_ptr<const SystemConfigInfo> info = zv::CurrentSystemInfo();
    auto settings = std::make_shared<PlaySettings>();
    if (info->nVideoKeyLen > 0)
        settings->videoKey.assign(info->szVideoKey, info->szVideoKey + std::min(info->nVideoKeyLen, 64));
    settings->addOsd = info->bAddOSD != 0;
    settings->mediaInfo = info->bMediaInfo != 0;
    settings->showFrameRate = info->bShowFrameRate != 0;
    settings->videoScale = info->nVideoScale;
    settings->lowPass = info->bLowPass != 0;
    settings->lowPassValue = info->fLowPassValue;
    settings->noiseRemoval = info->bNSEnable != 0;
    settings->noiseRemovalLevel = info->nNSValue;
    settings->delayTimeMs = info->nDelayTime;
    // A negative length counts as 0; cast directly, -1 would become 4294967295.
    settings->progressLengthMinutes = static_cast<uint32_t>(std::max(info->nProgressLength, 0));
    settings->removeAudio = info->bConvNoAudio != 0;
    settings->testServerSetting = CurrentTestServerSettings().HasAny();
    settings->enableSkipFrame = info->bEnableSkipFrame != 0;
    return settings;
}

// An existing folder is no error, and a failure to make one doesn't stop the start-up.
void MakeFolder(const std::wstring& folder) {
    std::error_code ignored;
    std::filesystem::create_directories(WStringToString(folder), ignored);
}

// Start-up failed in a way the operator must learn of: the log and a message box.
int StartFailed(const std::string& reason) {
    // The lock can fail before InitLogging has run, so the reason goes to standard error as well.
    // The result, 1, is the program's exit code.
    LogWarnA(ZV_LOG_LOCATION("StartFailed"), "start-up failed: %s\n", reason.c_str());
    std::fprintf(stderr, "QAROPlayer: %s\n", reason.c_str());
    const std::wstring text = GetLangString(L"Main_Msg_StartFailed") + L"\n" + StringToWString(reason);
    const std::wstring caption = GetLangString(L"Main_Msg_ClueOn");
    ShowMessageDialog(nullptr, text.c_str(), caption.c_str(), 0, 16);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    zv::win::InitApplication(argc, argv);
    // Comes after InitApplication, so that a locale set there doesn't stay in force for numbers:
    // 1.5 keeps its point in any language.
    std::setlocale(LC_NUMERIC, "C");

    const std::wstring cmdLineFile = argc > 1 ? StringToWString(argv[1]) : std::wstring();
    zv::SetCmdLineFile(cmdLineFile);
    const std::wstring folder = zv::GetProgramFolder();
    zv::SharedMemoryBlock handOff;
    // The block is one for the whole machine, so the folder's identity tells the programs of
    // different folders apart.
    handOff.SetOwner(zv::ProgramFolderIdentity(WStringToString(folder)));
    handOff.Create();
    const std::string lockPath = WStringToString(folder) + "/QAROPlayer.dat";

    // Lives until main returns, so a later start from this folder finds it held while this one is
    // still cleaning up.
    zv::InstanceLock lock;
    std::string error;
    switch (lock.Acquire(lockPath, &error)) {
        // A start without a recording to hand over, such as one with movie.mp4, ends quietly with
        // 0; only a failed write gives 1.
        case zv::InstanceLock::Result::kHeldByAnother:
            // The first instance plays the recording within half a second.
            if (zv::IsHandOffPath(cmdLineFile) && !handOff.Write(WStringToString(cmdLineFile))) {
                std::fprintf(stderr, "QAROPlayer: %s not handed to the running program\n", argv[1]);
                return 1;
            }
            return 0;
        case zv::InstanceLock::Result::kFailed:
            return StartFailed(error);
        case zv::InstanceLock::Result::kAcquired:
            handOff.Clear();  // left over by a run that ended before taking it
            break;
    }
    // A recording given to the program plays as soon as the main frame is built: the engine starts meanwhile.
    std::optional<EngineWarmUp> engineWarmUp;
    // Built only when a file was given, and kept until main returns.
    if (!cmdLineFile.empty()) engineWarmUp.emplace();

    zv::InitLogging();
    // The report's name is appended directly to this path, hence the slash at its end.
    zv::InstallCrashReport(WStringToString(folder) + "/log/");
    zv::shell::EndSessionOnSignals();
    CPaintManagerUI::SetResourcePath(folder + L"/SKin/");
    // Set first, because the clean-up and the conversion below take the path from GetConfigFile.
    zv::SetConfigFile(folder + L"/Congfig/SysTemConfig.ini");
    zv::RemoveLeftoverTemporaries(zv::GetConfigFile());
    ConvertConfigToUnicode(zv::GetConfigFile());
    zv::SetInfoDir(folder + L"/Info/");
    MakeFolder(zv::GetInfoDir());
    zv::RemoveLeftoverTemporaries(StringToWString(GetDeviceKeyFilePath()));
    InitOpenSsl();
    // Has to come before the search settings below, which copy their values from CurrentSystemInfo
    // once.
    LoadSystemConfig();
    ApplyRenderDriverSetting();
    zv::search::SetRecordChannelMask(static_cast<uint32_t>(zv::CurrentSystemInfo()->nRecordChn));
    // Negative times become 0 before the cast, which would turn them into huge unsigned ones.
    zv::search::SetEventWindowSeconds(
        static_cast<uint32_t>(std::max(0, zv::CurrentSystemInfo()->nEventBeforeTime)),
        static_cast<uint32_t>(std::max(0, zv::CurrentSystemInfo()->nEventAfterTime)));
    zv::algolink::SetTestServerSettingsProvider(CurrentTestServerSettings);
    // A function is handed over rather than values, so a play window that asks later gets the
    // settings published by then.
    zv::play::SetPlaySettingsProvider(PlaySettingsFromSystemInfo);
    zv::SetLanguageFile(folder + L"/Language/SvrLanguage.ini");
    // The program tests wait for "started in" before they start a second process.
    LogInfoA(ZV_LOG_LOCATION("main"), "started in %s", WStringToString(folder).c_str());

    int code = 0;
    {
        // The inner block destroys the frame before the link and the child processes are ended
        // below.
        CZVMainFrmDlg mainFrame;
        // The frame gets a pointer to the block, which was declared earlier in main and so
        // outlives it.
        mainFrame.SetHandOffBlock(&handOff);
        mainFrame.CreateAndShow(true, zv::win::SW_SHOWMAXIMIZED, 0x100, nullptr);
        // A skin that can't be built (the log names its file and line) leaves nothing to work with.
        if (!mainFrame.GetPaintManager()->GetRoot())
            return StartFailed(WStringToString(mainFrame.GetSkinFile()) + ": the skin can't be built");
        zv::shell::SetSessionEnd([&mainFrame] { mainFrame.EndSession(); });
        code = CPaintManagerUI::MessageLoop();
        // The callback refers to mainFrame, so it is removed before the frame is destroyed; a
        // session end arriving later would otherwise reach a dead object.
        zv::shell::SetSessionEnd(nullptr);
    }
    // Closes the link's socket for good: a later SendConnectToservice opens no connection.
    zv::algolink::StopTestServerLink();
    // Ends the converters and probes by name, so that they don't run on after the program.
    zv::ChildProcesses::Instance().EndAllOfName("ffmpeg");
    zv::ChildProcesses::Instance().EndAllOfName("ffprobe");
    LogInfoA(ZV_LOG_LOCATION("main"), "ended");
    return code;
}
