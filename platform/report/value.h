#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <variant>

namespace rpt {

// A value of the expression language: null, a boolean, a number, a text, a date or a
// date-time. Numbers are doubles; whole numbers print without decimals.
class Value {
public:
    enum class Type { Null, Bool, Number, Text, Date, DateTime };

    Value() = default;
    Value(bool v) : m_rep(v) {}
    Value(double v) : m_rep(v) {}
    Value(int v) : m_rep(double(v)) {}
    Value(qint64 v) : m_rep(double(v)) {}
    Value(QString v) : m_rep(std::move(v)) {}
    Value(const char* v) : m_rep(QString::fromUtf8(v)) {}
    Value(QDate v) : m_rep(v) {}
    Value(QDateTime v) : m_rep(std::move(v)) {}

    static Value fromVariant(const QVariant& v);

    Type type() const { return Type(m_rep.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isNumber() const { return type() == Type::Number; }
    bool isText() const { return type() == Type::Text; }

    // The number held, or the number a text spells ("7", "6,5", "6.5"); *ok tells which.
    double toNumber(bool* ok = nullptr) const;
    bool toBool() const;
    // The printed form: numbers with a decimal comma and no trailing zeros, dates
    // "dd/MM/yyyy", booleans "Vero"/"Falso" as the school office writes them.
    QString toText() const;
    QDate toDate() const;

    friend bool operator==(const Value& a, const Value& b) { return a.m_rep == b.m_rep; }

private:
    std::variant<std::monostate, bool, double, QString, QDate, QDateTime> m_rep;
};

// Prints a number with `decimals` digits after a decimal comma (rounding halves away from
// zero as printed figures do).
QString formatNumber(double v, int decimals);

// Orders two values for comparisons: numbers numerically (texts that spell numbers too,
// when the other side is a number), texts by Unicode code points, dates by day; null is
// below everything. Returns <0, 0, >0.
int compareValues(const Value& a, const Value& b);

} // namespace rpt
