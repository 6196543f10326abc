// The catalogue's import and export dialog and its maintenance dialog, driven as a user
// would: choices, fields and OK; messages answered by the responder.
//
// MS_CATALOGUE_DIALOGS_SCREENSHOT set to a folder: a picture of each dialog ("impexp.png",
// "cartellefile.png") is saved there. MS_CATALOGUE_DIALOGS_RUN set (for trying the dialogs by
// hand or with a random input tool, never in the test run): each dialog runs until closed.

#include "gev/prints/fmHlpImpExp.h"
#include "gev/prints/fmHlpSetFolderFile.h"
#include "gev/prints/indextablemodel.h"

#include "KrTestSupport.h"
#include "indexpackets.h"
#include "makezip.h"

#include "platform/datapacket/table.h"
#include "platform/zip/ziparchive.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Saves a picture of `dialog` and, when asked, lets it run (see above).
void showToTheUser(QDialog* dialog, const char* picture) {
    // `processEvents` lets pending layout and paint work run before `grab`. The folder comes from
    // the environment in the local 8-bit encoding.
    if (const QByteArray folder = qgetenv("MS_CATALOGUE_DIALOGS_SCREENSHOT"); !folder.isEmpty()) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog->grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(picture)));
    }
    // `exec` blocks until the person trying the dialog closes it.
    if (!qgetenv("MS_CATALOGUE_DIALOGS_RUN").isEmpty()) {
        KrSetMessageResponder({});
        dialog->exec();
    }
}

// Creates the parent folders and replaces any existing content. ASSERTs here only end this helper,
// which is why callers wrap it in `ASSERT_NO_FATAL_FAILURE`.
void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(data), data.size());
}

// A file that cannot be opened reads as the marker "<mancante>", so a missing file never compares
// equal to an empty one.
QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<mancante>");
    return f.readAll();
}

// Maps each file name (hidden files included, subfolders left out) to its bytes. Comparing two of
// these maps proves a refused operation changed no file in the folder.
QMap<QString, QByteArray> filesOf(const QString& folder) {
    QMap<QString, QByteArray> all;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        all.insert(name, readFile(folder + name));
    return all;
}

// Chooser that answers from preset fields instead of showing a picker. It keeps every filter
// passed to `OpenFile`, so a test can check which file types were offered.
class FileChooser : public KrChooser {
public:
    std::optional<QString> OpenFile(QWidget*, const QString&, const QString&, const QString& filter) override {
        filters.append(filter);
        return file;
    }
    std::optional<QString> Folder(QWidget*, const QString&, const QString&) override { return folder; }
    std::optional<QString> file;
    std::optional<QString> folder;
    QStringList filters;
};

// Each test starts from a catalogue under "USR/GEV/" holding the folder index, the print index and
// one template, Pagella.frf, with the "vecchia" content.
struct CatalogueDialogs : WithKrApp, testing::Test {
    QTemporaryDir dir;
    QString catalogue;
    ScriptedResponder responder;

    void SetUp() override {
        catalogue = dir.path() + QStringLiteral("/USR/GEV/");
        ASSERT_NO_FATAL_FAILURE(writeFile(catalogue + QStringLiteral("cartelle.cds"), indextest::goodFolders()));
        ASSERT_NO_FATAL_FAILURE(writeFile(catalogue + QStringLiteral("stampe.cds"), indextest::goodPrints()));
        ASSERT_NO_FATAL_FAILURE(
            writeFile(catalogue + QStringLiteral("Pagella.frf"), indextest::goodTemplate("vecchia")));
    }
    // Delivers pending deferred deletes, so objects queued with `deleteLater` are destroyed before
    // the next test starts.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QStringList texts() const {
        QStringList all;
        for (const KrMessage& m : responder.messages)
            all.append(m.text);
        return all;
    }
};

// ---------------------------------------------------------------------------------------
// Import and export

