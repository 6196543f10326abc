// The single-student layout of the notes, debts, credits, final outcome and judgement pages on
// the demo class: what each shows for the selected student, the copy from and back into the
// class board's row of that student (found by the student, whatever the board has selected),
// the save that leaves every other student's rows as they were, and the value picker by column.
#include "demoboard.h"

#include "gev/board/credits.h"
#include "gev/board/fmdunSelItem.h"
#include "gev/board/frdunCarCre.h"
#include "gev/board/frdunCarDeb.h"
#include "gev/board/frdunCarFin.h"
#include "gev/board/frdunCarGdz.h"
#include "gev/board/frdunCarNot.h"
#include "gev/classdata/workfolder.h"
#include "platform/datapacket/table.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using boardtest::DemoBoard;
using P = TfmdunCarCls;

board::SceltaSelettore scelta(board::TipoSelettore tipo, int id, const QString& testo, const QString& breve = {}) {
    board::SceltaSelettore s;
    s.tipo = tipo;
    s.id = id;
    s.testo = testo;
    s.breve = breve;
    return s;
}

QStringList headings(const TvikStringGrid& g) {
    QStringList h;
    for (int c = 0; c < g.ColCount(); ++c)
        h << g.Cells(c, 0);
    return h;
}

QStringList rowTexts(const TvikStringGrid& g, int row) {
    QStringList t;
    for (int c = 0; c < g.ColCount(); ++c)
        t << g.Cells(c, row);
    return t;
}

