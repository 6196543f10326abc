/*
 * Brings XML file bytes to UTF-8 and validates UTF-8. xmlToUtf8 drops a UTF-8 byte order mark and
 * decodes UTF-16 that starts with a byte order mark. Otherwise it goes by the declared encoding:
 * data declared as UTF-8, or with no declaration, is kept when it validates and is otherwise read
 * as windows-1252. The Latin and ASCII names are converted from windows-1252, and any other name
 * throws Error. isValidUtf8 is also what the binary reader uses for its text.
 */
#include "platform/datapacket/error.h"
#include "platform/datapacket/packetformats.h"

#include <QString>

#include <cstring>

namespace dpk::detail {

namespace {

// Code points of windows-1252 bytes 0x80–0x9F; the five bytes it leaves undefined keep the
// C1 control of the same value, as web browsers read them.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Strict validation: C0, C1 and F5–FF lead bytes are refused, along with truncated sequences,
// overlong three- and four-byte forms, surrogates and values above 0x10FFFF. For example, ED A0 80
// decodes to 0xD800 and is refused, and F4 90 80 80 decodes to 0x110000 and is refused.
bool validUtf8Bytes(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
        // Runs of ASCII eight bytes at a time.
        while (i + 8 <= n) {
            std::uint64_t chunk;
            // memcpy reads the eight bytes without an alignment requirement. Any byte with its
            // high bit set ends the fast path at that chunk.
            std::memcpy(&chunk, p + i, 8);
            if (chunk & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        std::uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else
            return false;
        if (i + len > n)
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += len;
    }
    return true;
}

// Bytes below 0x80 are copied as they are. 0x80–0x9F go through the table, and 0xA0–0xFF are their
// own code points. For example, 0xE9 becomes C3 A9. Every table entry is below 0x10000, so each
// byte becomes at most three bytes of output.
QByteArray cp1252ToUtf8(const QByteArray& in) {
    QByteArray out;
    out.reserve(in.size() + in.size() / 8);
    for (const char ch : in) {
        const unsigned char c = static_cast<unsigned char>(ch);
        std::uint32_t cp = c;
        if (c < 0x80) {
            out.append(ch);
            continue;
        }
        if (c < 0xA0)
            cp = kCp1252High[c - 0x80];
        if (cp < 0x800) {
            out.append(char(0xC0 | (cp >> 6)));
            out.append(char(0x80 | (cp & 0x3F)));
        } else {
            out.append(char(0xE0 | (cp >> 12)));
            out.append(char(0x80 | ((cp >> 6) & 0x3F)));
            out.append(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// The value of encoding="…" in the XML declaration, lower-case; empty when there is none.
QByteArray declaredEncoding(const QByteArray& data) {
    // The declaration is looked for only at the very start of the data. The first "encoding"
    // inside it is taken, with spaces and '=' skipped before the quoted value.
    if (!data.startsWith("<?xml"))
        return {};
    const qsizetype end = data.indexOf("?>");
    if (end < 0)
        return {};
    const QByteArray decl = data.left(end);
    const qsizetype at = decl.indexOf("encoding");
    if (at < 0)
        return {};
    qsizetype i = at + 8;
    while (i < decl.size() && (decl[i] == ' ' || decl[i] == '='))
        ++i;
    if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\''))
        return {};
    const char quote = decl[i];
    const qsizetype close = decl.indexOf(quote, i + 1);
    if (close < 0)
        return {};
    return decl.mid(i + 1, close - i - 1).trimmed().toLower();
}

} // namespace

bool isValidUtf8(const char* p, std::size_t n) { return validUtf8Bytes(reinterpret_cast<const unsigned char*>(p), n); }

// After a UTF-16 byte order mark, the rest is taken as 16-bit units, and an odd trailing byte is
// dropped by the halving. That path returns without looking at any declaration. A UTF-8 byte order
// mark is removed, and the declaration check then goes on as usual.
QByteArray xmlToUtf8(QByteArray data, const QString& source) {
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    else if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        const bool le = data.startsWith("\xFF\xFE");
        QString text;
        text.resize((data.size() - 2) / 2);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const unsigned char a = static_cast<unsigned char>(data[2 + 2 * i]);
            const unsigned char b = static_cast<unsigned char>(data[3 + 2 * i]);
            text[i] = QChar(le ? char16_t(a | (b << 8)) : char16_t((a << 8) | b));
        }
        return text.toUtf8();
    }
    const QByteArray enc = declaredEncoding(data);
    const bool valid = isValidUtf8(data.constData(), std::size_t(data.size()));
    if (enc.isEmpty() || enc == "utf-8" || enc == "utf8")
        // A file that says UTF-8 but is not is read as the exporters' usual windows-1252.
        return valid ? data : cp1252ToUtf8(data);
    // ISO-8859-1 and ASCII are read through the windows-1252 table as well. For plain ASCII this
    // changes nothing, because bytes below 0x80 are copied as they are.
    if (enc == "iso-8859-1" || enc == "iso8859-1" || enc == "latin1" || enc == "latin-1" || enc == "windows-1252" ||
        enc == "cp1252" || enc == "us-ascii" || enc == "ascii")
        return cp1252ToUtf8(data);
    // Any other name throws, for example "utf-16" declared without a byte order mark.
    throw Error(QStringLiteral("%1: codifica \"%2\" non gestita").arg(source, QString::fromLatin1(enc)));
}

} // namespace dpk::detail
