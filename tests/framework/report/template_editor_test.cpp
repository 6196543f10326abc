// The template editor driven as a user drives it: typing, the dictionary, the preview, saving
// and closing, with its questions answered through the framework's message responder.
#include "../KrTestSupport.h"

#include "framework/report/KrEditorAsker.h"
#include "platform/report/dataset.h"
#include "platform/report/editor/templateeditor.h"
#include "platform/report/editor/templatesnippets.h"
#include "platform/report/editor/templatetextedit.h"
#include "platform/report/engine.h"
#include "platform/report/error.h"
#include "platform/report/preview/reportpreview.h"
#include "platform/report/templatereader.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>

#include <csignal>
#include <sys/resource.h>

namespace {

// Rows kept in memory: the data a test host hands to the engine.
class RowsDataSet : public rpt::DataSet {
public:
    // Each row pairs its i-th string with the i-th field name. The cursor starts at 0, so the
    // first row can be read even before first() is called.
    RowsDataSet(QStringList fields, QList<QStringList> rows) : m_fields(std::move(fields)), m_rows(std::move(rows)) {}
    void first() override { m_at = 0; }
    void next() override { ++m_at; }
    // With two rows, eof turns true after the second next(), when m_at reaches 2.
    bool eof() const override { return m_at >= m_rows.size(); }
    QStringList fieldNames() const override { return m_fields; }
    // Looks the field up by its position among the names. An unknown field or a read past the last
    // row gives an empty Value. For example, value("sNome") at m_at 1 of the fixture's rows gives
    // "Luca".
    rpt::Value value(const QString& field) const override {
        const qsizetype i = m_fields.indexOf(field);
        return i < 0 || eof() ? rpt::Value() : rpt::Value(m_rows[m_at][i]);
    }

private:
    QStringList m_fields;
    QList<QStringList> m_rows;
    qsizetype m_at = 0;
};

// The same list feeds the renderer's rows and the dictionary, so the check and the render agree on
// which fields Alunni has.
const QStringList kStudentFields = {QStringLiteral("sCognome"), QStringLiteral("sNome")};

// Tests name places by line number: 2 is the dataset, 4 is the title text, 6 is the data element
// with its where, 7 is the band, and 8 and 9 hold the two field texts. The where keeps rows whose
// sNome is not empty (&lt;&gt; is an escaped <>), so both students show. The text ends with a
// newline, and undoAll compares against it exactly.
const char* const kTemplate = R"(<report version="1" title="Prova">
  <dataset name="Alunni"/>
  <title height="10">
    <text width="180" height="8" size="14">Elenco della classe</text>
  </title>
  <data dataset="Alunni" where="Alunni.sNome &lt;&gt; ''">
    <band height="6">
      <text width="90" height="6">[Alunni.sCognome]</text>
      <text x="90" width="90" height="6">[Alunni.sNome]</text>
    </band>
  </data>
</report>
)";

