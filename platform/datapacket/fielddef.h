#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <vector>

namespace dpk {

// The field types of a data packet, named after their XML spelling.
enum class FieldType : std::uint8_t {
    I1,          // "i1"
    I2,          // "i2"
    I4,          // "i4"
    I8,          // "i8"
    UI1,         // "ui1"
    UI2,         // "ui2"
    UI4,         // "ui4"
    R8,          // "r8" (SUBTYPE "Money" for currency)
    Fixed,       // "fixed"
    FixedFMT,    // "fixedFMT"
    String,      // "string"
    WideString,  // "string.uni"
    Boolean,     // "boolean"
    Date,        // "date"
    Time,        // "time"
    DateTime,    // "dateTime"
    SQLDateTime, // "SQLdateTime"
    BinHex,      // "bin.hex": text when SUBTYPE is "Text" or "WideText", bytes otherwise
    Nested,      // "nested": every value is a table of the field's own fields
};

// How a value of a field is held in memory.
enum class Storage : std::uint8_t {
    Integer,  // integers and booleans
    Real,     // r8, fixed
    Text,     // strings and text memos, UTF-8
    Bytes,    // binary blobs
    Date,     // days since 1899-12-30
    Time,     // milliseconds since midnight
    DateTime, // milliseconds since 1899-12-30 00:00
    Nested    // a table
};

// Attributes of an element in the order they were read: name, value.
using Attributes = QList<QPair<QString, QString>>;

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int width = 0;    // characters for strings, digits for fixed; 0 = not declared
    int decimals = 0; // fixed only
    QString subtype;  // "Text", "WideText", "Binary", "Graphics", "Money", …
    bool required = false;
    // The attribute name the rows of the XML form carry the field under, when the writer of
    // the file chose one of its own ("attrname" beside a "fieldname" with blanks); empty when
    // it is the field name itself, or that name with what XML forbids written as _xHHHH_.
    QString attrName;
    // Attributes of the declaration that this layer does not interpret; written back as read.
    Attributes extra;
    // The <PARAM …/> elements inside the declaration, each with its attributes; kept as read.
    QList<Attributes> paramElements;
    // Nested fields only: the fields of the nested table and the attributes of its PARAMS.
    std::vector<FieldDef> children;
    Attributes childParams;

    Storage storage() const;
    bool isText() const { return storage() == Storage::Text; }
    bool isInteger() const { return storage() == Storage::Integer && type != FieldType::Boolean; }
    bool isMemo() const;

    friend bool operator==(const FieldDef&, const FieldDef&) = default;
};

// "i4", "string", "bin.hex", … ; throws dpk::Error for an unknown name.
FieldType fieldTypeFromName(QStringView name);
QString fieldTypeName(FieldType type);

// The range a value of an integer type must lie in.
struct IntRange {
    std::int64_t min;
    std::int64_t max;
};
IntRange integerRange(FieldType type);

// Convenience for declaring fields in code.
FieldDef intField(const QString& name, FieldType type = FieldType::I4);
FieldDef stringField(const QString& name, int width);
FieldDef memoField(const QString& name);
FieldDef floatField(const QString& name);
FieldDef dateField(const QString& name);
FieldDef dateTimeField(const QString& name);
FieldDef boolField(const QString& name);
FieldDef blobField(const QString& name, const QString& subtype = QStringLiteral("Binary"));
FieldDef nestedField(const QString& name, std::vector<FieldDef> children);

// The name rows carry a field under in the XML form: `attrName` when set, else the name with
// every character that may not stand in an XML name written as _xHHHH_ ("Nome Alunno" →
// "Nome_x0020_Alunno").
QString rowAttributeName(const FieldDef& f);
// Whether `name` is a name of XML 1.0 (fifth edition), colons aside.
bool isXmlName(QStringView name);

// Throws dpk::Error (naming no file) when a list of fields, with the fields of its nested
// fields, cannot be written and read back: an attribute name of its own that is no XML name,
// two fields carried under one attribute name, a nested field without fields, duplicated
// names among nested fields, or nesting deeper than `maxDepth` levels.
void checkFieldShapes(const std::vector<FieldDef>& fields, int maxDepth = 16);

} // namespace dpk
