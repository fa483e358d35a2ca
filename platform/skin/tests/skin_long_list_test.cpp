#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <utility>

#include "platform/skin/skin_widget.h"
#include "platform/skin/tests/skin_test_window.h"

namespace zv::skin::test {
namespace {

using namespace zv::win;

constexpr int kRows = 10000;
constexpr int kRowHeight = 20;  // the skin's item height
constexpr int kPageRows = (300 - 20) / kRowHeight;

// Hands out the cells of a row by its index and notes which rows were asked for.
class RowTexts : public IListCallbackUI {
public:
    const wchar_t* GetItemText(CControlUI*, int row, int column) override {
        asked.insert(row);
        text_ = std::to_wstring(row) + L"/" + std::to_wstring(column);
        return text_.c_str();
    }
    std::set<int> asked;

private:
    std::wstring text_;
};

class LongList : public ::testing::Test {
protected:
    void SetUp() override {
        UseTestSkins();
        window.Create(nullptr, L"long list", WS_POPUP, 0);
        window.ShowWindow();
        PumpMessages();
        list = window.Find<CListUI>(L"list");
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override {
        if (window.GetHWND()) DestroyWindow(window.GetHWND());
        PumpMessages();
    }
    // The widgets of the rows' controls, under the widget of the list's rows.
    int RowWidgets() const {
        int count = 0;
        for (QWidget* widget : list->GetList()->Widget()->findChildren<QWidget*>()) {
            if (dynamic_cast<zv::skin::detail::ControlWidget*>(widget)) ++count;
        }
        return count;
    }
    void ScrollToEnd() {
        list->GetList()->SetScrollPos(INT_MAX);
        PumpMessages();
    }
    POINT MiddleOf(CControlUI* control) const {
        const RECT& rc = control->GetPos();
        return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }

    TestWindow window{L"TestLongList.xml"};
    CListUI* list = nullptr;
};

TEST_F(LongList, TextRowsHoldWidgetsOnlyNearTheViewAndTakeTheirTextsWhenPainted) {
    RowTexts texts;
    list->SetTextCallback(&texts);
    // Each row goes in at the front: the rows are numbered again only when asked.
    for (int i = 0; i < kRows; ++i) list->AddAt(new CListTextElementUI, 0);
    PumpMessages();
    ASSERT_EQ(list->GetCount(), kRows);
    EXPECT_EQ(dynamic_cast<CListItemBase*>(list->GetItemAt(kRows / 2))->GetIndex(), kRows / 2);
    EXPECT_GE(RowWidgets(), kPageRows);
    EXPECT_LE(RowWidgets(), 2 * kPageRows + 2);
    EXPECT_EQ(list->GetItemAt(kRows - 1)->GetPos().top - list->GetItemAt(0)->GetPos().top,
              (kRows - 1) * kRowHeight);

    ScrollToEnd();
    EXPECT_GE(RowWidgets(), kPageRows);
    EXPECT_LE(RowWidgets(), 2 * kPageRows + 2);
    CControlUI* last = list->GetItemAt(kRows - 1);
    ASSERT_NE(last->Widget(), nullptr);
    EXPECT_EQ(last->GetPos().bottom, list->GetList()->GetPos().bottom);

    // The last screen asks the callback for its own rows and no others.
    texts.asked.clear();
    list->Widget()->grab();
    ASSERT_FALSE(texts.asked.empty());
    EXPECT_EQ(*texts.asked.rbegin(), kRows - 1);
    EXPECT_GE(*texts.asked.begin(), kRows - 2 * kPageRows);

    // A click there selects the row under the mouse.
    window.seen.clear();
    window.Click(MiddleOf(list->GetItemAt(kRows - 3)));
    EXPECT_EQ(list->GetCurSel(), kRows - 3);
    EXPECT_EQ(window.seen, (std::vector<std::wstring>{L"itemselect:list", L"itemclick:"}));

    // Selecting a row far out of view brings it in; hidden rows take no space.
    list->SelectItem(10);
    PumpMessages();
    EXPECT_EQ(list->GetItemAt(10)->GetPos().top, list->GetList()->GetPos().top);
    ASSERT_NE(list->GetItemAt(10)->Widget(), nullptr);
    for (int i = 0; i < 100; ++i) list->GetItemAt(i)->SetVisible(false);
    list->SelectItem(100);
    PumpMessages();
    EXPECT_EQ(list->GetList()->GetScrollPos(), 0);
    EXPECT_EQ(list->GetItemAt(100)->GetPos().top, list->GetList()->GetPos().top);
    EXPECT_EQ(list->GetItemAt(0)->Widget(), nullptr);
}

// A row of a mark, three labels and a button, as the pages' result lists build them.
CListContainerElementUI* MakeContainerRow(int index) {
    auto* row = new CListContainerElementUI;
    row->SetFixedHeight(kRowHeight);
    row->SetTag(static_cast<std::uintptr_t>(index));
    for (int i = 0; i < 3; ++i) {
        auto* label = new CLabelUI;
        label->SetText(L"cell " + std::to_wstring(index) + L"." + std::to_wstring(i));
        row->Add(label);
    }
    auto* button = new CButtonUI;
    button->SetName(L"open" + std::to_wstring(index));
    button->SetFixedWidth(40);
    row->Add(button);
    return row;
}

TEST_F(LongList, ContainerRowsMakeTheirWidgetsWhenTheyComeIntoViewWithTheStateTheyKept) {
    constexpr int kControlsPerRow = 5;
    for (int i = 0; i < kRows; ++i) list->Add(MakeContainerRow(i));
    PumpMessages();
    EXPECT_GE(RowWidgets(), kPageRows * kControlsPerRow);
    EXPECT_LE(RowWidgets(), (2 * kPageRows + 2) * kControlsPerRow);

    // A row out of view changes without widgets and shows the change when it comes into view.
    auto* far = static_cast<CContainerUI*>(list->GetItemAt(kRows - 2));
    ASSERT_EQ(far->Widget(), nullptr);
    far->GetItemAt(0)->SetText(L"changed out of view");
    far->GetItemAt(1)->SetVisible(false);
    far->SetUserData(L"kept");
    CControlUI* button = list->FindSubControl(L"open" + std::to_wstring(kRows - 2));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button, window.GetPaintManager()->FindControl(L"open" + std::to_wstring(kRows - 2)));

