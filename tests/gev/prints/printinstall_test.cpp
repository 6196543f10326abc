/*
 * Tests prints::InstallPackage and prints::ExportCatalogue on a temporary root that holds a small
 * catalogue of index packets and templates, which the fixture writes before each test. Packages
 * are built with ziptest::writeZip and installed, and the catalogue is then compared byte by byte
 * through snapshot, a map from relative path to contents. The good-path tests cover four things:
 * replacement under the existing name's case, the backup zip in the copie subfolder, backup
 * rotation, and an export/import round trip. The parameterized HostilePackage suite checks that
 * each bad package throws InstallError naming the entry and leaves the snapshot unchanged.
 */
#include "gev/prints/printinstall.h"

#include "../../platform/zip/makezip.h"
#include "indexpackets.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using ziptest::Item;

// Missing parent folders are created first, so tests can write below catalogue paths that do not
// exist yet. ASSERT inside a void helper only returns from the helper, so callers wrap it in
// ASSERT_NO_FATAL_FAILURE to stop the test.
void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(data), data.size());
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // An absent or unreadable file yields a marker instead of aborting, so a comparison fails and
    // shows a visible value.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<mancante>");
    return f.readAll();
}

// Every file and folder below `folder`, with its bytes (links by their target).
QMap<QString, QByteArray> snapshot(const QString& folder) {
    QMap<QString, QByteArray> all;
    // Hidden and system entries are included so that a staging folder or stray file left behind by
    // an install shows up as a difference.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // Keys are relative to the folder, so snapshots of catalogues under two different roots
        // can be compared directly.
        const QString key = QDir(folder).relativeFilePath(path);
        // Links are recorded by their target, not followed, so a link pointing outside the
        // catalogue is compared without reading through it. Folders get a trailing slash and empty
        // bytes, so an added empty folder still changes the map.
        if (info.isSymLink())
            all.insert(key, "-> " + info.symLinkTarget().toUtf8());
        else if (info.isDir())
            all.insert(key + QLatin1Char('/'), QByteArray());
        else
            all.insert(key, readFile(path));
    }
    return all;
}

class PrintInstall : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // catalogue ends with a slash, so file names are appended to it directly. The package sits
        // beside USR, outside the catalogue.
        catalogue = dir.path() + QStringLiteral("/USR/GEV/");
        package = dir.path() + QStringLiteral("/GevStampe.zip");
        ASSERT_NO_FATAL_FAILURE(writeFile(catalogue + QStringLiteral("cartelle.cds"), indextest::goodFolders()));
        ASSERT_NO_FATAL_FAILURE(writeFile(catalogue + QStringLiteral("stampe.cds"), indextest::goodPrints()));
        // The name pagella.FRF differs in case from the package's Pagella.frf, so the install must
        // match names regardless of case.
        ASSERT_NO_FATAL_FAILURE(
            writeFile(catalogue + QStringLiteral("pagella.FRF"), indextest::goodTemplate("vecchia")));
        ASSERT_NO_FATAL_FAILURE(
            writeFile(catalogue + QStringLiteral("Verbale.frf"), indextest::goodTemplate("verbale")));
    }

    QTemporaryDir dir;
    QString catalogue;
    QString package;
};

