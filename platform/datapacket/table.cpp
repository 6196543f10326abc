/*
 * Holds a table's rows in a ColumnStore addressed by slot, and layers browsing, editing,
 * filtering, ordering and change tracking on top. `order` lists the live slots in file order; a
 * view built on demand applies the text filter, the filter by value and the sort keys to it, and a
 * cursor (pos with bof/eof flags) points into that view. Any change to rows, filter or order calls
 * invalidate, which remembers the current slot so the next ensureView can put the cursor back on
 * it. Edits go through a buffer that post writes into the store while logging an insert, delete or
 * modify entry, and cancelUpdates replays the log backwards to undo them. Loading picks the binary
 * or XML reader by the magic bytes, saving writes the live rows in file order, and FieldView,
 * Field and TableAccess connect nested tables and single values to the same store.
 */
#include "platform/datapacket/table.h"

#include "platform/datapacket/daynumber.h"
#include "platform/datapacket/error.h"
#include "platform/datapacket/filter.h"
#include "platform/datapacket/packetformats.h"
#include "platform/datapacket/storage.h"
#include "platform/datapacket/textvalue.h"
#include "platform/datapacket/valueconversion.h"
#include "platform/files/atomicfile.h"
#include "platform/files/paths.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <optional>

namespace dpk {

using detail::Column;
using detail::kNoSlot;

// Any name ending in ".xml", in any letter case, is XML; every other name, even one without an
// extension, is binary.
FileForm formForFileName(const QString& fileName) {
    return fileName.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) ? FileForm::Xml : FileForm::Binary;
}

