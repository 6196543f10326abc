// tav, the statistics program.

#include "tav/app/dmTavAttivazioni.h"
#include "tav/app/dmTavStampe.h"
#include "tav/app/fmTavMain.h"
#include "tav/app/tavForms.h"

#include "framework/commands/KrAttControls.h"
#include "framework/forms/KrApplication.h"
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
    v.FileDescription = QStringLiteral("Statistiche dello scrutinio");
    v.FileVersion = QStringLiteral("0.1.0.1");
    v.InternalName = QStringLiteral("tav");
    v.LegalCopyright = QStringLiteral("Mirello Scrutinio");
    v.OriginalFilename = QStringLiteral("tav");
    v.ProductName = QStringLiteral("Scrutinio - Statistiche");
    v.ProductVersion = QStringLiteral("0.1");
    return v;
}

// For trying the program without a display: saves what the screen shows `seconds` after the
// start and ends the program.
void scheduleScreenshot(QWidget& main, const QString& file, int seconds) {
    // The lambda keeps a reference to main. That is sound because the timer's context object is
    // main, so the timer cannot fire after main is destroyed.
    QTimer::singleShot(seconds * 1000, &main, [&main, file] {
        QScreen* screen = main.screen();
        // Grabs the whole screen, falling back to the window alone when it has no screen.
        const QPixmap shot = screen ? screen->grabWindow(0) : main.grab();
        const bool saved = !shot.isNull() && shot.save(file);
        QTextStream(saved ? stdout : stderr)
            << (saved ? "Schermata salvata in " : "Impossibile salvare la schermata in ") << file << "\n";
        // Ends the event loop with exit code 0 when the image was saved and 1 otherwise.
        QCoreApplication::exit(saved ? 0 : 1);
    });
}

// Captions are compared ignoring case, and the first matching command found among the activations'
// children is the one returned.
TKrCustomAtt* findCommand(TdmTavAttivazioni& activations, const QString& caption) {
    for (TKrCustomAtt* command : activations.findChildren<TKrCustomAtt*>())
        if (command->Caption().compare(caption, Qt::CaseInsensitive) == 0)
            return command;
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    TKrApplication app(argc, argv);
    KrStartReportFunctions(app);
    QApplication::setApplicationName(QStringLiteral("tav"));
    QApplication::setApplicationDisplayName(QStringLiteral("Scrutinio - Statistiche"));

    QCommandLineParser parser;
    // The first line after the usage line of --help (also the manual page's name line).
    parser.setApplicationDescription(QStringLiteral(
        "Scrutinio - Statistiche: quadri, punti Z, mediane e grafici della classe di una cartella di dati"));
    parser.addPositionalArgument(QStringLiteral("cartella"), QStringLiteral("La cartella dei dati della classe."));
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Salva nel file PNG l'immagine dello schermo pochi secondi dopo l'avvio ed esce."),
        QStringLiteral("png"));
    parser.addOption(screenshot);
    const QCommandLineOption command(
        QStringLiteral("comando"),
        QStringLiteral("Dopo l'avvio esegue il comando della barra laterale con questa voce (per esempio \"Grafici\"); "
                       "ripetuta, esegue i comandi nell'ordine dato."),
        QStringLiteral("voce"));
    parser.addOption(command);
    KrProcessCommandLine(parser, app);

    KrSetVersionBlock(versionBlock());
    try {
        TdmTavAttivazioni activations;
        TavRegisterForms();
        TfmTavMain main(&activations, parser.isSet(screenshot) ? 0 : 2);
        TdmTavStampe stampe(&activations);
        // Only the first positional argument is used as the starting folder.
        if (!parser.positionalArguments().isEmpty())
            main.StartFolder = parser.positionalArguments().constFirst();
        if (parser.isSet(screenshot)) {
            // A virtual display has no window manager to maximise the window.
            if (const QScreen* screen = QGuiApplication::primaryScreen())
                main.setGeometry(screen->availableGeometry());
            scheduleScreenshot(main, parser.value(screenshot), 4);
        } else {
            main.setWindowState(Qt::WindowMaximized);
        }
        main.show();
        // Queued so that Activate runs once the event loop has started and the window has been
        // shown.
        QTimer::singleShot(0, &main, [&main] { main.Activate(); });
        // Each "--comando" in its turn, after the start-up.
        for (const QString& caption : parser.values(command)) {
            // An unknown caption ends the program with code 2 before the event loop starts, so
            // none of the requested commands runs.
            TKrCustomAtt* start = findCommand(activations, caption);
            if (!start) {
                QTextStream(stderr) << "Comando sconosciuto: " << caption << "\n";
                return 2;
            }
            // Each command is queued to run once the event loop starts, after the queued Activate.
            QTimer::singleShot(0, start, [start] { start->Execute(); });
        }
        // When exec returns, the objects created in the try are destroyed in reverse order of
        // their creation.
        return app.exec();
    } catch (const std::exception& e) {
        KrShowException(e);
        return 1;
    }
}
