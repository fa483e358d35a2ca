/*
 * Builds a tree of controls from a parsed skin. CDialogBuilder keeps the parsed tree, and a
 * Builder made for each Create call walks it: window settings and fonts go to the manager,
 * defaults into a map, and other elements become controls, made from a fixed table of classes or
 * by the caller's callback. A control gets its attributes first and its children after, and a
 * child belongs to the builder until its parent accepts it. LoadSkinInto runs the whole path for
 * one window.
 */
#include "platform/skin/dialog_builder.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/debug/log.h"
#include "platform/skin/container.h"
#include "platform/skin/input_controls.h"
#include "platform/skin/list.h"
#include "platform/skin/paint_manager.h"
#include "platform/skin/skin_widget.h"
#include "platform/skin/skin_xml.h"
#include "platform/skin/tree.h"
#include "platform/skin/value_controls.h"

using zv::skin::ParseBool;
using zv::skin::ParseInt;
using zv::skin::ParseRect;
using zv::skin::ParseSize;

namespace {

using Element = zv::skin::SkinElement;

// A skin's tree, its includes in place; null, with the reason logged, when it can't be loaded.
std::unique_ptr<Element> LoadSkin(const wchar_t* xml) {
    // No file name counts as nothing to load and is not logged, unlike a skin that fails to load.
    if (!xml || !*xml) return nullptr;
    std::string error;
    std::unique_ptr<Element> tree = zv::skin::LoadSkinTree(xml, &zv::skin::detail::ResolveResource, &error);
    if (!tree) zv::log::Error("skin", "skin not built: %s", error.c_str());
    return tree;
}

// Lives for one build, so defaults read from one skin do not reach the next. Both the callback and
// the manager may be null.
class Builder {
public:
    Builder(IDialogBuilderCallback* callback, CPaintManagerUI* manager)
        : callback_(callback), manager_(manager) {}

    // Fonts and defaults take effect in document order, so a default has to stand before the
    // control that uses it. The first child that yields a control becomes the root, and later
    // control elements are not built. If an element yields nothing, the next one is tried.
    CControlUI* BuildRoot(const Element& top) {
        if (top.name != L"Window") return Build(top);
        ApplyWindow(top);
        CControlUI* root = nullptr;
        for (auto& child : top.children) {
            if (child->name == L"Font") {
                AddFont(*child);
            } else if (child->name == L"Default") {
                AddDefault(*child);
            } else if (!root) {
                root = Build(*child);
            }
        }
        return root;
    }

private:
    void ApplyWindow(const Element& window) {
        if (!manager_) return;
        for (auto& [name, value] : window.attributes) {
            if (name == L"size") {
                SIZE size = ParseSize(value);
                manager_->SetInitSize(size.cx, size.cy);
            } else if (name == L"caption") {
                manager_->SetCaptionRect(ParseRect(value));
            } else if (name == L"roundcorner") {
                SIZE corner = ParseSize(value);
                manager_->SetRoundCorner(corner.cx, corner.cy);
            } else if (name == L"mininfo") {
                SIZE size = ParseSize(value);
                manager_->SetMinInfo(size.cx, size.cy);
            }
        }
    }

    void AddFont(const Element& font) {
        if (!manager_) return;
        CPaintManagerUI::FontInfo info;
        // An id of -1 is passed on when the element has none. The attributes are gathered before
        // AddFont is called, so their order does not matter.
        int id = -1;
        bool isDefault = false;
        for (auto& [name, value] : font.attributes) {
            if (name == L"id") id = ParseInt(value);
            if (name == L"name") info.family = value;
            if (name == L"size") info.size = ParseInt(value);
            if (name == L"bold") info.bold = ParseBool(value);
            if (name == L"underline") info.underline = ParseBool(value);
            if (name == L"italic") info.italic = ParseBool(value);
            if (name == L"default") isDefault = ParseBool(value);
        }
        manager_->AddFont(id, info, isDefault);
    }

    void AddDefault(const Element& element) {
        const std::wstring* name = element.Attribute(L"name");
        const std::wstring* value = element.Attribute(L"value");
        // The value is itself an attribute list, applied by Build to controls of that class. A
        // second default for the same class replaces the first instead of adding to it.
        if (name && value) defaults_[*name] = *value;
    }

    CControlUI* Build(const Element& element) {
        // Goes through BuildRoot, so the included file's window settings, fonts and defaults apply
        // too, and its defaults stay in force for the elements that follow.
        if (element.name == L"Window") return BuildRoot(element);  // the root of an included file
        CControlUI* control = CreateStandardControl(element.name);
        // The callback is asked only for names the table lacks, so it cannot replace a standard
        // class.
        if (!control && callback_) control = callback_->CreateControl(element.name.c_str());
        // An unknown element is dropped together with everything inside it.
        if (!control) return nullptr;
        auto preset = defaults_.find(element.name);
        // Defaults go first so that the element's own attributes, set next, win: with a default
        // width of 80, an element with width 120 ends at 120.
        if (preset != defaults_.end()) control->ApplyAttributeList(preset->second);
        for (auto& [name, value] : element.attributes) control->SetAttribute(name, value);
        for (auto& child : element.children) {
            CControlUI* built = Build(*child);
            // A refused child has no other owner, so it is deleted here.
            if (built && !AddChild(control, built)) delete built;
        }
        return control;
    }

