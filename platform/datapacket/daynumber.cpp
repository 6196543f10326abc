/*
 * Converts between QDateTime and milliseconds since day zero, splitting the milliseconds into
 * whole days and a time of day.
 */
#include "platform/datapacket/daynumber.h"

namespace dpk {

std::int64_t dateTimeToMs(const QDateTime& dt) { return dateToDayNumber(dt.date()) * kMsPerDay + timeToMs(dt.time()); }

QDateTime msToDateTime(std::int64_t ms) {
    std::int64_t days = ms / kMsPerDay;
    std::int64_t rest = ms % kMsPerDay;
    // Floor division: -1 ms gives day -1 with a rest of 86,399,999 ms.
    if (rest < 0) {
        rest += kMsPerDay;
        --days;
    }
    return QDateTime(dayNumberToDate(days), msToTime(rest));
}

} // namespace dpk
