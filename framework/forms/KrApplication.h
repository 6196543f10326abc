#pragma once

#include <QApplication>

// The application object of the programs: an exception that escapes an event handler is
// shown to the user (stop icon, application title) instead of ending the program.
class TKrApplication : public QApplication {
    Q_OBJECT
public:
    TKrApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
