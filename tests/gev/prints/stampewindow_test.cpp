// The print catalogue window driven through its widgets over a catalogue with a hostile
// index: the tree, the lists, the buttons, the description, Apri, Duplica and Cancella.
#include "../../framework/KrTestSupport.h"

#include "framework/report/fmKrAnteprima.h"
#include "gev/app/gevUGlobals.h"
#include "gev/prints/fmGevStampe.h"
#include "gev/prints/fmHlpImpExp.h"
#include "gev/prints/fmHlpReportCopy.h"
#include "gev/prints/fmHlpSetFolderFile.h"
#include "platform/report/error.h"
#include "platform/report/preview/reportpreview.h"
#include "tools/mkclass/democlass.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Width only matters for String fields, so it defaults to 0 for the integer ones.
dpk::FieldDef def(const char* name, dpk::FieldType type, int width = 0) {
    dpk::FieldDef d;
    d.name = QString::fromUtf8(name);
    d.type = type;
    d.width = width;
    return d;
}

// A nullopt parent leaves iParentId unset in the written row; it does not write 0.
struct FolderRow {
    int id;
    const char* desc;
    std::optional<int> parent;
};

// One row of stampe.cds. The fields are written in writeIndex under the column names shown there.
struct PrintRow {
    int id;
    const char* file;
    const char* title;
    int folder;
    int type;
    int sfi;
    const char* desc;
};

// An ASSERT in a void helper returns only from the helper. The test is marked failed, but the
// caller goes on.
void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// A file that cannot be opened yields "(missing)", so a byte comparison fails visibly instead of
// matching empty content.
QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// Every catalogue file starts as these bytes. Comparing a file with kTemplate shows whether it was
// copied from one of them or left untouched.
const QByteArray kTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1" title="Prova">
  <page size="A4" orientation="portrait" left="15" right="15" top="12" bottom="12"/>
  <title height="20"><text width="100" height="8">Prova di stampa</text></title>
</report>
)";

// The ids: 1 and 2 are two folders named "Verbali"; 3 "Lettere"; 4 and 5 a cycle away from
// the root; a second row with id 1; 9999 the custom prints.
const std::vector<FolderRow> kFolders = {
    {0, "Indice", {}}, {1, "Verbali", 0}, {2, "Verbali", 0},  {3, "Lettere", 0},
    {4, "Giro", 5},    {5, "Tondo", 4},   {1, "Doppione", 3}, {9999, "Personalizzate", {}}};

// Row 3's path climbs from USR/GEV to the ETC/gevPerc.ini that the fixture writes. Row 4 is a
// type-2 PDF. Rows 5 and 6 carry iSfiId 1 and 2. Row 1's description has markup and an ampersand,
// and row 2's is empty.
const std::vector<PrintRow> kPrints = {
    {1, "a.frf", "Verbale A", 1, 1, 0, "<b>Verbale</b> & allegati"},
    {2, "b.frf", "Verbale B", 2, 1, 0, ""},
    {3, "../../ETC/gevPerc.ini", "Ostile", 1, 1, 0, ""},
    {4, "regolamento.pdf", "Regolamento", 3, 2, 0, "Il regolamento"},
    {5, "c.frf", "Solo primo periodo", 3, 1, 1, ""},
    {6, "d.frf", "Lettera", 3, 1, 2, ""},
};

