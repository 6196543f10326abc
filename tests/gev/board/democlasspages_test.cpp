// The notes, final outcome and judgement pages of the class board on the demo class: what
// they show, what the value picker's choices write, the read-only board that nothing changes,
// the students' summary that follows the outcomes, and the saves from the closing dialog.
#include "demoboard.h"

#include "framework/params/KrColor.h"
#include "gev/board/frdunCarDeb.h"
#include "gev/board/frdunCarFin.h"
#include "gev/board/frdunCarGdz.h"
#include "gev/board/frdunCarNot.h"
#include "gev/board/frdunCarVot.h"
#include "gev/board/frdunEsMeCr.h"
#include "gev/classdata/workfolder.h"
#include "platform/datapacket/daynumber.h"
#include "platform/datapacket/table.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using boardtest::DemoBoard;
using P = TfmdunCarCls;

// The grid row of a register number on a page with one heading row.
int rowOfRegister(const TvikStringGrid& g, int reg) {
    for (int r = g.nRowIntest(); r < g.RowCount(); ++r)
        if (g.ObjectAs<const TRecAna>(0, r)->posReg == QStringLiteral("%1").arg(reg, 2, 10, QLatin1Char('0')))
            return r;
    return -1;
}

board::SceltaSelettore scelta(board::TipoSelettore tipo, int id, const QString& testo, const QString& breve = {},
                              double data = 0, const QString& extra = {}) {
    board::SceltaSelettore s;
    s.tipo = tipo;
    s.id = id;
    s.testo = testo;
    s.breve = breve;
    s.data = data;
    s.extra = extra;
    return s;
}

TEST_F(DemoBoard, TheSessionsNewPagesShowTheirStoredValues) {
    for (int p : {P::pgNot, P::pgFin, P::pgGdz})
        EXPECT_TRUE(board->PaginaVisibile(p)) << p;
    const TvikStringGrid& notes = *board->frdunCarClsNot->grGrid;
    const TvikStringGrid& fin = *board->frdunCarClsFin->grGrid;
    const TvikStringGrid& gdz = *board->frdunCarClsGdz->grGrid;
    const int weak = rowOfRegister(notes, mkclass::kRegInsufficient);
    ASSERT_GT(weak, 0);
    EXPECT_EQ(fin.Cells(0, 0), QString());
    EXPECT_EQ(fin.Cells(1, 0), QStringLiteral("Esito finale"));
    EXPECT_EQ(gdz.Cells(1, 0), QStringLiteral("Giudizio"));
    // A fifth year: the weak student is admitted to the exam, the one graded only in religion
    // and conduct is not; the grades page's summary shows both, the second in red.
    const int onlyTwo = rowOfRegister(fin, mkclass::kRegOnlyReligionConduct);
    EXPECT_EQ(fin.Cells(1, onlyTwo), QStringLiteral("Non amm. esame"));
    const TfrdunEsMeCr& side = *board->frdunCarClsVot->frdunEsMeCr1;
    EXPECT_EQ(side.grDettaglio->Cells(TfrdunEsMeCr::colEsito, onlyTwo), QStringLiteral("Non amm. esame"));
    EXPECT_EQ(side.grDettaglio->Cells(TfrdunEsMeCr::colStato, onlyTwo), QStringLiteral("2"));
    EXPECT_FALSE(gdz.Cells(1, weak).isEmpty());

    // The credit column shows this year's credit of each admitted student.
    dpk::Table cre;
    cre.open(classdata::workFilePath(folder, QStringLiteral("ClsCre.xml")));
    int shown = 0;
    for (int r = 1; r < side.grDettaglio->RowCount(); ++r) {
        ASSERT_TRUE(cre.locate(QStringLiteral("iSitId"), side.Alunno(r)));
        if (cre.field(u"iCrePerMedia").isNull())
            continue;
        EXPECT_TRUE(side.grDettaglio->Cells(TfrdunEsMeCr::colCredito, r)
                        .startsWith(QString::number(cre.field(u"iCrePerMedia").asInt())))
            << r;
        ++shown;
    }
    EXPECT_GT(shown, 10);
}

