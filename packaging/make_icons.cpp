// Writes the icons of the menu entries of gev and tav, in the hicolor theme's sizes, from the
// program's own drawings: OUT/<size>x<size>/apps/<name>.png.
//
//   make_icons OUT

#include "gev/app/gevResources.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QTextStream>

// Renders the two program icons, each drawn by GevResourceIcon from its resource name, as PNG
// files at each of eight hicolor sizes under OUT/<size>x<size>/apps. The offscreen platform is set
// before QGuiApplication is built, because the platform is chosen during construction, so no
// display is needed. Exactly one argument is accepted. The first folder that cannot be created, or
// the first icon that cannot be saved, prints a message and ends with status 1, and files already
// written stay in place.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1) {
        QTextStream(stderr) << "uso: make_icons CARTELLA\n";
        return 1;
    }
    const struct {
        const char* file;
        const char* image;
    } icons[] = {{"mirello-scrutinio-gev", "MAINICON"}, {"mirello-scrutinio-tav", "STATISTICHE"}};
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args[0]).arg(size);
        if (!QDir().mkpath(folder)) {
            QTextStream(stderr) << "make_icons: non posso creare " << folder << "\n";
            return 1;
        }
        for (const auto& icon : icons) {
            const QString file = folder + QLatin1Char('/') + QLatin1String(icon.file) + QStringLiteral(".png");
            if (!GevResourceIcon(QLatin1String(icon.image), size).save(file, "PNG")) {
                QTextStream(stderr) << "make_icons: non posso scrivere " << file << "\n";
                return 1;
            }
        }
    }
    return 0;
}
