#pragma once

// Our reader and writer of profile (INI) files, with the on-disk result of the Windows
// profile functions: "[section]" lines, "key=value" lines without quoting or escaping, CRLF
// line ends. Sections and keys are matched without regard to letter case and the first
// match wins. Every call goes to the file itself (nothing is cached, except inside a
// KrProfileReadScope), and every write replaces the file atomically, so another process sees
// a write as soon as the call returns.
//
// Text is read as UTF-8 when the bytes are valid UTF-8, else as windows-1252; it is written
// as windows-1252 when every character fits, else as UTF-8.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// While one is alive, each profile file is read from disk once: later reads of the same file
// reuse its lines, and a write through KrProfileFile replaces them. For work that reads many
// keys in one go (a window applying its settings), which sees the files as they were when
// it started. Scopes nest; the outermost one ends the reuse.
class KrProfileReadScope {
public:
    KrProfileReadScope();
    ~KrProfileReadScope();
    KrProfileReadScope(const KrProfileReadScope&) = delete;
    KrProfileReadScope& operator=(const KrProfileReadScope&) = delete;
};

class KrProfileFile {
public:
    explicit KrProfileFile(QString path);
    // While `path` does not exist, reads come from `fallback` and the first write starts from
    // a copy of it (the fallback itself is never written).
    KrProfileFile(QString path, QString fallback);

    const QString& Path() const { return m_path; }
    const QString& Fallback() const { return m_fallback; }

    // The value of `key`, trimmed, with one pair of enclosing quotes (' or ") removed;
    // `def` when the file, the section or the key is missing.
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Decimal, or hexadecimal written "0x1F" or "$1F"; `def` when missing or not a number.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // The integer value is not 0; `def` when missing.
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    // Replaces the key's line, adds it at the end of its section, or appends the section.
    // Line breaks in the value become blanks, since the format cannot hold them. Creates the
    // file (and its folder) when missing. Throws EKrError when the file cannot be written.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);

    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);

    QStringList ReadSections() const;
    // The keys of a section, in file order.
    QStringList ReadSection(const QString& section) const;
    // The "key=value" lines of a section, in file order.
    QStringList ReadSectionValues(const QString& section) const;

    // Text conversions, public for the tests of the on-disk form.
    static QString DecodeText(const QByteArray& bytes);
    static QByteArray EncodeText(const QString& text);

private:
    struct Entry {
        QString key;   // trimmed; empty for lines that are not key=value
        QString value; // as read: trimmed and unquoted
    };
    enum Purpose { ForReading, ForWriting };
    QStringList loadLines(Purpose purpose = ForReading) const;
    void storeLines(const QStringList& lines) const;
    // Index of the first line of `section` ("[...]" line), or -1.
    static int findSection(const QStringList& lines, const QString& section);
    // One past the last line of the section starting at `header`.
    static int sectionEnd(const QStringList& lines, int header);
    static bool parseEntry(const QString& line, Entry& entry);
    // The key=value lines of `section` in file order; none when the section is missing.
    QList<Entry> sectionEntries(const QString& section) const;

    QString m_path;
    QString m_fallback;
};
