/*
 * Field declarations of a data packet: the mapping between field types and their XML spellings,
 * how a value of each type is stored, integer ranges, helpers for building declarations in code,
 * and the check that a list of fields can be written and read back. A field's storage comes from
 * its type, and from its subtype for bin.hex. The check walks the field tree recursively. It
 * compares the names under which fields are written, and those names come from rowAttributeName,
 * which escapes characters that may not stand in an XML name.
 */
#include "platform/datapacket/fielddef.h"

#include "platform/datapacket/error.h"
#include "platform/datapacket/packetformats.h"

#include <limits>

namespace dpk {

namespace {

struct TypeName {
    FieldType type;
    const char* name;
};

// Each FieldType appears exactly once here, and both lookups below scan this table linearly. That
// is why fieldTypeName can only return "?" for a value outside the enumeration.
constexpr TypeName kTypeNames[] = {
    {FieldType::I1, "i1"},
    {FieldType::I2, "i2"},
    {FieldType::I4, "i4"},
    {FieldType::I8, "i8"},
    {FieldType::UI1, "ui1"},
    {FieldType::UI2, "ui2"},
    {FieldType::UI4, "ui4"},
    {FieldType::R8, "r8"},
    {FieldType::Fixed, "fixed"},
    {FieldType::FixedFMT, "fixedFMT"},
    {FieldType::String, "string"},
    {FieldType::WideString, "string.uni"},
    {FieldType::Boolean, "boolean"},
    {FieldType::Date, "date"},
    {FieldType::Time, "time"},
    {FieldType::DateTime, "dateTime"},
    {FieldType::SQLDateTime, "SQLdateTime"},
    {FieldType::BinHex, "bin.hex"},
    {FieldType::Nested, "nested"},
};

} // namespace

// Integer covers the booleans as well, so callers that want true integers use isInteger, which
// leaves Boolean out.
Storage FieldDef::storage() const {
    switch (type) {
    case FieldType::I1:
    case FieldType::I2:
    case FieldType::I4:
    case FieldType::I8:
    case FieldType::UI1:
    case FieldType::UI2:
    case FieldType::UI4:
    case FieldType::Boolean: return Storage::Integer;
    case FieldType::R8:
    case FieldType::Fixed:
    case FieldType::FixedFMT: return Storage::Real;
    case FieldType::String:
    case FieldType::WideString: return Storage::Text;
    case FieldType::Date: return Storage::Date;
    case FieldType::Time: return Storage::Time;
    case FieldType::DateTime:
    case FieldType::SQLDateTime: return Storage::DateTime;
    // Only a text subtype turns bin.hex into a text value. Every other subtype, including an empty
    // one, leaves it as raw bytes.
    case FieldType::BinHex: return isMemo() ? Storage::Text : Storage::Bytes;
    case FieldType::Nested: return Storage::Nested;
    }
    // Reached only for a value outside the enumerators, since every case above returns.
    return Storage::Text;
}

bool FieldDef::isMemo() const {
    return type == FieldType::BinHex && (subtype.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0 ||
                                         subtype.compare(QLatin1String("WideText"), Qt::CaseInsensitive) == 0);
}

// Matching ignores case, so "I4" and "Bin.Hex" are both accepted. fieldTypeName gives back the
// table's spelling, so reading a type and writing it again normalises its case.
FieldType fieldTypeFromName(QStringView name) {
    for (const TypeName& t : kTypeNames)
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return t.type;
    throw Error(QStringLiteral("tipo di campo sconosciuto \"%1\"").arg(name));
}

QString fieldTypeName(FieldType type) {
    for (const TypeName& t : kTypeNames)
        if (t.type == type)
            return QString::fromLatin1(t.name);
    return QStringLiteral("?");
}

// I8 and every non-integer type fall to the default and get the full int64 range. UI4's maximum,
// 4294967295, fits in the int64 of IntRange.
IntRange integerRange(FieldType type) {
    switch (type) {
    case FieldType::I1: return {-128, 127};
    case FieldType::I2: return {-32768, 32767};
    case FieldType::I4: return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    case FieldType::UI1: return {0, 255};
    case FieldType::UI2: return {0, 65535};
    case FieldType::UI4: return {0, std::numeric_limits<std::uint32_t>::max()};
    case FieldType::Boolean: return {0, 1};
    default: return {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
    }
}

namespace {

// A null subtype leaves the subtype empty, which is the usual case for plain fields.
FieldDef makeField(const QString& name, FieldType type, int width = 0, const char* subtype = nullptr) {
    FieldDef f;
    f.name = name;
    f.type = type;
    f.width = width;
    if (subtype)
        f.subtype = QString::fromLatin1(subtype);
    return f;
}

} // namespace

FieldDef intField(const QString& name, FieldType type) { return makeField(name, type); }
FieldDef stringField(const QString& name, int width) { return makeField(name, FieldType::String, width); }
// Width 1 and subtype "Text" make isMemo true, so storage() reports Text rather than Bytes.
FieldDef memoField(const QString& name) { return makeField(name, FieldType::BinHex, 1, "Text"); }
FieldDef floatField(const QString& name) { return makeField(name, FieldType::R8); }
FieldDef dateField(const QString& name) { return makeField(name, FieldType::Date); }
FieldDef dateTimeField(const QString& name) { return makeField(name, FieldType::DateTime); }
FieldDef boolField(const QString& name) { return makeField(name, FieldType::Boolean); }
// Any subtype may be passed here. Passing "Text" or "WideText" makes the field a memo instead of a
// binary blob.
FieldDef blobField(const QString& name, const QString& subtype) {
    FieldDef f = makeField(name, FieldType::BinHex);
    f.subtype = subtype;
    return f;
}
FieldDef nestedField(const QString& name, std::vector<FieldDef> children) {
    FieldDef f = makeField(name, FieldType::Nested);
    f.children = std::move(children);
    return f;
}

namespace {

// NameStartChar and NameChar of XML 1.0, fifth edition, without the colon (which
// namespace-aware readers take for a prefix).
bool xmlNameStart(char32_t c) {
    return (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool xmlNameChar(char32_t c) {
    return xmlNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

} // namespace

// Works on code points through toUcs4, so a character outside the BMP counts as one character
// rather than two surrogates. Only the first code point is held to the stricter start rule.
bool isXmlName(QStringView name) {
    if (name.isEmpty())
        return false;
    bool first = true;
    for (const char32_t c : name.toUcs4()) {
        if (!(first ? xmlNameStart(c) : xmlNameChar(c)))
            return false;
        first = false;
    }
    return true;
}

// Traced example: the field name "1A" gives "_x0031_A". The '1' fails the start rule and becomes
// the escape, while 'A' is kept. Code points above 0xFFFF are padded to 8 hex digits instead of 4.
// An empty name gives an empty string. A name that already contains "_x0020_" passes through
// unchanged, so it can collide with one that has a blank there.
QString rowAttributeName(const FieldDef& f) {
    if (!f.attrName.isEmpty())
        return f.attrName;
    QString out;
    bool first = true;
    for (const char32_t c : f.name.toUcs4()) {
        if (first ? xmlNameStart(c) : xmlNameChar(c))
            out += QString::fromUcs4(&c, 1);
        else
            out += QStringLiteral("_x%1_").arg(
                QString::number(std::uint32_t(c), 16).toUpper().rightJustified(c > 0xFFFF ? 8 : 4, QLatin1Char('0')));
        first = false;
    }
    return out;
}

} // namespace dpk

namespace dpk {

namespace {

// Validates one level of fields, then recurses into each nested field's children. `where` builds
// up a "campo X: campo Y: " prefix, so a message points to the nested path.
void checkShapes(const std::vector<FieldDef>& fields, const QString& where, int depthLeft) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldDef& f = fields[i];
        if (!f.attrName.isEmpty() && !isXmlName(f.attrName))
            throw Error(QStringLiteral("%1il campo %2 ha un nome di attributo non valido (\"%3\")")
                            .arg(where, f.name, f.attrName));
        for (const auto& [key, value] : f.extra)
            if (!detail::isExtraFieldAttribute(key))
                throw Error(
                    QStringLiteral("%1il campo %2 ha un attributo non valido (\"%3\")").arg(where, f.name, key));
        for (const Attributes& element : f.paramElements)
            for (const auto& [key, value] : element)
                if (!isXmlName(key))
                    throw Error(
                        QStringLiteral("%1il campo %2 ha un elemento PARAM con un attributo non valido (\"%3\")")
                            .arg(where, f.name, key));
        // Two fields clash when their written names are exactly equal, compared case-sensitively.
        // For example "A B" and "A_x0020_B" are both written as "A_x0020_B" and are rejected here.
        // Names are recomputed for every earlier field, so the cost is quadratic in the number of
        // fields.
        const QString attr = rowAttributeName(f);
        for (std::size_t j = 0; j < i; ++j)
            if (rowAttributeName(fields[j]) == attr)
                throw Error(QStringLiteral("%1i campi %2 e %3 sono scritti con lo stesso nome di attributo \"%4\"")
                                .arg(where, fields[j].name, f.name, attr));
        if (f.type != FieldType::Nested)
            continue;
        const QString inner = QStringLiteral("%1campo %2: ").arg(where, f.name);
        // A nested field is allowed only while depthLeft is at least 2. With depthLeft 2 at the
        // top, a nested field passes, and its children are checked with 1, so any nested field
        // among them is rejected.
        if (depthLeft <= 1)
            throw Error(QStringLiteral("%1troppi livelli di campi annidati").arg(inner));
        for (const auto& [key, value] : f.childParams)
            if (!detail::isExtraParam(key))
                throw Error(QStringLiteral("%1parametro non valido (\"%2\")").arg(inner, key));
        // Names of nested children are compared ignoring case. Top-level names are checked only
        // through their written attribute names above.
        if (f.children.empty())
            throw Error(QStringLiteral("%1il campo annidato non dichiara alcun campo").arg(inner));
        for (std::size_t k = 0; k < f.children.size(); ++k) {
            if (f.children[k].name.isEmpty())
                throw Error(QStringLiteral("%1campo senza nome in posizione %2").arg(inner).arg(k + 1));
            for (std::size_t m = 0; m < k; ++m)
                if (f.children[m].name.compare(f.children[k].name, Qt::CaseInsensitive) == 0)
                    throw Error(QStringLiteral("%1il campo %2 è dichiarato due volte").arg(inner, f.children[k].name));
        }
        checkShapes(f.children, inner, depthLeft - 1);
    }
}

} // namespace

// The +1 makes maxDepth count levels of nesting. maxDepth 0 gives 1 and rejects every nested
// field. The default 16 allows sixteen levels below the top list.
void checkFieldShapes(const std::vector<FieldDef>& fields, int maxDepth) {
    checkShapes(fields, QString(), maxDepth + 1);
}

} // namespace dpk
