#pragma once

#include "platform/report/expr.h"
#include "platform/report/value.h"

#include <QList>
#include <QString>

#include <exception>

namespace rpt {

// A failure while evaluating: division by zero, an unknown variable, a host function that
// failed. The engine adds the template file and line.
class EvalError : public std::exception {
public:
    explicit EvalError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// What an expression sees while it is evaluated.
class EvalContext {
public:
    virtual ~EvalContext() = default;
    virtual Value fieldValue(const QString& dataSet, const QString& field) = 0;
    // Built-in variables (DATE, TIME, PAGE, …) and the host's.
    virtual Value variable(const QString& name) = 0;
    virtual Value callUser(const QString& name, const QList<Value>& args) = 0;
    virtual Value aggregate(int slot) = 0;
    // Rows the named section printed in the previous pass (0 in the first).
    virtual Value totalLines(const QString& section) = 0;
    // The value of `resultField` in the first row of `dataSet` whose `keyField` holds `key`,
    // without moving its cursor; null when there is none.
    virtual Value lookup(const QString& dataSet, const QString& keyField, const Value& key,
                         const QString& resultField) = 0;
};

Value evaluate(const Node& node, EvalContext& ctx);
QString evaluateText(const TextTemplate& text, EvalContext& ctx);

// One accumulator of SUM/COUNT/AVG/MIN/MAX.
struct Accumulator {
    Node::Agg agg = Node::Agg::Sum;
    double sum = 0;
    int count = 0;
    Value best;

    void reset() {
        sum = 0;
        count = 0;
        best = Value();
    }
    void add(const Value& v);
    Value result() const;
};

} // namespace rpt
