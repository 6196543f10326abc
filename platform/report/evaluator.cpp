/*
 * Walks a parsed expression tree and computes its Value, asking the EvalContext for fields,
 * variables, host functions, totals and lookups. evaluate dispatches on the node kind. Binary
 * operators and built-in functions go to two local helpers that call evaluate back for their
 * operands, so evaluation recurses as deep as the tree. evaluateText joins the literal and
 * evaluated parts of a text template. Accumulator gathers the values an aggregate sees, one add
 * per row, and result turns them into the total; failures surface as EvalError.
 */
#include "platform/report/evaluator.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace rpt {

namespace {

// Converts an operand for arithmetic. A null value counts as 0, and anything toNumber cannot read
// throws EvalError naming the value and the operator or function given in `what`.
double number(const Value& v, const char* what) {
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toNumber(&ok);
    if (!ok)
        throw EvalError(QStringLiteral("'%1' non è un numero (%2)").arg(v.toText(), QLatin1String(what)));
    return d;
}

// The integral part of an operand of div and mod. Only integers a double holds exactly
// are accepted, so the conversion and the division stay defined.
qint64 wholeNumber(double d, const char* what) {
    // Fractions are cut toward zero first, so 7.9 div 2 works on 7 and 2 and gives 3. Infinities,
    // NaN and magnitudes past 2^53 throw before the cast to qint64.
    constexpr double kLimit = 9007199254740992.0; // 2^53
    const double t = std::trunc(d);
    if (!std::isfinite(t) || std::abs(t) > kLimit)
        throw EvalError(QStringLiteral("numero fuori dall'intervallo ammesso da %1").arg(QLatin1String(what)));
    return qint64(t);
}

// A count or a position given to a built-in, brought within [lo, hi] before it becomes an int.
int boundedInt(const Value& v, const char* what, int lo, int hi) {
    // A null argument reads as 0 through number(). Clamping while still a double keeps huge values
    // and infinities from overflowing int. A NaN, which clamp cannot order, falls back to lo.
    const double d = std::trunc(number(v, what));
    if (std::isnan(d))
        return lo;
    return int(std::clamp(d, double(lo), double(hi)));
}

// A text, even one holding digits, is not numeric here, so it makes + join texts.
bool numeric(const Value& v) {
    return v.type() == Value::Type::Null || v.type() == Value::Type::Number || v.type() == Value::Type::Bool;
}

Value binary(const Node& n, EvalContext& ctx) {
    // And and Or evaluate their right operand only when the left one does not already decide the
    // result. The right side may therefore hold a division that the left side guards against.
    if (n.op == Node::Op::And) {
        if (!evaluate(*n.args[0], ctx).toBool())
            return Value(false);
        return Value(evaluate(*n.args[1], ctx).toBool());
    }
    if (n.op == Node::Op::Or) {
        if (evaluate(*n.args[0], ctx).toBool())
            return Value(true);
        return Value(evaluate(*n.args[1], ctx).toBool());
    }
    const Value a = evaluate(*n.args[0], ctx);
    const Value b = evaluate(*n.args[1], ctx);
    switch (n.op) {
    case Node::Op::Add:
        // 2 + 3 gives the number 5, while 2 + 'a' joins the two texts. Null and booleans count as
        // numeric here.
        if (numeric(a) && numeric(b))
            return Value(a.toNumber() + b.toNumber());
        return Value(a.toText() + b.toText());
    case Node::Op::Join: return Value(a.toText() + b.toText());
    case Node::Op::Sub: return Value(number(a, "-") - number(b, "-"));
    case Node::Op::Mul: return Value(number(a, "*") * number(b, "*"));
    // The divisor is converted and checked before the dividend, so a zero divisor is reported even
    // when the left side is not a number.
    case Node::Op::Div: {
        const double d = number(b, "/");
        if (d == 0)
            throw EvalError(QStringLiteral("divisione per zero"));
        return Value(number(a, "/") / d);
    }
    case Node::Op::IntDiv:
    case Node::Op::Mod: {
        const char* what = n.op == Node::Op::IntDiv ? "div" : "mod";
        const qint64 x = wholeNumber(number(a, what), what);
        const qint64 y = wholeNumber(number(b, what), what);
        if (y == 0)
            throw EvalError(QStringLiteral("divisione per zero"));
        // qint64 division truncates toward zero, and % takes the sign of the left operand: -7 div
        // 2 is -3 and -7 mod 2 is -1.
        return Value(double(n.op == Node::Op::IntDiv ? x / y : x % y));
    }
    case Node::Op::Eq: return Value(compareValues(a, b) == 0);
    case Node::Op::Ne: return Value(compareValues(a, b) != 0);
    case Node::Op::Lt: return Value(compareValues(a, b) < 0);
    case Node::Op::Gt: return Value(compareValues(a, b) > 0);
    case Node::Op::Le: return Value(compareValues(a, b) <= 0);
    case Node::Op::Ge: return Value(compareValues(a, b) >= 0);
    case Node::Op::And:
    case Node::Op::Or: break;
    }
    return {};
}

// Every argument is evaluated before the name is looked at, so, unlike IF, none is skipped, not
// even COALESCE's second. The unchecked a[...] indexing relies on the parser having accepted the
// call through isBuiltinFunction, whose table fixes each argument count.
Value builtin(const Node& n, EvalContext& ctx) {
    QList<Value> a;
    a.reserve(qsizetype(n.args.size()));
    for (const auto& arg : n.args)
        a.append(evaluate(*arg, ctx));
    const QString& f = n.name;
    if (f == QLatin1String("UPPER"))
        return Value(a[0].toText().toUpper());
    if (f == QLatin1String("LOWER"))
        return Value(a[0].toText().toLower());
    if (f == QLatin1String("TRIM"))
        return Value(a[0].toText().trimmed());
    if (f == QLatin1String("LENGTH"))
        return Value(double(a[0].toText().size()));
    if (f == QLatin1String("STR"))
        return Value(a[0].toText());
    if (f == QLatin1String("VAL"))
        return Value(a[0].toNumber());
    if (f == QLatin1String("COPY")) {
        // COPY(text, from, count): from counts from 1 as in the school office's scripts.
        const QString s = a[0].toText();
        // `from` becomes 0-based and `count` is clamped to the text length. COPY('abcdef', 2, 3)
        // gives from 1, count 3 and 'bcd'. A start of 0 or below gives from -1 and an empty
        // result. A missing count takes the rest of the text.
        const int from = boundedInt(a[1], "COPY", 0, int(s.size()) + 1) - 1;
        const int count = a.size() > 2 ? boundedInt(a[2], "COPY", 0, int(s.size())) : int(s.size());
        if (from < 0 || count <= 0 || from >= s.size())
            return Value(QString());
        return Value(s.mid(from, count));
    }
    if (f == QLatin1String("POS"))
        return Value(double(a[1].toText().indexOf(a[0].toText()) + 1));
    if (f == QLatin1String("FORMATNUM")) {
        // A missing number prints as empty text rather than 0; the decimals are clamped to 0..15.
        if (a[0].isNull())
            return Value(QString());
        return Value(formatNumber(number(a[0], "FORMATNUM"), boundedInt(a[1], "FORMATNUM", 0, 15)));
    }
    if (f == QLatin1String("FORMATDATE")) {
        // Month and day names in Italian whatever the system's language.
        static const QLocale italian(QLocale::Italian, QLocale::Italy);
        const QDate d = a[0].toDate();
        return Value(d.isValid() ? italian.toString(d, a[1].toText()) : QString());
    }
    if (f == QLatin1String("DATE")) {
        // Each part is clamped to one step past its valid range before the int conversion, so
        // month 20 becomes 13 and stays invalid. It is refused below instead of overflowing or
        // wrapping into a real date.
        const QDate d(boundedInt(a[0], "DATE", 0, 9999), boundedInt(a[1], "DATE", 0, 13),
                      boundedInt(a[2], "DATE", 0, 32));
        if (!d.isValid())
            throw EvalError(
                QStringLiteral("data non valida: %1/%2/%3").arg(a[2].toText(), a[1].toText(), a[0].toText()));
        return Value(d);
    }
    if (f == QLatin1String("MONTHNAME")) {
        // The Italian name of a month, from a date or a number 1-12; empty for anything else.
        static const char* const kMonths[] = {"gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
                                              "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};
        int month = 0;
        if (a[0].type() == Value::Type::Date)
            month = a[0].toDate().month();
        else if (!a[0].isNull())
            month = boundedInt(a[0], "MONTHNAME", 0, 13);
        return Value(month >= 1 && month <= 12 ? QString::fromLatin1(kMonths[month - 1]) : QString());
    }
    if (f == QLatin1String("ROUND")) {
        // Halves go away from zero: the magnitude is rounded with a 1e-9 nudge and the sign put
        // back, so ROUND(-2.5) is -3. A negative count rounds to tens and hundreds: ROUND(1234.5,
        // -2) scales by 0.01 to 12.345, rounds to 12 and gives 1200.
        const int dec = a.size() > 1 ? boundedInt(a[1], "ROUND", -15, 15) : 0;
        const double scale = std::pow(10.0, dec);
        const double v = number(a[0], "ROUND") * scale;
        return Value(std::copysign(std::round(std::abs(v) + 1e-9), v) / scale);
    }
    if (f == QLatin1String("TRUNC"))
        return Value(std::trunc(number(a[0], "TRUNC")));
    if (f == QLatin1String("ABS"))
        return Value(std::abs(number(a[0], "ABS")));
    if (f == QLatin1String("ISNULL"))
        return Value(a[0].isNull() || (a[0].isText() && a[0].toText().isEmpty()));
    if (f == QLatin1String("COALESCE"))
        return a[0].isNull() || (a[0].isText() && a[0].toText().isEmpty()) ? a[1] : a[0];
    if (f == QLatin1String("TOTALLINES"))
        return ctx.totalLines(a[0].toText());
    if (f == QLatin1String("LOOKUP"))
        return ctx.lookup(a[0].toText(), a[1].toText(), a[2], a[3].toText());
    throw EvalError(QStringLiteral("funzione sconosciuta '%1'").arg(f));
}

} // namespace

Value evaluate(const Node& n, EvalContext& ctx) {
    switch (n.kind) {
    case Node::Kind::Literal: return n.value;
    case Node::Kind::Field: return ctx.fieldValue(n.dataSet, n.name);
    case Node::Kind::Variable: return ctx.variable(n.name);
    case Node::Kind::Neg: return Value(-number(evaluate(*n.args[0], ctx), "-"));
    case Node::Kind::Not: return Value(!evaluate(*n.args[0], ctx).toBool());
    case Node::Kind::Binary: return binary(n, ctx);
    case Node::Kind::If: return evaluate(*n.args[evaluate(*n.args[0], ctx).toBool() ? 1 : 2], ctx);
    case Node::Kind::Builtin: return builtin(n, ctx);
    case Node::Kind::User: {
        QList<Value> args;
        for (const auto& a : n.args)
            args.append(evaluate(*a, ctx));
        return ctx.callUser(n.name, args);
    }
    // The aggregate's own argument is not evaluated here; the context returns what was accumulated
    // for the node's slot.
    case Node::Kind::Aggregate: return ctx.aggregate(n.slot);
    }
    return {};
}

QString evaluateText(const TextTemplate& text, EvalContext& ctx) {
    QString s;
    for (const auto& p : text.parts)
        s += p.expr ? evaluate(*p.expr, ctx).toText() : p.literal;
    return s;
}

void Accumulator::add(const Value& v) {
    // COUNT counts every row it is given, null and blank ones included. The other aggregates drop
    // missing values first, and a text of only blanks counts as missing.
    if (agg == Node::Agg::Count) {
        ++count;
        return;
    }
    if (v.isNull() || (v.isText() && v.toText().trimmed().isEmpty()))
        return;
    ++count;
    // The first value seen always becomes best, because best starts null; later ones replace it
    // only when compareValues puts them strictly lower or higher.
    if (agg == Node::Agg::Min || agg == Node::Agg::Max) {
        if (best.isNull() || (agg == Node::Agg::Min ? compareValues(v, best) < 0 : compareValues(v, best) > 0))
            best = v;
        return;
    }
    // Sum and Avg need a number, and a text that does not convert throws rather than being
    // skipped.
    bool ok = false;
    const double d = v.toNumber(&ok);
    if (!ok)
        throw EvalError(QStringLiteral("'%1' non è un numero da sommare").arg(v.toText()));
    sum += d;
}

Value Accumulator::result() const {
    switch (agg) {
    case Node::Agg::Sum: return Value(sum);
    case Node::Agg::Count: return Value(double(count));
    // An average over no values is 0 instead of a division by zero. Min and Max over no values
    // return the null best.
    case Node::Agg::Avg: return count ? Value(sum / count) : Value(0.0);
    case Node::Agg::Min:
    case Node::Agg::Max: return best;
    }
    return {};
}

} // namespace rpt