TEST_F(PrintInstall, ReplacesAndAddsFilesKeepsABackupAndListsBrokenTemplates) {
    const QByteArray oldPagella = readFile(catalogue + QStringLiteral("pagella.FRF"));
    // The new index lists Pagella.frf and Nuova.frf. Nuova.frf is shipped with bytes that are not
    // a template, so it is installed but must be reported as broken.
    const QByteArray newPrints = indextest::printIndex({{1, "Pagella.frf", 1, 1}, {3, "Nuova.frf", 2, 1}});
    ASSERT_NO_FATAL_FAILURE(ziptest::writeZip(package, {{"Pagella.frf", indextest::goodTemplate("nuova")},
                                                        {"Nuova.frf", "<non un modello"},
                                                        {"stampe.cds", newPrints}}));
    std::vector<std::pair<int, int>> steps;
    const prints::InstallResult result =
        prints::InstallPackage(package, catalogue, [&](int done, int total) { steps.emplace_back(done, total); });

    // installed lists the entries in the order they appear in the package.
    EXPECT_EQ(result.installed,
              (QStringList{QStringLiteral("Pagella.frf"), QStringLiteral("Nuova.frf"), QStringLiteral("stampe.cds")}));
    // The file of the same name in another case is replaced under its own name.
    EXPECT_EQ(readFile(catalogue + QStringLiteral("pagella.FRF")), indextest::goodTemplate("nuova"));
    EXPECT_FALSE(QFileInfo::exists(catalogue + QStringLiteral("Pagella.frf")) &&
                 QFileInfo(catalogue + QStringLiteral("Pagella.frf")).fileName() == QStringLiteral("Pagella.frf"));
    EXPECT_EQ(readFile(catalogue + QStringLiteral("stampe.cds")), newPrints);
    EXPECT_EQ(readFile(catalogue + QStringLiteral("Nuova.frf")), QByteArray("<non un modello"));
    // Verbale.frf is not in the package and must keep its bytes.
    EXPECT_EQ(readFile(catalogue + QStringLiteral("Verbale.frf")), indextest::goodTemplate("verbale"));
    ASSERT_EQ(result.brokenTemplates.size(), 1);
    EXPECT_EQ(result.brokenTemplates[0].name, QStringLiteral("Nuova.frf"));
    EXPECT_TRUE(result.brokenTemplates[0].reason.contains(QStringLiteral("Nuova.frf")))
        << result.brokenTemplates[0].reason.toStdString();

    // The backup holds the catalogue as it was.
    ASSERT_FALSE(result.backup.isEmpty());
    EXPECT_TRUE(QFileInfo(result.backup).absolutePath().endsWith(QStringLiteral("/USR/GEV/copie")));
    QTemporaryDir restored;
    // The backup must hold exactly the four files written by SetUp, with their contents from
    // before the install.
    ASSERT_EQ(archive::extractAll(result.backup, restored.path()), 4);
    EXPECT_EQ(readFile(restored.path() + QStringLiteral("/pagella.FRF")), oldPagella);
    EXPECT_EQ(readFile(restored.path() + QStringLiteral("/stampe.cds")), indextest::goodPrints());

    // No staging folder is left; progress went up to its total.
    EXPECT_EQ(QDir(catalogue).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("copie")});
    // Only the last progress report is checked: done must equal total, here 6 for this three-entry
    // package.
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), std::make_pair(6, 6));
}

TEST_F(PrintInstall, KeepsTheLastFiveBackups) {
    ASSERT_NO_FATAL_FAILURE(ziptest::writeZip(package, {{"Pagella.frf", indextest::goodTemplate("nuova")}}));
    QStringList made;
    // Seven installs with a limit of five backups: made[0] and made[1] must be gone. The remaining
    // names, sorted by name, must equal their creation order, so backup names have to sort
    // chronologically.
    for (int i = 0; i < 7; ++i)
        made.append(QFileInfo(prints::InstallPackage(package, catalogue).backup).fileName());
    const QStringList kept = QDir(catalogue + QStringLiteral("copie")).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(kept, made.mid(2));
}

TEST_F(PrintInstall, ExportThenImportOnASecondRootReproducesTheCatalogue) {
    // The extra index makes the export hold five files: the four from SetUp plus ver.cds.
    ASSERT_NO_FATAL_FAILURE(writeFile(catalogue + QStringLiteral("ver.cds"), indextest::folders({{0, "x", {}}})));
    const QString exported = dir.path() + QStringLiteral("/esporta/GevStampe.zip");
    QDir().mkpath(QFileInfo(exported).absolutePath());
    // A file already at the export destination must be overwritten, not cause a refusal.
    ASSERT_NO_FATAL_FAILURE(writeFile(exported, "un file da sostituire"));
    EXPECT_EQ(prints::ExportCatalogue(catalogue, exported), 5);

    QTemporaryDir second;
    const QString other = second.path() + QStringLiteral("/USR/GEV/");
    // The second root does not exist yet; after the install its snapshot must match the source
    // entry for entry, folders included.
    prints::InstallPackage(exported, other);
    QMap<QString, QByteArray> installed = snapshot(other);
    EXPECT_EQ(installed, snapshot(catalogue));
}

