#pragma once

#include "platform/datapacket/table.h"

#include <QString>

namespace dpk {

// Keeps a table's view for the caller: when the guard goes out of scope the table gets back
// the filter, the order and the current row it had when the guard was made, on every path out
// of the scope. For helpers that must filter, reorder or walk a table somebody else is
// positioned on. A row the helper left unfinished (edit or insert) is cancelled first; an
// edit the caller had open when the guard was made is left alone. When the current row is
// gone, the table is left on its first row.
class TableGuard {
public:
    explicit TableGuard(Table& table);
    ~TableGuard();
    TableGuard(const TableGuard&) = delete;
    TableGuard& operator=(const TableGuard&) = delete;

private:
    void restore();

    Table& m_table;
    QString m_filter;
    bool m_filtered;
    QString m_indexName;
    QString m_indexFields;
    bool m_active;
    Bookmark m_row;
    bool m_bof;
    bool m_eof;
    bool m_browsing;
};

} // namespace dpk
