/*
 * Converts host data into expression values and turns values back into numbers, booleans, dates
 * and the printed text of reports. Every numeric kind becomes a double. Text uses a decimal comma
 * both when read and when printed, so "6,5" parses to 6.5 and 6.5 prints as "6,5". compareValues
 * builds on toNumber and toText to give one ordering across mixed types, with null first.
 */
#include "platform/report/value.h"

#include <cmath>

namespace rpt {

Value Value::fromVariant(const QVariant& v) {
    // Both an invalid variant and a valid one holding null map to the Null value.
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Bool: return Value(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: return Value(v.toDouble());
    case QMetaType::QDate: return Value(v.toDate());
    case QMetaType::QDateTime: return Value(v.toDateTime());
    // A time has no Value type of its own, so it becomes text such as "14:05:00".
    case QMetaType::QTime: return Value(v.toTime().toString(QStringLiteral("HH:mm:ss")));
    case QMetaType::QByteArray: return Value(QString::fromUtf8(v.toByteArray()));
    default: return Value(v.toString());
    }
}

double Value::toNumber(bool* ok) const {
    // good stays true for every non-text type, so Null reports ok with 0; only text that does not
    // parse reports failure.
    bool good = true;
    double r = 0;
    switch (type()) {
    case Type::Null: break;
    case Type::Bool: r = std::get<bool>(m_rep) ? 1 : 0; break;
    case Type::Number: r = std::get<double>(m_rep); break;
    case Type::Text: {
        QString t = std::get<QString>(m_rep).trimmed();
        // Commas become points before parsing, so "6,5" and "6.5" both give 6.5; unparsable text
        // gives 0 with *ok false.
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        r = t.toDouble(&good);
        if (!good)
            r = 0;
        break;
    }
    // Dates count whole days from a fixed epoch, so they compare with numbers on one scale; a
    // date-time adds the elapsed part of its day, so noon adds 0.5.
    case Type::Date: r = double(QDate(1899, 12, 30).daysTo(std::get<QDate>(m_rep))); break;
    case Type::DateTime: {
        const QDateTime& dt = std::get<QDateTime>(m_rep);
        r = double(QDate(1899, 12, 30).daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
        break;
    }
    }
    if (ok)
        *ok = good;
    return r;
}

bool Value::toBool() const {
    switch (type()) {
    case Type::Null: return false;
    case Type::Bool: return std::get<bool>(m_rep);
    case Type::Number: return std::get<double>(m_rep) != 0;
    case Type::Text: {
        const QString t = std::get<QString>(m_rep).trimmed();
        return !t.isEmpty() && t.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0 && t != QLatin1String("0") &&
               t.compare(QLatin1String("falso"), Qt::CaseInsensitive) != 0;
    }
    case Type::Date:
    case Type::DateTime: return true;
    }
    return false;
}

QString formatNumber(double v, int decimals) {
    if (decimals < 0)
        decimals = 0;
    const double scale = std::pow(10.0, decimals);
    // Rounds the magnitude and restores the sign afterwards, so halves go away from zero. With 2
    // decimals, 2.345 gives 234.5, and the 1e-9 lifts a product that lands just below it in
    // binary, so it prints "2,35".
    double r = std::round(std::abs(v) * scale + 1e-9) / scale;
    QString s = QString::number(r, 'f', decimals);
    // A negative that rounds to zero, such as -0.004 with 2 decimals, prints "0,00" without a
    // minus.
    if (v < 0 && r != 0)
        s.prepend(QLatin1Char('-'));
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

QString Value::toText() const {
    switch (type()) {
    case Type::Null: return {};
    case Type::Bool: return std::get<bool>(m_rep) ? QStringLiteral("Vero") : QStringLiteral("Falso");
    case Type::Number: {
        const double d = std::get<double>(m_rep);
        if (std::isnan(d) || std::isinf(d))
            return QStringLiteral("?");
        // Whole numbers below 1e15 print as integers, so 7.0 prints "7". Others print with 10
        // decimals, then trailing zeros and a bare point are chopped, so 6.5 becomes "6,5".
        if (d == std::trunc(d) && std::abs(d) < 1e15)
            return QString::number(qint64(d));
        QString s = QString::number(d, 'f', 10);
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
        s.replace(QLatin1Char('.'), QLatin1Char(','));
        return s;
    }
    case Type::Text: return std::get<QString>(m_rep);
    case Type::Date: return std::get<QDate>(m_rep).toString(QStringLiteral("dd/MM/yyyy"));
    case Type::DateTime: return std::get<QDateTime>(m_rep).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    }
    return {};
}

QDate Value::toDate() const {
    switch (type()) {
    case Type::Date: return std::get<QDate>(m_rep);
    case Type::DateTime: return std::get<QDateTime>(m_rep).date();
    // Text must be in dd/MM/yyyy form; anything else yields an invalid QDate, as do Null, Bool and
    // Number.
    case Type::Text: return QDate::fromString(std::get<QString>(m_rep).trimmed(), QStringLiteral("dd/MM/yyyy"));
    default: return {};
    }
}

int compareValues(const Value& a, const Value& b) {
    // Null sorts first: null against non-null gives -1, and two nulls give 0.
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    if (a.isText() && b.isText())
        return a.toText().compare(b.toText());
    // With one text side, both are read as numbers, so "10" against 9 gives 1; if either fails to
    // parse, as "abc" does, they compare as text.
    if (a.isText() || b.isText()) {
        bool ok1 = false, ok2 = false;
        const double x = a.toNumber(&ok1), y = b.toNumber(&ok2);
        if (!ok1 || !ok2)
            return a.toText().compare(b.toText());
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const double x = a.toNumber(), y = b.toNumber();
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace rpt
