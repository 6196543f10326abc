/*
 * Checks PrintCatalogue, which is either built from a folder index and a print index given as
 * tables or loaded with Load from cartelle.cds and stampe.cds in a catalogue folder. Tree returns
 * the folder hierarchy with the custom folder 9999 on top; Prints(folder, kind) lists the prints
 * of one folder that exist on disk, fit their type and match the meeting kind; CustomPrints lists
 * the .frf files the index does not name. The same file also covers ValidateIndexPair,
 * CatalogueVersion and ActionsFor. Tests work in a temporary root holding USR/GEV and ETC, so
 * names that climb out of the catalogue folder have a real target.
 */
#include "gev/prints/printcatalogue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using prints::FolderNode;
using prints::PrintCatalogue;
using prints::PrintLine;

dpk::FieldDef def(const char* name, dpk::FieldType type, int width = 0) {
    dpk::FieldDef d;
    d.name = QString::fromUtf8(name);
    d.type = type;
    d.width = width;
    return d;
}

// Empty optionals leave the field unset, the way tests write rows without an id or parent.
struct FolderRow {
    std::optional<int> id;
    const char* desc;
    std::optional<int> parent;
};

struct PrintRow {
    int id;
    const char* file;
    int folder;
    int type;
    // With no sfi the iSfiId field is left unset; it is the meeting kind that Prints filters on.
    std::optional<int> sfi = std::nullopt;
    const char* desc = "";
};

dpk::Table folderTable(const std::vector<FolderRow>& rows) {
    dpk::Table t({def("iFolderId", dpk::FieldType::I4), def("sFolderDesc", dpk::FieldType::String, 50),
                  def("iParentId", dpk::FieldType::I4)});
    for (const FolderRow& r : rows) {
        t.append();
        if (r.id)
            t.field(u"iFolderId").setInt(*r.id);
        t.field(u"sFolderDesc").setString(QString::fromUtf8(r.desc));
        if (r.parent)
            t.field(u"iParentId").setInt(*r.parent);
        t.post();
    }
    return t;
}

// With withKind false the table has no iSfiId column at all, as in an index without meeting kinds.
dpk::Table printTable(const std::vector<PrintRow>& rows, bool withKind = true) {
    std::vector<dpk::FieldDef> fields = {def("iStampaId", dpk::FieldType::I4),
                                         def("sNomeFile", dpk::FieldType::String, 50),
                                         def("sTitolo", dpk::FieldType::String, 200),
                                         def("iFolderId", dpk::FieldType::I4),
                                         def("sDescrizione", dpk::FieldType::String, 200),
                                         def("iTipo", dpk::FieldType::I4)};
    if (withKind)
        fields.push_back(def("iSfiId", dpk::FieldType::I4));
    dpk::Table t(fields);
    for (const PrintRow& r : rows) {
        t.append();
        t.field(u"iStampaId").setInt(r.id);
        t.field(u"sNomeFile").setString(QString::fromUtf8(r.file));
        // Titles are "Titolo" plus the id, e.g. "Titolo 1", which the listing test checks.
        t.field(u"sTitolo").setString(QStringLiteral("Titolo %1").arg(r.id));
        t.field(u"iFolderId").setInt(r.folder);
        t.field(u"sDescrizione").setString(QString::fromUtf8(r.desc));
        t.field(u"iTipo").setInt(r.type);
        if (withKind && r.sfi)
            t.field(u"iSfiId").setInt(*r.sfi);
        t.post();
    }
    return t;
}

// Only the file's existence matters to the catalogue in these tests; the content is a bare report
// element.
void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("<report/>");
}

// A root folder with the catalogue folder "USR/GEV" below it.
struct Catalogue {
    // The temporary root and everything under it are removed with the object.
    QTemporaryDir root;
    QString folder;
    Catalogue() {
        QDir(root.path()).mkpath(QStringLiteral("USR/GEV"));
        QDir(root.path()).mkpath(QStringLiteral("ETC"));
        // folder ends with '/', so file() can just append a name; from it, "../../ETC/gevPerc.ini"
        // leads to the ETC folder made above.
        folder = root.path() + QStringLiteral("/USR/GEV/");
    }
    QString file(const char* name) const { return folder + QString::fromUtf8(name); }
};

