#include "tav/core/tavnumbers.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace tav {

qint64 toHundredths(double value) {
    if (std::isnan(value))
        return 0;
    // Far beyond any grade, and within range of the integer.
    return qint64(std::clamp(std::nearbyint(value * 100.0), -9e15, 9e15));
}

QString hundredthsText(qint64 hundredths) {
    const qint64 magnitude = hundredths < 0 ? -hundredths : hundredths;
    const QString text = QStringLiteral("%1,%2").arg(magnitude / 100).arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return hundredths < 0 ? QLatin1Char('-') + text : text;
}

QString twoDecimals(double value) {
    if (!std::isfinite(value))
        return QString();
    return hundredthsText(toHundredths(value));
}

} // namespace tav
