/*
 * Tests the duplication of a print template. CheckTemplateCopy sorts a typed name against the
 * source, the catalogue index and the files on disk, and CopyTemplate does the copy. The Folder
 * fixture builds a temporary catalogue folder with both index files and three templates, one of
 * which the index does not name. The first test runs a table of typed names through the check. The
 * second corrupts the index and checks that an existing file still blocks the copy. The third
 * checks that a failed copy leaves both source and target as they were.
 */
#include "gev/prints/printcatalogue.h"
#include "gev/prints/templatecopy.h"

#include "platform/files/messageerror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds one column definition for a dpk::Table; width is passed only for string columns and stays
// 0 for integer ones.
dpk::FieldDef def(const char* name, dpk::FieldType type, int width = 0) {
    dpk::FieldDef d;
    d.name = QString::fromUtf8(name);
    d.type = type;
    d.width = width;
    return d;
}

// ASSERT_TRUE inside a void helper returns from the helper only, so the calling test carries on
// after the failure is recorded.
void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Returns "(missing)" when the file cannot be opened, so a comparison fails with a readable value
// instead of an empty array.
QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// A catalogue folder whose index names "Pagella.frf" and "quadro.frf"; "mia.frf" is custom.
struct Folder {
    // The temporary tree, and every file the tests write into it, is removed when the Folder is
    // destroyed.
    QTemporaryDir root;
    QString folder;
    Folder() {
        QDir(root.path()).mkpath(QStringLiteral("GEV"));
        // Ends in a slash, so file names are appended to it directly.
        folder = root.path() + QStringLiteral("/GEV/");
        dpk::Table folders({def("iFolderId", dpk::FieldType::I4), def("sFolderDesc", dpk::FieldType::String, 50),
                            def("iParentId", dpk::FieldType::I4)});
        // Each row is added with append, filled through field() and committed with post; the root
        // folder's iParentId is left unset.
        folders.append();
        folders.field(u"iFolderId").setInt(0);
        folders.field(u"sFolderDesc").setString(QStringLiteral("Indice"));
        folders.post();
        folders.saveToFile(folder + QStringLiteral("cartelle.cds"));
        dpk::Table prints({def("iStampaId", dpk::FieldType::I4), def("sNomeFile", dpk::FieldType::String, 50),
                           def("sTitolo", dpk::FieldType::String, 200), def("iFolderId", dpk::FieldType::I4),
                           def("sDescrizione", dpk::FieldType::String, 200), def("iTipo", dpk::FieldType::I4)});
        int id = 0;
        // Gives ids 1 and 2, both in folder 0 with iTipo 1; title and description stay empty.
        for (const char* name : {"Pagella.frf", "quadro.frf"}) {
            prints.append();
            prints.field(u"iStampaId").setInt(++id);
            prints.field(u"sNomeFile").setString(QString::fromUtf8(name));
            prints.field(u"iFolderId").setInt(0);
            prints.field(u"iTipo").setInt(1);
            prints.post();
        }
        prints.saveToFile(folder + QStringLiteral("stampe.cds"));
        // mia.frf exists on disk but not in the index, so it is the custom print that an Overwrite
        // check finds.
        write(folder + QStringLiteral("Pagella.frf"), "pagella");
        write(folder + QStringLiteral("quadro.frf"), "quadro");
        write(folder + QStringLiteral("mia.frf"), "mia");
    }
};

// One typed name with the outcome, target name and message expected for it; Ready expects an empty
// message.
struct CheckCase {
    const char* typed;
    prints::CopyCheck::Outcome outcome;
    const char* target; // the name the copy gets
    const char* message;
};

