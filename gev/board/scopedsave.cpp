/*
 * Loads a board page's file into memory, or starts from the given empty table, and finds the
 * highest key in the file. RemoveOwned and Add then change rows in memory, while Add and Keep
 * queue the callbacks that hand out keys. Write saves the table, then runs the queued callbacks.
 */
#include "gev/board/scopedsave.h"

#include <QFileInfo>

#include <algorithm>

namespace board {

ScopedSave::ScopedSave(const QString& file, dpk::Table empty, const QString& keyField) : m_file(file) {
    m_exists = QFileInfo::exists(file);
    if (m_exists)
        m_table.loadFromFile(file);
    else
        m_table = std::move(empty);
    // With no key field, m_keyField stays -1, and Add then neither picks nor sets a key.
    if (keyField.isEmpty())
        return;
    m_keyField = m_table.requireField(keyField);
    for (m_table.first(); !m_table.eof(); m_table.next())
        m_highest = std::max(m_highest, m_table.field(m_keyField).asInt());
    // Keys 3, 7 and 5 give m_highest 7 and m_next 8. A file with no rows gives 0 and 1.
    m_next = m_highest + 1;
}

int ScopedSave::RemoveOwned(const std::function<bool(const dpk::Table& row)>& owns) {
    int removed = 0;
    m_table.first();
    // Removing a row moves the table to the next row, so only a row that is kept advances the
    // loop.
    while (!m_table.eof()) {
        if (owns(m_table)) {
            m_table.remove(); // the next row becomes current
            ++removed;
        } else {
            m_table.next();
        }
    }
    return removed;
}

bool ScopedSave::keyTaken(qint64 key) {
    for (m_table.first(); !m_table.eof(); m_table.next())
        if (m_table.field(m_keyField).asInt() == key)
            return true;
    return false;
}

qint64 ScopedSave::Add(const std::function<void(dpk::Table& row)>& fill, GiveKey give, qint64 keep) {
    qint64 key = 0;
    if (m_keyField >= 0)
        key = keep > 0 && !keyTaken(keep) ? keep : m_next++;
    m_table.append();
    fill(m_table);
    if (m_keyField >= 0)
        m_table.field(m_keyField).setInt(key);
    m_table.post();
    if (give)
        m_keys.emplace_back(std::move(give), key);
    return key;
}

void ScopedSave::Keep(qint64 key, GiveKey give) {
    if (give)
        m_keys.emplace_back(std::move(give), key);
}

void ScopedSave::Write() {
    if (m_table.isModified() || !m_exists) {
        m_table.mergeChangeLog();
        // Through the atomic writer: the old file stays until the new one is whole on disk.
        m_table.saveToFile(m_file);
        m_exists = true;
    }
    // Reached only when saving did not throw, so on failure no record receives a key.
    for (auto& [give, key] : m_keys)
        give(key);
    m_keys.clear();
}

} // namespace board
