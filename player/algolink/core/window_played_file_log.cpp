/*
 * Hands a play window's calls on to the program's log functions, each job reduced to path, play id
 * and cut type; the leading :: reaches the free functions that the members' names hide.
 */
#include "player/algolink/core/window_played_file_log.h"

#include "player/algolink/core/algorithm_link.h"

namespace zv::algolink {
namespace {

PlayedJob Played(const PlayJobInfo& job) {
    return {job.strFilePath, job.nPlayId, job.nCutType};
}

}  // namespace

void WindowPlayedFileLog::RecordPlayStartTime(const PlayJobInfo& job) {
    ::RecordPlayStartTime(files_, Played(job));
}

void WindowPlayedFileLog::RecordPlayEndTime(const PlayJobInfo& job) {
    ::RecordPlayEndTime(files_, Played(job));
}

void WindowPlayedFileLog::WriteFilePlayedInfo() {
    ::WriteFilePlayedInfo(files_);
}

}  // namespace zv::algolink
