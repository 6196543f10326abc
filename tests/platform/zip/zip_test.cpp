/*
 * Tests the zip layer. safeRelativePath turns an archive entry name into a path inside the folder
 * or refuses it. extractAll writes an archive into a folder and throws archive::Error on hostile,
 * damaged or non-zip input. addFiles and listEntries build a package and read it back. Archives
 * come from writeZip, so each test controls the exact entry names and kinds. The Extract fixture
 * gives each test a fresh temporary tree with the target folder and a sibling outside folder, so
 * an escape shows up as files appearing where they must not.
 */
#include "makezip.h"

#include "platform/zip/entrynames.h"
#include "platform/zip/ziparchive.h"

#include "qtprinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

using ziptest::Item;

// Returns a marker instead of an empty array when the file cannot be opened, so a missing file
// never matches an expected empty content such as zero.frf.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<manca>");
}

void writeFile(const QString& path, const QByteArray& data) {
    // Creates the parent folders first, so callers can write nested paths such as sub/c.frf
    // directly.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Every file below `folder`, as relative paths.
std::set<QString> filesBelow(const QString& folder) {
    std::set<QString> found;
    const QDir root(folder);
    // QDir::System is included so that links, including ones whose target is gone, and fifos are
    // listed too.
    const QStringList all = root.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& name : all) {
        const QFileInfo info(root.filePath(name));
        // A link to a folder is reported by its own name and not followed, so a link to the
        // outside folder does not pull its files into the result.
        if (info.isDir() && !info.isSymLink()) {
            const std::set<QString> inside = filesBelow(info.filePath());
            // An empty folder is reported by its own name; this is how the folder entry vuota
            // shows up in the extraction test.
            if (inside.empty())
                found.insert(name);
            for (const QString& inner : inside)
                found.insert(name + QLatin1Char('/') + inner);
        } else {
            found.insert(name);
        }
    }
    return found;
}

// ---------------------------------------------------------------------------------------
// Entry names

struct NameCase {
    const char* name;
    const char* expected; // nullptr: refused
};

class EntryName : public testing::TestWithParam<NameCase> {};

TEST_P(EntryName, MapsToAPathInsideTheFolderOrIsRefused) {
    const NameCase& c = GetParam();
    const std::optional<QString> got = archive::safeRelativePath(QString::fromUtf8(c.name));
    // When a name that should be accepted is refused, the placeholder text is compared instead, so
    // the failure message reads clearly.
    if (c.expected)
        EXPECT_EQ(got.value_or(QStringLiteral("<rifiutato>")), QString::fromUtf8(c.expected));
    else
        EXPECT_FALSE(got.has_value()) << got->toStdString();
}

// Accepted names are normalized. A leading "./", repeated slashes and "." segments are dropped,
// backslashes become slashes, and a trailing slash is removed; dots inside a name, as in "..a" or
// "...", stay. Every name with a ".." segment is refused, even "a/../b", which would stay inside.
// So are empty names, absolute, drive and UNC forms, a bare "." or "/", and names with control
// characters.
INSTANTIATE_TEST_SUITE_P(
    Names, EntryName,
    testing::Values(NameCase{"stampe.cds", "stampe.cds"}, NameCase{"sub/Pagella.frf", "sub/Pagella.frf"},
                    NameCase{"./a.frf", "a.frf"}, NameCase{"a//b/./c", "a/b/c"},
                    NameCase{"modelli\\esito.frf", "modelli/esito.frf"}, NameCase{"cartella/", "cartella"},
                    NameCase{"..a/b..", "..a/b.."}, NameCase{"...", "..."}, NameCase{"perché è.frf", "perché è.frf"},
                    NameCase{"ab:c", "ab:c"}, NameCase{"", nullptr}, NameCase{"../x", nullptr}, NameCase{"..", nullptr},
                    NameCase{"a/../../x", nullptr}, NameCase{"a/../b", nullptr}, NameCase{"a/..", nullptr},
                    NameCase{"..\\x", nullptr}, NameCase{"a\\..\\..\\x", nullptr}, NameCase{"/etc/x", nullptr},
                    NameCase{"\\x", nullptr}, NameCase{"\\\\server\\x", nullptr}, NameCase{"C:x", nullptr},
                    NameCase{"c:\\windows\\x", nullptr}, NameCase{".", nullptr}, NameCase{"./", nullptr},
                    NameCase{"/", nullptr}, NameCase{"a\nb", nullptr}, NameCase{"a\x7f", nullptr}));

// ---------------------------------------------------------------------------------------
// Extraction

class Extract : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        // The target sits two levels down, so "../x" and "a/../../x" would land inside the
        // temporary tree, where the hostile tests search for x.
        folder = tmp.filePath(QStringLiteral("usr/gev"));
        outside = tmp.filePath(QStringLiteral("fuori"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(outside));
        zipPath = tmp.filePath(QStringLiteral("pacchetto.zip"));
    }

    QTemporaryDir tmp;
    QString folder;
    QString outside;
    QString zipPath;
};

