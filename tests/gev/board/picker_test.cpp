// The value picker on the class board's grades page and on a small page of texts, teachers and
// dates; the outcome picker of the side summary.
#include "classboard.h"

#include "framework/forms/KrToolBar.h"
#include "gev/board/fmdunSelItem.h"
#include "platform/datapacket/daynumber.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace boardtest;
using P = TfmdunCarCls;

namespace {

// Grades page: columns 1 ITA S (scale 41), 2 ITA O, 3 MAT O, 4 REL O (scale 42);
// rows 2 Rossi, 3 Bianchi, 4 Verdi (without MAT: read-only).
constexpr int kItaS = 1, kItaO = 2, kMat = 3;
// Rows of the students named in the comment above.
constexpr int kRossi = 2, kBianchi = 3, kVerdi = 4;

// The window of that name, when it is open.
template <typename W = TfmdunSelItem> W* openWindow(const char* name) {
    // Only visible windows count, so a hidden or closing picker reads as absent. qobject_cast
    // gives null if the window is not a W.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return qobject_cast<W*>(w);
    return nullptr;
}
// The value picker opened by "Selezione dati...".
TfmdunSelItem* picker() { return openWindow("fmdunSelItem"); }

void click(QWidget* w) {
    // An ASSERT in a void helper only leaves the helper, but the failure still marks the test.
    ASSERT_TRUE(w->isVisible() && w->isEnabled()) << w->objectName().toStdString();
    QTest::mouseClick(w, Qt::LeftButton);
}
// Toolbar actions are clicked through the button the toolbar made for them.
void click(QToolBar* bar, QAction* action) { click(bar->widgetForAction(action)); }
// "Selezione dati..." of a page, from its tool bar.
void selezioneDati(TfrdunCarBs& page) { click(page.xoaCustom, page.aFormSel); }
void assegna(TfmdunSelItem& p) { click(p.bbAssegna); }
void successiva(TfmdunSelItem& p) { click(p.tbPicker, p.aSuccessiva); }
void precedente(TfmdunSelItem& p) { click(p.tbPicker, p.aPrecedente); }

// A click on the list's item whose first or second column is `text`.
void choose(TfmdunSelItem& p, const QString& text) {
    // Clicking in the viewport goes through the same path as a user's click, including selection
    // and any reaction to it.
    for (int i = 0; i < p.lvItems->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = p.lvItems->topLevelItem(i);
        // The second column is checked only when the list has one. That lets "A" or "8" match a
        // level's short text.
        if (item->text(0) == text || (p.lvItems->columnCount() > 1 && item->text(1) == text)) {
            // Scrolled first so the centre of the item's rectangle lies inside the viewport.
            p.lvItems->scrollToItem(item);
            QTest::mouseClick(p.lvItems->viewport(), Qt::LeftButton, {}, p.lvItems->visualItemRect(item).center());
            return;
        }
    }
    // Non-fatal: the test goes on with whatever was selected before.
    ADD_FAILURE() << "no item " << text.toStdString();
}
// The selected item as "id text|short"; "" when none.
QString selected(const TfmdunSelItem& p) {
    const QList<QTreeWidgetItem*> items = p.lvItems->selectedItems();
    if (items.isEmpty())
        return QString();
    // For example "206 Livello 6|6": the id stored as UserRole data of column 0, then column 0's
    // text, then column 1's.
    return QStringLiteral("%1 %2|%3")
        .arg(items[0]->data(0, Qt::UserRole).toInt())
        .arg(items[0]->text(0), items[0]->text(1));
}
// Column 0 of every top-level item, in list order.
QStringList listed(const TfmdunSelItem& p) {
    QStringList out;
    for (int i = 0; i < p.lvItems->topLevelItemCount(); ++i)
        out << p.lvItems->topLevelItem(i)->text(0);
    return out;
}

// Chiudi is expected to delete the window later, so posted deletions are processed before the next
// check.
void closePicker() {
    TfmdunSelItem::Chiudi();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// --- Levels on the grades page -------------------------------------------------------------

TEST(PickerLevels, AListIsKeptForTheSameScaleAndBuiltAgainForAnother) {
    // The level list is built once for a scale. Moving to a cell of another scale rebuilds it;
    // moving within the same scale keeps both the list and the choice made in it.
    ClassBoard b;
    TfrdunCarVot& page = b.page(P::pgVot);
    ASSERT_TRUE(b.select(P::pgVot, kItaS, kRossi));
    selezioneDati(page);
    TfmdunSelItem* p = picker();
    ASSERT_NE(p, nullptr);
    // The shared activations flag records that the value picker is open.
    EXPECT_TRUE(b.act.ValuePickerOpen);
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Seleziona Livello"));
    EXPECT_TRUE(p->lvItems->isVisible());
    EXPECT_FALSE(p->mcData->isVisible());
    EXPECT_FALSE(p->bbDocIst->isVisible());
    EXPECT_FALSE(p->cbTuttaColonna->isVisible());
    EXPECT_EQ(selected(*p), QStringLiteral("206 Livello 6|6")); // Rossi's written Italian
    // Seven levels in scale 41.
    EXPECT_EQ(listed(*p).size(), 7);

    // ITA O has another scale: the list is made again and shows the cell's level.
    successiva(*p);
    ASSERT_EQ(b.current(P::pgVot), QPoint(kItaO, kRossi));
    EXPECT_EQ(selected(*p), QStringLiteral("207 Livello 7|7"));
    choose(*p, QStringLiteral("A"));
    // Kept to show on MAT O that the list's items are the same objects, not a new list.
    const QTreeWidgetItem* first = p->lvItems->topLevelItem(0);

    // MAT O has the same scale: the list stays, with the choice made in it.
    successiva(*p);
    ASSERT_EQ(b.current(P::pgVot), QPoint(kMat, kRossi));
    EXPECT_EQ(p->lvItems->topLevelItem(0), first);
    // The list still shows the "A" chosen on ITA O, not the cell's own "8", because nothing was
    // assigned.
    EXPECT_EQ(selected(*p), QStringLiteral("210 Livello 10|A"));
    // Only moving, still a change of the page.
    EXPECT_TRUE(b.grid(P::pgVot).Modificato());
    EXPECT_EQ(b.grid(P::pgVot).Cells(kMat, kRossi), QStringLiteral("8"));

    // Back to ITA S: built again for its scale.
    precedente(*p);
    precedente(*p);
    ASSERT_EQ(b.current(P::pgVot), QPoint(kItaS, kRossi));
    EXPECT_EQ(selected(*p), QStringLiteral("206 Livello 6|6"));

    // Closing the picker also clears the activations flag.
    closePicker();
    EXPECT_EQ(picker(), nullptr);
    EXPECT_FALSE(b.act.ValuePickerOpen);
}

// Assigning stores the level id and value in the cell's TRecVot, marks the page as modified and
// moves to the next cell in the row.
TEST(PickerLevels, AssignWritesTheLevelIntoTheRecordAndMovesOn) {
    ClassBoard b;
    TvikStringGrid& g = b.grid(P::pgVot);
    ASSERT_TRUE(b.select(P::pgVot, kItaO, kBianchi));
    selezioneDati(b.page(P::pgVot));
    TfmdunSelItem* p = picker();
    ASSERT_NE(p, nullptr);
    choose(*p, QStringLiteral("8"));
    assegna(*p);
    EXPECT_EQ(g.Cells(kItaO, kBianchi), QStringLiteral("8"));
    const TRecVot* rec = g.ObjectAs<TRecVot>(kItaO, kBianchi);
    ASSERT_NE(rec, nullptr);
    // Level "8" of the scale has id 208 and value 8.
    EXPECT_EQ(rec->iValId, 208);
    EXPECT_EQ(rec->iValDato, 8);
    EXPECT_TRUE(g.Modificato());
    EXPECT_EQ(b.current(P::pgVot), QPoint(kMat, kBianchi));
    // Enter in the list assigns as well.
    choose(*p, QStringLiteral("6"));
    QTest::keyClick(p->lvItems, Qt::Key_Return);
    EXPECT_EQ(g.Cells(kMat, kBianchi), QStringLiteral("6"));
    // Enter moves on as well, from MAT O to the next column.
    EXPECT_EQ(b.current(P::pgVot).x(), kMat + 1);
    closePicker();
}

// Verdi alone, with written Italian only: one editable cell, the selection cannot move.
void oneCell(ClassBoardFolder& f) {
    // Verdi is the only student.
    f.write("ClsAlu.xml", {ClassBoardFolder::student(3, "Verdi", "Luca", 50, 5)});
    dpk::Table mat;
    mat.open(f.file("ClsMat.xml"));
    // Keeps only the subject row with iClsSesMatId 11 and iCmpScaId 1. The loop has no step of its
    // own: each pass calls either next() or remove(), and reads whatever record the cursor is on
    // afterwards.
    for (mat.first(); !mat.eof();)
        if (mat.field(u"iClsSesMatId").asInt() == 11 && mat.field(u"iCmpScaId").asInt() == 1)
            mat.next();
        else
            mat.remove();
    mat.saveToFile(f.file("ClsMat.xml"));
}

TEST(PickerLevels, AssignOnTheOnlyEditableCellSetsTheRecordAtOnce) {
    // The class folder is edited by oneCell before the board loads.
    ClassBoard b(false, oneCell);
    TvikStringGrid& g = b.grid(P::pgVot);
    // One data column beside the header column. Three rows, of which only row 2 holds Verdi.
    ASSERT_EQ(g.ColCount(), 2);
    ASSERT_EQ(g.RowCount(), 3);
    ASSERT_TRUE(b.select(P::pgVot, 1, 2));
    selezioneDati(b.page(P::pgVot));
    TfmdunSelItem* p = picker();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(selected(*p), QStringLiteral("209 Livello 9|9"));
    choose(*p, QStringLiteral("A"));
    assegna(*p);
    // There is no other editable cell to move to, so the selection stays and the record is updated
    // at once.
    EXPECT_EQ(b.current(P::pgVot), QPoint(1, 2));
    EXPECT_EQ(g.ObjectAs<TRecVot>(1, 2)->iValId, 210);
    EXPECT_EQ(g.Cells(1, 2), QStringLiteral("A"));
    closePicker();
}

// A cell the picker must refuse to write, and whether the whole page is read-only rather than just
// the cell.
struct Refusal {
    const char* name;
    int col, row;
    bool readOnlyPage;
};

class PickerRefusals : public ::testing::TestWithParam<Refusal> {};

// A refused assignment leaves text, level and modified state untouched. It shows no message and
// keeps both the selection and the choice; the next move still works.
TEST_P(PickerRefusals, WriteNothingAndStillMove) {
    const Refusal& c = GetParam();
    ClassBoard b;
    TfrdunCarVot& page = b.page(P::pgVot);
    TvikStringGrid& g = *page.grGrid;
    ASSERT_TRUE(b.select(P::pgVot, c.col, c.row));
    selezioneDati(page);
    TfmdunSelItem* p = picker();
    ASSERT_NE(p, nullptr);
    // Made read-only after the picker is open, so the picker is already showing when the page
    // refuses.
    if (c.readOnlyPage)
        page.SolaLettura(true);
    const QString text = g.Cells(c.col, c.row);
    const TRecVot* rec = g.ObjectAs<TRecVot>(c.col, c.row);
    // -1 marks a cell that has no record, which is Verdi's MAT.
    const int level = rec ? rec->iValId : -1;
    choose(*p, QStringLiteral("A"));
    assegna(*p);
    EXPECT_EQ(g.Cells(c.col, c.row), text);
    EXPECT_EQ(rec ? rec->iValId : -1, level);
    EXPECT_FALSE(g.Modificato());
    EXPECT_EQ(b.current(P::pgVot), QPoint(c.col, c.row));
    EXPECT_EQ(selected(*p), QStringLiteral("210 Livello 10|A")); // the choice stays
    EXPECT_TRUE(b.responder.messages.isEmpty());

    successiva(*p);
    EXPECT_NE(b.current(P::pgVot), QPoint(c.col, c.row));
    // Moving marks an editable page as changed, never a read-only one.
    EXPECT_EQ(g.Modificato(), !c.readOnlyPage);
    closePicker();
}

// Each case is named after its name field.
INSTANTIATE_TEST_SUITE_P(Board, PickerRefusals,
                         ::testing::Values(Refusal{"ReadOnlyCell", kMat, kVerdi, false},
                                           Refusal{"ReadOnlyPage", kItaS, kRossi, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// The picker follows the grid's current cell, opens only once, and hides on a page that offers
// nothing to choose.
TEST(PickerCoupling, FollowsTheMouseAndHidesOnAPageWithoutChoices) {
    ClassBoard b;
    TvikStringGrid& g = b.grid(P::pgVot);
    ASSERT_TRUE(b.select(P::pgVot, kItaS, kRossi));
    selezioneDati(b.page(P::pgVot));
    TfmdunSelItem* p = picker();
    ASSERT_NE(p, nullptr);
    // A click on Bianchi's written Italian: the picker shows its level.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.CellRect(kItaS, kBianchi).center());
    ASSERT_EQ(b.current(P::pgVot), QPoint(kItaS, kBianchi));
    EXPECT_EQ(selected(*p), QStringLiteral("205 Livello 5|5"));
    // A second "Selezione dati..." keeps the one picker.
    selezioneDati(b.page(P::pgVot));
    EXPECT_EQ(picker(), p);
    int pickers = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        pickers += w->objectName() == QLatin1String("fmdunSelItem") ? 1 : 0;
    EXPECT_EQ(pickers, 1);

    // The absences offer nothing to choose: the picker hides; back on the grades it shows.
    b.board->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(b.board));
    b.show(P::pgAss);
    b.grid(P::pgAss).setFocus();
    EXPECT_FALSE(p->isVisible());
    b.show(P::pgVot);
    b.grid(P::pgVot).setFocus();
    EXPECT_TRUE(p->isVisible());
    closePicker();
}

// Closing the board must delete the picker and clear the activations flag.
TEST(PickerCoupling, TheClassBoardsClosingClosesIt) {
    auto b = std::make_unique<ClassBoard>();
    ASSERT_TRUE(b->select(P::pgVot, kItaS, kRossi));
    selezioneDati(b->page(P::pgVot));
    QPointer<TfmdunSelItem> p = picker();
    ASSERT_TRUE(p);
    EXPECT_TRUE(b->board->close());
    // Run twice, so deletions posted while the first round is handled are carried out too.
    for (int i = 0; i < 2; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(p);
    EXPECT_FALSE(b->act.ValuePickerOpen);
}

// --- A page of texts, teachers and dates ---------------------------------------------------

// One column of cells, one per row, each with an id, a date and a text; the page answers the
// picker with the kind it is given and writes what it is told, unless it refuses.
class FakePage : public TfrdunCarBs {
public:
    // The page's value for one row. Row 0 is the header, so cells[0] is a blank entry.
    struct Cell {
        int id = 0;
        double data = 0;
        QString testo;
    };
    // A header row and column plus one data column of three rows. Each row's text is copied into
    // the grid, and the cursor starts on row 1.
    FakePage(TdmdunDataSets& ds, TdmdunActivations& act, board::TipoSelettore kind) : TfrdunCarBs(ds, act), tipo(kind) {
        SetTipoCar(tcClasse);
        Inizializza(tdGiudizio);
        grGrid->SetEditing(false);
        grGrid->SetColCount(2);
        grGrid->SetRowCount(4);
        grGrid->SetnRowIntest(1);
        grGrid->SetnColIntest(1);
        grGrid->SetFixedRows(1);
        grGrid->SetFixedCols(1);
        // Row 1 has an id and a text but no date. Row 2 has an id and a date but no text. Row 3
        // has a date and a text but id 0.
        cells = {{}, {2001, 0, QStringLiteral("Prima")}, {2002, 45000, QString()}, {0, 45100, QStringLiteral("Terza")}};
        for (int r = 1; r < 4; ++r)
            grGrid->SetCells(1, r, cells[r].testo);
        // The action is enabled so selezioneDati can click it on this page.
        aFormSel->setEnabled(true);
        grGrid->MoveTo(1, 1);
    }
    void Carica() override {}
    void SalvaFile() override {}
    // Indexed by the grid's current row, so the picker always sees the current cell. The kind is
    // the one given at construction.
    board::ValoreSelettore SelezioneCorrente() const override {
        const Cell& c = cells[grGrid->Row()];
        return {.tipo = tipo, .id = c.id, .data = c.data, .testo = c.testo};
    }
    // When rifiuta is set, it returns false before recording anything, so scelte stays empty.
    bool AssegnaScelta(const board::SceltaSelettore& s) override {
        if (rifiuta)
            return false;
        scelte << s;
        Cell& c = cells[grGrid->Row()];
        c.id = s.id;
        c.data = s.data;
        c.testo = s.testo;
        grGrid->SetCells(1, grGrid->Row(), s.testo);
        return true;
    }

    // The kind SelezioneCorrente reports, which decides which picker the action opens.
    board::TipoSelettore tipo;
    QList<Cell> cells;
    // Every accepted choice, in order. Tests read the kind, id, text and date the picker sent.
    QList<board::SceltaSelettore> scelte;
    bool rifiuta = false;
};

// DocCls (class 5): Pagano twice (two subjects), Bassi; class 6: Altri. DocIst: four teachers.
struct FakeBoard : WithKrApp {
    // Writes the two teacher tables, binds the data sets to the folder and picks class 5. Then it
    // shows the page and waits until it is exposed.
    explicit FakeBoard(board::TipoSelettore tipo) {
        EXPECT_TRUE(dir.isValid());
        folder = dir.path() + QLatin1Char('/');
        fixture::writeTable(folder, QStringLiteral("DocCls.xml"),
                            {{{"iAnaId", 2001}, {"sDocNome", "Pagano Francesca"}, {"iClsId", 5}, {"iMatId", 1}},
                             {{"iAnaId", 2001}, {"sDocNome", "Pagano Francesca"}, {"iClsId", 5}, {"iMatId", 2}},
                             {{"iAnaId", 2002}, {"sDocNome", "Bassi Pietro"}, {"iClsId", 5}, {"iMatId", 3}},
                             {{"iAnaId", 2003}, {"sDocNome", "Altri Carla"}, {"iClsId", 6}, {"iMatId", 1}}});
        fixture::writeTable(folder, QStringLiteral("DocIst.xml"),
                            {{{"iAnaId", 2001}, {"sDocNome", "Pagano Francesca"}},
                             {{"iAnaId", 2002}, {"sDocNome", "Bassi Pietro"}},
                             {{"iAnaId", 2003}, {"sDocNome", "Altri Carla"}},
                             {{"iAnaId", 2004}, {"sDocNome", "Zeta Ugo"}}});
        ds.BindFiles(folder);
        ds.ClsId = 5;
        // Created with new and deleted in the destructor, after the picker is closed.
        page = new FakePage(ds, act, tipo);
        page->resize(500, 300);
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page));
    }
    ~FakeBoard() {
        // The picker goes before the page it was opened from.
        closePicker();
        delete page;
    }
    // Copying would make two owners of page.
    FakeBoard(const FakeBoard&) = delete;
    FakeBoard& operator=(const FakeBoard&) = delete;

    // Declared before page and built before the constructor body, so the folder and data sets
    // exist when the page is created. They are destroyed only after the destructor body has
    // deleted the page.
    ScriptedResponder responder;
    QTemporaryDir dir;
    QString folder;
    TdmdunDataSets ds;
    TdmdunActivations act;
    FakePage* page;
};

// The class list shows one row per teacher, however many subjects each has, and leaves out other
// classes. bbDocIst switches to the school's list until the next "Selezione dati...".
TEST(PickerTeachers, ShowEachTeacherOnceAndTheSchoolsUntilTheNextSelection) {
    FakeBoard b(board::selDocenteNota);
    selezioneDati(*b.page);
    TfmdunSelItem* p = picker();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Seleziona docente"));
    EXPECT_EQ(p->lvItems->headerItem()->text(0), QStringLiteral("Nominativo"));
    EXPECT_EQ(listed(*p), (QStringList{QStringLiteral("Pagano Francesca"), QStringLiteral("Bassi Pietro")}));
    // Row 1's id 2001 selects Pagano.
    EXPECT_EQ(selected(*p), QStringLiteral("2001 Pagano Francesca|"));
    ASSERT_TRUE(p->bbDocIst->isVisible());
    EXPECT_EQ(p->bbDocIst->toolTip(), QStringLiteral("Carica i docneti dell'istituto"));

    click(p->bbDocIst);
    EXPECT_EQ(p->Tipo(), board::selDocenteNotaIst);
    EXPECT_EQ(listed(*p).size(), 4);
    EXPECT_EQ(selected(*p), QStringLiteral("2001 Pagano Francesca|")); // the cell's teacher still
    choose(*p, QStringLiteral("Zeta Ugo"));
    assegna(*p);
    ASSERT_EQ(b.page->scelte.size(), 1);
    // The page is told the kind it asked for, with the school's teacher.
    EXPECT_EQ(b.page->scelte[0].tipo, board::selDocenteNota);
    EXPECT_EQ(b.page->scelte[0].id, 2004);
    EXPECT_EQ(b.page->scelte[0].testo, QStringLiteral("Zeta Ugo"));
    // Moved on, the school's list stays and shows the next cell's teacher.
    EXPECT_EQ(b.page->grGrid->Row(), 2);
    EXPECT_EQ(p->Tipo(), board::selDocenteNotaIst);
    EXPECT_EQ(selected(*p), QStringLiteral("2002 Bassi Pietro|"));

    // "Selezione dati..." again: the class's teachers.
    selezioneDati(*b.page);
    EXPECT_EQ(p->Tipo(), board::selDocenteNota);
    EXPECT_EQ(listed(*p).size(), 2);
}

// Typing "ze" selects the first listed name beginning with those letters, regardless of case: Zeta
// Ugo.
TEST(PickerTeachers, SearchSelectsTheFirstNameThatBeginsSo) {
    FakeBoard b(board::selDocenteNotaIst);
    selezioneDati(*b.page);
    TfmdunSelItem* p = picker();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->edCerca->isVisible());
    QTest::keyClicks(p->edCerca, QStringLiteral("ze"));
    EXPECT_EQ(selected(*p), QStringLiteral("2004 Zeta Ugo|"));
    // Enter in the search line assigns; the window stays open.
    QTest::keyClick(p->edCerca, Qt::Key_Return);
    ASSERT_EQ(b.page->scelte.size(), 1);
    EXPECT_EQ(b.page->scelte[0].id, 2004);
    // Enter in the search line assigns but does not close the picker.
    EXPECT_EQ(picker(), p);
}

struct TextKind {
    const char* name;
    board::TipoSelettore tipo;
};

class PickerTexts : public ::testing::TestWithParam<TextKind> {};

// Both text kinds share the note editor. Assign is enabled only when the text has something
// besides spaces, and the text is sent exactly as typed.
TEST_P(PickerTexts, AssignTheTextAsTypedAndNeverABlankOne) {
    FakeBoard b(GetParam().tipo);
    selezioneDati(*b.page);
    TfmdunSelItem* p = picker();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Inserisci nota"));
    ASSERT_TRUE(p->meTesto->isVisible());
    EXPECT_FALSE(p->lvItems->isVisible());
    EXPECT_FALSE(p->edCerca->isVisible());
    EXPECT_EQ(p->meTesto->toPlainText(), QStringLiteral("Prima"));
    EXPECT_TRUE(p->bbAssegna->isEnabled());

    p->meTesto->selectAll();
    // Only spaces disable Assign. Typing after them gives "   Buono ", with both the leading and
    // trailing spaces kept.
    QTest::keyClicks(p->meTesto, QStringLiteral("   "));
    EXPECT_FALSE(p->bbAssegna->isEnabled());
    QTest::keyClicks(p->meTesto, QStringLiteral("Buono "));
    ASSERT_TRUE(p->bbAssegna->isEnabled());
    assegna(*p);
    ASSERT_EQ(b.page->scelte.size(), 1);
    EXPECT_EQ(b.page->scelte[0].tipo, GetParam().tipo);
    EXPECT_EQ(b.page->scelte[0].testo, QStringLiteral("   Buono "));
    // The next row's text, which is empty: nothing to assign there yet.
    EXPECT_EQ(b.page->grGrid->Row(), 2);
    // Row 2 has no text, so the editor is empty and Assign is disabled there.
    EXPECT_EQ(p->meTesto->toPlainText(), QString());
    EXPECT_FALSE(p->bbAssegna->isEnabled());
    successiva(*p);
    EXPECT_EQ(p->meTesto->toPlainText(), QStringLiteral("Terza"));
    // Moving with the toolbar marks the grid as modified.
    EXPECT_TRUE(b.page->grGrid->Modificato());
}

INSTANTIATE_TEST_SUITE_P(Board, PickerTexts,
                         ::testing::Values(TextKind{"NoteText", board::selTestoNota},
                                           TextKind{"Judgement", board::selGiudizio}),
                         [](const auto& p) { return std::string(p.param.name); });

// The calendar shows the cell's day number as a date, or today's date when the cell has 0.
// Assigning sends the chosen day as a day number.
TEST(PickerDates, ShowTheCellsDateOrTodayAndAssignTheDayChosen) {
    FakeBoard b(board::selDataNota);
    selezioneDati(*b.page);
    TfmdunSelItem* p = picker();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Seziona data"));
    ASSERT_TRUE(p->mcData->isVisible());
    // Row 1's date is 0.
    EXPECT_EQ(p->mcData->selectedDate(), QDate::currentDate()); // the first cell has no date
    EXPECT_TRUE(p->bbAssegna->isEnabled());
    successiva(*p);
    EXPECT_EQ(p->mcData->selectedDate(), dpk::dayNumberToDate(45000));
    p->mcData->setSelectedDate(QDate(2025, 6, 10));
    assegna(*p);
    ASSERT_EQ(b.page->scelte.size(), 1);
    EXPECT_EQ(b.page->scelte[0].data, double(dpk::dateToDayNumber(QDate(2025, 6, 10))));
    // After assigning, the page has moved to row 3, whose date the calendar now shows.
    EXPECT_EQ(p->mcData->selectedDate(), dpk::dayNumberToDate(45100));
}

// A refused write leaves the page on row 1 and keeps the choice in the list, without showing any
// message.
TEST(PickerRefused, AWriteThePageRefusesLeavesTheCellSelected) {
    FakeBoard b(board::selDocenteNota);
    b.page->rifiuta = true;
    selezioneDati(*b.page);
    TfmdunSelItem* p = picker();
    ASSERT_NE(p, nullptr);
    choose(*p, QStringLiteral("Bassi Pietro"));
    assegna(*p);
    EXPECT_EQ(b.page->grGrid->Row(), 1);
    EXPECT_EQ(selected(*p), QStringLiteral("2002 Bassi Pietro|"));
    EXPECT_TRUE(b.responder.messages.isEmpty());
}

// --- The outcome picker --------------------------------------------------------------------

// The session has final outcomes (the summary shows their column); two outcomes to choose.
void withOutcomes(ClassBoardFolder& f) {
    // Turning on iClsSesEsi in the first session record makes the summary show its outcome column.
    dpk::Table ses;
    ses.open(f.file("ClsSes.xml"));
    ses.first();
    ses.edit();
    ses.field(u"iClsSesEsi").setInt(1);
    ses.post();
    ses.saveToFile(f.file("ClsSes.xml"));
    // Two outcomes, each with a long and a short description.
    f.write("Esi_Esito.xml",
            {{{"iPosFinId", 1}, {"sStaFinDettLDesc", "AMMESSO"}, {"sStaFinDettSDesc", "Ammesso"}, {"iStaFinId", 1}},
             {{"iPosFinId", 2},
              {"sStaFinDettLDesc", "NON AMMESSO"},
              {"sStaFinDettSDesc", "Non ammesso"},
              {"iStaFinId", 2}}});
}

// Each assignment is recorded as "row:id/breve/extra" unless rifiuta is set; the false return is
// then what a refusing page gives back.
struct OutcomeBoard : ClassBoard {
    OutcomeBoard() : ClassBoard(false, withOutcomes) {
        // Replaces the summary's assignment handler, so the tests see exactly what the outcome
        // picker sends and for which row.
        summary().OnAssegnaEsito = [this](int row, const board::SceltaSelettore& s) {
            if (rifiuta)
                return false;
            written << QStringLiteral("%1:%2/%3/%4").arg(row).arg(s.id).arg(s.breve, s.extra);
            return true;
        };
    }
    // The summary frame inside the grades page.
    TfrdunEsMeCr& summary() const { return *page(P::pgVot).frdunEsMeCr1; }
    TvikStringGrid& rows() const { return *summary().grDettaglio; }
    // Moves to the row first, then double-clicks the centre of its column 0 cell.
    void doubleClick(int row) const {
        ASSERT_TRUE(rows().MoveTo(0, row));
        QTest::mouseDClick(rows().viewport(), Qt::LeftButton, {}, rows().CellRect(0, row).center());
    }
    // The outcome picker is a window of its own name.
    TfmdunSelItemEsito* esito() const { return openWindow<TfmdunSelItemEsito>("fmdunSelItemEsito"); }
    QStringList written;
    bool rifiuta = false;
};

// One outcome picker for the whole summary. Assigning writes to the current row and moves to the
// next; a refused write leaves the row where it was.
TEST(OutcomePicker, OpensOnceAndAssignsToTheStudentThenTheNext) {
    OutcomeBoard b;
    ASSERT_EQ(b.summary().Righe(), 3);
    b.doubleClick(1);
    TfmdunSelItemEsito* p = b.esito();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Esito"));
    EXPECT_FALSE(p->bbDocIst->isVisible());
    EXPECT_TRUE(p->cbTuttaColonna->isVisible());
    ASSERT_EQ(p->lvItems->columnCount(), 3);
    EXPECT_EQ(p->lvItems->headerItem()->text(2), QStringLiteral("staFin"));
    EXPECT_TRUE(p->lvItems->isColumnHidden(2));
    // The outcome picker does not set the activations flag of the value picker.
    EXPECT_FALSE(b.act.ValuePickerOpen); // not the program's value picker

    // A double-click on another row moves the current row but opens no second window.
    b.doubleClick(2);
    int open = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        open += w->objectName() == QLatin1String("fmdunSelItemEsito") && w->isVisible() ? 1 : 0;
    EXPECT_EQ(open, 1);

    choose(*p, QStringLiteral("Non ammesso"));
    assegna(*p);
    // Row 2 received outcome 2 with short text "Non ammesso"; the current row then moved to 3.
    EXPECT_EQ(b.written, QStringList{QStringLiteral("2:2/Non ammesso/2")});
    EXPECT_EQ(b.rows().Row(), 3);
    // Refused: nothing moves.
    b.rifiuta = true;
    assegna(*p);
    EXPECT_EQ(b.rows().Row(), 3);

    // Closed, a double-click opens a new one.
    click(p->bbOk);
    // After posted deletions run, the window is gone and the summary has cleared its open flag, so
    // a double-click builds a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(b.esito(), nullptr);
    EXPECT_FALSE(b.summary().SelettoreEsitoAperto);
    b.doubleClick(1);
    EXPECT_NE(b.esito(), nullptr);
}

// Moving wraps around: from row 3, next gives row 1 and previous from row 1 gives row 3. Moving
// never writes.
TEST(OutcomePicker, MovesRoundTheEnds) {
    OutcomeBoard b;
    b.doubleClick(3);
    TfmdunSelItemEsito* p = b.esito();
    ASSERT_NE(p, nullptr);
    successiva(*p);
    EXPECT_EQ(b.rows().Row(), 1);
    precedente(*p);
    EXPECT_EQ(b.rows().Row(), 3);
    precedente(*p);
    EXPECT_EQ(b.rows().Row(), 2);
    EXPECT_TRUE(b.written.isEmpty());
}

// With the whole-column box checked, one assignment goes to every row from 1 to 3, and the current
// row stays on 2.
TEST(OutcomePicker, TheWholeColumnTakesTheOutcomeWithoutMoving) {
    OutcomeBoard b;
    b.doubleClick(2);
    TfmdunSelItemEsito* p = b.esito();
    ASSERT_NE(p, nullptr);
    choose(*p, QStringLiteral("Ammesso"));
    click(p->cbTuttaColonna);
    ASSERT_TRUE(p->cbTuttaColonna->isChecked());
    assegna(*p);
    EXPECT_EQ(b.written, (QStringList{QStringLiteral("1:1/Ammesso/1"), QStringLiteral("2:1/Ammesso/1"),
                                      QStringLiteral("3:1/Ammesso/1")}));
    EXPECT_EQ(b.rows().Row(), 2);
}

// The summary on the proposals page ignores double-clicks and opens no outcome picker.
TEST(OutcomePicker, NotFromTheProposalsPage) {
    OutcomeBoard b;
    TfrdunEsMeCr& proposals = *b.page(P::pgVtp).frdunEsMeCr1;
    // The page is shown first so the double-click reaches a visible grid.
    b.show(P::pgVtp);
    ASSERT_TRUE(proposals.isVisible());
    QTest::mouseDClick(proposals.grDettaglio->viewport(), Qt::LeftButton, {},
                       proposals.grDettaglio->CellRect(0, 1).center());
    EXPECT_EQ(b.esito(), nullptr);
}

} // namespace
