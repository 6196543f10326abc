#pragma once

// Installing a print package ("GevStampe.zip": templates and index files, no folders) into
// the print catalogue folder, for the package delivered at start-up and for one imported by
// the user. The package is read and checked whole before anything is written; its files go
// to a staging folder beside the catalogue, the current catalogue is saved in a backup
// archive, and only then is each file renamed into place. On any failure the catalogue is
// left byte for byte as it was and the error names the entry and the reason.

#include "platform/files/messageerror.h"
#include "platform/zip/ziparchive.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

namespace rpt {
class FunctionRegistry;
}

namespace prints {

inline constexpr int kMaxPackageEntries = 2000;
inline constexpr std::uint64_t kMaxPackageFileSize = 16ull * 1024 * 1024;
inline constexpr std::uint64_t kMaxPackageSize = 64ull * 1024 * 1024;
// The backup archives of the catalogue, in this sub-folder of the catalogue folder, the
// newest kBackupsKept of them kept.
inline constexpr char kBackupFolderName[] = "copie";
inline constexpr int kBackupsKept = 5;

class InstallError : public files::MessageError {
public:
    using MessageError::MessageError;
};

struct PackageFile {
    QString name; // bare, as stored
    QByteArray data;
};

// Reads `package` and checks it whole, writing nothing: at most kMaxPackageEntries entries,
// each a file (no folder, link or other kind) with a bare ".frf" or ".cds" name, no two
// names that differ only in case, kMaxPackageFileSize each and kMaxPackageSize in all
// (declared and read), every CRC right, every ".cds" a data packet, and the folder and print
// indexes (the package's, the other one from `catalogue` when it brings only one) passing
// prints::ValidateIndexPair. Throws InstallError.
std::vector<PackageFile> ReadPackage(const QString& package, const QString& catalogue,
                                     const archive::Progress& progress = {});

struct TemplateProblem {
    QString name;
    QString reason; // the engine's message, with file and line
};

struct InstallResult {
    QStringList installed;                  // file names written, as in the package
    QList<TemplateProblem> brokenTemplates; // installed, but the engine cannot load them
    QString backup;                         // the backup archive; empty when there was nothing to save
};

// Installs `package` into `catalogue` (see above). Templates are loaded with the global
// functions and `extra`; those that fail are installed all the same and listed. Progress
// counts the entries read and then the files placed. Throws InstallError.
InstallResult InstallPackage(const QString& package, const QString& catalogue, const archive::Progress& progress = {},
                             const rpt::FunctionRegistry* extra = nullptr);

// Writes a fresh package of every template and index of `catalogue` to `archivePath`,
// replacing a file of that name only once the new one is complete. Refused when the
// archive would lie inside the catalogue folder or there is nothing to export. Returns the
// number of files. Throws InstallError.
int ExportCatalogue(const QString& catalogue, const QString& archivePath);

// Whether `path` lies inside `folder` (or is it), links followed where they exist.
bool IsInsideFolder(const QString& path, const QString& folder);

} // namespace prints
