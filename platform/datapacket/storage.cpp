/*
 * Stores a table's values column by column and compares them. Each Column keeps a null flag per
 * slot plus a value vector, and each slot operation branches on the storage so that only the
 * vector in use is touched. ColumnStore applies the same operation to every column and keeps
 * slotCount in step, so all vectors share one length. The text order folds texts (ASCII by
 * lower-casing bytes, other texts by stripping accents and case-folding) and then, unless case is
 * ignored, breaks ties on the exact bytes; the slot comparisons build on it and sort nulls first.
 */
#include "platform/datapacket/storage.h"

#include <QString>

#include <algorithm>
#include <cstring>

namespace dpk::detail {

// Only the nulls vector and the one value vector of this storage grow, keeping them the same
// length.
void Column::reserve(std::size_t n) {
    nulls.reserve(n);
    if (usesInts())
        ints.reserve(n);
    else if (storage == Storage::Real)
        reals.reserve(n);
    else if (storage == Storage::Nested)
        tables.reserve(n);
    else
        texts.reserve(n);
}

// Pushes a placeholder as well as the null flag, so every slot index is valid in both vectors.
void Column::appendNull() {
    nulls.push_back(1);
    if (usesInts())
        ints.push_back(0);
    else if (storage == Storage::Real)
        reals.push_back(0);
    else if (storage == Storage::Nested)
        tables.emplace_back();
    else
        texts.emplace_back();
}

// New entries get flag 1, so slots added by growing read as null; shrinking drops the trailing
// slots.
void Column::resize(std::size_t n) {
    nulls.resize(n, 1);
    if (usesInts())
        ints.resize(n);
    else if (storage == Storage::Real)
        reals.resize(n);
    else if (storage == Storage::Nested)
        tables.resize(n);
    else
        texts.resize(n);
}

// The flag is checked first, so a placeholder is never returned as a value; Date, Time and
// DateTime come back as integer values.
Value Column::get(std::uint32_t slot) const {
    if (nulls[slot])
        return {};
    if (usesInts())
        return Value::integer(ints[slot]);
    if (storage == Storage::Real)
        return Value::real(reals[slot]);
    if (storage == Storage::Nested)
        return Value::table(tables[slot]);
    return Value::text(texts[slot]);
}

void Column::set(std::uint32_t slot, const Value& v) {
    // A null slot is also emptied, so it keeps no text and drops its share of any nested table.
    if (v.isNull()) {
        nulls[slot] = 1;
        if (usesInts())
            ints[slot] = 0;
        else if (storage == Storage::Real)
            reals[slot] = 0;
        else if (storage == Storage::Nested)
            tables[slot].reset();
        else
            texts[slot].clear();
        return;
    }
    nulls[slot] = 0;
    if (usesInts())
        ints[slot] = v.toInteger();
    else if (storage == Storage::Real)
        reals[slot] = v.toReal();
    else if (storage == Storage::Nested)
        tables[slot] = v.tablePtr();
    else
        texts[slot] = v.toText();
}

// For a nested field the pointer is copied, so both slots then share one table.
void Column::copySlot(std::uint32_t from, std::uint32_t to) {
    nulls[to] = nulls[from];
    if (usesInts())
        ints[to] = ints[from];
    else if (storage == Storage::Real)
        reals[to] = reals[from];
    else if (storage == Storage::Nested)
        tables[to] = tables[from];
    else
        texts[to] = texts[from];
}

// Drops every slot; each new column takes its storage from its field definition.
void ColumnStore::reset(std::vector<FieldDef> defs) {
    fields = std::move(defs);
    columns.assign(fields.size(), Column{});
    for (std::size_t i = 0; i < fields.size(); ++i)
        columns[i].storage = fields[i].storage();
    slotCount = 0;
}

std::uint32_t ColumnStore::appendNullSlot() {
    for (Column& c : columns)
        c.appendNull();
    // Returns the count before the increment: with 3 slots it returns 3 and slotCount becomes 4.
    return slotCount++;
}

void ColumnStore::resizeSlots(std::uint32_t n) {
    for (Column& c : columns)
        c.resize(n);
    slotCount = n;
}

// Used to keep a copy of a row before it is overwritten; the copy is a new slot at the end.
std::uint32_t ColumnStore::copyToNewSlot(std::uint32_t from) {
    const std::uint32_t slot = appendNullSlot();
    for (Column& c : columns)
        c.copySlot(from, slot);
    return slot;
}

namespace {

// An empty string counts as ASCII.
bool isAscii(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (unsigned char)c < 0x80; });
}