struct ImpExp : CatalogueDialogs {
    std::unique_ptr<TfmHlpImpExp> dialog;
    void SetUp() override {
        CatalogueDialogs::SetUp();
        dialog = std::make_unique<TfmHlpImpExp>(nullptr, catalogue);
        // Tests read `isVisible` and `Changed` after OK has closed the dialog, so the object must
        // outlive the close.
        dialog->SetFreeOnClose(false);
        dialog->show();
    }
    void importFile(const QString& file) {
        // The click lands 5 pixels from the left, on the indicator. The centre of a wide radio
        // button can fall outside its indicator and text.
        QTest::mouseClick(dialog->rbImporta, Qt::LeftButton, {}, QPoint(5, dialog->rbImporta->height() / 2));
        dialog->edImporta->setText(file);
        QTest::mouseClick(dialog->bbOk, Qt::LeftButton);
    }
    void exportTo(const QString& folder) {
        QTest::mouseClick(dialog->rbEsporta, Qt::LeftButton, {}, QPoint(5, dialog->rbEsporta->height() / 2));
        dialog->edEsporta->setText(folder);
        QTest::mouseClick(dialog->bbOk, Qt::LeftButton);
    }
};

TEST_F(ImpExp, ShowsItsTextsAndEnablesOnlyTheChosenField) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Importa ed esporta stampe personalizzate"));
    EXPECT_EQ(dialog->gbImporta->title(), QStringLiteral("IMPORTA"));
    EXPECT_EQ(dialog->gbEsporta->title(), QStringLiteral("ESPORTA"));
    EXPECT_EQ(dialog->lbImporta->text(), QStringLiteral("Selezionare il file .frf della stampa da \r\nimportare oppure "
                                                        "il file .zip contenente \r\nil set completo di stampe "
                                                        "personalizzate."));
    EXPECT_EQ(dialog->lbEsporta->text(), QStringLiteral("Selezionare il percorso in cui verrà \r\ncreato il file ZIP "
                                                        "contenente il set \r\ncompleto di stampe personalizzate."));
    EXPECT_EQ(dialog->rbImporta->text(), QStringLiteral("Importa stampe personalizzate"));
    EXPECT_EQ(dialog->rbEsporta->text(), QStringLiteral("Esporta stampe personalizzate"));
    EXPECT_FALSE(dialog->edImporta->isEnabled());
    EXPECT_FALSE(dialog->edEsporta->isEnabled());
    showToTheUser(dialog.get(), "impexp.png");
    // When the dialog was run by hand its state depends on the user, so the scripted checks are
    // skipped.
    if (!qgetenv("MS_CATALOGUE_DIALOGS_RUN").isEmpty())
        return;

    // OK with neither choice made shows a message and keeps the dialog open.
    QTest::mouseClick(dialog->bbOk, Qt::LeftButton);
    EXPECT_EQ(texts(),
              QStringList{QStringLiteral("Nessuna opzione impostata. Selezionare l'operazione da effettuare.")});
    EXPECT_TRUE(dialog->isVisible());

    dialog->rbImporta->click();
    EXPECT_TRUE(dialog->edImporta->isEnabled());
    EXPECT_FALSE(dialog->edEsporta->isEnabled());
    dialog->rbEsporta->click();
    EXPECT_FALSE(dialog->rbImporta->isChecked());
    EXPECT_FALSE(dialog->edImporta->isEnabled());
    EXPECT_TRUE(dialog->edEsporta->isEnabled());
    EXPECT_TRUE(dialog->sbEsporta->isEnabled());
    EXPECT_FALSE(dialog->sbImporta->isEnabled());

    // The chooser is handed over to `KrSetChooser` in a `unique_ptr`. The raw pointer is kept only
    // to read the recorded filters, and the previous chooser is put back at the end.
    FileChooser* chooser = new FileChooser;
    chooser->file = QStringLiteral("/da/qualche/parte/GevStampe.zip");
    auto previous = KrSetChooser(std::unique_ptr<KrChooser>(chooser));
    dialog->rbImporta->click();
    QTest::mouseClick(dialog->sbImporta, Qt::LeftButton);
    EXPECT_EQ(dialog->edImporta->text(), QStringLiteral("/da/qualche/parte/GevStampe.zip"));
    EXPECT_EQ(chooser->filters, QStringList{QStringLiteral("Pacchetto completo (*.zip);;Stampa singola (*.frf)")});
    KrSetChooser(std::move(previous));
}

