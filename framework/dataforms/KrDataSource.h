#pragma once

// The data source of the framework's data controls: it binds a data-packet table to grids,
// record actions and date editors, moves the table's cursor for them and tells them, through
// its signals, when the rows or the current row changed. Every change that the bound controls
// must see goes through it (or is announced with NotifyDataChanged): the table itself has no
// signals.

#include <QObject>
#include <QString>

namespace dpk {
class Table;
}

class TKrDataSource : public QObject {
    Q_OBJECT
public:
    // The framework's editing state, tested by the record actions.
    enum class EditState { Browse, Insert, Edit };

    explicit TKrDataSource(QObject* parent = nullptr);

    // The bound table (not owned; nullptr for none). A table that is open is put on its first row.
    dpk::Table* DataSet() const { return m_table; }
    void SetDataSet(dpk::Table* table);

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool AutoEdit() const { return m_autoEdit; }
    void SetAutoEdit(bool on) { m_autoEdit = on; }
    // Controls disabled: the bound controls do not follow the table until enabled again.
    bool ControlsDisabled() const { return m_controlsDisabled; }
    void SetControlsDisabled(bool disabled);
    // A read-only source lets no control change its data.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }

    EditState State() const { return m_state; }
    void SetState(EditState state);

    // Enabled, with a table that is open, and its controls not disabled.
    bool Usable() const;
    // The table's begin- and end-of-data flags (true without a usable table).
    bool Bof() const;
    bool Eof() const;
    // The current row, 0-based in the table's visible rows; -1 when none.
    int CurrentRow() const;

    // Cursor moves: each announces the new current row.
    void First();
    void Prior();
    void Next();
    void Last();
    // Makes the visible row `row` (0-based) current; false when there is no such row.
    bool MoveTo(int row);

    // Opens the bound table on its file, or sets its filter or order; the first row is then
    // current.
    void Open(const QString& fileName = QString());
    void SetFilter(const QString& text);
    void SetOrder(const QString& fieldNames);

    // A table bound to a file and without unsaved changes is read again from the file,
    // keeping the current row's position; any other table keeps its rows (nothing unsaved is
    // ever dropped) and the controls repaint.
    void Refresh();

    // For code that changed the bound table directly: the controls reread every row.
    void NotifyDataChanged();

signals:
    // The rows, their values or their number changed (also after binding and refresh).
    void DataChanged();
    // Another row became current.
    void RecordChanged();
    // Enabled, controls disabled, editing state or binding changed.
    void StateChanged();
    void BeforeStateChange();
    void AfterStateChange();

private:
    void moved();
    dpk::Table* m_table = nullptr;
    bool m_enabled = true;
    bool m_autoEdit = true;
    bool m_controlsDisabled = false;
    bool m_readOnly = false;
    EditState m_state = EditState::Browse;
};
