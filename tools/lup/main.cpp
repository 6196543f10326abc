// lup: writes tav's data files "generale.cds" and "materie.cds" into a work folder.
#include "tools/lup/lupextract.h"

#include "gev/classdata/workfolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

namespace {

// The first line of --help (also the manual page's name line).
const char* const kSummary = "lup: scrive i file dei dati delle statistiche (tav) di una cartella di lavoro\n";

const char* const kUsage = "Uso: lup CARTELLA\n"
                           "  scrive in CARTELLA, la cartella di lavoro di una classe, i file \"generale.cds\" e\n"
                           "  \"materie.cds\" che legge il programma delle statistiche (tav)\n";

// One stderr stream is shared by run and main and flushed once at the end of main.
QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

// Exit codes are 0 for help or success, 2 for wrong usage, and 1 for a missing folder, an invalid
// class or a thrown error.
int run(const QStringList& args) {
    // Help is printed only when it is the sole argument.
    if (args.size() == 1 && (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"))) {
        QTextStream(stdout) << kSummary << "\n" << kUsage;
        return 0;
    }
    // Usage is rejected for no argument, several arguments, a blank one, or one that looks like an
    // option.
    if (args.size() != 1 || args[0].trimmed().isEmpty() || args[0].startsWith(QLatin1String("--"))) {
        err() << kUsage;
        return 2;
    }
    const QString folder = args[0];
    if (!QFileInfo(folder).isDir()) {
        err() << "lup: la cartella \"" << folder << "\" non esiste.\n";
        return 1;
    }
    QString reason;
    // checkWorkFolder fills reason, which is printed after the message.
    if (classdata::checkWorkFolder(folder, &reason) != classdata::FolderState::Valid) {
        err() << "lup: la cartella \"" << folder << "\" non contiene una classe valida. " << reason << "\n";
        return 1;
    }
    lup::TavData data = lup::extractTavData(folder);
    lup::writeTavData(folder, data);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int status = 1;
    // Any std::exception from extracting or writing is printed after "lup: " and gives status 1.
    try {
        status = run(app.arguments().mid(1));
    } catch (const std::exception& e) { // dpk::Error, files::WriteError, EKrException: Italian messages
        err() << "lup: " << e.what() << "\n";
        status = 1;
    }
    err().flush();
    return status;
}
