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

class QCommandLineParser;

// Processes the program's command line with an Italian help option: "-h, --help" prints on
// standard output the usage line ("Uso: " + the application name, as the manual page names the
// program, then the options and parameters), the description, the options and the parameters,
// and ends the program with status 0. Other errors are Qt's (message and status 1).
void KrProcessCommandLine(QCommandLineParser& parser, const QCoreApplication& app);

// Keeps Ctrl+V and Shift+Insert away from the text boxes while the clipboard is empty (Qt 6.4
// would crash pasting nothing). Installed once per application; TKrApplication does it.
void KrInstallPasteGuard(QCoreApplication& app);