// A host with one data set of two students, a function and a variable with a blank.
class TemplateEditorTest : public ::testing::Test, public WithKrApp {
protected:
    // The renderer and the dictionary must be set before openFile, because the preview test
    // expects a preview built from the opened file to exist as soon as SetUp ends.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("prova.frf"));
        writeFile(path, kTemplate);
        host.add({QStringLiteral("GETSALUTO"), QStringLiteral("Prova"), QStringLiteral("GETSALUTO(<Nome>)/Un saluto."),
                  1, 1,
                  [](const QList<rpt::Value>& a) { return rpt::Value(QStringLiteral("Ciao ") + a[0].toText()); }});
        // The editor is held through a QPointer, so TearDown deletes nothing if the editor is
        // already gone.
        editor = new rpt::TemplateEditor(KrEditorAsker());
        editor->setFunctions(&host);
        // Builds a new binding with new rows on every call, so each render reads the data set from
        // its first row. The counter lets a test see that a render really ran.
        editor->setRenderer([this](const rpt::Template& t) {
            ++renders;
            rpt::DataBinding data;
            data.addOwned(QStringLiteral("Alunni"),
                          std::make_unique<RowsDataSet>(
                              kStudentFields, QList<QStringList>{{QStringLiteral("Rossi"), QStringLiteral("Anna")},
                                                                 {QStringLiteral("Verdi"), QStringLiteral("Luca")}}));
            // Copies the host's function into the binding's own registry, so expressions evaluated
            // by this render can call GETSALUTO.
            data.functions.add(*host.find(QStringLiteral("GETSALUTO")));
            return rpt::render(t, data);
        });
        rpt::EditorDictionary dictionary;
        dictionary.dataSets = {{QStringLiteral("Alunni"), kStudentFields}};
        // The blank in the name is why the insertion test expects the variable to go in quoted.
        dictionary.variables = {{QStringLiteral("Nr. Componenti"), QStringLiteral("Le componenti della materia.")}};
        dictionary.functions = {{QStringLiteral("GETSALUTO"), QStringLiteral("GETSALUTO(<Nome>)/Un saluto.")}};
        editor->setDictionary(dictionary);
        QString why;
        ASSERT_TRUE(editor->openFile(path, &why)) << why.toStdString();
        // A normal window of fixed size gives a layout that the computed click points can rely on.
        // Waiting for exposure keeps mouse events from arriving before the window can take them.
        editor->setWindowState(Qt::WindowNoState);
        editor->resize(1400, 900);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    }
    void TearDown() override { delete editor.data(); }

    static void writeFile(const QString& file, const QByteArray& data) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }
    static QByteArray readFile(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Widgets are found by object name. If a name changes, findChild returns null and these
    // helpers crash instead of failing an expectation.
    rpt::TemplateTextEdit* edit() { return editor->findChild<rpt::TemplateTextEdit*>(QStringLiteral("edTemplate")); }
    QString message() { return editor->findChild<QLabel*>(QStringLiteral("lbMessage"))->text(); }
    QAction* action(const char* name) { return editor->findChild<QAction*>(QString::fromLatin1(name)); }

    // The cursor at `column` of `line` (1-based), as a click there would put it.
    void putCursor(int line, int column) {
        // Moves right by `column` characters from the start of the block, so a column of 0 leaves
        // the cursor at the start of the line.
        QTextCursor c(edit()->document()->findBlockByNumber(line - 1));
        c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
        edit()->setTextCursor(c);
        edit()->setFocus();
    }
    void putCursorAfter(int line, const QString& text) {
        const QString block = edit()->document()->findBlockByNumber(line - 1).text();
        ASSERT_GE(block.indexOf(text), 0) << block.toStdString();
        putCursor(line, int(block.indexOf(text) + text.size()));
    }
    // Ctrl+Z until the text is the file's again.
    void undoAll() {
        // Stops either at the file's text or when no undo is left. The assertion then fails if the
        // undo stack ran out first.
        while (edit()->toPlainText() != QString::fromUtf8(kTemplate) && edit()->document()->isUndoAvailable())
            QTest::keyClick(edit(), Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(edit()->toPlainText(), QString::fromUtf8(kTemplate));
    }
    QString lineText(int line) { return edit()->document()->findBlockByNumber(line - 1).text(); }

    // Lets the check timer run out without waiting for its real delay.
    void letTheCheckRun() {
        // The timer is found by its object name. It must already be running, because only typing
        // should start it.
        auto* timer = editor->findChild<QTimer*>(QStringLiteral("tmCheck"));
        ASSERT_TRUE(timer->isActive()) << "typing must start the check timer";
        EXPECT_EQ(timer->interval(), rpt::TemplateEditor::kCheckDelayMs);
        // Setting the interval of an active timer restarts it, so with 0 it fires on the next
        // round of events. At most 100 rounds are given for the check to run and the timer to
        // stop.
        timer->setInterval(0);
        for (int i = 0; i < 100 && timer->isActive(); ++i)
            QCoreApplication::processEvents();
        // The real delay is restored, so the next typing starts the timer with it and the interval
        // expectation holds on the next call.
        timer->setInterval(rpt::TemplateEditor::kCheckDelayMs);
        ASSERT_FALSE(timer->isActive());
    }

    // The temporary folder holds prova.frf and is removed with the fixture. The counter counts
    // renderer calls.
    QTemporaryDir dir;
    QString path;
    rpt::FunctionRegistry host;
    QPointer<rpt::TemplateEditor> editor;
    int renders = 0;
};

struct TypedError {
    const char* name;
    int line;          // where the text is typed
    const char* after; // typed after this text of the line
    const char* typed;
    int errorLine;
    const char* reason;
};

const TypedError kTypedErrors[] = {
    {"unknown element", 8, "</text>", "<testo/>", 8, "elemento <testo> sconosciuto in una banda"},
    {"unknown field", 8, "[Alunni.sCognome", "X", 8, "il campo 'sCognomeX' non esiste nell'archivio dati 'Alunni'"},
    {"incomplete expression", 9, "[Alunni.sNome", " + ", 9, "']' inattesa"},
    {"bad number", 7, "height=\"6", "x", 7, "valore '6x' non valido per 'height'"},
    {"wrong closing tag", 4, "</text>", "</band>", 4, "XML non valido: il tag di chiusura non corrisponde"},
    {"unknown function", 8, "[", "GETCIAO(1) + ", 8, "funzione sconosciuta 'GETCIAO'"},
    {"bad where", 6, "''", " and Alunni.", 6, "atteso il nome di un campo dopo 'Alunni.'"},
};

// Each case starts from the file's text, because undoAll restores it at the end of the previous
// case. The error line must match in the editor, in the text widget's marker and in the "Riga N: "
// prefix of the message label.
TEST_F(TemplateEditorTest, ValidationAfterTypingMarksTheLineOfTheErrorAndUndoClearsIt) {
    ASSERT_FALSE(editor->hasError()) << editor->errorReason().toStdString();
    for (const TypedError& c : kTypedErrors) {
        SCOPED_TRACE(c.name);
        putCursorAfter(c.line, QString::fromUtf8(c.after));
        QTest::keyClicks(edit(), QString::fromUtf8(c.typed));
        // Nothing is checked while typing goes on.
        EXPECT_FALSE(editor->hasError());
        letTheCheckRun();
        EXPECT_TRUE(editor->hasError());
        EXPECT_EQ(editor->errorLine(), c.errorLine) << editor->errorReason().toStdString();
        EXPECT_EQ(edit()->errorLine(), c.errorLine);
        EXPECT_TRUE(editor->errorReason().contains(QString::fromUtf8(c.reason))) << editor->errorReason().toStdString();
        EXPECT_TRUE(message().startsWith(QStringLiteral("Riga %1: ").arg(c.errorLine))) << message().toStdString();
        // Undoing the typing makes the template good again.
        undoAll();
        letTheCheckRun();
        EXPECT_FALSE(editor->hasError()) << editor->errorReason().toStdString();
        EXPECT_EQ(edit()->errorLine(), 0);
    }
}

TEST_F(TemplateEditorTest, TheLastGoodPreviewStaysWhileTheTextIsWrong) {
    // The preview as text, built when the file was opened, serves as the picture the wrong texts
    // below must leave untouched.
    const QString good = rpt::dumpDocument(editor->preview()->document());
    ASSERT_TRUE(good.contains(QStringLiteral("Rossi"))) << good.toStdString();
    EXPECT_EQ(action("actPreview")->shortcut(), QKeySequence(Qt::Key_F5));

    putCursorAfter(4, QStringLiteral("</text>"));
    QTest::keyClicks(edit(), QStringLiteral("<testo/>"));
    // Asking for a preview with a wrong text marks the error at once, without waiting for the
    // timer.
    action("actPreview")->trigger();
    EXPECT_EQ(editor->errorLine(), 4);
    EXPECT_EQ(rpt::dumpDocument(editor->preview()->document()), good);

    // A fault found only when laying out (a field the data set lacks, unknown to the
    // dictionary) marks its line too and keeps the preview.
    editor->setDictionary({});
    undoAll();
    putCursorAfter(9, QStringLiteral("[Alunni.sNome"));
    QTest::keyClicks(edit(), QStringLiteral("Z"));
    // The dictionary is empty, so only the render can find sNomeZ. The counter going up by one
    // shows a render was attempted and its failure was reported by line.
    const int before = renders;
    action("actPreview")->trigger();
    EXPECT_EQ(renders, before + 1);
    EXPECT_EQ(editor->errorLine(), 9) << editor->errorReason().toStdString();
    EXPECT_TRUE(editor->errorReason().contains(QStringLiteral("sNomeZ")));
    EXPECT_EQ(rpt::dumpDocument(editor->preview()->document()), good);

    // Mended, the preview shows the change.
    QTest::keyClick(edit(), Qt::Key_Backspace);
    putCursorAfter(4, QStringLiteral("Elenco della classe"));
    QTest::keyClicks(edit(), QStringLiteral(" 3A"));
    action("actPreview")->trigger();
    EXPECT_FALSE(editor->hasError()) << editor->errorReason().toStdString();
    EXPECT_TRUE(rpt::dumpDocument(editor->preview()->document()).contains(QStringLiteral("Elenco della classe 3A")));
}

// Describes one double click in the dictionary tree and what it must put on the line. For example,
// "[GETSALUTO()]" has 13 characters, and a cursorBack of 2 leaves the cursor at start+11, between
// the parentheses.
struct Insertion {
    const char* name;
    QStringList path; // from the top of the dictionary
    int line;
    const char* after;
    const char* inserted; // what the line holds after `after`
    int cursorBack;       // where the cursor stands: characters before the end of `inserted`
};

TEST_F(TemplateEditorTest, DoubleClickOnTheDictionaryInsertsAtTheCursor) {
    // The same name goes in differently by context: inside brackets in a text, bare in a where,
    // and as a whole element on an empty line. UPPER and PAGE are not in the dictionary set in
    // SetUp, yet the tree must offer them.
    const Insertion cases[] = {
        {"field in a text",
         {QStringLiteral("Archivi dati"), QStringLiteral("Alunni"), QStringLiteral("sNome")},
         4,
         "Elenco della classe",
         "[Alunni.sNome]",
         0},
        {"field in a condition",
         {QStringLiteral("Archivi dati"), QStringLiteral("Alunni"), QStringLiteral("sCognome")},
         6,
         "where=\"",
         "Alunni.sCognome",
         0},
        {"function in a text",
         {QStringLiteral("Funzioni"), QStringLiteral("GETSALUTO")},
         4,
         "Elenco della classe",
         "[GETSALUTO()]",
         2},
        {"function in an expression", {QStringLiteral("Funzioni"), QStringLiteral("UPPER")}, 8, "[", "UPPER()", 1},
        {"variable with a blank",
         {QStringLiteral("Variabili"), QStringLiteral("Nr. Componenti")},
         4,
         "Elenco della classe",
         "[\"Nr. Componenti\"]",
         0},
        {"engine variable",
         {QStringLiteral("Variabili"), QStringLiteral("PAGE")},
         4,
         "Elenco della classe",
         "[PAGE]",
         0},
        {"data set on an empty line",
         {QStringLiteral("Archivi dati"), QStringLiteral("Alunni")},
         3,
         "  ",
         "<dataset name=\"Alunni\"/>",
         0},
    };
    auto* tree = editor->findChild<QTreeWidget*>(QStringLiteral("tvDictionary"));
    for (const Insertion& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting the text each time keeps one case's insertion from shifting the positions of
        // the next.
        edit()->setPlainText(QString::fromUtf8(kTemplate));
        // For the empty-line case, a newline is inserted at the start of line c.line, which pushes
        // the old line down and leaves a blank line. The indentation is then typed onto that blank
        // line.
        if (QString::fromUtf8(c.after).trimmed().isEmpty()) {
            edit()->setTextCursor(QTextCursor(edit()->document()->findBlockByNumber(c.line - 1)));
            edit()->insertPlainText(QStringLiteral("\n"));
            putCursor(c.line, 0);
            edit()->insertPlainText(QString::fromUtf8(c.after));
        } else {
            putCursorAfter(c.line, QString::fromUtf8(c.after));
        }
        // The column where the insertion must begin, taken after the cursor is placed.
        const int start = edit()->textCursor().positionInBlock();
        QTreeWidgetItem* item = nullptr;
        // Walks the tree by item text, from the top-level items down. Each step is expanded so its
        // children are shown and the final item has a visible rectangle to click.
        for (const QString& step : c.path) {
            QTreeWidgetItem* next = nullptr;
            const int count = item ? item->childCount() : tree->topLevelItemCount();
            for (int i = 0; i < count && !next; ++i) {
                QTreeWidgetItem* candidate = item ? item->child(i) : tree->topLevelItem(i);
                if (candidate->text(0) == step)
                    next = candidate;
            }
            ASSERT_NE(next, nullptr) << step.toStdString();
            item = next;
            item->setExpanded(true);
        }
        tree->scrollToItem(item);
        const QPoint at = tree->visualItemRect(item).center();
        // A single click comes before the double click, as when a user double-clicks. Both land at
        // the centre of the item.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        const QString inserted = QString::fromUtf8(c.inserted);
        EXPECT_EQ(lineText(c.line).mid(start, inserted.size()), inserted) << lineText(c.line).toStdString();
        EXPECT_EQ(edit()->textCursor().positionInBlock(), start + inserted.size() - c.cursorBack);
        EXPECT_EQ(edit()->cursorLine(), c.line);
    }
}

TEST_F(TemplateEditorTest, AClickOnABoxOfThePreviewBringsTheCursorToItsLine) {
    rpt::ReportPreview* preview = editor->preview();
    // At zoom 0.5, dpm is 96/25.4 × 0.5 ≈ 1.89 pixels per millimetre. A box centred at x 45 mm is
    // therefore clicked at about 85 pixels.
    preview->setZoom(0.5);
    auto* view = preview->findChild<QWidget*>(QStringLiteral("pageView"));
    ASSERT_NE(view, nullptr);
    const struct {
        const char* text;
        int line;
    } cases[] = {{"Verdi", 8}, {"Anna", 9}, {"Elenco della classe", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        putCursor(1, 0);
        const std::vector<rpt::FindHit> hits = rpt::findText(preview->document(), QString::fromUtf8(c.text));
        ASSERT_FALSE(hits.empty());
        // The first hit's page and box index give the box whose centre gets clicked.
        const rpt::Box& box = preview->document().pages[size_t(hits[0].page)].boxes[size_t(hits[0].box)];
        preview->goToPage(hits[0].page);
        const double dpm = 96.0 / 25.4 * preview->zoom();
        QTest::mouseClick(view, Qt::LeftButton, {}, (box.rect.center() * dpm).toPoint());
        EXPECT_EQ(edit()->cursorLine(), c.line);
        EXPECT_TRUE(lineText(c.line).contains(QStringLiteral("<text"))) << lineText(c.line).toStdString();
    }
    // A click beside every box leaves the cursor where it is.
    putCursor(2, 0);
    // Point (2, 2) is near the page's top-left corner, away from the boxes laid out in the
    // template.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(edit()->cursorLine(), 2);
}

TEST_F(TemplateEditorTest, SaveWritesTheTextAndAFailedSaveLeavesTheFileAsItWas) {
    ScriptedResponder responder;
    putCursorAfter(4, QStringLiteral("Elenco della classe"));
    QTest::keyClicks(edit(), QStringLiteral(" 4B"));
    const QByteArray before = readFile(path);

    // The file may not grow beyond its old size: writing the new text fails half way.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = rlim_t(before.size());
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = editor->save();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(readFile(path), before);
    // No other file may be left beside the template after the failed write.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("prova.frf")});
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_TRUE(responder.messages[0].text.startsWith(QStringLiteral("Il modello non è stato salvato.\r\r")));
    EXPECT_TRUE(responder.messages[0].text.contains(path)) << responder.messages[0].text.toStdString();
    EXPECT_EQ(responder.messages[0].icon, KrMsgIcon::Stop);
    EXPECT_TRUE(editor->isModified());
    EXPECT_FALSE(editor->wasSaved());

    // Then it saves, and the preview follows.
    QTest::keyClick(edit(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(readFile(path), edit()->toPlainText().toUtf8());
    EXPECT_TRUE(editor->wasSaved());
    EXPECT_FALSE(editor->isModified());
    EXPECT_TRUE(rpt::dumpDocument(editor->preview()->document()).contains(QStringLiteral("Elenco della classe 4B")));

    // A wrong text is saved only when the user says so.
    putCursorAfter(4, QStringLiteral("</text>"));
    QTest::keyClicks(edit(), QStringLiteral("<testo/>"));
    const QByteArray good = readFile(path);
    responder.answers = {mrNo};
    EXPECT_FALSE(editor->save());
    EXPECT_EQ(readFile(path), good);
    EXPECT_TRUE(responder.messages.last().text.contains(QStringLiteral("errore alla riga 4")));
    responder.answers = {mrYes};
    EXPECT_TRUE(editor->save());
    EXPECT_EQ(readFile(path), edit()->toPlainText().toUtf8());
}

// Gives the answer to the save question, whether the window must close and whether the file must
// change.
struct CloseCase {
    int answer;
    bool closes;
    bool written;
};

// Shares the fixture of TemplateEditorTest and takes one CloseCase per run.
class TemplateEditorClose : public TemplateEditorTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(TemplateEditorClose, EscapeWithChangesAsksWhetherToSave) {
    const CloseCase& c = GetParam();
    ScriptedResponder responder;
    const QByteArray before = readFile(path);
    putCursorAfter(4, QStringLiteral("Elenco della classe"));
    QTest::keyClicks(edit(), QStringLiteral(" 5C"));
    responder.answers = {c.answer};
    // Escape with unsaved changes asks once, with three buttons.
    QTest::keyClick(edit(), Qt::Key_Escape);
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].text, QStringLiteral("Il modello è stato modificato.\r\rSalvare le modifiche?"));
    EXPECT_EQ(responder.messages[0].buttons, (QList<int>{mrYes, mrNo, mrCancel}));
    EXPECT_EQ(editor->isVisible(), !c.closes);
    EXPECT_EQ(readFile(path) != before, c.written);
    EXPECT_EQ(editor->wasSaved(), c.written);
}

// Cancel keeps the editor open and the file unchanged, No closes without writing, and Yes writes
// and closes.
INSTANTIATE_TEST_SUITE_P(Answers, TemplateEditorClose,
                         ::testing::Values(CloseCase{mrCancel, false, false}, CloseCase{mrNo, true, false},
                                           CloseCase{mrYes, true, true}));

TEST_F(TemplateEditorTest, EscapeWithoutChangesClosesWithoutAsking) {
    ScriptedResponder responder;
    // With no changes, Escape closes at once and no question reaches the responder.
    QTest::keyClick(edit(), Qt::Key_Escape);
    EXPECT_TRUE(responder.messages.isEmpty());
    EXPECT_FALSE(editor->isVisible());
}

TEST_F(TemplateEditorTest, EverySnippetGoesInAsAGoodPieceOfTemplate) {
    // Voti and its fields make up the only data set the snippets can refer to. Each snippet must
    // end up naming Voti.
    const QStringList fields = {QStringLiteral("CAMPO"), QStringLiteral("RIGA"), QStringLiteral("COLONNA"),
                                QStringLiteral("VALORE")};
    editor->setDictionary({{{QStringLiteral("Voti"), fields}}, {}, {}});
    for (const rpt::TemplateSnippet& s : rpt::templateSnippets()) {
        SCOPED_TRACE(s.name.toStdString());
        const bool item = s.name == QLatin1String("text");
        edit()->setPlainText(QStringLiteral("<report>\n  <dataset name=\"Voti\"/>\n  <band height=\"10\">\n    "
                                            "\n  </band>\n  \n</report>\n"));
        // A text box goes into a band, a band after the others.
        putCursor(item ? 4 : 6, item ? 4 : 2);
        // Each snippet's action is found by the name "actSnippet_" plus the snippet's name.
        // checkNow must then find no error in the whole text.
        editor->findChild<QAction*>(QStringLiteral("actSnippet_") + s.name)->trigger();
        EXPECT_TRUE(editor->checkNow()) << editor->errorLine() << ": " << editor->errorReason().toStdString() << "\n"
                                        << edit()->toPlainText().toStdString();
        EXPECT_TRUE(edit()->toPlainText().contains(QStringLiteral("Voti"))) << "the data set of the template";
    }
}

} // namespace
