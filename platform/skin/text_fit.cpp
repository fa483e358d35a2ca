/*
 * Walks a control tree depth first, parent before children, and gathers a line for each visible
 * text control whose TextFits answers false.
 */
#include "platform/skin/text_fit.h"

#include <string_view>

#include "platform/skin/container.h"
#include "platform/skin/label.h"

namespace zv::skin {
namespace {

bool IsTextControl(const CControlUI& control) {
    const std::wstring_view type = control.GetClass();
    return type == L"LabelUI" || type == L"ButtonUI" || type == L"OptionUI" || type == L"CheckBoxUI";
}

void Collect(CControlUI* control, std::vector<std::wstring>& misfits) {
    // A hidden control ends the walk of its branch, so nothing inside it is reported.
    if (!control || !control->IsVisible()) return;
    // The cast is unchecked: every class name IsTextControl accepts must belong to a CLabelUI.
    if (IsTextControl(*control) && !static_cast<CLabelUI*>(control)->TextFits())
        misfits.push_back(control->GetName() + L": " + control->GetText());
    if (auto* container = static_cast<CContainerUI*>(control->GetInterface(L"Container"))) {
        for (int i = 0; i < container->GetCount(); ++i) Collect(container->GetItemAt(i), misfits);
    }
}

}  // namespace

std::vector<std::wstring> TextsThatDoNotFit(CControlUI* root) {
    std::vector<std::wstring> misfits;
    Collect(root, misfits);
    return misfits;
}

}  // namespace zv::skin
