// The catalogue that ships: the package built from data/prints is unpacked by gev at start
// and its index packets are sound (the dpk tool verifies them, every print names a template
// of the package, folders and session kinds are known).
#include "appfixture.h"

#include "gev/app/dmgevActivations.h"
#include "gev/app/fmgevMain.h"
#include "gev/prints/templatename.h"

#include "platform/datapacket/table.h"

#include <QDir>
#include <QProcess>
#include <QSet>

namespace {

// Each test gets its own GevRoot and a ScriptedResponder that collects messages; catalogue() is
// the USR/GEV folder under that root.
struct ShippedCatalogue : WithKrApp, testing::Test {
    apptest::GevRoot root;
    ScriptedResponder responder;
    QString catalogue() const { return root.root + QStringLiteral("USR/GEV/"); }

    // Starts gev once over the built package, as an install leaves it.
    void startWithThePackage() {
        // The package must be in place before TfmgevMain is constructed, since that construction
        // is the start that unpacks it. Both objects are destroyed when the function returns.
        ASSERT_TRUE(QFile::copy(QStringLiteral(MS_PRINT_PACKAGE), catalogue() + QStringLiteral("GevStampe.zip")));
        TdmgevActivations dm;
        TfmgevMain main(&dm, 0);
    }
};

QStringList sourceTemplates() {
    // The source templates, sorted by name, are the expected template files of the unpacked
    // catalogue.
    return QDir(QStringLiteral(MS_PRINT_SOURCE_DIR)).entryList({QStringLiteral("*.frf")}, QDir::Files, QDir::Name);
}

TEST_F(ShippedCatalogue, TheStartUnpacksThePackageWhoseIndexesPassVerification) {
    ASSERT_NO_FATAL_FAILURE(startWithThePackage());
    // An empty responder means the start showed no message.
    EXPECT_TRUE(responder.messages.isEmpty());
    const QDir folder(catalogue());
    // No zip may remain in the catalogue after unpacking.
    EXPECT_EQ(folder.entryList({QStringLiteral("*.zip")}, QDir::Files), QStringList());
    QStringList expected = sourceTemplates();
    expected << QStringLiteral("cartelle.cds") << QStringLiteral("stampe.cds");
    expected.sort();
    // The catalogue must hold exactly the source templates plus the two indexes, with no other
    // file.
    EXPECT_EQ(folder.entryList(QDir::Files, QDir::Name), expected);

    QProcess dpk;
    // Merged channels put error output into the same text that is checked and printed on failure.
    dpk.setProcessChannelMode(QProcess::MergedChannels);
    dpk.start(QStringLiteral(MS_DPK_TOOL), {QStringLiteral("verifica"), catalogue() + QStringLiteral("cartelle.cds"),
                                            catalogue() + QStringLiteral("stampe.cds")});
    // waitForFinished is given 60 seconds before the test gives up on the tool.
    ASSERT_TRUE(dpk.waitForFinished(60000));
    const QString said = QString::fromUtf8(dpk.readAll());
    EXPECT_EQ(dpk.exitCode(), 0) << said.toStdString();
    // The row and field counts pin the shipped indexes, so they must change whenever the data
    // does.
    EXPECT_TRUE(said.contains(QStringLiteral("cartelle.cds: 8 righe, 3 campi"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("stampe.cds: 28 righe, 7 campi"))) << said.toStdString();
}

TEST_F(ShippedCatalogue, EveryPrintNamesATemplateOfThePackageInAKnownFolder) {
    ASSERT_NO_FATAL_FAILURE(startWithThePackage());
    dpk::Table folders;
    folders.loadFromFile(catalogue() + QStringLiteral("cartelle.cds"));
    QSet<int> folderIds;
    QStringList names;
    for (folders.first(); !folders.eof(); folders.next()) {
        const int id = folders.field(QStringLiteral("iFolderId")).asInt();
        EXPECT_FALSE(folderIds.contains(id)) << id;
        folderIds.insert(id);
        names << folders.field(QStringLiteral("sFolderDesc")).asString();
        // Only ids 0 and 9999 may have a null parent.
        const bool top = id == 0 || id == 9999;
        EXPECT_EQ(folders.field(QStringLiteral("iParentId")).isNull(), top) << id;
    }
    // After the loop has reached eof, first() rewinds so the order of rows can be checked.
    folders.first();
    EXPECT_EQ(folders.field(QStringLiteral("iFolderId")).asInt(), 0); // the root comes first
    EXPECT_EQ(folderIds, (QSet<int>{0, 1, 2, 3, 4, 9, 10, 9999}));
    EXPECT_EQ(names, (QStringList{QStringLiteral("Stampe Mirello Scrutinio"), QStringLiteral("Quadri"),
                                  QStringLiteral("Pagelle"), QStringLiteral("Lettere"), QStringLiteral("Elenchi"),
                                  QStringLiteral("Verbali"), QStringLiteral("Allegati"),
                                  QStringLiteral("Stampe personalizzate")}));

    dpk::Table prints;
    prints.loadFromFile(catalogue() + QStringLiteral("stampe.cds"));
    QSet<QString> indexed;
    QSet<int> ids;
    for (prints.first(); !prints.eof(); prints.next()) {
        const QString file = prints.field(QStringLiteral("sNomeFile")).asString();
        SCOPED_TRACE(file.toStdString());
        // Each file name must resolve to a file in the catalogue with one of the template
        // extensions.
        EXPECT_TRUE(prints::PathInFolder(catalogue(), file, prints::TemplateExtensions()).has_value());
        // Duplicate file names are detected ignoring case, matching how names are matched on
        // install.
        EXPECT_FALSE(indexed.contains(file.toLower()));
        indexed.insert(file.toLower());
        const int id = prints.field(QStringLiteral("iStampaId")).asInt();
        EXPECT_FALSE(ids.contains(id));
        ids.insert(id);
        EXPECT_TRUE(folderIds.contains(prints.field(QStringLiteral("iFolderId")).asInt()));
        // Folder 9999 exists in the index but may hold no shipped print.
        EXPECT_NE(prints.field(QStringLiteral("iFolderId")).asInt(), 9999);
        EXPECT_EQ(prints.field(QStringLiteral("iTipo")).asInt(), 1);
        const int kind = prints.field(QStringLiteral("iSfiId")).asInt();
        EXPECT_TRUE(kind >= 0 && kind <= 2) << kind;
        EXPECT_FALSE(prints.field(QStringLiteral("sTitolo")).asString().isEmpty());
        EXPECT_FALSE(prints.field(QStringLiteral("sDescrizione")).asString().isEmpty());
    }
    // Every shipped template is in the index but the example, which is a custom print.
    for (const QString& t : sourceTemplates())
        EXPECT_EQ(indexed.contains(t.toLower()), t != QLatin1String("esempio.frf")) << t.toStdString();
}

} // namespace
