/*
 * Turns a zip entry name into a '/'-joined path that stays below the extraction folder, or
 * nothing. The name is split on either separator, and each component is judged when the split
 * reaches its end.
 */
#include "platform/zip/entrynames.h"

#include <QStringList>

namespace archive {

namespace {

bool isSeparator(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

// "C:" at the start: a drive, absolute or relative to that drive's current folder.
bool startsWithDrive(const QString& name) {
    return name.size() >= 2 && name[1] == QLatin1Char(':') && name[0].unicode() < 0x80 && name[0].isLetter();
}

} // namespace

std::optional<QString> safeRelativePath(const QString& name) {
    if (name.isEmpty() || isSeparator(name.front()) || startsWithDrive(name))
        return std::nullopt;
    QStringList parts;
    QString current;
    // Ends one component: ".." fails, while empty and "." components vanish, so "a/./b//c/" gives
    // "a/b/c".
    auto flush = [&]() -> bool {
        if (current == QLatin1String(".."))
            return false;
        if (!current.isEmpty() && current != QLatin1String("."))
            parts.append(current);
        current.clear();
        return true;
    };
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return std::nullopt;
        if (isSeparator(c)) {
            if (!flush())
                return std::nullopt;
        } else {
            current.append(c);
        }
    }
    // The last component has no separator after it, so it is judged here. "./" leaves no parts and
    // fails.
    if (!flush() || parts.isEmpty())
        return std::nullopt;
    return parts.join(QLatin1Char('/'));
}

bool namesFolder(const QString& name) { return !name.isEmpty() && isSeparator(name.back()); }

} // namespace archive
