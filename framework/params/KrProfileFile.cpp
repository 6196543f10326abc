/*
 * Implements profile files as whole-file operations. Each read loads the file and splits it into
 * lines. Each write loads the lines afresh, edits the list and writes the whole list back
 * atomically. Section and key lookups scan the lines with case-insensitive comparisons and take
 * the first match. While any KrProfileReadScope is alive, a global counter turns on a cache of
 * loaded lines keyed by path plus fallback, and every write refreshes the cached entries for the
 * path it wrote.
 */
#include "framework/params/KrProfileFile.h"

#include "framework/forms/KrExceptions.h"

#include "platform/files/atomicfile.h"
#include "platform/files/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QHash>

#include <climits>

namespace {

// Code points of windows-1252 bytes 0x80–0x9F (undefined bytes keep the C1 control).
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Returns the one windows-1252 byte for a code point, or -1 when it has none. Code points below
// 0x80 and from 0xA0 to 0xFF map to themselves; any other code point maps only through the table.
int cp1252Byte(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c)
            return 0x80 + i;
    return -1;
}

// Any line whose trimmed text starts with '[' is a header, even without ']', so it also ends the
// previous section.
bool isSectionLine(const QString& line) { return line.trimmed().startsWith(QLatin1Char('[')); }

QString sectionName(const QString& line) {
    QString t = line.trimmed().mid(1);
    // Without a ']' the rest of the line is the name; "[ Main ] x" gives "Main".
    const int close = t.indexOf(QLatin1Char(']'));
    if (close >= 0)
        t.truncate(close);
    return t.trimmed();
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString oneLine(QString value) {
    // CRLF is replaced first, so it becomes one blank rather than two.
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

// The lines read while a KrProfileReadScope is alive, by resolved path.
int g_readScopes = 0;
// Lines cached under the path, a newline and the fallback; it is filled only while g_readScopes is
// positive.
QHash<QString, QStringList>& scopedLines() {
    static QHash<QString, QStringList> lines;
    return lines;
}

} // namespace

KrProfileReadScope::KrProfileReadScope() { ++g_readScopes; }

KrProfileReadScope::~KrProfileReadScope() {
    // Only the end of the outermost scope clears the cache, so nested scopes share it.
    if (--g_readScopes == 0)
        scopedLines().clear();
}

KrProfileFile::KrProfileFile(QString path) : m_path(std::move(path)) {}

KrProfileFile::KrProfileFile(QString path, QString fallback)
    : m_path(std::move(path)), m_fallback(std::move(fallback)) {}

QString KrProfileFile::DecodeText(const QByteArray& bytes) {
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QString utf8 = QString::fromUtf8(data);
    // The bytes count as UTF-8 only if decoding and re-encoding gives them back unchanged; an
    // invalid sequence is replaced on decode and so fails this comparison.
    if (utf8.toUtf8() == data)
        return utf8;
    QString text;
    text.reserve(data.size());
    for (const char ch : std::as_const(data)) {
        const auto b = static_cast<unsigned char>(ch);
        // Decodes each byte on its own: bytes 0x80 to 0x9F go through the table, and every other
        // byte becomes the code point of the same value.
        text.append(QChar(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b)));
    }
    return text;
}

QByteArray KrProfileFile::EncodeText(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const int b = cp1252Byte(c.unicode());
        // A single character without a windows-1252 byte makes the whole text UTF-8, so one file
        // never mixes the two encodings.
        if (b < 0)
            return text.toUtf8();
        out.append(static_cast<char>(b));
    }
    return out;
}

QStringList KrProfileFile::loadLines(Purpose purpose) const {
    // A write always starts from the file itself, so an edit made meanwhile is kept.
    if (g_readScopes > 0 && purpose == ForReading)
        if (const auto it = scopedLines().constFind(m_path + QLatin1Char('\n') + m_fallback);
            it != scopedLines().constEnd())
            return *it;
    // The fallback is used only when the resolved main path does not exist.
    QString path = files::resolvePath(m_path);
    if (!m_fallback.isEmpty() && !QFileInfo::exists(path))
        path = files::resolvePath(m_fallback);
    QStringList lines;
    QFile file(path);
    // A file that exists but cannot be opened gives an empty list, like a missing one, so reads
    // return their defaults.
    if (file.open(QIODevice::ReadOnly)) {
        QString text = DecodeText(file.readAll());
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        lines = text.split(QLatin1Char('\n'));
        // Drops the empty piece after the final line break, so the CRLF that storeLines adds after
        // every line does not grow the file by one blank line on each write.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
    }
    // Caches loads made for writing and empty results too; a write then replaces the cached entry
    // in storeLines.
    if (g_readScopes > 0)
        scopedLines().insert(m_path + QLatin1Char('\n') + m_fallback, lines);
    return lines;
}

