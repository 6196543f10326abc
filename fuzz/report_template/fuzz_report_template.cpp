// The template reader on arbitrary bytes: a template or a TemplateError naming the file
// and a line, never a crash. The same bytes are parsed as an expression and evaluated: a
// value, a ParseError or an EvalError, never a crash or a trap.
#include "platform/report/error.h"
#include "platform/report/evaluator.h"
#include "platform/report/templatereader.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

// Fields of "a" hold the extremes a data set may hand over; every variable and function
// answers with a number.
class ExtremeContext : public rpt::EvalContext {
public:
    rpt::Value fieldValue(const QString&, const QString& field) override {
        switch (field.size() % 5) {
        case 0: return rpt::Value(-9223372036854775808.0);
        case 1: return rpt::Value(1e308);
        case 2: return rpt::Value(-1);
        case 3: return rpt::Value(QStringLiteral("testo"));
        default: return {};
        }
    }
    rpt::Value variable(const QString& name) override { return rpt::Value(double(name.size())); }
    rpt::Value callUser(const QString&, const QList<rpt::Value>& args) override {
        return args.isEmpty() ? rpt::Value(0) : args.front();
    }
    rpt::Value aggregate(int) override { return rpt::Value(0); }
    rpt::Value totalLines(const QString&) override { return rpt::Value(3); }
    rpt::Value lookup(const QString&, const QString&, const rpt::Value& key, const QString&) override { return key; }
};

void evaluateExpression(const QByteArray& bytes) {
    rpt::ParseEnv env;
    env.isDataSet = [](const QString& name) { return name.compare(QLatin1String("a"), Qt::CaseInsensitive) == 0; };
    env.isUserFunction = [](const QString& name, int, QString*) { return name.startsWith(QLatin1String("KR")); };
    try {
        auto node = rpt::parseExpression(QString::fromUtf8(bytes), env);
        ExtremeContext ctx;
        (void)rpt::evaluate(*node, ctx).toText();
    } catch (const rpt::ParseError&) {
    } catch (const rpt::EvalError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    evaluateExpression(bytes);
    try {
        auto t = rpt::parseTemplate(bytes, QStringLiteral("fuzz.frf"));
        // What loaded must be whole: every body section has what it needs.
        for (const rpt::Section& s : t->body) {
            if ((s.kind == rpt::Section::Kind::Band && !s.band) || (s.kind == rpt::Section::Kind::Data && !s.data) ||
                (s.kind == rpt::Section::Kind::Cross && !s.cross))
                __builtin_trap();
        }
        for (const rpt::AggregateSlot& a : t->aggregates)
            if (!a.section)
                __builtin_trap();
    } catch (const rpt::TemplateError& e) {
        if (e.file() != QLatin1String("fuzz.frf") || e.line() < 0)
            __builtin_trap();
    }
    return 0;
}
