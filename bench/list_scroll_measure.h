#pragma once
// What the benchmarks of the skinned lists share: a wall-clock timer, and the list scrolled from top to
// bottom in page steps, each painted, against painting the window as often without a scroll.
#include <QWidget>
#include <chrono>
#include <functional>

#include "platform/skin/skin.h"

namespace zvbench {

inline double WallSeconds(const std::function<void()>& work) {
    const auto begin = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

struct ScrollFigures {
    int steps = 0;
    double scroll = 0;  // seconds for all steps
    double paint = 0;   // seconds for as many paints alone
};

inline ScrollFigures ScrollInPageSteps(CListUI* list, QWidget* window) {
    CContainerUI* body = list->GetList();
    ScrollFigures figures;
    figures.scroll = WallSeconds([&] {
        for (;;) {
            const int y = body->GetScrollPos();
            body->SetScrollPos(y + body->GetHeight());
            if (body->GetScrollPos() == y) break;
            window->repaint();
            ++figures.steps;
        }
    });
    figures.paint = WallSeconds([&] {
        for (int i = 0; i < figures.steps; ++i) window->repaint();
    });
    return figures;
}

}  // namespace zvbench
