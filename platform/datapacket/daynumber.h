#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstdint>

namespace dpk {

// Day numbers count days since 1899-12-30 (day 0, which the programs read as "no date").
// Date-times count milliseconds since 1899-12-30 00:00, without time zone.
inline constexpr std::int64_t kMsPerDay = 86'400'000;

// The days the text forms can carry: 0001-01-01 to 9999-12-31.
inline constexpr std::int64_t kFirstDayNumber = -693593;
inline constexpr std::int64_t kLastDayNumber = 2958465;
inline constexpr bool isValidDayNumber(std::int64_t days) { return days >= kFirstDayNumber && days <= kLastDayNumber; }

inline QDate dayZero() { return QDate(1899, 12, 30); }
inline std::int64_t dateToDayNumber(QDate date) { return dayZero().daysTo(date); }
inline QDate dayNumberToDate(std::int64_t days) { return dayZero().addDays(days); }

inline std::int64_t timeToMs(QTime time) { return time.msecsSinceStartOfDay(); }
inline QTime msToTime(std::int64_t ms) { return QTime::fromMSecsSinceStartOfDay(int(ms)); }

std::int64_t dateTimeToMs(const QDateTime& dt);
QDateTime msToDateTime(std::int64_t ms);

// The platform's floating day number (days plus the fraction of the day), as used by the
// programs' arithmetic on dates.
inline double msToDayFraction(std::int64_t ms) { return double(ms) / double(kMsPerDay); }

} // namespace dpk
