// The single-student board on the demo class: opened from the class board (which stays
// read-only and gets the student's saved values in the student's own row, wherever its
// selection stands), opened from the side bar through the student dialog, stepping through
// the class with the question about unsaved pages, and the closing order with the class board.
#include "demoboard.h"

#include "gev/board/fmDunSelCarClsAlu.h"
#include "gev/board/fmdunCarSng.h"
#include "gev/board/frdunCarVot.h"
#include "gev/board/frdunEsMeCr.h"
#include "gev/classdata/workfolder.h"
#include "platform/datapacket/table.h"

#include "framework/commands/KrAttCommands.h"
#include "framework/dataforms/KrDBGrid.h"
#include "framework/forms/KrPageControl.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using boardtest::DemoBoard;
using P = TfmdunCarCls;

QString reg(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Every field of the rows of a work file that do not belong to a student, one text per row.
QStringList rowsOfOthers(const QString& path, int iSitId) {
    dpk::Table t;
    t.open(path);
    QStringList rows;
    for (t.first(); !t.eof(); t.next()) {
        if (t.field(u"iSitId").asInt() == iSitId)
            continue;
        QStringList f;
        for (int i = 0; i < t.fieldCount(); ++i)
            f << t.field(i).asString();
        rows << f.join(QLatin1Char('|'));
    }
    return rows;
}

// Types into the current cell of a grid as the keyboard does.
void typeInto(TvikStringGrid& g, const QString& text) {
    g.setFocus();
    for (QChar ch : text)
        QTest::keyClicks(g.EditorMode() ? static_cast<QWidget*>(g.InplaceEditor()) : &g, QString(ch));
}

// The class board's grades column of a single-student grades cell's subject and component.
int boardColumn(const TfrdunCarVot& page, int col, int row) {
    const TfrdunCarBs* board = page.PaginaClasse();
    if (!board)
        return -1;
    const TRecMat* m = page.grGrid->ObjectAs<const TRecMat>(0, row);
    const TRecCmp* k = page.grGrid->ObjectAs<const TRecCmp>(col, 0);
    const TvikStringGrid& g = *board->grGrid;
    for (int c = 1; c < g.ColCount(); ++c)
        if (g.ObjectAs<const TRecMat>(c, 0)->id == m->id && g.ObjectAs<const TRecCmp>(c, 1)->iCmpScaId == k->iCmpScaId)
            return c;
    return -1;
}

// A grade cell of a single-student grades page that holds a value, and a level of its scale
// other than the one it holds.
struct GradeEdit {
    int col = -1, row = -1;
    QString before, after;
    int boardCol = -1; // the class board's column of the same subject and component
};
GradeEdit someGradeToChange(TfrdunCarVot& page) {
    TvikStringGrid& g = *page.grGrid;
    for (int r = g.nRowIntest(); r < g.RowCount(); ++r)
        for (int c = g.nColIntest(); c < g.ColCount(); ++c) {
            const TRecVot* v = g.ObjectIf<TRecVot>(c, r);
            const TRecCmp* k = g.ObjectIf<const TRecCmp>(c, 0);
            if (!v || v->readOnly || v->iValId == 0 || !k)
                continue;
            for (const auto& level : page.Foglio().Levels(k->iCmpScaId))
                if (level.iValDato != v->iValDato && level.iValDato >= 1)
                    return {c, r, g.Cells(c, r), level.sValSDesc, boardColumn(page, c, r)};
        }
    return {};
}

// The class board with the single-student board's command installed and the save dialog
// answered by a script.
struct DemoSingle : DemoBoard {
    std::deque<int> saveAnswers;
    int saveQuestions = 0;
    DemoSingle() {
        dunInstallStudentBoard(act, ds);
        TfmdunCarSave::SetResponder([this](TfmdunCarSave&) {
            ++saveQuestions;
            if (saveAnswers.empty())
                return int(TfmdunCarSave::Annulla);
            const int a = saveAnswers.front();
            saveAnswers.pop_front();
            return a;
        });
    }
    ~DemoSingle() override {
        if (TfmdunCarSng* w = dunStudentBoard()) {
            saveAnswers = {TfmdunCarSave::NonSalvare};
            delete w;
        }
    }

    int boardRow(int pagina, int registerNumber) const {
        const TvikStringGrid& g = *board->Frame(pagina)->grGrid;
        for (int r = g.nRowIntest(); r < g.RowCount(); ++r)
            if (const TRecAna* a = board->Frame(pagina)->StudenteRiga(r); a && a->posReg == reg(registerNumber))
                return r;
        return -1;
    }
    // "Singolo alunno..." on a page of the class board with a student's row selected.
    TfmdunCarSng* openFrom(int pagina, int registerNumber) {
        board->pcMain->SelectPage(pagina);
        TvikStringGrid& g = *board->Frame(pagina)->grGrid;
        EXPECT_TRUE(g.MoveTo(g.nColIntest(), boardRow(pagina, registerNumber)));
        board->SingoloAlunno(pagina);
        return dunStudentBoard();
    }
};

TEST_F(DemoSingle, OpenedFromTheNotesPageItShowsThatStudentFilledFromTheLockedBoard) {
    // The grades page's selection stands on another student: only the notes page's row counts.
    ASSERT_TRUE(grades().MoveTo(1, rowOf(mkclass::kRegInsufficient)));
    TfmdunCarSng* w = openFrom(P::pgNot, mkclass::kRegWeak);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Classe(), board.data());
    EXPECT_EQ(ds.SitId, mkclass::studentSitId(mkclass::kRegWeak));
    EXPECT_EQ(w->windowTitle(), ds.StudentCaption);
    EXPECT_EQ(w->pcMain->currentIndex(), TfmdunCarSng::tbNot);
    EXPECT_TRUE(act.StudentBoardOpen);

    // Rows are the student's subjects, columns the components; every cell holds what the class
    // board holds in the student's row for the same subject and component.
    const TvikStringGrid& single = *w->frdunCarSngVot->grGrid;
    ASSERT_EQ(single.RowCount(), ds.StudentGradeSubjects.count());
    ASSERT_EQ(single.ColCount(), ds.StudentGradeComponents.count());
    const int row = rowOf(mkclass::kRegWeak);
    int compared = 0;
    for (int r = 1; r < single.RowCount(); ++r) {
        const TRecMat* m = single.ObjectAs<const TRecMat>(0, r);
        for (int c = 1; c < single.ColCount(); ++c) {
            const TRecCmp* k = single.ObjectAs<const TRecCmp>(c, 0);
            for (int bc = 1; bc < grades().ColCount(); ++bc)
                if (grades().ObjectAs<const TRecMat>(bc, 0)->id == m->id &&
                    grades().ObjectAs<const TRecCmp>(bc, 1)->iCmpScaId == k->iCmpScaId) {
                    EXPECT_EQ(single.Cells(c, r), grades().Cells(bc, row)) << m->sMatCodUser.toStdString();
                    EXPECT_EQ(single.ObjectAs<TRecVot>(c, r)->readOnly, grades().ObjectAs<TRecVot>(bc, row)->readOnly);
                    ++compared;
                }
        }
    }
    EXPECT_GT(compared, 5);

    // Every page of the class board is read-only while the window is open.
    for (int p = 0; p < P::NumeroPagine; ++p)
        if (board->PaginaVisibile(p)) {
            TfrdunCarBs* page = board->Frame(p);
            EXPECT_TRUE(page->SolaLetturaAttiva()) << p;
            EXPECT_FALSE(page->aSave->isEnabled()) << p;
            EXPECT_FALSE(page->aFormSel->isEnabled()) << p;
            EXPECT_FALSE(page->PuoModificare(page->grGrid->nColIntest(), page->grGrid->nRowIntest())) << p;
        }
}