// The tree as text: "id:text(children)" per node.
QString treeText(const std::vector<FolderNode>& nodes) {
    // Children are written in brackets after their parent, e.g. "0:Indice(1:A(2:B)) 9999:Stampe
    // personalizzate".
    QStringList parts;
    for (const FolderNode& n : nodes) {
        QString s = QStringLiteral("%1:%2").arg(n.folderId).arg(n.text);
        if (!n.children.empty())
            s += QLatin1Char('(') + treeText(n.children) + QLatin1Char(')');
        parts << s;
    }
    return parts.join(QLatin1Char(' '));
}

QList<int> ids(const std::vector<PrintLine>& lines) {
    QList<int> out;
    for (const PrintLine& l : lines)
        out << l.stampaId;
    return out;
}

QStringList names(const std::vector<PrintLine>& lines) {
    QStringList out;
    for (const PrintLine& l : lines)
        out << l.fileName;
    return out;
}

struct TreeCase {
    const char* what;
    std::vector<FolderRow> folders;
    const char* tree;
};

class CatalogueTree : public testing::TestWithParam<TreeCase> {};

TEST_P(CatalogueTree, PlacesEveryFolderIdOnceUnderItsParent) {
    // A one-row print index goes with each folder case, since only the tree is under test.
    const TreeCase& c = GetParam();
    Catalogue cat;
    PrintCatalogue catalogue(cat.folder, folderTable(c.folders), printTable({{1, "a.frf", 1, 1}}));
    ASSERT_TRUE(catalogue.IsUsable()) << catalogue.Problem().toStdString();
    EXPECT_EQ(treeText(catalogue.Tree()), QString::fromUtf8(c.tree));
}

// The cases show the rules Tree keeps: children sort by text, not by id; a repeated id keeps its
// first row and drops the rest; rows in a cycle, without an id or without a parent are left out;
// the root appears once even when its row names a parent; a row with id 9999 keeps its own text
// and stays at the top, with nothing under it; without that row, 9999 is added as "Stampe
// personalizzate".
INSTANTIATE_TEST_SUITE_P(
    Folders, CatalogueTree,
    testing::Values(
        TreeCase{"ordered",
                 {{0, "Indice", {}},
                  {2, "Pagelle", 0},
                  {1, "Tabelloni", 0},
                  {3, "Lettere", 0},
                  {9999, "Personalizzate", {}}},
                 "0:Indice(3:Lettere 2:Pagelle 1:Tabelloni) 9999:Personalizzate"},
        TreeCase{"same name, own ids",
                 {{0, "Indice", {}}, {1, "Verbali", 0}, {2, "Verbali", 1}, {3, "Verbali", 0}},
                 "0:Indice(1:Verbali(2:Verbali) 3:Verbali) 9999:Stampe personalizzate"},
        TreeCase{"cycle below the root",
                 {{0, "Indice", {}}, {1, "A", 0}, {2, "B", 1}, {1, "A di nuovo", 2}},
                 "0:Indice(1:A(2:B)) 9999:Stampe personalizzate"},
        TreeCase{"cycle away from the root",
                 {{0, "Indice", 5}, {5, "X", 6}, {6, "Y", 5}, {7, "Z", 0}},
                 "0:Indice(7:Z) 9999:Stampe personalizzate"},
        TreeCase{"root under its own child",
                 {{0, "Indice", 1}, {1, "A", 0}, {0, "Indice bis", 1}},
                 "0:Indice(1:A) 9999:Stampe personalizzate"},
        TreeCase{"root parent of itself", {{0, "Indice", 0}, {1, "A", 0}}, "0:Indice(1:A) 9999:Stampe personalizzate"},
        TreeCase{"duplicate id keeps the first row",
                 {{0, "Indice", {}}, {4, "Primo", 0}, {4, "Secondo", 0}, {8, "Figlio", 4}},
                 "0:Indice(4:Primo(8:Figlio)) 9999:Stampe personalizzate"},
        TreeCase{
            "custom folder not nested", {{0, "Indice", {}}, {9999, "Mie", 0}, {1, "A", 9999}}, "0:Indice 9999:Mie"},
        TreeCase{"rows without id or parent",
                 {{0, "Indice", {}}, {{}, "Senza id", 0}, {2, "Orfana", {}}},
                 "0:Indice 9999:Stampe personalizzate"}),
    [](const testing::TestParamInfo<TreeCase>& p) {
        // gtest parameter names may hold only letters, digits and underscores, so "same name, own
        // ids" becomes "same_name__own_ids".
        std::string name;
        for (const char* s = p.param.what; *s; ++s)
            name += std::isalnum(static_cast<unsigned char>(*s)) ? *s : '_';
        return name;
    });

