/*
 * Resolves a path against the disk one component at a time, ignoring letter case, and adds or
 * removes a trailing '/'. findEntry finds one name in one folder. resolvePath walks the split
 * path, keeps the on-disk spelling while components are found, and stops asking the disk after the
 * first miss.
 */
#include "platform/files/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace files {

namespace {

// The on-disk spelling of `name` inside `dir`, or an empty string when nothing matches.
QString findEntry(const QString& dir, const QString& name) {
    // A listing with NoDotAndDotDot never contains these names, so they are passed through
    // unchanged.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return name;
    // Tried first so that an exact match beats a case variant that sorts earlier. An empty dir
    // means the current folder.
    const QString exact = dir.isEmpty() ? name : dir + QLatin1Char('/') + name;
    if (QFileInfo::exists(exact))
        return name;
    const QDir d(dir.isEmpty() ? QStringLiteral(".") : dir);
    QStringList entries = d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // With a case-sensitive sort the pick is stable: for "abc", both "ABC" and "Abc" match, and
    // "ABC" is taken because 'B' sorts before 'b'.
    entries.sort(Qt::CaseSensitive);
    for (const QString& entry : std::as_const(entries)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return {};
}

} // namespace

QString resolvePath(const QString& path) {
    if (path.isEmpty())
        return path;
    // A leading '/' gives an empty first part. Because the result already starts as "/", the check
    // before appending adds no second slash.
    const bool absolute = path.startsWith(QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QString();
    bool onDisk = true;
    QString result = current;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part.isEmpty()) {
            // Repeated or trailing separators are kept as they were written.
            if (i > 0 && i == parts.size() - 1)
                result += QLatin1Char('/');
            continue;
        }
        QString spelled = part;
        // Once a component is missing, nothing below it can exist. With USR/GEV on disk,
        // "usr/gev/new.txt" gives "USR/GEV/new.txt".
        if (onDisk) {
            const QString found = findEntry(current, part);
            if (found.isEmpty())
                onDisk = false;
            else
                spelled = found;
        }
        if (!result.isEmpty() && !result.endsWith(QLatin1Char('/')))
            result += QLatin1Char('/');
        result += spelled;
        // The next lookup searches inside the folder as it is spelled on disk.
        current = result;
    }
    return result;
}

QString withTrailingSeparator(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

QString withoutTrailingSeparator(const QString& folder) {
    // Size above 1 leaves the root "/" as it is.
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        return folder.chopped(1);
    return folder;
}

} // namespace files
