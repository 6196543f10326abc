#include "platform/datapacket/fielddef.h"

#include "platform/datapacket/error.h"

#include <limits>

namespace dpk {

namespace {

struct TypeName {
    FieldType type;
    const char* name;
};

constexpr TypeName kTypeNames[] = {
    {FieldType::I1, "i1"},          {FieldType::I2, "i2"},
    {FieldType::I4, "i4"},          {FieldType::I8, "i8"},
    {FieldType::UI1, "ui1"},        {FieldType::UI2, "ui2"},
    {FieldType::UI4, "ui4"},        {FieldType::R8, "r8"},
    {FieldType::Fixed, "fixed"},    {FieldType::FixedFMT, "fixedFMT"},
    {FieldType::String, "string"},  {FieldType::WideString, "string.uni"},
    {FieldType::Boolean, "boolean"}, {FieldType::Date, "date"},
    {FieldType::Time, "time"},      {FieldType::DateTime, "dateTime"},
    {FieldType::SQLDateTime, "SQLdateTime"}, {FieldType::BinHex, "bin.hex"},
};

} // namespace

Storage FieldDef::storage() const {
    switch (type) {
    case FieldType::I1:
    case FieldType::I2:
    case FieldType::I4:
    case FieldType::I8:
    case FieldType::UI1:
    case FieldType::UI2:
    case FieldType::UI4:
    case FieldType::Boolean:
        return Storage::Integer;
    case FieldType::R8:
    case FieldType::Fixed:
    case FieldType::FixedFMT:
        return Storage::Real;
    case FieldType::String:
    case FieldType::WideString:
        return Storage::Text;
    case FieldType::Date:
        return Storage::Date;
    case FieldType::Time:
        return Storage::Time;
    case FieldType::DateTime:
    case FieldType::SQLDateTime:
        return Storage::DateTime;
    case FieldType::BinHex:
        return isMemo() ? Storage::Text : Storage::Bytes;
    }
    return Storage::Text;
}

bool FieldDef::isMemo() const {
    return type == FieldType::BinHex &&
           (subtype.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0 ||
            subtype.compare(QLatin1String("WideText"), Qt::CaseInsensitive) == 0);
}

FieldType fieldTypeFromName(QStringView name) {
    for (const TypeName& t : kTypeNames)
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return t.type;
    if (name.compare(QLatin1String("nested"), Qt::CaseInsensitive) == 0)
        throw Error(QStringLiteral("i campi annidati (\"nested\") non sono gestiti"));
    throw Error(QStringLiteral("tipo di campo sconosciuto \"%1\"").arg(name));
}

QString fieldTypeName(FieldType type) {
    for (const TypeName& t : kTypeNames)
        if (t.type == type)
            return QString::fromLatin1(t.name);
    return QStringLiteral("?");
}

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
FieldDef memoField(const QString& name) { return makeField(name, FieldType::BinHex, 1, "Text"); }
FieldDef floatField(const QString& name) { return makeField(name, FieldType::R8); }
FieldDef dateField(const QString& name) { return makeField(name, FieldType::Date); }
FieldDef dateTimeField(const QString& name) { return makeField(name, FieldType::DateTime); }
FieldDef boolField(const QString& name) { return makeField(name, FieldType::Boolean); }

} // namespace dpk
