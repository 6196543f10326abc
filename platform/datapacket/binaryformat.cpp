/*
 * Turns a column store, with its field declarations and parameters, into a self-checking binary
 * packet and reads it back. Writer appends little-endian numbers and length-prefixed strings to
 * one growing buffer, and writeBinary emits the sections in the order the layout comment gives,
 * closing with a CRC-32 of everything before it. readBinary checks the length and the CRC over the
 * whole buffer first. A bounds-checked Reader then walks the same order: version, fields
 * (recursing into nested ones), parameters and rows. Every inconsistency throws Error naming the
 * source, and bytes left over after the rows are refused, so a read consumes exactly what a write
 * produced.
 */
#include "platform/datapacket/daynumber.h"
#include "platform/datapacket/error.h"
#include "platform/datapacket/packetformats.h"

#include <array>
#include <cmath>
#include <cstring>

// The binary form:
//   magic (8 bytes) · version u16 · flags u16
//   fields: field count u32, then per field: name str · type u8 · subtype str · width i32 ·
//     decimals i32 · flags u8 (1 = required) · extra count u32 · (key str · value str)… ·
//     attribute name str · PARAM element count u32 · (attribute count u32 · (key str ·
//     value str)…)… and, for a nested field only: PARAMS count u32 · (key str · value str)… ·
//     the fields of the nested table, as above
//   param count u32 · (key str · value str)…
//   rows: row count u32, then per row: null bitmap (one bit per field, 1 = null) and the value
//     of every non-null field: i64 for integers, dates, times and date-times; the IEEE bits of
//     an f64 for reals; str for text and bytes; the rows of the nested table, as above, for a
//     nested field
//   CRC-32 (u32) of every byte before it
// Numbers are little-endian; str is a u32 byte length followed by the bytes (UTF-8 for text).
// Version 1, still read, had neither attribute names, PARAM elements nor nested fields.

namespace dpk::detail {

namespace {

// The version that is written. readBinary accepts 1 up to this value, and readFields allows the
// nested field type only from version 2.
constexpr std::uint16_t kVersion = 2;

} // namespace

// The reflected CRC-32, one table lookup per byte. The 256-entry table is built once, on the first
// call, as a function-local static. The register starts at all ones and is inverted at the end, so
// an empty input gives 0xFFFFFFFF ^ 0xFFFFFFFF = 0.
std::uint32_t crc32(const unsigned char* p, std::size_t n) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i)
        c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

namespace {

// Accumulates the packet in a std::string. Numbers go out lowest byte first and strings with a u32
// byte length in front, which is the shape Reader expects.
class Writer {
public:
    void raw(const void* p, std::size_t n) { m_out.append(static_cast<const char*>(p), n); }
    // The value's bytes are copied into a 64-bit integer and emitted one at a time from its low
    // end, so integers and the IEEE bits of a double go through the same path.
    template <typename T> void num(T v) {
        unsigned char b[sizeof(T)];
        std::uint64_t u = 0;
        std::memcpy(&u, &v, sizeof(T));
        for (std::size_t i = 0; i < sizeof(T); ++i)
            b[i] = static_cast<unsigned char>(u >> (8 * i));
        raw(b, sizeof(T));
    }
    void str(const std::string& s) {
        num<std::uint32_t>(std::uint32_t(s.size()));
        raw(s.data(), s.size());
    }
    // QString::toStdString yields UTF-8, which Reader::text checks for on the way back.
    void str(const QString& s) { str(s.toStdString()); }
    std::string& bytes() { return m_out; }

private:
    std::string m_out;
};

// A cursor over [m_p, m_end). Every read calls need first, so a truncated packet raises corrupt
// instead of reading past the end. m_source is held by reference and must outlive the Reader.
class Reader {
public:
    Reader(const unsigned char* p, std::size_t n, const QString& source) : m_p(p), m_end(p + n), m_source(source) {}