TEST_F(DemoSingle, ASavedGradeLandsInTheStudentsRowWhereverTheBoardsSelectionStands) {
    TfmdunCarSng* w = openFrom(P::pgNot, mkclass::kRegWeak);
    ASSERT_NE(w, nullptr);
    const int x = mkclass::studentSitId(mkclass::kRegWeak);
    const QString file = classdata::workFilePath(folder, QStringLiteral("ClsVot.xml"));
    const QStringList othersBefore = rowsOfOthers(file, x);
    const TRecAna* student = board->frdunCarClsVot->StudenteRiga(rowOf(mkclass::kRegWeak));
    const std::optional<double> averageBefore = board->frdunCarClsVot->MediaAttuale(*student);

    TfrdunCarVot& page = *w->frdunCarSngVot;
    w->pcMain->SelectPage(TfmdunCarSng::tbVot);
    const GradeEdit edit = someGradeToChange(page);
    ASSERT_GE(edit.col, 0);
    ASSERT_TRUE(page.grGrid->MoveTo(edit.col, edit.row));
    typeInto(*page.grGrid, edit.after);
    ASSERT_TRUE(page.grGrid->MoveTo(edit.col, edit.row + (edit.row + 1 < page.grGrid->RowCount() ? 1 : -1)));
    EXPECT_EQ(page.grGrid->Cells(edit.col, edit.row), edit.after);
    EXPECT_TRUE(page.grGrid->Modificato());

    // The board's selection moves to the neighbours meanwhile: for the eye only.
    const int neighbour = rowOf(mkclass::kRegWeak) + 1;
    const QStringList neighbourBefore = [&] {
        QStringList cells;
        for (int c = 1; c < grades().ColCount(); ++c)
            cells << grades().Cells(c, neighbour);
        return cells;
    }();
    grades().MoveTo(1, neighbour);

    saveAnswers = {TfmdunCarSave::Salva};
    w->Sposta(+1);
    EXPECT_EQ(saveQuestions, 1);
    EXPECT_EQ(ds.SitId, mkclass::studentSitId(mkclass::kRegWeak + 1));

    // The file: only the student's rows changed.
    EXPECT_EQ(rowsOfOthers(file, x), othersBefore);
    // The board: the student's row shows the grade, the neighbour's row is as it was, and the
    // student's average follows.
    const int row = rowOf(mkclass::kRegWeak);
    ASSERT_GE(edit.boardCol, 1);
    EXPECT_EQ(grades().Cells(edit.boardCol, row), edit.after);
    QStringList neighbourAfter;
    for (int c = 1; c < grades().ColCount(); ++c)
        neighbourAfter << grades().Cells(c, neighbour);
    EXPECT_EQ(neighbourAfter, neighbourBefore);
    EXPECT_NE(board->frdunCarClsVot->MediaAttuale(*student), averageBefore);
    // The board follows the student shown, by the student.
    EXPECT_EQ(board->frdunCarClsVot->StudenteRiga(grades().Row())->iSitId, ds.SitId);
}