int sign(int v) { return (v > 0) - (v < 0); }

// Letters without accents and in one case: the first key of the text order.
QString foldForOrder(const std::string& s) {
    // Decomposition splits "è" into "e" plus a combining accent; the marks are dropped below, so
    // "è" folds to "e".
    const QString decomposed =
        QString::fromUtf8(s.data(), qsizetype(s.size())).normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const QChar::Category cat = c.category();
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing)
            continue;
        out += c;
    }
    return out.toCaseFolded();
}

// Lower-cases byte by byte; when one text is a prefix of the other, the shorter sorts first, so
// "ab" against "ABC" gives -1.
int asciiCompareNoCase(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int ca = std::tolower((unsigned char)a[i]);
        const int cb = std::tolower((unsigned char)b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

// Example: "Apple" against "apple" folds to 0; case-sensitive, the byte compare gives -1 because
// 'A' is below 'a'; case-insensitive, the result stays 0.
int collate(const std::string& a, const std::string& b, bool caseInsensitive) {
    int c;
    if (isAscii(a) && isAscii(b)) {
        c = asciiCompareNoCase(a, b);
    } else {
        c = sign(foldForOrder(a).compare(foldForOrder(b)));
    }
    if (c != 0 || caseInsensitive)
        return c;
    return sign(a.compare(b));
}

// The non-ASCII case-insensitive branch ignores case only, so "è" and "e" stay different here even
// though collate sorts them together.
bool equalText(const std::string& a, const std::string& b, bool caseInsensitive) {
    if (!caseInsensitive)
        return a == b;
    if (isAscii(a) && isAscii(b))
        return a.size() == b.size() && asciiCompareNoCase(a, b) == 0;
    return QString::fromUtf8(a.data(), qsizetype(a.size()))
               .compare(QString::fromUtf8(b.data(), qsizetype(b.size())), Qt::CaseInsensitive) == 0;
}

int compareSlots(const Column& c, std::uint32_t a, std::uint32_t b, bool caseInsensitive) {
    const bool na = c.nulls[a] != 0;
    const bool nb = c.nulls[b] != 0;
    // Null against value gives -1, value against null gives 1, two nulls give 0.
    if (na || nb)
        return int(nb) - int(na);
    if (c.storage == Storage::Nested)
        return sign(nestedRowCount(*c.tables[a]) - nestedRowCount(*c.tables[b]));
    if (c.usesInts())
        return (c.ints[a] > c.ints[b]) - (c.ints[a] < c.ints[b]);
    if (c.storage == Storage::Real)
        return (c.reals[a] > c.reals[b]) - (c.reals[a] < c.reals[b]);
    // Bytes are compared as raw bytes, without folding.
    if (c.storage == Storage::Bytes)
        return sign(c.texts[a].compare(c.texts[b]));
    return collate(c.texts[a], c.texts[b], caseInsensitive);
}

int compareWithValue(const Column& c, std::uint32_t slot, const Value& key, bool caseInsensitive) {
    const bool na = c.nulls[slot] != 0;
    const bool nb = key.isNull();
    if (na || nb)
        return int(nb) - int(na);
    if (c.storage == Storage::Nested)
        return key.isTable() ? sign(nestedRowCount(*c.tables[slot]) - nestedRowCount(key.toTable())) : 1;
    if (c.usesInts())
        return (c.ints[slot] > key.toInteger()) - (c.ints[slot] < key.toInteger());
    if (c.storage == Storage::Real)
        return (c.reals[slot] > key.toReal()) - (c.reals[slot] < key.toReal());
    if (c.storage == Storage::Bytes)
        return sign(c.texts[slot].compare(key.toText()));
    return collate(c.texts[slot], key.toText(), caseInsensitive);
}

} // namespace dpk::detail
