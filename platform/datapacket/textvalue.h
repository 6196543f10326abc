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
// Base64 as the writers of the format put blobs in bin.hex attributes: the standard alphabet
// with its padding; blanks and line breaks between the characters are skipped.
std::optional<std::string> parseBase64(std::string_view s);

// Appends the text form of a non-null stored value.
void appendText(const FieldDef& f, const Value& v, std::string& out);
void appendInteger(std::int64_t v, std::string& out);
// Plain decimals for every number from 1e-6 up to 1e15 ("33000000", "0.1"), the exponent
// form beyond; always the shortest text that reads back as the same number.
void appendReal(double v, std::string& out);
void appendDate(std::int64_t days, std::string& out);
void appendTime(std::int64_t ms, std::string& out);
void appendBase64(std::string_view bytes, std::string& out);

// Describes the kind of value a field expects, for messages ("un intero", "una data", …).
const char* expectedKind(const FieldDef& f);

} // namespace dpk::detail
