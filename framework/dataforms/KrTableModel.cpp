/*
 * A read-only Qt table model reads rows and cells straight from the data source's table.
 * DataChanged from the source resets the whole model, while RecordChanged only refreshes the row
 * headers of the old and new current row, where the arrow is drawn. Columns are the ones added
 * with AddColumn, or every table field when none were added. While the table is closed or the
 * source's controls are disabled, the model shows no rows.
 */
#include "framework/dataforms/KrTableModel.h"

#include "framework/dataforms/KrDataSource.h"

#include "platform/datapacket/table.h"

#include <QBrush>

TKrTableModel::TKrTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void TKrTableModel::SetDataSource(TKrDataSource* source) {
    // Binding the same source again does nothing, so the views are not needlessly reset.
    if (m_source == source)
        return;
    beginResetModel();
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) {
        connect(m_source, &TKrDataSource::DataChanged, this, &TKrTableModel::reset);
        connect(m_source, &TKrDataSource::RecordChanged, this, &TKrTableModel::currentMoved);
    }
    // m_current is set inside the reset, so the views read a current row that matches the new
    // source.
    m_current = shown() ? m_source->CurrentRow() : -1;
    endResetModel();
}

void TKrTableModel::AddColumn(const QString& field, const QString& title) {
    beginResetModel();
    m_fields << field;
    m_titles << title;
    endResetModel();
}

void TKrTableModel::ClearColumns() {
    beginResetModel();
    m_fields.clear();
    m_titles.clear();
    endResetModel();
}

QString TKrTableModel::ColumnField(int column) const {
    // An out-of-range column yields an empty field name.
    if (!m_fields.isEmpty())
        return m_fields.value(column);
    const dpk::Table* t = m_source ? m_source->DataSet() : nullptr;
    if (!t || column < 0 || column >= t->fieldCount())
        return {};
    return t->fields()[std::size_t(column)].name;
}

bool TKrTableModel::shown() const {
    return m_source && m_source->DataSet() && m_source->DataSet()->isActive() && !m_source->ControlsDisabled();
}

void TKrTableModel::reset() {
    beginResetModel();
    m_current = shown() ? m_source->CurrentRow() : -1;
    endResetModel();
}

void TKrTableModel::currentMoved() {
    const int old = m_current;
    m_current = shown() ? m_source->CurrentRow() : -1;
    if (old == m_current)
        return;
    const int rows = rowCount();
    // Example: moving from row 3 to row 5 repaints header sections 3 and 5 only; -1, no row, is
    // skipped.
    for (int row : {old, m_current})
        if (row >= 0 && row < rows)
            emit headerDataChanged(Qt::Vertical, row, row);
}

int TKrTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !shown())
        return 0;
    return m_source->DataSet()->recordCount();
}

int TKrTableModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    if (!m_fields.isEmpty())
        return int(m_fields.size());
    const dpk::Table* t = m_source ? m_source->DataSet() : nullptr;
    return t ? t->fieldCount() : 0;
}

QVariant TKrTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !shown() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    // The hook's value wins whenever it is valid; for roles other than display and edit it is
    // returned even when invalid, so those roles come from the hook alone.
    if (CellRole) {
        // The frame may show a cell its own way, its text included.
        const QVariant own = CellRole(index.row(), index.column(), role);
        if (own.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return own;
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const dpk::Table* t = m_source->DataSet();
    const int field = t->fieldIndex(ColumnField(index.column()));
    if (field < 0)
        return {};
    // The edit role gives the table's value as a variant, the display role its text form.
    if (role == Qt::EditRole)
        return t->variantAt(index.row(), field);
    return t->stringAt(index.row(), field);
}

QVariant TKrTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_titles.isEmpty() ? ColumnField(section) : m_titles.value(section);
    // The indicator column: an arrow on the current row.
    return section == m_current ? QStringLiteral("\u25B6") : QString();
}

Qt::ItemFlags TKrTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Without ItemIsEditable no cell can be edited, in line with the views' NoEditTriggers.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