void KrProfileFile::storeLines(const QStringList& lines) const {
    // Writes always go to the main path and never to the fallback.
    const QString path = files::resolvePath(m_path);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw EKrError(QStringLiteral("Impossibile creare la cartella %1").arg(folder));
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1String("\r\n");
    try {
        // The text is encoded as one piece, so a single encoding applies to the whole file.
        files::writeFileAtomically(path, EncodeText(text));
    } catch (const files::WriteError& e) {
        throw EKrError(e.message());
    }
    // Every reader of this file inside a scope sees the write (a fallback is never written,
    // so the file itself is read from now on).
    if (g_readScopes > 0) {
        // Drops the cached lines of this path under every fallback, since other objects may name
        // the same path with a different fallback. The written lines are then cached under this
        // object's key.
        for (auto it = scopedLines().begin(); it != scopedLines().end();) {
            if (it.key().startsWith(m_path + QLatin1Char('\n')))
                it = scopedLines().erase(it);
            else
                ++it;
        }
        scopedLines().insert(m_path + QLatin1Char('\n') + m_fallback, lines);
    }
}

int KrProfileFile::findSection(const QStringList& lines, const QString& section) {
    for (int i = 0; i < lines.size(); ++i)
        if (isSectionLine(lines[i]) && sameName(sectionName(lines[i]), section))
            return i;
    return -1;
}

int KrProfileFile::sectionEnd(const QStringList& lines, int header) {
    // Stops at the next header or at the end; a header on the last line gives header + 1, an empty
    // section.
    int i = header + 1;
    while (i < lines.size() && !isSectionLine(lines[i]))
        ++i;
    return i;
}

bool KrProfileFile::parseEntry(const QString& line, Entry& entry) {
    const QString t = line.trimmed();
    // Blank lines and ';' comments are not entries.
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
        return false;
    const int eq = t.indexOf(QLatin1Char('='));
    // A line with no '=', or with '=' as its first character, is skipped, so "=x" yields no entry.
    if (eq <= 0)
        return false;
    entry.key = t.left(eq).trimmed();
    QString value = t.mid(eq + 1).trimmed();
    // Strips only a matching pair of quotes: "a" in double quotes gives a, while a value starting
    // with a double quote and ending without one stays as it is.
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    entry.value = value;
    return !entry.key.isEmpty();
}

QList<KrProfileFile::Entry> KrProfileFile::sectionEntries(const QString& section) const {
    QList<Entry> entries;
    const QStringList lines = loadLines();
    // Only the first section with a matching name is read; keys in a later section of the same
    // name are never seen.
    const int header = findSection(lines, section);
    if (header < 0)
        return entries;
    const int end = sectionEnd(lines, header);
    // One Entry is reused for every line; append stores a copy of it.
    Entry e;
    for (int i = header + 1; i < end; ++i)
        if (parseEntry(lines[i], e))
            entries.append(e);
    return entries;
}

QString KrProfileFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    // With duplicate keys, the first one in the section wins.
    for (const Entry& e : sectionEntries(section))
        if (sameName(e.key, key))
            return e.value;
    return def;
}

int KrProfileFile::ReadInteger(const QString& section, const QString& key, int def) const {
    QString s = ReadString(section, key, QString()).trimmed();
    // A missing, empty or blank-only value gives def.
    if (s.isEmpty())
        return def;
    bool negative = false;
    QString digits = s;
    // The sign comes before the radix prefix: "-$10" gives -16 and "+0x10" gives 16.
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) {
        negative = digits.front() == QLatin1Char('-');
        digits.remove(0, 1);
    }
    int base = 10;
    if (digits.startsWith(QLatin1Char('$'))) {
        digits.remove(0, 1);
        base = 16;
    } else if (digits.size() > 2 && digits[0] == QLatin1Char('0') &&
               (digits[1] == QLatin1Char('x') || digits[1] == QLatin1Char('X'))) {
        // "0x" alone has size 2 and is not taken as a prefix, so it is parsed as decimal, fails
        // and gives def.
        digits.remove(0, 2);
        base = 16;
    }
    bool ok = false;
    const qlonglong v = digits.toLongLong(&ok, base);
    // Text that is not a number, or a lone "$", "-" or "+", gives def.
    if (!ok || digits.isEmpty())
        return def;
    const qlonglong signedValue = negative ? -v : v;
    // Hexadecimal values take the full 32 bits, as colours written "$80000008" do.
    if (base == 16 && !negative && v <= 0xFFFFFFFFLL)
        return static_cast<int>(static_cast<quint32>(v));
    // Decimal "3000000000" or "-$80000001" falls outside int and gives def.
    if (signedValue < INT_MIN || signedValue > INT_MAX)
        return def;
    return static_cast<int>(signedValue);
}