struct DamageCase {
    const char* what;
    const char* file; // the index that is damaged
    // Empty bytes mean a missing file, unless writeEmptyTable or dropField ask for a table
    // instead.
    QByteArray bytes; // its content; empty: the file is missing
    bool writeEmptyTable = false;
    bool dropField = false;
    const char* message;
};

TEST(CatalogueLoad, AnEmptyOrDamagedIndexLeavesOnlyTheCustomFolderAndNamesTheFile) {
    const DamageCase cases[] = {
        {"folder index missing",
         "cartelle.cds",
         {},
         false,
         false,
         "L'indice \"cartelle.cds\" non è presente nella cartella delle stampe"},
        {"print index missing",
         "stampe.cds",
         {},
         false,
         false,
         "L'indice \"stampe.cds\" non è presente nella cartella delle stampe"},
        {"folder index garbage", "cartelle.cds", QByteArray("not a packet at all"), false, false,
         "L'indice \"cartelle.cds\" è danneggiato e non può essere letto."},
        {"print index without rows", "stampe.cds", QByteArray(), true, false, "L'indice \"stampe.cds\" è vuoto."},
        {"folder index without a field", "cartelle.cds", QByteArray(), false, true,
         "L'indice \"cartelle.cds\" è danneggiato: manca il campo iParentId."},
        {"print index without a field", "stampe.cds", QByteArray(), false, true,
         "L'indice \"stampe.cds\" è danneggiato: manca il campo iTipo."},
        {"folder index without rows", "cartelle.cds", QByteArray(), true, false, "L'indice \"cartelle.cds\" è vuoto."},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.what);
        Catalogue cat;
        // A sound pair of indexes and two templates are written first; only the file named by the
        // case is then damaged.
        folderTable({{0, "Indice", {}}, {1, "Tabelloni", 0}}).saveToFile(cat.file("cartelle.cds"));
        printTable({{1, "quadro.frf", 1, 1}}).saveToFile(cat.file("stampe.cds"));
        touch(cat.file("quadro.frf"));
        touch(cat.file("mia.frf"));
        const QString damaged = cat.file(c.file);
        const bool folders = QString::fromUtf8(c.file) == QLatin1String("cartelle.cds");
        // The file is removed first, so the cases that write nothing leave it missing.
        QFile::remove(damaged);
        if (c.writeEmptyTable) {
            (folders ? folderTable({}) : printTable({})).saveToFile(damaged);
        } else if (c.dropField) {
            dpk::Table t = folders ? folderTable({{0, "Indice", {}}}) : printTable({{1, "quadro.frf", 1, 1}});
            // The print table has seven fields with iSfiId last, so dropping two loses iTipo as
            // well; the folder table loses only iParentId; each message names that field.
            dpk::Table narrow(std::vector<dpk::FieldDef>(t.fields().begin(), t.fields().end() - (folders ? 1 : 2)));
            // Rows are copied into the narrower table, keeping the fields it still has.
            narrow.appendRowsFrom(t);
            narrow.saveToFile(damaged);
        } else if (!c.bytes.isEmpty()) {
            QFile f(damaged);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        // Every case ends with an unusable catalogue whose tree holds only the default custom
        // folder, and whose custom prints still list mia.frf.
        const PrintCatalogue catalogue = PrintCatalogue::Load(cat.folder);
        EXPECT_FALSE(catalogue.IsUsable());
        EXPECT_TRUE(catalogue.Problem().startsWith(QString::fromUtf8(c.message))) << catalogue.Problem().toStdString();
        EXPECT_EQ(treeText(catalogue.Tree()), QStringLiteral("9999:Stampe personalizzate"));
        EXPECT_TRUE(catalogue.Prints(1, 0).empty());
        // The custom prints stay reachable.
        EXPECT_TRUE(names(catalogue.CustomPrints()).contains(QStringLiteral("mia.frf")));
    }
}