namespace {

// One change since the log was last emptied; cancelUpdates reads only the members that belong to
// its kind.
struct LogEntry {
    enum class Kind { Insert, Delete, Modify } kind;
    std::uint32_t slot;
    std::uint32_t orderPos; // Insert, Delete: position in the file order
    std::uint32_t backup;   // Modify: slot holding the values before the change
};

// `column` is an index into the store's columns.
struct SortKey {
    int column;
    bool descending;
    bool caseInsensitive;
};

// Splits on ';', trims each part and drops empty ones: " a; ;b " gives ["a", "b"].
QStringList splitFieldList(const QString& list) {
    QStringList out;
    const QStringList parts = list.split(QLatin1Char(';'));
    for (const QString& p : parts) {
        const QString t = p.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// Matches names without regard to letter case, as field lookup does.
bool listContains(const QStringList& list, const QString& name) {
    return std::any_of(list.begin(), list.end(),
                       [&](const QString& s) { return s.compare(name, Qt::CaseInsensitive) == 0; });
}

} // namespace

struct Table::Impl {
    detail::ColumnStore store;
    // Keyed by lower-case name so lookups ignore case; rebuildNames must run whenever the fields
    // change.
    QHash<QString, int> byName;       // lower-case name → field index
    std::vector<std::uint32_t> order; // live rows, file order
    // Undone newest first by cancelUpdates; cleared by a merge or a load.
    std::vector<LogEntry> log;
    bool active = false;
    bool modified = false;
    bool modifiedBeforeLog = false; // `modified` when the change log was last empty
    QString fileName;
    detail::Params params;

    QString filterText;
    // Empty when the text is blank or there are no fields yet; used only while `filtered` is on.
    std::optional<Filter> filter;
    bool filtered = false;
    bool filterCaseInsensitive = false;

    // The filter by value: field names and tuples as given, and resolved against the fields.
    bool valueFiltered = false;
    QString valueFields;
    QList<QVariantList> valueKeys;
    std::vector<int> valueCols;
    std::vector<std::vector<Value>> valueTuples;

    std::vector<IndexDef> indexes;
    QString indexName;
    QString indexFields;
    std::vector<SortKey> sortKeys;

    // The visible rows in the current order, rebuilt on demand.
    bool viewValid = false;
    std::vector<std::uint32_t> view;
    std::vector<std::uint32_t> viewPos; // slot → position + 1; 0 = not visible
    // -1 means there is no current row.
    int pos = -1;
    bool bofFlag = true;
    bool eofFlag = true;
    // Where the cursor goes after the next rebuild: the slot when it is still visible, otherwise
    // the position, clamped.
    std::uint32_t anchorSlot = kNoSlot;
    int anchorPos = 0;

    State state = State::Browse;
    // One value per field while editing or inserting; empty in browse state.
    std::vector<Value> buffer;
    std::uint32_t editSlot = kNoSlot;
    // The slot the new row goes before in file order; kNoSlot appends it.
    std::uint32_t insertBefore = kNoSlot;

    QString sourceName() const { return fileName.isEmpty() ? QStringLiteral("tabella") : fileName; }

    void rebuildNames() {
        byName.clear();
        for (std::size_t i = 0; i < store.fields.size(); ++i)
            byName.insert(store.fields[i].name.toLower(), int(i));
    }

    // -1 when no field has that name.
    int fieldIndex(QStringView name) const { return byName.value(name.toString().toLower(), -1); }

    int requireField(QStringView name) const {
        const int i = fieldIndex(name);
        if (i < 0)
            throw Error(QStringLiteral("%1: campo inesistente \"%2\"").arg(sourceName(), name));
        return i;
    }

    // Acts only on a valid view, so the anchor is taken once; further calls before the rebuild
    // keep the first anchor.
    void invalidate() {
        if (viewValid) {
            anchorSlot = (pos >= 0 && pos < int(view.size())) ? view[std::size_t(pos)] : kNoSlot;
            anchorPos = std::max(pos, 0);
            viewValid = false;
        }
    }

    // Points the anchor at a given slot so the cursor follows a posted row; when that slot is no
    // longer visible, the position is used instead.
    void invalidateAt(std::uint32_t slot, int position) {
        invalidate();
        anchorSlot = slot;
        anchorPos = std::max(position, 0);
    }

    void ensureView() {
        if (viewValid)
            return;
        view.clear();
        view.reserve(order.size());
        // The text filter counts only while it is switched on and compiled.
        const bool byText = filtered && filter.has_value();
        if (byText || valueFiltered) {
            for (std::uint32_t slot : order)
                if ((!byText || filter->matches(store, slot)) && (!valueFiltered || matchesValues(slot)))
                    view.push_back(slot);
        } else {
            view = order;
        }
        if (!sortKeys.empty())
            sortView();
        // Sized to every slot, deleted rows and backups included, so any slot index can be looked
        // up.
        viewPos.assign(store.slotCount, 0);
        for (std::size_t i = 0; i < view.size(); ++i)
            viewPos[view[i]] = std::uint32_t(i + 1);
        viewValid = true;
        if (view.empty()) {
            pos = -1;
            bofFlag = eofFlag = true;
            return;
        }
        // Example: with 5 visible rows and the cursor on the last, removing it leaves 4; the
        // removed slot is not visible, so pos becomes min(4, 3) = 3.
        if (anchorSlot != kNoSlot && anchorSlot < viewPos.size() && viewPos[anchorSlot] != 0)
            pos = int(viewPos[anchorSlot]) - 1;
        else
            pos = std::min(anchorPos, int(view.size()) - 1);
        bofFlag = eofFlag = false;
    }

    // A stable sort, so rows equal on every key keep their file order.
    void sortView() {
        // Text keys compared through a folded form are prepared once per sort.
        std::stable_sort(view.begin(), view.end(), [this](std::uint32_t a, std::uint32_t b) {
            for (const SortKey& k : sortKeys) {
                int c = detail::compareSlots(store.columns[std::size_t(k.column)], a, b, k.caseInsensitive);
                if (c != 0)
                    return k.descending ? c > 0 : c < 0;
            }
            return false;
        });
    }

    // kNoSlot when the view is empty.
    std::uint32_t currentSlot() {
        ensureView();
        return pos >= 0 ? view[std::size_t(pos)] : kNoSlot;
    }

    // Leaves the filter, value-filter and index settings alone; afterLoad recompiles them.
    void resetData() {
        order.clear();
        log.clear();
        view.clear();
        viewPos.clear();
        viewValid = false;
        pos = -1;
        bofFlag = eofFlag = true;
        anchorSlot = kNoSlot;
        anchorPos = 0;
        state = State::Browse;
        buffer.clear();
    }

    // A row passes when every column of any one tuple matches; a null on either side never
    // matches, and with no tuples no row passes. Example: fields "A;B" with keys [[1,"x"],[2,"y"]]
    // and case ignored lets a row with A = 2 and B = "Y" pass.
    bool matchesValues(std::uint32_t slot) const {
        for (const std::vector<Value>& tuple : valueTuples) {
            bool match = true;
            for (std::size_t i = 0; match && i < valueCols.size(); ++i) {
                const Column& c = store.columns[std::size_t(valueCols[i])];
                const Value& k = tuple[i];
                if (c.isNull(slot) || k.isNull())
                    match = false;
                else if (c.storage == Storage::Text)
                    match = detail::equalText(c.texts[slot], k.toText(), filterCaseInsensitive);
                else
                    match = detail::compareWithValue(c, slot, k, false) == 0;
            }
            if (match)
                return true;
        }
        return false;
    }

    // A value of the filter by value in the field's storage; a text keeps its whole length
    // (a longer value than the field holds matches no row instead of its cut form).
    Value keyValue(const FieldDef& f, const QVariant& v) const {
        // A null key matches no row in matchesValues.
        if (v.isNull())
            return {};
        if (f.storage() == Storage::Text)
            return Value::text(v.toString().toStdString());
        return detail::toStoredValue(f, v, sourceName());
    }

    // Resolves the filter by value against the fields (deferred while there are none).
    void compileValueFilter() {
        // Rebuilt from scratch each time; while there are no fields both stay empty and resolving
        // waits for the next load.
        valueCols.clear();
        valueTuples.clear();
        if (!valueFiltered || store.fields.empty())
            return;
        for (const QString& name : splitFieldList(valueFields))
            valueCols.push_back(requireField(name));
        for (const QVariantList& key : valueKeys) {
            // Each tuple must give exactly one value per field, in field order.
            if (key.size() != qsizetype(valueCols.size()))
                throw Error(QStringLiteral("%1: %2 campi di filtro ma %3 valori")
                                .arg(sourceName())
                                .arg(valueCols.size())
                                .arg(key.size()));
            std::vector<Value> tuple;
            for (qsizetype i = 0; i < key.size(); ++i)
                tuple.push_back(keyValue(store.fields[std::size_t(valueCols[std::size_t(i)])], key[i]));
            valueTuples.push_back(std::move(tuple));
        }
    }

    // If the Filter constructor throws, emplace leaves `filter` empty and the exception goes to
    // the caller.
    void compileFilter() {
        if (filterText.trimmed().isEmpty() || store.fields.empty()) {
            filter.reset();
        } else {
            filter.emplace(filterText, store.fields, filterCaseInsensitive);
        }
        invalidate();
    }

    // Every named field must exist or requireField throws; a field is descending when allDesc is
    // set or it is listed in `desc`, and case-insensitive likewise. Example: fields "A;B" with
    // desc "b" gives A ascending and B descending.
    std::vector<SortKey> keysFor(const QString& fields, const QString& desc, const QString& ci, bool allDesc,
                                 bool allCi) const {
        std::vector<SortKey> keys;
        const QStringList descList = splitFieldList(desc);
        const QStringList ciList = splitFieldList(ci);
        const QStringList parts = splitFieldList(fields);
        for (const QString& name : parts)
            keys.push_back(
                {requireField(name), allDesc || listContains(descList, name), allCi || listContains(ciList, name)});
        return keys;
    }

    // A selected index takes precedence over indexFields; with neither, no keys are kept and rows
    // stay in file order.
    void compileOrder() {
        if (store.fields.empty()) {
            sortKeys.clear();
        } else if (!indexName.isEmpty()) {
            const auto it = std::find_if(indexes.begin(), indexes.end(), [&](const IndexDef& i) {
                return i.name.compare(indexName, Qt::CaseInsensitive) == 0;
            });
            if (it == indexes.end())
                throw Error(QStringLiteral("%1: indice inesistente \"%2\"").arg(sourceName(), indexName));
            sortKeys = keysFor(it->fields, it->descFields, it->caseInsFields, it->descending, it->caseInsensitive);
        } else {
            sortKeys = keysFor(indexFields, QString(), QString(), false, false);
        }
        invalidate();
    }

    // Posts a pending edit before the caller changes the cursor or the rows; post throws for a
    // missing required value, which stops the caller too.
    void checkBrowse(Table& t) {
        if (state != State::Browse)
            t.post();
    }

    // Remembers `modified` as it was before the first logged change, so cancelUpdates can put it
    // back.
    void markChanged() {
        if (log.empty())
            modifiedBeforeLog = modified;
        modified = true;
    }

    // Value i goes to column i, so `values` must follow the field order.
    void writeSlot(std::uint32_t slot, const std::vector<Value>& values) {
        for (std::size_t i = 0; i < values.size(); ++i)
            store.columns[i].set(slot, values[i]);
    }

    // Every loaded slot becomes a live row in slot order, and the log starts empty. A bad text
    // filter still throws from here, while a bad filter by value only leaves no row visible.
    void afterLoad() {
        rebuildNames();
        resetData();
        order.resize(store.slotCount);
        for (std::uint32_t i = 0; i < store.slotCount; ++i)
            order[i] = i;
        modified = false;
        modifiedBeforeLog = false;
        compileFilter();
        try {
            compileValueFilter();
        } catch (const Error&) {
            // A file without the fields of the filter by value shows no row.
            valueTuples.clear();
        }
        compileOrder();
    }

    // Rows of the view matching every key; the first one, or -1.
    int find(const std::vector<int>& cols, const std::vector<Value>& keys, LocateOptions opt) {
        ensureView();
        // With the current order led by the key fields, a binary search finds the row.
        bool sorted = !opt.partialKey && !opt.caseInsensitive && sortKeys.size() >= cols.size();
        for (std::size_t i = 0; sorted && i < cols.size(); ++i)
            sorted = sortKeys[i].column == cols[i] && !sortKeys[i].descending && !sortKeys[i].caseInsensitive;
        auto compareRow = [&](std::uint32_t slot) {
            for (std::size_t i = 0; i < cols.size(); ++i) {
                const int c = detail::compareWithValue(store.columns[std::size_t(cols[i])], slot, keys[i], false);
                if (c != 0)
                    return c;
            }
            return 0;
        };
        if (sorted) {
            // partition_point finds the first row not below the keys; it is a match only if it
            // compares equal.
            const auto it =
                std::partition_point(view.begin(), view.end(), [&](std::uint32_t s) { return compareRow(s) < 0; });
            if (it != view.end() && compareRow(*it) == 0)
                return int(it - view.begin());
            return -1;
        }
        for (std::size_t r = 0; r < view.size(); ++r) {
            const std::uint32_t slot = view[r];
            bool match = true;
            for (std::size_t i = 0; match && i < cols.size(); ++i) {
                const Column& c = store.columns[std::size_t(cols[i])];
                const Value& k = keys[i];
                // A null matches only a null, both here and in the binary search.
                if (c.isNull(slot) || k.isNull()) {
                    match = c.isNull(slot) && k.isNull();
                } else if (c.storage == Storage::Text) {
                    const std::string& v = c.texts[slot];
                    // A partial key compares the leading bytes of the stored text; a stored text
                    // shorter than the key is compared whole.
                    if (opt.partialKey && v.size() >= k.toText().size())
                        match = detail::equalText(v.substr(0, k.toText().size()), k.toText(), opt.caseInsensitive);
                    else
                        match = detail::equalText(v, k.toText(), opt.caseInsensitive);
                } else {
                    match = detail::compareWithValue(c, slot, k, false) == 0;
                }
            }
            if (match)
                return int(r);
        }
        return -1;
    }

    // Names and values must pair up one to one; each value is converted to its field's storage by
    // toStored, which may throw.
    void prepareKeys(const Table& t, const QString& fields, const QVariantList& values, std::vector<int>& cols,
                     std::vector<Value>& keys) const {
        const QStringList names = splitFieldList(fields);
        if (names.size() != values.size())
            throw Error(QStringLiteral("%1: %2 campi di ricerca ma %3 valori")
                            .arg(sourceName())
                            .arg(names.size())
                            .arg(values.size()));
        for (qsizetype i = 0; i < names.size(); ++i) {
            const int c = requireField(names[i]);
            cols.push_back(c);
            keys.push_back(t.toStored(c, values[i]));
        }
    }
};

// ---------------------------------------------------------------------------------------

Table::Table() : d(std::make_unique<Impl>()) {}

Table::Table(const std::vector<FieldDef>& fields) : Table() { setFields(fields); }

Table::~Table() = default;
Table::Table(Table&&) noexcept = default;
Table& Table::operator=(Table&&) noexcept = default;

// Names must be non-empty and unique regardless of case; errors give 1-based positions. Setting
// fields drops all rows and clears the change log.
void Table::setFields(const std::vector<FieldDef>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name.isEmpty())
            throw Error(QStringLiteral("campo senza nome in posizione %1").arg(i + 1));
        for (std::size_t j = 0; j < i; ++j)
            if (fields[j].name.compare(fields[i].name, Qt::CaseInsensitive) == 0)
                throw Error(QStringLiteral("campo \"%1\" dichiarato due volte").arg(fields[i].name));
    }
    checkFieldShapes(fields, detail::kMaxNesting);
    d->store.reset(fields);
    d->afterLoad();
    d->active = true;
}

