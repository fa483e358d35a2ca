#pragma once
// An output file written under "<name>.part<ext>" beside its final path and renamed over it once complete:
// nothing half-written ever stands under the final name. Dropped without Commit, the partial file goes.
// While it lives, every partial file of its output ("<name>.part" and what follows it: the conversions' own
// files too) is held: made, the output's folder loses the partial files that no output of this program
// holds, which a killed program left behind.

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
    std::string stem_;  // the beginning of its partial files' paths
    bool committed_ = false;
};

// A file of the C library, closed when dropped (a close whose result matters is done by hand first).
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// "<name>.part<ext>" of a path: ".part" goes before the extension of the file name, or at its end.
std::wstring PartPathOf(const std::wstring& path);
// A name of a partial output file: "<name>.part", "<name>.part.<ext>" or a conversion's
// "<name>.partnew.<ext>", the extension without a dot.
bool IsPartFileName(const std::string& name);
// Removes the partial files directly in the folder that no output of this program holds.
void RemoveAbandonedPartFiles(const std::string& folder);
// The output would overwrite the source (the same file by its device and inode).
bool SameFile(const std::wstring& output, const std::wstring& source);

}  // namespace zv::cut
