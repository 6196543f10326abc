#pragma once

// The print catalogue without widgets: the folder index ("cartelle.cds") and the print index
// ("stampe.cds") of the catalogue folder, the folder tree they describe, the prints listed in
// one folder for the kind of meeting, the custom prints (templates of the folder that the
// print index does not name) and the check of an index pair before it replaces the one in use.

#include "platform/datapacket/table.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace prints {

// The folder of the custom prints and the id of the root of the tree.
inline constexpr int kCustomFolderId = 9999;
inline constexpr int kRootFolderId = 0;

// The kinds of line of the print index (`iTipo`).
inline constexpr int kTypeUnknown = 0;
inline constexpr int kTypeTemplate = 1;
inline constexpr int kTypePdf = 2;

inline QString FolderListFileName() { return QStringLiteral("cartelle.cds"); }
inline QString PrintListFileName() { return QStringLiteral("stampe.cds"); }
inline QString VersionFileName() { return QStringLiteral("ver.cds"); }

// One node of the folder tree; the node is known by its id, never by its text.
struct FolderNode {
    int folderId = 0;
    QString text;
    std::vector<FolderNode> children;
};

// One line of a folder's list.
struct PrintLine {
    int stampaId = 0;
    QString fileName; // `sNomeFile`, or the file name of a custom print
    QString title;    // `sTitolo`, or the file name of a custom print
    int folderId = 0;
    QString description;
    int type = kTypeUnknown;
    // The template inside the catalogue folder (absolute); empty for a PDF line.
    QString path;
};

class PrintCatalogue {
public:
    // Reads the two index files of `folder` (names found without regard to case). An index
    // that is missing, unreadable, without its fields or without rows leaves the catalogue
    // with the custom folder only and Problem() naming the file.
    static PrintCatalogue Load(const QString& folder, const QString& folderListFile = FolderListFileName(),
                               const QString& printListFile = PrintListFileName());
    // Over index tables already in memory; `folders` or `prints` is checked as Load does.
    PrintCatalogue(const QString& folder, dpk::Table folders, dpk::Table prints);

    PrintCatalogue(PrintCatalogue&&) noexcept = default;
    PrintCatalogue& operator=(PrintCatalogue&&) noexcept = default;

    const QString& Folder() const { return m_folder; }
    // Why the indexes are not used, in Italian, naming the file; empty when both were read.
    const QString& Problem() const { return m_problem; }
    bool IsUsable() const { return m_problem.isEmpty(); }

    // The top-level nodes: the first row of the folder index with the folders below it (each
    // level ordered by its text, every folder id placed once, so a cycle or a repeated id
    // ends), then the custom folder. Only the custom folder when the indexes are not usable.
    std::vector<FolderNode> Tree() const;

    // The prints of `folderId` for a meeting of kind `iSfiId` (the session's value; 0 or less
    // when unknown), in `iStampaId` order: with an `iSfiId` field in the index and a known
    // kind, only the prints for any meeting (0) and those of that kind (1 for a term meeting,
    // greater than 1 for the final one); templates only when their name is a bare ".frf" name
    // whose file exists in the catalogue folder; PDF documents always; other types never.
    // The custom folder gives CustomPrints().
    std::vector<PrintLine> Prints(int folderId, int iSfiId) const;

    // Every "*.frf" file of the catalogue folder that no row of the print index names
    // (compared without regard to case), ordered by name.
    std::vector<PrintLine> CustomPrints() const;

    // Whether a row of the print index names `fileName` (without regard to case).
    bool NamesFile(const QString& fileName) const;

private:
    PrintCatalogue(const QString& folder, dpk::Table folders, dpk::Table prints, QString problem);

    QString m_folder;
    QString m_problem;
    dpk::Table m_folders;
    dpk::Table m_prints;
};

// What the catalogue window lets the user do with the selected line (none without one):
// open a template (not a PDF, which gev does not open); duplicate an indexed template (never
// a PDF nor a custom print); edit and delete a custom print only.
struct PrintActions {
    bool open = false;
    bool duplicate = false;
    bool edit = false;
    bool remove = false;
    friend bool operator==(const PrintActions&, const PrintActions&) = default;
};
PrintActions ActionsFor(const PrintLine* line);

// The fields every folder index and every print index must have (`iSfiId` is optional).
const QStringList& FolderIndexFields();
const QStringList& PrintIndexFields();

// The first fault of a folder index and a print index meant to be used together: a missing
// field, a folder without an id or with a repeated id, a root that is not the first row or
// has a parent, a folder that cannot be reached from the root or sits in a cycle, a print
// whose type is not 0, 1 or 2, or whose file name is not a bare name with the extension of
// its type. The Italian message names the file and the row (counted from 1).
struct IndexFault {
    QString fileName;
    int row = 0; // 0 when the fault is in the structure of the file
    QString message;
};
std::optional<IndexFault> ValidateIndexPair(const dpk::Table& folders, const dpk::Table& prints,
                                            const QString& folderListFile = FolderListFileName(),
                                            const QString& printListFile = PrintListFileName());

// The version of the catalogue (`sVersione` of "ver.cds"); empty when there is none.
QString CatalogueVersion(const QString& folder);

// The expected extensions of a print index line's file name by its type.
QStringList ExtensionsOfType(int type);

} // namespace prints