TEST_F(PrintInstall, ExportIsRefusedInsideTheCatalogue) {
    const auto before = snapshot(catalogue);
    for (const QString& target :
         {catalogue + QStringLiteral("GevStampe.zip"), catalogue + QStringLiteral("copie/GevStampe.zip"),
          catalogue.toUpper().replace(dir.path().toUpper(), dir.path()) + QStringLiteral("x.zip")}) {
        SCOPED_TRACE(target.toStdString());
        try {
            prints::ExportCatalogue(catalogue, target);
            ADD_FAILURE() << "exported";
        } catch (const prints::InstallError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("dentro la cartella delle stampe"))) << e.what();
        }
    }
    // A refused export must leave the catalogue unchanged.
    EXPECT_EQ(snapshot(catalogue), before);
}

// ---------------------------------------------------------------------------------------
// Hostile packages: each is refused whole and the catalogue keeps every byte.

struct HostileCase {
    // The title names the generated test and selects the extra setup done in the test body.
    const char* title;
    std::vector<Item> items;
    const char* entry;  // named in the message
    const char* reason; // part of the message
};

// Builds n empty entries e0.frf, e1.frf and so on. With the Pagella.frf the test puts in front,
// the package has n+1 entries, which is why the expected count is 10001.
std::vector<Item> manyEmptyEntries(int n) {
    std::vector<Item> items;
    for (int i = 0; i < n; ++i)
        items.push_back({"e" + QByteArray::number(i) + ".frf", {}});
    return items;
}

// These marker bytes let the damagedCrc case find the entry's stored data inside the zip. The
// ASSERT_GE below fails if the bytes are not found verbatim in the archive.
const QByteArray kToDamage = "CONTENUTO DA DANNEGGIARE";

class HostilePackage : public PrintInstall, public testing::WithParamInterface<HostileCase> {};

TEST_P(HostilePackage, IsRefusedWholeWithTheCatalogueUnchanged) {
    const HostileCase& c = GetParam();
    // A good template ahead of the bad entry: it must not be written either.
    std::vector<Item> items{{"Pagella.frf", indextest::goodTemplate("nuova")}};
    items.insert(items.end(), c.items.begin(), c.items.end());
    ASSERT_NO_FATAL_FAILURE(ziptest::writeZip(package, items));
    // Four cases need setup beyond the package, selected by title. The setup runs before the
    // before-snapshot, so it counts as the catalogue's original state.
    if (std::string(c.title) == "damagedCrc") {
        QByteArray bytes = readFile(package);
        const qsizetype at = bytes.indexOf(kToDamage);
        ASSERT_GE(at, 0);
        // Changing one stored byte keeps every size intact but makes the entry's CRC mismatch.
        bytes[at] = 'X';
        ASSERT_NO_FATAL_FAILURE(writeFile(package, bytes));
    }
    if (std::string(c.title) == "printsWithoutFolders") {
        // With cartelle.cds removed, a package that brings only stampe.cds must be refused.
        ASSERT_TRUE(QFile::remove(catalogue + QStringLiteral("cartelle.cds")));
    }
    if (std::string(c.title) == "nameOfAFolder") {
        // A folder carrying a template's name blocks placing that file, after Pagella.frf has
        // already been placed.
        ASSERT_TRUE(QDir().mkpath(catalogue + QStringLiteral("Cartella.frf")));
    }
    if (std::string(c.title) == "linkInTheCatalogue") {
        // The link target does not need to exist; the install must still refuse to write through
        // the link.
        ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/fuori.frf"), catalogue + QStringLiteral("Legame.frf")));
    }
    const auto before = snapshot(catalogue);

    try {
        prints::InstallPackage(package, catalogue);
        ADD_FAILURE() << "installed";
    } catch (const prints::InstallError& e) {
        // Both the entry name and the reason only need to appear somewhere in the message.
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.entry))) << e.what();
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.reason))) << e.what();
    }
    EXPECT_EQ(snapshot(catalogue), before);
}

