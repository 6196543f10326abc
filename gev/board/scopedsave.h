#pragma once

// The save every board page makes of its file, without widgets. The file is read into
// memory; only the rows the caller owns go (the caller says which by looking at each row's
// values); new rows take keys after the highest key in the file; the file is written once,
// atomically; and only when the write succeeded do the records learn their keys. A failure
// throws dpk::Error saying why and leaves the file byte for byte as it was, and the records
// as they were.

#include "platform/datapacket/table.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace board {

class ScopedSave {
public:
    // Gives a record the key of its stored row.
    using GiveKey = std::function<void(qint64 key)>;

    // Reads `file` into memory; a missing file starts from `empty` (the file's fields, no rows).
    // `keyField` names the rows' unique key (empty: the rows have none). Throws dpk::Error when
    // the file cannot be read.
    ScopedSave(const QString& file, dpk::Table empty, const QString& keyField = QStringLiteral("iPKId"));

    // The rows in memory (for reading; rows are changed through the members below).
    dpk::Table& Rows() { return m_table; }
    // The highest key of the file as read (0 when it has no rows).
    qint64 HighestKey() const { return m_highest; }

    // Deletes, in memory, every row for which `owns` is true (it sees the table on the row).
    // The number of rows deleted.
    int RemoveOwned(const std::function<bool(const dpk::Table& row)>& owns);
    // Appends a row: `fill` writes its fields on the new row, the key field then takes the next
    // key after the highest — or `keep`, the key of the record's own row, when it is given and
    // no row left in the file has it. `give` receives the key once the file holds the row. The
    // key (0 when the rows have none).
    qint64 Add(const std::function<void(dpk::Table& row)>& fill, GiveKey give = {}, qint64 keep = 0);
    // A record whose stored row stays: `give` receives the row's key once the file is written.
    void Keep(qint64 key, GiveKey give);

    // Writes the file in one atomic step (a file that exists and has no change is left alone),
    // then gives every record its key. Throws dpk::Error saying why; the file is then as it
    // was and no record has been given a key.
    void Write();

private:
    bool keyTaken(qint64 key);

    QString m_file;
    dpk::Table m_table;
    int m_keyField = -1;
    qint64 m_highest = 0;
    qint64 m_next = 1;
    bool m_exists = false;
    std::vector<std::pair<GiveKey, qint64>> m_keys;
};

} // namespace board
