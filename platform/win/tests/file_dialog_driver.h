#pragma once
// Drives a modal file or folder dialog in a test: acts on the dialog once it is open and running its loop; a
// dialog still open a while after that fails the test and is cancelled, so that the test ends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace zv::win::test {

inline void WhenFileDialogOpen(std::function<void(QFileDialog&)> act, int delayMs = 50) {
    QTimer::singleShot(delayMs, [act] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
        QTimer::singleShot(3000, [open = QPointer<QFileDialog>(dialog)] {
            if (!open || !open->isVisible()) return;
            ADD_FAILURE() << "the dialog did not close";
            open->reject();
        });
    });
}

}  // namespace zv::win::test
