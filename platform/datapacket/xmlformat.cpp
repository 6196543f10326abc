/*
 * Reads and writes the XML form of a data packet: a DATAPACKET whose METADATA declares the fields,
 * nested ones included, and the packet parameters, then ROWDATA with one element per row and each
 * field as an attribute in its text form. Reading parses the whole buffer with pugixml, builds the
 * field definitions alongside a tree of Level records holding each level's change log, then
 * RowReader fills a ColumnStore, resolving versions and deletions so only current rows remain.
 * Writing mirrors this through appendFieldDecls and RowWriter, placing nested rows as elements
 * inside their parent row. Reading errors throw Error prefixed with the source.
 */
#include "platform/datapacket/error.h"
#include "platform/datapacket/packetformats.h"
#include "platform/datapacket/textvalue.h"

#include <pugixml.hpp>

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

namespace dpk::detail {

namespace {

// Names are compared without regard to case throughout reading, so "row" and "Row" both match
// "ROW".
bool nameIs(const char* name, const char* expected) { return strcasecmp(name, expected) == 0; }

int lineAt(const QByteArray& data, std::ptrdiff_t offset) {
    if (offset < 0)
        return 1;
    const qsizetype end = std::min<qsizetype>(offset, data.size());
    return int(std::count(data.constBegin(), data.constBegin() + end, '\n')) + 1;
}

QString qs(const char* s) { return QString::fromUtf8(s); }

QString parseProblem(pugi::xml_parse_status status) {
    switch (status) {
    case pugi::status_no_document_element: return QStringLiteral("nessun elemento");
    case pugi::status_unrecognized_tag: return QStringLiteral("tag non riconosciuto");
    case pugi::status_bad_pi: return QStringLiteral("dichiarazione o istruzione non valida");
    case pugi::status_bad_comment: return QStringLiteral("commento non valido");
    case pugi::status_bad_cdata: return QStringLiteral("sezione CDATA non valida");
    case pugi::status_bad_doctype: return QStringLiteral("DOCTYPE non valido");
    case pugi::status_bad_pcdata: return QStringLiteral("testo non valido");
    case pugi::status_bad_start_element: return QStringLiteral("tag di apertura non valido");
    case pugi::status_bad_attribute: return QStringLiteral("attributo non valido");
    case pugi::status_bad_end_element: return QStringLiteral("tag di chiusura non valido");
    case pugi::status_end_element_mismatch: return QStringLiteral("tag di chiusura non corrispondente");
    case pugi::status_append_invalid_root: return QStringLiteral("radice non valida");
    case pugi::status_out_of_memory: return QStringLiteral("memoria insufficiente");
    default: return QStringLiteral("errore di lettura");
    }
}

// Every reading error goes through here, so each message starts with the source.
[[noreturn]] void fail(const QString& source, const QString& reason) {
    throw Error(QStringLiteral("%1: %2").arg(source, reason));
}

// Attributes of an element whose names are XML names; names only a lenient parser takes are
// dropped, since they could not be written back.
Attributes keptAttributes(const pugi::xml_node& node) {
    Attributes out;
    // Used for PARAM elements, which are kept whole and written back by appendFieldDecls.
    for (const pugi::xml_attribute& a : node.attributes())
        if (isXmlName(qs(a.name())))
            out.append({qs(a.name()), qs(a.value())});
    return out;
}

// --- Declarations --------------------------------------------------------------------------

// What reading the rows of one level of a packet needs beside its fields: the change log of
// that level and the same for every nested field.
struct Level {
    // Empty when the level has no CHANGE_LOG; ChangeLog::parse then yields no entries.
    QString changeLog;
    // Aligned with the level's field list, null for plain fields, so RowReader can take
    // level.nested[i] for field i.
    std::vector<std::unique_ptr<Level>> nested; // per field; set for nested fields only
};

// Declared ahead because readFieldDef and readFieldList call each other for nested fields.
std::vector<FieldDef> readFieldList(const pugi::xml_node& fieldsNode, const QString& source, const QString& where,
                                    int depth, Level& level);

// Takes CHANGE_LOG out of a PARAMS element; the other attributes are kept.
Attributes readParams(const pugi::xml_node& paramsNode, QString& changeLog) {
    Attributes out;
    // With no PARAMS element the node is null and has no attributes, so changeLog stays as it was
    // and nothing is kept; CHANGE_LOG never appears among the returned parameters.
    for (const pugi::xml_attribute& a : paramsNode.attributes()) {
        if (nameIs(a.name(), "CHANGE_LOG"))
            changeLog = qs(a.value());
        else if (isExtraParam(qs(a.name())))
            out.append({qs(a.name()), qs(a.value())});
    }
    return out;
}

FieldDef readFieldDef(const pugi::xml_node& node, const QString& source, const QString& where, int number, int depth,
                      std::unique_ptr<Level>& nestedLevel) {
    // f keeps its default type until fieldtype sets one; haveType records whether it did.
    FieldDef f;
    QString attrName;
    QString fieldName;
    bool haveType = false;
    for (const pugi::xml_attribute& a : node.attributes()) {
        const char* n = a.name();
        if (nameIs(n, "attrname")) {
            attrName = qs(a.value());
        } else if (nameIs(n, "fieldname")) {
            fieldName = qs(a.value());
        } else if (nameIs(n, "fieldtype")) {
            try {
                f.type = fieldTypeFromName(qs(a.value()));
            } catch (const Error& e) {
                // Names the field by whichever name attribute came before fieldtype, else by its
                // position, since the name may not have been read yet.
                const QString name = !fieldName.isEmpty()  ? fieldName
                                     : !attrName.isEmpty() ? attrName
                                                           : QString::number(number);
                fail(source, QStringLiteral("%1campo %2: %3").arg(where, name, e.message()));
            }
            haveType = true;
        } else if (nameIs(n, "WIDTH")) {
            f.width = a.as_int();
        } else if (nameIs(n, "DECIMALS")) {
            f.decimals = a.as_int();
        } else if (nameIs(n, "SUBTYPE")) {
            f.subtype = qs(a.value());
        } else if (nameIs(n, "required")) {
            // required is true only for "true" in any case; any other value reads false.
            f.required = nameIs(a.value(), "true");
        } else if (isExtraFieldAttribute(qs(n))) { // names only a lenient parser takes are dropped
            f.extra.append({qs(n), qs(a.value())});
        }
    }
    // A real name with blanks comes as "fieldname", with the name the rows use as "attrname".
    f.name = fieldName.isEmpty() ? attrName : fieldName;
    if (f.name.isEmpty())
        fail(source, QStringLiteral("%1il campo numero %2 non ha nome (attrname)").arg(where).arg(number));
    // attrName is kept only when it differs from what rowAttributeName derives from the real name,
    // so the definition does not store it twice.
    if (!fieldName.isEmpty() && !attrName.isEmpty()) {
        f.attrName = attrName;
        FieldDef plain;
        plain.name = f.name;
        if (rowAttributeName(plain) == attrName)
            f.attrName.clear(); // the name rows carry anyway
    }
    if (!haveType)
        fail(source, QStringLiteral("%1il campo %2 non ha tipo (fieldtype)").arg(where, f.name));
    if (f.width < 0 || f.decimals < 0)
        fail(source, QStringLiteral("%1il campo %2 ha una dimensione non valida").arg(where, f.name));

    // Only the first FIELDS and first PARAMS child count; later ones are ignored, while every
    // PARAM child is kept in order.
    pugi::xml_node childFields;
    pugi::xml_node childParams;
    for (const pugi::xml_node& c : node.children()) {
        if (c.type() != pugi::node_element)
            continue;
        if (nameIs(c.name(), "PARAM"))
            f.paramElements.append(keptAttributes(c));
        else if (nameIs(c.name(), "FIELDS") && !childFields)
            childFields = c;
        else if (nameIs(c.name(), "PARAMS") && !childParams)
            childParams = c;
    }
    if (f.type == FieldType::Nested) {
        const QString inner = QStringLiteral("%1campo %2: ").arg(where, f.name);
        if (!childFields)
            fail(source, QStringLiteral("%1il campo %2 è annidato ma non dichiara i campi annidati (FIELDS)")
                             .arg(where, f.name));
        // depth is 0 at the top and grows per nested level, so kMaxNesting bounds the recursion
        // whatever the file holds.
        if (depth >= kMaxNesting)
            fail(source, QStringLiteral("%1troppi livelli di campi annidati").arg(inner));
        // The Level is made before reading the children so their own change logs land inside it.
        nestedLevel = std::make_unique<Level>();
        f.children = readFieldList(childFields, source, inner, depth + 1, *nestedLevel);
        f.childParams = readParams(childParams, nestedLevel->changeLog);
    }
    return f;
}

std::vector<FieldDef> readFieldList(const pugi::xml_node& fieldsNode, const QString& source, const QString& where,
                                    int depth, Level& level) {
    std::vector<FieldDef> defs;
    // number counts every element child, so a message's position includes a stray non-FIELD
    // element.
    int number = 0;
    for (const pugi::xml_node& fn : fieldsNode.children()) {
        if (fn.type() != pugi::node_element)
            continue;
        ++number;
        if (!nameIs(fn.name(), "FIELD"))
            fail(source, QStringLiteral("%1elemento inatteso <%2> tra i campi").arg(where, qs(fn.name())));
        std::unique_ptr<Level> nested;
        FieldDef f = readFieldDef(fn, source, where, number, depth, nested);
        // Compared without case because rows match fields ignoring case too; the check is
        // quadratic in the number of fields.
        for (const FieldDef& other : defs)
            if (other.name.compare(f.name, Qt::CaseInsensitive) == 0)
                fail(source, QStringLiteral("%1il campo %2 è dichiarato due volte").arg(where, f.name));
        defs.push_back(std::move(f));
        // Pushed for every field, null for plain ones, keeping level.nested aligned with defs.
        level.nested.push_back(std::move(nested));
    }
    // An empty field list is refused at any level; an empty where marks the top level.
    if (defs.empty())
        fail(source, where.isEmpty() ? QStringLiteral("il pacchetto non dichiara alcun campo")
                                     : QStringLiteral("%1il campo annidato non dichiara alcun campo").arg(where));
    return defs;
}

// --- Rows ----------------------------------------------------------------------------------

// Finds the field an attribute of a ROW names: first the field after the last one found
// (rows list their attributes in field order), then by exact name, then ignoring case.
class FieldMatcher {
public:
    // Each field goes in under its row attribute name and its real name, in both maps; emplace
    // keeps the first entry, so on a clash the earlier field wins.
    explicit FieldMatcher(const std::vector<FieldDef>& fields) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            m_names.push_back(rowAttributeName(fields[i]).toStdString());
            m_exact.emplace(m_names.back(), int(i));
            m_exact.emplace(fields[i].name.toStdString(), int(i));
            m_folded.emplace(QString::fromStdString(m_names.back()).toLower().toStdString(), int(i));
            m_folded.emplace(fields[i].name.toLower().toStdString(), int(i));
        }
    }