TEST_F(Extract, WritesFilesAndFoldersAndCountsOnlyFiles) {
    ASSERT_NO_FATAL_FAILURE(ziptest::writeZip(zipPath, {{"stampe.cds", "indice"},
                                                        {"Pagella.frf", "<modello/>"},
                                                        {"vuota/", {}, Item::Folder},
                                                        {"sub/interno.frf", "interno"},
                                                        {"zero.frf", ""}}));
    std::vector<std::pair<int, int>> steps;
    const int n = archive::extractAll(zipPath, folder, [&](int done, int total) { steps.emplace_back(done, total); });
    // Four files are counted; the folder entry vuota/ is created but not counted. The progress
    // callback sees all five entries and ends at (5, 5).
    EXPECT_EQ(n, 4);
    EXPECT_EQ(filesBelow(folder),
              (std::set<QString>{"Pagella.frf", "stampe.cds", "sub/interno.frf", "vuota", "zero.frf"}));
    EXPECT_EQ(readAll(folder + "/Pagella.frf"), "<modello/>");
    EXPECT_EQ(readAll(folder + "/sub/interno.frf"), "interno");
    EXPECT_EQ(readAll(folder + "/zero.frf"), "");
    EXPECT_TRUE(QFileInfo(folder + "/vuota").isDir());
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps.back(), std::make_pair(5, 5));
}

TEST_F(Extract, OverwritesAFileOfTheSameNameInAnyCase) {
    ASSERT_NO_FATAL_FAILURE(writeFile(folder + "/Stampe.cds", "vecchio"));
    ASSERT_NO_FATAL_FAILURE(ziptest::writeZip(zipPath, {{"STAMPE.CDS", "nuovo"}}));
    // The archive's upper-case name replaces the existing mixed-case file, and the name already on
    // disk is kept.
    EXPECT_EQ(archive::extractAll(zipPath, folder), 1);
    EXPECT_EQ(filesBelow(folder), (std::set<QString>{"Stampe.cds"}));
    EXPECT_EQ(readAll(folder + "/Stampe.cds"), "nuovo");
}

TEST_F(Extract, ReplacesALinkInTheFolderInsteadOfWritingThroughIt) {
    ASSERT_NO_FATAL_FAILURE(writeFile(outside + "/segreto.txt", "fuori"));
    ASSERT_TRUE(QFile::link(outside + "/segreto.txt", folder + "/modello.frf"));
    ASSERT_NO_FATAL_FAILURE(ziptest::writeZip(zipPath, {{"modello.frf", "dentro"}}));
    EXPECT_EQ(archive::extractAll(zipPath, folder), 1);
    // The link's target outside stays untouched, and the link itself becomes a regular file
    // holding the entry's data.
    EXPECT_EQ(readAll(outside + "/segreto.txt"), "fuori");
    EXPECT_FALSE(QFileInfo(folder + "/modello.frf").isSymLink());
    EXPECT_EQ(readAll(folder + "/modello.frf"), "dentro");
}

// A hostile archive: a good entry first, then one that must refuse the whole archive.
struct HostileCase {
    const char* title;
    Item entry;
    const char* reason; // part of the message
};

class HostileArchive : public Extract, public testing::WithParamInterface<HostileCase> {};

TEST_P(HostileArchive, IsRefusedAndNothingOfItIsExtracted) {
    Item entry = GetParam().entry;
    // The @FUORI@ marker in the name becomes the real outside path, which gives an absolute name
    // pointing into the sibling folder.
    entry.name.replace("@FUORI@", outside.toUtf8());
    // The good entry comes first, so an empty folder afterwards shows the whole archive is refused
    // before any entry is written, not only at the bad one.
    ASSERT_NO_FATAL_FAILURE(ziptest::writeZip(zipPath, {{"buono.frf", "buono"}, entry}));
    try {
        archive::extractAll(zipPath, folder);
        ADD_FAILURE() << "estratto";
    } catch (const archive::Error& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().reason))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(entry.name))) << e.message().toStdString();
    }
    // Nothing may appear in the target, in the outside folder, or anywhere in the temporary tree
    // under the name x.
    EXPECT_TRUE(filesBelow(folder).empty());
    EXPECT_TRUE(filesBelow(outside).empty());
    for (const QString& name : filesBelow(tmp.path()))
        EXPECT_FALSE(name == "x" || name.endsWith("/x")) << name.toStdString();
}

const char* const kOutside = "finirebbe fuori dalla cartella";

