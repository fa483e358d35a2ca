#pragma once
// The texts the backup shows while it runs: the current file with its percent, a failure, and the time
// the run has taken.
#include <cstdint>
#include <string>

namespace zv::backup {

// label + source + "--->" + target + "(" + percent with two decimals + "%)".
std::wstring MakeCurrentFileText(const std::wstring& label, const std::wstring& source,
                                 const std::wstring& target, double percent);
// title + " " + name + " " + fail text.
std::wstring MakeBackupFailText(const std::wstring& title, const std::wstring& failText,
                                const std::wstring& name);
// The page's title and "Backup_Fail" around the name.
std::wstring MakeBackupFailText(const std::wstring& name);
// "<used time>:[<d><day>]<h><hour><m><minute><s><second>" of the milliseconds from start to end (now when
// end is 0; nothing when end is not after start).
std::wstring MakeUsedTimeText(uint64_t startMs, uint64_t endMs, uint64_t nowMs);

}  // namespace zv::backup