const std::vector<FieldDef>& Table::fields() const { return d->store.fields; }
int Table::fieldCount() const { return int(d->store.fields.size()); }
int Table::fieldIndex(QStringView name) const { return d->fieldIndex(name); }
int Table::requireField(QStringView name) const { return d->requireField(name); }

// Only the field definitions are copied: no rows, parameters, filters or indexes.
Table Table::emptyCopy() const { return Table(d->store.fields); }

// Takes the source's visible rows in its current view order, matching fields by name regardless of
// case; fields the source lacks stay null. Each row is logged as an insert at the end of the file
// order.
int Table::appendRowsFrom(const Table& source) {
    d->checkBrowse(*this);
    // ensureView fills the source's cached view, hence the const_cast on a const source.
    const_cast<Impl&>(*source.d).ensureView();
    const std::vector<std::uint32_t> rows = source.d->view;
    std::vector<int> map(d->store.fields.size(), -1);
    for (std::size_t i = 0; i < map.size(); ++i)
        map[i] = source.fieldIndex(d->store.fields[i].name);
    // All rows are converted before any is added, so a value that does not fit adds none.
    std::vector<std::vector<Value>> converted;
    converted.reserve(rows.size());
    for (std::uint32_t srcSlot : rows) {
        std::vector<Value> values(map.size());
        for (std::size_t i = 0; i < map.size(); ++i) {
            if (map[i] < 0)
                continue;
            const Column& from = source.d->store.columns[std::size_t(map[i])];
            const FieldDef& fromDef = source.d->store.fields[std::size_t(map[i])];
            // Same kind of value: copied as it is (text still goes through the width check).
            if (from.storage == d->store.columns[i].storage && fromDef.type == d->store.fields[i].type &&
                from.storage != Storage::Text &&
                (from.storage != Storage::Nested || fromDef.children == d->store.fields[i].children))
                values[i] = from.get(srcSlot);
            else if (!from.isNull(srcSlot))
                values[i] = toStored(int(i), detail::toVariant(fromDef, from.get(srcSlot)));
        }
        converted.push_back(std::move(values));
    }
    for (const std::vector<Value>& values : converted) {
        const std::uint32_t slot = d->store.appendNullSlot();
        d->writeSlot(slot, values);
        d->markChanged();
        d->log.push_back({LogEntry::Kind::Insert, slot, std::uint32_t(d->order.size()), 0});
        d->order.push_back(slot);
    }
    d->invalidate();
    return int(rows.size());
}