    void startRow() { m_next = 0; }

    // The fast path compares only the expected next name, exactly; a row in field order costs one
    // string compare per attribute and no hashing.
    int find(const char* name) {
        if (m_next < m_names.size() && std::strcmp(m_names[m_next].c_str(), name) == 0)
            return int(m_next++);
        return findByName(name);
    }

    // Without moving on: for the child elements of a row, which are not in field order.
    int findByName(const char* name) {
        int idx = -1;
        if (auto it = m_exact.find(name); it != m_exact.end()) {
            idx = it->second;
        } else if (auto jt = m_folded.find(QString::fromUtf8(name).toLower().toStdString()); jt != m_folded.end()) {
            idx = jt->second;
        }
        // Moves the expected position just past the field found, so after a skipped or reordered
        // field the fast path resumes from there.
        if (idx >= 0)
            m_next = std::size_t(idx) + 1;
        return idx;
    }

private:
    std::vector<std::string> m_names;
    std::unordered_map<std::string, int> m_exact;
    std::unordered_map<std::string, int> m_folded;
    // Index in m_names of the attribute expected next in the current row.
    std::size_t m_next = 0;
};

// Stores the text of one attribute into the column; false when the text is not valid.
bool storeText(const FieldDef& f, Column& c, std::uint32_t slot, const char* text) {
    switch (c.storage) {
    case Storage::Text: {
        // Character references can name what is no character (&#xD800;, &#99999999;).
        const std::size_t n = std::strlen(text);
        if (!isValidUtf8(text, n))
            return false;
        // Copied into the column, so the store does not depend on the buffer pugixml parsed in
        // place.
        c.texts[slot].assign(text, n);
        break;
    }
    case Storage::Bytes: {
        // Empty text decodes to an empty string, so a present Bytes attribute is never null.
        auto b = parseBase64(text);
        if (!b)
            return false;
        c.texts[slot] = std::move(*b);
        break;
    }
    case Storage::Real: {
        if (!*text)
            return true; // an empty number is a null one
        auto r = parseReal(text, std::strlen(text));
        if (!r)
            return false;
        c.reals[slot] = *r;
        break;
    }
    case Storage::Nested: return false; // nested rows come as elements, never as an attribute
    default: {
        // An empty attribute leaves the slot null, so an empty date or boolean is not an error.
        if (!*text)
            return true;
        auto i = parseStoredInteger(f, text, std::strlen(text));
        if (!i)
            return false;
        c.ints[slot] = *i;
        break;
    }
    }
    // Reached only after a value was stored, clearing the slot's null mark.
    c.nulls[slot] = 0;
    return true;
}

