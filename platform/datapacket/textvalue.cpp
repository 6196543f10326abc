/*
 * Converts stored field values to and from the text the XML form carries. Parsing turns text into
 * the integer count, real or byte string a column keeps, and the append functions write such
 * values back. Dates are day numbers on which 1970-01-01 is 25569, times are milliseconds since
 * midnight, and date-times are days times 86 400 000 plus the time. parseStoredInteger and
 * appendText choose the form from the field's type or storage, while the helpers in the unnamed
 * namespace do the calendar arithmetic and fixed-width digits both directions share. Parsing never
 * throws: it returns nullopt and leaves the message to the caller, which expectedKind helps word.
 */
#include "platform/datapacket/textvalue.h"

#include "platform/datapacket/storage.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace dpk::detail {

namespace {

// Days since 1899-12-30 of a proleptic Gregorian date (the civil-days algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March so the leap day ends the year; January and February belong to
    // the year before, which is what m <= 2 subtracts.
    y -= m <= 2;
    // Floors toward minus infinity for negative years, so every era is a whole 400-year cycle of
    // 146097 days.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Day of the year counted from March 1; the 153/5 term yields month lengths 31, 30, 31, 30, 31
    // in turn, e.g. m = 3 gives 0 and m = 4 gives 31.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 moves the base from 0000-03-01 to 1970-01-01, then 25569 shifts to the day numbers'
    // base; 1970-01-01 traces to era 4, doe 135080, 584388 + 135080 - 719468 = 0, then 25569.
    return era * 146097 + std::int64_t(doe) - 719468 + 25569; // 1970-01-01 is day 25569
}

struct Civil {
    std::int64_t y;
    unsigned m;
    unsigned d;
};

// Inverse of daysFromCivil: removes the offsets, splits into era and day of era, recovers the year
// through the leap-day corrections, then month and day counted from March.
Civil civilFromDays(std::int64_t days) {
    std::int64_t z = days - 25569 + 719468;
    // Same floor division as daysFromCivil, so days before the era start land in era -1 with a
    // non-negative day of era.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = std::int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // Months 1 and 2 were counted at the end of the previous March-based year, hence the year
    // added back.
    return {y + (m <= 2), m, d};
}

bool isLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12; parseDatePart checks that before this indexes the table.
unsigned daysInMonth(std::int64_t y, unsigned m) {
    static const unsigned k[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : k[m - 1];
}

// Reads exactly `count` digits at p (advancing it); false when they are not all digits.
bool digits(const char*& p, const char* end, int count, unsigned& out) {
    // The length check keeps the loop from reading past end; on a false return p may already have
    // moved, which callers ignore since they give up.
    if (end - p < count)
        return false;
    out = 0;
    for (int i = 0; i < count; ++i, ++p) {
        if (*p < '0' || *p > '9')
            return false;
        out = out * 10 + unsigned(*p - '0');
    }
    return true;
}

// "YYYYMMDD" or "YYYY-MM-DD"; advances p past the date.
std::optional<std::int64_t> parseDatePart(const char*& p, const char* end) {
    unsigned y = 0, m = 0, d = 0;
    if (!digits(p, end, 4, y))
        return std::nullopt;
    // A dash after the year makes the second dash mandatory, so "YYYY-MMDD" fails while "YYYYMMDD"
    // and "YYYY-MM-DD" pass.
    const bool dashed = p < end && *p == '-';
    if (dashed)
        ++p;
    if (!digits(p, end, 2, m))
        return std::nullopt;
    if (dashed) {
        if (p >= end || *p != '-')
            return std::nullopt;
        ++p;
    }
    if (!digits(p, end, 2, d))
        return std::nullopt;
    // Refuses year 0, which four digits can spell, and days past the month's end such as February
    // 29 of a non-leap year.
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m))
        return std::nullopt;
    return daysFromCivil(y, m, d);
}

