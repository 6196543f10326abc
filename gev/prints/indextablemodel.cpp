/*
 * Holds an index file as plain rows of QVariant, with an invalid QVariant standing for null, along
 * with the field definitions and parameters needed to write it back. Load copies a dpk::Table in,
 * the Qt model overrides let the grids edit it, and ToTable builds a new table from the current
 * rows. FolderRowsProxy sits over such a model and filters rows by its iFolderId column.
 */
#include "gev/prints/indextablemodel.h"

namespace prints {

IndexTableModel::IndexTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void IndexTableModel::Load(dpk::Table& table) {
    beginResetModel();
    m_fields = table.fields();
    m_params = table.params();
    m_rows.clear();
    // Clearing the filter first copies every record, not only those a filter would let through.
    table.setFiltered(false);
    for (table.first(); !table.eof(); table.next()) {
        std::vector<QVariant> row;
        for (int c = 0; c < table.fieldCount(); ++c)
            row.push_back(table.field(c).variant());
        m_rows.push_back(std::move(row));
    }
    endResetModel();
}

// Rows go in by append and post, one per model row. An invalid cell is written as null, so nulls
// read by Load come back out as nulls.
dpk::Table IndexTableModel::ToTable() const {
    dpk::Table table(m_fields);
    table.setParams(m_params);
    for (const auto& row : m_rows) {
        table.append();
        for (int c = 0; c < int(m_fields.size()); ++c) {
            if (row[c].isValid())
                table.field(c).setVariant(row[c]);
            else
                table.field(c).setNull();
        }
        table.post();
    }
    return table;
}

int IndexTableModel::FieldIndex(const QString& name) const {
    for (int c = 0; c < int(m_fields.size()); ++c) {
        // Case is ignored, so "ifolderid" finds iFolderId.
        if (m_fields[c].name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

// Only the listed integer types count; any other type, strings included, is stored as text by
// setData.
bool IndexTableModel::IsInteger(int column) const {
    switch (m_fields[column].type) {
    case dpk::FieldType::I1:
    case dpk::FieldType::I2:
    case dpk::FieldType::I4:
    case dpk::FieldType::I8:
    case dpk::FieldType::UI1:
    case dpk::FieldType::UI2:
    case dpk::FieldType::UI4: return true;
    default: return false;
    }
}

int IndexTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int IndexTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant IndexTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const QVariant& v = m_rows[index.row()][index.column()];
    // Null shows as a blank cell, while the edit role gets an empty string so the editor opens
    // empty.
    if (!v.isValid())
        return role == Qt::EditRole ? QVariant(QString()) : QVariant();
    return v;
}

QVariant IndexTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < int(m_fields.size()) ? QVariant(m_fields[section].name) : QVariant();
    // Vertical headers are 1-based row numbers.
    return section + 1;
}

Qt::ItemFlags IndexTableModel::flags(const QModelIndex& index) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

bool IndexTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    QVariant stored;
    const QString text = value.toString().trimmed();
    // An invalid value or a blank string clears the cell. For an integer column the trimmed text
    // must parse as a whole number: " 12 " stores 12, while "1.5" or "abc" is refused and the cell
    // keeps its value.
    if (!value.isValid() || (value.typeId() == QMetaType::QString && text.isEmpty())) {
        stored = QVariant();
    } else if (IsInteger(index.column())) {
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        if (!ok)
            return false;
        stored = n;
    } else {
        stored = value.toString();
    }
    QVariant& cell = m_rows[index.row()][index.column()];
    // An unchanged value returns true without emitting dataChanged. Validity is compared as well,
    // so swapping null for a value, or a value for null, counts as a change.
    if (cell == stored && cell.isValid() == stored.isValid())
        return true;
    cell = stored;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

bool IndexTableModel::insertRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || row < 0 || row > rowCount() || count <= 0)
        return false;
    beginInsertRows(parent, row, row + count - 1);
    // New rows hold one invalid QVariant per field, so every cell starts null.
    m_rows.insert(m_rows.begin() + row, count, std::vector<QVariant>(m_fields.size()));
    endInsertRows();
    return true;
}

bool IndexTableModel::removeRows(int row, int count, const QModelIndex& parent) {
    // Out-of-range requests return false and change nothing.
    if (parent.isValid() || row < 0 || count <= 0 || row + count > rowCount())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
    endRemoveRows();
    return true;
}

FolderRowsProxy::FolderRowsProxy(QObject* parent) : QSortFilterProxyModel(parent) {}

void FolderRowsProxy::SetFolder(std::optional<qint64> folder) {
    m_folder = folder;
    // Re-running the row filter at once updates the grid.
    invalidateRowsFilter();
}

bool FolderRowsProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (!m_folder)
        return true;
    const auto* model = qobject_cast<const IndexTableModel*>(sourceModel());
    // A source that is not an IndexTableModel, or one without iFolderId, hides every row while a
    // folder is set.
    const int column = model ? model->FieldIndex(QStringLiteral("iFolderId")) : -1;
    if (column < 0)
        return false;
    const QVariant v = model->index(sourceRow, column, sourceParent).data(Qt::DisplayRole);
    bool ok = false;
    const qlonglong id = v.toLongLong(&ok);
    // A row with a null or non-numeric iFolderId never matches a folder.
    return v.isValid() && ok && id == *m_folder;
}

} // namespace prints
