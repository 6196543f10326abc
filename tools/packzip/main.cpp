// packzip: a build-time helper that writes a fresh zip archive from the files of a folder.
//   packzip ARCHIVE FOLDER MASK...
// The archive is written anew (an old one is replaced), holding under their bare names the
// files directly inside FOLDER that match one of the masks ("*.frf", "*.cds").
#include "platform/zip/ziparchive.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3) {
        std::fputs("Uso: packzip ARCHIVIO CARTELLA MASCHERA...\n", stderr);
        return 2;
    }
    const QString archivePath = args[0];
    if (QFile::exists(archivePath) && !QFile::remove(archivePath)) {
        std::fprintf(stderr, "packzip: impossibile sostituire %s\n", qPrintable(archivePath));
        return 1;
    }
    try {
        const int added = archive::addFiles(archivePath, args[1], args.mid(2));
        if (added == 0) {
            std::fprintf(stderr, "packzip: nessun file in %s\n", qPrintable(args[1]));
            return 1;
        }
    } catch (const archive::Error& e) {
        std::fprintf(stderr, "packzip: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
