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

namespace {
constexpr qint64 kLimit = 10'000'000'000LL;
}

std::optional<qint64> clampedHundredths(const std::optional<double>& value) {
    if (!value)
        return std::nullopt;
    if (!std::isfinite(*value))
        return 0;
    return std::clamp(toHundredths(std::clamp(*value, -1e12, 1e12)), -kLimit, kLimit);
}

std::optional<qint64> HundredthsMean::mean() const {
    if (!m_count)
        return std::nullopt;
    return qint64(std::nearbyint(double(m_sum) / double(m_count)));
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

StandardScores standardScores(const std::vector<std::optional<qint64>>& values) {
    // Exact sums of squares of hundredths.
    __extension__ typedef __int128 Wide;
    // With n values, S = Σx and V = n·Σx² − S²: sigma = √V / n and each score (n·x − S) / √V,
    // all integer up to the square root.
    Wide n = 0, s = 0, q = 0;
    for (const std::optional<qint64>& x : values)
        if (x) {
            ++n;
            s += *x;
            q += Wide(*x) * *x;
        }
    const Wide v = n * q - s * s;
    const double root = v > 0 ? std::sqrt(double(v)) : 0.0;
    StandardScores out;
    out.sigma = n > 0 ? root / double(n) : 0.0;
    out.texts.reserve(values.size());
    for (const std::optional<qint64>& x : values) {
        if (!x)
            out.texts.emplace_back();
        else if (v <= 0)
            out.texts.push_back(QStringLiteral("0"));
        else
            out.texts.push_back(twoDecimals(double(n * *x - s) / root));
    }
    return out;
}

} // namespace tav