TEST_F(DemoBoard, NotesShowTheChosenFieldAndThePickersChoicesFillACell) {
    TfrdunCarNot& page = *board->frdunCarClsNot;
    TvikStringGrid& g = *page.grGrid;
    board->pcMain->SelectPage(P::pgNot);
    // A stored note with a text, a date and a teacher.
    int col = -1, row = -1;
    for (int r = 1; r < g.RowCount() && row < 0; ++r)
        for (int c = 1; c < g.ColCount(); ++c)
            if (g.Cells(c, r) == QStringLiteral("Si")) {
                col = c;
                row = r;
                break;
            }
    ASSERT_GT(row, 0);
    page.aDataNota->trigger();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$")).match(g.Cells(col, row)).hasMatch())
        << g.Cells(col, row).toStdString();
    EXPECT_EQ(page.Hint(), QStringLiteral("Data nota"));
    page.aDocNome->trigger();
    EXPECT_EQ(g.Cells(col, row), g.ObjectAs<TRecNot>(col, row)->sDocNome);
    EXPECT_FALSE(g.Cells(col, row).isEmpty());

    // An empty editable cell of another student takes a date, a teacher and a text.
    int ec = -1, er = -1;
    for (int r = 1; r < g.RowCount() && er < 0; ++r)
        for (int c = 1; c < g.ColCount(); ++c)
            if (page.PuoModificare(c, r) && board::NoteSheet::IsEmpty(*g.ObjectAs<TRecNot>(c, r))) {
                ec = c;
                er = r;
                break;
            }
    ASSERT_GT(er, 0);
    ASSERT_TRUE(g.MoveTo(ec, er));
    const int before = page.Foglio().Count(er);
    EXPECT_EQ(page.SelezioneCorrente().tipo, board::selDocenteNota);
    EXPECT_TRUE(page.AssegnaScelta(scelta(board::selDocenteNota, 77, QStringLiteral("Rossi Anna"))));
    EXPECT_EQ(g.Cells(ec, er), QStringLiteral("Rossi Anna"));
    page.aDataNota->trigger();
    EXPECT_TRUE(page.AssegnaScelta(scelta(board::selDataNota, 0, {}, {}, 45818)));
    EXPECT_EQ(g.Cells(ec, er), QStringLiteral("10/06/2025"));
    page.aNota->trigger();
    EXPECT_TRUE(page.AssegnaScelta(scelta(board::selTestoNota, 0, QStringLiteral("Ha recuperato."))));
    EXPECT_EQ(g.Cells(ec, er), QStringLiteral("Si"));
    EXPECT_TRUE(g.Modificato());
    EXPECT_EQ(page.Foglio().Count(er), before + 1);
    EXPECT_EQ(page.laMedia->text().trimmed(), QStringLiteral("Numero note: %1").arg(before + 1));
    // A kind that does not serve the notes page changes nothing.
    EXPECT_FALSE(page.AssegnaScelta(scelta(board::selEsito, 1, QStringLiteral("Ammesso"))));
}

