// gev, the grading-meeting program.

#include "gev/app/dmgevActivations.h"
#include "gev/app/fmgevMain.h"
#include "gev/app/fmgevWDir.h"
#include "gev/board/dmdunActivations.h"
#include "gev/minutes/dmgevVrbDs.h"
#include "gev/prints/dmgevReport.h"

#include "framework/commands/KrAttControls.h"
#include "framework/forms/KrApplication.h"
#include "framework/forms/KrFormRegistry.h"
#include "framework/forms/KrLink.h"
#include "framework/forms/KrMessages.h"
#include "framework/report/KrReportStart.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QScreen>
#include <QTextStream>
#include <QTimer>

namespace {

KrVersionBlock versionBlock() {
    KrVersionBlock v;
    v.CompanyName = QStringLiteral("Mirello");
    v.FileDescription = QStringLiteral("Scrutinio di fine periodo");
    v.FileVersion = QStringLiteral("0.1.0.1");
    v.InternalName = QStringLiteral("gev");
    v.LegalCopyright = QStringLiteral("Mirello Scrutinio");
    v.OriginalFilename = QStringLiteral("gev");
    v.ProductName = QStringLiteral("Mirello Scrutinio");
    v.ProductVersion = QStringLiteral("0.1");
    return v;
}

// For trying the program without a display: saves what the screen shows, `seconds` after
// the window has been activated, and ends the program.
void scheduleScreenshot(TfmgevMain& main, const QString& file, int seconds) {
    QTimer::singleShot(seconds * 1000, &main, [&main, file] {
        QScreen* screen = main.screen();
        const QPixmap shot = screen ? screen->grabWindow(0) : main.grab();
        const bool saved = !shot.isNull() && shot.save(file);
        QTextStream(saved ? stdout : stderr)
            << (saved ? "Schermata salvata in " : "Impossibile salvare la schermata in ") << file << "\n";
        QCoreApplication::exit(saved ? 0 : 1);
    });
}

// The command of the side bar whose caption is `caption` (any case), from the program's and
// the grade boards' modules; nullptr when none.
// A command by its caption, or by "page/caption" where two pages have the same caption.
TKrCustomAtt* findCommand(TdmgevActivations& activations, const QString& name) {
    const qsizetype slash = name.indexOf(QLatin1Char('/'));
    const QString page = slash < 0 ? QString() : name.left(slash);
    const QString caption = slash < 0 ? name : name.mid(slash + 1);
    QList<TKrCustomAtt*> commands = activations.findChildren<TKrCustomAtt*>();
    commands += activations.dunActivations().findChildren<TKrCustomAtt*>();
    for (TKrCustomAtt* command : commands) {
        if (command->Caption().compare(caption, Qt::CaseInsensitive) != 0)
            continue;
        if (page.isEmpty() ||
            (command->ParentPage() && command->ParentPage()->Caption().compare(page, Qt::CaseInsensitive) == 0))
            return command;
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    TKrApplication app(argc, argv);
    // The report functions and the translator, before any form that prints.
    KrStartReportFunctions(app);
    QApplication::setApplicationName(QStringLiteral("gev"));
    QApplication::setApplicationDisplayName(QStringLiteral("Mirello Scrutinio"));

    QCommandLineParser parser;
    // The first line after the usage line of --help (also the manual page's name line).
    parser.setApplicationDescription(
        QStringLiteral("Mirello Scrutinio: lo scrutinio di fine periodo di una classe (voti, medie, crediti, debiti, "
                       "esiti, giudizi, verbale e stampe)"));
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Salva nel file PNG l'immagine dello schermo pochi secondi dopo l'avvio ed esce."),
        QStringLiteral("png"));
    parser.addOption(screenshot);
    const QCommandLineOption command(
        QStringLiteral("comando"),
        QStringLiteral(
            "All'avvio esegue il comando della barra laterale con questa voce (per esempio \"Intera classe\"; "
            "\"Valutazione/Singolo alunno\" dove due pagine hanno la stessa voce)."),
        QStringLiteral("voce"));
    parser.addOption(command);
    KrProcessCommandLine(parser, app);

    KrSetVersionBlock(versionBlock());
    try {
        TdmgevActivations activations;
        KrRegisterFormClass(QStringLiteral("TfmgevWDir"),
                            [&activations](QWidget* owner) -> QWidget* { return new TfmgevWDir(owner, &activations); });
        // The report data of the prints, then the minutes' modules around the main window, all
        // living until the program ends.
        MakeReportModule(&app);
        MakeMinutesModulesBeforeMain(&app);
        TfmgevMain main(&activations, parser.isSet(screenshot) ? 0 : 2);
        MakeMinutesModulesAfterMain(&app);
        if (parser.isSet(screenshot)) {
            // A virtual display has no window manager to maximise the window.
            if (const QScreen* screen = QGuiApplication::primaryScreen())
                main.setGeometry(screen->availableGeometry());
            scheduleScreenshot(main, parser.value(screenshot), 4);
        }
        main.show();
        // The first activation, also where no window manager activates the window.
        QTimer::singleShot(0, &main, [&main] { main.Activate(); });
        if (parser.isSet(command)) {
            TKrCustomAtt* start = findCommand(activations, parser.value(command));
            if (!start) {
                QTextStream(stderr) << "Comando sconosciuto: " << parser.value(command) << "\n";
                return 2;
            }
            QTimer::singleShot(0, start, [start] { start->Execute(); });
        }
        return app.exec();
    } catch (const std::exception& e) {
        KrShowException(e);
        return 1;
    }
}
