// The value picker over the class board's notes, final outcome and judgement pages of the demo
// class, driven through its window.
#include "demoboard.h"

#include "framework/forms/KrToolBar.h"
#include "gev/board/fmdunSelItem.h"
#include "gev/board/frdunCarDeb.h"
#include "gev/board/frdunCarFin.h"
#include "gev/board/frdunCarGdz.h"
#include "gev/board/frdunCarNot.h"
#include "gev/board/frdunEsMeCr.h"
#include "gev/board/pagesheets.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace boardtest;
using P = TfmdunCarCls;

namespace {

// Returns the first visible top-level widget with this object name; qobject_cast gives null when
// that widget is not a W, and the function also returns null when nothing matches.
template <typename W = TfmdunSelItem> W* openWindow(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return qobject_cast<W*>(w);
    return nullptr;
}

void click(QWidget* w) {
    // A failed ASSERT here returns only from click, not from the calling test.
    ASSERT_TRUE(w->isVisible() && w->isEnabled()) << w->objectName().toStdString();
    QTest::mouseClick(w, Qt::LeftButton);
}

// Matches an item on either its first or its second column and scrolls it into view so its
// rectangle is valid before the click; when nothing matches, the failure is recorded and the test
// goes on.
void choose(TfmdunSelItem& p, const QString& text) {
    for (int i = 0; i < p.lvItems->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = p.lvItems->topLevelItem(i);
        if (item->text(0) == text || item->text(1) == text) {
            p.lvItems->scrollToItem(item);
            QTest::mouseClick(p.lvItems->viewport(), Qt::LeftButton, {}, p.lvItems->visualItemRect(item).center());
            return;
        }
    }
    ADD_FAILURE() << "no item " << text.toStdString();
}

struct DemoPicker : DemoBoard {
    // Closes the picker and runs pending deferred deletes so no picker window carries over into
    // the next test.
    ~DemoPicker() override {
        TfmdunSelItem::Chiudi();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Presses the toolbar button for aFormSel and then looks up the picker window by its object
    // name.
    TfmdunSelItem* open(TfrdunCarBs& page) const {
        click(page.xoaCustom->widgetForAction(page.aFormSel));
        return openWindow("fmdunSelItem");
    }
};

TEST_F(DemoPicker, ATeacherChosenForANoteFillsTheCellAndThePickerFollowsTheNextCell) {
    TfrdunCarNot& page = *board->frdunCarClsNot;
    TvikStringGrid& g = *page.grGrid;
    board->pcMain->SelectPage(P::pgNot);
    page.aDocNome->trigger();
    int col = -1, row = -1;
    // The break leaves only the inner loop; row >= 0 then stops the outer one, so the first
    // editable empty note cell wins.
    for (int r = 1; r < g.RowCount() && row < 0; ++r)
        for (int c = 1; c < g.ColCount(); ++c)
            if (page.PuoModificare(c, r) && board::NoteSheet::IsEmpty(*g.ObjectAs<TRecNot>(c, r))) {
                col = c;
                row = r;
                break;
            }
    ASSERT_GT(row, 0);
    ASSERT_TRUE(g.MoveTo(col, row));
    TfmdunSelItem* p = open(page);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Seleziona docente"));
    // The demo's class teachers, each once though most teach two subjects.
    QStringList names;
    for (int i = 0; i < p->lvItems->topLevelItemCount(); ++i)
        names << p->lvItems->topLevelItem(i)->text(0);
    EXPECT_EQ(names.size(), 9);
    // removeDuplicates returns how many it removed, so 0 means each teacher appears once.
    EXPECT_EQ(names.removeDuplicates(), 0);

    choose(*p, QStringLiteral("Bassi Pietro"));
    click(p->bbAssegna);
    EXPECT_EQ(g.Cells(col, row), QStringLiteral("Bassi Pietro"));
    EXPECT_EQ(g.ObjectAs<TRecNot>(col, row)->iAnaId, 2003);
    EXPECT_TRUE(g.Modificato());
    // After the assignment the grid has moved on from the filled cell.
    EXPECT_NE(QPoint(g.Col(), g.Row()), QPoint(col, row));

    // The text of the next note through the text box.
    page.aNota->trigger();
    EXPECT_EQ(p->Tipo(), board::selTestoNota);
    ASSERT_TRUE(g.MoveTo(col, row));
    // Clicking the cell loads its note into the text box, which is empty because the cell had no
    // note.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.CellRect(col, row).center());
    EXPECT_EQ(p->meTesto->toPlainText(), QString());
    QTest::keyClicks(p->meTesto, QStringLiteral("Attento e puntuale."));
    click(p->bbAssegna);
    EXPECT_EQ(g.ObjectAs<TRecNot>(col, row)->bNotNota, QStringLiteral("Attento e puntuale."));
    // The cell shows "Si" for a note with text, not the text itself.
    EXPECT_EQ(g.Cells(col, row), QStringLiteral("Si"));
}

TEST_F(DemoPicker, TheSummarysOutcomePickerWritesThePageAndTheWholeColumnWithoutMoving) {
    TfrdunEsMeCr& side = *board->frdunCarClsVot->frdunEsMeCr1;
    TvikStringGrid& rows = *side.grDettaglio;
    TvikStringGrid& fin = *board->frdunCarClsFin->grGrid;
    ASSERT_TRUE(rows.MoveTo(0, 1));
    QTest::mouseDClick(rows.viewport(), Qt::LeftButton, {}, rows.CellRect(0, 1).center());
    auto* p = openWindow<TfmdunSelItemEsito>("fmdunSelItemEsito");
    ASSERT_NE(p, nullptr);
    // The double-click's own selection handling may have moved the summary: start again at 1.
    ASSERT_TRUE(rows.MoveTo(0, 1));
    choose(*p, QStringLiteral("Non ammesso"));
    click(p->bbAssegna);
    EXPECT_EQ(fin.Cells(1, 1), QStringLiteral("Non ammesso"));
    EXPECT_EQ(fin.ObjectAs<TRecFin>(1, 1)->iStaFinId, 2);
    // The status column holds the outcome id as text, and the summary steps on to row 2 after the
    // assignment.
    EXPECT_EQ(rows.Cells(TfrdunEsMeCr::colStato, 1), QStringLiteral("2"));
    EXPECT_EQ(rows.Row(), 2);

    choose(*p, QStringLiteral("Ammesso"));
    // With the whole-column box ticked, every summary row from 1 to Righe() gets the outcome.
    click(p->cbTuttaColonna);
    click(p->bbAssegna);
    for (int r = 1; r <= side.Righe(); ++r)
        EXPECT_EQ(fin.Cells(1, r), QStringLiteral("Ammesso")) << r;
    // Assigning to the whole column leaves the summary where it was.
    EXPECT_EQ(rows.Row(), 2);
}

TEST_F(DemoPicker, TheFinalOutcomePageTakesAnOutcomeForTheWholeColumn) {
    TfrdunCarFin& page = *board->frdunCarClsFin;
    TvikStringGrid& g = *page.grGrid;
    board->pcMain->SelectPage(P::pgFin);
    ASSERT_TRUE(g.MoveTo(1, 3));
    TfmdunSelItem* p = open(page);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Esito"));
    ASSERT_TRUE(p->cbTuttaColonna->isVisible());
    choose(*p, QStringLiteral("Sospeso"));
    click(p->cbTuttaColonna);
    click(p->bbAssegna);
    for (int r = 1; r < g.RowCount(); ++r)
        EXPECT_EQ(g.Cells(1, r), QStringLiteral("Sospeso")) << r;
    // A whole-column assignment does not move the grid's selection.
    EXPECT_EQ(g.Row(), 3);
}

TEST_F(DemoPicker, AJudgementTypedInThePickerGoesIntoTheRowsRecord) {
    TfrdunCarGdz& page = *board->frdunCarClsGdz;
    TvikStringGrid& g = *page.grGrid;
    board->pcMain->SelectPage(P::pgGdz);
    ASSERT_TRUE(g.MoveTo(1, 2));
    TfmdunSelItem* p = open(page);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Inserisci nota"));
    // Selecting everything first makes the typed text replace whatever the box already held.
    p->meTesto->selectAll();
    QTest::keyClicks(p->meTesto, QStringLiteral("Ottimo anno."));
    click(p->bbAssegna);
    EXPECT_EQ(g.ObjectAs<TRecGdz>(1, 2)->bGdzGiudizio, QStringLiteral("Ottimo anno."));
    // The grid steps to the next row, and the text box follows it with that row's judgement.
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(p->meTesto->toPlainText(), g.ObjectAs<TRecGdz>(1, 3)->bGdzGiudizio);
}

// The debts page: a type from its list; the assigning teacher among the school's teachers
// ("Doc. istituto"), and a later "Selezione dati..." back to the class's.
TEST_F(DemoPicker, ADebtTakesItsTypeAndATeacherOfTheSchool) {
    ASSERT_TRUE(board->PaginaVisibile(P::pgDeb));
    TfrdunCarDeb& page = *board->frdunCarClsDeb;
    TvikStringGrid& g = *page.grGrid;
    board->pcMain->SelectPage(P::pgDeb);
    int col = -1, row = -1;
    for (int r = 1; r < g.RowCount() && row < 0; ++r)
        for (int c = 1; c < g.ColCount(); ++c)
            if (page.PuoModificare(c, r) && g.ObjectAs<TRecDeb>(c, r)) {
                col = c;
                row = r;
                break;
            }
    ASSERT_GT(row, 0);
    // Switches the picker to debt types before it opens.
    page.aDebTipo->trigger();
    ASSERT_TRUE(g.MoveTo(col, row));
    TfmdunSelItem* p = open(page);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Tipo debito"));
    EXPECT_EQ(p->lvItems->headerItem()->text(1), QStringLiteral("Stato"));
    choose(*p, QStringLiteral("Carenza grave"));
    click(p->bbAssegna);
    EXPECT_EQ(g.ObjectAs<TRecDeb>(col, row)->iDtpDtdId, 2);
    EXPECT_EQ(g.ObjectAs<TRecDeb>(col, row)->sDtdLDesc, QStringLiteral("Carenza grave"));

    page.aDocAttr->trigger();
    ASSERT_TRUE(g.MoveTo(col, row));
    // Pressing the button again reuses the picker already open, so p still points to it.
    click(page.xoaCustom->widgetForAction(page.aFormSel));
    EXPECT_EQ(p->Tipo(), board::selDocenteDebitoAttr);
    const int classTeachers = p->lvItems->topLevelItemCount();
    // This button replaces the class's teachers with the school's teachers, a longer list.
    click(p->bbDocIst);
    EXPECT_EQ(p->Tipo(), board::selDocenteDebitoAttrIst);
    EXPECT_GT(p->lvItems->topLevelItemCount(), classTeachers);
    choose(*p, QStringLiteral("Zanetti Sofia")); // not a teacher of the class
    click(p->bbAssegna);
    EXPECT_EQ(g.ObjectAs<TRecDeb>(col, row)->iAnaId_Attr, 2010);
    // Opening the selection again returns the picker to the class's teachers.
    click(page.xoaCustom->widgetForAction(page.aFormSel));
    EXPECT_EQ(p->Tipo(), board::selDocenteDebitoAttr);
    EXPECT_EQ(p->lvItems->topLevelItemCount(), classTeachers);
}

} // namespace
