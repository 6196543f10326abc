/*
 * Tests KrProfileFile, a reader and writer for INI-style profile files. Each test works in a fresh
 * temporary folder, goes through KrProfileFile, and then checks the raw bytes with readBytes. That
 * checks both the on-disk form and the lookup rules. The on-disk form is CRLF line ends, a blank
 * line before each new section, and windows-1252 or UTF-8 text. The lookup rules are section, key
 * and file names matched without case, the first duplicate key winning, and hex integers. A write
 * that cannot create its folder throws EKrError. A KrProfileReadScope makes reads parse the file
 * once until the scope ends.
 */
#include "framework/forms/KrExceptions.h"
#include "framework/params/KrProfileFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An unopenable or missing file gives an empty array, so the comparison fails on content instead
// of crashing.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE here returns only from this helper; the calling test goes on, but gtest has already
// recorded the failure.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The QTemporaryDir is created per test and removed with it, so no file carries over between
// tests.
class ProfileFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("prova.ini")); }
};

// The last write spells the section and key in another case, yet it replaces the first value in
// place and keeps the stored spelling. The expected bytes show true written as 1 and the new
// section [Griglia] appended after a blank line.
TEST_F(ProfileFileTest, WritesTheWindowsOnDiskForm) {
    KrProfileFile ini(path());
    ini.WriteString(QStringLiteral("Percorso"), QStringLiteral("Percorso"), QStringLiteral("/dati/3A/"));
    ini.WriteInteger(QStringLiteral("Griglia"), QStringLiteral("Larghezza"), 120);
    ini.WriteBool(QStringLiteral("Percorso"), QStringLiteral("Attivo"), true);
    ini.WriteString(QStringLiteral("percorso"), QStringLiteral("PERCORSO"), QStringLiteral("/dati/4B/"));
    EXPECT_EQ(readBytes(path()), QByteArray("[Percorso]\r\nPercorso=/dati/4B/\r\nAttivo=1\r\n"
                                            "\r\n[Griglia]\r\nLarghezza=120\r\n"));
}

// The comment line and the spaced "x = 1" come back unchanged apart from LF becoming CRLF. The new
// key z goes right after the last key of [A], before the blank line that precedes [B].
TEST_F(ProfileFileTest, KeepsForeignLinesAndInsertsAfterTheLastKey) {
    writeBytes(path(), "; commento\n[A]\nx = 1\n\n[B]\ny=2\n");
    KrProfileFile ini(path());
    ini.WriteString(QStringLiteral("A"), QStringLiteral("z"), QStringLiteral("3"));
    EXPECT_EQ(readBytes(path()), QByteArray("; commento\r\n[A]\r\nx = 1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"));
}

// ReadString trims the spaces around a value, strips one pair of matching double or single quotes,
// and returns the first of "Dup"/"dup". It also ignores a line without '='. For integers, 0x1F
// gives 31 and $10 gives 16, a non-number falls back to the default, and ReadBool is true for the
// nonzero 31.
TEST_F(ProfileFileTest, ReadsLikeTheProfileFunctions) {
    writeBytes(path(), "[Sez]\r\n  Chiave =  valore con spazi  \r\nQ=\"tra virgolette\"\r\n"
                       "S='singole'\r\nDup=primo\r\ndup=secondo\r\nsenzauguale\r\n"
                       "Hex=0x1F\r\nDollaro=$10\r\nNeg=-7\r\nNonNum=abc\r\n");
    const KrProfileFile ini(path());
    const QString s = QStringLiteral("sez");
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("chiave"), QString()), QStringLiteral("valore con spazi"));
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("Q"), QString()), QStringLiteral("tra virgolette"));
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("S"), QString()), QStringLiteral("singole"));
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("DUP"), QString()), QStringLiteral("primo"));
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("manca"), QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Altra"), QStringLiteral("Q"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("Hex"), 0), 31);
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("Dollaro"), 0), 16);
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("Neg"), 0), -7);
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("NonNum"), 42), 42);
    EXPECT_TRUE(ini.ReadBool(s, QStringLiteral("Hex"), false));
    EXPECT_TRUE(ini.ReadBool(s, QStringLiteral("manca"), true));
    // ReadSection keeps file order, lists the duplicate key once under its first spelling, and
    // drops senzauguale.
    EXPECT_EQ(ini.ReadSection(s), (QStringList{QStringLiteral("Chiave"), QStringLiteral("Q"), QStringLiteral("S"),
                                               QStringLiteral("Dup"), QStringLiteral("Hex"), QStringLiteral("Dollaro"),
                                               QStringLiteral("Neg"), QStringLiteral("NonNum")}));
    EXPECT_EQ(ini.ReadSectionValues(s).first(), QStringLiteral("Chiave=valore con spazi"));
    EXPECT_EQ(ini.ReadSections(), QStringList{QStringLiteral("Sez")});
}

