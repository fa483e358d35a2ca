#pragma once
// Whether a window's texts fit their controls, as they are laid out now.

#include <string>
#include <vector>

class CControlUI;

namespace zv::skin {

// The visible labels, buttons, options and check boxes under root whose single line of text does not fit
// the control, even one font size smaller: "name: text" each.
std::vector<std::wstring> TextsThatDoNotFit(CControlUI* root);

}  // namespace zv::skin
