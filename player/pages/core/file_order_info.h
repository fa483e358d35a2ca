#pragma once
// One file of a folder's play order ("FilePlayOrder.csv"), and one played file of a play window's log of
// played files.

#include <string>

struct FileOrderInfo {
    std::string fileName;  // the order file: the name without folder; the played-file log: the full path
    int filePlayId = 0;
    int fileWarnType = 0;
    // The local time at which the file started and ended, as "%04d-%02d-%02d %02d:%02d:%02d;"; empty until
    // then.
    std::string playStartText;
    std::string playEndText;
};