TEST(CatalogueLoad, FindsTheIndexFilesWithoutRegardToCase) {
    Catalogue cat;
    // The index names are written in other cases than the expected "cartelle.cds" and
    // "stampe.cds", and Load must still find them.
    folderTable({{0, "Indice", {}}, {1, "Tabelloni", 0}}).saveToFile(cat.file("CARTELLE.CDS"));
    printTable({{1, "quadro.frf", 1, 1}}).saveToFile(cat.file("Stampe.cds"));
    touch(cat.file("quadro.frf"));
    const PrintCatalogue catalogue = PrintCatalogue::Load(cat.folder);
    ASSERT_TRUE(catalogue.IsUsable()) << catalogue.Problem().toStdString();
    EXPECT_EQ(treeText(catalogue.Tree()), QStringLiteral("0:Indice(1:Tabelloni) 9999:Stampe personalizzate"));
    EXPECT_EQ(ids(catalogue.Prints(1, 0)), QList<int>{1});
}

struct KindCase {
    int sessionKind;
    bool indexHasKind;
    QList<int> listed;
};

TEST(CatalogueList, KeepsThePrintsOfTheMeetingKind) {
    // 10: any meeting, 11: term meeting, 12 and 13: final meeting, 14: no kind given.
    const std::vector<PrintRow> rows = {{12, "c.frf", 1, 1, 2}, {10, "a.frf", 1, 1, 0}, {11, "b.frf", 1, 1, 1},
                                        {13, "d.frf", 1, 1, 3}, {14, "e.frf", 1, 1},    {15, "f.frf", 2, 1, 0}};
    // Kind 1 keeps 10, 11 and 14; kinds 2 and 3 both keep 10, 12, 13 and 14; kind 0, or an index
    // without iSfiId, keeps every print of folder 1; print 15 never shows, being in folder 2. The
    // rows start with 12 but the list starts with 10, so Prints sorts; ids and titles sort alike
    // here.
    const KindCase cases[] = {
        {1, true, {10, 11, 14}},         {2, true, {10, 12, 13, 14}},      {3, true, {10, 12, 13, 14}},
        {0, true, {10, 11, 12, 13, 14}}, {1, false, {10, 11, 12, 13, 14}}, {2, false, {10, 11, 12, 13, 14}},
    };
    Catalogue cat;
    for (const char* n : {"a.frf", "b.frf", "c.frf", "d.frf", "e.frf", "f.frf"})
        touch(cat.file(n));
    for (const KindCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.sessionKind << " field " << c.indexHasKind);
        PrintCatalogue catalogue(cat.folder, folderTable({{0, "Indice", {}}, {1, "A", 0}, {2, "B", 0}}),
                                 printTable(rows, c.indexHasKind));
        EXPECT_EQ(ids(catalogue.Prints(1, c.sessionKind)), c.listed);
    }
}

