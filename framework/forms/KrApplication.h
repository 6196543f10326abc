#pragma once

#include <QApplication>

// The application object of the programs: Qt's own texts in Italian, and an exception that
// escapes an event handler is shown to the user (stop icon, application title) instead of
// ending the program.
class TKrApplication : public QApplication {
    Q_OBJECT
public:
    TKrApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Installs Qt's Italian translations (the "qtbase_it" catalogue of Qt's translations folder)
// so that Qt's own dialogs (file, font, colour, printer) and error texts read in Italian.
// Once per application; false when the catalogue is not installed.
bool KrInstallQtTranslations();