    // Marked [[noreturn]] so that callers can use it where a value is expected. The detail is
    // wrapped in the "file danneggiato" message together with the source name.
    [[noreturn]] void corrupt(const QString& what) const {
        throw Error(QStringLiteral("%1: file danneggiato (%2)").arg(m_source, what));
    }
    std::size_t remaining() const { return std::size_t(m_end - m_p); }
    void need(std::size_t n, const char* what) const {
        if (remaining() < n)
            corrupt(QStringLiteral("%1 oltre la fine del file").arg(QString::fromLatin1(what)));
    }
    template <typename T> T num(const char* what) {
        need(sizeof(T), what);
        std::uint64_t u = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            u |= std::uint64_t(m_p[i]) << (8 * i);
        m_p += sizeof(T);
        T v;
        std::memcpy(&v, &u, sizeof(T));
        return v;
    }
    // The length is checked against the bytes remaining before the string is built, so a huge
    // length prefix raises corrupt rather than causing a huge allocation.
    std::string str(const char* what) {
        const std::uint32_t n = num<std::uint32_t>(what);
        need(n, what);
        std::string s(reinterpret_cast<const char*>(m_p), n);
        m_p += n;
        return s;
    }
    // Used for names, keys and pair values. It refuses invalid UTF-8 and embedded NUL bytes, and
    // the bytes of row values do not pass through here.
    QString text(const char* what) {
        const std::string s = str(what);
        if (!isValidUtf8(s.data(), s.size()) || s.find('\0') != std::string::npos)
            corrupt(QStringLiteral("%1 non è testo UTF-8").arg(QString::fromLatin1(what)));
        return QString::fromStdString(s);
    }
    // Returns a pointer into the caller's buffer without copying it. The pointer stays valid only
    // as long as that buffer lives.
    const unsigned char* take(std::size_t n, const char* what) {
        need(n, what);
        const unsigned char* p = m_p;
        m_p += n;
        return p;
    }

private:
    const unsigned char* m_p;
    const unsigned char* m_end;
    const QString& m_source;
};

} // namespace

// True only when the data is at least as long as the magic and starts with it.
bool looksBinary(const QByteArray& data) {
    return data.size() >= qsizetype(sizeof kBinaryMagic) &&
           std::memcmp(data.constData(), kBinaryMagic, sizeof kBinaryMagic) == 0;
}

namespace {

void writePairs(Writer& w, const Attributes& pairs) {
    w.num<std::uint32_t>(std::uint32_t(pairs.size()));
    for (const auto& [k, v] : pairs) {
        w.str(k);
        w.str(v);
    }
}

// The order of the writes must match readFields for version 2. A nested field's own parameters
// come before its child declarations, which recurse with this same layout.
void writeFields(Writer& w, const std::vector<FieldDef>& fields) {
    w.num<std::uint32_t>(std::uint32_t(fields.size()));
    for (const FieldDef& f : fields) {
        w.str(f.name);
        w.num<std::uint8_t>(std::uint8_t(f.type));
        w.str(f.subtype);
        w.num<std::int32_t>(f.width);
        w.num<std::int32_t>(f.decimals);
        w.num<std::uint8_t>(f.required ? 1 : 0);
        writePairs(w, f.extra);
        w.str(f.attrName);
        w.num<std::uint32_t>(std::uint32_t(f.paramElements.size()));
        for (const Attributes& p : f.paramElements)
            writePairs(w, p);
        if (f.type == FieldType::Nested) {
            writePairs(w, f.childParams);
            writeFields(w, f.children);
        }
    }
}

// Writes the slots in the order of `rows`, so slots not listed are left out. The null bitmap takes
// ceil(fields/8) bytes: with 10 fields it is 2 bytes, and field 9 is bit 1 of byte 1. Only
// non-null values follow the bitmap, in column order. A nested value writes its child table's rows
// recursively, without field declarations, because the reader takes those from the parent's
// children.
void writeRows(Writer& w, const ColumnStore& store, const std::vector<std::uint32_t>& rows) {
    w.num<std::uint32_t>(std::uint32_t(rows.size()));
    const std::size_t bitmapBytes = (store.fields.size() + 7) / 8;
    std::vector<unsigned char> bitmap(bitmapBytes);
    for (const std::uint32_t slot : rows) {
        std::fill(bitmap.begin(), bitmap.end(), 0);
        for (std::size_t i = 0; i < store.columns.size(); ++i)
            if (store.columns[i].isNull(slot))
                bitmap[i / 8] |= static_cast<unsigned char>(1u << (i % 8));
        w.raw(bitmap.data(), bitmap.size());
        for (const Column& c : store.columns) {
            if (c.isNull(slot))
                continue;
            if (c.usesInts())
                w.num<std::int64_t>(c.ints[slot]);
            else if (c.storage == Storage::Real)
                w.num<double>(c.reals[slot]);
            else if (c.storage == Storage::Nested)
                writeRows(w, TableAccess::store(*c.tables[slot]), TableAccess::rows(*c.tables[slot]));
            else
                w.str(c.texts[slot]);
        }
    }
}

} // namespace