// Names are appended straight to folder, so folder must end with a slash. Each row is appended,
// filled, then posted before the next.
void writeIndex(const QString& folder, const std::vector<FolderRow>& rows, const std::vector<PrintRow>& printRows) {
    dpk::Table folders({def("iFolderId", dpk::FieldType::I4), def("sFolderDesc", dpk::FieldType::String, 50),
                        def("iParentId", dpk::FieldType::I4)});
    for (const FolderRow& r : rows) {
        folders.append();
        folders.field(u"iFolderId").setInt(r.id);
        folders.field(u"sFolderDesc").setString(QString::fromUtf8(r.desc));
        if (r.parent)
            folders.field(u"iParentId").setInt(*r.parent);
        folders.post();
    }
    folders.saveToFile(folder + QStringLiteral("cartelle.cds"));
    dpk::Table prints({def("iStampaId", dpk::FieldType::I4), def("sNomeFile", dpk::FieldType::String, 50),
                       def("sTitolo", dpk::FieldType::String, 200), def("iFolderId", dpk::FieldType::I4),
                       def("sDescrizione", dpk::FieldType::String, 200), def("iTipo", dpk::FieldType::I4),
                       def("iSfiId", dpk::FieldType::I4)});
    for (const PrintRow& r : printRows) {
        prints.append();
        prints.field(u"iStampaId").setInt(r.id);
        prints.field(u"sNomeFile").setString(QString::fromUtf8(r.file));
        prints.field(u"sTitolo").setString(QString::fromUtf8(r.title));
        prints.field(u"iFolderId").setInt(r.folder);
        prints.field(u"sDescrizione").setString(QString::fromUtf8(r.desc));
        prints.field(u"iTipo").setInt(r.type);
        prints.field(u"iSfiId").setInt(r.sfi);
        prints.post();
    }
    prints.saveToFile(folder + QStringLiteral("stampe.cds"));
}

