#include "player/export/core/staged_output.h"

#include <cstdio>
#include <filesystem>

#include "player/base/core/log.h"
#include "player/base/core/text_convert.h"

namespace zv::cut {

std::wstring PartPathOf(const std::wstring& path) {
    const size_t slash = path.rfind(L'/');
    const size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return path + L".part";
    return path.substr(0, dot) + L".part" + path.substr(dot);
}

bool SameFile(const std::wstring& output, const std::wstring& source) {
    std::error_code error;
    return std::filesystem::equivalent(WStringToString(output), WStringToString(source), error) && !error;
}

StagedOutput::StagedOutput(std::wstring finalPath)
    : final_(std::move(finalPath)), part_(PartPathOf(final_)) {}

StagedOutput::~StagedOutput() {
    if (committed_) return;
    std::error_code error;
    std::filesystem::remove(WStringToString(part_), error);
}

std::string StagedOutput::PartPathUtf8() const {
    return WStringToString(part_);
}

bool StagedOutput::Commit() {
    if (std::rename(PartPathUtf8().c_str(), WStringToString(final_).c_str()) != 0) {
        LogWarnA(ZV_LOG_LOCATION("StagedOutput::Commit"), "rename to %ls failed\n", final_.c_str());
        return false;
    }
    committed_ = true;
    return true;
}

}  // namespace zv::cut
