#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace dpk {

class Table;

// One value as a table holds it: null, an integer (integers, booleans, dates, times and
// date-times in their counts), a real, a byte string (UTF-8 text or raw bytes), or the rows
// of a nested field as a table of their own. A nested table is shared between copies of the
// value and never changed: a new value takes a new table.
class Value {
public:
    Value() = default;
    static Value integer(std::int64_t v) { return Value(Rep(v)); }
    static Value real(double v) { return Value(Rep(v)); }
    static Value text(std::string v) { return Value(Rep(std::move(v))); }
    static Value text(const QString& v) { return text(v.toStdString()); }
    // A table without rows is a null value: neither file form tells the two apart.
    static Value table(std::shared_ptr<const Table> t);

    bool isNull() const { return std::holds_alternative<std::monostate>(m_rep); }
    bool isInteger() const { return std::holds_alternative<std::int64_t>(m_rep); }
    bool isReal() const { return std::holds_alternative<double>(m_rep); }
    bool isText() const { return std::holds_alternative<std::string>(m_rep); }
    bool isTable() const { return std::holds_alternative<TablePtr>(m_rep); }

    std::int64_t toInteger() const { return std::get<std::int64_t>(m_rep); }
    double toReal() const { return std::get<double>(m_rep); }
    const std::string& toText() const { return std::get<std::string>(m_rep); }
    const Table& toTable() const { return *std::get<TablePtr>(m_rep); }
    const std::shared_ptr<const Table>& tablePtr() const { return std::get<TablePtr>(m_rep); }

    // Nested tables are equal when they have the same fields, parameters and rows.
    friend bool operator==(const Value& a, const Value& b);

private:
    using TablePtr = std::shared_ptr<const Table>;
    using Rep = std::variant<std::monostate, std::int64_t, double, std::string, TablePtr>;
    explicit Value(Rep rep) : m_rep(std::move(rep)) {}
    Rep m_rep;
};

} // namespace dpk
