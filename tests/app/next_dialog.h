// Acting on a modal dialog from inside the test that opens it.
#pragma once

#include <functional>
#include <utility>

#include <QApplication>
#include <QTimer>

// Runs act on the next modal dialog of type T once it shows; act closes it.
template <class T>
void OnNextDialog(std::function<void(T&)> act)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* dlg = dynamic_cast<T*>(QApplication::activeModalWidget()); // also for dialogs without Q_OBJECT
        if (!dlg || !dlg->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(*dlg);
    });
    timer->start(5);
}
