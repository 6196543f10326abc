#include "platform/datapacket/tableguard.h"

namespace dpk {

TableGuard::TableGuard(Table& table)
    : m_table(table), m_filter(table.filter()), m_filtered(table.isFiltered()), m_indexName(table.indexName()),
      m_indexFields(table.indexFieldNames()), m_active(table.isActive()), m_row(table.bookmark()), m_bof(table.bof()),
      m_eof(table.eof()), m_browsing(table.state() == Table::State::Browse) {}

TableGuard::~TableGuard() {
    try {
        restore();
    } catch (...) { // a destructor must not throw; the table stays as the helper left it
    }
}

void TableGuard::restore() {
    Table& t = m_table;
    if (t.state() != Table::State::Browse) {
        // The caller's own edit: nothing moved, since any move would have posted it.
        if (!m_browsing)
            return;
        t.cancel();
    }
    if (t.filter() != m_filter)
        t.setFilter(m_filter);
    t.setFiltered(m_filtered);
    if (!m_indexName.isEmpty()) {
        if (t.indexName().compare(m_indexName, Qt::CaseInsensitive) != 0)
            t.setIndexName(m_indexName);
    } else if (!t.indexName().isEmpty() || t.indexFieldNames() != m_indexFields) {
        t.setIndexFieldNames(m_indexFields);
    }
    if (!m_active || !t.isActive() || !m_row.isValid())
        return;
    if (!t.gotoBookmark(m_row)) {
        t.first();
        return;
    }
    // The flags of a walk that had reached either end: one step further keeps the row and
    // sets them again.
    if (m_eof && t.recNo() == t.recordCount())
        t.next();
    if (m_bof && t.recNo() == 1)
        t.prior();
}

} // namespace dpk
