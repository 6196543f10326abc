#include "platform/datapacket/error.h"
#include "platform/datapacket/packetformats.h"
#include "platform/datapacket/textvalue.h"

#include <pugixml.hpp>

#include <cstring>
#include <string>
#include <unordered_map>

namespace dpk::detail {

namespace {

bool nameIs(const char* name, const char* expected) { return strcasecmp(name, expected) == 0; }

// The attribute name that carries a field in ROW elements: the field name itself when it is
// a valid XML name, else the name with every character that may not stand there written as
// _xHHHH_ ("Nome Alunno" → "Nome_x0020_Alunno").
bool xmlNameChar(QChar c, bool first) {
    return c.isLetter() || c == QLatin1Char('_') ||
           (!first && (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.')));
}

std::string rowAttributeName(const QString& field) {
    QString out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
        if (xmlNameChar(c, i == 0))
            out += c;
        else
            out += QStringLiteral("_x%1_").arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')));
    }
    return out.toStdString();
}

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

[[noreturn]] void fail(const QString& source, const QString& reason) {
    throw Error(QStringLiteral("%1: %2").arg(source, reason));
}

FieldDef readFieldDef(const pugi::xml_node& node, const QString& source, int number) {
    FieldDef f;
    bool haveName = false;
    bool haveType = false;
    for (const pugi::xml_attribute& a : node.attributes()) {
        const char* n = a.name();
        if (nameIs(n, "attrname")) {
            f.name = qs(a.value());
            haveName = true;
        } else if (nameIs(n, "fieldtype")) {
            try {
                f.type = fieldTypeFromName(qs(a.value()));
            } catch (const Error& e) {
                fail(source, QStringLiteral("campo %1: %2").arg(f.name.isEmpty() ? QString::number(number) : f.name, e.message()));
            }
            haveType = true;
        } else if (nameIs(n, "WIDTH")) {
            f.width = a.as_int();
        } else if (nameIs(n, "DECIMALS")) {
            f.decimals = a.as_int();
        } else if (nameIs(n, "SUBTYPE")) {
            f.subtype = qs(a.value());
        } else if (nameIs(n, "required")) {
            f.required = nameIs(a.value(), "true");
        } else if (isExtraFieldAttribute(qs(n))) { // names only a lenient parser takes are dropped
            f.extra.append({qs(n), qs(a.value())});
        }
    }
    if (!haveName || f.name.isEmpty())
        fail(source, QStringLiteral("il campo numero %1 non ha nome (attrname)").arg(number));
    if (!haveType)
        fail(source, QStringLiteral("il campo %1 non ha tipo (fieldtype)").arg(f.name));
    if (f.width < 0 || f.decimals < 0)
        fail(source, QStringLiteral("il campo %1 ha una dimensione non valida").arg(f.name));
    return f;
}

// Finds the field an attribute of a ROW names: first the field after the last one found
// (rows list their attributes in field order), then by exact name, then ignoring case.
class FieldMatcher {
public:
    explicit FieldMatcher(const std::vector<FieldDef>& fields) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            m_names.push_back(rowAttributeName(fields[i].name));
            m_exact.emplace(m_names.back(), int(i));
            m_exact.emplace(fields[i].name.toStdString(), int(i));
            m_folded.emplace(fields[i].name.toLower().toStdString(), int(i));
        }
    }

    void startRow() { m_next = 0; }

    int find(const char* name) {
        if (m_next < m_names.size() && std::strcmp(m_names[m_next].c_str(), name) == 0)
            return int(m_next++);
        int idx = -1;
        if (auto it = m_exact.find(name); it != m_exact.end()) {
            idx = it->second;
        } else if (auto jt = m_folded.find(QString::fromUtf8(name).toLower().toStdString()); jt != m_folded.end()) {
            idx = jt->second;
        }
        if (idx >= 0)
            m_next = std::size_t(idx) + 1;
        return idx;
    }

private:
    std::vector<std::string> m_names;
    std::unordered_map<std::string, int> m_exact;
    std::unordered_map<std::string, int> m_folded;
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
        c.texts[slot].assign(text, n);
        break;
    }
    case Storage::Bytes: {
        auto b = parseHex(text);
        if (!b)
            return false;
        c.texts[slot] = std::move(*b);
        break;
    }
    case Storage::Real: {
        auto r = parseReal(text, std::strlen(text));
        if (!r)
            return false;
        c.reals[slot] = *r;
        break;
    }
    default: {
        auto i = parseStoredInteger(f, text, std::strlen(text));
        if (!i)
            return false;
        c.ints[slot] = *i;
        break;
    }
    }
    c.nulls[slot] = 0;
    return true;
}

