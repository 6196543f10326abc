#pragma once

// Internal: the column store behind dpk::Table, shared by the table, the filter and the
// file forms. Not part of the public interface.

#include "platform/datapacket/fielddef.h"
#include "platform/datapacket/value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dpk {
class Table;
}

namespace dpk::detail {

inline constexpr std::uint32_t kNoSlot = UINT32_MAX;

// One field's values for every slot. Only the vector of the field's storage is used.
struct Column {
    Storage storage = Storage::Text;
    std::vector<std::int64_t> ints;                   // Integer, Date, Time, DateTime
    std::vector<double> reals;                        // Real
    std::vector<std::string> texts;                   // Text, Bytes
    std::vector<std::shared_ptr<const Table>> tables; // Nested
    std::vector<std::uint8_t> nulls;                  // 1 = null

    bool usesInts() const {
        return storage == Storage::Integer || storage == Storage::Date || storage == Storage::Time ||
               storage == Storage::DateTime;
    }
    bool isNull(std::uint32_t slot) const { return nulls[slot] != 0; }

    void reserve(std::size_t n);
    void appendNull();
    void resize(std::size_t n); // new slots are null
    Value get(std::uint32_t slot) const;
    void set(std::uint32_t slot, const Value& v);
    void copySlot(std::uint32_t from, std::uint32_t to);
};

// Every column of a table, one slot per row ever stored (deleted rows and the saved
// originals of modified rows keep their slots until the table is compacted).
struct ColumnStore {
    std::vector<FieldDef> fields;
    std::vector<Column> columns;
    std::uint32_t slotCount = 0;

    void reset(std::vector<FieldDef> defs);
    std::uint32_t appendNullSlot();
    // Sets the number of slots at once; new slots are null. For readers that know how many
    // rows are coming, cheaper than a slot at a time.
    void resizeSlots(std::uint32_t n);
    std::uint32_t copyToNewSlot(std::uint32_t from);
};

// What the file forms and the column store need of a nested table (defined with the table).
struct TableAccess {
    static const ColumnStore& store(const Table& t);
    static const std::vector<std::uint32_t>& rows(const Table& t); // live rows, in file order
    static const Attributes& params(const Table& t);
    // A table of the rows of `store` in slot order, with its PARAMS attributes; nullptr when
    // there are no rows (the null value of a nested field).
    static std::shared_ptr<const Table> make(ColumnStore store, Attributes params);
    static Table fromStore(ColumnStore store, Attributes params);
};
int nestedRowCount(const Table& t);

// Compares two values of one column; nulls first. `caseInsensitive` applies to text.
int compareSlots(const Column& c, std::uint32_t a, std::uint32_t b, bool caseInsensitive);
// Compares a stored value with a key of the same storage; nulls first.
int compareWithValue(const Column& c, std::uint32_t slot, const Value& key, bool caseInsensitive);
// Text order used everywhere: letters compared without accents and case first, then, unless
// `caseInsensitive`, by their exact spelling, so "è" sorts beside "e" and the order is total.
int collate(const std::string& a, const std::string& b, bool caseInsensitive);
// Equality of texts; without case it ignores letter case only, not accents.
bool equalText(const std::string& a, const std::string& b, bool caseInsensitive);

} // namespace dpk::detail
