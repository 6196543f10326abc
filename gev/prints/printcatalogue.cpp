/*
 * Reads the two index files of a print catalogue folder and answers what a print chooser asks of
 * them: the folder tree, the prints of one folder, the custom templates the index does not name,
 * and the actions a print allows. Load reads the folder index first and the print index second,
 * stopping at the first problem, which IsUsable then reflects. Tree and Prints check IsUsable
 * before reading the tables. ValidateIndexPair holds the stricter rules both files must meet
 * before they are written. CatalogueVersion reads a folder's version file on its own.
 */
#include "gev/prints/printcatalogue.h"

#include "gev/prints/templatename.h"
#include "platform/datapacket/error.h"
#include "platform/files/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <map>

namespace prints {

// The list is built on the first call and returned by reference.
const QStringList& FolderIndexFields() {
    static const QStringList fields = {QStringLiteral("iFolderId"), QStringLiteral("sFolderDesc"),
                                       QStringLiteral("iParentId")};
    return fields;
}

const QStringList& PrintIndexFields() {
    static const QStringList fields = {QStringLiteral("iStampaId"),    QStringLiteral("sNomeFile"),
                                       QStringLiteral("sTitolo"),      QStringLiteral("iFolderId"),
                                       QStringLiteral("sDescrizione"), QStringLiteral("iTipo")};
    return fields;
}

namespace {

QString missingField(const dpk::Table& table, const QStringList& fields) {
    for (const QString& name : fields) {
        if (!table.hasField(name))
            return name;
    }
    return {};
}

// The integer of a row, or nothing when the field is missing or the value null.
std::optional<int> intAt(const dpk::Table& table, int row, int field) {
    if (field < 0)
        return std::nullopt;
    const QVariant v = table.variantAt(row, field);
    if (!v.isValid())
        return std::nullopt;
    bool ok = false;
    const int value = v.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// A missing field reads as an empty string.
QString textAt(const dpk::Table& table, int row, int field) {
    return field < 0 ? QString() : table.stringAt(row, field);
}

// Why an index table cannot be used, naming its file; empty when it can.
QString unusableReason(const dpk::Table& table, const QStringList& fields, const QString& fileName) {
    const QString field = missingField(table, fields);
    if (!field.isEmpty())
        return QStringLiteral("L'indice \"%1\" è danneggiato: manca il campo %2.").arg(fileName, field);
    // A missing field is reported before emptiness, and an index with all fields but no rows is
    // also unusable.
    if (table.recordCount() == 0)
        return QStringLiteral("L'indice \"%1\" è vuoto.").arg(fileName);
    return {};
}

// The name is joined to the folder and resolved. A path that is not a regular file, or a file that
// fails to load, sets problem and returns an empty table. problem is left untouched on success, so
// callers test it for emptiness.
dpk::Table loadIndex(const QString& folder, const QString& fileName, QString& problem) {
    dpk::Table table;
    const QString path = files::resolvePath(QDir(folder).filePath(fileName));
    if (!QFileInfo(path).isFile()) {
        problem = QStringLiteral("L'indice \"%1\" non è presente nella cartella delle stampe \"%2\".")
                      .arg(fileName, QDir::toNativeSeparators(folder));
        return table;
    }
    try {
        table.loadFromFile(path);
    } catch (const dpk::Error& e) {
        problem =
            QStringLiteral("L'indice \"%1\" è danneggiato e non può essere letto.\r\r%2").arg(fileName, e.message());
        return dpk::Table();
    }
    return table;
}

// The folder of the custom prints as the tree shows it: its row's text when the index has
// one, else a name of its own.
QString customFolderText(const dpk::Table& folders, bool usable) {
    if (usable) {
        const int id = folders.fieldIndex(u"iFolderId");
        const int desc = folders.fieldIndex(u"sFolderDesc");
        // The first row with the custom id and a non-blank description wins. A blank description
        // falls through to later rows and then to the default text.
        for (int row = 0; row < folders.recordCount(); ++row) {
            if (intAt(folders, row, id) == kCustomFolderId && !textAt(folders, row, desc).trimmed().isEmpty())
                return textAt(folders, row, desc);
        }
    }
    return QStringLiteral("Stampe personalizzate");
}

} // namespace

// Type 0 and any unknown type accept either .frf or .pdf.
QStringList ExtensionsOfType(int type) {
    switch (type) {
    case kTypeTemplate: return TemplateExtensions();
    case kTypePdf: return {QStringLiteral(".pdf")};
    default: return {QStringLiteral(".frf"), QStringLiteral(".pdf")};
    }
}

PrintCatalogue PrintCatalogue::Load(const QString& folder, const QString& folderListFile,
                                    const QString& printListFile) {
    // Each step returns at the first problem, so the message names one file only. When the print
    // index is merely unusable, both tables are still stored alongside the reason.
    QString problem;
    dpk::Table folders = loadIndex(folder, folderListFile, problem);
    if (!problem.isEmpty())
        return PrintCatalogue(folder, std::move(folders), dpk::Table(), problem);
    QString reason = unusableReason(folders, FolderIndexFields(), folderListFile);
    if (!reason.isEmpty())
        return PrintCatalogue(folder, dpk::Table(), dpk::Table(), reason);
    dpk::Table prints = loadIndex(folder, printListFile, problem);
    if (!problem.isEmpty())
        return PrintCatalogue(folder, dpk::Table(), dpk::Table(), problem);
    reason = unusableReason(prints, PrintIndexFields(), printListFile);
    return PrintCatalogue(folder, std::move(folders), std::move(prints), reason);
}

// Tables built elsewhere get the same checks as Load: the folder index first, and the print index
// only when the folders pass.
PrintCatalogue::PrintCatalogue(const QString& folder, dpk::Table folders, dpk::Table prints)
    : PrintCatalogue(folder, std::move(folders), std::move(prints), QString()) {
    m_problem = unusableReason(m_folders, FolderIndexFields(), FolderListFileName());
    if (m_problem.isEmpty())
        m_problem = unusableReason(m_prints, PrintIndexFields(), PrintListFileName());
}

// The folder is stored as an absolute path with a trailing separator, the form every path lookup
// below starts from.
PrintCatalogue::PrintCatalogue(const QString& folder, dpk::Table folders, dpk::Table prints, QString problem)
    : m_folder(files::withTrailingSeparator(QFileInfo(folder).absoluteFilePath())), m_problem(std::move(problem)),
      m_folders(std::move(folders)), m_prints(std::move(prints)) {}

// The first row is the root only when it has an id and that id is not the custom folder; folders
// under it are added level by level from childrenOf. The custom prints folder is always appended
// last, with the fallback text when the catalogue is unusable.
std::vector<FolderNode> PrintCatalogue::Tree() const {
    std::vector<FolderNode> top;
    if (IsUsable()) {
        const int idField = m_folders.fieldIndex(u"iFolderId");
        const int descField = m_folders.fieldIndex(u"sFolderDesc");
        const int parentField = m_folders.fieldIndex(u"iParentId");
        // The rows below each parent id, in file order; a folder id is placed once only.
        std::map<int, std::vector<int>> childrenOf;
        // Row 0 is left out because it is the root candidate, and rows missing a parent or an id
        // are never placed.
        for (int row = 1; row < m_folders.recordCount(); ++row) {
            const std::optional<int> parent = intAt(m_folders, row, parentField);
            if (parent && intAt(m_folders, row, idField))
                childrenOf[*parent].push_back(row);
        }
        QSet<int> placed;
        const std::optional<int> rootId = intAt(m_folders, 0, idField);
        if (rootId && *rootId != kCustomFolderId) {
            FolderNode root{*rootId, textAt(m_folders, 0, descField), {}};
            placed.insert(*rootId);
            // Breadth first over an explicit list: no recursion, each id placed once.
            std::vector<FolderNode*> pending{&root};
            std::vector<FolderNode*> next;
            while (!pending.empty()) {
                next.clear();
                for (FolderNode* node : pending) {
                    const auto it = childrenOf.find(node->folderId);
                    if (it == childrenOf.end())
                        continue;
                    for (const int row : it->second) {
                        const int id = *intAt(m_folders, row, idField);
                        // placed stops a cycle or a repeated id from adding a folder twice, which
                        // also ends the walk. Rows with the custom id never appear inside the
                        // tree.
                        if (id == kCustomFolderId || placed.contains(id))
                            continue;
                        placed.insert(id);
                        node->children.push_back({id, textAt(m_folders, row, descField), {}});
                    }
                    // Siblings are ordered by locale-aware comparison of their text, and equal
                    // texts keep file order.
                    std::stable_sort(node->children.begin(), node->children.end(),
                                     [](const FolderNode& a, const FolderNode& b) {
                                         return QString::localeAwareCompare(a.text, b.text) < 0;
                                     });
                }
                // Children are final once sorted; their addresses stay put from here on.
                for (FolderNode* node : pending) {
                    for (FolderNode& child : node->children)
                        next.push_back(&child);
                }
                // Swapping moves the walk to the next level; it ends once a level adds no
                // children.
                std::swap(pending, next);
            }
            // root is moved into the result only after the walk, when no pointer into it is used
            // again.
            top.push_back(std::move(root));
        }
    }
    top.push_back({kCustomFolderId, customFolderText(m_folders, IsUsable()), {}});
    return top;
}

// The custom folder is answered from the directory instead of the index; any other folder needs a
// usable catalogue.
std::vector<PrintLine> PrintCatalogue::Prints(int folderId, int iSfiId) const {
    if (folderId == kCustomFolderId)
        return CustomPrints();
    std::vector<PrintLine> lines;
    if (!IsUsable())
        return lines;
    const int idField = m_prints.fieldIndex(u"iStampaId");
    const int nameField = m_prints.fieldIndex(u"sNomeFile");
    const int titleField = m_prints.fieldIndex(u"sTitolo");
    const int folderField = m_prints.fieldIndex(u"iFolderId");
    const int descField = m_prints.fieldIndex(u"sDescrizione");
    const int typeField = m_prints.fieldIndex(u"iTipo");
    const int kindField = m_prints.fieldIndex(u"iSfiId");
    for (int row = 0; row < m_prints.recordCount(); ++row) {
        if (intAt(m_prints, row, folderField) != folderId)
            continue;
        // This applies when a meeting is given and the field is present. A kind of 0 or null
        // always shows, meeting 1 keeps kind 1, and any higher meeting keeps every kind above 1.
        // For meeting 2, kind 3 shows and kind 1 is skipped.
        if (iSfiId > 0 && kindField >= 0) {
            // A print without a kind belongs to any meeting.
            const int kind = intAt(m_prints, row, kindField).value_or(0);
            const bool ofThisMeeting = iSfiId == 1 ? kind == 1 : kind > 1;
            if (kind != 0 && !ofThisMeeting)
                continue;
        }
        PrintLine line;
        line.stampaId = intAt(m_prints, row, idField).value_or(0);
        line.fileName = textAt(m_prints, row, nameField);
        line.title = textAt(m_prints, row, titleField);
        line.folderId = folderId;
        line.description = textAt(m_prints, row, descField);
        line.type = intAt(m_prints, row, typeField).value_or(kTypeUnknown);
        // A template appears only when its file exists in the folder, and takes that path. A PDF
        // appears without a path, and any other type is dropped.
        if (line.type == kTypeTemplate) {
            const std::optional<QString> path = PathInFolder(m_folder, line.fileName, TemplateExtensions());
            if (!path || !QFileInfo(*path).isFile())
                continue;
            line.path = *path;
        } else if (line.type != kTypePdf) {
            continue;
        }
        lines.push_back(std::move(line));
    }
    // Lines are sorted by iStampaId; the sort is stable, so equal ids keep file order.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const PrintLine& a, const PrintLine& b) { return a.stampaId < b.stampaId; });
    return lines;
}

// The comparison ignores case, so "Foo.FRF" matches "foo.frf". It returns false when the index
// lacks sNomeFile.
bool PrintCatalogue::NamesFile(const QString& fileName) const {
    const int nameField = m_prints.fieldIndex(u"sNomeFile");
    if (nameField < 0)
        return false;
    for (int row = 0; row < m_prints.recordCount(); ++row) {
        if (m_prints.stringAt(row, nameField).compare(fileName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::vector<PrintLine> PrintCatalogue::CustomPrints() const {
    std::vector<PrintLine> lines;
    const QDir dir(m_folder);
    // Hidden files count too, and names come sorted without regard to case.
    const QStringList names =
        dir.entryList({QStringLiteral("*.frf")}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        // Only names a template of the folder really has; a name the index gives, whatever
        // its spelling, is not a custom print.
        if (!name.endsWith(QLatin1String(".frf"), Qt::CaseInsensitive) || NamesFile(name))
            continue;
        const std::optional<QString> path = PathInFolder(m_folder, name, TemplateExtensions());
        if (!path || !QFileInfo(*path).isFile())
            continue;
        // A custom print has no iStampaId or description, and its title is its file name.
        PrintLine line;
        line.fileName = name;
        line.title = name;
        line.folderId = kCustomFolderId;
        line.type = kTypeTemplate;
        line.path = *path;
        lines.push_back(std::move(line));
    }
    return lines;
}

// Only a template with a resolved path gets any action, and it can always be opened. A custom
// template may be edited or removed, while an indexed one may only be duplicated.
PrintActions ActionsFor(const PrintLine* line) {
    PrintActions actions;
    if (!line || line->type != kTypeTemplate || line->path.isEmpty())
        return actions;
    actions.open = true;
    if (line->folderId == kCustomFolderId) {
        actions.edit = true;
        actions.remove = true;
    } else {
        actions.duplicate = true;
    }
    return actions;
}

// Checks in this order: the required fields of both files, a non-empty folder index, an id on
// every folder row with none used twice, the root row, each folder's chain of parents, then each
// print's type and file name. The first failure is returned with the quoted file and 1-based row
// before its text, or the file alone for row 0.
std::optional<IndexFault> ValidateIndexPair(const dpk::Table& folders, const dpk::Table& prints,
                                            const QString& folderListFile, const QString& printListFile) {
    const auto fault = [](const QString& file, int row, const QString& what) {
        const QString where =
            row > 0 ? QStringLiteral("\"%1\", riga %2: ").arg(file).arg(row) : QStringLiteral("\"%1\": ").arg(file);
        return IndexFault{file, row, where + what};
    };
    if (const QString field = missingField(folders, FolderIndexFields()); !field.isEmpty())
        return fault(folderListFile, 0, QStringLiteral("manca il campo %1.").arg(field));
    if (const QString field = missingField(prints, PrintIndexFields()); !field.isEmpty())
        return fault(printListFile, 0, QStringLiteral("manca il campo %1.").arg(field));
    if (folders.recordCount() == 0)
        return fault(folderListFile, 0, QStringLiteral("l'indice delle cartelle è vuoto."));

    const int idField = folders.fieldIndex(u"iFolderId");
    const int parentField = folders.fieldIndex(u"iParentId");
    std::map<int, int> rowOfId; // folder id → row (0-based)
    for (int row = 0; row < folders.recordCount(); ++row) {
        const std::optional<int> id = intAt(folders, row, idField);
        if (!id)
            return fault(folderListFile, row + 1, QStringLiteral("la cartella non ha un iFolderId."));
        if (rowOfId.count(*id))
            return fault(folderListFile, row + 1,
                         QStringLiteral("iFolderId %1 è già usato alla riga %2.").arg(*id).arg(rowOfId[*id] + 1));
        rowOfId[*id] = row;
    }
    // The loop above proved there is at least one row and that every row has an id, so rootId
    // holds a value.
    const std::optional<int> rootId = intAt(folders, 0, idField);
    if (*rootId != kRootFolderId || intAt(folders, 0, parentField))
        return fault(
            folderListFile, 1,
            QStringLiteral("la prima riga deve essere l'indice (iFolderId %1, iParentId vuoto).").arg(kRootFolderId));
    for (int row = 1; row < folders.recordCount(); ++row) {
        const int id = *intAt(folders, row, idField);
        std::optional<int> parent = intAt(folders, row, parentField);
        // The custom prints folder must have no parent and is left out of the walk.
        if (id == kCustomFolderId) {
            if (parent)
                return fault(folderListFile, row + 1,
                             QStringLiteral("la cartella delle stampe personalizzate non deve avere iParentId."));
            continue;
        }
        if (!parent)
            return fault(folderListFile, row + 1, QStringLiteral("la cartella non ha un iParentId."));
        // Up the parents to the root: a row seen twice is a cycle.
        QSet<int> seen{id};
        // Example: the root, then id 5 with parent 7, then id 7 with parent 5. Row 2 starts with
        // seen {5}; parent 7 is found and added, and its parent 5 is already seen, so row 2 is in
        // a cycle. A parent missing from the index or equal to the custom id fails first, and a
        // null parent before the root means the folder does not descend from it.
        while (*parent != kRootFolderId) {
            const auto it = rowOfId.find(*parent);
            if (it == rowOfId.end() || *parent == kCustomFolderId)
                return fault(folderListFile, row + 1,
                             QStringLiteral("la cartella superiore %1 non esiste.").arg(*parent));
            if (seen.contains(*parent))
                return fault(folderListFile, row + 1, QStringLiteral("la cartella fa parte di un ciclo."));
            seen.insert(*parent);
            parent = intAt(folders, it->second, parentField);
            if (!parent)
                return fault(folderListFile, row + 1, QStringLiteral("la cartella non discende dall'indice (riga 1)."));
        }
    }

    const int typeField = prints.fieldIndex(u"iTipo");
    const int nameField = prints.fieldIndex(u"sNomeFile");
    for (int row = 0; row < prints.recordCount(); ++row) {
        const std::optional<int> type = intAt(prints, row, typeField);
        // A null type, or one outside kTypeUnknown to kTypePdf, fails before the name is checked,
        // since the allowed extensions depend on the type.
        if (!type || *type < kTypeUnknown || *type > kTypePdf)
            return fault(printListFile, row + 1, QStringLiteral("iTipo deve valere 0, 1 o 2."));
        const QString name = prints.stringAt(row, nameField);
        const QStringList extensions = ExtensionsOfType(*type);
        if (!IsBareName(name, extensions))
            return fault(printListFile, row + 1,
                         QStringLiteral("il nome \"%1\" non è un semplice nome di file con estensione %2.")
                             .arg(name, extensions.join(QStringLiteral(" o "))));
    }
    return std::nullopt;
}

// Returns an empty string when the version file is absent, unreadable, lacks sVersione or has no
// rows; otherwise returns the first row's value.
QString CatalogueVersion(const QString& folder) {
    const QString path = files::resolvePath(QDir(folder).filePath(VersionFileName()));
    if (!QFileInfo(path).isFile())
        return {};
    try {
        dpk::Table table;
        table.loadFromFile(path);
        const int field = table.fieldIndex(u"sVersione");
        if (field < 0 || table.recordCount() == 0)
            return {};
        return table.stringAt(0, field);
    } catch (const dpk::Error&) {
        return {};
    }
}

} // namespace prints