// The catalogue is dir/USR/GEV, dir/ETC sits two levels up from it, and the class is a
// final-meeting demo in dir/5B. The gev work folder points at that class until the destructor
// clears it.
class StampeWindow : public ::testing::Test, public WithKrApp {
protected:
    StampeWindow() {
        catalogue = dir.path() + QStringLiteral("/USR/GEV/");
        QDir().mkpath(catalogue);
        QDir().mkpath(dir.path() + QStringLiteral("/ETC"));
        write(dir.path() + QStringLiteral("/ETC/gevPerc.ini"), "[Percorso]\n");
        for (const char* name : {"a.frf", "b.frf", "c.frf", "d.frf"})
            write(catalogue + QString::fromUtf8(name), kTemplate);
        write(catalogue + QStringLiteral("mia.frf"), kTemplate);
        writeIndex(catalogue, kFolders, kPrints);
        work = dir.path() + QStringLiteral("/5B/");
        QDir().mkpath(work);
        mkclass::Options options;
        options.session = mkclass::Session::Finale;
        mkclass::writeDemoClass(work, options);
        SetGevWorkFolder(work);
    }
    ~StampeWindow() override {
        // The catalogue window is deleted first, and only then are the remaining previews
        // gathered.
        delete window;
        // Deleting one window may take others with it: hold them by guarded pointers.
        QList<QPointer<QWidget>> previews;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Only preview windows are collected. Each QPointer goes null if deleting an earlier
            // one destroys it too, and deleting a null pointer does nothing.
            if (qobject_cast<TfmKrAnteprima*>(w))
                previews.append(w);
        }
        for (const QPointer<QWidget>& w : previews)
            delete w.data();
        // Clears the work folder so that a later test does not inherit this class.
        SetGevWorkFolder(QString());
    }

    // With WA_DeleteOnClose off, closing the window leaves it alive, so the destructor's delete
    // stays the only one. The window is sized and shown so that visualItemRect gives on-screen
    // rectangles for the mouse clicks.
    void open() {
        window = new TfmGevStampe(nullptr);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->SetCatalogue(catalogue, QStringLiteral("cartelle.cds"), QStringLiteral("stampe.cds"));
        window->resize(900, 600);
        window->show();
    }

    // The tree as "id:text(children)".
    static QString treeText(QTreeWidgetItem* item) {
        // Reads the id from Qt::UserRole and recurses into the children, e.g. "0:Indice(3:Lettere
        // 1:Verbali)".
        QString s = QStringLiteral("%1:%2").arg(item->data(0, Qt::UserRole).toInt()).arg(item->text(0));
        QStringList children;
        for (int i = 0; i < item->childCount(); ++i)
            children << treeText(item->child(i));
        if (!children.isEmpty())
            s += QLatin1Char('(') + children.join(QLatin1Char(' ')) + QLatin1Char(')');
        return s;
    }
    QString tree() const {
        QStringList top;
        for (int i = 0; i < window->tvCartelle->topLevelItemCount(); ++i)
            top << treeText(window->tvCartelle->topLevelItem(i));
        return top.join(QLatin1Char(' '));
    }

    // Clicks the folder node at `path` (child indices from the top level).
    void clickFolder(std::initializer_list<int> path) {
        // {0, 1} is the second child of the first top-level item. Each index after the first
        // descends one level.
        QTreeWidgetItem* item = nullptr;
        for (int i : path)
            item = item ? item->child(i) : window->tvCartelle->topLevelItem(i);
        ASSERT_TRUE(item);
        const QRect r = window->tvCartelle->visualItemRect(item);
        QTest::mouseClick(window->tvCartelle->viewport(), Qt::LeftButton, {}, r.center());
        ASSERT_EQ(window->tvCartelle->currentItem(), item);
    }
    void clickFolderId(int id) {
        // The search goes depth-first over the whole tree, and the first item with the id is
        // clicked. FAIL() ends the helper when no item has it.
        for (QTreeWidgetItemIterator it(window->tvCartelle); *it; ++it) {
            if ((*it)->data(0, Qt::UserRole).toInt() == id) {
                const QRect r = window->tvCartelle->visualItemRect(*it);
                QTest::mouseClick(window->tvCartelle->viewport(), Qt::LeftButton, {}, r.center());
                ASSERT_EQ(window->tvCartelle->currentItem(), *it);
                return;
            }
        }
        FAIL() << "no folder " << id;
    }
    QStringList list() const {
        QStringList out;
        for (int i = 0; i < window->lvStampe->topLevelItemCount(); ++i)
            out << window->lvStampe->topLevelItem(i)->text(0);
        return out;
    }
    void clickLine(const QString& title) {
        for (int i = 0; i < window->lvStampe->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = window->lvStampe->topLevelItem(i);
            if (item->text(0) == title) {
                QTest::mouseClick(window->lvStampe->viewport(), Qt::LeftButton, {},
                                  window->lvStampe->visualItemRect(item).center());
                // Checking the selection confirms the click landed on the item and not beside it.
                ASSERT_TRUE(item->isSelected());
                return;
            }
        }
        FAIL() << "no line " << title.toStdString();
    }
    // Four characters in the order Apri, Duplica, Modifica, Cancella. For example, "1100" means
    // only Apri and Duplica are enabled.
    QString buttons() const {
        QString s;
        for (QPushButton* b : {window->sbApri, window->sbDuplica, window->sbModifica, window->sbCancella})
            s += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }

    // Runs `step` on the copy dialog once its loop runs, then clicks "Duplica".
    void duplicate(std::function<void(TfmHlpReportCopy&)> step) {
        bool ran = false;
        QTimer::singleShot(0, window, [&] {
            auto* dialog = qobject_cast<TfmHlpReportCopy*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            ran = true;
            step(*dialog);
            if (dialog->isVisible())
                dialog->bbCancel->click();
        });
        QTest::mouseClick(window->sbDuplica, Qt::LeftButton);
        EXPECT_TRUE(ran);
    }

    QTemporaryDir dir;
    QString catalogue, work;
    // The tests read its recorded messages and preload its answers.
    ScriptedResponder responder;
    TfmGevStampe* window = nullptr;
};

// The cycle 4↔5 and the second row with id 1 are absent, and the children appear in text order.
// The print whose file leaves the catalogue is not listed under folder 1.
TEST_F(StampeWindow, AHostileIndexShowsEachFolderOnceAndListsNothingOutsideTheFolder) {
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Stampe Mirello Scrutinio"));
    EXPECT_EQ(window->lbStrip->text(), QStringLiteral("Selezionare la stampa."));
    EXPECT_EQ(tree(), QStringLiteral("0:Indice(3:Lettere 1:Verbali 2:Verbali) 9999:Personalizzate"));
    EXPECT_TRUE(responder.messages.isEmpty());
    clickFolderId(1);
    EXPECT_EQ(list(), QStringList{QStringLiteral("Verbale A")});
    EXPECT_EQ(window->lvStampe->headerItem()->text(0), QStringLiteral("Stampa"));
}