// Row states of an unmerged change log, a set of bits.
constexpr unsigned kOriginal = 1; // a later row is a new version of this one
// Bits, so one row can carry several; both a row's RowState and its CHANGE_LOG kinds are tested
// with these masks.
constexpr unsigned kDeleted = 2;
constexpr unsigned kInserted = 4;
constexpr unsigned kModified = 8; // a new version of an earlier row

// The CHANGE_LOG parameter: triples of row number, the row it changes (0: none) and kind.
// A row may come more than once ("20 0 4 20 0 2": inserted, then deleted).
struct ChangeLog {
    struct Entry {
        std::uint32_t changes = 0;
        unsigned kinds = 0;
    };
    // Keyed by row number within the level; the first row of a level is number 1.
    std::unordered_map<std::uint32_t, Entry> rows;

    static ChangeLog parse(const QString& text, const QString& source, const QString& where) {
        ChangeLog log;
        // Splits on spaces only; any other separator leaves a part that is not a number.
        const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        std::vector<std::uint32_t> numbers;
        for (const QString& p : parts) {
            bool ok = false;
            const uint v = p.toUInt(&ok);
            // The message quotes at most 20 characters of the bad part.
            if (!ok)
                fail(source,
                     QStringLiteral("%1il registro delle modifiche (CHANGE_LOG) contiene \"%2\", che non è un numero")
                         .arg(where, p.left(20)));
            numbers.push_back(v);
        }
        if (numbers.size() % 3 != 0)
            fail(
                source,
                QStringLiteral("%1il registro delle modifiche (CHANGE_LOG) non è fatto di terne di numeri").arg(where));
        for (std::size_t i = 0; i < numbers.size(); i += 3) {
            Entry& e = log.rows[numbers[i]];
            // A row naming 0 or itself changes nothing; a later triple for the same row replaces
            // changes, and kinds accumulate: "20 0 4 20 0 2" leaves row 20 with kinds 6.
            if (numbers[i + 1] != 0 && numbers[i + 1] != numbers[i])
                e.changes = numbers[i + 1];
            e.kinds |= numbers[i + 2];
        }
        return log;
    }
};