TEST_F(ProfileFileTest, MissingFileGivesDefaultsAndWriteCreatesFolderAndFile) {
    const QString nested = dir.filePath(QStringLiteral("ETC/nuovo.ini"));
    KrProfileFile ini(nested);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("A"), QStringLiteral("b"), 9), 9);
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    // The CR LF inside the value is written as one space, so the value stays on a single line:
    // "riga1 riga2".
    ini.WriteString(QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("riga1\r\nriga2"));
    EXPECT_EQ(readBytes(nested), QByteArray("[A]\r\nb=riga1 riga2\r\n"));
}

// Text is written in windows-1252 by default. The hand write in the middle is seen at once,
// because outside a read scope every read goes back to disk. Adding a character outside
// windows-1252 rewrites the whole file as UTF-8, and the existing value k must still read
// correctly afterwards.
TEST_F(ProfileFileTest, AccentsRoundTripInWindows1252) {
    KrProfileFile ini(path());
    ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("città €"));
    EXPECT_EQ(readBytes(path()), QByteArray("[A]\r\nk=citt\xE0 \x80\r\n"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()), QStringLiteral("città €"));
    // A file written in UTF-8 by another program reads as UTF-8.
    writeBytes(path(), "[A]\nk=citt\xC3\xA0\n");
    EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()), QStringLiteral("città"));
    // Characters outside windows-1252 make the file UTF-8.
    ini.WriteString(QStringLiteral("A"), QStringLiteral("g"), QStringLiteral("Ω"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("g"), QString()), QStringLiteral("Ω"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()), QStringLiteral("città"));
}

// An existing file whose name differs only in case is used for both reading and writing; no
// second, lower-case file appears.
TEST_F(ProfileFileTest, FileNameMatchedWithoutCase) {
    writeBytes(dir.filePath(QStringLiteral("GevPerc.INI")), "[Percorso]\r\nPercorso=/x/\r\n");
    KrProfileFile ini(dir.filePath(QStringLiteral("gevperc.ini")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Percorso"), QStringLiteral("Percorso"), QString()), QStringLiteral("/x/"));
    ini.WriteString(QStringLiteral("Percorso"), QStringLiteral("Percorso"), QStringLiteral("/y/"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("gevperc.ini"))));
    EXPECT_EQ(readBytes(dir.filePath(QStringLiteral("GevPerc.INI"))), QByteArray("[Percorso]\r\nPercorso=/y/\r\n"));
}

// Both names are given in another case and still match. Erasing [B] removes its header and its
// key, leaving only [A] without x.
TEST_F(ProfileFileTest, EraseSectionAndDeleteKey) {
    writeBytes(path(), "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
    KrProfileFile ini(path());
    ini.DeleteKey(QStringLiteral("a"), QStringLiteral("X"));
    ini.EraseSection(QStringLiteral("b"));
    EXPECT_EQ(readBytes(path()), QByteArray("[A]\r\ny=2\r\n"));
}

TEST_F(ProfileFileTest, UnwritableFolderRaisesEKrError) {
    // A plain file named "file" stands where the folder should be, so creating "file/" fails and
    // the write must throw instead of silently doing nothing.
    writeBytes(dir.filePath(QStringLiteral("file")), "x");
    KrProfileFile ini(dir.filePath(QStringLiteral("file/sotto.ini")));
    EXPECT_THROW(ini.WriteString(QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")), EKrError);
}

} // namespace

namespace {

// Inside a read scope the file is read once: a hand edit made meanwhile is seen only after
// the scope, while a write through the profile file is seen at once by every reader.
TEST_F(ProfileFileTest, AReadScopeReadsTheFileOnceAndSeesItsOwnWrites) {
    writeBytes(path(), "[A]\r\nx=1\r\n");
    const KrProfileFile reader(path());
    KrProfileFile writer(path());
    const QString a = QStringLiteral("A");
    {
        const KrProfileReadScope scope;
        EXPECT_EQ(reader.ReadInteger(a, QStringLiteral("x"), 0), 1);
        writeBytes(path(), "[A]\r\nx=2\r\n");
        // The hand edit to x=2 is invisible while the scope is open.
        EXPECT_EQ(reader.ReadInteger(a, QStringLiteral("x"), 0), 1);
        { const KrProfileReadScope inner; }
        EXPECT_EQ(reader.ReadInteger(a, QStringLiteral("x"), 0), 1) << "an inner scope ended the outer one";
        // The write rereads the file before changing it, so it picks up the hand edit. It then
        // refreshes what the reader sees, which is why both y=5 and x=2 show up.
        writer.WriteInteger(a, QStringLiteral("y"), 5);
        EXPECT_EQ(reader.ReadInteger(a, QStringLiteral("y"), 0), 5);
        EXPECT_EQ(reader.ReadInteger(a, QStringLiteral("x"), 0), 2) << "the write started from the file";
    }
    writeBytes(path(), "[A]\r\nx=3\r\n");
    // With no scope open, the read goes to disk and sees the latest hand edit.
    EXPECT_EQ(reader.ReadInteger(a, QStringLiteral("x"), 0), 3);
}

} // namespace