// --- Files -------------------------------------------------------------------------------

void Table::setFileName(const QString& fileName) {
    // Changing the name closes an active table first, so changes still pending are saved under the
    // old name.
    if (fileName != d->fileName && d->active)
        close();
    d->fileName = fileName;
}

const QString& Table::fileName() const { return d->fileName; }

void Table::open() {
    if (d->fileName.isEmpty())
        throw Error(QStringLiteral("tabella: nessun file da aprire"));
    loadFromFile(d->fileName);
}

void Table::open(const QString& fileName) {
    setFileName(fileName);
    open();
}

bool Table::isActive() const { return d->active; }

// Posts any edit and saves pending changes before the rows are dropped, so a failed save throws
// with the rows still there. Field definitions stay; filters and order are recompiled for the
// empty table.
void Table::close() {
    d->checkBrowse(*this);
    if (d->modified && !d->fileName.isEmpty())
        saveToFile(d->fileName);
    d->store.reset(d->store.fields);
    d->afterLoad();
    d->active = false;
}
bool Table::isModified() const { return d->modified; }

void Table::loadFromFile(const QString& name) {
    // Names are matched without regard to letter case, as the exporter's files are.
    const QString fileName = files::resolvePath(name);
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        const QFileInfo info(fileName);
        // The first condition that holds gives the reason; the device's own message is used only
        // when none does.
        const QString reason = !info.exists()       ? QStringLiteral("il file non esiste")
                               : info.isDir()       ? QStringLiteral("è una cartella")
                               : !info.isReadable() ? QStringLiteral("accesso negato")
                                                    : f.errorString();
        throw Error(QStringLiteral("Impossibile aprire il file \"%1\": %2").arg(fileName, reason));
    }
    QByteArray data = f.readAll();
    // A read error is checked separately from the open, as readAll alone does not report one.
    if (f.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Impossibile leggere il file \"%1\": %2").arg(fileName, f.errorString()));
    f.close();
    loadFromBytes(std::move(data), fileName);
}

// The reader fills a local store, so a failed read throws with the table still unchanged. An empty
// source name is replaced by a fixed description for error messages.
void Table::loadFromBytes(QByteArray data, const QString& sourceName) {
    const QString source = sourceName.isEmpty() ? QStringLiteral("dati in memoria") : sourceName;
    detail::ColumnStore store;
    detail::Params params;
    if (detail::looksBinary(data))
        detail::readBinary(data, source, store, params);
    else
        detail::readXml(std::move(data), source, store, params);
    d->store = std::move(store);
    d->params = std::move(params);
    d->afterLoad();
    d->active = true;
}

// The form follows the target name, not the form the table was loaded from. `modified` is cleared
// only when the name is the table's own, compared as exact text.
void Table::saveToFile(const QString& fileName) {
    d->checkBrowse(*this);
    const QByteArray bytes = saveToBytes(formForFileName(fileName));
    try {
        files::writeFileAtomically(files::resolvePath(fileName), bytes);
    } catch (const files::WriteError& e) {
        throw Error(e.message());
    }
    if (fileName == d->fileName) {
        d->modified = false;
        d->modifiedBeforeLog = false;
    }
}

