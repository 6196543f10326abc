// Zip entry names on arbitrary text: a name is either refused or mapped to a clean relative
// path that stays inside the folder it is extracted into.
#include "platform/zip/entrynames.h"

#include <QDir>
#include <QStringList>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QString> path = archive::safeRelativePath(name);
    if (!path)
        return 0;
    if (path->isEmpty() || path->startsWith(QLatin1Char('/')) || path->contains(QLatin1Char('\\')))
        __builtin_trap();
    const QStringList parts = path->split(QLatin1Char('/'));
    for (const QString& part : parts)
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            __builtin_trap();
    for (const QChar c : *path)
        if (c.unicode() < 0x20)
            __builtin_trap();
    const QString base = QStringLiteral("/cartella/catalogo");
    if (!QDir::cleanPath(base + QLatin1Char('/') + *path).startsWith(base + QLatin1Char('/')))
        __builtin_trap();
    return 0;
}