TEST_F(ImpExp, EmptyFieldsAreRefusedAndTheDialogStays) {
    importFile(QString());
    exportTo(QString());
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("Nessun file da importare selezionato."),
                                    QStringLiteral("Nessun percorso selezionato.")}));
    EXPECT_TRUE(dialog->isVisible());
}

// The package holds a valid Pagella.frf and a broken Rotta.frf. The valid one replaces the
// "vecchia" template, the success message names the broken one, and the dialog closes with
// `Changed` true.
TEST_F(ImpExp, APackageIsInstalledAndTheDialogCloses) {
    const QString package = dir.path() + QStringLiteral("/arrivo/GevStampe.zip");
    QDir().mkpath(QFileInfo(package).absolutePath());
    ASSERT_NO_FATAL_FAILURE(
        ziptest::writeZip(package, {{"Pagella.frf", indextest::goodTemplate("nuova")}, {"Rotta.frf", "<report"}}));
    importFile(package);
    EXPECT_EQ(readFile(catalogue + QStringLiteral("Pagella.frf")), indextest::goodTemplate("nuova"));
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_TRUE(texts()[0].startsWith(QStringLiteral("Operazione completata con successo. Stampe importate.")));
    EXPECT_TRUE(texts()[0].contains(QStringLiteral("Rotta.frf")));
    EXPECT_TRUE(dialog->Changed());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(QFileInfo::exists(package)); // the user's file stays where it was
}

TEST_F(ImpExp, RefusedImportsLeaveTheCatalogueAsItWas) {
    // Each case gets exactly one error message and the dialog stays open. The cases are: an
    // archive with an entry that climbs out of the folder, a template with an element it does not
    // accept, a file that is neither .zip nor .frf, and a file that does not exist. Unlike the
    // package above, the climbing entry here stops the whole archive, including its Pagella.frf.
    const QString hostile = dir.path() + QStringLiteral("/ostile.zip");
    ASSERT_NO_FATAL_FAILURE(ziptest::writeZip(hostile, {{"Pagella.frf", "x"}, {"../x.frf", "y"}}));
    const QString broken = dir.path() + QStringLiteral("/Rotta.frf");
    ASSERT_NO_FATAL_FAILURE(writeFile(broken, "<report version=\"1\">\n  <page size=\"A4\"/>\n  <zzz/>\n</report>\n"));
    const QString other = dir.path() + QStringLiteral("/note.txt");
    ASSERT_NO_FATAL_FAILURE(writeFile(other, "testo"));
    const struct {
        QString file;
        const char* part;
    } cases[] = {
        {hostile, "../x.frf"},
        {broken, "Rotta.frf, riga "},
        {other, "solo un pacchetto .zip o una stampa .frf"},
        {dir.path() + QStringLiteral("/manca.zip"), "non esiste"},
    };
    const auto before = filesOf(catalogue);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // Cleared for each case, so the size check counts only that case's messages.
        responder.messages.clear();
        importFile(c.file);
        ASSERT_EQ(responder.messages.size(), 1);
        EXPECT_TRUE(texts()[0].startsWith(QStringLiteral("Operazione terminata con errori. Stampe NON importate.")));
        EXPECT_TRUE(texts()[0].contains(QString::fromUtf8(c.part))) << texts()[0].toStdString();
        EXPECT_TRUE(dialog->isVisible());
    }
    // The catalogue's files are compared byte for byte with the snapshot taken before the loop.
    EXPECT_EQ(filesOf(catalogue), before);
    EXPECT_FALSE(dialog->Changed());
}

