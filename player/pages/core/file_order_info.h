#pragma once
// One file of a folder's play order ("FilePlayOrder.csv"), and one played file of the played-file log.

#include <map>
#include <string>

struct FileOrderInfo {
    std::string fileName;  // narrow
    int filePlayId = 0;
    int fileWarnType = 0;
    std::string playStartText;  // local time "%04d-%02d-%02d %02d:%02d:%02d;" when the file started
    std::string playEndText;    // the same when it ended
};

// A play window's played files by play id.
using PlayedFileMap = std::map<int, FileOrderInfo>;