// Reads the rows of one level of a packet: the top level once, a nested field once per row
// that holds some of its rows. Row numbers (those of the change log) run through all the rows
// of a level in file order, so a nested field's count goes on from one parent row to the next.
class RowReader {
public:
    // A reader for each nested field is built up front with its own matcher, change log and
    // counter, so nested row numbers run across all parent rows.
    RowReader(const std::vector<FieldDef>& fields, const Level& level, const QString& source, const QString& where)
        : m_fields(fields), m_source(source), m_matcher(fields),
          m_log(ChangeLog::parse(level.changeLog, source, where)) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].type != FieldType::Nested)
                continue;
            // Resized only when a nested field exists, so an empty m_nested tells read that no row
            // can have nested children.
            m_nested.resize(fields.size());
            m_nested[i] = std::make_unique<RowReader>(fields[i].children, *level.nested[i], source,
                                                      QStringLiteral("%1campo %2: ").arg(where, fields[i].name));
            m_nestedElements.resize(fields.size());
            // A field det gives ROWdet; read takes plain ROW as well.
            m_nestedElements[i] = QStringLiteral("ROW").append(rowAttributeName(fields[i])).toStdString();
        }
    }

    // Reads the element children of `parent` named `rowName` (or "ROW") into a new store of
    // the current rows. `where` starts every message ("" or "riga 3, campo det, ").
    ColumnStore read(const pugi::xml_node& parent, const char* rowName, const QString& where) {
        ColumnStore store;
        store.reset(m_fields);
        std::uint32_t count = 0;
        // Counts every child, text and comments included, so this is an upper bound; unused slots
        // are dropped after the loop.
        for (pugi::xml_node r = parent.first_child(); r; r = r.next_sibling())
            ++count;
        store.resizeSlots(count); // at most one row per child; the rest go at the end

        // Change-log number of this call's first row, continuing from rows this reader read
        // before.
        const std::uint32_t first = m_rowNumber + 1;
        std::vector<std::uint8_t> present(m_fields.size());
        Chains chains;
        // Without a change log, tracking starts at the first row with a RowState; rows before it
        // stay plain.
        bool tracking = !m_log.rows.empty();
        std::uint32_t local = 0;
        for (pugi::xml_node row = parent.first_child(); row; row = row.next_sibling()) {
            if (row.type() != pugi::node_element)
                continue;
            ++m_rowNumber;
            ++local;
            // Takes the field-specific name or plain ROW, in any case; any other element among
            // rows is an error.
            if (!nameIs(row.name(), rowName) && !nameIs(row.name(), "ROW"))
                fail(m_source, QStringLiteral("%1elemento inatteso <%2> tra le righe").arg(where, qs(row.name())));
            const std::uint32_t slot = local - 1;
            m_matcher.startRow();
            // present marks the fields the row states itself, as attributes or nested elements; a
            // new version copies the rest from its previous one.
            std::fill(present.begin(), present.end(), 0);
            int state = -1;
            for (pugi::xml_attribute a = row.first_attribute(); a; a = a.next_attribute()) {
                const char* name = a.name();
                const int idx = m_matcher.find(name);
                if (idx < 0) {
                    if (nameIs(name, "RowState"))
                        state = std::max(a.as_int(), 0);
                    continue; // attributes of no declared field are ignored
                }
                present[std::size_t(idx)] = 1;
                const FieldDef& f = m_fields[std::size_t(idx)];
                if (!storeText(f, store.columns[std::size_t(idx)], slot, a.value()))
                    fail(m_source,
                         QStringLiteral("%1riga %2: il valore \"%3\" non è valido per il campo %4 (atteso %5)")
                             .arg(where)
                             .arg(local)
                             .arg(qs(a.value()).left(60), f.name, QString::fromUtf8(expectedKind(f))));
            }
            // Nested elements are read after the attributes, and only when the row has any child
            // node.
            if (!m_nested.empty() && row.first_child())
                readNested(row, store, slot, present, QStringLiteral("%1riga %2, ").arg(where).arg(local));
            if (state >= 0)
                tracking = true;
            if (tracking)
                chains.add(*this, store, slot, unsigned(std::max(state, 0)), present, first, where, local);
        }
        // Shrinks to the row elements seen; slot i is the i-th row element.
        store.resizeSlots(local);
        if (!tracking)
            return store;
        // With tracking on, a new store of current rows only is returned, so its slots no longer
        // follow file order one to one.
        return chains.currentRows(store);
    }