TEST_F(ImpExp, ASingleTemplateAsksBeforeReplacingOne) {
    // "PAGELLA.frf" differs from the existing "Pagella.frf" only in case, yet it is still treated
    // as present. After Yes, Pagella.frf is the only .frf left, so the existing name is kept.
    const QString file = dir.path() + QStringLiteral("/altrove/PAGELLA.frf");
    ASSERT_NO_FATAL_FAILURE(writeFile(file, indextest::goodTemplate("singola")));
    responder.answers = {mrNo};
    importFile(file);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("File già presente nella cartella. Sovrascriverlo?")});
    EXPECT_EQ(readFile(catalogue + QStringLiteral("Pagella.frf")), indextest::goodTemplate("vecchia"));
    EXPECT_TRUE(dialog->isVisible());

    responder.messages.clear();
    responder.answers = {mrYes};
    importFile(file);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("File già presente nella cartella. Sovrascriverlo?"),
                                    QStringLiteral("Operazione completata con successo. Stampe importate.")}));
    EXPECT_EQ(readFile(catalogue + QStringLiteral("Pagella.frf")), indextest::goodTemplate("singola"));
    EXPECT_EQ(QDir(catalogue).entryList({QStringLiteral("*.frf")}), QStringList{QStringLiteral("Pagella.frf")});
    EXPECT_TRUE(dialog->Changed());

    // A new one is simply placed.
    const QString fresh = dir.path() + QStringLiteral("/altrove/Nuova.frf");
    ASSERT_NO_FATAL_FAILURE(writeFile(fresh, indextest::goodTemplate("nuova")));
    // A second dialog is needed because the first closed after the successful import.
    TfmHlpImpExp second(nullptr, catalogue);
    second.show();
    responder.messages.clear();
    second.rbImporta->click();
    second.edImporta->setText(fresh);
    QTest::mouseClick(second.bbOk, Qt::LeftButton);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Operazione completata con successo. Stampe importate.")});
    EXPECT_EQ(readFile(catalogue + QStringLiteral("Nuova.frf")), indextest::goodTemplate("nuova"));
}

// An archive already sits where the export goes. No leaves its bytes as they were. Yes writes a
// new archive holding only the catalogue's three files, without the old "Vecchia.frf", and
// `Changed` stays false because the catalogue is untouched.
TEST_F(ImpExp, ExportWritesAFreshArchiveAndAsksBeforeReplacingOne) {
    const QString folder = dir.path() + QStringLiteral("/esporta/");
    const QString target = folder + QStringLiteral("GevStampe.zip");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_NO_FATAL_FAILURE(ziptest::writeZip(target, {{"Vecchia.frf", "v"}}));
    const QByteArray old = readFile(target);
    ASSERT_FALSE(old.isEmpty());

    responder.answers = {mrNo};
    exportTo(folder);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Il file %1 esiste già. Sostituirlo?").arg(target)});
    EXPECT_EQ(readFile(target), old);
    EXPECT_TRUE(dialog->isVisible());

    responder.messages.clear();
    responder.answers = {mrYes};
    exportTo(folder);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("Il file %1 esiste già. Sostituirlo?").arg(target),
                                    QStringLiteral("Operazione completata con successo. File ZIP creato.")}));
    QStringList names;
    for (const archive::Entry& e : archive::listEntries(target))
        names.append(e.name);
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Pagella.frf"), QStringLiteral("cartelle.cds"),
                                  QStringLiteral("stampe.cds")}));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->Changed());
}

TEST_F(ImpExp, ExportIsRefusedInsideTheCatalogue) {
    const auto before = filesOf(catalogue);
    // Exporting into the catalogue folder itself is refused and leaves every file as it was.
    exportTo(catalogue);
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_TRUE(texts()[0].startsWith(QStringLiteral("Operazione terminata con errori. ZIP non creato.")));
    EXPECT_EQ(filesOf(catalogue), before);
    EXPECT_TRUE(dialog->isVisible());
}

// ---------------------------------------------------------------------------------------
// Maintenance

