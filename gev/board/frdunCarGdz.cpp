/*
 * Shows and edits one free-text judgement per student, kept in a JudgementSheet that Carica loads
 * and SalvaFile writes with the year's dates. On the class board the judgement fills one column.
 * There it is set through the value picker (AssegnaScelta) and cleared with Backspace or with
 * Cancella Giudizio. On a single-student page the grid is hidden and a plain text box edits row 1
 * directly. mostraRiga refreshes a row's cell and, on that page, the text box; m_riempiendo keeps
 * that refill from being taken as the user's edit.
 */
#include "gev/board/frdunCarGdz.h"

#include <QPlainTextEdit>

#include "framework/forms/KrMessages.h"
#include "framework/forms/KrToolBar.h"
#include "framework/forms/KrWaitCursor.h"

#include <QAction>

namespace {
constexpr int kColGiudizio = 1;
}

TfrdunCarGdz::TfrdunCarGdz(TdmdunDataSets& dataSets, TdmdunActivations& activations, QWidget* parent)
    : TfrdunCarBs(dataSets, activations, parent), meGiudizio(new QPlainTextEdit) {
    meGiudizio->setObjectName(QStringLiteral("meGiudizio"));
    meGiudizio->hide();
    AddBesideGrid(meGiudizio);
    // Each change of the text reaches testoCambiato, which writes straight into row 1's record.
    connect(meGiudizio, &QPlainTextEdit::textChanged, this, &TfrdunCarGdz::testoCambiato);
    tbCancella = makeAction("tbCancella", QStringLiteral("Cancella Giudizio"), QStringLiteral("Cancella Giudizio"),
                            QStyle::SP_DialogDiscardButton);
    xoaCustom->addSeparator();
    xoaCustom->addAction(tbCancella);
    connect(tbCancella, &QAction::triggered, this, [this] {
        CancellaGiudizio();
        FocusGrid();
    });
    // Backspace is acted on at key release.
    grGrid->OnKeyUp = [this](int key, Qt::KeyboardModifiers) { tastoRilasciato(key); };
}

TfrdunCarGdz::~TfrdunCarGdz() { LasciaGriglia(); }

void TfrdunCarGdz::Inizializza(TdunTipoDati tipoDati) {
    TfrdunCarBs::Inizializza(tipoDati);
    m_domanda = QStringLiteral("Confermi il salvataggio dei giudizi?");
    grGrid->SetEditing(false);
    paMedia->hide();
    // The value picker is offered only on the class board.
    aFormSel->setVisible(TipoCar() == tcClasse);
    // A single student's judgement is written in a text box instead of a grid.
    const bool alunno = TipoCar() == tcAlunno;
    grGrid->setVisible(!alunno);
    PanelHelp->setVisible(!alunno);
    meGiudizio->setVisible(alunno);
    aParVis->setVisible(!alunno);
    ApplicaParametri();
    Ricarica();
}

void TfrdunCarGdz::Carica() {
    const KrWaitCursor wait;
    grGrid->SetModificato(false);
    // A single student gets one cell; the class board gets one column over every student row.
    std::vector<board::SheetCell> cells = TipoCar() == tcAlunno ? CellaAlunno() : RigheAlunni(1);
    grGrid->SetCells(kColGiudizio, 0, QStringLiteral("Giudizio"));
    m_foglio.SetPlace(Luogo());
    m_foglio.Load(std::move(cells));
    for (int r = grGrid->nRowIntest(); r < grGrid->RowCount(); ++r)
        mostraRiga(r);
    grGrid->SetColWidths(kColGiudizio, 300);
    // Fixed rows are set only when at least one data row exists.
    if (grGrid->nRowIntest() < grGrid->RowCount())
        grGrid->SetFixedRows(grGrid->nRowIntest());
    grGrid->SetModificato(false);
    grGrid->viewport()->update();
}

void TfrdunCarGdz::mostraRiga(int row) {
    TRecGdz* rec = m_foglio.Record(kColGiudizio, row);
    grGrid->SetObjects(kColGiudizio, row, rec);
    // The cell shows the judgement trimmed; the record keeps it exactly as written.
    grGrid->SetCells(kColGiudizio, row, rec ? rec->bGdzGiudizio.trimmed() : QString());
    grGrid->InvalidateRow(row);
    // The box is rewritten only when its text differs. m_riempiendo makes testoCambiato ignore the
    // textChanged this refill emits.
    if (TipoCar() == tcAlunno && meGiudizio->toPlainText() != (rec ? rec->bGdzGiudizio : QString())) {
        m_riempiendo = true;
        meGiudizio->setPlainText(rec ? rec->bGdzGiudizio : QString());
        m_riempiendo = false;
    }
}