TEST_F(DemoSingle, AnnullaKeepsTheStudentAndTheEditThenSalvaWritesIt) {
    TfmdunCarSng* w = openFrom(P::pgVot, mkclass::kRegInsufficient);
    ASSERT_NE(w, nullptr);
    TfrdunCarVot& page = *w->frdunCarSngVot;
    const GradeEdit edit = someGradeToChange(page);
    ASSERT_GE(edit.col, 0);
    ASSERT_TRUE(page.grGrid->MoveTo(edit.col, edit.row));
    typeInto(*page.grGrid, edit.after);
    ASSERT_TRUE(page.grGrid->MoveTo(edit.col, edit.row + (edit.row + 1 < page.grGrid->RowCount() ? 1 : -1)));

    const int x = ds.SitId;
    saveAnswers = {TfmdunCarSave::Annulla};
    w->Sposta(+1);
    EXPECT_EQ(saveQuestions, 1);
    EXPECT_EQ(ds.SitId, x);
    EXPECT_EQ(page.grGrid->Cells(edit.col, edit.row), edit.after);
    EXPECT_TRUE(page.grGrid->Modificato());

    // "Salva" in the question, with only "Voti" ticked.
    TfmdunCarSave::SetResponder([&](TfmdunCarSave& d) {
        for (int p = 0; p < P::NumeroPagine; ++p)
            EXPECT_EQ(d.Caselle[p]->isChecked(), p == P::pgVot) << p;
        return int(TfmdunCarSave::Salva);
    });
    w->Sposta(-1);
    EXPECT_NE(ds.SitId, x);
    dpk::Table t;
    t.open(classdata::workFilePath(folder, QStringLiteral("ClsVot.xml")));
    bool found = false;
    for (t.first(); !t.eof(); t.next())
        found = found || (t.field(u"iSitId").asInt() == x && t.field(u"sValSDesc").asString() == edit.after);
    EXPECT_TRUE(found);
}