    ScrollToEnd();
    EXPECT_LE(RowWidgets(), (2 * kPageRows + 2) * kControlsPerRow);
    ASSERT_NE(far->Widget(), nullptr);
    EXPECT_EQ(far->GetItemAt(0)->GetText(), L"changed out of view");
    EXPECT_FALSE(far->GetItemAt(1)->Widget()->isVisible());
    EXPECT_TRUE(far->GetItemAt(2)->Widget()->isVisible());
    EXPECT_EQ(far->GetUserData(), L"kept");
    EXPECT_EQ(far->GetTag(), static_cast<std::uintptr_t>(kRows - 2));
    EXPECT_EQ(list->GetItemAt(0)->Widget(), nullptr);

    // A click on a row's label selects the row; one on its button reaches the button.
    window.seen.clear();
    window.Click(MiddleOf(far->GetItemAt(0)));
    EXPECT_EQ(list->GetCurSel(), kRows - 2);
    window.seen.clear();
    window.Click(MiddleOf(button));
    EXPECT_EQ(window.seen, (std::vector<std::wstring>{L"click:open" + std::to_wstring(kRows - 2)}));

    list->RemoveAll();
    PumpMessages();
    EXPECT_EQ(RowWidgets(), 0);
}

// Each row's widgets show that row: every widget under a row's widget shows one of the row's controls,
// where that control stands, as shown or hidden as it is, with its tooltip.
void ExpectRowWidgetsShowTheirRow(CControlUI* row) {
    auto* cells = static_cast<CContainerUI*>(row);
    const auto* rowWidget = row->Widget();
    ASSERT_EQ(rowWidget->Control(), row);
    int shown = 0;
    for (QObject* child : rowWidget->children()) {
        auto* widget = dynamic_cast<zv::skin::detail::ControlWidget*>(child);
        ASSERT_NE(widget, nullptr);
        CControlUI* cell = widget->Control();
        ASSERT_GE(cells->GetItemIndex(cell), 0) << "a widget of another row's control";
        ASSERT_EQ(cell->Widget(), widget);
        EXPECT_EQ(widget->isVisibleTo(rowWidget), cell->IsVisible());
        EXPECT_EQ(widget->toolTip().toStdWString(), cell->GetToolTip());
        if (!cell->IsVisible()) continue;
        const RECT& at = cell->GetPos();
        EXPECT_EQ(widget->geometry(), QRect(at.left - row->GetPos().left, at.top - row->GetPos().top,
                                            at.right - at.left, at.bottom - at.top));
        ++shown;
    }
    EXPECT_EQ(static_cast<int>(rowWidget->children().size()), cells->GetCount());
    EXPECT_GT(shown, 0);
}

TEST_F(LongList, RowsComingIntoViewTakeOverTheWidgetsOfAlikeRowsLeavingItAndShowTheirOwnState) {
    for (int i = 0; i < kRows; ++i) {
        CListContainerElementUI* row = MakeContainerRow(i);
        // Some rows differ: one more cell, a hidden cell, a tooltip.
        if (i % 7 == 3) row->Add(new CLabelUI);
        if (i % 5 == 1) row->GetItemAt(1)->SetVisible(false);
        if (i % 4 == 0) row->GetItemAt(0)->SetToolTip(L"tip " + std::to_wstring(i));
        list->Add(row);
    }
    PumpMessages();
    CContainerUI* body = list->GetList();
    const int page = body->GetHeight();
    int kept = 0;
    int made = 0;
    for (int step = 0; step < 12; ++step) {
        std::set<CControlUI*> heldBefore;
        for (int i = 0; i < list->GetCount(); ++i) {
            if (list->GetItemAt(i)->Widget()) heldBefore.insert(list->GetItemAt(i));
        }
        for (QWidget* widget : body->Widget()->findChildren<QWidget*>()) widget->setProperty("earlier", true);
        body->SetScrollPos(body->GetScrollPos() + page);
        PumpMessages();
        for (int i = 0; i < list->GetCount(); ++i) {
            CControlUI* row = list->GetItemAt(i);
            if (!row->Widget()) continue;
            SCOPED_TRACE(i);
            ExpectRowWidgetsShowTheirRow(row);
            if (!heldBefore.count(row)) (row->Widget()->property("earlier").isValid() ? kept : made) += 1;
        }
    }
    // Most rows coming into view took widgets over; those unlike the row leaving made their own.
    EXPECT_GT(kept, 4 * made);
    EXPECT_GT(made, 0);
    EXPECT_LE(RowWidgets(), (2 * kPageRows + 2) * 6);

    // A click on a cell of a row in view selects that row.
    const int middle = (body->GetScrollPos() + page / 2) / kRowHeight;
    auto* row = static_cast<CContainerUI*>(list->GetItemAt(middle));
    ASSERT_NE(row->Widget(), nullptr);
    window.Click(MiddleOf(row->GetItemAt(2)));
    EXPECT_EQ(list->GetCurSel(), middle);
}

}  // namespace
}  // namespace zv::skin::test

