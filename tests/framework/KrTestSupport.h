#pragma once

// Shared helpers of the framework tests: one QApplication per test program, a scripted
// message responder and a scripted chooser.

#include "framework/forms/KrChooser.h"
#include "framework/forms/KrMessages.h"

#include <QApplication>
#include <QList>

#include <gtest/gtest.h>

#include <deque>

inline QApplication& krTestApp() {
    static int argc = 1;
    static char name[] = "kr_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        QApplication::setApplicationDisplayName(QStringLiteral("Prova Kr"));
        return a;
    }();
    return *app;
}

// Records every message and answers from a queue (mrOk … mrNo); with the queue empty it
// answers the default button. Installed for its lifetime.
class ScriptedResponder {
public:
    ScriptedResponder() {
        m_previous = KrSetMessageResponder([this](const KrMessage& m) {
            messages.append(m);
            if (answers.empty())
                return m.buttons.value(m.defaultIndex, mrNone);
            const int a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    ~ScriptedResponder() { KrSetMessageResponder(std::move(m_previous)); }
    ScriptedResponder(const ScriptedResponder&) = delete;
    ScriptedResponder& operator=(const ScriptedResponder&) = delete;

    QList<KrMessage> messages;
    std::deque<int> answers;

private:
    KrMessageResponder m_previous;
};

// Base of fixtures whose members are widgets: makes the application before them.
struct WithKrApp {
    WithKrApp() { krTestApp(); }
};
