/*
 * Keeps a tree inside a flat list. The links parentNode_ and children_ hold the shape, while the
 * list holds one row per node, each node directly followed by its whole subtree. CollectSubtree
 * yields that order, and adding, removing and expanding all work on its result. Opening or
 * shutting a node moves no rows: it only changes which rows below are visible. Links are set
 * before rows go in, because a row's visibility is worked out from the nodes above it.
 */
#include "platform/skin/tree.h"

#include <algorithm>

#include "platform/skin/paint_manager.h"
#include "platform/skin/skin_widget.h"

using zv::skin::ParseBool;
using zv::skin::detail::Painter;

namespace {
constexpr int kIndent = 16;  // per level, and the width of the open/shut mark
}

CTreeNodeUI::~CTreeNodeUI() {
    if (parentNode_) std::erase(parentNode_->children_, this);
    for (CTreeNodeUI* child : children_) {
        // Cleared before the delete: the child's destructor would otherwise erase itself from
        // children_ while this loop runs over it.
        child->parentNode_ = nullptr;
        // Children that never joined a tree belong to their node.
        if (!child->GetParent()) delete child;
    }
}

CControlUI* CTreeNodeUI::GetInterface(const std::wstring& name) {
    return name == L"TreeNode" ? this : CListLabelElementUI::GetInterface(name);
}

bool CTreeNodeUI::AddChildNode(CTreeNodeUI* child) {
    ExpectUiThread();
    // A child that already has a parent node or sits in a container is refused, not moved.
    if (!child || child == this || child->parentNode_ || child->GetParent()) return false;
    CTreeViewUI* tree = GetTreeView();
    int index = -1;
    if (tree) {
        std::vector<CTreeNodeUI*> subtree;
        CollectSubtree(subtree);
        // Must be found before the child is linked, while the last of the subtree still has a row.
        // With this node in row 4 and its descendants in rows 5 and 6, the child goes to row 7.
        index = tree->GetList()->GetItemIndex(subtree.back()) + 1;
    }
    // Linked before the rows go in, since InsertSubtree asks the child whether its parents show
    // it. A failed insertion takes both links back, and the child stays with the caller.
    child->parentNode_ = this;
    children_.push_back(child);
    if (tree && !tree->InsertSubtree(child, index)) {
        children_.pop_back();
        child->parentNode_ = nullptr;
        return false;
    }
    Invalidate();
    return true;
}

CTreeNodeUI* CTreeNodeUI::GetChildNode(int index) const {
    return index >= 0 && index < GetCountChild() ? children_[static_cast<size_t>(index)] : nullptr;
}

int CTreeNodeUI::GetTreeLevel() const {
    int level = 0;
    for (CTreeNodeUI* p = parentNode_; p; p = p->parentNode_) ++level;
    return level;
}

CTreeViewUI* CTreeNodeUI::GetTreeView() const {
    return GetParent() ? dynamic_cast<CTreeViewUI*>(owner_) : nullptr;
}

// The node's own expanded_ plays no part: a shut node is still shown itself, and a top node always
// passes.
bool CTreeNodeUI::IsShownByParents() const {
    for (CTreeNodeUI* p = parentNode_; p; p = p->parentNode_) {
        if (!p->expanded_) return false;
    }
    return true;
}

void CTreeNodeUI::SetExpand(bool expand) {
    ExpectUiThread();
    if (expanded_ == expand) return;
    expanded_ = expand;
    ApplyExpansion();
    Invalidate();
}

// Offers each descendant the visibility of its container; SetInternVisible then holds back those
// under a shut node. If A holds B, B holds C and B is shut, expanding A shows B, but C stays
// hidden until B is expanded.
void CTreeNodeUI::ApplyExpansion() {
    std::vector<CTreeNodeUI*> subtree;
    CollectSubtree(subtree);
    for (CTreeNodeUI* node : subtree) {
        if (node != this) node->SetInternVisible(!node->GetParent() || node->GetParent()->IsVisible());
    }
    NeedParentUpdate();
}

void CTreeNodeUI::CollectSubtree(std::vector<CTreeNodeUI*>& out) {
    out.push_back(this);
    for (CTreeNodeUI* child : children_) child->CollectSubtree(out);
}

// Showing the whole list also comes through here, so it cannot reveal rows below a shut node.
void CTreeNodeUI::SetInternVisible(bool visible) {
    CListLabelElementUI::SetInternVisible(visible && IsShownByParents());
}

void CTreeNodeUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_DBLCLICK && IsEnabled() && !children_.empty()) SetExpand(!expanded_);
    // Copied before the base handler runs: the code after it then reads no member of this node,
    // and the row reported is the one that was clicked.
    CTreeViewUI* tree = GetTreeView();
    CPaintManagerUI* manager = manager_;
    const int index = GetIndex();
    const bool click = event.Type == UIEVENT_BUTTONDOWN && IsEnabled();
    CListLabelElementUI::DoEvent(event);
    // Posted: the node's own handlers may have rebuilt the tree by then.
    if (click && tree && manager)
        manager->SendNotify(tree, L"itemclick", static_cast<WPARAM>(index), 0, true);
}

void CTreeNodeUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"expand") {
        SetExpand(ParseBool(value));
    } else {
        CListLabelElementUI::SetAttribute(name, value);
    }
}

// Each level shifts the row by kIndent. In a row starting at x 100, a node of level 2 has its mark
// from 132 to 148 and its text from 148 plus the list's left padding. A node without children
// keeps the empty mark space, so siblings' texts line up.
void CTreeNodeUI::PaintText(Painter& painter) {
    RECT mark = rcItem_;
    mark.left += GetTreeLevel() * kIndent;
    mark.right = std::min(rcItem_.right, mark.left + kIndent);
    const DWORD color = IsEnabled() ? ItemTextColor() : disabledTextColor_;
    if (!children_.empty()) {
        painter.DrawText(mark, expanded_ ? L"-" : L"+", color, -1, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    RECT text = rcItem_;
    text.left = mark.right + (owner_ ? owner_->GetListInfo().textPadding.left : 0);
    painter.DrawText(text, text_, color, owner_ ? owner_->GetListInfo().font : font_,
                     DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
}

CControlUI* CTreeViewUI::GetInterface(const std::wstring& name) {
    return name == L"TreeView" ? this : CListUI::GetInterface(name);
}

bool CTreeViewUI::Add(CControlUI* node) {
    return AddAt(node, GetCount());
}

bool CTreeViewUI::AddAt(CControlUI* control, int index) {
    if (!control) return false;
    ExpectUiThread();
    auto* node = dynamic_cast<CTreeNodeUI*>(control);
    // Controls that are not nodes become plain rows outside the tree's links.
    if (!node) return CListUI::AddAt(control, index);
    // A child joins the tree with its parent node.
    if (node->parentNode_) return false;
    return InsertSubtree(node, index);
}

// Expects the links inside the subtree, and to its parent node, to be complete.
bool CTreeViewUI::InsertSubtree(CTreeNodeUI* node, int index) {
    index = std::clamp(index, 0, GetCount());
    std::vector<CTreeNodeUI*> subtree;
    node->CollectSubtree(subtree);
    for (size_t i = 0; i < subtree.size(); ++i) {
        // The base AddAt is called directly, because the override refuses nodes that have a parent
        // node. If a row fails, those already added are taken out again undestroyed: a failure at
        // i = 2 removes rows 1 and 0.
        if (!CListUI::AddAt(subtree[i], index + static_cast<int>(i))) {
            while (i-- > 0) CListUI::Remove(subtree[i], true);
            return false;
        }
        subtree[i]->SetInternVisible(GetList()->IsVisible());
    }
    return true;
}

bool CTreeViewUI::Remove(CControlUI* control, bool doNotDestroy) {
    ExpectUiThread();
    auto* node = dynamic_cast<CTreeNodeUI*>(control);
    if (!node) return CListUI::Remove(control, doNotDestroy);
    // Checked before any link is cut, so a node of another tree is left unchanged.
    if (GetList()->GetItemIndex(node) < 0) return false;
    std::vector<CTreeNodeUI*> subtree;
    node->CollectSubtree(subtree);
    if (node->parentNode_) {
        std::erase(node->parentNode_->children_, node);
        node->parentNode_->Invalidate();
        node->parentNode_ = nullptr;
    }
    // The rows leave the list first; deleting the node then deletes the nodes below it.
    for (CTreeNodeUI* row : subtree) CListUI::Remove(row, true);
    // With doNotDestroy the node keeps its children_, so the caller gets back the whole subtree,
    // cut off from its former parent.
    if (!doNotDestroy) delete node;
    return true;
}

void CTreeViewUI::RemoveAll() {
    ExpectUiThread();
    // All links are cut before the base class empties the list, so a row destroyed there does not
    // reach for a parent or children that are already gone, or delete them a second time.
    for (int i = 0; i < GetCount(); ++i) {
        if (auto* node = dynamic_cast<CTreeNodeUI*>(GetItemAt(i))) {
            node->parentNode_ = nullptr;
            node->children_.clear();
        }
    }
    CListUI::RemoveAll();
}

bool CTreeViewUI::SetItemExpand(bool expand, CTreeNodeUI* node) {
    if (!node || node->GetTreeView() != this) return false;
    node->SetExpand(expand);
    return true;
}

// Null as well when the selected row is not a node.
CTreeNodeUI* CTreeViewUI::GetSelectedNode() const {
    return dynamic_cast<CTreeNodeUI*>(GetItemAt(GetCurSel()));
}