TEST(TemplateCopy, ChecksTheNameAgainstTheSourceTheIndexAndTheFolder) {
    Folder f;
    const prints::PrintCatalogue catalogue = prints::PrintCatalogue::Load(f.folder);
    ASSERT_TRUE(catalogue.IsUsable());
    const char* same = "Impossibile duplicare. I nomi di origine e destinazione coincidono.";
    const char* bare = "Impossibile duplicare. Indicare solo il nome del file, senza cartelle.";
    // Traced cases: "Copia" gains ".frf"; "Copia.FRF" keeps the extension as typed; "  Copia  " is
    // trimmed; "copia.frf.txt" does not end in the extension, so ".frf" is appended; "PAGELLA"
    // matches the source regardless of case; "" becomes ".frf" and is rejected; "QUADRO" hits the
    // indexed print, and the message quotes the index spelling "quadro.frf".
    const CheckCase cases[] = {
        {"Copia", prints::CopyCheck::Ready, "Copia.frf", ""},
        {"Copia.frf", prints::CopyCheck::Ready, "Copia.frf", ""},
        {"Copia.FRF", prints::CopyCheck::Ready, "Copia.FRF", ""},
        {"  Copia  ", prints::CopyCheck::Ready, "Copia.frf", ""},
        {"copia.frf.txt", prints::CopyCheck::Ready, "copia.frf.txt.frf", ""},
        {"Pagella.frf", prints::CopyCheck::SameAsSource, "Pagella.frf", same},
        {"PAGELLA", prints::CopyCheck::SameAsSource, "PAGELLA.frf", same},
        {"pagella.FRF", prints::CopyCheck::SameAsSource, "pagella.FRF", same},
        {"", prints::CopyCheck::NotBareName, ".frf", bare},
        {"../fuori", prints::CopyCheck::NotBareName, "../fuori.frf", bare},
        {"sub/x.frf", prints::CopyCheck::NotBareName, "sub/x.frf", bare},
        {"..\\x", prints::CopyCheck::NotBareName, "..\\x.frf", bare},
        {"QUADRO", prints::CopyCheck::IndexedPrint, "QUADRO.frf",
         "Impossibile duplicare. \"quadro.frf\" è una stampa del catalogo e non può essere sovrascritta."},
        {"MIA", prints::CopyCheck::Overwrite, "MIA.frf", "File già presente nella cartella. Sovrascriverlo?"},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.typed);
        const prints::CopyCheck check =
            prints::CheckTemplateCopy(catalogue, QStringLiteral("Pagella.frf"), QString::fromUtf8(c.typed));
        EXPECT_EQ(check.outcome, c.outcome);
        EXPECT_EQ(check.targetName, QString::fromUtf8(c.target));
        EXPECT_EQ(check.message, QString::fromUtf8(c.message));
        // Only Ready and Overwrite produce a target path. Every refusal leaves it empty.
        const bool copies = c.outcome == prints::CopyCheck::Ready || c.outcome == prints::CopyCheck::Overwrite;
        EXPECT_EQ(check.targetPath.isEmpty(), !copies);
    }
    // The existing custom print is found whatever the spelling typed.
    EXPECT_EQ(prints::CheckTemplateCopy(catalogue, QStringLiteral("Pagella.frf"), QStringLiteral("MIA")).targetPath,
              f.folder + QStringLiteral("mia.frf"));
}

TEST(TemplateCopy, AnUnreadableIndexProtectsEveryExistingFile) {
    Folder f;
    // Overwrites the index with bytes that are not a table, so the catalogue loads as unusable.
    write(f.folder + QStringLiteral("stampe.cds"), "rotto");
    const prints::PrintCatalogue catalogue = prints::PrintCatalogue::Load(f.folder);
    ASSERT_FALSE(catalogue.IsUsable());
    // Even without a readable index, the existing "quadro.frf" is refused as an indexed print,
    // while a name with no file on disk can still be copied.
    EXPECT_EQ(prints::CheckTemplateCopy(catalogue, QStringLiteral("Pagella.frf"), QStringLiteral("quadro")).outcome,
              prints::CopyCheck::IndexedPrint);
    EXPECT_EQ(prints::CheckTemplateCopy(catalogue, QStringLiteral("Pagella.frf"), QStringLiteral("nuova")).outcome,
              prints::CopyCheck::Ready);
}

TEST(TemplateCopy, ReplacesTheTargetOnlyWithTheWholeCopy) {
    Folder f;
    // Replaces the existing mia.frf with the source's bytes.
    prints::CopyTemplate(f.folder + QStringLiteral("Pagella.frf"), f.folder + QStringLiteral("mia.frf"));
    EXPECT_EQ(read(f.folder + QStringLiteral("mia.frf")), QByteArray("pagella"));

    // A source that cannot be read leaves the target as it was.
    EXPECT_THROW(prints::CopyTemplate(f.folder + QStringLiteral("manca.frf"), f.folder + QStringLiteral("mia.frf")),
                 files::MessageError);
    EXPECT_EQ(read(f.folder + QStringLiteral("mia.frf")), QByteArray("pagella"));

    // A target that cannot be replaced (a folder of that name) stays, and so does the source.
    QDir(f.folder).mkdir(QStringLiteral("cartella.frf"));
    // Puts a file in the directory so its survival shows the directory was not replaced.
    write(f.folder + QStringLiteral("cartella.frf/dentro.txt"), "x");
    EXPECT_THROW(
        prints::CopyTemplate(f.folder + QStringLiteral("Pagella.frf"), f.folder + QStringLiteral("cartella.frf")),
        files::MessageError);
    EXPECT_EQ(read(f.folder + QStringLiteral("cartella.frf/dentro.txt")), QByteArray("x"));
    EXPECT_EQ(read(f.folder + QStringLiteral("Pagella.frf")), QByteArray("pagella"));
    // Assumes an intermediate file left by the failed copy would carry "tmp" in its name.
    const QStringList left = QDir(f.folder).entryList(QDir::Files);
    for (const QString& name : left)
        EXPECT_FALSE(name.contains(QLatin1String("tmp"), Qt::CaseInsensitive)) << name.toStdString();
}

} // namespace
