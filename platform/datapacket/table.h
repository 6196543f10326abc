#pragma once

#include "platform/datapacket/fielddef.h"
#include "platform/datapacket/value.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

namespace dpk {

class Table;
namespace detail {
struct TableAccess;
}

// The two forms of a data-packet file.
enum class FileForm { Xml, Binary };

// ".xml" (any case) asks for the XML form, every other name for the binary form.
FileForm formForFileName(const QString& fileName);

// A named order over a table. Field lists are separated by ';'.
struct IndexDef {
    QString name;
    QString fields;
    QString descFields;      // fields of `fields` ordered from the largest value down
    QString caseInsFields;   // text fields of `fields` compared without regard to case
    bool descending = false; // every field descending
    bool caseInsensitive = false;
};

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false; // a text key matches the values that start with it
};

// A position in a table that survives reordering and filtering; see Table::bookmark().
struct Bookmark {
    std::uint32_t slot = UINT32_MAX;
    bool isValid() const { return slot != UINT32_MAX; }
    friend bool operator==(Bookmark, Bookmark) = default;
};

// Read access to one field of the current row (the edit buffer while editing).
class FieldView {
public:
    FieldView(const Table* table, int index) : m_table(table), m_index(index) {}

    const FieldDef& def() const;
    const QString& name() const { return def().name; }
    int index() const { return m_index; }

    bool isNull() const;
    Value value() const;      // as stored
    QVariant variant() const; // null → invalid QVariant; dates → QDate, …
    qint64 asInt() const;     // null → 0
    double asFloat() const;   // null → 0; dates as day numbers
    bool asBool() const;      // null → false
    QString asString() const; // null → ""
    QDate asDate() const;     // null → invalid date
    QTime asTime() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;
    // The rows of a nested field as a table of its own (a copy: moving its cursor or
    // changing it leaves this row alone); without rows when the value is null. Throws for a
    // field that is not nested.
    Table asTable() const;

protected:
    const Table* m_table;
    int m_index;
};

// Read and write access to one field of the row being edited or inserted.
class Field : public FieldView {
public:
    Field(Table* table, int index) : FieldView(table, index) {}

    void setNull() const;
    void setValue(const Value& v) const; // converted to the field's storage
    void setVariant(const QVariant& v) const;
    void setInt(qint64 v) const;
    void setFloat(double v) const;
    void setBool(bool v) const;
    void setString(const QString& v) const; // parsed for non-text fields
    void setDate(QDate v) const;
    void setTime(QTime v) const;
    void setDateTime(const QDateTime& v) const;
    void setBytes(const QByteArray& v) const;
    // The rows of `rows` (every row, in file order) become the value of a nested field; the
    // table must have the nested field's fields.
    void setTable(const Table& rows) const;
};

// An in-memory table of typed fields and rows with a cursor, filter, orders, change log
// and the two file forms. Errors are dpk::Error exceptions with Italian messages.
class Table {
public:
    enum class State { Browse, Edit, Insert };

    Table();
    explicit Table(const std::vector<FieldDef>& fields);
    ~Table();
    Table(Table&&) noexcept;
    Table& operator=(Table&&) noexcept;
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // --- Structure ---------------------------------------------------------------------
    // Replaces the structure; the table becomes empty.
    void setFields(const std::vector<FieldDef>& fields);
    const std::vector<FieldDef>& fields() const;
    int fieldCount() const;
    int fieldIndex(QStringView name) const;   // -1 when missing; case ignored
    int requireField(QStringView name) const; // throws when missing
    bool hasField(QStringView name) const { return fieldIndex(name) >= 0; }
    Field field(QStringView name) { return Field(this, requireField(name)); }
    Field field(int index) { return Field(this, index); }
    FieldView field(QStringView name) const { return FieldView(this, requireField(name)); }
    FieldView field(int index) const { return FieldView(this, index); }

    // A new empty table with the same fields.
    Table emptyCopy() const;
    // Appends every visible row of `source`, in its current order, copying the fields that
    // both tables have (matched by name without regard to case). Returns the rows added.
    int appendRowsFrom(const Table& source);

    // --- Files -------------------------------------------------------------------------
    // The file the table opens and writes back on close.
    void setFileName(const QString& fileName);
    const QString& fileName() const;
    // Loads the file named by setFileName() (form decided by its content).
    void open();
    // setFileName(fileName), then open().
    void open(const QString& fileName);
    bool isActive() const;
    // Writes the file back when the table was changed since it was loaded or saved, then
    // empties the table and makes it inactive; fields, filter and orders stay set.
    void close();
    bool isModified() const;

