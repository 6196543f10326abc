#include "gev/app/printpackage.h"

#include "platform/files/paths.h"

#include <QFile>
#include <QFileInfo>

TgevPackageResult GevUnpackPrintPackage(const QString& folder, const archive::Progress& progress) {
    TgevPackageResult result;
    const QString package =
        files::resolvePath(files::withTrailingSeparator(folder) + QLatin1String(kgevPrintPackageName));
    if (!QFileInfo(package).isFile())
        return result;
    result.found = true;
    try {
        result.extracted = archive::extractAll(package, folder, progress);
    } catch (const archive::Error& e) {
        result.error = e.message();
        return result;
    }
    if (result.extracted > 0)
        result.removed = QFile::remove(package);
    return result;
}
