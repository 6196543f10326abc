/*
 * Checks file names in two stages: IsBareName looks only at the text, and PathInFolder adds the
 * file system, resolving the name inside the folder and refusing links that lead out of it or to
 * nothing.
 */
#include "gev/prints/templatename.h"

#include "platform/files/paths.h"

#include <QDir>
#include <QFileInfo>

namespace prints {

bool IsBareName(const QString& name, const QStringList& extensions) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    for (const QString& extension : extensions) {
        // The strict size test refuses a name that is only the extension: ".frf" fails, "a.frf"
        // passes.
        if (name.size() > extension.size() && name.endsWith(extension, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

std::optional<QString> PathInFolder(const QString& folder, const QString& name, const QStringList& extensions) {
    if (!IsBareName(name, extensions))
        return std::nullopt;
    const QString base = QFileInfo(folder).absoluteFilePath();
    const QString path = files::resolvePath(QDir(base).filePath(name));
    const QFileInfo info(path);
    // A link is followed to where it leads: it must stay in the same folder.
    const QString canonicalBase = QFileInfo(base).canonicalFilePath();
    if (info.exists()) {
        const QString target = info.canonicalFilePath();
        // The resolved file's parent must be the canonical folder itself; an empty canonicalBase
        // means the folder could not be resolved.
        if (canonicalBase.isEmpty() || QFileInfo(target).absolutePath() != canonicalBase)
            return std::nullopt;
    } else if (info.isSymLink()) {
        return std::nullopt; // a dangling link
    }
    // A name with no file yet passes, so a new file can be created there.
    return info.absoluteFilePath();
}

} // namespace prints
