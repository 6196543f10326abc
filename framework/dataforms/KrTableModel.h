#pragma once

// A thin table model over the visible rows of a data source's table: one row per visible row
// in the table's order, one column per chosen field. Values are read by row, so painting never
// moves the table's cursor. The vertical header marks the current row.

#include <QAbstractTableModel>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

#include "framework/dataforms/KrDataSource.h"

class TKrTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TKrTableModel(QObject* parent = nullptr);

    TKrDataSource* DataSource() const { return m_source; }
    void SetDataSource(TKrDataSource* source);

    // The columns: field names with their titles. Without columns every field of the table is
    // shown under its own name.
    void AddColumn(const QString& field, const QString& title);
    void ClearColumns();
    QString ColumnField(int column) const;

    // Roles of a cell (colours, fonts, tool tips, its own text), asked with the visible row and
    // the column; for the display and edit roles an invalid answer leaves the table's value.
    std::function<QVariant(int row, int column, int role)> CellRole;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void reset();
    void currentMoved();
    bool shown() const;
    QPointer<TKrDataSource> m_source;
    QStringList m_fields;
    QStringList m_titles;
    int m_current = -1;
};