TEST(IndexTableModel, PassesTheModelTesterThroughLoadEditsInsertsAndRemovals) {
    krTestApp();
    prints::IndexTableModel model;
    // In fatal mode the tester stops the test as soon as either model breaks a rule of Qt's
    // item-model contract.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    prints::FolderRowsProxy proxy;
    proxy.setSourceModel(&model);
    QAbstractItemModelTester proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // A.frf and C.frf are in folder 1 and B.frf in folder 2, so folder 1 shows 2 rows. Setting B's
    // column 3 to "1" moves it there, and the filter then shows 3.
    dpk::Table t = indextest::printTable({{1, "A.frf", 1, 1}, {2, "B.frf", 2, 1}, {3, "C.frf", 1, 1}});
    model.Load(t);
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 6);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("sNomeFile"));

    proxy.SetFolder(1);
    EXPECT_EQ(proxy.rowCount(), 2);
    EXPECT_TRUE(model.setData(model.index(1, 3), QStringLiteral("1")));
    EXPECT_EQ(proxy.rowCount(), 3);
    // Column 0 refuses "due", which is not a number, but takes an empty string, which clears the
    // cell.
    EXPECT_FALSE(model.setData(model.index(1, 0), QStringLiteral("due")));
    EXPECT_TRUE(model.setData(model.index(1, 0), QString()));
    EXPECT_FALSE(model.index(1, 0).data().isValid());
    // From 3 rows: inserting 2 gives 5, and removing row 0 (A.frf) gives 4. Removing row 4 is
    // refused because only rows 0 to 3 exist.
    EXPECT_TRUE(model.insertRows(3, 2));
    EXPECT_TRUE(model.removeRows(0, 1));
    EXPECT_FALSE(model.removeRows(4, 1));
    proxy.SetFolder(std::nullopt);
    EXPECT_EQ(proxy.rowCount(), 4);

    // After A.frf was removed, the first record is B.frf, whose id was cleared above.
    dpk::Table back = model.ToTable();
    EXPECT_EQ(back.recordCount(), 4);
    back.first();
    EXPECT_TRUE(back.field(u"iStampaId").isNull());
    EXPECT_EQ(back.field(u"sNomeFile").asString(), QStringLiteral("B.frf"));
}

struct Maintenance : CatalogueDialogs {
    std::unique_ptr<TfmHlpSetFolderFile> dialog;
    void SetUp() override {
        CatalogueDialogs::SetUp();
        dialog = std::make_unique<TfmHlpSetFolderFile>(nullptr, catalogue, QStringLiteral("cartelle.cds"),
                                                       QStringLiteral("stampe.cds"));
        dialog->SetFreeOnClose(false);
        // `LoadFiles` must succeed before the dialog is shown; `processEvents` then lets the grids
        // lay out before any clicks.
        ASSERT_TRUE(dialog->LoadFiles());
        dialog->show();
        QCoreApplication::processEvents();
    }
    // Enters `text` in the cell (row, column) of `grid`, as its editor does.
    void type(QTableView* grid, int row, int column, const QString& text) {
        // Writes through `setData`, the call an editor commits with, and then reads the value back
        // to confirm the model kept it.
        const QModelIndex index = grid->model()->index(row, column);
        grid->setCurrentIndex(index);
        ASSERT_TRUE(grid->model()->setData(index, text));
        ASSERT_EQ(grid->model()->data(index).toString(), text);
    }
};

TEST_F(Maintenance, ShowsItsTextsAndClickingAFolderShowsItsPrints) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Impostazioni cartelle/file"));
    EXPECT_EQ(dialog->lbCartelle->text(),
              QStringLiteral("Cartelle. \r\niFolderId= numero progressivo (0: indice, 9999: personalizzate);  "
                             "\r\nsFolderDesc=Nome cartella; \r\niParentId=iFolderId del nodo superiore (indice e "
                             "personalizzate hanno valore null)"));
    EXPECT_EQ(dialog->lbFile->text(),
              QStringLiteral("File\r\niStampaId= num progressivo;\r\nsNomeFile= nome del file.frf;\r\nsTitolo= Titolo "
                             "visualizzato;\r\niForderId= id della cartella;\r\nsDescrizione= descrizione mostrata in "
                             "basso;\r\niTipo= 0: sconosciuto; 1: report frf 2: pdf"));
    // The catalogue starts with 4 folders, and the print grid shows 2 prints.
    EXPECT_EQ(dialog->grdCartelle->model()->rowCount(), 4);
    EXPECT_EQ(dialog->grdFile->model()->rowCount(), 2);
    // Row 3 is the folder 2 ("Verbali"): only its print is shown.
    const QRect cell = dialog->grdCartelle->visualRect(dialog->grdCartelle->model()->index(2, 1));
    ASSERT_FALSE(cell.isEmpty());
    QTest::mouseClick(dialog->grdCartelle->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(dialog->grdFile->model()->rowCount(), 1);
    EXPECT_EQ(dialog->grdFile->model()->index(0, 1).data().toString(), QStringLiteral("Verbale.frf"));
    showToTheUser(dialog.get(), "cartellefile.png");
}

