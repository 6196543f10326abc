#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

// The hourglass for as long as the object lives, restored on every path out of the scope.
// Does nothing in a program without windows.
class KrWaitCursor {
public:
    explicit KrWaitCursor(Qt::CursorShape shape = Qt::WaitCursor)
        : m_on(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (m_on)
            QGuiApplication::setOverrideCursor(QCursor(shape));
    }
    ~KrWaitCursor() {
        if (m_on)
            QGuiApplication::restoreOverrideCursor();
    }
    KrWaitCursor(const KrWaitCursor&) = delete;
    KrWaitCursor& operator=(const KrWaitCursor&) = delete;

private:
    bool m_on;
};