private:
    // Versions of rows: every row starts a chain or is the next version of an earlier row;
    // the current rows are the latest versions of the chains not ending in a deletion.
    struct Chains {
        std::vector<std::uint32_t> chainOf; // per slot: the slot that starts its chain
        std::vector<std::uint32_t> latest;  // per starting slot: its latest version
        std::vector<std::uint8_t> deleted;  // per starting slot: the latest version is deleted
        std::uint32_t anchor = kNoSlot;     // the chain a modification without a log entry continues

        void add(const RowReader& r, ColumnStore& store, std::uint32_t slot, unsigned state,
                 const std::vector<std::uint8_t>& present, std::uint32_t first, const QString& where,
                 std::uint32_t local) {
            // Rows before the first one with a state were plain rows, each its own chain.
            while (chainOf.size() < slot) {
                // Leaves chainOf with exactly slot entries, so the push_back below lands at index
                // slot.
                const auto s = std::uint32_t(chainOf.size());
                chainOf.push_back(s);
                latest.push_back(s);
                deleted.push_back(0);
            }
            // With first = 11, the third row of this call, slot 2, is row 13.
            const std::uint32_t number = first + slot;
            bool isDeleted = state & kDeleted;
            bool isInserted = state & kInserted;
            std::uint32_t previous = kNoSlot;
            const auto it = r.m_log.rows.find(number);
            if (it != r.m_log.rows.end()) {
                isDeleted = isDeleted || (it->second.kinds & kDeleted);
                isInserted = isInserted || (it->second.kinds & kInserted);
                if (const std::uint32_t changes = it->second.changes; changes != 0) {
                    // The changed row must be in this call and come before: with first 11 and
                    // number 13, changes must be 11 or 12; a reference into another parent's
                    // nested rows fails.
                    if (changes > number || changes < first)
                        fail(r.m_source, QStringLiteral("%1riga %2: il registro delle modifiche (CHANGE_LOG) la dà "
                                                        "come nuova versione della riga %3, che non la precede")
                                             .arg(where)
                                             .arg(local)
                                             .arg(changes));
                    // previous is a slot of this store and may be any version of its chain; the
                    // chain start is found through chainOf.
                    previous = changes - first;
                }
            }
            // A row flagged modified with no log entry continues the chain of the last original or
            // inserted row, at its latest version; with no such row it fails.
            if (previous == kNoSlot && (state & kModified)) {
                if (anchor == kNoSlot)
                    fail(r.m_source,
                         QStringLiteral("%1riga %2: modifica senza la riga originale").arg(where).arg(local));
                // anchor is always a chain start, whose latest entry is a real slot.
                previous = latest[anchor];
            }
            if (previous == kNoSlot) {
                chainOf.push_back(slot);
                latest.push_back(slot);
                // A deletion on a new chain removes it at once: the row is read but never current.
                deleted.push_back(isDeleted ? 1 : 0);
            } else {
                // A new version holds the fields it changes; the others are as they were.
                for (std::size_t i = 0; i < present.size(); ++i)
                    if (!present[i])
                        store.columns[i].copySlot(previous, slot);
                // Example: slot 0 original and slot 1 its new version give chainOf[1] = 0 and
                // latest[0] = 1, and currentRows emits slot 1's values in slot 0's place.
                const std::uint32_t start = chainOf[previous];
                chainOf.push_back(start);
                latest.push_back(kNoSlot);
                deleted.push_back(0);
                latest[start] = slot;
                // Only the latest version decides deletion, so a later undeleted version brings a
                // deleted chain back.
                deleted[start] = isDeleted ? 1 : 0;
            }
            // Set after the chain is settled, so a row that is both original and a new version
            // anchors the chain it joined.
            if ((state & (kOriginal | kInserted)) != 0 || isInserted)
                anchor = chainOf[slot];
        }

        // Chains come out in the order of their first row, each with its latest version's values,
        // copied cell by cell through get and set.
        ColumnStore currentRows(const ColumnStore& store) const {
            ColumnStore out;
            out.reset(store.fields);
            for (std::uint32_t s = 0; s < chainOf.size(); ++s) {
                // Slots that do not start a chain are reached only through latest.
                if (chainOf[s] != s || deleted[s])
                    continue;
                const std::uint32_t from = latest[s];
                const std::uint32_t to = out.appendNullSlot();
                for (std::size_t i = 0; i < store.columns.size(); ++i)
                    out.columns[i].set(to, store.columns[i].get(from));
            }
            return out;
        }
    };

    void readNested(const pugi::xml_node& row, ColumnStore& store, std::uint32_t slot,
                    std::vector<std::uint8_t>& present, const QString& where) {
        for (pugi::xml_node child = row.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            const int idx = m_matcher.findByName(child.name());
            // A child element naming a plain field or no field is skipped.
            if (idx < 0 || !m_nested[std::size_t(idx)])
                continue; // elements of no nested field are ignored, as attributes are
            const FieldDef& f = m_fields[std::size_t(idx)];
            // The nested reader gets only this element's rows; its numbering goes on from earlier
            // parents.
            ColumnStore rows = m_nested[std::size_t(idx)]->read(child, m_nestedElements[std::size_t(idx)].c_str(),
                                                                QStringLiteral("%1campo %2, ").arg(where, f.name));
            Column& c = store.columns[std::size_t(idx)];
            // A field already set by an earlier element of this row gets one table holding the
            // earlier rows, then these.
            if (!c.isNull(slot)) { // the rows of one field in two elements: one table
                const ColumnStore& before = TableAccess::store(*c.tables[slot]);
                ColumnStore joined;
                joined.reset(before.fields);
                for (const ColumnStore* part : {&before, static_cast<const ColumnStore*>(&rows)})
                    for (std::uint32_t s = 0; s < part->slotCount; ++s) {
                        const std::uint32_t to = joined.appendNullSlot();
                        for (std::size_t i = 0; i < part->columns.size(); ++i)
                            joined.columns[i].set(to, part->columns[i].get(s));
                    }
                rows = std::move(joined);
            }
            // Value::table makes a rowless table null, so an empty nested element leaves the field
            // null; present is still set, so a new version does not copy the previous rows.
            c.set(slot, Value::table(TableAccess::make(std::move(rows), f.childParams)));
            present[std::size_t(idx)] = 1;
        }
    }

    const std::vector<FieldDef>& m_fields;
    const QString& m_source;
    FieldMatcher m_matcher;
    ChangeLog m_log;
    // Persists across read calls, unlike the per-call local count.
    std::uint32_t m_rowNumber = 0;
    std::vector<std::unique_ptr<RowReader>> m_nested; // per field; set for nested fields
    std::vector<std::string> m_nestedElements;        // per field: "ROW" + the field's name
};

