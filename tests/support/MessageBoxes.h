#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>

// Runs `act` on the next message box of the window's own once it is up, as
// a person looks at it: the box is modal, so the test's own code waits in it.
inline void whenMessageBoxUp(std::function<void(QMessageBox*)> act) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            if (!box->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            act(box);
        }
    });
    timer->start(20);
}
