/*
 * Checks one index table at a time and returns its first fault, if any. Each check first confirms
 * the required fields. It then walks every row in file order with the filter cleared, counting
 * rows from 1 so that faults name the row a user sees. The folder check also records each folder's
 * parent for a second pass that looks for cycles.
 */
#include "gev/prints/indexcheck.h"

#include "gev/prints/templatename.h"

#include <QHash>
#include <QSet>

namespace prints {

QStringList FolderIndexFields() {
    return {QStringLiteral("iFolderId"), QStringLiteral("sFolderDesc"), QStringLiteral("iParentId")};
}

QStringList PrintIndexFields() {
    return {QStringLiteral("iStampaId"), QStringLiteral("sNomeFile"),    QStringLiteral("sTitolo"),
            QStringLiteral("iFolderId"), QStringLiteral("sDescrizione"), QStringLiteral("iTipo")};
}

// Row 0 gives "file: reason." and a real row gives "file, riga 4: reason.".
QString IndexFault::message() const {
    if (row <= 0)
        return QStringLiteral("%1: %2.").arg(file, reason);
    return QStringLiteral("%1, riga %2: %3.").arg(file).arg(row).arg(reason);
}

namespace {

// Returns a file-level fault (row 0) for the first required field the table lacks, in the order
// the list gives.
std::optional<IndexFault> missingField(const dpk::Table& t, const QStringList& fields, const QString& file) {
    for (const QString& f : fields) {
        if (t.fieldIndex(f) < 0)
            return IndexFault{file, 0, QStringLiteral("manca il campo %1").arg(f)};
    }
    return std::nullopt;
}

constexpr qint64 kCustomFolder = 9999;

} // namespace

std::optional<IndexFault> CheckFolderIndex(dpk::Table& folders, const QString& file) {
    if (auto fault = missingField(folders, FolderIndexFields(), file))
        return fault;
    const int idField = folders.fieldIndex(u"iFolderId");
    const int parentField = folders.fieldIndex(u"iParentId");
    dpk::Table& t = folders;
    // With the filter off, every record is visited and the counter matches the row in the file.
    t.setFiltered(false);
    QHash<qint64, std::optional<qint64>> parentOf;
    QHash<qint64, int> rowOf;
    int row = 0;
    for (t.first(); !t.eof(); t.next()) {
        ++row;
        const auto id = t.field(idField);
        if (id.isNull())
            return IndexFault{file, row, QStringLiteral("iFolderId è vuoto")};
        if (rowOf.contains(id.asInt()))
            return IndexFault{
                file, row,
                QStringLiteral("iFolderId %1 è già usato alla riga %2").arg(id.asInt()).arg(rowOf[id.asInt()])};
        const auto parent = t.field(parentField);
        // Only the first row may be the root, though a row with the custom prints id may also lack
        // a parent.
        if (row == 1 && !parent.isNull())
            return IndexFault{file, row, QStringLiteral("la prima riga deve essere la radice (iParentId vuoto)")};
        if (row > 1 && parent.isNull() && id.asInt() != kCustomFolder)
            return IndexFault{file, row, QStringLiteral("solo la prima riga può essere la radice (iParentId vuoto)")};
        rowOf.insert(id.asInt(), row);
        parentOf.insert(id.asInt(), parent.isNull() ? std::nullopt : std::optional<qint64>(parent.asInt()));
    }
    // A row is in a cycle when following its parents comes back to a folder already seen.
    row = 0;
    for (t.first(); !t.eof(); t.next()) {
        ++row;
        QSet<qint64> seen;
        std::optional<qint64> current = t.field(idField).asInt();
        // The walk stops at a folder without a parent or with a parent id not in the index;
        // neither is a fault here. With id 5 (parent 7) on row 2 and id 7 (parent 5) on row 3, row
        // 2 visits 5, then 7, then 5 again and fails.
        while (current && parentOf.contains(*current)) {
            if (seen.contains(*current))
                return IndexFault{file, row,
                                  QStringLiteral("la cartella %1 è contenuta in se stessa (ciclo di iParentId)")
                                      .arg(t.field(idField).asInt())};
            seen.insert(*current);
            current = parentOf.value(*current);
        }
    }
    return std::nullopt;
}

std::optional<IndexFault> CheckPrintIndex(dpk::Table& printIndex, const QString& file) {
    if (auto fault = missingField(printIndex, PrintIndexFields(), file))
        return fault;
    const int idField = printIndex.fieldIndex(u"iStampaId");
    const int nameField = printIndex.fieldIndex(u"sNomeFile");
    const int typeField = printIndex.fieldIndex(u"iTipo");
    dpk::Table& t = printIndex;
    t.setFiltered(false);
    QHash<qint64, int> rowOf;
    int row = 0;
    for (t.first(); !t.eof(); t.next()) {
        ++row;
        const auto id = t.field(idField);
        if (id.isNull())
            return IndexFault{file, row, QStringLiteral("iStampaId è vuoto")};
        if (rowOf.contains(id.asInt()))
            return IndexFault{
                file, row,
                QStringLiteral("iStampaId %1 è già usato alla riga %2").arg(id.asInt()).arg(rowOf[id.asInt()])};
        rowOf.insert(id.asInt(), row);
        const auto type = t.field(typeField);
        // A null type fails, as does any value outside 0 to 2; the message quotes the value as
        // text.
        if (type.isNull() || type.asInt() < 0 || type.asInt() > 2)
            return IndexFault{file, row, QStringLiteral("iTipo \"%1\" non è 0, 1 o 2").arg(type.asString())};
        const QString name = t.field(nameField).asString();
        // Type 1 must carry a template extension, while types 0 and 2 may name either .frf or
        // .pdf.
        const QStringList extensions =
            type.asInt() == 1 ? TemplateExtensions() : QStringList{QStringLiteral(".frf"), QStringLiteral(".pdf")};
        if (!IsBareName(name, extensions))
            return IndexFault{file, row,
                              QStringLiteral("sNomeFile \"%1\" non è un semplice nome di file %2")
                                  .arg(name, extensions.join(QStringLiteral(" o ")))};
    }
    return std::nullopt;
}

} // namespace prints
