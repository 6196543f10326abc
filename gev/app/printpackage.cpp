#include "gev/app/printpackage.h"

#include "gev/prints/dmgevReport.h"
#include "gev/prints/printinstall.h"
#include "platform/files/paths.h"

#include <QFile>
#include <QFileInfo>

TgevPackageResult GevUnpackPrintPackage(const QString& folder, const archive::Progress& progress) {
    TgevPackageResult result;
    const QString base = files::withTrailingSeparator(folder);
    const QString package = files::resolvePath(base + QLatin1String(kgevPrintPackageName));
    if (!QFileInfo(package).isFile())
        return result;
    result.found = true;

    // The package is moved out of the way before anything comes out of it: one that could
    // not be removed afterwards would otherwise be unpacked again at every start, over the
    // templates the user has edited since.
    const QString installing = files::resolvePath(base + QLatin1String(kgevInstalledPackageName));
    if (QFileInfo::exists(installing))
        QFile::remove(installing);
    if (!QFile::rename(package, installing)) {
        result.error = QStringLiteral("Il pacchetto \"%1\" non si può rinominare in \"%2\": per non "
                                      "sovrascrivere a ogni avvio i modelli di stampa non viene estratto. "
                                      "Toglierlo dalla cartella o renderlo modificabile.")
                           .arg(package, QLatin1String(kgevInstalledPackageName));
        return result;
    }
    // Back under its own name when nothing was installed, for the next start.
    auto putBack = [&] { QFile::rename(installing, package); };
    try {
        const prints::InstallResult installed =
            prints::InstallPackage(installing, folder, progress, &TdmgevReport::TemplateFunctions());
        result.extracted = static_cast<int>(installed.installed.size());
        for (const prints::TemplateProblem& p : installed.brokenTemplates)
            result.brokenTemplates.append(p.reason);
    } catch (const prints::InstallError& e) {
        putBack();
        result.error = e.message();
        return result;
    }
    result.removed = QFile::remove(installing);
    return result;
}