// Writes every live row in file order, ignoring filter and sort; const, so an unposted edit is not
// included.
QByteArray Table::saveToBytes(FileForm form) const {
    return form == FileForm::Xml ? detail::writeXml(d->store, d->order, d->params)
                                 : detail::writeBinary(d->store, d->order, d->params);
}

const QList<QPair<QString, QString>>& Table::params() const { return d->params; }
void Table::setParams(const QList<QPair<QString, QString>>& params) { d->params = params; }

// --- Cursor ------------------------------------------------------------------------------

int Table::recordCount() const {
    d->ensureView();
    return int(d->view.size());
}

// bof is set even when rows exist; eof only when there are none.
void Table::first() {
    d->checkBrowse(*this);
    d->ensureView();
    d->pos = d->view.empty() ? -1 : 0;
    d->bofFlag = true;
    d->eofFlag = d->view.empty();
}

void Table::last() {
    d->checkBrowse(*this);
    d->ensureView();
    d->pos = int(d->view.size()) - 1;
    d->eofFlag = true;
    d->bofFlag = d->view.empty();
}

// On the last row the cursor stays put and only eof is set.
void Table::next() {
    d->checkBrowse(*this);
    d->ensureView();
    if (d->pos + 1 < int(d->view.size())) {
        ++d->pos;
        d->bofFlag = false;
        d->eofFlag = false;
    } else {
        d->eofFlag = true;
    }
}

// On the first row the cursor stays put and only bof is set.
void Table::prior() {
    d->checkBrowse(*this);
    d->ensureView();
    if (d->pos > 0) {
        --d->pos;
        d->bofFlag = false;
        d->eofFlag = false;
    } else {
        d->bofFlag = true;
    }
}

bool Table::bof() const {
    d->ensureView();
    return d->bofFlag;
}

bool Table::eof() const {
    d->ensureView();
    return d->eofFlag;
}

// 1-based; 0 when there is no current row.
int Table::recNo() const {
    d->ensureView();
    return d->pos + 1;
}

void Table::setRecNo(int recNo) {
    d->checkBrowse(*this);
    d->ensureView();
    if (recNo < 1 || recNo > int(d->view.size()))
        throw Error(QStringLiteral("%1: la riga %2 non esiste (righe: %3)")
                        .arg(d->sourceName())
                        .arg(recNo)
                        .arg(d->view.size()));
    d->pos = recNo - 1;
    d->bofFlag = d->eofFlag = false;
}

// Holds the current slot, or kNoSlot when there is none; slots do not move on re-sort or refilter.
Bookmark Table::bookmark() const { return Bookmark{d->currentSlot()}; }

bool Table::gotoBookmark(Bookmark b) {
    d->checkBrowse(*this);
    d->ensureView();
    // False when the row is gone or not visible under the current filter.
    if (!b.isValid() || b.slot >= d->viewPos.size() || d->viewPos[b.slot] == 0)
        return false;
    d->pos = int(d->viewPos[b.slot]) - 1;
    d->bofFlag = d->eofFlag = false;
    return true;
}

// --- Editing -----------------------------------------------------------------------------

Table::State Table::state() const { return d->state; }

// Does nothing when already editing or inserting; copies the current row's values into the buffer.
void Table::edit() {
    if (d->state != State::Browse)
        return;
    const std::uint32_t slot = d->currentSlot();
    if (slot == kNoSlot)
        throw Error(QStringLiteral("%1: nessuna riga da modificare").arg(d->sourceName()));
    d->buffer.clear();
    for (const Column& c : d->store.columns)
        d->buffer.push_back(c.get(slot));
    d->editSlot = slot;
    d->state = State::Edit;
}

void Table::insert() {
    d->checkBrowse(*this);
    // The new row will go before the current row in file order; without a current row it is
    // appended.
    d->insertBefore = d->currentSlot();
    d->buffer.assign(d->store.fields.size(), Value());
    d->state = State::Insert;
}

void Table::append() {
    d->checkBrowse(*this);
    d->insertBefore = kNoSlot;
    d->buffer.assign(d->store.fields.size(), Value());
    d->state = State::Insert;
}

void Table::post() {
    if (d->state == State::Browse)
        return;
    // Checked before anything changes, so the error leaves the buffer and state for correction.
    for (std::size_t i = 0; i < d->buffer.size(); ++i)
        if (d->store.fields[i].required && d->buffer[i].isNull())
            throw Error(
                QStringLiteral("%1: il campo \"%2\" è obbligatorio").arg(d->sourceName(), d->store.fields[i].name));
    d->markChanged();
    if (d->state == State::Edit) {
        // The old values are copied to a new slot before the overwrite so cancelUpdates can
        // restore them.
        const std::uint32_t backup = d->store.copyToNewSlot(d->editSlot);
        d->writeSlot(d->editSlot, d->buffer);
        d->log.push_back({LogEntry::Kind::Modify, d->editSlot, 0, backup});
        d->invalidateAt(d->editSlot, d->pos);
    } else {
        const std::uint32_t slot = d->store.appendNullSlot();
        d->writeSlot(slot, d->buffer);
        std::size_t at = d->order.size();
        if (d->insertBefore != kNoSlot) {
            // When insertBefore is no longer in the order, find gives the end and the row is
            // appended.
            const auto it = std::find(d->order.begin(), d->order.end(), d->insertBefore);
            at = std::size_t(it - d->order.begin());
        }
        d->order.insert(d->order.begin() + std::ptrdiff_t(at), slot);
        d->log.push_back({LogEntry::Kind::Insert, slot, std::uint32_t(at), 0});
        // The cursor follows the new row; if a filter hides it, the old position is kept.
        d->invalidateAt(slot, d->pos);
    }
    d->state = State::Browse;
    d->buffer.clear();
}

