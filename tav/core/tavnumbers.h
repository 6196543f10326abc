#pragma once

// Numbers as tav shows them: two decimals with the Italian comma, never "-0,00", and values
// kept in whole hundredths so that what is computed on them is what is shown.

#include <QString>

#include <optional>
#include <vector>

namespace tav {

// `value` to the nearest hundredth, halves to the even neighbour (NaN gives 0, huge values
// are held at ±9·10¹⁵).
qint64 toHundredths(double value);

// `value` in hundredths held within ±10¹⁰ (far beyond any grade, so that exact sums of
// squares stay in range whatever a file holds); a missing value stays missing.
std::optional<qint64> clampedHundredths(const std::optional<double>& value);

// The mean of the values present, to the nearest hundredth; none without values.
class HundredthsMean {
public:
    void add(const std::optional<qint64>& value) {
        if (value) {
            m_sum += *value;
            ++m_count;
        }
    }
    std::optional<qint64> mean() const;

private:
    qint64 m_sum = 0;
    qint64 m_count = 0;
};

// "7,25", "0,00", "-1,50".
QString hundredthsText(qint64 hundredths);
// `value` with two decimals and the Italian comma; "-0,00" becomes "0,00".
QString twoDecimals(double value);

// Standardised scores ("Punti Z") of two-decimal values in hundredths, computed exactly on
// them: the population standard deviation over the values present, and per value its score
// with two decimals, "0" for every value when the deviation is 0, empty for a missing value.
struct StandardScores {
    double sigma = 0; // hundredths
    std::vector<QString> texts;
};
StandardScores standardScores(const std::vector<std::optional<qint64>>& values);

} // namespace tav
