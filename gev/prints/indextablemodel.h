#pragma once

// An editable table model over the rows of an index file of the print catalogue, for the
// maintenance dialog's grids; and a proxy that keeps the print rows of one folder.

#include "platform/datapacket/table.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QVariant>

#include <optional>
#include <vector>

namespace prints {

class IndexTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit IndexTableModel(QObject* parent = nullptr);

    // Takes the fields and the rows (in file order) of `table`.
    void Load(dpk::Table& table);
    // A table of the same fields with the current rows; throws dpk::Error for a value the
    // field cannot hold.
    dpk::Table ToTable() const;

    int FieldIndex(const QString& name) const; // -1 when missing; case ignored

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An empty text makes the value null; an integer field takes only whole numbers.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

private:
    bool IsInteger(int column) const;

    std::vector<dpk::FieldDef> m_fields;
    QList<QPair<QString, QString>> m_params;
    std::vector<std::vector<QVariant>> m_rows; // invalid QVariant = null
};

// The rows of a print index whose iFolderId equals a folder id (all rows without one).
class FolderRowsProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit FolderRowsProxy(QObject* parent = nullptr);
    void SetFolder(std::optional<qint64> folder);
    std::optional<qint64> Folder() const { return m_folder; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    std::optional<qint64> m_folder;
};

} // namespace prints