// "HH:MM:SSzzz", "HHMMSSzzz", "HH:MM:SS.zzz", "HH:MM" ; milliseconds since midnight.
std::optional<std::int64_t> parseTimePart(const char*& p, const char* end) {
    unsigned h = 0, mi = 0, s = 0, ms = 0;
    if (!digits(p, end, 2, h))
        return std::nullopt;
    // Each colon is optional on its own, so "HH:MMSS" is taken as well; only the digits are
    // required.
    if (p < end && *p == ':')
        ++p;
    if (!digits(p, end, 2, mi))
        return std::nullopt;
    // Text ending after the minutes is the "HH:MM" form, with seconds and milliseconds zero.
    if (p < end) {
        if (*p == ':')
            ++p;
        if (!digits(p, end, 2, s))
            return std::nullopt;
        if (p < end && *p == '.')
            ++p;
        // At most three fraction digits are read; a fourth stays unread, and the caller's check
        // that p reached end then rejects the text.
        int n = 0;
        unsigned frac = 0;
        while (p < end && *p >= '0' && *p <= '9' && n < 3) {
            frac = frac * 10 + unsigned(*p - '0');
            ++p;
            ++n;
        }
        // Scales a short fraction to milliseconds: ".5" reads 5 with n = 1 and becomes 500, ".05"
        // becomes 50; with no fraction digits n stays 0 and ms is 0.
        while (n > 0 && n < 3) {
            frac *= 10;
            ++n;
        }
        ms = frac;
    }
    // Hours from 24 up are refused, so a time never reaches a full day; three digits already cap
    // ms at 999.
    if (h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    return std::int64_t(((h * 60 + mi) * 60 + s) * 1000 + ms);
}

// Writes v in decimal, zero-padded to at least width digits and never cut: v = 7, width 2 gives
// "07", v = 12345, width 4 gives "12345". Digits are gathered backwards in buf and pushed in
// reverse.
void appendPadded(unsigned v, int width, std::string& out) {
    char buf[16];
    int n = 0;
    do {
        buf[n++] = char('0' + v % 10);
        v /= 10;
    } while (v > 0 || n < width);
    while (n > 0)
        out.push_back(buf[--n]);
}

// Skips the blanks around a number and a leading '+', which from_chars does not take.
void trimNumber(const char*& p, const char*& end) {
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    while (end > p && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    if (p < end && *p == '+')
        ++p;
}

} // namespace

// Booleans, dates, times and date-times have their own forms; every other type falls through to a
// decimal integer checked against integerRange of that type. The whole text must be used: any
// leftover character makes it invalid.
std::optional<std::int64_t> parseStoredInteger(const FieldDef& f, const char* s, std::size_t n) {
    const char* p = s;
    const char* end = s + n;
    switch (f.type) {
    case FieldType::Boolean:
        // The boolean words match in any case and the length checks keep longer words out; "0" and
        // "1" are taken too.
        if (n == 4 && strncasecmp(s, "true", 4) == 0)
            return 1;
        if (n == 5 && strncasecmp(s, "false", 5) == 0)
            return 0;
        if (n == 1 && (*s == '0' || *s == '1'))
            return *s - '0';
        return std::nullopt;
    case FieldType::Date: {
        auto d = parseDatePart(p, end);
        return d && p == end ? d : std::nullopt;
    }
    case FieldType::Time: {
        auto t = parseTimePart(p, end);
        return t && p == end ? t : std::nullopt;
    }
    case FieldType::DateTime:
    case FieldType::SQLDateTime: {
        auto d = parseDatePart(p, end);
        if (!d)
            return std::nullopt;
        // The date alone is midnight of that day, its day number times 86 400 000.
        std::int64_t ms = *d * 86'400'000;
        if (p < end) {
            // Only one 'T', 't' or space may join date and time, and a time must then run to the
            // end.
            if (*p != 'T' && *p != 't' && *p != ' ')
                return std::nullopt;
            ++p;
            auto t = parseTimePart(p, end);
            if (!t || p != end)
                return std::nullopt;
            ms += *t;
        }
        return ms;
    }
    default: break;
    }
    // Integers: optional sign, digits, surrounding blanks tolerated.
    trimNumber(p, end);
    std::int64_t v = 0;
    auto [ptr, ec] = std::from_chars(p, end, v);
    // ptr != end rejects trailing characters such as "12a"; a value beyond int64 shows as an error
    // code.
    if (ec != std::errc() || ptr != end || p == end)
        return std::nullopt;
    const IntRange r = integerRange(f.type);
    if (v < r.min || v > r.max)
        return std::nullopt;
    return v;
}

// Blanks and a leading '+' are handled as for integers; from_chars takes fixed and exponent forms,
// and isfinite turns away infinities and NaN, so every stored real is finite.
std::optional<double> parseReal(const char* s, std::size_t n) {
    const char* p = s;
    const char* end = s + n;
    trimNumber(p, end);
    double v = 0;
    auto [ptr, ec] = std::from_chars(p, end, v);
    if (ec != std::errc() || ptr != end || p == end || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<std::string> parseBase64(std::string_view s) {
    // Built once: each alphabet character maps to its 6-bit value, every other byte to -1.
    static constexpr auto kDecode = [] {
        std::array<int, 256> t{};
        t.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            t[static_cast<unsigned char>(alphabet[i])] = i;
        return t;
    }();
    std::string out;
    // An upper bound: blanks and padding only shrink the output.
    out.reserve(s.size() / 4 * 3);
    std::uint32_t acc = 0;
    int have = 0;    // characters of the current group of four
    int padding = 0; // '=' seen; only more '=' and blanks may follow
    for (const char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        if (c == '=') {
            // '=' is allowed only after two or three characters of a group and only until the
            // group reaches four: "QQ==" passes, a third '=' or an '=' right after a complete
            // group fails.
            if (have < 2 || have + padding >= 4)
                return std::nullopt;
            ++padding;
            continue;
        }
        const int v = kDecode[c];
        // A character outside the alphabet, or any character after padding, invalidates the whole
        // text.
        if (v < 0 || padding > 0)
            return std::nullopt;
        acc = (acc << 6) | std::uint32_t(v);
        if (++have == 4) {
            out.push_back(char(acc >> 16));
            out.push_back(char(acc >> 8));
            out.push_back(char(acc));
            acc = 0;
            have = 0;
        }
    }
    // Empty or blank-only input decodes to an empty string; padding with no group before it is
    // refused.
    if (have == 0)
        return padding == 0 ? std::optional<std::string>(std::move(out)) : std::nullopt;
    // A last group of two or three characters must be padded to four.
    if (have + padding != 4)
        return std::nullopt;
    // Shifts zero bits in for the missing characters so acc again holds 24 bits: two characters
    // carry 12 bits and give one byte, three carry 18 and give two.
    acc <<= 6 * padding;
    out.push_back(char(acc >> 16));
    if (have == 3)
        out.push_back(char(acc >> 8));
    return out;
}

void appendInteger(std::int64_t v, std::string& out) {
    char buf[24];
    // 24 bytes hold the 20 characters of the most negative int64 with its sign.
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, ptr);
}

void appendReal(double v, std::string& out) {
    char buf[64];
    const double a = std::fabs(v);
    // Past 1e15 the digits of the plain form would spell out more than the number holds.
    const bool plain = a == 0 || (a >= 1e-6 && a < 1e15);
    auto [ptr, ec] = plain ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                           : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    out.append(buf, ptr);
}

void appendDate(std::int64_t days, std::string& out) {
    const Civil c = civilFromDays(days);
    // Negative or five-digit years fall back to plain integer text, so such a date is not eight
    // characters long.
    if (c.y < 0 || c.y > 9999) { // outside what the text form can carry
        appendInteger(c.y, out);
    } else {
        appendPadded(unsigned(c.y), 4, out);
    }
    appendPadded(c.m, 2, out);
    appendPadded(c.d, 2, out);
}

void appendTime(std::int64_t ms, std::string& out) {
    // Expects ms within one day; hours come from a plain division, so nothing wraps at 24.
    const unsigned total = unsigned(ms);
    appendPadded(total / 3'600'000, 2, out);
    out.push_back(':');
    appendPadded(total / 60'000 % 60, 2, out);
    out.push_back(':');
    appendPadded(total / 1000 % 60, 2, out);
    // Milliseconds follow the seconds with no separator, the form parseTimePart reads back:
    // 3723004 ms gives "01:02:03004".
    appendPadded(total % 1000, 3, out);
}

void appendBase64(std::string_view bytes, std::string& out) {
    static const char k[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t i = 0;
    out.reserve(out.size() + (bytes.size() + 2) / 3 * 4);
    // Each full group of three bytes becomes four characters, 6 bits at a time from the top of the
    // 24-bit group.
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t g = std::uint32_t(static_cast<unsigned char>(bytes[i])) << 16 |
                                std::uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                                std::uint32_t(static_cast<unsigned char>(bytes[i + 2]));
        out.push_back(k[g >> 18]);
        out.push_back(k[(g >> 12) & 63]);
        out.push_back(k[(g >> 6) & 63]);
        out.push_back(k[g & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 0)
        return;
    // One leftover byte gives two characters and "==", two give three characters and "=", the
    // padding parseBase64 requires.
    std::uint32_t g = std::uint32_t(static_cast<unsigned char>(bytes[i])) << 16;
    if (rest == 2)
        g |= std::uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8;
    out.push_back(k[g >> 18]);
    out.push_back(k[(g >> 12) & 63]);
    out.push_back(rest == 2 ? k[(g >> 6) & 63] : '=');
    out.push_back('=');
}

// Chooses the form by storage, looking at the field type only to spell booleans; text goes out
// raw, escaping for XML is the caller's work.
void appendText(const FieldDef& f, const Value& v, std::string& out) {
    switch (f.storage()) {
    case Storage::Text: out += v.toText(); return;
    case Storage::Bytes: appendBase64(v.toText(), out); return;
    // Nested rows have no text form; their row count stands for them.
    case Storage::Nested: appendInteger(nestedRowCount(v.toTable()), out); return;
    case Storage::Real: appendReal(v.toReal(), out); return;
    case Storage::Date: appendDate(v.toInteger(), out); return;
    case Storage::Time: appendTime(v.toInteger(), out); return;
    case Storage::DateTime: {
        const std::int64_t ms = v.toInteger();
        // Division truncates toward zero, so a negative ms is corrected below: ms = -1 gives days
        // 0 and rest -1, then day -1 at 86 399 999 ms, 23:59:59.999 of the day before.
        std::int64_t days = ms / 86'400'000;
        std::int64_t rest = ms % 86'400'000;
        if (rest < 0) {
            rest += 86'400'000;
            --days;
        }
        appendDate(days, out);
        out.push_back('T');
        appendTime(rest, out);
        return;
    }
    case Storage::Integer:
        if (f.type == FieldType::Boolean)
            out += v.toInteger() ? "TRUE" : "FALSE";
        else
            appendInteger(v.toInteger(), out);
        return;
    }
}

// Italian phrases completing the "atteso …" part of the readers' and toStoredValue's messages; a
// storage outside the switch gets the generic phrase.
const char* expectedKind(const FieldDef& f) {
    switch (f.storage()) {
    case Storage::Integer: return f.type == FieldType::Boolean ? "un valore logico (TRUE/FALSE)" : "un intero valido";
    case Storage::Real: return "un numero";
    case Storage::Date: return "una data (AAAAMMGG)";
    case Storage::Time: return "un'ora (HH:MM:SSzzz)";
    case Storage::DateTime: return "una data e ora (AAAAMMGGTHH:MM:SSzzz)";
    case Storage::Bytes: return "un valore in base64";
    case Storage::Nested: return "delle righe annidate";
    case Storage::Text: return "un testo fatto di caratteri validi";
    }
    return "un valore";
}

} // namespace dpk::detail