// Folders are told apart by id, not by text. Switching back to folder 1 must show its own list
// again.
TEST_F(StampeWindow, TwoFoldersWithTheSameNameKeepTheirOwnLists) {
    open();
    clickFolder({0, 1});
    EXPECT_EQ(list(), QStringList{QStringLiteral("Verbale A")});
    clickFolder({0, 2});
    EXPECT_EQ(list(), QStringList{QStringLiteral("Verbale B")});
    clickFolder({0, 1});
    EXPECT_EQ(list(), QStringList{QStringLiteral("Verbale A")});
}

TEST_F(StampeWindow, ListsThePrintsOfTheFinalMeeting) {
    open();
    clickFolderId(3);
    // "c.frf" belongs to a term meeting: hidden in the final one.
    EXPECT_EQ(list(), (QStringList{QStringLiteral("Regolamento"), QStringLiteral("Lettera")}));
}

// The description is plain text, so markup shows literally. An empty description shows a fixed
// sentence, and no selection shows nothing. The PDF line and the custom line differ from a
// template line only in their buttons.
TEST_F(StampeWindow, ButtonsAndDescriptionFollowTheSelectedLine) {
    open();
    struct Case {
        int folder;
        const char* line;    // nullptr: no line selected
        const char* buttons; // Apri Duplica Modifica Cancella
        const char* description;
    };
    const Case cases[] = {
        {1, nullptr, "0000", ""},
        {1, "Verbale A", "1100", "<b>Verbale</b> & allegati"},
        {2, "Verbale B", "1100", "Nessuna descrizione disponibile."},
        {3, "Regolamento", "0000", "Il regolamento"},
        {9999, nullptr, "0000", ""},
        {9999, "mia.frf", "1011", "Nessuna descrizione disponibile."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.folder << ' ' << (c.line ? c.line : "-"));
        clickFolderId(c.folder);
        if (c.line)
            clickLine(QString::fromUtf8(c.line));
        EXPECT_EQ(buttons(), QString::fromUtf8(c.buttons));
        EXPECT_EQ(window->lbDescrizione->text(), QString::fromUtf8(c.description));
        EXPECT_EQ(window->lbDescrizione->textFormat(), Qt::PlainText);
        EXPECT_TRUE(window->sbImpExp->isEnabled());
    }
}

