/*
 * Installs a print package (an archive of templates and indexes) into the catalogue folder, and
 * exports the catalogue to an archive. ReadPackage checks every entry. When the package carries
 * either index, it validates the pair that will be in use afterwards. InstallPackage then parses
 * the templates, finds every target and stages the files inside the catalogue. It backs up the
 * catalogue and moves each file in, keeping each replaced file under a second name so that a
 * failure rolls every placed file back, newest first. Archives are written under a ".parziale"
 * name and renamed only once complete.
 */
#include "gev/prints/printinstall.h"

#include "gev/prints/printcatalogue.h"
#include "gev/prints/templatename.h"
#include "platform/datapacket/error.h"
#include "platform/datapacket/table.h"
#include "platform/files/atomicfile.h"
#include "platform/files/paths.h"
#include "platform/report/error.h"
#include "platform/report/templatereader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <filesystem>
#include <system_error>

namespace prints {

namespace {

// The names a package entry may have: templates plus the two kinds of index.
QStringList PackageExtensions() { return TemplateExtensions() + IndexExtensions(); }

QString refusal(const QString& package, const QString& entry, const QString& why) {
    return QStringLiteral("Il pacchetto %1 non è stato installato: la voce \"%2\" %3.").arg(package, entry, why);
}

// QFile::encodeName gives the bytes the file system expects, so std::filesystem reaches the same
// file QFile would.
std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// One file moved into the catalogue: where it went and where its old content waits.
struct Placed {
    QString target;
    QString saved; // empty when the file did not exist before
};

// Undoes placements newest first: a file that was new is removed, a replaced one gets its saved
// content renamed back. Errors are ignored so that every entry is still tried.
void rollBack(const std::vector<Placed>& placed) {
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        std::error_code ec;
        if (it->saved.isEmpty())
            std::filesystem::remove(fsPath(it->target), ec);
        else
            std::filesystem::rename(fsPath(it->saved), fsPath(it->target), ec);
    }
}

QString newBackupPath(const QString& folder) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString path = folder + QStringLiteral("Catalogo-%1.zip").arg(stamp);
    // A second backup in the same millisecond gets "-2", "-3" and so on instead of overwriting the
    // first.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder + QStringLiteral("Catalogo-%1-%2.zip").arg(stamp).arg(n);
    return path;
}

// Saves every template and index of `catalogue` in a new backup archive; empty when there
// is nothing to save. `createdFolder` tells whether the backup folder was made for it.
QString backUp(const QString& catalogue, bool& createdFolder) {
    const QString folder = catalogue + QLatin1String(kBackupFolderName) + QLatin1Char('/');
    const QStringList masks{QStringLiteral("*.frf"), QStringLiteral("*.cds")};
    createdFolder = false;
    // A catalogue with no template or index has nothing to save, so no backup folder is made and
    // the empty result tells the caller.
    if (QDir(catalogue).entryList(masks, QDir::Files).isEmpty())
        return QString();
    // Read before mkpath, so cleanup removes only a folder this call created; rmdir removes it
    // only while it is empty.
    createdFolder = !QFileInfo::exists(folder);
    if (!QDir().mkpath(folder))
        throw InstallError(QStringLiteral("Le stampe non sono state installate: la cartella delle copie %1 non si "
                                          "può creare.")
                               .arg(folder));
    const QString path = newBackupPath(folder);
    // Only a complete archive gets the "Catalogo-*.zip" name that pruneBackups counts.
    const QString partial = path + QStringLiteral(".parziale");
    try {
        archive::addFiles(partial, catalogue, masks);
    } catch (const archive::Error& e) {
        QFile::remove(partial);
        if (createdFolder)
            QDir().rmdir(folder);
        throw InstallError(
            QStringLiteral("Le stampe non sono state installate: la copia del catalogo non si può scrivere. %1")
                .arg(e.message()));
    }
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        if (createdFolder)
            QDir().rmdir(folder);
        throw InstallError(
            QStringLiteral("Le stampe non sono state installate: la copia del catalogo %1 non si può scrivere.")
                .arg(path));
    }
    return path;
}