// Every change of the text box is the student's judgement.
void TfrdunCarGdz::testoCambiato() {
    TRecGdz* rec = m_foglio.Record(kColGiudizio, 1);
    const TRecAna* a = StudenteRiga(1);
    if (m_riempiendo || TipoCar() != tcAlunno || !rec || !a || !PuoModificare(kColGiudizio, 1))
        return;
    // iSitId is written on every edit, so a record emptied earlier is tied to the student again as
    // soon as text is typed.
    rec->iSitId = a->iSitId;
    rec->bGdzGiudizio = meGiudizio->toPlainText();
    grGrid->SetCells(kColGiudizio, 1, rec->bGdzGiudizio.trimmed());
    grGrid->SetModificato(true);
}

void TfrdunCarGdz::SolaLettura(bool on) {
    TfrdunCarBs::SolaLettura(on);
    // Editing stays off even when read-only ends: judgements never go straight into cells.
    grGrid->SetEditing(false);
    meGiudizio->setReadOnly(on);
}

void TfrdunCarGdz::CaricaDaClasse() {
    // Carica rebuilds the page from the file; the class board's record for the student then
    // overwrites row 1, and the page stays unmodified.
    Carica();
    auto* classe = qobject_cast<TfrdunCarGdz*>(PaginaClasse());
    const int classRow = RigaInClasse();
    const TRecGdz* theirs = classe && classRow >= 0 ? classe->m_foglio.Record(kColGiudizio, classRow) : nullptr;
    if (!theirs || !m_foglio.Record(kColGiudizio, 1))
        return;
    *m_foglio.Record(kColGiudizio, 1) = *theirs;
    mostraRiga(1);
    grGrid->SetModificato(false);
}

void TfrdunCarGdz::RiportaInClasse() {
    auto* classe = qobject_cast<TfrdunCarGdz*>(PaginaClasse());
    const int classRow = RigaInClasse();
    const TRecGdz* mine = m_foglio.Record(kColGiudizio, 1);
    TRecGdz* theirs = classe && classRow >= 0 ? classe->m_foglio.Record(kColGiudizio, classRow) : nullptr;
    if (!mine || !theirs)
        return;
    *theirs = *mine;
    classe->mostraRiga(classRow);
}

// Backspace takes the judgement away with both its ids; no question is asked.
void TfrdunCarGdz::tastoRilasciato(int key) {
    const int row = grGrid->Row();
    TRecGdz* rec = m_foglio.Record(kColGiudizio, row);
    if (key != Qt::Key_Backspace || !rec || !PuoModificare(kColGiudizio, row))
        return;
    *rec = TRecGdz{};
    mostraRiga(row);
    grGrid->SetModificato(true);
}

void TfrdunCarGdz::CancellaGiudizio() {
    // A single student's page empties its text box (the judgement is written at the next save).
    const int row = TipoCar() == tcAlunno ? 1 : grGrid->Row();
    TRecGdz* rec = m_foglio.Record(kColGiudizio, row);
    if (!rec || !PuoModificare(kColGiudizio, row) ||
        KrMsgDlg(QStringLiteral("Confermi la cancellazione del giudizio?"), kmConferma, mbYes | mbNo) != mrYes)
        return;
    if (TipoCar() == tcAlunno) {
        // Clearing the box emits textChanged, so testoCambiato empties the record and marks the
        // page changed; the record is not touched here.
        meGiudizio->clear();
        return;
    }
    // The record keeps its other fields.
    rec->iSitId = 0;
    rec->bGdzGiudizio.clear();
    mostraRiga(row);
    grGrid->SetModificato(true);
}

board::ValoreSelettore TfrdunCarGdz::SelezioneCorrente() const {
    const TRecGdz* rec = m_foglio.Record(kColGiudizio, grGrid->Row());
    return {.tipo = board::selGiudizio, .testo = rec ? rec->bGdzGiudizio : QString()};
}

bool TfrdunCarGdz::AssegnaScelta(const board::SceltaSelettore& scelta) {
    const int row = grGrid->Row();
    TRecGdz* rec = m_foglio.Record(kColGiudizio, row);
    const TRecAna* a = StudenteRiga(row);
    // A blank text is refused, so the picker never empties a judgement; only Backspace and
    // Cancella Giudizio do.
    if (scelta.tipo != board::selGiudizio || !rec || !a || scelta.testo.trimmed().isEmpty() ||
        !PuoModificare(kColGiudizio, row))
        return false;
    rec->iSitId = a->iSitId;
    rec->bGdzGiudizio = scelta.testo;
    mostraRiga(row);
    grGrid->SetModificato(true);
    return true;
}

void TfrdunCarGdz::SalvaFile() {
    const KrWaitCursor wait;
    // The single student's row is written even with a blank judgement.
    m_foglio.Save(DateAnno(), TipoCar() == tcAlunno);
    grGrid->SetModificato(false);
}