void Table::cancel() {
    d->state = State::Browse;
    d->buffer.clear();
}

// In Insert state this only drops the pending new row. Otherwise an edit is discarded and the
// current row leaves the order, while its slot keeps the values so cancelUpdates can put it back
// at the same position.
void Table::remove() {
    if (d->state == State::Insert) {
        cancel();
        return;
    }
    cancel();
    const std::uint32_t slot = d->currentSlot();
    if (slot == kNoSlot)
        throw Error(QStringLiteral("%1: nessuna riga da cancellare").arg(d->sourceName()));
    const auto it = std::find(d->order.begin(), d->order.end(), slot);
    const std::uint32_t at = std::uint32_t(it - d->order.begin());
    d->order.erase(it);
    d->markChanged();
    d->log.push_back({LogEntry::Kind::Delete, slot, at, 0});
    d->invalidateAt(slot, d->pos);
}

// Drops every row and the change log; the table counts as modified if it was before or had rows to
// lose.
void Table::emptyTable() {
    cancel();
    const bool hadRows = !d->order.empty();
    d->store.reset(d->store.fields);
    const bool wasModified = d->modified;
    d->afterLoad();
    d->modified = wasModified || hadRows;
}

// --- Change log --------------------------------------------------------------------------

int Table::changeCount() const { return int(d->log.size()); }

// Keeps the changes and the modified flag but makes them impossible to undo; backup slots stay in
// the store.
void Table::mergeChangeLog() {
    d->checkBrowse(*this);
    d->log.clear();
    d->modifiedBeforeLog = d->modified;
}

void Table::cancelUpdates() {
    cancel();
    // Newest first, so each entry's position is valid for the order as it was when logged.
    // Example: an insert at position 2 then a delete at 0 is undone by putting the deleted slot
    // back at 0, then erasing position 2.
    for (auto it = d->log.rbegin(); it != d->log.rend(); ++it) {
        switch (it->kind) {
        case LogEntry::Kind::Modify:
            for (Column& c : d->store.columns)
                c.copySlot(it->backup, it->slot);
            break;
        case LogEntry::Kind::Insert: d->order.erase(d->order.begin() + it->orderPos); break;
        case LogEntry::Kind::Delete: d->order.insert(d->order.begin() + it->orderPos, it->slot); break;
        }
    }
    // `modified` goes back only when there was something to undo.
    if (!d->log.empty())
        d->modified = d->modifiedBeforeLog;
    d->log.clear();
    d->invalidate();
}

// --- Filter ------------------------------------------------------------------------------

void Table::setFilter(const QString& text) {
    // Compiled before anything changes, so an invalid text throws with the old filter and any
    // pending edit left as they were.
    std::optional<Filter> compiled;
    if (!text.trimmed().isEmpty() && !d->store.fields.empty())
        compiled.emplace(text, d->store.fields, d->filterCaseInsensitive);
    d->checkBrowse(*this);
    d->filterText = text;
    d->filter = std::move(compiled);
    // While filtering is off, the view does not depend on the text.
    if (d->filtered)
        d->invalidate();
}

const QString& Table::filter() const { return d->filterText; }

void Table::setFiltered(bool on) {
    if (on == d->filtered)
        return;
    d->checkBrowse(*this);
    d->filtered = on;
    d->invalidate();
}

bool Table::isFiltered() const { return d->filtered; }

void Table::setFilterCaseInsensitive(bool on) {
    if (on == d->filterCaseInsensitive)
        return;
    d->filterCaseInsensitive = on;
    // The compiled filter holds the case setting, so it has to be rebuilt.
    d->compileFilter();
}

void Table::setValueFilter(const QString& fields, const QList<QVariantList>& keys) {
    d->checkBrowse(*this);
    const bool was = d->valueFiltered;
    const QString wasFields = d->valueFields;
    const QList<QVariantList> wasKeys = d->valueKeys;
    // A blank field list turns the filter off.
    d->valueFiltered = !fields.trimmed().isEmpty();
    d->valueFields = fields;
    d->valueKeys = keys;
    try {
        d->compileValueFilter();
    } catch (const Error&) {
        d->valueFiltered = was;
        d->valueFields = wasFields;
        d->valueKeys = wasKeys;
        d->compileValueFilter();
        throw;
    }
    d->invalidate();
}

void Table::clearValueFilter() {
    if (!d->valueFiltered)
        return;
    d->checkBrowse(*this);
    d->valueFiltered = false;
    d->valueFields.clear();
    d->valueKeys.clear();
    d->compileValueFilter();
    d->invalidate();
}

bool Table::hasValueFilter() const { return d->valueFiltered; }

// --- Order -------------------------------------------------------------------------------

void Table::setIndexFieldNames(const QString& fields) {
    d->checkBrowse(*this);
    if (!d->store.fields.empty())
        (void)d->keysFor(fields, QString(), QString(), false, false); // validates first
    d->indexFields = fields;
    d->indexName.clear();
    d->compileOrder();
}

QString Table::indexFieldNames() const { return d->indexFields; }

// A new index replaces one of the same name regardless of case; it is checked against the fields
// when there are any, but not selected.
void Table::addIndex(const IndexDef& index) {
    if (index.name.isEmpty())
        throw Error(QStringLiteral("%1: un indice deve avere un nome").arg(d->sourceName()));
    if (!d->store.fields.empty())
        (void)d->keysFor(index.fields, index.descFields, index.caseInsFields, index.descending, index.caseInsensitive);
    deleteIndex(index.name);
    d->indexes.push_back(index);
}