TEST_F(StampeWindow, DuplicaMakesACustomPrintThatCancellaRemoves) {
    open();
    clickFolderId(1);
    clickLine(QStringLiteral("Verbale A"));

    // The source name and an indexed print are refused; the dialog stays open.
    duplicate([&](TfmHlpReportCopy& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Selezione nome file"));
        EXPECT_EQ(d.lbNome->text(), QStringLiteral("Scegliere un nome per il file."));
        EXPECT_EQ(d.edNome->text(), QStringLiteral("a.frf"));
        d.edNome->setText(QStringLiteral("A"));
        d.bbOk->click();
        EXPECT_TRUE(d.isVisible());
        d.edNome->setText(QStringLiteral("B.FRF"));
        d.bbOk->click();
        EXPECT_TRUE(d.isVisible());
    });
    ASSERT_EQ(responder.messages.size(), 2);
    EXPECT_EQ(responder.messages[0].text,
              QStringLiteral("Impossibile duplicare. I nomi di origine e destinazione coincidono."));
    EXPECT_EQ(
        responder.messages[1].text,
        QStringLiteral("Impossibile duplicare. \"b.frf\" è una stampa del catalogo e non può essere sovrascritta."));
    // The refused copy must not have touched b.frf.
    EXPECT_EQ(read(catalogue + QStringLiteral("b.frf")), kTemplate);

    // A new name without extension.
    responder.messages.clear();
    // A name without an extension gets ".frf".
    duplicate([&](TfmHlpReportCopy& d) {
        d.edNome->setText(QStringLiteral("Copia"));
        d.bbOk->click();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_TRUE(responder.messages.isEmpty());
    EXPECT_EQ(read(catalogue + QStringLiteral("Copia.frf")), kTemplate);
    // Copia.frf is in no index row, so it is listed only under the custom folder.
    EXPECT_EQ(list(), QStringList{QStringLiteral("Verbale A")}); // not in the index
    clickFolderId(9999);
    EXPECT_EQ(list(), (QStringList{QStringLiteral("Copia.frf"), QStringLiteral("mia.frf")}));

    // Over an existing custom print: asked; No keeps it and the dialog open.
    write(catalogue + QStringLiteral("mia.frf"), "mia");
    clickFolderId(1);
    clickLine(QStringLiteral("Verbale A"));
    // The answers are used in order: No to the first overwrite question, Yes to the second. "MIA"
    // matches mia.frf ignoring case.
    responder.answers = {mrNo, mrYes};
    duplicate([&](TfmHlpReportCopy& d) {
        d.edNome->setText(QStringLiteral("MIA"));
        d.bbOk->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(read(catalogue + QStringLiteral("mia.frf")), QByteArray("mia"));
        d.bbOk->click();
        EXPECT_FALSE(d.isVisible());
    });
    ASSERT_EQ(responder.messages.size(), 2);
    EXPECT_EQ(responder.messages[0].text, QStringLiteral("File già presente nella cartella. Sovrascriverlo?"));
    EXPECT_EQ(read(catalogue + QStringLiteral("mia.frf")), kTemplate);
    // The overwrite goes into the existing mia.frf; no MIA.frf is created beside it.
    EXPECT_FALSE(QFile::exists(catalogue + QStringLiteral("MIA.frf")));

    // Cancella asks; No keeps the file, Yes deletes it and the list follows.
    clickFolderId(9999);
    clickLine(QStringLiteral("Copia.frf"));
    responder.messages.clear();
    responder.answers = {mrNo};
    QTest::mouseClick(window->sbCancella, Qt::LeftButton);
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].text, QStringLiteral("Eliminare il file \"Copia.frf\"?"));
    // The confirmation offers Yes and No, in that order.
    EXPECT_EQ(responder.messages[0].buttons, (QList<int>{mrYes, mrNo}));
    EXPECT_TRUE(QFile::exists(catalogue + QStringLiteral("Copia.frf")));
    responder.answers = {mrYes};
    QTest::mouseClick(window->sbCancella, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(catalogue + QStringLiteral("Copia.frf")));
    EXPECT_EQ(list(), QStringList{QStringLiteral("mia.frf")});
    // With the deleted line gone, nothing is selected and every button is off.
    EXPECT_EQ(buttons(), QStringLiteral("0000"));

    // A file gone meanwhile: the failure is told and the list refreshed.
    clickLine(QStringLiteral("mia.frf"));
    ASSERT_TRUE(QFile::remove(catalogue + QStringLiteral("mia.frf")));
    responder.messages.clear();
    responder.answers = {mrYes};
    QTest::mouseClick(window->sbCancella, Qt::LeftButton);
    // The first message is the confirmation and the second the failure; after the refresh mia.frf
    // is no longer listed.
    ASSERT_EQ(responder.messages.size(), 2);
    EXPECT_TRUE(responder.messages[1].text.startsWith(QStringLiteral("Impossibile eliminare il file \"mia.frf\"")))
        << responder.messages[1].text.toStdString();
    EXPECT_TRUE(list().isEmpty());
}