// The start of text that stands before the first element, or -1 when only blanks do.
qsizetype textBeforeXml(const QByteArray& data) {
    // Skips the four XML blank characters; the first other character must open markup.
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        return c == '<' ? -1 : i;
    }
    return -1;
}

} // namespace

// Only attributes readFieldDef does not handle itself go to extra, so each is written back once.
bool isExtraFieldAttribute(const QString& name) {
    for (const char* own : {"attrname", "fieldname", "fieldtype", "WIDTH", "DECIMALS", "SUBTYPE", "required"})
        if (name.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
            return false;
    return isXmlName(name);
}

// CHANGE_LOG is kept out of the parameters; writeXml writes only the parameters it is given.
bool isExtraParam(const QString& name) {
    return isXmlName(name) && name.compare(QLatin1String("CHANGE_LOG"), Qt::CaseInsensitive) != 0;
}

void readXml(QByteArray data, const QString& source, ColumnStore& store, Params& params) {
    // Works on its own copy, since parsing in place overwrites the buffer; the document's strings
    // point into data, which lives until the function returns.
    data = xmlToUtf8(std::move(data), source);
    // Text before the first element is reported by line instead of being left to the parser's less
    // specific error.
    if (const qsizetype at = textBeforeXml(data); at >= 0)
        fail(source, QStringLiteral("non è un pacchetto dati (c'è del testo prima dell'XML, alla riga %1)")
                         .arg(lineAt(data, at)));
    pugi::xml_document doc;
    // Parsing in place avoids another copy of the document; storeText copies every value out
    // before data goes away.
    const pugi::xml_parse_result res =
        doc.load_buffer_inplace(data.data(), std::size_t(data.size()), pugi::parse_default, pugi::encoding_utf8);
    if (!res)
        fail(source, QStringLiteral("XML non valido alla riga %1: %2")
                         .arg(lineAt(data, res.offset))
                         .arg(parseProblem(res.status)));
    const pugi::xml_node root = doc.document_element();
    if (!root || !nameIs(root.name(), "DATAPACKET"))
        fail(source, QStringLiteral("non è un pacchetto dati (manca l'elemento DATAPACKET)"));
    const pugi::xml_node meta = root.child("METADATA");
    // child() of a null node is a null node, so a missing METADATA reaches this single check.
    const pugi::xml_node fieldsNode = meta.child("FIELDS");
    if (!meta || !fieldsNode)
        fail(source, QStringLiteral("manca la dichiarazione dei campi (METADATA/FIELDS)"));

    Level level;
    std::vector<FieldDef> defs = readFieldList(fieldsNode, source, QString(), 0, level);
    try {
        // Shape errors are rethrown with the source prefix.
        checkFieldShapes(defs, kMaxNesting);
    } catch (const Error& e) {
        fail(source, e.message());
    }
    // The top-level change log is filled into level here, after the field list; RowReader reads it
    // from there.
    params = readParams(meta.child("PARAMS"), level.changeLog);

    RowReader reader(defs, level, source, QString());
    // A missing ROWDATA is a null node with no children, which gives an empty store.
    store = reader.read(root.child("ROWDATA"), "ROW", QString());
}

namespace {

void appendEscaped(std::string& out, const char* s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // Control characters become decimal references so tabs and line breaks survive
            // attribute-value normalization, which turns literal ones into spaces when read: a tab
            // becomes "&#009;". Bytes from 0x80 pass through as UTF-8.
            if (c < 0x20) {
                out += "&#";
                out.push_back(char('0' + c / 100));
                out.push_back(char('0' + c / 10 % 10));
                out.push_back(char('0' + c % 10));
                out.push_back(';');
            } else {
                out.push_back(char(c));
            }
        }
    }
}