// The flags word is always written as 0. The CRC covers the magic and every later byte, and it is
// appended last.
QByteArray writeBinary(const ColumnStore& store, const std::vector<std::uint32_t>& rows, const Params& params) {
    Writer w;
    w.raw(kBinaryMagic, sizeof kBinaryMagic);
    w.num<std::uint16_t>(kVersion);
    w.num<std::uint16_t>(0);
    writeFields(w, store.fields);
    writePairs(w, params);
    writeRows(w, store, rows);
    std::string& out = w.bytes();
    const std::uint32_t crc = crc32(reinterpret_cast<const unsigned char*>(out.data()), out.size());
    w.num<std::uint32_t>(crc);
    return QByteArray(out.data(), qsizetype(out.size()));
}

namespace {

// Every pair takes at least two u32 lengths, which is 8 bytes, so a count above remaining/8 cannot
// be real and is refused before the loop. Keys must satisfy `valid`, while values only need to be
// UTF-8 text. Duplicate keys are appended as they come.
Attributes readPairs(Reader& r, const char* what, bool (*valid)(const QString&), const char* invalid) {
    const auto count = r.num<std::uint32_t>(what);
    if (count > r.remaining() / 8)
        r.corrupt(QStringLiteral("numero di %1 impossibile").arg(QString::fromLatin1(what)));
    Attributes out;
    for (std::uint32_t k = 0; k < count; ++k) {
        QString key = r.text(what);
        if (!valid(key))
            r.corrupt(QStringLiteral("%1 \"%2\" non valido").arg(QString::fromLatin1(invalid), key));
        out.append({key, r.text(what)});
    }
    return out;
}

// An adapter with the exact signature that readPairs' function pointer needs.
bool anyXmlName(const QString& name) { return isXmlName(name); }
// Version 1 allowed "fieldname" (in any case) beside the usual extra attributes.
bool isVersion1FieldAttribute(const QString& name) {
    return isExtraFieldAttribute(name) || name.compare(QLatin1String("fieldname"), Qt::CaseInsensitive) == 0;
}

std::vector<FieldDef> readFields(Reader& r, std::uint16_t version, int depth) {
    const auto fieldCount = r.num<std::uint32_t>("numero dei campi");
    if (fieldCount == 0)
        r.corrupt(depth == 0 ? QStringLiteral("nessun campo dichiarato")
                             : QStringLiteral("campo annidato senza campi"));
    // Every field takes at least 22 bytes, so a count larger than that is corrupt.
    if (fieldCount > r.remaining() / 22)
        r.corrupt(QStringLiteral("numero dei campi %1 impossibile").arg(fieldCount));
    // The type byte is compared as an ordinal. Codes above BinHex are refused in version 1 files,
    // and codes above Nested in version 2 files.
    const auto lastType = std::uint8_t(version >= 2 ? FieldType::Nested : FieldType::BinHex);
    std::vector<FieldDef> defs;
    for (std::uint32_t i = 0; i < fieldCount; ++i) {
        FieldDef f;
        f.name = r.text("nome del campo");
        const auto type = r.num<std::uint8_t>("tipo del campo");
        if (type > lastType)
            r.corrupt(QStringLiteral("tipo %1 del campo \"%2\" sconosciuto").arg(type).arg(f.name));
        f.type = FieldType(type);
        f.subtype = r.text("sottotipo del campo");
        f.width = r.num<std::int32_t>("dimensione del campo");
        f.decimals = r.num<std::int32_t>("decimali del campo");
        // Only bit 0 of the flags byte means anything (required), and the other bits are ignored.
        f.required = r.num<std::uint8_t>("opzioni del campo") & 1;
        if (version >= 2) {
            f.extra = readPairs(r, "attributi del campo", isExtraFieldAttribute, "attributo del campo");
            f.attrName = r.text("nome di attributo del campo");
            FieldDef plain;
            plain.name = f.name;
            if (!f.attrName.isEmpty() && rowAttributeName(plain) == f.attrName)
                f.attrName.clear(); // the name rows carry anyway, as the XML reader has it
            // Each PARAM element holds at least its own u32 count, which gives the bound of
            // remaining/4.
            const auto paramCount = r.num<std::uint32_t>("elementi PARAM del campo");
            if (paramCount > r.remaining() / 4)
                r.corrupt(QStringLiteral("numero di elementi PARAM impossibile"));
            for (std::uint32_t k = 0; k < paramCount; ++k)
                f.paramElements.append(readPairs(r, "attributi di PARAM", anyXmlName, "attributo di PARAM"));
            if (f.type == FieldType::Nested) {
                // The depth is checked before recursing, so a packet with deeper nesting fails
                // here instead of driving the recursion further.
                if (depth >= kMaxNesting)
                    r.corrupt(QStringLiteral("troppi livelli di campi annidati"));
                f.childParams = readPairs(r, "parametri annidati", isExtraParam, "parametro");
                f.children = readFields(r, version, depth + 1);
            }
        } else {
            // Version 1 kept "fieldname" as an attribute it did not interpret; it is the name.
            f.extra = readPairs(r, "attributi del campo", isVersion1FieldAttribute, "attributo del campo");
            // Only the first "fieldname" attribute is consumed. When its value is non-empty, it
            // becomes the field name and the declared name becomes the attribute name. For
            // example, a field declared as "COD_1" with fieldname "Codice" becomes "Codice" with
            // attribute "COD_1", unless rowAttributeName would give "COD_1" anyway or "COD_1" is
            // not a valid XML name.
            for (qsizetype k = 0; k < f.extra.size(); ++k) {
                if (f.extra[k].first.compare(QLatin1String("fieldname"), Qt::CaseInsensitive) != 0)
                    continue;
                const QString realName = f.extra.takeAt(k).second;
                if (!realName.isEmpty()) {
                    f.attrName = f.name;
                    f.name = realName;
                    FieldDef plain;
                    plain.name = realName;
                    if (rowAttributeName(plain) == f.attrName || !isXmlName(f.attrName))
                        f.attrName.clear();
                }
                break;
            }
        }
        // Names are compared without regard to case, against every earlier field at this level.
        if (f.name.isEmpty() || f.width < 0 || f.decimals < 0)
            r.corrupt(QStringLiteral("dichiarazione del campo %1 non valida").arg(i + 1));
        for (const FieldDef& other : defs)
            if (other.name.compare(f.name, Qt::CaseInsensitive) == 0)
                r.corrupt(QStringLiteral("campo \"%1\" dichiarato due volte").arg(f.name));
        defs.push_back(std::move(f));
    }
    return defs;
}

// The row count is bounded by the bitmap size, because every row carries at least its bitmap.
// bitmapBytes is at least 1, since readFields refuses zero fields. Each row starts as an all-null
// slot, and a slot is cleared of null only for the fields its bitmap marks present.
ColumnStore readRows(Reader& r, const std::vector<FieldDef>& fields) {
    ColumnStore store;
    store.reset(fields);
    const auto rowCount = r.num<std::uint32_t>("numero delle righe");
    const std::size_t bitmapBytes = (store.fields.size() + 7) / 8;
    if (rowCount > r.remaining() / bitmapBytes)
        r.corrupt(QStringLiteral("numero delle righe %1 impossibile").arg(rowCount));
    for (Column& c : store.columns)
        c.reserve(rowCount);
    for (std::uint32_t row = 0; row < rowCount; ++row) {
        const unsigned char* bitmap = r.take(bitmapBytes, "riga");
        const std::uint32_t slot = store.appendNullSlot();
        for (std::size_t i = 0; i < store.columns.size(); ++i) {
            if (bitmap[i / 8] & (1u << (i % 8)))
                continue;
            Column& c = store.columns[i];
            const FieldDef& f = store.fields[i];
            // Integer-backed values are checked against their kind: integers against their type's
            // range, times within [0, 86,400,000) ms, dates against isValidDayNumber, and
            // date-times from the start of the first valid day up to, but not including, the day
            // after the last valid day.
            if (c.usesInts()) {
                const auto v = r.num<std::int64_t>("valore");
                bool ok = true;
                if (c.storage == Storage::Integer) {
                    const IntRange range = integerRange(f.type);
                    ok = v >= range.min && v <= range.max;
                } else if (c.storage == Storage::Time) {
                    ok = v >= 0 && v < 86'400'000;
                } else if (c.storage == Storage::Date) {
                    ok = isValidDayNumber(v);
                } else {
                    ok = v >= kFirstDayNumber * kMsPerDay && v < (kLastDayNumber + 1) * kMsPerDay;
                }
                if (!ok)
                    r.corrupt(QStringLiteral("riga %1: valore fuori intervallo nel campo %2").arg(row + 1).arg(f.name));
                c.ints[slot] = v;
            } else if (c.storage == Storage::Real) {
                // NaN and infinities are refused, so every stored real is finite.
                c.reals[slot] = r.num<double>("valore");
                if (!std::isfinite(c.reals[slot]))
                    r.corrupt(QStringLiteral("riga %1: il campo %2 non contiene un numero").arg(row + 1).arg(f.name));
            } else if (c.storage == Storage::Nested) {
                c.set(slot, Value::table(TableAccess::make(readRows(r, f.children), f.childParams)));
                continue; // set() keeps a table without rows as a null value
            } else {
                // Non-text storage takes the raw bytes. Only Text storage must be UTF-8 without
                // NUL bytes.
                c.texts[slot] = r.str("valore");
                if (c.storage == Storage::Text && (!isValidUtf8(c.texts[slot].data(), c.texts[slot].size()) ||
                                                   c.texts[slot].find('\0') != std::string::npos))
                    r.corrupt(QStringLiteral("riga %1: il campo %2 non contiene testo UTF-8").arg(row + 1).arg(f.name));
            }
            c.nulls[slot] = 0;
        }
    }
    return store;
}

} // namespace

