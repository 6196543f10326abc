/*
 * Registers the KrScolvia report functions and spells numbers in Italian. KRNUMTOLETTERE checks
 * its arguments, turns the decimals into a count with decimalsArg, and calls the number overload.
 * That overload rounds, splits off the fraction, and hands the whole part as digits to the string
 * overload, which spells three-digit groups with groupWords and adds the scale words. The database
 * functions share databaseFunction, KRTRADUCI asks the translator, and the destructor removes the
 * names given by FunctionNames.
 */
#include "framework/report/frKrFunctionLibrary.h"

#include "framework/report/KrGlobConn.h"
#include "framework/report/RptTranslator.h"
#include "platform/report/evaluator.h"

#include <algorithm>
#include <array>
#include <cmath>

const QString TfrKrFunctionLibrary::Category = QStringLiteral("KrScolvia");

namespace {

const std::array<const char*, 10> kUnits = {"",       "uno", "due",   "tre",  "quattro",
                                            "cinque", "sei", "sette", "otto", "nove"};
const std::array<const char*, 10> kTeens = {"dieci",    "undici", "dodici",      "tredici",  "quattordici",
                                            "quindici", "sedici", "diciassette", "diciotto", "diciannove"};
const std::array<const char*, 10> kTensStems = {"",         "",        "vent",    "trent",  "quarant",
                                                "cinquant", "sessant", "settant", "ottant", "novant"};

int digitAt(QStringView s, int i) {
    const QChar c = s[i];
    return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - '0' : 0;
}

// Words of a group of three characters (hundreds, tens, units).
QString groupWords(QStringView g) {
    // A hundreds digit of 1 gives "cento" alone, and 2 to 9 put the unit before it, as in
    // "duecento"; a tens digit of 1 picks the teen by the units digit, so 17 gives "diciassette".
    const int h = digitAt(g, 0);
    const int t = digitAt(g, 1);
    const int u = digitAt(g, 2);
    QString w;
    if (h == 1)
        w += QLatin1String("cento");
    else if (h > 1)
        w += QLatin1String(kUnits[h]) + QLatin1String("cento");
    if (t == 1) {
        w += QLatin1String(kTeens[u]);
    } else if (t >= 2) {
        // Tens 2 to 9 take the stem, a joining vowel and the unit: 23 gives "ventitre", 30 gives
        // "trenta", and 21 gives "ventuno", with no vowel.
        w += QLatin1String(kTensStems[t]);
        if (u != 1 && u != 8) // "uno" and "otto" start with a vowel
            w += QLatin1Char(t == 2 ? 'i' : 'a');
        w += QLatin1String(kUnits[u]);
    } else {
        w += QLatin1String(kUnits[u]);
    }
    return w;
}

int groupValue(QStringView g) { return digitAt(g, 0) * 100 + digitAt(g, 1) * 10 + digitAt(g, 2); }

// Ties go to the even neighbour.
double roundHalfEven(double x) {
    // Exact halves go to twice the rounded half: 2.5 gives 2·round(1.25) = 2 and 3.5 gives
    // 2·round(1.75) = 4. Other values round normally.
    const double r = std::round(x);
    if (std::fabs(x - std::trunc(x)) == 0.5)
        return 2.0 * std::round(x / 2.0);
    return r;
}

QString wholeText(double v) { return QString::number(v, 'f', 0); }

constexpr int kMaxDecimals = 18;

// <Decimali> as a whole number (truncated). Counts past the limit stay past it, so the
// conversion refuses them; any negative count means none.
int decimalsArg(const rpt::Value& v) {
    bool ok = false;
    const double d = v.toNumber(&ok);
    if (!ok || !std::isfinite(d))
        throw rpt::EvalError(QStringLiteral("KRNUMTOLETTERE: i decimali '%1' non sono un numero").arg(v.toText()));
    // Clamping to the range -1 to 19 gives: 2.9 → 2, -5 → -1, and 40 → 19, which the number
    // overload then rejects.
    return int(std::clamp(d, -1.0, double(kMaxDecimals + 1)));
}

QString firstArgText(const QList<rpt::Value>& args) { return args.isEmpty() ? QString() : args.front().toText(); }

// Each database function takes exactly argc arguments. Its body calls KrOpenStatement on the
// global connection, which throws EKrDBError naming the function, so the report receives that
// error instead of a value.
rpt::UserFunction databaseFunction(const char* name, const char* description, int argc) {
    const QString fn = QLatin1String(name);
    return {fn,
            TfrKrFunctionLibrary::Category,
            QString::fromUtf8(description),
            argc,
            argc,
            [fn](const QList<rpt::Value>&) -> rpt::Value {
                KrOpenStatement(qqoKrGlobConn, fn);
                return QString();
            }};
}

} // namespace

