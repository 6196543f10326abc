/*
 * Wraps a dpk::Table pointer and turns each cursor move or data change made through it into Qt
 * signals: DataChanged for new rows or values, RecordChanged for a new current row, and
 * StateChanged for the flags the controls check. Cursor moves act only on an open table, and
 * moved() sends RecordChanged then StateChanged. The flag setters stay silent when the value does
 * not change.
 */
#include "framework/dataforms/KrDataSource.h"

#include "platform/datapacket/table.h"

#include <QFileInfo>

#include <algorithm>

TKrDataSource::TKrDataSource(QObject* parent) : QObject(parent) {}

void TKrDataSource::SetDataSet(dpk::Table* table) {
    m_table = table;
    // Only an open table in browse state is put on its first row; a table in any other state keeps
    // its cursor.
    if (m_table && m_table->isActive() && m_table->state() == dpk::Table::State::Browse)
        m_table->first();
    // All three signals go out because binding changes rows, current row and state at once.
    emit DataChanged();
    emit RecordChanged();
    emit StateChanged();
}

void TKrDataSource::SetEnabled(bool enabled) {
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit StateChanged();
}

void TKrDataSource::SetControlsDisabled(bool disabled) {
    if (m_controlsDisabled == disabled)
        return;
    m_controlsDisabled = disabled;
    // Turning controls back on makes the bound controls reread everything they skipped.
    emit DataChanged();
    emit RecordChanged();
    emit StateChanged();
}

void TKrDataSource::SetState(EditState state) {
    if (m_state == state)
        return;
    emit BeforeStateChange();
    m_state = state;
    emit AfterStateChange();
    emit StateChanged();
}

bool TKrDataSource::Usable() const { return m_enabled && m_table && m_table->isActive() && !m_controlsDisabled; }

bool TKrDataSource::Bof() const { return !Usable() || m_table->bof(); }

bool TKrDataSource::Eof() const { return !Usable() || m_table->eof(); }

int TKrDataSource::CurrentRow() const {
    if (!m_table || !m_table->isActive())
        return -1;
    // recNo counts from 1, so recNo 1 is row 0.
    return m_table->recNo() - 1;
}

void TKrDataSource::moved() {
    emit RecordChanged();
    emit StateChanged();
}

void TKrDataSource::First() {
    if (!m_table || !m_table->isActive())
        return;
    m_table->first();
    moved();
}

void TKrDataSource::Prior() {
    if (!m_table || !m_table->isActive())
        return;
    m_table->prior();
    moved();
}

void TKrDataSource::Next() {
    if (!m_table || !m_table->isActive())
        return;
    m_table->next();
    moved();
}

void TKrDataSource::Last() {
    if (!m_table || !m_table->isActive())
        return;
    m_table->last();
    moved();
}

bool TKrDataSource::MoveTo(int row) {
    if (!m_table || !m_table->isActive() || row < 0 || row >= m_table->recordCount())
        return false;
    // Choosing the row that is already current returns true and sends no signals.
    if (row == CurrentRow())
        return true;
    // A row chosen directly is not a move past either end: begin and end of data stay off.
    m_table->setRecNo(row + 1);
    moved();
    return true;
}

void TKrDataSource::Open(const QString& fileName) {
    if (!m_table)
        return;
    if (fileName.isEmpty())
        m_table->open();
    else
        m_table->open(fileName);
    NotifyDataChanged();
}

void TKrDataSource::SetFilter(const QString& text) {
    if (!m_table)
        return;
    m_table->setFilter(text);
    // An empty filter text turns filtering off.
    m_table->setFiltered(!text.isEmpty());
    NotifyDataChanged();
}

void TKrDataSource::SetOrder(const QString& fieldNames) {
    if (!m_table)
        return;
    m_table->setIndexFieldNames(fieldNames);
    NotifyDataChanged();
}

void TKrDataSource::Refresh() {
    if (!m_table || !m_table->isActive())
        return;
    const QString file = m_table->fileName();
    // Rereading happens only when nothing unsaved could be lost and the file is there; otherwise
    // the rows stay and only the signals repeat.
    if (!file.isEmpty() && !m_table->isModified() && m_table->state() == dpk::Table::State::Browse &&
        QFileInfo::exists(file)) {
        const int row = CurrentRow();
        m_table->open(); // failures are the table's and propagate
        emit DataChanged();
        if (m_table->recordCount() > 0)
            MoveTo(std::clamp(row, 0, m_table->recordCount() - 1));
        // MoveTo emits nothing when the row is already current, so moved() announces the row in
        // every case.
        moved();
        return;
    }
    emit DataChanged();
    moved();
}

void TKrDataSource::NotifyDataChanged() {
    if (m_table && m_table->isActive() && m_table->state() == dpk::Table::State::Browse)
        m_table->first();
    emit DataChanged();
    moved();
}