void Table::deleteIndex(const QString& name) {
    const auto it = std::find_if(d->indexes.begin(), d->indexes.end(),
                                 [&](const IndexDef& i) { return i.name.compare(name, Qt::CaseInsensitive) == 0; });
    if (it == d->indexes.end())
        return;
    d->indexes.erase(it);
    // Dropping the selected index falls back to indexFields, which selecting it cleared, so the
    // rows return to file order.
    if (d->indexName.compare(name, Qt::CaseInsensitive) == 0) {
        d->indexName.clear();
        d->compileOrder();
    }
}

// An empty name selects no index; with indexFields cleared as well, the rows are shown in file
// order.
void Table::setIndexName(const QString& name) {
    d->checkBrowse(*this);
    if (!name.isEmpty() && std::none_of(d->indexes.begin(), d->indexes.end(), [&](const IndexDef& i) {
            return i.name.compare(name, Qt::CaseInsensitive) == 0;
        }))
        throw Error(QStringLiteral("%1: indice inesistente \"%2\"").arg(d->sourceName(), name));
    d->indexName = name;
    d->indexFields.clear();
    d->compileOrder();
}

QString Table::indexName() const { return d->indexName; }

QStringList Table::indexNames() const {
    QStringList out;
    for (const IndexDef& i : d->indexes)
        out << i.name;
    return out;
}

// --- Search ------------------------------------------------------------------------------

bool Table::locate(const QString& fields, const QVariantList& values, LocateOptions options) {
    d->checkBrowse(*this);
    std::vector<int> cols;
    std::vector<Value> keys;
    d->prepareKeys(*this, fields, values, cols, keys);
    // The cursor moves only when a row is found.
    const int at = d->find(cols, keys, options);
    if (at < 0)
        return false;
    d->pos = at;
    d->bofFlag = d->eofFlag = false;
    return true;
}

bool Table::locate(const QString& field, const QVariant& value, LocateOptions options) {
    return locate(field, QVariantList{value}, options);
}

// Leaves the cursor alone and searches with default options; gives a null variant when no visible
// row matches.
QVariant Table::lookup(const QString& keyFields, const QVariantList& keyValues, const QString& resultField) const {
    std::vector<int> cols;
    std::vector<Value> keys;
    d->prepareKeys(*this, keyFields, keyValues, cols, keys);
    const int result = requireField(resultField);
    const int at = d->find(cols, keys, {});
    if (at < 0)
        return {};
    const std::uint32_t slot = d->view[std::size_t(at)];
    return detail::toVariant(d->store.fields[std::size_t(result)], d->store.columns[std::size_t(result)].get(slot));
}

// --- Values ------------------------------------------------------------------------------

Value Table::valueAt(int row, int field) const {
    d->ensureView();
    if (row < 0 || row >= int(d->view.size()) || field < 0 || field >= fieldCount())
        return {};
    return d->store.columns[std::size_t(field)].get(d->view[std::size_t(row)]);
}

QVariant Table::variantAt(int row, int field) const {
    if (field < 0 || field >= fieldCount())
        return {};
    return detail::toVariant(d->store.fields[std::size_t(field)], valueAt(row, field));
}

QString Table::stringAt(int row, int field) const {
    if (field < 0 || field >= fieldCount())
        return {};
    return detail::valueAsString(d->store.fields[std::size_t(field)], valueAt(row, field));
}

Value Table::currentValue(int field) const {
    // While editing or inserting, reads see the buffer, not the stored row.
    if (d->state != State::Browse)
        return d->buffer[std::size_t(field)];
    d->ensureView();
    if (d->pos < 0)
        return {};
    return d->store.columns[std::size_t(field)].get(d->view[std::size_t(d->pos)]);
}

void Table::setCurrentValue(int field, const Value& value) {
    // Values can be set only after edit, insert or append.
    if (d->state == State::Browse)
        throw Error(QStringLiteral("%1: la tabella non è in modifica (campo \"%2\")")
                        .arg(d->sourceName(), d->store.fields[std::size_t(field)].name));
    d->buffer[std::size_t(field)] = value;
}

Value Table::toStored(int field, const QVariant& v) const {
    return detail::toStoredValue(d->store.fields[std::size_t(field)], v, d->sourceName());
}

// --- FieldView / Field -------------------------------------------------------------------

const FieldDef& FieldView::def() const { return m_table->fields()[std::size_t(m_index)]; }

// Reads through currentValue, so during an edit it reflects the buffered value.
bool FieldView::isNull() const { return m_table->currentValue(m_index).isNull(); }

Value FieldView::value() const { return m_table->currentValue(m_index); }

QVariant FieldView::variant() const { return detail::toVariant(def(), value()); }

qint64 FieldView::asInt() const { return detail::valueAsInt(def(), value()); }
double FieldView::asFloat() const { return detail::valueAsFloat(def(), value()); }
bool FieldView::asBool() const { return detail::valueAsBool(def(), value()); }
QString FieldView::asString() const { return detail::valueAsString(def(), value()); }
QDate FieldView::asDate() const { return detail::valueAsDate(def(), value()); }
QTime FieldView::asTime() const { return detail::valueAsTime(def(), value()); }
QDateTime FieldView::asDateTime() const { return detail::valueAsDateTime(def(), value()); }
QByteArray FieldView::asBytes() const { return detail::valueAsBytes(def(), value()); }

namespace {

// The rows of `rows` (in file order) as a new store of `fields`.
detail::ColumnStore rowsOf(const Table& rows, const std::vector<FieldDef>& fields) {
    detail::ColumnStore store;
    store.reset(fields);
    const detail::ColumnStore& from = detail::TableAccess::store(rows);
    for (const std::uint32_t slot : detail::TableAccess::rows(rows)) {
        const std::uint32_t s = store.appendNullSlot();
        for (std::size_t i = 0; i < store.columns.size(); ++i)
            store.columns[i].set(s, from.columns[i].get(slot));
    }
    return store;
}

} // namespace

