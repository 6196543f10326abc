// The work-folder catalogue: declared fields, case-insensitive names, the folder check.
#include "gev/classdata/workfolder.h"

#include "platform/datapacket/error.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cctype>

#include <gtest/gtest.h>

namespace {

using classdata::FolderState;
using dpk::FieldType;

// A folder holding every catalogue table, empty, as the export would lay it out.
class WorkFolder : public ::testing::Test {
protected:
    // Each catalogue file is written as an empty table under its catalogue spelling, so every test
    // starts from a folder that checkWorkFolder reports as Valid. Tests then remove, rewrite or
    // rename one file to produce a single other state.
    void SetUp() override {
        // If the temporary directory could not be created, the fixture stops here before writing
        // any file.
        ASSERT_TRUE(dir.isValid());
        for (const classdata::WorkFile& f : classdata::workFolderCatalog())
            classdata::emptyWorkTable(f.name).saveToFile(dir.filePath(f.name));
    }
    // Joins the name to the folder exactly as spelled, with no case lookup, so it can serve as the
    // expected value when checking workFilePath.
    QString path(const QString& name) const { return dir.filePath(name); }

    // QTemporaryDir deletes the folder and its contents when the fixture is destroyed, so each
    // test gets a fresh copy.
    QTemporaryDir dir;
};

TEST_F(WorkFolder, CompleteFolderIsValidWithOrWithoutTrailingSlash) {
    // The reason starts as non-empty text so the later check shows that a Valid result clears it
    // rather than leaving it as it was.
    QString reason = QStringLiteral("stale");
    EXPECT_EQ(classdata::checkWorkFolder(dir.path(), &reason), FolderState::Valid);
    EXPECT_TRUE(reason.isEmpty());
    // This call passes no reason pointer, which shows the out argument is optional. It also shows
    // that a trailing '/' on the folder path gives the same result.
    EXPECT_EQ(classdata::checkWorkFolder(dir.path() + QLatin1Char('/')), FolderState::Valid);
}

TEST_F(WorkFolder, MissingSessionFileMakesTheFolderUnusable) {
    // Only the session file is removed and every other table stays, so the Missing result comes
    // from that one file.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("ClsSes.xml"))));
    QString reason;
    EXPECT_EQ(classdata::checkWorkFolder(dir.path(), &reason), FolderState::Missing);
    // Streaming the reason into the failure message shows the actual text when the check fails.
    EXPECT_TRUE(reason.contains(QStringLiteral("ClsSes.xml"))) << reason.toStdString();
}

TEST_F(WorkFolder, UnreadableSessionFileMakesTheFolderUnusable) {
    QFile f(path(QStringLiteral("ClsSes.xml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The packet header is left unterminated, so the file exists but cannot be parsed. The check
    // reports this as Missing, the same as an absent file, and still gives some reason text.
    f.write("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
    f.close();
    QString reason;
    EXPECT_EQ(classdata::checkWorkFolder(dir.path(), &reason), FolderState::Missing);
    EXPECT_FALSE(reason.isEmpty());
}

TEST_F(WorkFolder, SessionFileWithoutPhaseFieldIsObsoleteEvenWithEveryOtherFilePresent) {
    // An older export: the same session row, without iAnsFreDwgId.
    std::vector<dpk::FieldDef> old;
    // The session file's declared fields are copied in order, skipping only iAnsFreDwgId. The
    // written file therefore differs from the catalogue by exactly that one field.
    for (const dpk::FieldDef& d : classdata::findWorkFile(QStringLiteral("ClsSes.xml"))->fields)
        if (d.name != QLatin1String("iAnsFreDwgId"))
            old.push_back(d);
    dpk::Table t(old);
    // One posted row is written, so the file has data and not just a header.
    t.append();
    t.field(u"iClsSesId").setInt(51202);
    t.field(u"sClsDesc").setString(QStringLiteral("5B"));
    t.post();
    t.saveToFile(path(QStringLiteral("ClsSes.xml")));

    QString reason;
    // Obsolete differs from Missing: the file parses but lacks a declared field, and the reason
    // names that field.
    EXPECT_EQ(classdata::checkWorkFolder(dir.path(), &reason), FolderState::Obsolete);
    EXPECT_TRUE(reason.contains(QStringLiteral("iAnsFreDwgId"))) << reason.toStdString();
}

TEST_F(WorkFolder, SessionFileFoundWhateverItsCase) {
    // After the rename, only an upper-case spelling of the session file exists in the folder, and
    // the check must still find it.
    ASSERT_TRUE(QFile::rename(path(QStringLiteral("ClsSes.xml")), path(QStringLiteral("CLSSES.XML"))));
    EXPECT_EQ(classdata::checkWorkFolder(dir.path()), FolderState::Valid);
}

TEST_F(WorkFolder, NamesInAnyCaseResolveToTheSameFile) {
    // With the file on disk as ClsAlu.xml, every spelling of the name, and a folder path with or
    // without a trailing slash, resolves to that one path.
    const QString spelled = classdata::workFilePath(dir.path(), QStringLiteral("ClsAlu.xml"));
    EXPECT_EQ(classdata::workFilePath(dir.path(), QStringLiteral("clsalu.xml")), spelled);
    EXPECT_EQ(classdata::workFilePath(dir.path() + QLatin1Char('/'), QStringLiteral("CLSALU.xml")), spelled);
    EXPECT_EQ(spelled, path(QStringLiteral("ClsAlu.xml")));

    // The file on disk written in another case is still the one found.
    ASSERT_TRUE(QFile::rename(spelled, path(QStringLiteral("clsalu.xml"))));
    // After the rename, lookup returns the spelling present on disk rather than the catalogue
    // spelling.
    EXPECT_EQ(classdata::workFilePath(dir.path(), QStringLiteral("ClsAlu.xml")), path(QStringLiteral("clsalu.xml")));
    EXPECT_EQ(classdata::workFilePath(dir.path(), QStringLiteral("ClsALu.xml")), path(QStringLiteral("clsalu.xml")));
}

// When no file is on disk, a catalogue name in any case comes back in the catalogue spelling, so
// tmpclsvot.xml becomes TmpClsVot.xml.
TEST(WorkFilePath, FileNotYetWrittenTakesTheCatalogueSpelling) {
    QTemporaryDir dir;
    EXPECT_EQ(classdata::workFilePath(dir.path(), QStringLiteral("tmpclsvot.xml")),
              dir.filePath(QStringLiteral("TmpClsVot.xml")));
    // A name outside the catalogue keeps the spelling asked for.
    EXPECT_EQ(classdata::workFilePath(dir.path(), QStringLiteral("Altro.xml")),
              dir.filePath(QStringLiteral("Altro.xml")));
}

TEST(WorkFolderCatalog, NamesAndFieldsAreUnique) {
    // Names are compared lower-cased because lookup ignores case, so two entries differing only in
    // case would clash.
    QSet<QString> names;
    for (const classdata::WorkFile& f : classdata::workFolderCatalog()) {
        EXPECT_FALSE(names.contains(f.name.toLower())) << f.name.toStdString();
        names.insert(f.name.toLower());
        // Each catalogue entry must declare at least one field.
        EXPECT_FALSE(f.fields.empty()) << f.name.toStdString();
        QSet<QString> fieldNames;
        for (const dpk::FieldDef& d : f.fields) {
            // Field names must be unique within each file, ignoring case. The same name may still
            // appear in several files, as iValDato does in the cases below.
            EXPECT_FALSE(fieldNames.contains(d.name.toLower())) << f.name.toStdString() << " " << d.name.toStdString();
            fieldNames.insert(d.name.toLower());
        }
    }
    // At least 45 distinct file names must be present; a larger catalogue still passes.
    EXPECT_GE(names.size(), 45);
}

TEST(WorkFolderCatalog, LookupIgnoresCaseAndRefusesUnknownNames) {
    // Case is folded across the whole name, extension included, and the entry found carries its
    // catalogue spelling.
    const classdata::WorkFile* f = classdata::findWorkFile(QStringLiteral("clsvot.XML"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->name, QStringLiteral("ClsVot.xml"));
    // The extension is part of the name, so "ClsVot" without ".xml" finds nothing. A file outside
    // the catalogue, such as Info.ini, also yields nullptr.
    EXPECT_EQ(classdata::findWorkFile(QStringLiteral("ClsVot")), nullptr);
    EXPECT_EQ(classdata::findWorkFile(QStringLiteral("Info.ini")), nullptr);
    // For an unknown name, findWorkFile returns nullptr, but emptyWorkTable throws dpk::Error.
    EXPECT_THROW(classdata::emptyWorkTable(QStringLiteral("Nessuno.xml")), dpk::Error);
}

// Every empty table written and read back keeps its declared fields.
TEST(WorkFolderCatalog, EmptyTablesRoundTripWithTheirDeclaredFields) {
    QTemporaryDir dir;
    for (const classdata::WorkFile& f : classdata::workFolderCatalog()) {
        dpk::Table t = classdata::emptyWorkTable(f.name);
        // A fresh table has no records and exactly the declared field list.
        EXPECT_EQ(t.recordCount(), 0);
        EXPECT_EQ(t.fields(), f.fields) << f.name.toStdString();
        t.saveToFile(dir.filePath(f.name));
        dpk::Table back;
        back.loadFromFile(dir.filePath(f.name));
        // A count mismatch ends the whole test here, because the index loop below would otherwise
        // read past the end of the shorter vector.
        ASSERT_EQ(back.fieldCount(), static_cast<int>(f.fields.size())) << f.name.toStdString();
        for (int i = 0; i < back.fieldCount(); ++i) {
            // fieldCount returns int while the field vector is indexed by std::size_t, hence the
            // casts.
            const dpk::FieldDef& got = back.fields()[static_cast<std::size_t>(i)];
            const dpk::FieldDef& want = f.fields[static_cast<std::size_t>(i)];
            EXPECT_EQ(got.name, want.name) << f.name.toStdString();
            EXPECT_EQ(got.type, want.type) << f.name.toStdString() << " " << want.name.toStdString();
            EXPECT_EQ(got.width, want.width) << f.name.toStdString() << " " << want.name.toStdString();
            EXPECT_EQ(got.subtype, want.subtype) << f.name.toStdString() << " " << want.name.toStdString();
        }
    }
}

// Types and widths that the boards and prints depend on.
struct FieldCase {
    // The file name as passed to emptyWorkTable, in catalogue spelling.
    const char* file;
    const char* field;
    FieldType type;
    // The expected width, where -1 means the width is not checked.
    int width;
    const char* subtype;
};

// Each FieldCase in the list below becomes its own test instance.
class DeclaredField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(DeclaredField, HasTheTypeAndWidthOfItsKind) {
    const FieldCase& c = GetParam();
    const dpk::Table t = classdata::emptyWorkTable(QString::fromLatin1(c.file));
    // A negative index means the field is not declared, and the assertion stops before fields() is
    // indexed with it.
    const int i = t.fieldIndex(QString::fromLatin1(c.field));
    ASSERT_GE(i, 0) << c.file << " " << c.field;
    const dpk::FieldDef& d = t.fields()[static_cast<std::size_t>(i)];
    EXPECT_EQ(d.type, c.type);
    // Only widths of 0 or more are compared. The value 0 is a real expectation, used here for I4
    // fields, and is not the same as skipping the check.
    if (c.width >= 0) {
        EXPECT_EQ(d.width, c.width);
    }
    // The subtype is always compared. An empty string expects no subtype, while the BinHex note
    // fields expect "Text".
    EXPECT_EQ(d.subtype, QString::fromLatin1(c.subtype));
}

// Some field names are listed under several files, such as iValDato, sDocNome and sMatCodUser, so
// each file's declaration is checked on its own.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, DeclaredField,
    ::testing::Values(FieldCase{"ClsSes.xml", "iAnsFreDwgId", FieldType::I4, 0, ""},
                      FieldCase{"ClsMat.xml", "iMatRmaPstOrdine", FieldType::I4, 0, ""},
                      FieldCase{"ClsMat.xml", "sMatCodUser", FieldType::String, 3, ""},
                      FieldCase{"ClsMat.xml", "sMatLDesc", FieldType::String, 100, ""},
                      FieldCase{"ClsMat.xml", "sMatSDesc", FieldType::String, 50, ""},
                      FieldCase{"ClsVot.xml", "sValSDesc", FieldType::String, 50, ""},
                      FieldCase{"ClsVot.xml", "sValLDesc", FieldType::String, 100, ""},
                      FieldCase{"ClsVot.xml", "bValSuff", FieldType::I4, 0, ""},
                      FieldCase{"ClsVot.xml", "bValInMed", FieldType::I4, 0, ""},
                      FieldCase{"ClsVot.xml", "iValDato", FieldType::R8, -1, ""},
                      FieldCase{"ClsVtp.xml", "iValDato", FieldType::R8, -1, ""},
                      FieldCase{"LivVtp.xml", "iValDato", FieldType::R8, -1, ""},
                      FieldCase{"ClsVot.xml", "dInsert", FieldType::DateTime, -1, ""},
                      FieldCase{"ClsVot.xml", "dStart", FieldType::Date, -1, ""},
                      FieldCase{"ClsNot.xml", "bNotNota", FieldType::BinHex, -1, "Text"},
                      FieldCase{"ClsNot.xml", "sDocNome", FieldType::String, 121, ""},
                      FieldCase{"ClsGdz.xml", "bGdzGiudizio", FieldType::BinHex, -1, "Text"},
                      FieldCase{"Gdt_GdzTemplate.xml", "bGdtGiudizio", FieldType::BinHex, -1, "Text"},
                      FieldCase{"Cno_ClassiNoteOre.xml", "bCnoNota", FieldType::BinHex, -1, "Text"},
                      FieldCase{"ClsCre.xml", "fCreMediaVoti", FieldType::R8, -1, ""},
                      FieldCase{"ClsCre.xml", "bCreNota", FieldType::BinHex, -1, "Text"},
                      FieldCase{"ClsDeb.xml", "sDocAttr", FieldType::String, 121, ""},
                      FieldCase{"ClsDeb.xml", "sDocVer", FieldType::String, 121, ""},
                      FieldCase{"ClsDeb.xml", "sMatCodUser", FieldType::String, 3, ""},
                      FieldCase{"ClsDeb.xml", "bDebNota", FieldType::BinHex, -1, "Text"},
                      FieldCase{"ClsDeb.xml", "dDebVer", FieldType::Date, -1, ""},
                      FieldCase{"MVtpDeb.xml", "fPrpScaLivValore", FieldType::R8, -1, ""},
                      FieldCase{"DocCls.xml", "sDocNome", FieldType::String, 121, ""},
                      FieldCase{"Ricog.xml", "sAnaCognomeNome", FieldType::String, 120, ""},
                      FieldCase{"Ricog.xml", "fMediaVoti", FieldType::R8, -1, ""},
                      FieldCase{"DocClsOrdinati.xml", "Nome Docente", FieldType::String, 65, ""},
                      FieldCase{"Bnd_Bande.xml", "dDelete", FieldType::Date, -1, ""}),
    [](const ::testing::TestParamInfo<FieldCase>& p) {
        // Each test is named from its file and field. For example, "ClsNot.xml" with "bNotNota"
        // becomes ClsNot_xml_bNotNota, and "Nome Docente" becomes Nome_Docente. Names must be
        // unique, so no file and field pair may repeat.
        std::string n = std::string(p.param.file) + "_" + p.param.field;
        // The character is cast to unsigned char because std::isalnum is undefined for negative
        // char values.
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

} // namespace
