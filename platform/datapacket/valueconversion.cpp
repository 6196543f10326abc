/*
 * Bridges a field's stored values and Qt's types. toVariant and the valueAs functions read a Value
 * as the caller asks, while toStoredValue turns a QVariant, often user text, into the exact
 * storage of the field, throwing Error with a message that names the source, the value and the
 * expected kind. Both directions choose by the field's storage, fall back on the text routines of
 * textvalue for stored forms and on the day-number helpers for dates and times. A null value reads
 * as the empty or zero value of each type and is never an error.
 */
#include "platform/datapacket/valueconversion.h"

#include "platform/datapacket/daynumber.h"
#include "platform/datapacket/error.h"
#include "platform/datapacket/storage.h"
#include "platform/datapacket/textvalue.h"

#include <cmath>

namespace dpk::detail {

namespace {

// Number of code points in UTF-8 text, and the text cut to at most `width` of them.
void truncateUtf8(std::string& s, int width) {
    // Counts only bytes that start a code point, those not of the form 10xxxxxx; at the start byte
    // after the width-th one the string is cut, so width 2 on "àbc", where "à" is two bytes, cuts
    // at byte 3 and keeps "àb". Shorter text is untouched.
    int count = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (count == width) {
                s.resize(i);
                return;
            }
            ++count;
        }
    }
}

QString describe(const QVariant& v) {
    // Byte arrays are shown as hex in messages, since their bytes need not be text.
    return v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex()) : v.toString();
}

} // namespace

QVariant toVariant(const FieldDef& f, const Value& v) {
    if (v.isNull())
        return {};
    switch (f.storage()) {
    case Storage::Integer:
        // A Boolean field reads as bool, every other Integer-storage type as qlonglong.
        return f.type == FieldType::Boolean ? QVariant(v.toInteger() != 0) : QVariant(qlonglong(v.toInteger()));
    case Storage::Real: return v.toReal();
    case Storage::Text: return QString::fromStdString(v.toText());
    case Storage::Bytes: return QByteArray::fromStdString(v.toText());
    case Storage::Date: return dayNumberToDate(v.toInteger());
    case Storage::Time: return msToTime(v.toInteger());
    case Storage::DateTime: return msToDateTime(v.toInteger());
    case Storage::Nested: return qlonglong(nestedRowCount(v.toTable()));
    }
    return {};
}