bool KrProfileFile::ReadBool(const QString& section, const QString& key, bool def) const {
    // A value that is not a number gives def, because def is passed in as 1 or 0. Any nonzero
    // number, "$FF" included, is true.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void KrProfileFile::WriteString(const QString& section, const QString& key, const QString& value) {
    // Loads for writing, so the edit starts from the file on disk rather than from lines cached by
    // a scope.
    QStringList lines = loadLines(ForWriting);
    // The section and the key lose line breaks and outer blanks. The value keeps its blanks, which
    // a later read trims.
    const QString sectionKey = oneLine(section).trimmed();
    const QString keyName = oneLine(key).trimmed();
    const QString newLine = keyName + QLatin1Char('=') + oneLine(value);
    const int header = findSection(lines, sectionKey);
    if (header < 0) {
        // A new section is preceded by a blank line, unless the file is empty or already ends with
        // a blank line.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(QLatin1Char('[') + sectionKey + QLatin1Char(']'));
        lines.append(newLine);
        storeLines(lines);
        return;
    }
    const int end = sectionEnd(lines, header);
    Entry e;
    int lastContent = header;
    for (int i = header + 1; i < end; ++i) {
        if (parseEntry(lines[i], e) && sameName(e.key, keyName)) {
            // Keeps the key's spelling from the file and rewrites the line without its old spaces
            // or quotes.
            lines[i] = e.key + QLatin1Char('=') + oneLine(value);
            storeLines(lines);
            return;
        }
        // Tracks the last non-blank line, so a new key goes right after the section's content and
        // ahead of the blank lines before the next section.
        if (!lines[i].trimmed().isEmpty())
            lastContent = i;
    }
    // With the lines "[A]", "x=1", "", "[B]", lastContent is 1, so the new key lands at index 2,
    // before the blank line.
    lines.insert(lastContent + 1, newLine);
    storeLines(lines);
}

void KrProfileFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void KrProfileFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void KrProfileFile::EraseSection(const QString& section) {
    QStringList lines = loadLines(ForWriting);
    const int header = findSection(lines, section);
    // A missing section leaves the file untouched; it is not rewritten.
    if (header < 0)
        return;
    const int end = sectionEnd(lines, header);
    // Removes the header and every line up to the next header, comments and blanks included, for
    // the first matching section only.
    lines.erase(lines.begin() + header, lines.begin() + end);
    storeLines(lines);
}

void KrProfileFile::DeleteKey(const QString& section, const QString& key) {
    QStringList lines = loadLines(ForWriting);
    const int header = findSection(lines, section);
    if (header < 0)
        return;
    const int end = sectionEnd(lines, header);
    Entry e;
    for (int i = header + 1; i < end; ++i) {
        if (parseEntry(lines[i], e) && sameName(e.key, key)) {
            // Removes only the first matching key; a later duplicate in the section stays.
            lines.removeAt(i);
            storeLines(lines);
            return;
        }
    }
}

QStringList KrProfileFile::ReadSections() const {
    QStringList result;
    for (const QString& line : loadLines()) {
        if (!isSectionLine(line))
            continue;
        const QString name = sectionName(line);
        // Names differing only in letter case are listed once, with the first spelling found.
        if (!result.contains(name, Qt::CaseInsensitive))
            result.append(name);
    }
    return result;
}

QStringList KrProfileFile::ReadSection(const QString& section) const {
    QStringList result;
    for (const Entry& e : sectionEntries(section))
        if (!result.contains(e.key, Qt::CaseInsensitive))
            result.append(e.key);
    return result;
}

QStringList KrProfileFile::ReadSectionValues(const QString& section) const {
    QStringList result;
    // Lines are rebuilt from the parsed entries, so duplicates stay and values appear trimmed and
    // unquoted.
    for (const Entry& e : sectionEntries(section))
        result.append(e.key + QLatin1Char('=') + e.value);
    return result;
}