// The smallest accepted packet is the magic, 4 bytes of version and flags, and a 4-byte CRC. The
// stored CRC is read little-endian from the last 4 bytes and compared before anything is parsed.
// The Reader then covers only the bytes between the magic and the CRC.
void readBinary(const QByteArray& data, const QString& source, ColumnStore& store, Params& params) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    const std::size_t size = std::size_t(data.size());
    if (size < sizeof kBinaryMagic + 4 + 4)
        throw Error(QStringLiteral("%1: file danneggiato (troppo corto)").arg(source));
    std::uint32_t stored = 0;
    for (int i = 0; i < 4; ++i)
        stored |= std::uint32_t(bytes[size - 4 + std::size_t(i)]) << (8 * i);
    if (crc32(bytes, size - 4) != stored)
        throw Error(QStringLiteral("%1: file danneggiato (somma di controllo errata)").arg(source));

    Reader r(bytes + sizeof kBinaryMagic, size - sizeof kBinaryMagic - 4, source);
    // A version of 0, or one above kVersion, gets its own message rather than the "danneggiato"
    // one. The flags word is read and ignored.
    const auto version = r.num<std::uint16_t>("versione");
    if (version < 1 || version > kVersion)
        throw Error(QStringLiteral("%1: versione %2 del formato binario non gestita").arg(source).arg(version));
    (void)r.num<std::uint16_t>("opzioni");

    std::vector<FieldDef> defs = readFields(r, version, 0);
    // Shape errors are re-raised through corrupt, so they carry the source name and the "file
    // danneggiato" message.
    try {
        checkFieldShapes(defs, kMaxNesting);
    } catch (const Error& e) {
        r.corrupt(e.message());
    }
    // `params` is assigned before the rows are read, so a failure in the rows leaves `params`
    // changed but `store` untouched.
    params = readPairs(r, "parametri", isExtraParam, "parametro");
    store = readRows(r, defs);
    // Leftover bytes before the CRC mean the packet does not match its own counts.
    if (r.remaining() != 0)
        r.corrupt(QStringLiteral("dati in eccesso dopo l'ultima riga"));
}

} // namespace dpk::detail
