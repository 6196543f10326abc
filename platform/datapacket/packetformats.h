#pragma once

// Internal: the XML and binary forms of a data packet.

#include "platform/datapacket/storage.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <vector>

namespace dpk::detail {

using Params = Attributes;

// How deep nested fields may go: a nested field inside a nested field is two levels.
inline constexpr int kMaxNesting = 16;

// The first bytes of every packet in the binary form.
inline constexpr char kBinaryMagic[8] = {'M', 'S', 'D', 'P', 'K', 'B', '\r', '\n'};
bool looksBinary(const QByteArray& data);
std::uint32_t crc32(const unsigned char* p, std::size_t n);

// Both readers fill `store` with the current rows in file order and throw dpk::Error with
// `source` (a file name, or a description) and the reason on any fault.
void readXml(QByteArray data, const QString& source, ColumnStore& store, Params& params);
void readBinary(const QByteArray& data, const QString& source, ColumnStore& store, Params& params);

QByteArray writeXml(const ColumnStore& store, const std::vector<std::uint32_t>& rows, const Params& params);
QByteArray writeBinary(const ColumnStore& store, const std::vector<std::uint32_t>& rows, const Params& params);

// Converts the bytes of an XML document to UTF-8 following its declaration (UTF-8,
// ISO-8859-1, windows-1252, UTF-16 with a byte-order mark); without one, UTF-8 when the bytes
// are valid UTF-8, else windows-1252. Throws dpk::Error for an encoding it cannot read.
QByteArray xmlToUtf8(QByteArray data, const QString& source);

bool isValidUtf8(const char* p, std::size_t n);

// Whether `name` may be kept as an extra attribute of a field declaration, or of the
// packet's parameters: an XML name that the reader does not take for one of its own.
bool isExtraFieldAttribute(const QString& name);
bool isExtraParam(const QString& name);

} // namespace dpk::detail
