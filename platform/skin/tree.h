#pragma once
// A tree: a list whose rows are nodes that hold child nodes, shown indented under their parent
// while the parent is expanded.

#include <vector>

#include "platform/skin/list.h"

class CTreeViewUI;

// One node: a row of one text. Child nodes join the tree with their node (or at once when the node
// is in a tree already); until then the node owns them.
class CTreeNodeUI : public CListLabelElementUI {
public:
    CTreeNodeUI() = default;
    ~CTreeNodeUI() override;
    const wchar_t* GetClass() const override { return L"TreeNodeUI"; }
    CControlUI* GetInterface(const std::wstring& name) override;

    void SetItemText(const CDuiString& text) { SetText(text); }
    CDuiString GetItemText() const { return GetText(); }
    // Appends a child (and its own children) after this node's last descendant.
    bool AddChildNode(CTreeNodeUI* child);
    int GetCountChild() const { return static_cast<int>(children_.size()); }
    CTreeNodeUI* GetChildNode(int index) const;
    CTreeNodeUI* GetParentNode() const { return parentNode_; }
    // 0 for a top node.
    int GetTreeLevel() const;
    CTreeViewUI* GetTreeView() const;
    bool IsExpanded() const { return expanded_; }
    // Shows or hides the children (and, of expanded children, theirs).
    void SetExpand(bool expand);
    // Whether every node above this one is expanded.
    bool IsShownByParents() const;

    void SetInternVisible(bool visible = true) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;

protected:
    void PaintText(zv::skin::detail::Painter& painter) override;

private:
    friend class CTreeViewUI;
    // The node and every node below it, in tree order.
    void CollectSubtree(std::vector<CTreeNodeUI*>& out);
    void ApplyExpansion();

    CTreeNodeUI* parentNode_ = nullptr;
    std::vector<CTreeNodeUI*> children_;
    bool expanded_ = false;
};

// A click on a node selects it ("itemselect" from the tree) and reports "itemclick" from the node
// and then from the tree (wParam the node's row); a double click toggles the node open or shut
// ("itemdblclick" from the node).
class CTreeViewUI : public CListUI {
public:
    const wchar_t* GetClass() const override { return L"TreeViewUI"; }
    CControlUI* GetInterface(const std::wstring& name) override;

    // A node added here is a top node; its children follow it.
    bool Add(CControlUI* node) override;
    bool AddAt(CControlUI* node, int index) override;
    // Removes a node with everything below it.
    bool Remove(CControlUI* node, bool doNotDestroy = false) override;
    void RemoveAll() override;
    bool SetItemExpand(bool expand, CTreeNodeUI* node);
    // The selected node, or null.
    CTreeNodeUI* GetSelectedNode() const;

private:
    friend class CTreeNodeUI;
    // Puts the node's subtree into the rows from the index on.
    bool InsertSubtree(CTreeNodeUI* node, int index);
};
