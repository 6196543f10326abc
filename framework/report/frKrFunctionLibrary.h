#pragma once

// The report functions every print of both programs may call, registered with the report
// engine under the category "KrScolvia":
//   KRNUMTOLETTERE(<Valore>, <Decimali>)  a number in Italian words
//   KRFIRMA, KRCAMPOAGGIUNTIVO, KRINTESTAZIONE  read the school database (always fail here)
//   KRTRADUCI(<Originale>)  the translator's translation, mode 2

#include "platform/report/dataset.h"

#include <QObject>
#include <QString>

class TRptTranslator;

class TfrKrFunctionLibrary : public QObject {
    Q_OBJECT
public:
    static const QString Category; // "KrScolvia"

    // Registers the five functions with `registry` (the engine's process-wide one unless
    // given); KRTRADUCI asks `translator`. Unregisters them when destroyed.
    explicit TfrKrFunctionLibrary(TRptTranslator& translator, QObject* parent = nullptr,
                                  rpt::FunctionRegistry& registry = rpt::FunctionRegistry::global());
    ~TfrKrFunctionLibrary() override;

    // The names of the functions, in the order they are declared.
    static QStringList FunctionNames();

private:
    rpt::FunctionRegistry& m_registry;
};

// Spells a string of decimal digits in Italian words written together ("1250" →
// "milleduecentocinquanta"). Only the last 12 characters count; blanks (and anything that
// is not a digit) count as 0. "0" gives "zero"; an empty or all-zero string other than "0"
// gives "".
QString KrNumToLettere(const QString& digits);

// What KRNUMTOLETTERE returns for a number: with decimals ≤ 0 the whole number spelled;
// with d > 0 the integral part spelled, "/", and the fraction as d digits ("dodici/50").
// Only the magnitude is spelled. Throws rpt::EvalError for a value that is not a finite
// number or a count of decimals a number cannot carry.
QString KrNumToLettere(double value, int decimals);