void appendEscaped(std::string& out, const QString& s) {
    const QByteArray u = s.toUtf8();
    appendEscaped(out, u.constData(), std::size_t(u.size()));
}

void appendAttribute(std::string& out, const char* name, const QString& value) {
    out.push_back(' ');
    out += name;
    out += "=\"";
    appendEscaped(out, value);
    out.push_back('"');
}

void appendAttributes(std::string& out, const Attributes& attributes) {
    for (const auto& [k, v] : attributes) {
        const QByteArray key = k.toUtf8();
        appendAttribute(out, key.constData(), v);
    }
}

void appendFieldDecls(std::string& out, const std::vector<FieldDef>& fields) {
    for (const FieldDef& f : fields) {
        out += "<FIELD";
        const QString attr = rowAttributeName(f);
        // fieldname is written only when the row attribute name differs from the real name,
        // matching readFieldDef, which otherwise takes attrname as the name.
        if (attr != f.name)
            appendAttribute(out, "fieldname", f.name);
        appendAttribute(out, "attrname", attr);
        appendAttribute(out, "fieldtype", fieldTypeName(f.type));
        if (f.required)
            out += " required=\"true\"";
        if (!f.subtype.isEmpty())
            appendAttribute(out, "SUBTYPE", f.subtype);
        if (f.decimals > 0)
            appendAttribute(out, "DECIMALS", QString::number(f.decimals));
        if (f.width > 0)
            appendAttribute(out, "WIDTH", QString::number(f.width));
        appendAttributes(out, f.extra);
        const bool nested = f.type == FieldType::Nested;
        // A plain field without PARAM children closes at once; otherwise children follow as
        // readFieldDef reads them: FIELDS, PARAMS, then PARAM elements.
        if (!nested && f.paramElements.isEmpty()) {
            out += "/>\n";
            continue;
        }
        out += ">";
        if (nested) {
            out += "<FIELDS>\n";
            appendFieldDecls(out, f.children);
            out += "</FIELDS><PARAMS";
            appendAttributes(out, f.childParams);
            out += "/>";
        }
        for (const Attributes& p : f.paramElements) {
            out += "<PARAM";
            appendAttributes(out, p);
            out += "/>";
        }
        out += "</FIELD>\n";
    }
}