void pruneBackups(const QString& catalogue) {
    QDir dir(catalogue + QLatin1String(kBackupFolderName));
    const QStringList names =
        dir.entryList({QStringLiteral("Catalogo-*.zip")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    // The fixed-width stamp makes name order follow the stamp, so the first names are the oldest.
    // With 7 archives and 5 kept, i = 0 and 1 are removed (0+5 < 7, 1+5 < 7) and the last 5 stay.
    for (qsizetype i = 0; i + kBackupsKept < names.size(); ++i)
        dir.remove(names[i]);
}

} // namespace

std::vector<PackageFile> ReadPackage(const QString& package, const QString& catalogue,
                                     const archive::Progress& progress) {
    QSet<QString> seen;
    // Refuses anything but a plain file with a bare .frf or .cds name. It also refuses a name that
    // equals an earlier one after case folding, so two entries never share a target where case is
    // ignored.
    const archive::EntryCheck check = [&](const archive::Entry& e) -> QString {
        switch (e.kind) {
        case archive::EntryKind::Folder: return QStringLiteral("è una cartella");
        case archive::EntryKind::Link: return QStringLiteral("è un collegamento simbolico");
        case archive::EntryKind::Other: return QStringLiteral("non è un file");
        case archive::EntryKind::File: break;
        }
        if (!IsBareName(e.name, PackageExtensions()))
            return QStringLiteral("non è un semplice nome di file .frf o .cds");
        const QString folded = e.name.toCaseFolded();
        if (seen.contains(folded))
            return QStringLiteral("ha lo stesso nome di un'altra voce, a meno di maiuscole e minuscole");
        seen.insert(folded);
        return QString();
    };
    std::vector<archive::FileData> entries;
    try {
        // readAll enforces the limits on entry count, file size and total size; any archive error
        // becomes an InstallError carrying its message.
        entries =
            archive::readAll(package, {kMaxPackageEntries, kMaxPackageFileSize, kMaxPackageSize}, check, progress);
    } catch (const archive::Error& e) {
        throw InstallError(QStringLiteral("Le stampe non sono state installate. %1").arg(e.message()));
    }

    std::vector<PackageFile> files;
    files.reserve(entries.size());
    // The index pair as it will be: the package's files, else the catalogue's.
    std::optional<dpk::Table> folders;
    std::optional<dpk::Table> printIndex;
    bool indexInPackage = false;
    for (archive::FileData& f : entries) {
        const QString& name = f.entry.name;
        // Every index-type entry must load as a data packet, not only the two named indexes, or
        // the whole package is refused.
        if (IsBareName(name, IndexExtensions())) {
            dpk::Table table;
            try {
                table.loadFromBytes(f.data, name);
            } catch (const dpk::Error& e) {
                throw InstallError(
                    refusal(package, name, QStringLiteral("non è un pacchetto dati leggibile (%1)").arg(e.message())));
            }
            if (name.compare(FolderListFileName(), Qt::CaseInsensitive) == 0) {
                folders = std::move(table);
                indexInPackage = true;
            } else if (name.compare(PrintListFileName(), Qt::CaseInsensitive) == 0) {
                printIndex = std::move(table);
                indexInPackage = true;
            }
        }
        files.push_back(PackageFile{name, std::move(f.data)});
    }
    // A package with one index is checked against the other index in the catalogue, since that
    // pair is what will be in use. A package with no index leaves the current indexes unchecked.
    if (indexInPackage) {
        auto current = [&](std::optional<dpk::Table>& table, const QString& name) {
            if (table)
                return;
            const std::optional<QString> path = PathInFolder(catalogue, name, IndexExtensions());
            // The refusal names the package's index, the one that cannot be used without the
            // missing file.
            if (!path || !QFileInfo(*path).isFile())
                throw InstallError(refusal(package,
                                           name == FolderListFileName() ? PrintListFileName() : FolderListFileName(),
                                           QStringLiteral("non si può usare senza %1, che manca anche nella cartella "
                                                          "delle stampe")
                                               .arg(name)));
            table.emplace();
            try {
                table->loadFromFile(*path);
            } catch (const dpk::Error& e) {
                throw InstallError(
                    refusal(package, name == FolderListFileName() ? PrintListFileName() : FolderListFileName(),
                            QStringLiteral("non si può usare con l'indice attuale: %1").arg(e.message())));
            }
        };
        current(folders, FolderListFileName());
        current(printIndex, PrintListFileName());
        // Both optionals are set here, because current either fills its table or throws.
        if (const std::optional<IndexFault> fault = ValidateIndexPair(*folders, *printIndex))
            throw InstallError(
                refusal(package, fault->fileName, QStringLiteral("non è un indice valido: %1").arg(fault->message)));
    }
    return files;
}

InstallResult InstallPackage(const QString& package, const QString& catalogueFolder, const archive::Progress& progress,
                             const rpt::FunctionRegistry* extra) {
    // The trailing separator lets the paths below be built by plain concatenation.
    const QString catalogue = files::withTrailingSeparator(files::resolvePath(catalogueFolder));
    const QDir catalogueDir(catalogue);
    if (!catalogueDir.exists() && !QDir().mkpath(catalogue))
        throw InstallError(
            QStringLiteral("Le stampe non sono state installate: la cartella %1 non si può creare.").arg(catalogue));

    std::vector<PackageFile> files;
    int total = 0;
    int done = 0;
    // Reading fills the first half of the progress and placing the second. With 3 entries, reading
    // reports d of 6 and placing reports 4, 5 and 6 of 6.
    files = ReadPackage(package, catalogue, [&](int d, int t) {
        total = 2 * t;
        done = d;
        if (progress)
            progress(done, total);
    });
    if (files.empty())
        throw InstallError(
            QStringLiteral("Le stampe non sono state installate: il pacchetto %1 non contiene stampe.").arg(package));

    InstallResult result;
    // A template that does not parse is still installed; its name and error are returned in
    // brokenTemplates.
    for (const PackageFile& f : files) {
        if (!IsBareName(f.name, TemplateExtensions()))
            continue;
        try {
            rpt::parseTemplate(f.data, f.name, extra);
        } catch (const rpt::Error& e) {
            result.brokenTemplates.append({f.name, e.message()});
        }
    }

    // Every target is known before anything is written.
    std::vector<QString> targets;
    // PathInFolder gives nothing for a name that would land outside the catalogue. Resolving every
    // target before writing means such a package changes no file.
    for (const PackageFile& f : files) {
        const std::optional<QString> target = PathInFolder(catalogue, f.name, PackageExtensions());
        if (!target)
            throw InstallError(refusal(package, f.name, QStringLiteral("finirebbe fuori dalla cartella delle stampe")));
        targets.push_back(*target);
    }

    // The staging folder is inside the catalogue, so the renames below stay on one file system.
    // QTemporaryDir deletes it, with the saved old contents, when the function returns or throws.
    QTemporaryDir staging(catalogue + QStringLiteral(".installazione-XXXXXX"));
    if (!staging.isValid())
        throw InstallError(QStringLiteral("Le stampe non sono state installate: la cartella di appoggio in %1 non si "
                                          "può creare (%2).")
                               .arg(catalogue, staging.errorString()));
    const QString incoming = staging.path() + QStringLiteral("/nuovi/");
    const QString previous = staging.path() + QStringLiteral("/precedenti/");
    if (!QDir().mkpath(incoming) || !QDir().mkpath(previous))
        throw InstallError(
            QStringLiteral("Le stampe non sono state installate: la cartella di appoggio %1 non si può usare.")
                .arg(staging.path()));
    for (std::size_t i = 0; i < files.size(); ++i) {
        try {
            // Staged under its index, so file i, its staged copy and targets[i] pair up through
            // the number.
            files::writeFileAtomically(incoming + QString::number(i), files[i].data);
        } catch (const files::MessageError& e) {
            throw InstallError(
                refusal(package, files[i].name, QStringLiteral("non si può scrivere: %1").arg(e.message())));
        }
    }

    bool createdBackupFolder = false;
    // Taken only after staging succeeded, and just before the first target changes; the result is
    // empty when the catalogue had nothing to save.
    result.backup = backUp(catalogue, createdBackupFolder);
    std::vector<Placed> placed;
    // Restores what was placed, deletes this install's backup and any backup folder created for
    // it, then throws.
    auto fail = [&](const QString& name, const QString& why) {
        rollBack(placed);
        if (!result.backup.isEmpty())
            QFile::remove(result.backup);
        if (createdBackupFolder)
            QDir().rmdir(catalogue + QLatin1String(kBackupFolderName));
        throw InstallError(refusal(package, name, why));
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        Placed p{targets[i], {}};
        std::error_code ec;
        if (QFileInfo::exists(targets[i])) {
            // The old content stays reachable under a second name until everything is in place.
            p.saved = previous + QString::number(i);
            // A hard link keeps the old content without copying it; where a link cannot be made, a
            // copy is used instead.
            std::filesystem::create_hard_link(fsPath(targets[i]), fsPath(p.saved), ec);
            if (ec && !QFile::copy(targets[i], p.saved))
                fail(files[i].name,
                     QStringLiteral("non si può installare: il file %1 non si può mettere da parte").arg(targets[i]));
        }
        // Replaces an existing target in one step. A successful call clears ec, so an earlier link
        // error does not count here.
        std::filesystem::rename(fsPath(incoming + QString::number(i)), fsPath(targets[i]), ec);
        if (ec)
            fail(
                files[i].name,
                QStringLiteral("non si può scrivere in %1 (%2)").arg(targets[i], QString::fromLocal8Bit(ec.message())));
        // Recorded only after the move, so rollBack touches only files that were actually moved
        // in.
        placed.push_back(p);
        result.installed.append(files[i].name);
        if (progress)
            progress(static_cast<int>(files.size() + i + 1), static_cast<int>(2 * files.size()));
    }
    // Pruning runs only after every file is in place, so a failed install never deletes older
    // backups.
    pruneBackups(catalogue);
    return result;
}

namespace {

// The canonical form of `path`, resolving the longest part that exists.
QString canonicalOf(const QString& path) {
    // Drops missing components from the end until an existing ancestor is found. If only /a
    // exists, /a/b/c.zip gives head /a and tail /b/c.zip.
    QString head = QFileInfo(files::resolvePath(path)).absoluteFilePath();
    QString tail;
    while (!head.isEmpty() && !QFileInfo::exists(head)) {
        const qsizetype cut = head.lastIndexOf(QLatin1Char('/'));
        // Cut 0 is the root's slash; stopping keeps the root as head.
        if (cut <= 0)
            break;
        tail = head.mid(cut) + tail;
        head = head.left(cut);
    }
    const QString canonical = QFileInfo(head).canonicalFilePath();
    // When the existing part has no canonical form, the absolute path is used as it is.
    return QDir::cleanPath((canonical.isEmpty() ? head : canonical) + tail);
}

} // namespace

bool IsInsideFolder(const QString& path, const QString& folder) {
    const QString p = canonicalOf(path);
    const QString f = canonicalOf(folder);
    // The prefix ends in '/', so /data/stampe2/x.zip is not inside /data/stampe. Case is ignored.
    return p.compare(f, Qt::CaseInsensitive) == 0 ||
           p.startsWith(f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/'), Qt::CaseInsensitive);
}

int ExportCatalogue(const QString& catalogue, const QString& archivePath) {
    // Both paths are compared in canonical form, so links and ".." segments do not change the
    // outcome.
    if (IsInsideFolder(archivePath, catalogue))
        throw InstallError(
            QStringLiteral("Il file ZIP non può essere creato dentro la cartella delle stampe %1.").arg(catalogue));
    const QStringList masks{QStringLiteral("*.frf"), QStringLiteral("*.cds")};
    if (QDir(files::resolvePath(catalogue)).entryList(masks, QDir::Files).isEmpty())
        throw InstallError(
            QStringLiteral("La cartella delle stampe %1 non contiene stampe da esportare.").arg(catalogue));
    const QString target = files::resolvePath(archivePath);
    const QString partial = target + QStringLiteral(".parziale");
    // Clears a leftover partial file before addFiles writes a new one.
    QFile::remove(partial);
    int added = 0;
    try {
        added = archive::addFiles(partial, catalogue, masks);
    } catch (const archive::Error& e) {
        QFile::remove(partial);
        throw InstallError(e.message());
    }
    std::error_code ec;
    // An existing file at target is replaced only once the new archive is complete.
    std::filesystem::rename(fsPath(partial), fsPath(target), ec);
    if (ec) {
        QFile::remove(partial);
        throw InstallError(QStringLiteral("Impossibile scrivere il file ZIP %1: %2.")
                               .arg(target, QString::fromLocal8Bit(ec.message())));
    }
    return added;
}

} // namespace prints
