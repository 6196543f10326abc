#pragma once

// Numbers as tav shows them: two decimals with the Italian comma, never "-0,00", and values
// kept in whole hundredths so that what is computed on them is what is shown.

#include <QString>

#include <optional>

namespace tav {

// `value` to the nearest hundredth, halves to the even neighbour (NaN gives 0, huge values
// are held at ±9·10¹⁵).
qint64 toHundredths(double value);

// "7,25", "0,00", "-1,50".
QString hundredthsText(qint64 hundredths);
// `value` with two decimals and the Italian comma; "-0,00" becomes "0,00".
QString twoDecimals(double value);

} // namespace tav