Value toStoredValue(const FieldDef& f, const QVariant& v, const QString& source) {
    // Invalid and null variants become a null value before any type check, so every field accepts
    // null.
    if (!v.isValid() || v.isNull())
        return {};
    auto bad = [&]() -> Error {
        return Error(QStringLiteral("%1: il valore \"%2\" non è valido per il campo %3: atteso %4")
                         .arg(source, describe(v), f.name, QString::fromUtf8(expectedKind(f))));
    };
    const int type = v.typeId();
    const bool isText = type == QMetaType::QString || type == QMetaType::QByteArray;
    // A date of years 1 to 9999 (what the files can hold), as the field stores it.
    auto dateValue = [&](std::int64_t days, std::int64_t ms = 0) -> Value {
        if (!isValidDayNumber(days))
            throw bad();
        return Value::integer(f.storage() == Storage::Date ? days : days * kMsPerDay + ms);
    };
    switch (f.storage()) {
    case Storage::Text: {
        // Neither file form can carry a NUL character in text.
        std::string s = v.toString().remove(QChar(u'\0')).toStdString();
        // Only String and WideString are cut; other Text-storage types keep their whole text
        // whatever their width.
        if (f.width > 0 && (f.type == FieldType::String || f.type == FieldType::WideString))
            truncateUtf8(s, f.width);
        return Value::text(std::move(s));
    }
    case Storage::Bytes: return Value::text(v.toByteArray().toStdString());
    case Storage::Nested: throw bad(); // nested rows are set as a table (Field::setTable)
    case Storage::Real: {
        if (isText) {
            // A comma counts as the decimal point, so "3,5" stores 3.5; "1.234,5" becomes
            // "1.234.5", which parseReal refuses.
            const std::string s = v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toStdString();
            if (auto r = parseReal(s.data(), s.size()))
                return Value::real(*r);
            throw bad();
        }
        bool ok = false;
        const double r = v.toDouble(&ok);
        if (!ok || !std::isfinite(r))
            throw bad();
        return Value::real(r);
    }
    case Storage::Integer: {
        std::int64_t i = 0;
        if (isText) {
            const std::string s = v.toString().trimmed().toStdString();
            // Text follows the stored forms, so a Boolean field takes "TRUE", "false", "0" or "1"
            // but not "yes".
            auto parsed = parseStoredInteger(f, s.data(), s.size());
            if (!parsed)
                throw bad();
            return Value::integer(*parsed);
        }
        if (type == QMetaType::Bool) {
            i = v.toBool() ? 1 : 0;
        } else if (type == QMetaType::Double || type == QMetaType::Float) {
            const double r = v.toDouble();
            // Only whole doubles pass; 9e18 is below the int64 limit of about 9.22e18, so the cast
            // cannot overflow: 3.0 stores 3, 3.5 throws.
            if (r != std::floor(r) || std::fabs(r) > 9.0e18)
                throw bad();
            i = std::int64_t(r);
        } else {
            bool ok = false;
            i = v.toLongLong(&ok);
            if (!ok)
                throw bad();
        }
        // The field type's range is checked for every non-text path; text was checked inside
        // parseStoredInteger.
        const IntRange range = integerRange(f.type);
        if (i < range.min || i > range.max)
            throw bad();
        return Value::integer(i);
    }
    case Storage::Date:
        // A QDateTime given to a Date field loses its time; a QDate given to a DateTime field
        // becomes midnight.
        if (type == QMetaType::QDate && v.toDate().isValid())
            return dateValue(dateToDayNumber(v.toDate()));
        if (type == QMetaType::QDateTime && v.toDateTime().isValid())
            return dateValue(dateToDayNumber(v.toDateTime().date()));
        // Other variant types go on to the text and number handling after the switch.
        break;
    case Storage::Time:
        if (type == QMetaType::QTime && v.toTime().isValid())
            return Value::integer(timeToMs(v.toTime()));
        if (type == QMetaType::QDateTime && v.toDateTime().isValid())
            return Value::integer(timeToMs(v.toDateTime().time()));
        break;
    case Storage::DateTime:
        if (type == QMetaType::QDateTime && v.toDateTime().isValid())
            return dateValue(dateToDayNumber(v.toDateTime().date()), timeToMs(v.toDateTime().time()));
        if (type == QMetaType::QDate && v.toDate().isValid())
            return dateValue(dateToDayNumber(v.toDate()));
        break;
    }
    // Dates, times and date-times from their text form or from a day number.
    if (isText) {
        const std::string s = v.toString().trimmed().toStdString();
        if (auto parsed = parseStoredInteger(f, s.data(), s.size()))
            return Value::integer(*parsed);
        const QDate dmy = QDate::fromString(v.toString().trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (dmy.isValid() && f.storage() != Storage::Time)
            return dateValue(dateToDayNumber(dmy));
        throw bad();
    }
    bool ok = false;
    const double days = v.toDouble(&ok);
    // A number counts days with the time as a fraction; the 3e6 bound keeps floor and the
    // millisecond product far from int64 limits, and a Time field refuses numbers.
    if (!ok || !std::isfinite(days) || std::fabs(days) > 3.0e6 || f.storage() == Storage::Time)
        throw bad();
    const std::int64_t whole = std::int64_t(std::floor(days));
    // The fraction becomes milliseconds rounded to nearest: 45000.25 gives day 45000 and a quarter
    // of kMsPerDay; -0.25 floors to day -1 at three quarters of a day. isValidDayNumber then
    // decides whether the day fits.
    return dateValue(whole, std::llround((days - double(whole)) * double(kMsPerDay)));
}

qint64 valueAsInt(const FieldDef& f, const Value& v) {
    if (v.isNull())
        return 0;
    switch (f.storage()) {
    // Rounds to nearest with halves away from zero: 2.5 reads 3, -2.5 reads -3.
    case Storage::Real: return qint64(std::llround(v.toReal()));
    case Storage::Text: {
        bool ok = false;
        // The text must be a whole decimal integer after trimming; "12.0" throws.
        const qint64 i = QString::fromStdString(v.toText()).trimmed().toLongLong(&ok);
        if (!ok)
            throw Error(QStringLiteral("il valore \"%1\" del campo %2 non è un intero")
                            .arg(QString::fromStdString(v.toText()), f.name));
        return i;
    }
    case Storage::Bytes: throw Error(QStringLiteral("il campo %1 non contiene un numero").arg(f.name));
    case Storage::Nested: return nestedRowCount(v.toTable());
    // Reads the day number; division truncates toward zero, so a time before day 0 reads as the
    // day after its own.
    case Storage::DateTime: return v.toInteger() / kMsPerDay;
    default: return v.toInteger();
    }
}

double valueAsFloat(const FieldDef& f, const Value& v) {
    if (v.isNull())
        return 0;
    switch (f.storage()) {
    case Storage::Real: return v.toReal();
    case Storage::Text: {
        const std::string s =
            QString::fromStdString(v.toText()).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toStdString();
        if (auto r = parseReal(s.data(), s.size()))
            return *r;
        throw Error(QStringLiteral("il valore \"%1\" del campo %2 non è un numero")
                        .arg(QString::fromStdString(v.toText()), f.name));
    }
    case Storage::Bytes: throw Error(QStringLiteral("il campo %1 non contiene un numero").arg(f.name));
    case Storage::DateTime:
    // Times and date-times read as days with the time as a fraction, the reverse of the numbers
    // toStoredValue accepts.
    case Storage::Time: return msToDayFraction(v.toInteger());
    case Storage::Nested: return double(nestedRowCount(v.toTable()));
    default: return double(v.toInteger());
    }
}

bool valueAsBool(const FieldDef& f, const Value& v) {
    if (v.isNull())
        return false;
    switch (f.storage()) {
    case Storage::Real: return v.toReal() != 0;
    case Storage::Text:
    case Storage::Bytes: {
        const QString s = QString::fromStdString(v.toText()).trimmed();
        // Only "true" in any case or "1" reads true; any other text, "yes" or "2" included, reads
        // false without an error.
        return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1");
    }
    case Storage::Nested: return true; // a nested value that is not null has rows
    default: return v.toInteger() != 0;
    }
}

QString valueAsString(const FieldDef& f, const Value& v) {
    if (v.isNull())
        return {};
    switch (f.storage()) {
    case Storage::Text: return QString::fromStdString(v.toText());
    case Storage::Date: return dayNumberToDate(v.toInteger()).toString(QStringLiteral("dd/MM/yyyy"));
    case Storage::Time: return msToTime(v.toInteger()).toString(QStringLiteral("HH:mm:ss"));
    case Storage::DateTime: return msToDateTime(v.toInteger()).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    // Reals, integers, booleans, byte strings as base64 and nested rows as their count take the
    // XML text forms.
    default: {
        std::string s;
        appendText(f, v, s);
        return QString::fromStdString(s);
    }
    }
}

QDate valueAsDate(const FieldDef& f, const Value& v) {
    if (v.isNull())
        return {};
    switch (f.storage()) {
    case Storage::Date: return dayNumberToDate(v.toInteger());
    case Storage::DateTime: return msToDateTime(v.toInteger()).date();
    default: throw Error(QStringLiteral("il campo %1 non contiene una data").arg(f.name));
    }
}

QTime valueAsTime(const FieldDef& f, const Value& v) {
    if (v.isNull())
        return {};
    switch (f.storage()) {
    case Storage::Time: return msToTime(v.toInteger());
    case Storage::DateTime: return msToDateTime(v.toInteger()).time();
    default: throw Error(QStringLiteral("il campo %1 non contiene un'ora").arg(f.name));
    }
}

QDateTime valueAsDateTime(const FieldDef& f, const Value& v) {
    if (v.isNull())
        return {};
    switch (f.storage()) {
    // A date read as a date-time is midnight of that day.
    case Storage::Date: return QDateTime(dayNumberToDate(v.toInteger()), QTime(0, 0));
    case Storage::DateTime: return msToDateTime(v.toInteger());
    default: throw Error(QStringLiteral("il campo %1 non contiene una data").arg(f.name));
    }
}

QByteArray valueAsBytes(const FieldDef& f, const Value& v) {
    if (v.isNull())
        return {};
    // Text and Bytes storage give their bytes as stored; every other kind goes through its string
    // form in UTF-8.
    if (v.isText())
        return QByteArray::fromStdString(v.toText());
    return valueAsString(f, v).toUtf8();
}

} // namespace dpk::detail