TEST(CatalogueList, ListsTemplatesThatExistInsideTheFolderAndPdfsAlways) {
    Catalogue cat;
    touch(cat.file("quadro.frf"));
    touch(cat.root.path() + QStringLiteral("/ETC/gevPerc.ini"));
    touch(cat.root.path() + QStringLiteral("/USR/fuori.frf"));
    // A symbolic link inside the catalogue folder that points to a file outside it.
    ASSERT_TRUE(QFile::link(cat.root.path() + QStringLiteral("/USR/fuori.frf"), cat.file("link.frf")));
    const std::vector<PrintRow> rows = {
        {1, "quadro.frf", 1, 1, 0, "<b>grassetto</b>"},
        {2, "QUADRO.FRF", 1, 1},            // another spelling of an existing file
        {3, "manca.frf", 1, 1},             // missing file
        {4, "../../ETC/gevPerc.ini", 1, 1}, // outside, wrong extension
        {5, "../fuori.frf", 1, 1},          // outside
        {6, "link.frf", 1, 1},              // a link that leads outside
        {7, "regolamento.pdf", 1, 2},       // PDF: always
        {8, "quadro.frf", 1, 0},            // unknown type
        {9, "quadro.frf", 1, 3},            // no such type
        {10, "quadro.frf", 2, 1},           // another folder
    };
    PrintCatalogue catalogue(cat.folder, folderTable({{0, "Indice", {}}, {1, "A", 0}, {2, "B", 0}}), printTable(rows));
    const std::vector<PrintLine> lines = catalogue.Prints(1, 1);
    // Only 1, 2 and 7 are listed: missing files, names outside the folder or without .frf, the
    // outward link, types 0 and 3 and the print of folder 2 are dropped.
    EXPECT_EQ(ids(lines), (QList<int>{1, 2, 7}));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].path, QDir(cat.folder).filePath(QStringLiteral("quadro.frf")));
    EXPECT_EQ(lines[0].description, QStringLiteral("<b>grassetto</b>"));
    EXPECT_EQ(lines[0].title, QStringLiteral("Titolo 1"));
    // The upper-case name resolves to the existing file's own spelling.
    EXPECT_EQ(lines[1].path, QDir(cat.folder).filePath(QStringLiteral("quadro.frf")));
    EXPECT_EQ(lines[2].type, prints::kTypePdf);
    // A PDF is listed with no file path.
    EXPECT_TRUE(lines[2].path.isEmpty());
}

TEST(CatalogueList, TwoFoldersWithTheSameNameKeepTheirOwnPrints) {
    Catalogue cat;
    touch(cat.file("a.frf"));
    touch(cat.file("b.frf"));
    // The two folders share a name but have their own ids, and each print was placed in the folder
    // with the same id as itself.
    PrintCatalogue catalogue(cat.folder, folderTable({{0, "Indice", {}}, {1, "Verbali", 0}, {2, "Verbali", 0}}),
                             printTable({{1, "a.frf", 1, 1}, {2, "b.frf", 2, 1}}));
    const std::vector<FolderNode> tree = catalogue.Tree();
    ASSERT_EQ(tree.front().children.size(), 2u);
    for (const FolderNode& node : tree.front().children) {
        const std::vector<PrintLine> lines = catalogue.Prints(node.folderId, 0);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].stampaId, node.folderId);
    }
}

TEST(CatalogueCustom, AHandAddedTemplateIsCustomUntilTheIndexNamesIt) {
    Catalogue cat;
    folderTable({{0, "Indice", {}}, {1, "A", 0}}).saveToFile(cat.file("cartelle.cds"));
    printTable({{1, "Quadro.frf", 1, 1}}).saveToFile(cat.file("stampe.cds"));
    touch(cat.file("quadro.frf"));
    touch(cat.file("Zeta.frf"));
    touch(cat.file("alfa.FRF"));
    touch(cat.file("note.txt"));
    QDir(cat.folder).mkdir(QStringLiteral("cartella.frf"));
    touch(cat.root.path() + QStringLiteral("/USR/fuori.frf"));
    ASSERT_TRUE(QFile::link(cat.root.path() + QStringLiteral("/USR/fuori.frf"), cat.file("link.frf")));

    // quadro.frf is named by the index as "Quadro.frf", so it is not custom; note.txt lacks .frf,
    // cartella.frf is a directory and link.frf leads outside. The order ignores case: alfa, then
    // Zeta.
    EXPECT_EQ(names(PrintCatalogue::Load(cat.folder).CustomPrints()),
              (QStringList{QStringLiteral("alfa.FRF"), QStringLiteral("Zeta.frf")}));

    touch(cat.file("mia.frf"));
    PrintCatalogue catalogue = PrintCatalogue::Load(cat.folder);
    // Listing the custom folder gives the same files, here with a meeting kind passed, each with
    // its full path and the file name as its title.
    const std::vector<PrintLine> custom = catalogue.Prints(prints::kCustomFolderId, 2);
    EXPECT_EQ(names(custom),
              (QStringList{QStringLiteral("alfa.FRF"), QStringLiteral("mia.frf"), QStringLiteral("Zeta.frf")}));
    EXPECT_EQ(custom[1].path, cat.file("mia.frf"));
    EXPECT_EQ(custom[1].title, QStringLiteral("mia.frf"));
    EXPECT_EQ(custom[1].folderId, prints::kCustomFolderId);

    // Once the index names "MIA.FRF", mia.frf stops being custom; NamesFile compares without
    // regard to case.
    printTable({{1, "Quadro.frf", 1, 1}, {2, "MIA.FRF", 1, 1}}).saveToFile(cat.file("stampe.cds"));
    catalogue = PrintCatalogue::Load(cat.folder);
    EXPECT_EQ(names(catalogue.CustomPrints()), (QStringList{QStringLiteral("alfa.FRF"), QStringLiteral("Zeta.frf")}));
    EXPECT_TRUE(catalogue.NamesFile(QStringLiteral("mia.frf")));
    EXPECT_FALSE(catalogue.NamesFile(QStringLiteral("zeta.frf")));
}