// In oversizeInAll each 15 MiB entry is under the 16 MiB single-file limit tested by oversize.
// After D the running total is 62914560 bytes plus the small Pagella.frf, still below 67108864;
// adding E passes it, so E.frf is the entry named.
INSTANTIATE_TEST_SUITE_P(
    Packages, HostilePackage,
    testing::Values(
        HostileCase{"climbing", {{"../x.frf", "x"}}, "../x.frf", "non è un semplice nome"},
        HostileCase{"climbingBare", {{"../x", "x"}}, "../x", "non è un semplice nome"},
        HostileCase{"folderEntry", {{"sotto/", {}, Item::Folder}}, "sotto/", "è una cartella"},
        HostileCase{"fileInAFolder", {{"sotto/a.frf", "x"}}, "sotto/a.frf", "non è un semplice nome"},
        HostileCase{"script", {{"run.sh", "#!/bin/sh\n"}}, "run.sh", "non è un semplice nome"},
        HostileCase{"link", {{"l.frf", "/etc/passwd", Item::Link}}, "l.frf", "collegamento simbolico"},
        HostileCase{"fifo", {{"f.frf", {}, Item::Fifo}}, "f.frf", "non è un file"},
        HostileCase{"damagedCrc", {{"Danno.frf", kToDamage}}, "Danno.frf", "CRC"},
        HostileCase{"indexNotAPacket", {{"stampe.cds", "non un pacchetto"}}, "stampe.cds", "non è un pacchetto dati"},
        HostileCase{"otherCdsNotAPacket", {{"ver.cds", "testo"}}, "ver.cds", "non è un pacchetto dati"},
        HostileCase{"cycle",
                    {{"cartelle.cds", indextest::folders({{0, "Indice", {}}, {1, "A", 2}, {2, "B", 1}})}},
                    "cartelle.cds",
                    "ciclo"},
        HostileCase{"climbingPrintName",
                    {{"stampe.cds", indextest::printIndex({{1, "Pagella.frf", 1, 1}, {2, "../../BIN/gev", 1, 1}})}},
                    "stampe.cds",
                    "riga 2: il nome \"../../BIN/gev\""},
        HostileCase{
            "missingField", {{"stampe.cds", indextest::folders({{0, "Indice", {}}})}}, "stampe.cds", "manca il campo"},
        HostileCase{
            "printsWithoutFolders", {{"stampe.cds", indextest::goodPrints()}}, "cartelle.cds", "non si può usare"},
        HostileCase{"tenThousandEmptyEntries", manyEmptyEntries(10000), "10001 voci", "più delle 2000"},
        HostileCase{"namesDifferingInCase", {{"Nuova.frf", "a"}, {"NUOVA.frf", "b"}}, "NUOVA.frf", "maiuscole"},
        HostileCase{
            "oversize", {{"Grande.frf", QByteArray(16 * 1024 * 1024 + 1, ' ')}}, "Grande.frf", "è troppo grande"},
        HostileCase{"oversizeInAll",
                    {{"A.frf", QByteArray(15 * 1024 * 1024, ' ')},
                     {"B.frf", QByteArray(15 * 1024 * 1024, ' ')},
                     {"C.frf", QByteArray(15 * 1024 * 1024, ' ')},
                     {"D.frf", QByteArray(15 * 1024 * 1024, ' ')},
                     {"E.frf", QByteArray(15 * 1024 * 1024, ' ')}},
                    "E.frf",
                    "oltre i 67108864 byte"},
        // The second file cannot be placed: the first, already in place, gets its old bytes back.
        HostileCase{"nameOfAFolder", {{"Cartella.frf", "x"}}, "Cartella.frf", "non si può"},
        HostileCase{"linkInTheCatalogue", {{"Legame.frf", "x"}}, "Legame.frf", "fuori dalla cartella"}),
    [](const testing::TestParamInfo<HostileCase>& p) { return std::string(p.param.title); });

} // namespace
