#pragma once

// The checks an index pair of the print catalogue ("cartelle.cds", "stampe.cds") must pass
// before it is written into the catalogue: by a package or by the maintenance dialog.

#include "platform/datapacket/table.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace prints {

inline constexpr char kFolderIndexName[] = "cartelle.cds";
inline constexpr char kPrintIndexName[] = "stampe.cds";

// The fields each index must have.
QStringList FolderIndexFields();
QStringList PrintIndexFields();

// The first fault of an index: the file, the 1-based row (0 for the file as a whole) and why.
struct IndexFault {
    QString file;
    int row = 0;
    QString reason;
    QString message() const; // Italian, naming the file and the row
};

// The folder index: its fields; every iFolderId present and used once; the first row the
// root (no parent) and no other row without a parent but the custom prints (9999); no row
// that is its own ancestor. Nothing when it passes. Moves the cursor and clears the filter.
std::optional<IndexFault> CheckFolderIndex(dpk::Table& folders,
                                           const QString& file = QString::fromLatin1(kFolderIndexName));
// The print index: its fields; every iStampaId present and used once; sNomeFile a bare name;
// iTipo 0, 1 or 2.
std::optional<IndexFault> CheckPrintIndex(dpk::Table& printIndex,
                                          const QString& file = QString::fromLatin1(kPrintIndexName));

} // namespace prints
