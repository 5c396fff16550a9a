#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers the next modal window of class W once it is up: `act` gets it and should close it.
// Whatever act leaves open is rejected, so a test that goes wrong fails instead of hanging.
template <typename W>
void AnswerNextModal(std::function<void(W*)> act) {
    auto* timer = new QTimer(qApp);  // deleted below, or with the application
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act)] {
        auto* modal = qobject_cast<W*>(QApplication::activeModalWidget());
        if (modal == nullptr || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(modal);
        if (modal->isVisible())
            modal->close();
    });
    timer->start();
}