namespace zv::skin::test {
namespace {

TEST_F(LongList, OfRowsWithTheSameNamesTheWindowFindsTheFirstStillInTheList) {
    for (int i = 0; i < 3; ++i) {
        CListContainerElementUI* row = MakeContainerRow(i);
        row->SetName(L"row");
        row->GetItemAt(3)->SetName(L"open");
        list->Add(row);
    }
    CPaintManagerUI* manager = window.GetPaintManager();
    CControlUI* first = list->GetItemAt(0);
    CControlUI* second = list->GetItemAt(1);
    EXPECT_EQ(manager->FindControl(L"row"), first);
    list->Remove(first);
    EXPECT_EQ(manager->FindControl(L"row"), second);
    EXPECT_EQ(manager->FindControl(L"open"), static_cast<CContainerUI*>(second)->GetItemAt(3));
    // A renamed row leaves its old name to the next and is found by its new one.
    second->SetName(L"renamed");
    EXPECT_EQ(manager->FindControl(L"row"), list->GetItemAt(1));
    EXPECT_EQ(manager->FindControl(L"renamed"), second);
    list->RemoveAll();
    EXPECT_EQ(manager->FindControl(L"row"), nullptr);
    EXPECT_EQ(manager->FindControl(L"open"), nullptr);
}

}  // namespace
}  // namespace zv::skin::test