// Row states of an unmerged change log.
constexpr int kOriginal = 1;
constexpr int kDeleted = 2;
constexpr int kInserted = 4;
constexpr int kModified = 8;

} // namespace

bool isXmlName(const QString& name) {
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (!xmlNameChar(name[i], i == 0))
            return false;
    return true;
}

bool isExtraFieldAttribute(const QString& name) {
    for (const char* own : {"attrname", "fieldtype", "WIDTH", "DECIMALS", "SUBTYPE", "required"})
        if (name.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
            return false;
    return isXmlName(name);
}

bool isExtraParam(const QString& name) {
    return isXmlName(name) && name.compare(QLatin1String("CHANGE_LOG"), Qt::CaseInsensitive) != 0;
}

void readXml(QByteArray data, const QString& source, ColumnStore& store, Params& params) {
    data = xmlToUtf8(std::move(data), source);
    pugi::xml_document doc;
    const pugi::xml_parse_result res = doc.load_buffer_inplace(
        data.data(), std::size_t(data.size()), pugi::parse_default, pugi::encoding_utf8);
    if (!res)
        fail(source, QStringLiteral("XML non valido alla riga %1: %2")
                         .arg(lineAt(data, res.offset))
                         .arg(parseProblem(res.status)));
    const pugi::xml_node root = doc.document_element();
    if (!root || !nameIs(root.name(), "DATAPACKET"))
        fail(source, QStringLiteral("non è un pacchetto dati (manca l'elemento DATAPACKET)"));
    const pugi::xml_node meta = root.child("METADATA");
    const pugi::xml_node fieldsNode = meta.child("FIELDS");
    if (!meta || !fieldsNode)
        fail(source, QStringLiteral("manca la dichiarazione dei campi (METADATA/FIELDS)"));

    std::vector<FieldDef> defs;
    int number = 0;
    for (const pugi::xml_node& fn : fieldsNode.children()) {
        if (fn.type() != pugi::node_element)
            continue;
        ++number;
        if (!nameIs(fn.name(), "FIELD"))
            fail(source, QStringLiteral("elemento inatteso <%1> tra i campi").arg(qs(fn.name())));
        FieldDef f = readFieldDef(fn, source, number);
        for (const FieldDef& other : defs)
            if (other.name.compare(f.name, Qt::CaseInsensitive) == 0)
                fail(source, QStringLiteral("il campo %1 è dichiarato due volte").arg(f.name));
        defs.push_back(std::move(f));
    }
    if (defs.empty())
        fail(source, QStringLiteral("il pacchetto non dichiara alcun campo"));

    params.clear();
    QString changeLog;
    for (const pugi::xml_attribute& a : meta.child("PARAMS").attributes()) {
        if (nameIs(a.name(), "CHANGE_LOG"))
            changeLog = qs(a.value());
        else if (isExtraParam(qs(a.name())))
            params.append({qs(a.name()), qs(a.value())});
    }

    store.reset(std::move(defs));
    const pugi::xml_node rowData = root.child("ROWDATA");
    std::size_t rowCount = 0;
    for (pugi::xml_node r = rowData.first_child(); r; r = r.next_sibling())
        ++rowCount;
    for (Column& c : store.columns)
        c.reserve(rowCount);

    // Links of the change log: row number → the row number it modifies.
    std::unordered_map<std::uint32_t, std::uint32_t> origins;
    {
        const QStringList parts = changeLog.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (qsizetype i = 0; i + 2 < parts.size(); i += 3)
            origins[parts[i].toUInt()] = parts[i + 1].toUInt();
    }

    FieldMatcher matcher(store.fields);
    std::vector<int> stateOf;        // per row number - 1
    std::vector<std::uint32_t> target; // per row number - 1: the slot its values live in
    std::vector<std::uint8_t> present(store.fields.size());
    bool anyState = false;
    std::uint32_t rowNumber = 0;
    std::uint32_t lastOriginal = kNoSlot;
    for (pugi::xml_node row = rowData.first_child(); row; row = row.next_sibling()) {
        if (row.type() != pugi::node_element)
            continue;
        ++rowNumber;
        if (!nameIs(row.name(), "ROW"))
            fail(source, QStringLiteral("elemento inatteso <%1> tra le righe").arg(qs(row.name())));
        const std::uint32_t slot = store.appendNullSlot();
        matcher.startRow();
        int state = 0;
        std::fill(present.begin(), present.end(), 0);
        for (pugi::xml_attribute a = row.first_attribute(); a; a = a.next_attribute()) {
            const char* name = a.name();
            const int idx = matcher.find(name);
            if (idx < 0) {
                if (std::strcmp(name, "RowState") == 0) {
                    state = a.as_int();
                    anyState = true;
                }
                continue; // attributes of no declared field are ignored
            }
            present[std::size_t(idx)] = 1;
            const FieldDef& f = store.fields[std::size_t(idx)];
            if (!storeText(f, store.columns[std::size_t(idx)], slot, a.value()))
                fail(source, QStringLiteral("riga %1: il valore \"%2\" non è valido per il campo %3 (atteso %4)")
                                 .arg(rowNumber)
                                 .arg(qs(a.value()).left(60), f.name, QString::fromUtf8(expectedKind(f))));
        }
        if (!anyState)
            continue;
        stateOf.resize(rowNumber, 0);
        target.resize(rowNumber, slot);
        stateOf[rowNumber - 1] = state;
        target[rowNumber - 1] = slot;
        if (state & kModified) {
            std::uint32_t origin = 0;
            if (auto it = origins.find(rowNumber); it != origins.end() && it->second > 0 && it->second < rowNumber)
                origin = it->second;
            std::uint32_t originSlot = origin ? target[origin - 1] : lastOriginal;
            if (originSlot == kNoSlot)
                fail(source, QStringLiteral("riga %1: modifica senza la riga originale").arg(rowNumber));
            for (std::size_t i = 0; i < present.size(); ++i)
                if (present[i])
                    store.columns[i].copySlot(slot, originSlot);
            target[rowNumber - 1] = originSlot;
        } else if (state & (kOriginal | kInserted)) {
            // Without a change log to link them, a modification belongs to the original or
            // inserted row before it.
            lastOriginal = slot;
        }
    }
    if (!anyState)
        return;

    // Keep the current rows: drop modifications (merged above) and deleted rows; a deleted
    // modification deletes the row it modifies. Row r was stored in slot r.
    std::vector<std::uint8_t> keep(store.slotCount, 1);
    for (std::uint32_t r = 0; r < stateOf.size(); ++r) {
        if (stateOf[r] & kModified)
            keep[r] = 0;
        if (stateOf[r] & kDeleted)
            keep[target[r]] = 0;
    }
    ColumnStore compact;
    compact.reset(store.fields);
    for (std::uint32_t s = 0; s < store.slotCount; ++s) {
        if (!keep[s])
            continue;
        const std::uint32_t to = compact.appendNullSlot();
        for (std::size_t i = 0; i < store.columns.size(); ++i)
            compact.columns[i].set(to, store.columns[i].get(s));
    }
    store = std::move(compact);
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

} // namespace

QByteArray writeXml(const ColumnStore& store, const std::vector<std::uint32_t>& rows,
                    const Params& params) {
    std::string out;
    out.reserve(256 + rows.size() * store.fields.size() * 16);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    out += "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>\n";
    for (const FieldDef& f : store.fields) {
        out += "<FIELD";
        appendAttribute(out, "attrname", f.name);
        appendAttribute(out, "fieldtype", fieldTypeName(f.type));
        if (f.required)
            out += " required=\"true\"";
        if (!f.subtype.isEmpty())
            appendAttribute(out, "SUBTYPE", f.subtype);
        if (f.decimals > 0)
            appendAttribute(out, "DECIMALS", QString::number(f.decimals));
        if (f.width > 0)
            appendAttribute(out, "WIDTH", QString::number(f.width));
        for (const auto& [k, v] : f.extra) {
            const QByteArray key = k.toUtf8();
            appendAttribute(out, key.constData(), v);
        }
        out += "/>\n";
    }
    out += "</FIELDS><PARAMS";
    for (const auto& [k, v] : params) {
        const QByteArray key = k.toUtf8();
        appendAttribute(out, key.constData(), v);
    }
    out += "/></METADATA><ROWDATA>\n";
    std::vector<std::string> names;
    for (const FieldDef& f : store.fields)
        names.push_back(rowAttributeName(f.name));
    std::string text;
    for (const std::uint32_t slot : rows) {
        out += "<ROW";
        for (std::size_t i = 0; i < store.columns.size(); ++i) {
            const Column& c = store.columns[i];
            if (c.isNull(slot))
                continue;
            out.push_back(' ');
            out += names[i];
            out += "=\"";
            if (c.storage == Storage::Text) {
                appendEscaped(out, c.texts[slot].data(), c.texts[slot].size());
            } else {
                text.clear();
                appendText(store.fields[i], c.get(slot), text);
                out += text;
            }
            out.push_back('"');
        }
        out += "/>\n";
    }
    out += "</ROWDATA></DATAPACKET>\n";
    return QByteArray(out.data(), qsizetype(out.size()));
}

} // namespace dpk::detail