    // Load and save leave fileName() as it was. File names are matched without regard to
    // letter case: "clsalu.xml" opens and rewrites "ClsAlu.xml".
    void loadFromFile(const QString& fileName);
    void saveToFile(const QString& fileName); // form from the name; atomic
    // Takes the bytes by value: a buffer handed over with std::move is parsed in place.
    void loadFromBytes(QByteArray data, const QString& sourceName = QString());
    QByteArray saveToBytes(FileForm form) const;

    // Attributes of the packet's PARAMS element, kept as read and written back.
    const QList<QPair<QString, QString>>& params() const;
    void setParams(const QList<QPair<QString, QString>>& params);

    // --- Cursor ------------------------------------------------------------------------
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    void first();
    void last();
    void next();
    void prior();
    bool bof() const;
    bool eof() const;
    int recNo() const; // 1-based; 0 when there is no current row
    void setRecNo(int recNo);
    Bookmark bookmark() const;
    bool gotoBookmark(Bookmark b); // false when the row is gone or hidden

    // --- Editing -----------------------------------------------------------------------
    State state() const;
    void edit();
    void insert(); // the new row goes before the current one (in file order)
    void append(); // the new row goes at the end (in file order)
    void post();
    void cancel();
    void remove(); // deletes the current row
    void emptyTable();

    // --- Change log --------------------------------------------------------------------
    int changeCount() const;
    void mergeChangeLog();
    void cancelUpdates();

    // --- Filter ------------------------------------------------------------------------
    void setFilter(const QString& text); // parsed at once; empty = no filter
    const QString& filter() const;
    void setFiltered(bool on);
    bool isFiltered() const;
    void setFilterCaseInsensitive(bool on);

    // --- Filter by value ---------------------------------------------------------------
    // Keeps only the rows whose `fields` ("iSitId;iClsSesMatId") hold, field by field, one of
    // the tuples of `keys`; applies besides the filter text (whether or not that is on) until
    // cleared. Each value is converted to its field's storage (throws dpk::Error on a bad
    // value); a null value matches no row. No text is parsed: values read from data restrict
    // a table through here, never through a filter text. An empty `keys` shows no row.
    void setValueFilter(const QString& fields, const QList<QVariantList>& keys);
    void setValueFilter(const QString& fields, const QVariantList& values) {
        setValueFilter(fields, QList<QVariantList>{values});
    }
    void clearValueFilter();
    bool hasValueFilter() const;

    // --- Order -------------------------------------------------------------------------
    // "iMatRmaPstOrdine;iMatId"; empty for the file order.
    void setIndexFieldNames(const QString& fields);
    QString indexFieldNames() const;
    void addIndex(const IndexDef& index);
    void deleteIndex(const QString& name);
    void setIndexName(const QString& name); // empty for the file order
    QString indexName() const;
    QStringList indexNames() const;

    // --- Search ------------------------------------------------------------------------
    // Moves to the first visible row whose fields hold the values; false (cursor
    // unchanged) when there is none.
    bool locate(const QString& fields, const QVariantList& values, LocateOptions options = {});
    bool locate(const QString& field, const QVariant& value, LocateOptions options = {});
    // The value of `resultField` in the first visible row matching, without moving; an
    // invalid QVariant when there is none.
    QVariant lookup(const QString& keyFields, const QVariantList& keyValues, const QString& resultField) const;

    // --- Reading by row -----------------------------------------------------------------
    // The stored value of `field` in the visible row `row` (0-based, current filter and
    // order), without moving the cursor; a null value when there is no such row. A row being
    // edited reads as stored, without its pending changes.
    Value valueAt(int row, int field) const;
    QVariant variantAt(int row, int field) const; // null → invalid QVariant
    QString stringAt(int row, int field) const;   // null → ""

    // --- Access used by FieldView / Field ------------------------------------------------
    Value currentValue(int field) const;
    void setCurrentValue(int field, const Value& value);

    // Converts a QVariant or text to the storage of `field`; throws on a bad value.
    Value toStored(int field, const QVariant& v) const;

    struct Impl;

private:
    friend struct detail::TableAccess;
    std::unique_ptr<Impl> d;
};

} // namespace dpk
