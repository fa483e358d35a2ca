#pragma once
// Builds a control tree from a skin XML file (format in SKIN_FORMAT.md).

#include <memory>

#include "platform/skin/control.h"

class CPaintManagerUI;
namespace zv::skin {
struct SkinElement;
}

class CDialogBuilder {
public:
    // xml: a skin file under the resource path, or XML text starting with '<'. Element classes
    // the library does not know are offered to the callback's CreateControl; an element nobody
    // builds is skipped with its children. The window attributes and fonts go to the manager when
    // one is given. Returns the root control (owned by the caller) or null when the skin is missing
    // or cannot be parsed.
    CControlUI* Create(const wchar_t* xml, const wchar_t* type = nullptr,
                       IDialogBuilderCallback* callback = nullptr, CPaintManagerUI* manager = nullptr,
                       CControlUI* parent = nullptr);
    // Builds the skin the last Create read once more, without reading and parsing it again (the rows of
    // a list built from one row skin); null when that read built nothing.
    CControlUI* Create(IDialogBuilderCallback* callback = nullptr, CPaintManagerUI* manager = nullptr,
                       CControlUI* parent = nullptr);

private:
    std::shared_ptr<const zv::skin::SkinElement> tree_;
};

// Builds the skin file into the manager (its window attributes, fonts and the tree, which the
// manager owns from then on) and adds notifier, when given, to the manager's notifiers. False when
// nothing was built.
bool LoadSkinInto(CPaintManagerUI& manager, const wchar_t* skinFile, IDialogBuilderCallback* callback,
                  INotifyUI* notifier);

// A control of the library's own classes by element name ("Button", "List"...), or null.
CControlUI* CreateStandardControl(const std::wstring& className);
