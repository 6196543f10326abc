/*
 * Decides whether a catalogue template may be copied under the name the user typed, and makes the
 * copy. CheckTemplateCopy turns the typed text into a target name and then refuses in a fixed
 * order: the source's own name, a name that is not bare or leaves the folder, a name that resolves
 * to the source's file, a print named by the index, or an existing file while the index is
 * unusable. Only a check that passes all of these carries a targetPath. CopyTemplate reads the
 * source whole and writes it with files::writeFileAtomically.
 */
#include "gev/prints/templatecopy.h"

#include "gev/prints/printcatalogue.h"
#include "gev/prints/templatename.h"
#include "platform/files/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace prints {

namespace {

// The file a path leads to, for comparing two names of the catalogue folder.
QString identity(const QString& path) {
    // canonicalFilePath is empty for a file that does not exist, so a target not yet created is
    // compared by its absolute path instead.
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

QString CopyTargetName(const QString& typed) {
    // Example: "Verbale" becomes "Verbale.frf", while "Verbale.FRF" is kept as typed.
    const QString extension = TemplateExtensions().constFirst();
    return typed.endsWith(extension, Qt::CaseInsensitive) ? typed : typed + extension;
}

CopyCheck CheckTemplateCopy(const PrintCatalogue& catalogue, const QString& sourceName, const QString& typed) {
    CopyCheck check;
    check.targetName = CopyTargetName(typed.trimmed());
    // Every refusal clears targetPath, so an empty path can be relied on for every outcome but
    // Ready and Overwrite.
    const auto refuse = [&check](CopyCheck::Outcome outcome, const QString& message) {
        check.outcome = outcome;
        check.targetPath.clear();
        check.message = message;
        return check;
    };
    if (check.targetName.compare(sourceName, Qt::CaseInsensitive) == 0)
        return refuse(CopyCheck::SameAsSource,
                      QStringLiteral("Impossibile duplicare. I nomi di origine e destinazione coincidono."));
    const std::optional<QString> target = PathInFolder(catalogue.Folder(), check.targetName, TemplateExtensions());
    if (!target)
        return refuse(CopyCheck::NotBareName,
                      QStringLiteral("Impossibile duplicare. Indicare solo il nome del file, senza cartelle."));
    const std::optional<QString> source = PathInFolder(catalogue.Folder(), sourceName, TemplateExtensions());
    // Catches names that differ as text but lead to the same file, such as a link in the folder
    // that points at the source. The test is skipped when the source name does not resolve.
    if (source && identity(*source) == identity(*target))
        return refuse(CopyCheck::SameAsSource,
                      QStringLiteral("Impossibile duplicare. I nomi di origine e destinazione coincidono."));
    const QFileInfo existing(*target);
    // Both the typed name and the name the file has on disk are looked up, since PathInFolder may
    // find an existing file under a different case.
    if (catalogue.NamesFile(check.targetName) || catalogue.NamesFile(existing.fileName()))
        return refuse(CopyCheck::IndexedPrint,
                      QStringLiteral("Impossibile duplicare. \"%1\" è una stampa del catalogo e non può essere "
                                     "sovrascritta.")
                          .arg(existing.fileName()));
    if (existing.exists() && !catalogue.IsUsable())
        return refuse(CopyCheck::IndexedPrint, QStringLiteral("Impossibile duplicare su un file esistente finché "
                                                              "l'indice non è leggibile.\r\r%1")
                                                   .arg(catalogue.Problem()));
    check.targetPath = *target;
    if (existing.exists()) {
        check.outcome = CopyCheck::Overwrite;
        check.message = QStringLiteral("File già presente nella cartella. Sovrascriverlo?");
    }
    return check;
}

void CopyTemplate(const QString& sourcePath, const QString& targetPath) {
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        throw files::MessageError(QStringLiteral("Impossibile leggere il file \"%1\": %2")
                                      .arg(QDir::toNativeSeparators(sourcePath), source.errorString()));
    const QByteArray data = source.readAll();
    // The error is checked after readAll so that a read failing partway stops here instead of
    // writing a shortened copy.
    if (source.error() != QFileDevice::NoError)
        throw files::MessageError(QStringLiteral("Impossibile leggere il file \"%1\": %2")
                                      .arg(QDir::toNativeSeparators(sourcePath), source.errorString()));
    files::writeFileAtomically(targetPath, data);
}

} // namespace prints