QString KrNumToLettere(const QString& digits) {
    // Only the last 12 characters are kept, and they are left-padded with blanks to 12, making
    // four groups of three: "1250" becomes "        1250".
    QString s = digits.size() > 12 ? digits.right(12) : digits;
    s = s.rightJustified(12, QLatin1Char(' '));
    struct Scale {
        const char* one;
        const char* many;
    };
    static const std::array<Scale, 3> scales = {
        {{"unmiliardo", "miliardi"}, {"unmilione", "milioni"}, {"mille", "mila"}}};
    QString words;
    // The first three groups are billions, millions and thousands. An all-blank group is skipped,
    // a value of 1 uses the single form ("mille"), and a larger value uses the group's words plus
    // the plural ("duemila").
    for (qsizetype i = 0; i < 3; ++i) {
        const QStringView g = QStringView(s).mid(i * 3, 3);
        if (g.trimmed().isEmpty())
            continue;
        const int value = groupValue(g);
        if (value == 1)
            words += QLatin1String(scales[size_t(i)].one);
        else if (value > 1)
            words += groupWords(g) + QLatin1String(scales[size_t(i)].many);
    }
    // The last group is always spelled and adds nothing when it is 000, so "2000000" gives
    // "duemilioni".
    words += groupWords(QStringView(s).mid(9, 3));
    // Only a text that trims to "0" becomes "zero": " 0 " does too, while "00" stays empty.
    if (words.isEmpty() && digits.trimmed() == QLatin1String("0"))
        return QStringLiteral("zero");
    return words;
}

QString KrNumToLettere(double value, int decimals) {
    if (!std::isfinite(value))
        throw rpt::EvalError(QStringLiteral("KRNUMTOLETTERE: il valore non è un numero"));
    if (decimals > kMaxDecimals)
        throw rpt::EvalError(QStringLiteral("KRNUMTOLETTERE: al massimo %1 decimali").arg(kMaxDecimals));
    const double v = std::fabs(value);
    if (decimals <= 0)
        return KrNumToLettere(wholeText(roundHalfEven(v)));
    double whole = std::trunc(v);
    const double scale = std::pow(10.0, decimals);
    // The fraction is scaled to a whole number and rounded half to even: 3.25 with one decimal
    // gives 2.5, which rounds to 2, so the result is "tre/2".
    double fraction = roundHalfEven((v - whole) * scale);
    if (fraction >= scale) { // 7.999 with two decimals is otto/00
        fraction -= scale;
        whole += 1;
    }
    // Zero padding keeps the leading zeros of the fraction: 3.05 with two decimals gives 5,
    // written "05", so the result is "tre/05".
    const QString digits = wholeText(fraction).rightJustified(decimals, QLatin1Char('0')).right(decimals);
    return KrNumToLettere(wholeText(whole)) + QLatin1Char('/') + digits;
}

TfrKrFunctionLibrary::TfrKrFunctionLibrary(TRptTranslator& translator, QObject* parent, rpt::FunctionRegistry& registry)
    : QObject(parent), m_registry(registry) {
    setObjectName(QStringLiteral("frKrFunctionLibrary"));
    m_registry.add({QStringLiteral("KRNUMTOLETTERE"), Category,
                    QStringLiteral("KRNUMTOLETTERE(<Valore>, <Decimali>)/Converte il numero "
                                   "<Valore> in lettere. (....)"),
                    2, 2, [](const QList<rpt::Value>& args) -> rpt::Value {
                        // Null or blank text yields an empty string rather than an error; any
                        // other value must convert to a number.
                        if (args[0].isNull() || (args[0].isText() && args[0].toText().trimmed().isEmpty()))
                            return QString();
                        bool ok = false;
                        const double v = args[0].toNumber(&ok);
                        if (!ok)
                            throw rpt::EvalError(
                                QStringLiteral("KRNUMTOLETTERE: '%1' non è un numero").arg(args[0].toText()));
                        return KrNumToLettere(v, decimalsArg(args[1]));
                    }});
    m_registry.add(
        databaseFunction("KRFIRMA",
                         "KRFIRMA(<Codice>, <Tipo>)/Restituisce (<Tipo> = \"Nome\" o \"Qualifica\" o \"Sigla\") "
                         "della firma <Codice>.",
                         2));
    m_registry.add(databaseFunction("KRCAMPOAGGIUNTIVO",
                                    "KRCAMPOAGGIUNTIVO(<Stringa>, <Numero>)/Restituisce il valore del campo aggiuntivo "
                                    "<Stringa> con ID <Numero>.",
                                    2));
    m_registry.add(
        databaseFunction("KRINTESTAZIONE", "KRINTESTAZIONE(<Codice>)/Restituisce l'intestazione <Codice> in RTF.", 1));
    m_registry.add({QStringLiteral("KRTRADUCI"), Category,
                    QStringLiteral("KRTRADUCI(<Originale>)/Restituisce la traduzione di <Originale> "
                                   "(se presente nel dizionario)"),
                    1, 1, [&translator](const QList<rpt::Value>& args) -> rpt::Value {
                        // The lambda keeps a reference to the translator, which must outlive this
                        // library; mode 2 makes untranslated text come back as the marker.
                        return translator.Translate(firstArgText(args), 2);
                    }});
}

TfrKrFunctionLibrary::~TfrKrFunctionLibrary() {
    // Only the names listed by FunctionNames are removed, so a function added in the constructor
    // must also be listed there or it stays registered.
    for (const QString& name : FunctionNames())
        m_registry.remove(name);
}

QStringList TfrKrFunctionLibrary::FunctionNames() {
    return {QStringLiteral("KRNUMTOLETTERE"), QStringLiteral("KRFIRMA"), QStringLiteral("KRCAMPOAGGIUNTIVO"),
            QStringLiteral("KRINTESTAZIONE"), QStringLiteral("KRTRADUCI")};
}