    // The special kinds are asked before Container because GetInterface also answers for base
    // kinds; one that is a container too would otherwise get the plain Add. The casts rely on
    // GetInterface answering a name only for objects of that class. False leaves the child with
    // the caller.
    static bool AddChild(CControlUI* parent, CControlUI* child) {
        if (auto* node = static_cast<CTreeNodeUI*>(parent->GetInterface(L"TreeNode"))) {
            auto* childNode = static_cast<CTreeNodeUI*>(child->GetInterface(L"TreeNode"));
            return childNode && node->AddChildNode(childNode);
        }
        if (auto* combo = static_cast<CComboUI*>(parent->GetInterface(L"Combo"))) return combo->Add(child);
        if (auto* list = static_cast<CListUI*>(parent->GetInterface(L"List")))
            return list->AddFromSkin(child);
        if (auto* container = static_cast<CContainerUI*>(parent->GetInterface(L"Container"))) {
            return container->Add(child);
        }
        return false;
    }

    IDialogBuilderCallback* callback_;
    CPaintManagerUI* manager_;
    std::map<std::wstring, std::wstring> defaults_;
};

}  // namespace

namespace {
// Gives every class a factory with the same signature, so that one table can hold them all.
template <class T>
CControlUI* Make() {
    return new T;
}
}  // namespace

// Names must match exactly, including case. The caller owns the new control, and an unknown name
// gives null. The table is built once, on the first call.
CControlUI* CreateStandardControl(const std::wstring& className) {
    static const std::map<std::wstring, CControlUI* (*)()> kClasses = {
        {L"Control", &Make<CControlUI>},
        {L"Container", &Make<CContainerUI>},
        {L"VerticalLayout", &Make<CVerticalLayoutUI>},
        {L"HorizontalLayout", &Make<CHorizontalLayoutUI>},
        {L"TabLayout", &Make<CTabLayoutUI>},
        {L"AnimationTabLayout", &Make<CAnimationTabLayoutUI>},
        {L"Label", &Make<CLabelUI>},
        {L"Text", &Make<CTextUI>},
        {L"Button", &Make<CButtonUI>},
        {L"Option", &Make<COptionUI>},
        {L"CheckBox", &Make<CCheckBoxUI>},
        {L"Combo", &Make<CComboUI>},
        {L"List", &Make<CListUI>},
        {L"ListHeader", &Make<CListHeaderUI>},
        {L"ListHeaderItem", &Make<CListHeaderItemUI>},
        {L"ListLabelElement", &Make<CListLabelElementUI>},
        {L"ListTextElement", &Make<CListTextElementUI>},
        {L"ListContainerElement", &Make<CListContainerElementUI>},
        {L"Progress", &Make<CProgressUI>},
        {L"Slider", &Make<CSliderUI>},
        {L"Edit", &Make<CEditUI>},
        {L"DateTime", &Make<CDateTimeUI>},
        {L"Image", &Make<CImageUI>},
        {L"TreeView", &Make<CTreeViewUI>},
        {L"TreeNode", &Make<CTreeNodeUI>},
    };
    auto it = kClasses.find(className);
    return it == kClasses.end() ? nullptr : it->second();
}

CControlUI* CDialogBuilder::Create(const wchar_t* xml, const wchar_t*, IDialogBuilderCallback* callback,
                                   CPaintManagerUI* manager, CControlUI* parent) {
    // The tree is kept for the other Create, which can build from it again. A failed load leaves
    // it null, so nothing of an earlier skin is built by mistake.
    tree_ = LoadSkin(xml);
    return Create(callback, manager, parent);
}

// Each call makes new controls from the same tree. Without a parent the caller owns the returned
// root; with one, the parent owns it and the pointer is only for use.
CControlUI* CDialogBuilder::Create(IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                                   CControlUI* parent) {
    if (!tree_) return nullptr;
    Builder builder(callback, manager);
    CControlUI* root = builder.BuildRoot(*tree_);
    if (root && parent) {
        auto* container = static_cast<CContainerUI*>(parent->GetInterface(L"Container"));
        // A parent that is no container, or refuses the root, makes the whole build fail, and the
        // root is deleted.
        if (!container || !container->Add(root)) {
            delete root;
            return nullptr;
        }
    }
    return root;
}

bool LoadSkinInto(CPaintManagerUI& manager, const wchar_t* skinFile, IDialogBuilderCallback* callback,
                  INotifyUI* notifier) {
    CDialogBuilder builder;
    CControlUI* root = builder.Create(skinFile, nullptr, callback, &manager);
    manager.AttachDialog(root);
    // The notifier is added after the dialog is attached, and also when no root was built; the
    // result tells only whether there is one.
    if (notifier) manager.AddNotifier(notifier);
    return root != nullptr;
}
