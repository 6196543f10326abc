/*
 * Formats register positions and averages as text.
 */
#include "gev/classdata/dunUSGConst.h"

#include <QLocale>

// Pads to two digits: 7 gives "07", while 123 keeps only "23".
QString registerPosition(int iSitPosReg) { return (QStringLiteral("00") + QString::number(iSitPosReg)).right(2); }

QString twoDecimalsText(double value) {
    QLocale italian(QLocale::Italian, QLocale::Italy);
    italian.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = italian.toString(roundTwoDecimals(value), 'f', 2);
    // Drops trailing zeros and a bare comma: "7,50" becomes "7,5" and "8,00" becomes "8".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(italian.decimalPoint()))
        text.chop(italian.decimalPoint().size());
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}