// The last argument names each instance after its title, so a failure reports which hostile entry
// it was.
INSTANTIATE_TEST_SUITE_P(Entries, HostileArchive,
                         testing::Values(HostileCase{"climbs", {"../x", "su"}, kOutside},
                                         HostileCase{"climbsTwice", {"a/../../x", "su"}, kOutside},
                                         HostileCase{"climbsWithBackslashes", {"..\\..\\x", "su"}, kOutside},
                                         HostileCase{"absolute", {"@FUORI@/x", "assoluto"}, kOutside},
                                         HostileCase{"absoluteEtc", {"/etc/x", "assoluto"}, kOutside},
                                         HostileCase{"drive", {"C:\\x", "disco"}, kOutside},
                                         HostileCase{
                                             "link", {"collegamento", "@FUORI@", Item::Link}, "collegamento simbolico"},
                                         HostileCase{"fifo", {"tubo", "", Item::Fifo}, "né un file né una cartella"}),
                         [](const testing::TestParamInfo<HostileCase>& p) { return std::string(p.param.title); });

// The link is placed in the folder before extraction. An entry path that passes through it must
// throw rather than create nuova inside the outside folder.
TEST_F(Extract, RefusesToWriteThroughAFolderLinkLeadingOutside) {
    ASSERT_TRUE(QFile::link(outside, folder + "/esterno"));
    ASSERT_NO_FATAL_FAILURE(ziptest::writeZip(zipPath, {{"esterno/nuova/x.frf", "fuori"}}));
    EXPECT_THROW(archive::extractAll(zipPath, folder), archive::Error);
    EXPECT_TRUE(filesBelow(outside).empty());
}

TEST_F(Extract, DamagedArchiveIsRefusedBeforeAnythingIsWritten) {
    ASSERT_NO_FATAL_FAILURE(
        ziptest::writeZip(zipPath, {{"primo.frf", "primo contenuto"}, {"secondo.frf", "contenuto da guastare"}}));
    QFile f(zipPath);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // Entries are stored uncompressed, so the text appears literally in the file. Changing one
    // byte keeps the archive readable but breaks the second entry's CRC. The first, sound entry
    // must not appear either, so every entry is checked before any is written.
    const qsizetype at = bytes.indexOf("da guastare");
    ASSERT_GT(at, 0);
    bytes[at] = 'D';
    f.seek(0);
    f.write(bytes);
    f.close();
    try {
        archive::extractAll(zipPath, folder);
        ADD_FAILURE() << "estratto";
    } catch (const archive::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("CRC"))) << e.message().toStdString();
    }
    EXPECT_TRUE(filesBelow(folder).empty());
}

TEST_F(Extract, SomethingThatIsNotAnArchiveSaysSo) {
    ASSERT_NO_FATAL_FAILURE(writeFile(zipPath, "non sono uno zip, solo testo qualunque"));
    try {
        archive::extractAll(zipPath, folder);
        ADD_FAILURE() << "estratto";
    } catch (const archive::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("non è un archivio zip"))) << e.message().toStdString();
        // The message names both the problem and the path that was given.
        EXPECT_TRUE(e.message().contains(zipPath));
    }
}

// ---------------------------------------------------------------------------------------
// Building an archive

TEST_F(Extract, AddedFilesComeBackOutUnchanged) {
    // Only top-level files matching the patterns go in, and B.FRF shows the match ignores case;
    // note.txt and sub/c.frf stay out. The package is written into the very folder it packs, and
    // its .zip name matches neither pattern.
    const QString catalogue = tmp.filePath(QStringLiteral("catalogo"));
    ASSERT_NO_FATAL_FAILURE(writeFile(catalogue + "/a.frf", "modello a"));
    ASSERT_NO_FATAL_FAILURE(writeFile(catalogue + "/B.FRF", "modello b"));
    ASSERT_NO_FATAL_FAILURE(writeFile(catalogue + "/stampe.cds", "indice"));
    ASSERT_NO_FATAL_FAILURE(writeFile(catalogue + "/note.txt", "non va nel pacchetto"));
    ASSERT_NO_FATAL_FAILURE(writeFile(catalogue + "/sub/c.frf", "non va nel pacchetto"));
    const QString package = catalogue + "/GevStampe.zip";
    EXPECT_EQ(archive::addFiles(package, catalogue, {"*.frf", "*.cds"}), 3);

    std::set<QString> names;
    for (const archive::Entry& e : archive::listEntries(package)) {
        names.insert(e.name);
        EXPECT_EQ(e.kind, archive::EntryKind::File);
    }
    EXPECT_EQ(names, (std::set<QString>{"B.FRF", "a.frf", "stampe.cds"}));

    EXPECT_EQ(archive::extractAll(package, folder), 3);
    EXPECT_EQ(readAll(folder + "/a.frf"), "modello a");
    EXPECT_EQ(readAll(folder + "/B.FRF"), "modello b");
    EXPECT_EQ(readAll(folder + "/stampe.cds"), "indice");
}

} // namespace
