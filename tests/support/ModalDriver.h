// Drives the next modal dialog a test opens: when it is shown, `act` runs on it (type a name,
// press a button). The dialog never waits for a person.
#pragma once
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

namespace sonivex::test {

inline void whenModalOpens(std::function<void(QDialog*)> act, int attempts = 400) {
    QTimer::singleShot(5, [act = std::move(act), attempts]() mutable {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            act(dialog);
        } else if (attempts > 0) {
            whenModalOpens(std::move(act), attempts - 1);
        }
    });
}

}  // namespace sonivex::test