TEST_F(DemoSingle, TheStepsStopAtTheEndsOfTheClass) {
    const int last = ds.Students.count() - 1;
    TfmdunCarSng* w = openFrom(P::pgVot, last);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->aNextSit->isEnabled());
    EXPECT_TRUE(w->aPrevSit->isEnabled());
    const int sit = ds.SitId;
    w->Sposta(+1); // nothing past the last
    EXPECT_EQ(ds.SitId, sit);
    w->aPrevSit->trigger();
    EXPECT_NE(ds.SitId, sit);
    EXPECT_TRUE(w->aNextSit->isEnabled());
    w->aNextSit->trigger();
    EXPECT_EQ(ds.SitId, sit);

    // "Singolo alunno..." again on the first student brings the same window to it.
    board->SingoloAlunno(P::pgVot); // the board's row still stands on the last student
    board->Frame(P::pgVot)->grGrid->MoveTo(1, boardRow(P::pgVot, 1));
    board->SingoloAlunno(P::pgVot);
    EXPECT_EQ(dunStudentBoard(), w);
    EXPECT_EQ(ds.SitId, mkclass::studentSitId(1));
    EXPECT_FALSE(w->aPrevSit->isEnabled());
}

TEST_F(DemoSingle, ClosingTheBoardAsksTheWindowFirstAndAnnullaKeepsBoth) {
    TfmdunCarSng* w = openFrom(P::pgVot, mkclass::kRegWeak);
    ASSERT_NE(w, nullptr);
    TfrdunCarVot& page = *w->frdunCarSngVot;
    const GradeEdit edit = someGradeToChange(page);
    ASSERT_GE(edit.col, 0);
    ASSERT_TRUE(page.grGrid->MoveTo(edit.col, edit.row));
    typeInto(*page.grGrid, edit.after);
    ASSERT_TRUE(page.grGrid->MoveTo(edit.col, edit.row + (edit.row + 1 < page.grGrid->RowCount() ? 1 : -1)));
    const QByteArray stored = boardtest::fileBytes(classdata::workFilePath(folder, QStringLiteral("ClsVot.xml")));

    saveAnswers = {TfmdunCarSave::Annulla};
    EXPECT_FALSE(board->close());
    EXPECT_EQ(saveQuestions, 1); // the window's question, not the board's
    EXPECT_EQ(dunStudentBoard(), w);
    EXPECT_TRUE(act.StudentBoardOpen);
    EXPECT_TRUE(board->frdunCarClsVot->SolaLetturaAttiva());

    saveAnswers = {TfmdunCarSave::NonSalvare};
    EXPECT_TRUE(board->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dunStudentBoard(), nullptr);
    EXPECT_FALSE(act.StudentBoardOpen);
    EXPECT_EQ(boardtest::fileBytes(classdata::workFilePath(folder, QStringLiteral("ClsVot.xml"))), stored);
}

TEST_F(DemoSingle, ClosingTheWindowGivesTheBoardBackItsEditing) {
    TfmdunCarSng* w = openFrom(P::pgAss, mkclass::kRegWeak);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->pcMain->currentIndex(), TfmdunCarSng::tbAss);
    EXPECT_TRUE(w->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(saveQuestions, 0);
    EXPECT_FALSE(act.StudentBoardOpen);
    for (int p = 0; p < P::NumeroPagine; ++p)
        if (board->PaginaVisibile(p)) {
            EXPECT_FALSE(board->Frame(p)->SolaLetturaAttiva()) << p;
            EXPECT_TRUE(board->Frame(p)->aSave->isEnabled()) << p;
        }
}

// --- From the side bar ---------------------------------------------------------------------------

struct DemoSideBar : ::testing::Test, WithKrApp, boardtest::DemoFolders {
    ScriptedResponder responder;
    TdmdunDataSets ds;
    TdmdunActivations act;
    int chosen = mkclass::kRegOnlyReligion;
    DemoSideBar() {
        ds.BindFiles(folder);
        act.SetWorkFolder(folder);
        dunInstallStudentBoard(act, ds);
        TfmDunSelCarClsAlu::SetResponder([this](TfmDunSelCarClsAlu& d) {
            if (d.SelezionaAlunno(mkclass::studentSitId(chosen)))
                d.bbOk->click();
        });
    }
    ~DemoSideBar() override {
        TfmDunSelCarClsAlu::SetResponder({});
        TfmdunCarSave::SetResponder([](TfmdunCarSave&) { return int(TfmdunCarSave::NonSalvare); });
        delete dunStudentBoard();
        TfmdunCarSave::SetResponder({});
        KrSetRegistryFile(dir.filePath(QStringLiteral("nessuno.ini")));
    }
};

