#pragma once
// An output file written under "<name>.part<ext>" beside its final path and renamed over it once complete:
// nothing half-written ever stands under the final name. Dropped without Commit, the partial file goes.

#include <cstdio>
#include <memory>
#include <string>

namespace zv::cut {

class StagedOutput {
public:
    explicit StagedOutput(std::wstring finalPath);
    ~StagedOutput();
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    const std::wstring& FinalPath() const { return final_; }
    const std::wstring& PartPath() const { return part_; }
    std::string PartPathUtf8() const;
    // Renames the partial file over the final path; false (the partial file removed) when that fails.
    bool Commit();

private:
    std::wstring final_;
    std::wstring part_;
    bool committed_ = false;
};

// A file of the C library, closed when dropped (a close whose result matters is done by hand first).
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// "<name>.part<ext>" of a path: ".part" goes before the extension of the file name, or at its end.
std::wstring PartPathOf(const std::wstring& path);
// The output would overwrite the source (the same file by its device and inode).
bool SameFile(const std::wstring& output, const std::wstring& source);

}  // namespace zv::cut
