// Print packages on arbitrary bytes: a package is either refused or read into files that
// all have bare, distinct template or index names within the size limits.
#include "gev/prints/printinstall.h"
#include "gev/prints/templatename.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One temporary folder serves the whole run; each input overwrites the same package file in
    // it.
    static QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/GevStampe.zip");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    std::vector<prints::PackageFile> files;
    try {
        files = prints::ReadPackage(path, dir.path());
    } catch (const prints::InstallError&) {
        return 0;
    }
    if (files.size() > std::size_t(prints::kMaxPackageEntries))
        __builtin_trap();
    QSet<QString> names;
    std::uint64_t total = 0;
    for (const prints::PackageFile& f : files) {
        if (!prints::IsBareName(f.name, prints::TemplateExtensions() + prints::IndexExtensions()))
            __builtin_trap();
        // Names are compared case-folded, so two entries that differ only in letter case count as
        // duplicates.
        if (names.contains(f.name.toCaseFolded()))
            __builtin_trap();
        names.insert(f.name.toCaseFolded());
        // Each file is checked against the per-file limit here, and the sum of all sizes is
        // checked against the package limit after the loop.
        if (std::uint64_t(f.data.size()) > prints::kMaxPackageFileSize)
            __builtin_trap();
        total += std::uint64_t(f.data.size());
    }
    if (total > prints::kMaxPackageSize)
        __builtin_trap();
    return 0;
}
