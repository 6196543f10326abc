/*
 * Tests rpt's expression parser and evaluator against a stub context. A table of expressions is
 * checked for their printed result or error, and a table of bad inputs for the parse reason and
 * 1-based position. Further tests cover the nesting and length limits and text templates with
 * bracketed holes. Results are compared as printed by Value::toText, which in these cases gives a
 * decimal comma, Vero/Falso and dd/MM/yyyy dates.
 */
#include "platform/report/evaluator.h"

#include <gtest/gtest.h>

#include <QHash>

using namespace rpt;

namespace {

// Fields "a.n" = 7, "a.s" = "Rossi", "a.z" null, variable X = 4; user function DOPPIO.
class MapContext : public EvalContext {
public:
    // Both data set and field are lowercased, so "a.\"Nome Alunno\"" finds "a.nome alunno". Any
    // other field returns a default Value, which is the null that ISNULL sees.
    Value fieldValue(const QString& ds, const QString& f) override {
        const QString k = ds.toLower() + QLatin1Char('.') + f.toLower();
        if (k == QLatin1String("a.n"))
            return Value(7);
        if (k == QLatin1String("a.s"))
            return Value(QStringLiteral("Rossi"));
        if (k == QLatin1String("a.d"))
            return Value(QDate(2024, 6, 3));
        if (k == QLatin1String("a.f"))
            return Value(6.75);
        if (k == QLatin1String("a.nome alunno"))
            return Value(QStringLiteral("Anna Bianchi"));
        return {};
    }
    // Unlike fields, variable names match case-sensitively. An unknown name throws EvalError,
    // which the "Y + 1" case expects.
    Value variable(const QString& name) override {
        if (name == QLatin1String("X"))
            return Value(4);
        if (name == QLatin1String("Nr. Componenti"))
            return Value(3);
        throw EvalError(QStringLiteral("variabile sconosciuta '%1'").arg(name));
    }
    // Records each call and doubles the first argument, so DOPPIO(X) + 1 gives 4 * 2 + 1 = 9.
    Value callUser(const QString& name, const QList<Value>& args) override {
        calls << name;
        return Value(args.value(0).toNumber() * 2);
    }
    Value aggregate(int) override { return Value(0); }
    // TOTALLINES always gives 12 here, so "TOTALLINES('righe') div 2" expects 6.
    Value totalLines(const QString&) override { return Value(12); }
    // Echoes every argument so a case can see what reached the lookup: 'mat', 'iMatId', 7, 'sMat'
    // prints "mat.iMatId=7>sMat".
    Value lookup(const QString& ds, const QString& key, const Value& v, const QString& result) override {
        return Value(ds + QLatin1Char('.') + key + QLatin1Char('=') + v.toText() + QLatin1Char('>') + result);
    }
    QStringList calls;
};

ParseEnv env() {
    ParseEnv e;
    // Only "a" is a data set, in any case, which makes "b.campo" fail at parse time.
    e.isDataSet = [](const QString& n) { return n.compare(QLatin1String("a"), Qt::CaseInsensitive) == 0; };
    // Returning false with why left empty means "unknown", and the parser reports "funzione
    // sconosciuta". A wrong argument count fills why, and that text becomes the reason.
    e.isUserFunction = [](const QString& n, int argc, QString* why) {
        if (n.compare(QLatin1String("DOPPIO"), Qt::CaseInsensitive) != 0)
            return false;
        if (argc != 1) {
            *why = QStringLiteral("DOPPIO vuole 1 argomento");
            return false;
        }
        return true;
    };
    return e;
}

struct Case {
    const char* text;
    const char* expected; // printed result, or the start of the error after "!"
};

// Examples: "7 / 2" gives 3,5 while "7 div 2" truncates to 3. ROUND(-2.5) gives -3, so halves go
// away from zero, and FORMATNUM(6.75, 1) gives 6,8. COPY counts from 1, so COPY('scrutinio', 6,
// huge) returns characters 6 to 9, "inio", and a start past the end gives "". "-7 mod 3" keeps the
// dividend's sign.
const Case kCases[] = {
    {"1 + 2 * 3", "7"},
    {"(1 + 2) * 3", "9"},
    {"7 / 2", "3,5"},
    {"7 div 2", "3"},
    {"7 mod 2", "1"},
    {"-a.n + 1", "-6"},
    {"a.n * 2 > 13", "Vero"},
    {"a.n <> 7", "Falso"},
    {"'Rossi' = a.s", "Vero"},
    {"a.s & ' ' & a.n", "Rossi 7"},
    {"a.s + ' M.'", "Rossi M."},
    {"'it''s'", "it's"},
    {"a.\"Nome Alunno\"", "Anna Bianchi"},
    {"\"Nr. Componenti\" + 1", "4"},
    {"IF(a.n > 5, 'alto', 1 / 0)", "alto"}, // the other branch is not evaluated
    {"a.z = ''", "Falso"},                  // null is below every value
    {"ISNULL(a.z)", "Vero"},
    {"COALESCE(a.z, 'nessuno')", "nessuno"},
    {"not (a.n = 7) or X = 4", "Vero"},
    {"a.n > 5 and a.s = 'Bianchi'", "Falso"},
    {"UPPER(a.s) & LOWER('ABC')", "ROSSIabc"},
    {"COPY('scrutinio', 1, 5)", "scrut"},
    {"COPY('abc', 5, 1)", ""},
    {"LENGTH(a.s)", "5"},
    {"FORMATNUM(a.f, 1)", "6,8"},
    {"FORMATNUM(2.5, 0)", "3"},
    {"ROUND(2.345, 2)", "2,35"},
    {"ROUND(-2.5)", "-3"},
    {"FORMATDATE(a.d, 'dd MMMM yyyy')", "03 giugno 2024"},
    {"a.d", "03/06/2024"},
    {"'10' > 9", "Vero"}, // a text that spells a number compares as one
    {"'abc' < 'abd'", "Vero"},
    {"DOPPIO(X) + 1", "9"},
    {"TOTALLINES('righe') div 2", "6"},
    {"VAL('6,5') + 1", "7,5"},
    {"LOOKUP('mat', 'iMatId', a.n, 'sMat')", "mat.iMatId=7>sMat"},
    {"1 / 0", "!divisione per zero"},
    {"a.s * 2", "!'Rossi' non è un numero"},
    {"Y + 1", "!variabile sconosciuta 'Y'"},
    {"-9223372036854775808 div -1", "!numero fuori dall'intervallo ammesso da div"},
    {"1000000000000000000000 mod 7", "!numero fuori dall'intervallo ammesso da mod"},
    {"7 div 10000000000000000000", "!numero fuori dall'intervallo ammesso da div"},
    {"-9007199254740992 div -1", "9007199254740992"},
    {"-7 mod 3", "-1"},
    {"DATE(2025, 6, 12)", "12/06/2025"},
    {"FORMATDATE(DATE(2025, 6, 12), 'd MMMM yyyy')", "12 giugno 2025"},
    {"DATE(2025, 6, 12) > a.d", "Vero"},
    {"MONTHNAME(a.d) & ' ' & MONTHNAME(12) & ' ' & MONTHNAME(1)", "giugno dicembre gennaio"},
    {"MONTHNAME(13)", ""},
    {"DATE(2025, 2, 30)", "!data non valida: 30/2/2025"},
    {"COPY('scrutinio', -10000000000000000000000, 10000000000000000000000)", ""},
    {"COPY('scrutinio', 6, 10000000000000000000000)", "inio"},
    {"FORMATNUM(2.5, 10000000000000000000000)", "2,500000000000000"},
};

// An empty fixture, needed only so TEST_P can take each Case as its parameter.
class Evaluate : public ::testing::TestWithParam<Case> {};

TEST_P(Evaluate, GivesTheValueOrTheError) {
    const Case& c = GetParam();
    MapContext ctx;
    auto node = parseExpression(QString::fromUtf8(c.text), env());
    const QString expected = QString::fromUtf8(c.expected);
    // A leading "!" marks an expected error, and only the start of its message is compared.
    if (expected.startsWith(QLatin1Char('!'))) {
        try {
            evaluate(*node, ctx);
            FAIL() << "no error for " << c.text;
        } catch (const EvalError& e) {
            EXPECT_TRUE(e.message().startsWith(expected.mid(1))) << e.message().toStdString();
        }
    } else {
        EXPECT_EQ(evaluate(*node, ctx).toText().toStdString(), expected.toStdString()) << c.text;
    }
}

// "Table" is just the prefix of the generated test names.
INSTANTIATE_TEST_SUITE_P(Table, Evaluate, ::testing::ValuesIn(kCases));

struct BadCase {
    const char* text;
    const char* reason;
    int position;
};

// Positions are 1-based. "1 +" fails at 4, one past its last character, and the SUM case points at
// "a.s", character 10.
const BadCase kBad[] = {
    {"1 +", "espressione incompleta", 4},
    {"(1 + 2", "atteso ')'", 7},
    {"'aperto", "testo tra apici non chiuso", 1},
    {"b.campo", "archivio dati 'b' non dichiarato", 1},
    {"NONESISTE(1)", "funzione sconosciuta 'NONESISTE'", 1},
    {"DOPPIO(1, 2)", "DOPPIO vuole 1 argomento", 1},
    {"IF(1, 2)", "IF vuole 3 argomenti", 1},
    {"UPPER()", "UPPER vuole 1 argomenti", 1},
    {"SUM(a.n, a.s)", "il nome della sezione di SUM", 10},
    {"1 ? 2", "carattere inatteso '?'", 3},
    {"a.", "atteso il nome di un campo", 3},
};

class ParseFailure : public ::testing::TestWithParam<BadCase> {};

TEST_P(ParseFailure, SaysWhyAndWhere) {
    const BadCase& c = GetParam();
    try {
        parseExpression(QString::fromUtf8(c.text), env());
        FAIL() << "parsed " << c.text;
    } catch (const ParseError& e) {
        EXPECT_TRUE(e.reason.startsWith(QString::fromUtf8(c.reason))) << e.reason.toStdString();
        // ParseError::position counts from 0, hence the +1 against the table.
        EXPECT_EQ(e.position + 1, c.position) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ParseFailure, ::testing::ValuesIn(kBad));

TEST(ParseLimits, DeepExpressionsAreRefusedNotOverflowingTheStack) {
    MapContext ctx;
    const auto repeated = [](const char* piece, int n) { return QString::fromLatin1(piece).repeated(n); };
    // Within the limits: evaluated.
    EXPECT_EQ(evaluate(*parseExpression(repeated("(", 150) + QStringLiteral("7") + repeated(")", 150), env()), ctx),
              Value(7));
    // 450 chained additions parse and evaluate to 0 + 450 × 1 = 450.
    EXPECT_EQ(evaluate(*parseExpression(QStringLiteral("0") + repeated(" + 1", 450), env()), ctx), Value(450));
    // Past them: a reason, at any length (each of these overflowed the stack once).
    const struct {
        QString text;
        const char* reason;
    } cases[] = {
        {repeated("(", 20000) + QStringLiteral("1") + repeated(")", 20000), "espressione annidata troppo a fondo"},
        {repeated("-", 20000) + QStringLiteral("1"), "espressione annidata troppo a fondo"},
        {repeated("not ", 20000) + QStringLiteral("true"), "espressione annidata troppo a fondo"},
        {repeated("UPPER(", 20000) + QStringLiteral("'a'") + repeated(")", 20000),
         "espressione annidata troppo a fondo"},
        {QStringLiteral("1") + repeated(" & 'x'", 20000), "espressione troppo lunga o annidata"},
        {QStringLiteral("1") + repeated(" * 2 + 1", 10000), "espressione troppo lunga o annidata"},
    };
    for (const auto& c : cases) {
        try {
            parseExpression(c.text, env());
            ADD_FAILURE() << "parsed " << c.text.left(20).toStdString();
        } catch (const ParseError& e) {
            EXPECT_EQ(e.reason.toStdString(), c.reason) << c.text.left(20).toStdString();
        }
    }
}

TEST(TextTemplate, HolesAreParsedOnceAndValuesNeverReparsed) {
    // A field holding brackets and quotes prints as it is: values are not parsed again.
    class Ctx : public MapContext {
    public:
        // Every field gives text with brackets and quotes, to show it is printed rather than
        // parsed.
        Value fieldValue(const QString&, const QString&) override { return Value(QStringLiteral("[X] 'y'")); }
    } ctx;
    // "[[" prints a single '[', and the following "nota]" is plain text.
    const TextTemplate t = parseTextTemplate(QStringLiteral("Alunno: [a.s] [[nota]"), env());
    EXPECT_EQ(evaluateText(t, ctx), QStringLiteral("Alunno: [X] 'y' [nota]"));
}

TEST(TextTemplate, UnclosedHoleIsAnError) {
    try {
        // The hole opened at PAGE reads "PAGE di" as one expression, so "di" is the unexpected
        // word.
        parseTextTemplate(QStringLiteral("Pagina [PAGE di [TOTALPAGES]"), env());
        FAIL();
    } catch (const ParseError& e) {
        EXPECT_EQ(e.reason.toStdString(), "'di' inatteso");
    }
    // No ']' follows the expression, so the template cannot close its hole.
    EXPECT_THROW(parseTextTemplate(QStringLiteral("Totale [1 + 2"), env()), ParseError);
}

} // namespace
