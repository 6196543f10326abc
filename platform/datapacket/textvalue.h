#pragma once

// Internal: the text forms of stored values, as the XML form writes them.

#include "platform/datapacket/fielddef.h"
#include "platform/datapacket/value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dpk::detail {

// Integer-stored fields (integers in range, "TRUE"/"FALSE", "YYYYMMDD", "HH:MM:SSzzz",
// "YYYYMMDDTHH:MM:SSzzz"); nullopt when the text is not a valid value of the field.
std::optional<std::int64_t> parseStoredInteger(const FieldDef& f, const char* s, std::size_t n);
std::optional<double> parseReal(const char* s, std::size_t n);
std::optional<std::string> parseHex(std::string_view s);

// Appends the text form of a non-null stored value.
void appendText(const FieldDef& f, const Value& v, std::string& out);
void appendInteger(std::int64_t v, std::string& out);
void appendReal(double v, std::string& out);
void appendDate(std::int64_t days, std::string& out);
void appendTime(std::int64_t ms, std::string& out);
void appendHex(std::string_view bytes, std::string& out);

// Describes the kind of value a field expects, for messages ("un intero", "una data", …).
const char* expectedKind(const FieldDef& f);

} // namespace dpk::detail