// "Nuova" is listed after "mia", so the custom list is sorted ignoring case. The index is
// rewritten while the window is open. The next folder click picks up the new row, and "NUOVA.FRF"
// claims Nuova.frf regardless of case.
TEST_F(StampeWindow, AHandAddedTemplateIsCustomUntilTheIndexNamesIt) {
    open();
    write(catalogue + QStringLiteral("Nuova.frf"), kTemplate);
    clickFolderId(9999);
    EXPECT_EQ(list(), (QStringList{QStringLiteral("mia.frf"), QStringLiteral("Nuova.frf")}));
    std::vector<PrintRow> named = kPrints;
    named.push_back({7, "NUOVA.FRF", "Nuova stampa", 3, 1, 0, ""});
    writeIndex(catalogue, kFolders, named);
    clickFolderId(3);
    EXPECT_EQ(list(),
              (QStringList{QStringLiteral("Regolamento"), QStringLiteral("Lettera"), QStringLiteral("Nuova stampa")}));
    clickFolderId(9999);
    EXPECT_EQ(list(), QStringList{QStringLiteral("mia.frf")});
}

// The tree falls back to the custom folder alone, under "Stampe personalizzate" and not the
// "Personalizzate" text from the index. A single message names the damaged file.
TEST_F(StampeWindow, ADamagedIndexLeavesTheCustomFolderAndSaysWhichFile) {
    write(catalogue + QStringLiteral("cartelle.cds"), "non è un indice");
    open();
    EXPECT_EQ(tree(), QStringLiteral("9999:Stampe personalizzate"));
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_TRUE(responder.messages[0].text.startsWith(QStringLiteral("L'indice \"cartelle.cds\" è danneggiato")))
        << responder.messages[0].text.toStdString();
    clickFolderId(9999);
    EXPECT_TRUE(list().contains(QStringLiteral("mia.frf")));
}

TEST_F(StampeWindow, ApriShowsThePreviewOrTheErrorWithFileAndLine) {
    open();
    QString renderedFolder;
    // The stub records the folder it is handed and returns an empty document titled "Documento",
    // whose title the preview caption must carry.
    window->Renderer = [&](const rpt::Template&, const QString& workFolder) {
        renderedFolder = workFolder;
        rpt::Document doc;
        doc.title = QStringLiteral("Documento");
        return doc;
    };
    clickFolderId(1);
    clickLine(QStringLiteral("Verbale A"));
    QTest::mouseClick(window->sbApri, Qt::LeftButton);
    EXPECT_EQ(renderedFolder, work);
    EXPECT_TRUE(responder.messages.isEmpty());
    TfmKrAnteprima* preview = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("fmGevAnteprima"))
            preview = qobject_cast<TfmKrAnteprima*>(w);
    }
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Anteprima - Documento"));

    // A template that fails while printing: its file and line are told.
    window->Renderer = [](const rpt::Template&, const QString&) -> rpt::Document {
        // The window's message puts two carriage returns between its sentence and "file, riga N:
        // text".
        throw rpt::TemplateError(QStringLiteral("a.frf"), 3, QStringLiteral("archivio dati sconosciuto"));
    };
    QTest::mouseClick(window->sbApri, Qt::LeftButton);
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].text,
              QStringLiteral("Impossibile stampare \"Verbale A\".\r\ra.frf, riga 3: archivio dati sconosciuto"));

    // A template file that cannot be read.
    write(catalogue + QStringLiteral("a.frf"), "<report version=\"1\">\n<page\n");
    responder.messages.clear();
    QTest::mouseClick(window->sbApri, Qt::LeftButton);
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_TRUE(responder.messages[0].text.contains(QStringLiteral("a.frf, riga ")))
        << responder.messages[0].text.toStdString();
}

TEST_F(StampeWindow, TheCaptionCarriesTheCatalogueVersion) {
    // A one-row ver.cds whose sVersione is appended to the caption as " - Ver: 3.2".
    dpk::Table ver({def("sVersione", dpk::FieldType::String, 20)});
    ver.append();
    ver.field(u"sVersione").setString(QStringLiteral("3.2"));
    ver.post();
    ver.saveToFile(catalogue + QStringLiteral("ver.cds"));
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Stampe Mirello Scrutinio - Ver: 3.2"));
}

