#pragma once
// One recording found on a recorder card, with the card root its file lies under ("/media/card/", ending
// in "/"), so that a record of any card opens its own file.
#include <string>

#include "searchlib/include/zvsearch.h"

namespace zv::analysis {

struct AnalysisResult {
    RecFileInfo record{};
    std::string root;
};

}  // namespace zv::analysis