TEST_F(DemoSideBar, TheChosenStudentsPagesComeFromTheFilesAndASaveTouchesOnlyThem) {
    act.xafCarSng->Execute();
    TfmdunCarSng* w = dunStudentBoard();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Classe(), nullptr);
    EXPECT_EQ(ds.SitId, mkclass::studentSitId(chosen));
    EXPECT_EQ(w->pcMain->currentIndex(), TfmdunCarSng::tbVtp);

    TfrdunCarVot& page = *w->frdunCarSngVot;
    w->pcMain->SelectPage(TfmdunCarSng::tbVot);
    const GradeEdit edit = someGradeToChange(page);
    ASSERT_GE(edit.col, 0);
    ASSERT_TRUE(page.grGrid->MoveTo(edit.col, edit.row));
    typeInto(*page.grGrid, edit.after);
    ASSERT_TRUE(page.grGrid->MoveTo(edit.col, edit.row + (edit.row + 1 < page.grGrid->RowCount() ? 1 : -1)));
    // The summary label averages the whole page.
    EXPECT_TRUE(page.laMedia->text().startsWith(QStringLiteral("Media: ")));

    const QString file = classdata::workFilePath(folder, QStringLiteral("ClsVot.xml"));
    const QStringList others = rowsOfOthers(file, ds.SitId);
    TfmdunCarSave::SetResponder([](TfmdunCarSave&) { return int(TfmdunCarSave::Salva); });
    w->aNextSit->trigger();
    EXPECT_EQ(ds.SitId, mkclass::studentSitId(chosen + 1));
    EXPECT_EQ(rowsOfOthers(file, mkclass::studentSitId(chosen)), others);
}

TEST_F(DemoSideBar, WithTheClassBoardOpenTheCommandWarnsAndOpensNothing) {
    act.ClassBoardOpen = true;
    act.xafCarSng->Execute();
    EXPECT_EQ(dunStudentBoard(), nullptr);
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_TRUE(responder.messages[0].text.startsWith(
        QStringLiteral("Impossibile attivare il caricamento per singolo.\r\rE' già stato attivato il caricamento per "
                       "classe.")));
    act.ClassBoardOpen = false;
}

TEST_F(DemoSideBar, TheStudentDialogListsTheSessionsClassAndNeedsARow) {
    // A student of another class in the same file is not offered.
    const QString students = classdata::workFilePath(folder, QStringLiteral("ClsAlu.xml"));
    dpk::Table t;
    t.open(students);
    t.first();
    const int classOfFile = int(t.field(u"iClsId").asInt());
    const int count = t.recordCount();
    std::vector<dpk::Value> row(std::size_t(t.fieldCount()));
    for (int f = 0; f < t.fieldCount(); ++f)
        row[std::size_t(f)] = t.currentValue(f);
    t.append();
    for (int f = 0; f < t.fieldCount(); ++f)
        t.setCurrentValue(f, row[std::size_t(f)]);
    t.field(u"iClsId").setInt(classOfFile + 1000);
    t.field(u"iSitId").setInt(999999);
    t.post();
    t.mergeChangeLog();
    t.saveToFile(students);

    TfmDunSelCarClsAlu dialog(ds);
    EXPECT_TRUE(dialog.SessioneTrovata());
    EXPECT_EQ(dialog.frdunSelClsAlu->grFrame->model()->rowCount(), count);
    EXPECT_FALSE(dialog.SelezionaAlunno(999999));
    EXPECT_FALSE(dialog.bbOk->isEnabled());
    ASSERT_TRUE(dialog.SelezionaAlunno(mkclass::studentSitId(2)));
    EXPECT_TRUE(dialog.bbOk->isEnabled());
    dialog.bbOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ds.SitId, mkclass::studentSitId(2));
    EXPECT_EQ(ds.AnaId, mkclass::studentAnaId(2));
    EXPECT_GT(ds.StudentGradeSubjects.count(), 1);
}

TEST_F(DemoSideBar, WithoutTheSessionsFileTheDialogSaysSoAndCannotBeConfirmed) {
    QFile::remove(classdata::workFilePath(folder, QStringLiteral("ClsSes.xml")));
    TfmDunSelCarClsAlu dialog(ds);
    ASSERT_EQ(responder.messages.size(), 1);
    EXPECT_EQ(responder.messages[0].text,
              QStringLiteral("File non trovato: ClsSes.xml\r\rControllare che il percorso di lavoro sia corretto o "
                             "eseguire l'import dei dati. \r\r"));
    EXPECT_FALSE(dialog.SessioneTrovata());
    EXPECT_FALSE(dialog.bbOk->isEnabled());
    EXPECT_FALSE(dialog.SelezionaAlunno(mkclass::studentSitId(1)));
    EXPECT_FALSE(dialog.bbOk->isEnabled());
}

} // namespace