TEST_F(StampeWindow, ModificaEditsTheCustomPrintAndTheListFollows) {
    open();
    QString edited;
    // The stub checks that the window is the parent, records the full path, and reports that the
    // edit succeeded.
    window->Editor = [&](QWidget* parent, const QString& path) {
        EXPECT_EQ(parent, window);
        edited = path;
        return true;
    };
    clickFolderId(9999);
    clickLine(QStringLiteral("mia.frf"));
    QTest::mouseClick(window->sbModifica, Qt::LeftButton);
    EXPECT_EQ(edited, catalogue + QStringLiteral("mia.frf"));
    EXPECT_EQ(buttons(), QStringLiteral("1011")); // the same line stays selected
}

TEST_F(StampeWindow, TheCatalogueDialogsOpenAndTheTreeIsBuiltAgainAfterThem) {
    open();
    clickFolderId(2);
    // A new folder written while the maintenance dialog is open shows once it closes.
    std::vector<FolderRow> more = kFolders;
    more.push_back({6, "Nuova", 0});
    // The window is activated and focus is put on the tree before Ctrl+Shift+F8, so the key
    // reaches the window's own handling.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window)); // the window's keys work on it
    window->tvCartelle->setFocus();
    bool maintenance = false;
    // The index gains folder 6 while the dialog is open. Even after a cancel, the tree is rebuilt,
    // with "Nuova" sorted in, and folder 2 stays current.
    QTimer::singleShot(0, window, [&] {
        auto* dialog = qobject_cast<TfmHlpSetFolderFile*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        maintenance = true;
        writeIndex(catalogue, more, kPrints);
        dialog->bbCancel->click();
    });
    QTest::keyClick(window->tvCartelle, Qt::Key_F8, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(maintenance);
    EXPECT_EQ(tree(), QStringLiteral("0:Indice(3:Lettere 6:Nuova 1:Verbali 2:Verbali) 9999:Personalizzate"));
    EXPECT_EQ(window->tvCartelle->currentItem()->data(0, Qt::UserRole).toInt(), 2); // the folder stays chosen
    EXPECT_EQ(list(), QStringList{QStringLiteral("Verbale B")});

    bool impExp = false;
    QTimer::singleShot(0, window, [&] {
        auto* dialog = qobject_cast<TfmHlpImpExp*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        impExp = true;
        dialog->bbCancel->click();
    });
    QTest::mouseClick(window->sbImpExp, Qt::LeftButton);
    EXPECT_TRUE(impExp);
}

} // namespace

namespace {

TEST_F(StampeWindow, AnImportThroughImportaEsportaRebuildsTheList) {
    open();
    clickFolderId(9999);
    EXPECT_EQ(list(), QStringList{QStringLiteral("mia.frf")});
    const QString file = dir.path() + QStringLiteral("/altrove/Importata.frf");
    QDir().mkpath(dir.path() + QStringLiteral("/altrove"));
    write(file, kTemplate);
    bool ran = false;
    // Importa is chosen, the outside file's path is entered and OK is clicked. The dialog is
    // cancelled only if it stays open, so the click on sbImpExp can return. Once it does, the
    // custom list is rebuilt and shows Importata.frf.
    QTimer::singleShot(0, window, [&] {
        auto* dialog = qobject_cast<TfmHlpImpExp*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        ran = true;
        dialog->rbImporta->click();
        dialog->edImporta->setText(file);
        QTest::mouseClick(dialog->bbOk, Qt::LeftButton);
        if (dialog->isVisible())
            dialog->bbCancel->click();
    });
    QTest::mouseClick(window->sbImpExp, Qt::LeftButton);
    ASSERT_TRUE(ran);
    EXPECT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(list(), (QStringList{QStringLiteral("Importata.frf"), QStringLiteral("mia.frf")}));
}

} // namespace