struct FaultCase {
    const char* what;
    std::vector<FolderRow> folders;
    std::vector<PrintRow> prints;
    const char* message; // empty: no fault
};

TEST(CatalogueValidation, ReportsTheFirstFaultWithItsRow) {
    // A sound folder pair: the root, two nested folders and the custom folder with no parent; the
    // prints cover types 1, 2 and 0.
    const std::vector<FolderRow> good = {{0, "Indice", {}}, {1, "A", 0}, {2, "B", 1}, {9999, "Mie", {}}};
    const std::vector<PrintRow> goodPrints = {{1, "a.frf", 1, 1}, {2, "b.pdf", 2, 2}, {3, "c.frf", 1, 0}};
    const FaultCase cases[] = {
        {"sound", good, goodPrints, ""},
        {"no folders", {}, goodPrints, "\"cartelle.cds\": l'indice delle cartelle è vuoto."},
        {"root not first",
         {{1, "A", 0}, {0, "Indice", {}}},
         goodPrints,
         "\"cartelle.cds\", riga 1: la prima riga deve essere l'indice (iFolderId 0, iParentId vuoto)."},
        {"root with a parent",
         {{0, "Indice", 1}, {1, "A", 0}},
         goodPrints,
         "\"cartelle.cds\", riga 1: la prima riga deve essere l'indice (iFolderId 0, iParentId vuoto)."},
        {"duplicate id",
         {{0, "Indice", {}}, {1, "A", 0}, {2, "B", 0}, {1, "C", 0}},
         goodPrints,
         "\"cartelle.cds\", riga 4: iFolderId 1 è già usato alla riga 2."},
        {"no id",
         {{0, "Indice", {}}, {{}, "A", 0}},
         goodPrints,
         "\"cartelle.cds\", riga 2: la cartella non ha un iFolderId."},
        {"cycle",
         {{0, "Indice", {}}, {1, "A", 0}, {2, "B", 3}, {3, "C", 2}},
         goodPrints,
         "\"cartelle.cds\", riga 3: la cartella fa parte di un ciclo."},
        {"missing parent",
         {{0, "Indice", {}}, {1, "A", 7}},
         goodPrints,
         "\"cartelle.cds\", riga 2: la cartella superiore 7 non esiste."},
        {"orphan",
         {{0, "Indice", {}}, {1, "A", {}}},
         goodPrints,
         "\"cartelle.cds\", riga 2: la cartella non ha un iParentId."},
        {"under the custom folder",
         {{0, "Indice", {}}, {9999, "Mie", {}}, {1, "A", 9999}},
         goodPrints,
         "\"cartelle.cds\", riga 3: la cartella superiore 9999 non esiste."},
        {"custom with a parent",
         {{0, "Indice", {}}, {9999, "Mie", 0}},
         goodPrints,
         "\"cartelle.cds\", riga 2: la cartella delle stampe personalizzate non deve avere iParentId."},
        {"hostile name",
         good,
         {{1, "a.frf", 1, 1}, {2, "../../ETC/gevPerc.ini", 1, 1}},
         "\"stampe.cds\", riga 2: il nome \"../../ETC/gevPerc.ini\" non è un semplice nome di file con estensione "
         ".frf."},
        {"template named pdf",
         good,
         {{1, "a.pdf", 1, 1}},
         "\"stampe.cds\", riga 1: il nome \"a.pdf\" non è un semplice nome di file con estensione .frf."},
        {"bad type",
         good,
         {{1, "a.frf", 1, 1}, {2, "b.frf", 1, 5}},
         "\"stampe.cds\", riga 2: iTipo deve valere 0, 1 o 2."},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto fault = prints::ValidateIndexPair(folderTable(c.folders), printTable(c.prints));
        // An empty C string marks a sound case.
        if (*c.message == 0) {
            // The message is streamed only when the expectation fails, which is exactly when fault
            // holds a value.
            EXPECT_EQ(fault, std::nullopt) << (fault ? fault->message.toStdString() : std::string());
            continue;
        }
        ASSERT_TRUE(fault.has_value());
        EXPECT_EQ(fault->message, QString::fromUtf8(c.message));
    }

    // A missing field, named with its file.
    dpk::Table narrow({def("iFolderId", dpk::FieldType::I4)});
    const auto fault = prints::ValidateIndexPair(narrow, printTable(goodPrints));
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->message, QStringLiteral("\"cartelle.cds\": manca il campo sFolderDesc."));
    EXPECT_EQ(fault->row, 0);
    // The same narrow table used as the print index gives a fault blamed on stampe.cds.
    const auto printFault = prints::ValidateIndexPair(folderTable(good), narrow);
    ASSERT_TRUE(printFault.has_value());
    EXPECT_EQ(printFault->fileName, QStringLiteral("stampe.cds"));
}