TEST_F(Maintenance, OkSavesBothFilesInTheBinaryForm) {
    // Editing row 1 of the folder grid makes that folder current, and the print grid then follows
    // it.
    ASSERT_NO_FATAL_FAILURE(type(dialog->grdCartelle, 1, 1, QStringLiteral("Pagelle finali")));
    // The folder "Pagelle" is current: the print grid shows its one print.
    ASSERT_EQ(dialog->grdFile->model()->rowCount(), 1);
    ASSERT_NO_FATAL_FAILURE(type(dialog->grdFile, 0, 2, QStringLiteral("La pagella")));
    QTest::mouseClick(dialog->bbOk, Qt::LeftButton);
    EXPECT_TRUE(responder.messages.isEmpty()) << texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dialog->Saved());
    EXPECT_FALSE(dialog->isVisible());
    // The test expects both files to begin with the "MSDPKB" prefix.
    for (const char* name : {"cartelle.cds", "stampe.cds"})
        EXPECT_TRUE(readFile(catalogue + QString::fromLatin1(name)).startsWith("MSDPKB")) << name;
    dpk::Table folders;
    folders.loadFromFile(catalogue + QStringLiteral("cartelle.cds"));
    // Record numbers here start at 1: folder grid row 1 is record 2, and print grid row 0 is
    // record 1. The print count stays at 2.
    folders.setRecNo(2);
    EXPECT_EQ(folders.field(u"sFolderDesc").asString(), QStringLiteral("Pagelle finali"));
    dpk::Table printIndex;
    printIndex.loadFromFile(catalogue + QStringLiteral("stampe.cds"));
    printIndex.setRecNo(1);
    EXPECT_EQ(printIndex.field(u"sTitolo").asString(), QStringLiteral("La pagella"));
    EXPECT_EQ(printIndex.field(u"sNomeFile").asString(), QStringLiteral("Pagella.frf"));
    EXPECT_EQ(printIndex.recordCount(), 2);
}

TEST_F(Maintenance, OkIsRefusedWithTheRowNamedAndNothingWritten) {
    // `LoadFiles` reloads before each case, so earlier edits do not carry over. Messages count
    // rows from 1, so the edit in grid row 2 is reported as "riga 3". After the refusal, the
    // edited grid's current row is moved back to the offending row.
    const struct {
        const char* title;
        bool folders; // the edit is in the folder grid
        int row;
        int column;
        const char* value;
        const char* message;
    } cases[] = {
        {"duplicateFolder", true, 2, 0, "1", "\"cartelle.cds\", riga 3: iFolderId 1 è già usato alla riga 2."},
        {"nullFolder", true, 1, 0, "", "\"cartelle.cds\", riga 2: la cartella non ha un iFolderId."},
        {"cycle", true, 1, 2, "1", "\"cartelle.cds\", riga 2: la cartella fa parte di un ciclo."},
        {"rootNotFirst", true, 0, 2, "1", "\"cartelle.cds\", riga 1: la prima riga deve essere l'indice"},
        {"secondRoot", true, 1, 2, "", "\"cartelle.cds\", riga 2: la cartella non ha un iParentId."},
        {"climbingName", false, 0, 1, "../../BIN/gev", "\"stampe.cds\", riga 1: il nome \"../../BIN/gev\""},
        {"typeThree", false, 1, 5, "3", "\"stampe.cds\", riga 2: iTipo deve valere 0, 1 o 2."},
    };
    const auto before = filesOf(catalogue);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(dialog->LoadFiles());
        responder.messages.clear();
        QTableView* grid = c.folders ? dialog->grdCartelle : dialog->grdFile;
        ASSERT_NO_FATAL_FAILURE(type(grid, c.row, c.column, QString::fromUtf8(c.value)));
        QTest::mouseClick(dialog->bbOk, Qt::LeftButton);
        ASSERT_EQ(responder.messages.size(), 1);
        EXPECT_TRUE(texts()[0].startsWith(QStringLiteral("Le impostazioni non sono state salvate.")));
        EXPECT_TRUE(texts()[0].contains(QString::fromUtf8(c.message))) << texts()[0].toStdString();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(grid->currentIndex().row(), c.row);
    }
    // No case wrote to the catalogue, and `Saved` stays false.
    EXPECT_EQ(filesOf(catalogue), before);
    EXPECT_FALSE(dialog->Saved());
}

} // namespace