struct DemoSinglePages : DemoBoard {
    ~DemoSinglePages() override {
        TfmdunSelItem::Chiudi();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A single-student page of the student, filled from the class board's page `classe` (or
    // from its file when there is none).
    template <typename Page> std::unique_ptr<Page> apri(TdunTipoDati kind, int iSitId, TfrdunCarBs* classe) {
        const int i = ds.Students.find([&](const TRecAna& a) { return a.iSitId == iSitId; });
        EXPECT_GT(i, 0);
        ds.AnaId = ds.Students.record(i)->iAnaId;
        ds.PstId = ds.Students.record(i)->iPstId;
        ds.SelectStudent(iSitId);
        auto page = std::make_unique<Page>(ds, act);
        page->resize(1000, 500);
        page->SetTipoCar(tcAlunno);
        page->SetPaginaClasse(classe);
        page->Inizializza(kind);
        return page;
    }

    // Every field of the rows of a work file that do not belong to `id` (in `field`), in file
    // order: what a single student's save must leave as it was.
    QStringList altreRighe(const char* file, const char* field, qint64 id) const {
        dpk::Table t;
        t.open(classdata::workFilePath(folder, QString::fromUtf8(file)));
        QStringList rows;
        for (t.first(); !t.eof(); t.next()) {
            if (t.field(QString::fromUtf8(field)).asInt() == id)
                continue;
            QStringList f;
            for (int k = 0; k < t.fieldCount(); ++k)
                f << t.field(k).asString();
            rows << f.join(QLatin1Char('|'));
        }
        return rows;
    }

    // A row of a class page next to `row` (the student the board's selection is put on).
    static int vicino(const TvikStringGrid& g, int row) { return row + 1 < g.RowCount() ? row + 1 : row - 1; }

    static int rigaMateria(const TvikStringGrid& g, int id) {
        for (int r = g.nRowIntest(); r < g.RowCount(); ++r)
            if (const TRecMat* m = g.ObjectIf<const TRecMat>(0, r); m && m->id == id)
                return r;
        return -1;
    }
};

TEST_F(DemoSinglePages, NotesAreTheStudentsSubjectsAndGoBackIntoTheStudentsRowOfTheBoard) {
    TfrdunCarNot& classe = *board->frdunCarClsNot;
    TvikStringGrid& cg = *classe.grGrid;
    board->pcMain->SelectPage(P::pgNot);
    // A student with a stored note; the board's selection on another student.
    int cx = -1, rx = -1;
    for (int r = 1; r < cg.RowCount() && rx < 0; ++r)
        for (int c = 1; c < cg.ColCount(); ++c)
            if (cg.Cells(c, r) == QStringLiteral("Si")) {
                cx = c;
                rx = r;
                break;
            }
    ASSERT_GT(rx, 0);
    const int ry = vicino(cg, rx);
    const int sitX = cg.ObjectAs<const TRecAna>(0, rx)->iSitId;
    ASSERT_TRUE(cg.MoveTo(1, ry));
    // An unsaved change on the board is what the single page must show.
    cg.ObjectAs<TRecNot>(cx, rx)->sDocNome = QStringLiteral("Docente in prova");

    auto page = apri<TfrdunCarNot>(tdNote, sitX, &classe);
    TvikStringGrid& g = *page->grGrid;
    EXPECT_EQ(headings(g),
              (QStringList{QString(), QStringLiteral("Data"), QStringLiteral("Docente"), QStringLiteral("Nota")}));
    EXPECT_EQ(g.nColIntest(), 1);
    EXPECT_EQ(g.RowCount(), ds.StudentGradeSubjects.count());
    for (int r = 1; r < g.RowCount(); ++r) {
        EXPECT_NE(g.ObjectIf<const TRecMat>(0, r), nullptr) << r;
        EXPECT_NE(g.ObjectIf<TRecNot>(1, r), nullptr) << r; // the row's note at column 1
        EXPECT_TRUE(g.Objects(2, r).isNull() && g.Objects(3, r).isNull()) << r;
    }
    const int r = rigaMateria(g, cg.ObjectAs<const TRecMat>(cx, 0)->id);
    ASSERT_GT(r, 0);
    EXPECT_EQ(g.Cells(2, r), QStringLiteral("Docente in prova"));
    EXPECT_EQ(g.Cells(3, r), QStringLiteral("Si"));
    EXPECT_EQ(g.Cells(1, r), board::NoteSheet::Text(*cg.ObjectAs<TRecNot>(cx, rx), board::NoteSheet::Data));
    EXPECT_FALSE(g.Modificato());

    // A new note's text in an empty row, then the save: the file and the board's row of the
    // student take it; the selected neighbour and every other student stay as they were.
    int empty = -1;
    for (int k = 1; k < g.RowCount() && empty < 0; ++k)
        if (board::NoteSheet::IsEmpty(*g.ObjectAs<TRecNot>(1, k)) && page->PuoModificare(3, k))
            empty = k;
    ASSERT_GT(empty, 0);
    ASSERT_TRUE(g.MoveTo(3, empty));
    EXPECT_FALSE(page->AssegnaScelta(scelta(board::selDataNota, 0, {}))); // the date is column 1's
    ASSERT_TRUE(page->AssegnaScelta(scelta(board::selTestoNota, 0, QStringLiteral("Nota nuova"))));
    EXPECT_EQ(g.Cells(3, empty), QStringLiteral("Si"));
    const QStringList others = altreRighe("ClsNot.xml", "iSitId", sitX);
    const QStringList neighbour = rowTexts(cg, ry);
    page->Salva();
    EXPECT_EQ(altreRighe("ClsNot.xml", "iSitId", sitX), others);
    EXPECT_EQ(rowTexts(cg, ry), neighbour);
    EXPECT_EQ(classe.RigaAlunno(sitX), rx);
    int ce = -1;
    for (int c = 1; c < cg.ColCount(); ++c)
        if (cg.ObjectAs<const TRecMat>(c, 0)->id == g.ObjectAs<const TRecMat>(0, empty)->id)
            ce = c;
    ASSERT_GT(ce, 0);
    EXPECT_EQ(cg.ObjectAs<TRecNot>(ce, rx)->bNotNota, QStringLiteral("Nota nuova"));
    EXPECT_EQ(cg.Cells(ce, rx), QStringLiteral("Si"));
    EXPECT_NE(cg.ObjectAs<TRecNot>(ce, rx)->iNotId, 0); // the id the save gave it
    dpk::Table t;
    t.open(classdata::workFilePath(folder, QStringLiteral("ClsNot.xml")));
    EXPECT_TRUE(t.locate(QStringLiteral("iSitId;bNotNota"), {sitX, QStringLiteral("Nota nuova")}));
}

TEST_F(DemoSinglePages, DebtsShowTheYearsSubjectsWithTheDebtAtColumnOneAndCopyOnlyTheCurrentYear) {
    TfrdunCarDeb& classe = *board->frdunCarClsDeb;
    TvikStringGrid& cg = *classe.grGrid;
    board->pcMain->SelectPage(P::pgDeb);
    int cx = -1, rx = -1;
    for (int r = 1; r < cg.RowCount() && rx < 0; ++r)
        for (int c = 1; c < cg.ColCount(); ++c)
            if (cg.ObjectAs<TRecDeb>(c, r)->iDebId != 0) {
                cx = c;
                rx = r;
                break;
            }
    ASSERT_GT(rx, 0);
    const int ry = vicino(cg, rx);
    const int sitX = cg.ObjectAs<const TRecAna>(0, rx)->iSitId;
    const int anaX = cg.ObjectAs<const TRecAna>(0, rx)->iAnaId;
    ASSERT_TRUE(cg.MoveTo(1, ry));
    cg.ObjectAs<TRecDeb>(cx, rx)->sDocVer = QStringLiteral("Verificatore");

    auto page = apri<TfrdunCarDeb>(tdDebiti, sitX, &classe);
    TvikStringGrid& g = *page->grGrid;
    EXPECT_EQ(
        headings(g),
        (QStringList{QString(), QStringLiteral("Voto prop."), QStringLiteral("Voto"), QStringLiteral("Data attr."),
                     QStringLiteral("Debito"), QStringLiteral("Data Ver."), QStringLiteral("Esito"),
                     QStringLiteral("Docente attr."), QStringLiteral("Docente ver."), QStringLiteral("Nota")}));
    EXPECT_EQ(g.nColIntest(), 3);
    const int widths[] = {50, 40, 50, 70, 50, 70, 80, 80, 30};
    for (int c = 1; c <= 9; ++c)
        EXPECT_EQ(g.ColWidths(c), widths[c - 1]) << c;
    EXPECT_EQ(page->Anno(), ds.AnsId);
    ASSERT_EQ(page->cbAnno->count(), 2); // the previous and the current year
    EXPECT_EQ(page->cbAnno->itemData(1).toInt(), ds.AnsId);
    EXPECT_EQ(page->cbAnno->currentIndex(), 1);
    const int r = rigaMateria(g, cg.ObjectAs<const TRecMat>(cx, 0)->id);
    ASSERT_GT(r, 0);
    const TRecDeb& theirs = *cg.ObjectAs<TRecDeb>(cx, rx);
    EXPECT_EQ(g.ObjectAs<TRecDeb>(1, r)->iDebId, theirs.iDebId);
    EXPECT_EQ(g.Cells(4, r), theirs.sDtdLDesc);
    EXPECT_EQ(g.Cells(8, r), QStringLiteral("Verificatore"));

    // By column, each field of the row's debt: the picker's kinds and Backspace.
    const std::pair<int, board::TipoSelettore> kinds[] = {
        {3, board::selDataDebitoAttr}, {4, board::selTipoDebito},        {5, board::selDataDebitoVer},
        {6, board::selEsitoDebito},    {7, board::selDocenteDebitoAttr}, {8, board::selDocenteDebitoVer},
        {9, board::selNotaDebito}};
    for (const auto& [col, kind] : kinds) {
        ASSERT_TRUE(g.MoveTo(col, r)) << col;
        EXPECT_EQ(page->SelezioneCorrente().tipo, kind) << col;
    }
    ASSERT_TRUE(g.MoveTo(8, r));
    EXPECT_TRUE(page->AssegnaScelta(scelta(board::selDocenteDebitoVer, 5, QStringLiteral("Altro Docente"))));
    EXPECT_FALSE(page->AssegnaScelta(scelta(board::selTipoDebito, 1, QStringLiteral("Tipo")))); // column 4's
    EXPECT_EQ(g.Cells(8, r), QStringLiteral("Altro Docente"));

    const QStringList others = altreRighe("ClsDeb.xml", "iAnaId", anaX);
    const QStringList neighbour = rowTexts(cg, ry);
    page->Salva();
    EXPECT_EQ(altreRighe("ClsDeb.xml", "iAnaId", anaX), others);
    EXPECT_EQ(rowTexts(cg, ry), neighbour);
    EXPECT_EQ(cg.ObjectAs<TRecDeb>(cx, rx)->sDocVer, QStringLiteral("Altro Docente"));

    // The previous year: its own subjects and debts, read from the file and never copied back.
    const int previous = page->cbAnno->itemData(0).toInt();
    ASSERT_TRUE(page->CambiaAnno(previous));
    EXPECT_EQ(page->Anno(), previous);
    EXPECT_EQ(page->cbAnno->currentIndex(), 0);
    const QStringList board_ = rowTexts(cg, rx);
    int free = -1;
    for (int k = 1; k < g.RowCount() && free < 0; ++k)
        if (board::DebtSheet::IsEmpty(*g.ObjectAs<TRecDeb>(1, k)))
            free = k;
    ASSERT_GT(free, 0);
    {
        ASSERT_TRUE(g.MoveTo(9, free));
        ASSERT_TRUE(page->AssegnaScelta(scelta(board::selNotaDebito, 0, QStringLiteral("Anno scorso"))));
        const QStringList othersBefore = altreRighe("ClsDeb.xml", "iAnaId", anaX);
        page->Salva();
        EXPECT_EQ(rowTexts(cg, rx), board_);
        EXPECT_EQ(altreRighe("ClsDeb.xml", "iAnaId", anaX), othersBefore);
        dpk::Table t;
        t.open(classdata::workFilePath(folder, QStringLiteral("ClsDeb.xml")));
        EXPECT_TRUE(
            t.locate(QStringLiteral("iAnaId;iAnsId;bDebNota"), {anaX, previous, QStringLiteral("Anno scorso")}));
    }
    // The board reloading meanwhile keeps to its own session's year.
    classe.Ricarica();
    EXPECT_EQ(classe.Anno(), ds.AnsId);
    EXPECT_EQ(cg.ObjectAs<TRecDeb>(cx, rx)->sDocVer, QStringLiteral("Altro Docente"));
    ds.DebAnsId = ds.AnsId;
}

TEST_F(DemoSinglePages, CreditsShowAYearPerRowAndGoBackIntoTheStudentsRowOfTheBoard) {
    TfrdunCarCre& classe = *board->frdunCarClsCre;
    TvikStringGrid& cg = *classe.grGrid;
    board->pcMain->SelectPage(P::pgCre);
    const int last = cg.ColCount() - 1;
    int rx = -1;
    for (int r = 1; r < cg.RowCount() && rx < 0; ++r)
        if (cg.ObjectAs<TRecCre>(last, r)->iSitId != 0)
            rx = r;
    ASSERT_GT(rx, 0);
    const int ry = vicino(cg, rx);
    const int sitX = cg.ObjectAs<const TRecAna>(0, rx)->iSitId;
    const int anaX = cg.ObjectAs<const TRecAna>(0, rx)->iAnaId;
    ASSERT_TRUE(cg.MoveTo(1, ry));
    cg.ObjectAs<TRecCre>(last, rx)->iCreRecup = 3;

    auto page = apri<TfrdunCarCre>(tdCrediti, sitX, &classe);
    TvikStringGrid& g = *page->grGrid;
    EXPECT_EQ(headings(g), board::credits::SingleStudentHeadings());
    EXPECT_EQ(g.ColCount(), 13);
    EXPECT_EQ(g.nColIntest(), 5);
    EXPECT_EQ(g.RowCount(), cg.ColCount()); // a row per year of the board's columns
    for (int r = 1; r < g.RowCount(); ++r) {
        EXPECT_EQ(g.ObjectIf<TRecCre>(1, r), page->CreditoCella(1, r)) << r; // the year's record at column 1
        EXPECT_EQ(page->CreditoCella(1, r)->iCreId, cg.ObjectAs<TRecCre>(r, rx)->iCreId) << r;
    }
    const int now = g.RowCount() - 1;
    EXPECT_EQ(page->CreditoCella(1, now)->iSitId, sitX);
    EXPECT_EQ(g.Cells(board::credits::colRecup, now), QStringLiteral("3"));
    EXPECT_TRUE(page->paLegenda->isVisibleTo(page.get()));

    // The picker serves only the commendation and the note.
    for (int c = 5; c < 13; ++c) {
        ASSERT_TRUE(g.MoveTo(c, now)) << c;
        const board::TipoSelettore kind = page->SelezioneCorrente().tipo;
        EXPECT_EQ(kind, c == 11 ? board::selEncomio : (c == 12 ? board::selNotaCredito : board::selNessuno)) << c;
    }
    ASSERT_TRUE(g.MoveTo(11, now));
    EXPECT_FALSE(page->AssegnaScelta(scelta(board::selNotaCredito, 0, QStringLiteral("Nota")))); // column 12's
    ASSERT_TRUE(
        page->AssegnaScelta(scelta(board::selEncomio, 2, QStringLiteral("Encomio solenne"), QStringLiteral("ES"))));
    EXPECT_EQ(g.Cells(11, now), QStringLiteral("ES"));

    const QStringList others = altreRighe("ClsCre.xml", "iAnaId", anaX);
    const QStringList neighbour = rowTexts(cg, ry);
    page->Salva();
    EXPECT_EQ(altreRighe("ClsCre.xml", "iAnaId", anaX), others);
    EXPECT_EQ(rowTexts(cg, ry), neighbour);
    EXPECT_EQ(cg.ObjectAs<TRecCre>(last, rx)->sEncSDesc, QStringLiteral("ES"));
    EXPECT_EQ(cg.ObjectAs<TRecCre>(last, rx)->iCreRecup, 3);
}

TEST_F(DemoSinglePages, TheOutcomeAndTheJudgementAreTheStudentsOwnAndGoBackIntoItsRow) {
    TfrdunCarFin& fin = *board->frdunCarClsFin;
    TfrdunCarGdz& gdz = *board->frdunCarClsGdz;
    TvikStringGrid& fg = *fin.grGrid;
    int rx = -1;
    for (int r = 1; r < fg.RowCount() && rx < 0; ++r)
        if (fg.ObjectAs<TRecFin>(1, r)->iPosFinId != 0)
            rx = r;
    ASSERT_GT(rx, 0);
    const int ry = vicino(fg, rx);
    const int sitX = fg.ObjectAs<const TRecAna>(0, rx)->iSitId;
    ASSERT_TRUE(fg.MoveTo(1, ry));
    ASSERT_TRUE(gdz.grGrid->MoveTo(1, ry));
    gdz.grGrid->ObjectAs<TRecGdz>(1, rx)->bGdzGiudizio = QStringLiteral("Giudizio sulla lavagna");

    auto esito = apri<TfrdunCarFin>(tdEsitoFinale, sitX, &fin);
    EXPECT_FALSE(esito->grGrid->isVisibleTo(esito.get()));
    EXPECT_TRUE(esito->cbEsito->isVisibleTo(esito.get()));
    EXPECT_FALSE(esito->aParVis->isVisible());
    ASSERT_EQ(esito->cbEsito->count(), int(esito->Foglio().Choices().size()));
    EXPECT_EQ(esito->cbEsito->currentData().toInt(), fg.ObjectAs<TRecFin>(1, rx)->iPosFinId);
    const int other = esito->cbEsito->currentIndex() == 0 ? 1 : 0;
    emit esito->cbEsito->activated(other);
    EXPECT_TRUE(esito->grGrid->Modificato());
    const int chosen = esito->cbEsito->itemData(other).toInt();

    auto giudizio = apri<TfrdunCarGdz>(tdGiudizio, sitX, &gdz);
    EXPECT_EQ(giudizio->meGiudizio->toPlainText(), QStringLiteral("Giudizio sulla lavagna"));
    EXPECT_FALSE(giudizio->grGrid->Modificato());
    giudizio->meGiudizio->setPlainText(QStringLiteral("Giudizio nuovo"));
    EXPECT_TRUE(giudizio->grGrid->Modificato());

    const QStringList otherOutcomes = altreRighe("ClsFin.xml", "iSitId", sitX);
    const QStringList otherJudgements = altreRighe("ClsGdz.xml", "iSitId", sitX);
    const QStringList finNeighbour = rowTexts(fg, ry);
    const QStringList gdzNeighbour = rowTexts(*gdz.grGrid, ry);
    esito->Salva();
    giudizio->Salva();
    EXPECT_EQ(altreRighe("ClsFin.xml", "iSitId", sitX), otherOutcomes);
    EXPECT_EQ(altreRighe("ClsGdz.xml", "iSitId", sitX), otherJudgements);
    EXPECT_EQ(rowTexts(fg, ry), finNeighbour);
    EXPECT_EQ(rowTexts(*gdz.grGrid, ry), gdzNeighbour);
    EXPECT_EQ(fg.ObjectAs<TRecFin>(1, rx)->iPosFinId, chosen);
    EXPECT_EQ(fg.Cells(1, rx), fg.ObjectAs<TRecFin>(1, rx)->sStaFinDettSDesc);
    EXPECT_EQ(gdz.grGrid->ObjectAs<TRecGdz>(1, rx)->bGdzGiudizio, QStringLiteral("Giudizio nuovo"));
    EXPECT_EQ(gdz.grGrid->Cells(1, rx), QStringLiteral("Giudizio nuovo"));
}

// A student the class board does not list: nothing is taken from, or written into, its rows.
TEST_F(DemoSinglePages, WithoutTheStudentsRowOnTheBoardNothingIsCopied) {
    TfrdunCarGdz& gdz = *board->frdunCarClsGdz;
    const int rx = 1;
    const int sitX = gdz.grGrid->ObjectAs<const TRecAna>(0, rx)->iSitId;
    gdz.grGrid->ObjectAs<TRecGdz>(1, rx)->bGdzGiudizio = QStringLiteral("Solo sulla lavagna");
    const QList<QStringList> before = [&] {
        QList<QStringList> rows;
        for (int r = 1; r < gdz.grGrid->RowCount(); ++r)
            rows << rowTexts(*gdz.grGrid, r);
        return rows;
    }();
    auto giudizio = apri<TfrdunCarGdz>(tdGiudizio, sitX, &gdz);
    ASSERT_EQ(giudizio->meGiudizio->toPlainText(), QStringLiteral("Solo sulla lavagna"));
    // The class board loses the student (its rows are another class's now, say).
    gdz.grGrid->SetObjects(0, rx, static_cast<const TRecAna*>(nullptr));
    giudizio->CaricaDaClasse();
    EXPECT_NE(giudizio->meGiudizio->toPlainText(), QStringLiteral("Solo sulla lavagna")); // the file's
    giudizio->meGiudizio->setPlainText(QStringLiteral("Altro"));
    giudizio->RiportaInClasse();
    for (int r = 1; r < gdz.grGrid->RowCount(); ++r)
        EXPECT_EQ(rowTexts(*gdz.grGrid, r), before[r - 1]) << r;
}

TEST_F(DemoSinglePages, ThePickerFollowsTheColumnOnASingleStudentsPages) {
    const int sitX = board->frdunCarClsNot->grGrid->ObjectAs<const TRecAna>(0, 1)->iSitId;
    auto notes = apri<TfrdunCarNot>(tdNote, sitX, board->frdunCarClsNot);
    notes->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(notes.get()));
    TvikStringGrid& g = *notes->grGrid;
    const int last = g.RowCount() - 1;
    ASSERT_GT(last, 1);
    const std::pair<int, board::TipoSelettore> kinds[] = {
        {1, board::selDataNota}, {2, board::selDocenteNota}, {3, board::selTestoNota}};
    for (const auto& [col, kind] : kinds) {
        ASSERT_TRUE(g.MoveTo(col, 1));
        EXPECT_EQ(notes->SelezioneCorrente().tipo, kind) << col;
    }
    ASSERT_TRUE(g.MoveTo(1, last));
    TfmdunSelItem* picker = TfmdunSelItem::SelezioneDati(notes.get());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->Tipo(), board::selDataNota);
    EXPECT_TRUE(picker->mcData->isVisibleTo(picker));
    picker->aSuccessiva->trigger(); // down the column, then the next column's first row
    EXPECT_EQ(g.Col(), 2);
    EXPECT_EQ(picker->Tipo(), board::selDocenteNota);
    EXPECT_TRUE(picker->lvItems->isVisibleTo(picker));
    EXPECT_FALSE(picker->cbTuttaColonna->isVisibleTo(picker));

    // Credits: outside the commendation and the note a move goes on to the commendation, and
    // the mouse released there hides the picker.
    auto credits = apri<TfrdunCarCre>(tdCrediti, sitX, board->frdunCarClsCre);
    credits->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(credits.get()));
    TvikStringGrid& cg = *credits->grGrid;
    const int now = cg.RowCount() - 1;
    ASSERT_TRUE(cg.MoveTo(12, now));
    TfmdunSelItem::SelezioneDati(credits.get());
    EXPECT_EQ(picker->Tipo(), board::selNotaCredito);
    picker->aSuccessiva->trigger(); // past the last cell: back to the first column
    EXPECT_EQ(cg.Col(), 11);
    EXPECT_EQ(picker->Tipo(), board::selEncomio);
    ASSERT_TRUE(cg.MoveTo(7, now));
    TfmdunSelItem::RilascioMouse(credits.get());
    EXPECT_FALSE(picker->isVisible());

    // The outcome and judgement frames have their own list and box: entering them hides it.
    TfmdunSelItem::SelezioneDati(notes.get());
    ASSERT_TRUE(picker->isVisible());
    auto esito = apri<TfrdunCarFin>(tdEsitoFinale, sitX, board->frdunCarClsFin);
    TfmdunSelItem::PaginaEntrata(esito.get());
    EXPECT_FALSE(picker->isVisible());
    TfmdunSelItem::SelezioneDati(notes.get());
    auto giudizio = apri<TfrdunCarGdz>(tdGiudizio, sitX, board->frdunCarClsGdz);
    TfmdunSelItem::PaginaEntrata(giudizio.get());
    EXPECT_FALSE(picker->isVisible());
}

} // namespace