TEST(CatalogueVersion, ReadsTheVersionWhenThereIsOne) {
    Catalogue cat;
    // With no VER.cds in the folder the version is an empty string.
    EXPECT_EQ(prints::CatalogueVersion(cat.folder), QString());
    dpk::Table ver({def("sVersione", dpk::FieldType::String, 20)});
    ver.append();
    ver.field(u"sVersione").setString(QStringLiteral("2.1"));
    ver.post();
    ver.saveToFile(cat.file("VER.cds"));
    EXPECT_EQ(prints::CatalogueVersion(cat.folder), QStringLiteral("2.1"));
}

} // namespace

namespace {

struct ActionCase {
    const char* what;
    std::optional<PrintLine> line;
    prints::PrintActions actions;
};

TEST(CatalogueActions, ButtonsFollowTheFolderAndTypeOfTheSelectedLine) {
    // Builds a selected line from just the folder, type and path, the three things the cases vary.
    const auto line = [](int folder, int type, const char* path) {
        PrintLine l;
        l.folderId = folder;
        l.type = type;
        l.path = QString::fromUtf8(path);
        return l;
    };
    // No selection, an indexed PDF, a template with an empty path and an unknown type all expect
    // the default-constructed actions; an indexed template and a custom template each expect a set
    // of their own.
    const ActionCase cases[] = {
        {"nothing selected", std::nullopt, {}},
        {"indexed template", line(3, prints::kTypeTemplate, "/c/a.frf"), {true, true, false, false}},
        {"indexed PDF", line(3, prints::kTypePdf, ""), {}},
        {"custom template",
         line(prints::kCustomFolderId, prints::kTypeTemplate, "/c/m.frf"),
         {true, false, true, true}},
        {"template without a file", line(3, prints::kTypeTemplate, ""), {}},
        {"unknown type", line(3, prints::kTypeUnknown, "/c/a.frf"), {}},
    };
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty optional is passed as a null pointer, which stands for no selection.
        const prints::PrintActions a = prints::ActionsFor(c.line ? &*c.line : nullptr);
        EXPECT_EQ(a.open, c.actions.open);
        EXPECT_EQ(a.duplicate, c.actions.duplicate);
        EXPECT_EQ(a.edit, c.actions.edit);
        EXPECT_EQ(a.remove, c.actions.remove);
    }
}

} // namespace
