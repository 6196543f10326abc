#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <string>
#include <variant>

namespace dpk {

// One value as a table holds it: null, an integer (integers, booleans, dates, times and
// date-times in their counts), a real, or a byte string (UTF-8 text or raw bytes).
class Value {
public:
    Value() = default;
    static Value integer(std::int64_t v) { return Value(Rep(v)); }
    static Value real(double v) { return Value(Rep(v)); }
    static Value text(std::string v) { return Value(Rep(std::move(v))); }
    static Value text(const QString& v) { return text(v.toStdString()); }

    bool isNull() const { return std::holds_alternative<std::monostate>(m_rep); }
    bool isInteger() const { return std::holds_alternative<std::int64_t>(m_rep); }
    bool isReal() const { return std::holds_alternative<double>(m_rep); }
    bool isText() const { return std::holds_alternative<std::string>(m_rep); }

    std::int64_t toInteger() const { return std::get<std::int64_t>(m_rep); }
    double toReal() const { return std::get<double>(m_rep); }
    const std::string& toText() const { return std::get<std::string>(m_rep); }

    friend bool operator==(const Value&, const Value&) = default;

private:
    using Rep = std::variant<std::monostate, std::int64_t, double, std::string>;
    explicit Value(Rep rep) : m_rep(std::move(rep)) {}
    Rep m_rep;
};

} // namespace dpk