// Every path that changes data passes the one read-only check: Backspace, the page's
// "Cancella" button and the picker's assignment leave a read-only page as it is; moving is
// still allowed. Writable again, the same Backspace clears the cell.
TEST_F(DemoBoard, AReadOnlyPageTakesNoChangeFromAnyPath) {
    struct Case {
        const char* name;
        int pagina;
        int col;
        std::function<board::SceltaSelettore()> choice;
        std::function<void()> cancel; // the page's own delete button (answered Yes)
    };
    const int reg = mkclass::kRegInsufficient;
    const std::vector<Case> cases = {
        {"notes", P::pgNot, -1, [] { return scelta(board::selTestoNota, 0, QStringLiteral("Nuova")); },
         [&] { board->frdunCarClsNot->aDel->trigger(); }},
        {"final outcome",
         P::pgFin,
         1,
         [] { return scelta(board::selEsito, 2, QStringLiteral("NON AMMESSO"), QStringLiteral("Non ammesso")); },
         {}},
        {"judgement", P::pgGdz, 1, [] { return scelta(board::selGiudizio, 0, QStringLiteral("Nuovo giudizio")); },
         [&] { board->frdunCarClsGdz->tbCancella->trigger(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrdunCarBs& page = *board->Frame(c.pagina);
        TvikStringGrid& g = *page.grGrid;
        board->pcMain->SelectPage(c.pagina);
        const int row = rowOfRegister(g, reg);
        int col = c.col;
        if (col < 0) // the first cell of the row with a note
            for (int k = 1; k < g.ColCount() && col < 0; ++k)
                if (!g.Cells(k, row).isEmpty())
                    col = k;
        ASSERT_GT(col, 0);
        ASSERT_TRUE(g.MoveTo(col, row));
        const QString text = g.Cells(col, row);
        ASSERT_FALSE(text.isEmpty());

        page.SolaLettura(true);
        g.setFocus();
        QTest::keyClick(&g, Qt::Key_Backspace);
        EXPECT_FALSE(page.AssegnaScelta(c.choice()));
        if (c.cancel) {
            responder.answers = {mrYes};
            c.cancel();
        }
        EXPECT_EQ(g.Cells(col, row), text);
        EXPECT_FALSE(g.Modificato());
        EXPECT_FALSE(page.aSave->isEnabled());
        EXPECT_FALSE(page.aFormSel->isEnabled());
        ASSERT_TRUE(g.MoveTo(col, row + 1)); // moving stays allowed
        ASSERT_TRUE(g.MoveTo(col, row));

        page.SolaLettura(false);
        g.setFocus();
        QTest::keyClick(&g, Qt::Key_Backspace);
        EXPECT_EQ(g.Cells(col, row), QString());
        EXPECT_TRUE(g.Modificato());
    }
}

TEST_F(DemoBoard, AnOutcomeChosenInTheSummaryReachesThePageAndTurnsTheStudentRedAtOnce) {
    TfrdunEsMeCr& side = *board->frdunCarClsVot->frdunEsMeCr1;
    TvikStringGrid& fin = *board->frdunCarClsFin->grGrid;
    const int row = rowOfRegister(fin, mkclass::kRegWeak); // the summary's rows are the final page's
    ASSERT_GT(row, 0);
    ASSERT_NE(side.grDettaglio->Cells(TfrdunEsMeCr::colStato, row), QStringLiteral("2"));
    EXPECT_TRUE(side.AssegnaEsito(row, scelta(board::selEsito, 5, QStringLiteral("NON AMMESSO ALL'ESAME DI STATO"),
                                              QStringLiteral("Non amm. esame"), 0, QStringLiteral("2"))));
    EXPECT_EQ(side.grDettaglio->Cells(TfrdunEsMeCr::colEsito, row), QStringLiteral("Non amm. esame"));
    EXPECT_EQ(side.grDettaglio->CellColors(TfrdunEsMeCr::colEsito, row).background,
              KrColorToQColor(board->frdunCarClsVot->grGrid->Colori().Insufficienze));
    EXPECT_EQ(fin.Cells(1, row), QStringLiteral("Non amm. esame"));
    EXPECT_EQ(fin.ObjectAs<TRecFin>(1, row)->iPosFinId, 5);
    EXPECT_TRUE(fin.Modificato());

    // Backspace on the page takes the outcome away from the summary too.
    board->pcMain->SelectPage(P::pgFin);
    ASSERT_TRUE(fin.MoveTo(1, row));
    fin.setFocus();
    QTest::keyClick(&fin, Qt::Key_Backspace);
    EXPECT_EQ(side.grDettaglio->Cells(TfrdunEsMeCr::colEsito, row), QString());
    EXPECT_EQ(side.grDettaglio->Cells(TfrdunEsMeCr::colStato, row), QString());

    // Read-only, the board takes no outcome from the summary.
    board->frdunCarClsFin->SolaLettura(true);
    EXPECT_FALSE(side.AssegnaEsito(
        row, scelta(board::selEsito, 1, QStringLiteral("AMMESSO"), QStringLiteral("Ammesso"), 0, QStringLiteral("1"))));
    EXPECT_EQ(side.grDettaglio->Cells(TfrdunEsMeCr::colEsito, row), QString());
}

// The closing dialog offers the three pages changed; "Annulla" keeps everything, "Salva"
// writes them — the judgement file keeps the first term's judgement of the student whose
// final judgement was rewritten.
TEST_F(DemoBoard, ClosingOffersTheChangedPagesAndSavesThemKeepingOtherSessionsRows) {
    const QString gdzFile = classdata::workFilePath(folder, QStringLiteral("ClsGdz.xml"));
    auto judgementsOf = [&](int iSitId) {
        dpk::Table t;
        t.open(gdzFile);
        QMap<int, QString> bySession;
        for (t.first(); !t.eof(); t.next())
            if (t.field(u"iSitId").asInt() == iSitId)
                bySession.insert(int(t.field(u"iClsSesId").asInt()), t.field(u"bGdzGiudizio").asString());
        return bySession;
    };
    TfrdunCarGdz& gdz = *board->frdunCarClsGdz;
    const int row = rowOfRegister(*gdz.grGrid, mkclass::kRegInsufficient);
    const int iSitId = gdz.StudenteRiga(row)->iSitId;
    const QMap<int, QString> before = judgementsOf(iSitId);
    ASSERT_EQ(before.size(), 2); // the first term's and this session's

    ASSERT_TRUE(gdz.grGrid->MoveTo(1, row));
    ASSERT_TRUE(
        gdz.AssegnaScelta(scelta(board::selGiudizio, 0, QStringLiteral("Giudizio riscritto.\r\nSeconda riga."))));
    EXPECT_EQ(gdz.grGrid->Cells(1, row), QStringLiteral("Giudizio riscritto.\r\nSeconda riga."));
    board->frdunCarClsNot->grGrid->MoveTo(1, 1);
    board->frdunCarClsNot->grGrid->SetModificato(true);
    TvikStringGrid& fin = *board->frdunCarClsFin->grGrid;
    ASSERT_TRUE(fin.MoveTo(1, row));
    ASSERT_TRUE(board->frdunCarClsFin->AssegnaScelta(
        scelta(board::selEsito, 4, QStringLiteral("AMMESSO ALL'ESAME DI STATO"), QStringLiteral("Ammesso esame"))));

    QList<bool> checked, enabled;
    int answer = TfmdunCarSave::Annulla;
    TfmdunCarSave::SetResponder([&](TfmdunCarSave& d) {
        checked.clear();
        enabled.clear();
        for (QCheckBox* box : d.Caselle) {
            checked << box->isChecked();
            enabled << box->isEnabled();
        }
        return answer;
    });
    EXPECT_FALSE(board->close());
    const QList<bool> three{false, false, false, false, false, true, false, true, false, true};
    EXPECT_EQ(checked, three);
    EXPECT_EQ(enabled, three);
    EXPECT_EQ(judgementsOf(iSitId), before);

    answer = TfmdunCarSave::Salva;
    responder.answers = {};
    EXPECT_TRUE(board->close());
    const QMap<int, QString> after = judgementsOf(iSitId);
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after.first(), before.first()); // the first term's, untouched
    EXPECT_EQ(after.last(), QStringLiteral("Giudizio riscritto.\r\nSeconda riga."));
}

// "Assegna debito" fills an empty cell with today, the type of "Info.ini" and the subject's
// teacher; a read-only cell takes nothing; "Cancella" and a save take the stored debt out of
// "ClsDeb.xml" while every other year's debts keep their fields and ids; the grades page fills
// every component column of a subject in debt.
TEST_F(DemoBoard, DebtsAreAssignedDeletedAndSavedWithinTheBoardsOwnYear) {
    TfrdunCarDeb& page = *board->frdunCarClsDeb;
    TvikStringGrid& g = *page.grGrid;
    board->pcMain->SelectPage(P::pgDeb);
    const QString file = classdata::workFilePath(folder, QStringLiteral("ClsDeb.xml"));
    // "id|year|…every stored field" of the rows of other years.
    auto otherYears = [&] { return boardtest::otherYearsRows(file, ds.AnsId); };
    const QStringList before = otherYears();
    ASSERT_FALSE(before.isEmpty()); // the demo's earlier debts

    // A stored debt, an empty editable cell of a subject taught in the class, a read-only cell.
    QPoint stored(-1, -1), empty(-1, -1), readOnly(-1, -1);
    dpk::Table doc;
    doc.open(classdata::workFilePath(folder, QStringLiteral("DocCls.xml")));
    for (int r = 1; r < g.RowCount(); ++r)
        for (int c = 1; c < g.ColCount(); ++c) {
            const TRecDeb* d = g.ObjectAs<TRecDeb>(c, r);
            if (d->readOnly)
                readOnly = {c, r};
            else if (d->iDebId != 0 && stored.x() < 0)
                stored = {c, r};
            else if (board::DebtSheet::IsEmpty(*d) && empty.x() < 0 &&
                     doc.locate(QStringLiteral("iMatId;iClsId"), {g.ObjectAs<const TRecMat>(c, 0)->id, ds.ClsId}))
                empty = {c, r};
        }
    ASSERT_GE(stored.x(), 0);
    ASSERT_GE(empty.x(), 0);
    ASSERT_GE(readOnly.x(), 0);
    const QString teacher = doc.field(u"sDocNome").asString();

    ASSERT_TRUE(g.MoveTo(readOnly.x(), readOnly.y()));
    page.aDebDef->trigger();
    EXPECT_TRUE(board::DebtSheet::IsEmpty(*g.ObjectAs<TRecDeb>(readOnly.x(), readOnly.y())));
    EXPECT_FALSE(g.Modificato());

    ASSERT_TRUE(g.MoveTo(empty.x(), empty.y()));
    page.aDebDef->trigger();
    const TRecDeb& added = *g.ObjectAs<TRecDeb>(empty.x(), empty.y());
    EXPECT_EQ(dpk::dayNumberToDate(std::int64_t(added.dDebAttr)), QDate::currentDate());
    EXPECT_EQ(added.iDtpDtdId, 1); // "Info.ini" of the demo
    EXPECT_FALSE(added.sDtdLDesc.isEmpty());
    EXPECT_EQ(g.Cells(empty.x(), empty.y()), added.sDtdLDesc);
    EXPECT_EQ(added.sDocAttr, teacher);
    EXPECT_EQ(added.sDocVer, teacher);
    EXPECT_TRUE(g.Modificato());

    const TRecAna* studentWithDebt = g.ObjectAs<const TRecAna>(0, stored.y());
    const int gone = g.ObjectAs<TRecDeb>(stored.x(), stored.y())->iDebId;
    ASSERT_TRUE(g.MoveTo(stored.x(), stored.y()));
    responder.answers = {mrYes};
    page.aDel->trigger();
    EXPECT_EQ(g.ObjectAs<TRecDeb>(stored.x(), stored.y())->iDebId, gone); // kept, so the save removes it
    EXPECT_EQ(g.Cells(stored.x(), stored.y()), QString());

    // The grades page: the subject of the new debt is filled, the deleted one is not any more.
    TvikStringGrid& grades = *board->frdunCarClsVot->grGrid;
    const QColor debtColour = KrColorToQColor(grades.Colori().Debiti);
    auto filled = [&](const TRecAna* student, int iMatId) {
        int columns = 0;
        for (int r = 2; r < grades.RowCount(); ++r)
            if (grades.ObjectAs<const TRecAna>(0, r)->iSitId == student->iSitId)
                for (int c = 1; c < grades.ColCount(); ++c)
                    if (grades.ObjectAs<const TRecMat>(c, 0)->iMatId == iMatId)
                        columns += grades.CellColors(c, r).background == debtColour ? 1 : -100;
        return columns;
    };
    EXPECT_GT(filled(g.ObjectAs<const TRecAna>(0, empty.y()), g.ObjectAs<const TRecMat>(empty.x(), 0)->id), 0);
    EXPECT_LT(filled(studentWithDebt, g.ObjectAs<const TRecMat>(stored.x(), 0)->id), 0);

    page.SalvaFile();
    EXPECT_FALSE(g.Modificato());
    EXPECT_EQ(otherYears(), before);
    dpk::Table t;
    t.open(file);
    QSet<int> ids;
    int highest = 0;
    for (t.first(); !t.eof(); t.next()) {
        const int id = int(t.field(u"iDebId").asInt());
        EXPECT_FALSE(ids.contains(id)) << id;
        ids.insert(id);
        highest = std::max(highest, id);
    }
    EXPECT_FALSE(ids.contains(gone));
    EXPECT_EQ(added.iDebId, highest); // after every id of the file, earlier years included
}

} // namespace