// Writes rows as elements named `rowElement`; the rows of a nested field follow as children
// of the row: <det><ROWdet …/>…</det>.
class RowWriter {
public:
    // One writer per nested field, built recursively, so attribute names are derived once per
    // field rather than per row.
    explicit RowWriter(const std::vector<FieldDef>& fields) {
        m_nested.resize(fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i) {
            m_names.push_back(rowAttributeName(fields[i]).toStdString());
            if (fields[i].type == FieldType::Nested)
                m_nested[i] = std::make_unique<RowWriter>(fields[i].children);
        }
    }

    void write(std::string& out, const ColumnStore& store, const std::vector<std::uint32_t>& rows,
               const char* rowElement) {
        for (const std::uint32_t slot : rows) {
            out += '<';
            out += rowElement;
            bool hasNested = false;
            for (std::size_t i = 0; i < store.columns.size(); ++i) {
                const Column& c = store.columns[i];
                // A null cell is written as no attribute at all.
                if (c.isNull(slot))
                    continue;
                if (c.storage == Storage::Nested) {
                    // Nested cells wait until all attributes are out, since attributes must stay
                    // in the start tag.
                    hasNested = true;
                    continue;
                }
                out.push_back(' ');
                out += m_names[i];
                out += "=\"";
                // Text is escaped; other values are written in their appendText forms, built in
                // m_text, which is reused across cells.
                if (c.storage == Storage::Text) {
                    appendEscaped(out, c.texts[slot].data(), c.texts[slot].size());
                } else {
                    m_text.clear();
                    appendText(store.fields[i], c.get(slot), m_text);
                    out += m_text;
                }
                out.push_back('"');
            }
            // A row without a non-null nested cell is an empty element.
            if (!hasNested) {
                out += "/>\n";
                continue;
            }
            out += '>';
            for (std::size_t i = 0; i < store.columns.size(); ++i) {
                const Column& c = store.columns[i];
                if (c.storage != Storage::Nested || c.isNull(slot))
                    continue;
                // A non-null nested cell has rows, since Value::table makes a rowless table null.
                const Table& t = *c.tables[slot];
                const std::string element = "ROW" + m_names[i];
                out += '<';
                out += m_names[i];
                out += ">\n";
                // Writes the rows TableAccess::rows lists, in its order, as ROW plus the attribute
                // name inside an element named for the field, the shape readNested reads back.
                m_nested[i]->write(out, TableAccess::store(t), TableAccess::rows(t), element.c_str());
                out += "</";
                out += m_names[i];
                out += '>';
            }
            out += "</";
            out += rowElement;
            out += ">\n";
        }
    }

private:
    std::vector<std::string> m_names;
    std::vector<std::unique_ptr<RowWriter>> m_nested;
    std::string m_text;
};

} // namespace

QByteArray writeXml(const ColumnStore& store, const std::vector<std::uint32_t>& rows, const Params& params) {
    std::string out;
    // A rough guess of 16 bytes per cell plus the header, only to avoid early reallocations.
    out.reserve(256 + rows.size() * store.fields.size() * 16);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    out += "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>\n";
    appendFieldDecls(out, store.fields);
    out += "</FIELDS><PARAMS";
    // Parameters go on the top-level PARAMS element; no change log is written, so the packet holds
    // just the rows passed in.
    appendAttributes(out, params);
    out += "/></METADATA><ROWDATA>\n";
    // rows selects and orders the slots written; slots not listed are left out.
    RowWriter(store.fields).write(out, store, rows, "ROW");
    out += "</ROWDATA></DATAPACKET>\n";
    return QByteArray(out.data(), qsizetype(out.size()));
}

} // namespace dpk::detail
