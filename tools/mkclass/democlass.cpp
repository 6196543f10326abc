/*
 * Provides the demo class's identifiers, derived from the course year's history and from register
 * numbers, and writes a generated class into a folder. It also empties the output subfolders a new
 * class must not inherit. writeDemoClass builds the whole class in memory before writing any of
 * it.
 */
#include "tools/mkclass/democlass.h"

#include "gev/classdata/workfolder.h"
#include "platform/files/atomicfile.h"
#include "tools/mkclass/catalogue.h"
#include "tools/mkclass/generator.h"
#include "tools/mkclass/writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace mkclass {

int classId(int courseYear) { return historyOf(courseYear)[kCurrent].clsId; }
int classSessionId(Session s, int courseYear) {
    // Finale maps to session number 2; every other session maps to 1.
    return classSessionIdOf(historyOf(courseYear)[kCurrent], s == Session::Finale ? 2 : 1);
}
// Register 3, for example, gives 90003 here and 15003 in studentAnaId.
int studentSitId(int reg) { return 90000 + reg; }
int studentAnaId(int reg) { return 15000 + reg; }

void writeDemoClass(const QString& dir, const Options& options) { writeFolder(dir, buildClass(options)); }

void emptyOwnedSubfolders(const QString& dir) {
    for (const char* name : {"out", "outfin", "storico"}) {
        const QString path = classdata::workFilePath(dir, QString::fromLatin1(name));
        const QFileInfo info(path);
        // A dangling symlink reports as not existing, but isSymLink keeps it from being skipped,
        // so the next check rejects it.
        if (!info.exists() && !info.isSymLink())
            continue;
        if (!info.isDir() || info.isSymLink())
            throw files::WriteError(QStringLiteral("\"%1\" non è una cartella: impossibile svuotarla.").arg(path));
        const QDir folder(path);
        for (const QFileInfo& entry :
             folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            // Real subfolders are removed whole; files and symlinks are unlinked, which removes a
            // link itself and never its target.
            const bool removed = entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                                     : QFile::remove(entry.filePath());
            // The first failure stops the loop, and entries removed before it stay gone.
            if (!removed)
                throw files::WriteError(QStringLiteral("Impossibile cancellare \"%1\".").arg(entry.filePath()));
        }
    }
}

} // namespace mkclass