// A null nested value gives an empty table with the child fields; otherwise a separate copy of its
// rows.
Table FieldView::asTable() const {
    const FieldDef& f = def();
    if (f.type != FieldType::Nested)
        throw Error(QStringLiteral("il campo %1 non è annidato").arg(f.name));
    const Value v = value();
    detail::ColumnStore store;
    if (v.isNull())
        store.reset(f.children);
    else
        store = rowsOf(v.toTable(), f.children);
    return detail::TableAccess::fromStore(std::move(store), f.childParams);
}

void Field::setTable(const Table& rows) const {
    const FieldDef& f = def();
    if (f.type != FieldType::Nested)
        throw Error(QStringLiteral("il campo %1 non è annidato").arg(f.name));
    // Child fields must compare equal with the given table's fields.
    if (rows.fields() != f.children)
        throw Error(QStringLiteral("le righe date al campo annidato %1 non hanno i suoi campi").arg(f.name));
    // Every live row is copied, not only the visible ones; zero rows make make() return nullptr,
    // so an empty table is stored as null.
    const_cast<Table*>(m_table)->setCurrentValue(
        m_index, Value::table(detail::TableAccess::make(rowsOf(rows, f.children), f.childParams)));
}

void Field::setNull() const { const_cast<Table*>(m_table)->setCurrentValue(m_index, Value()); }

void Field::setValue(const Value& v) const {
    Table* t = const_cast<Table*>(m_table);
    if (v.isNull())
        return setNull();
    // Values of the field's own storage go in as they are (text still cut to its width).
    const Storage s = def().storage();
    // Text into a Text field is left out here so it goes through setVariant and its width check.
    const bool same = (v.isInteger() &&
                       (s == Storage::Integer || s == Storage::Date || s == Storage::Time || s == Storage::DateTime)) ||
                      (v.isReal() && s == Storage::Real) || (v.isText() && s == Storage::Bytes);
    if (same)
        return t->setCurrentValue(m_index, v);
    if (v.isTable()) {
        // A table must have exactly the child fields.
        if (s != Storage::Nested || v.toTable().fields() != def().children)
            throw Error(QStringLiteral("le righe date al campo %1 non hanno i suoi campi").arg(def().name));
        return t->setCurrentValue(m_index, v);
    }
    if (s == Storage::Nested)
        throw Error(QStringLiteral("il campo %1 è annidato: prende solo delle righe").arg(def().name));
    if (v.isText())
        return setVariant(QString::fromStdString(v.toText()));
    if (v.isReal())
        return setVariant(v.toReal());
    return setVariant(qlonglong(v.toInteger()));
}

void Field::setVariant(const QVariant& v) const {
    Table* t = const_cast<Table*>(m_table);
    t->setCurrentValue(m_index, t->toStored(m_index, v));
}

void Field::setInt(qint64 v) const { setVariant(qlonglong(v)); }
void Field::setFloat(double v) const { setVariant(v); }
void Field::setBool(bool v) const { setVariant(v); }
void Field::setString(const QString& v) const { setVariant(v); }
void Field::setDate(QDate v) const { setVariant(v); }
void Field::setTime(QTime v) const { setVariant(v); }
void Field::setDateTime(const QDateTime& v) const { setVariant(v); }
void Field::setBytes(const QByteArray& v) const { setVariant(v); }

// --- Nested tables -----------------------------------------------------------------------

Value Value::table(std::shared_ptr<const Table> t) {
    if (!t || detail::nestedRowCount(*t) == 0)
        return {};
    return Value(Rep(std::move(t)));
}

namespace {

// Equal when the fields match and each live row, taken in file order, has equal values; nested
// values recurse through operator==.
bool sameRows(const Table& a, const Table& b) {
    if (&a == &b)
        return true;
    const detail::ColumnStore& sa = detail::TableAccess::store(a);
    const detail::ColumnStore& sb = detail::TableAccess::store(b);
    const std::vector<std::uint32_t>& ra = detail::TableAccess::rows(a);
    const std::vector<std::uint32_t>& rb = detail::TableAccess::rows(b);
    if (sa.fields != sb.fields || ra.size() != rb.size())
        return false;
    for (std::size_t r = 0; r < ra.size(); ++r)
        for (std::size_t i = 0; i < sa.columns.size(); ++i)
            if (!(sa.columns[i].get(ra[r]) == sb.columns[i].get(rb[r])))
                return false;
    return true;
}

} // namespace

bool operator==(const Value& a, const Value& b) {
    // Values of different kinds are never equal, even when they hold the same number.
    if (a.m_rep.index() != b.m_rep.index())
        return false;
    if (a.isTable())
        return sameRows(a.toTable(), b.toTable());
    return a.m_rep == b.m_rep;
}

namespace detail {

const ColumnStore& TableAccess::store(const Table& t) { return t.d->store; }
// Gives the file order, not the view, so the file forms and nested values ignore filter and sort.
const std::vector<std::uint32_t>& TableAccess::rows(const Table& t) { return t.d->order; }
const Attributes& TableAccess::params(const Table& t) { return t.d->params; }

// Every slot of `store` becomes a live row, in slot order.
Table TableAccess::fromStore(ColumnStore store, Attributes params) {
    Table t;
    t.d->store = std::move(store);
    t.d->params = std::move(params);
    t.d->afterLoad();
    t.d->active = true;
    return t;
}

std::shared_ptr<const Table> TableAccess::make(ColumnStore store, Attributes params) {
    // Zero slots give nullptr, the null nested value.
    if (store.slotCount == 0)
        return nullptr;
    return std::make_shared<const Table>(fromStore(std::move(store), std::move(params)));
}

// Counts live rows; deleted rows and backup slots are not included.
int nestedRowCount(const Table& t) { return int(TableAccess::rows(t).size()); }

} // namespace detail

} // namespace dpk
