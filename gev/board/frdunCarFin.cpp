/*
 * Shows and edits one final outcome per student in a single column, kept in an OutcomeSheet that
 * Carica loads and SalvaFile writes. On the class board the grid has one row per student. On a
 * single-student page the grid is hidden and a combo list stands for row 1: mostraScelta fills it
 * and sceltaCambiata reads it back. Outcomes come from the value picker through AssegnaScelta or
 * from elsewhere through AssegnaEsito, and Backspace clears them; each accepted change passes
 * through mostraRiga. CaricaDaClasse and RiportaInClasse copy row 1 from and to the class board's
 * row for the same student.
 */
#include "gev/board/frdunCarFin.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "framework/forms/KrWaitCursor.h"
#include "gev/board/studentsummary.h"

namespace {
// The only data column; its header text is written into row 0 by Carica.
constexpr int kColEsito = 1;
}

TfrdunCarFin::TfrdunCarFin(TdmdunDataSets& dataSets, TdmdunActivations& activations, QWidget* parent)
    : TfrdunCarBs(dataSets, activations, parent), cbEsito(new QComboBox) {
    cbEsito->setObjectName(QStringLiteral("cbEsito"));
    cbEsito->hide();
    AddBesideGrid(cbEsito);
    // activated is emitted only for a user's choice, never for setCurrentIndex, so refilling the
    // list in mostraScelta never writes an outcome back.
    connect(cbEsito, &QComboBox::activated, this, &TfrdunCarFin::sceltaCambiata);
    // Backspace is acted on at key release and clears the current row's outcome.
    grGrid->OnKeyUp = [this](int key, Qt::KeyboardModifiers) { tastoRilasciato(key); };
}

TfrdunCarFin::~TfrdunCarFin() { LasciaGriglia(); }

void TfrdunCarFin::Inizializza(TdunTipoDati tipoDati) {
    TfrdunCarBs::Inizializza(tipoDati);
    m_domanda = QStringLiteral("Confermi il salvataggio dell'esito?");
    grGrid->SetEditing(false);
    paMedia->hide();
    // A single student's outcome is chosen in a list instead of a grid.
    const bool alunno = TipoCar() == tcAlunno;
    grGrid->setVisible(!alunno);
    PanelHelp->setVisible(!alunno);
    cbEsito->setVisible(alunno);
    aParVis->setVisible(!alunno);
    // The value picker action is hidden only on the single-student page, where the list replaces
    // the grid.
    if (alunno)
        aFormSel->setVisible(false);
    if (!alunno)
        ApplicaParametri();
    Ricarica();
}

void TfrdunCarFin::Carica() {
    const KrWaitCursor wait;
    // Cleared before and after filling, so the cell writes done while loading never leave a fresh
    // page marked as changed.
    grGrid->SetModificato(false);
    // A single student gets one cell; the class board gets one data column over every student row.
    std::vector<board::SheetCell> cells = TipoCar() == tcAlunno ? CellaAlunno() : RigheAlunni(1);
    grGrid->SetCells(kColEsito, 0, QStringLiteral("Esito finale"));
    m_foglio.SetPlace(Luogo());
    m_foglio.Load(std::move(cells));
    for (int r = grGrid->nRowIntest(); r < grGrid->RowCount(); ++r)
        mostraRiga(r);
    grGrid->SetColWidths(kColEsito, 200);
    // Fixed rows are set only when at least one data row exists; an empty class keeps just the
    // header.
    if (grGrid->nRowIntest() < grGrid->RowCount())
        grGrid->SetFixedRows(grGrid->nRowIntest());
    mostraScelta();
    grGrid->SetModificato(false);
    grGrid->viewport()->update();
}

// The list shows the single student's outcome (none chosen: no item).
void TfrdunCarFin::mostraScelta() {
    if (TipoCar() != tcAlunno)
        return;
    const QSignalBlocker block(cbEsito);
    cbEsito->clear();
    for (const board::OutcomeSheet::Choice& c : m_foglio.Choices())
        cbEsito->addItem(c.sStaFinDettLDesc.trimmed().isEmpty() ? c.sStaFinDettSDesc : c.sStaFinDettLDesc, c.iPosFinId);
    // Row 1 is the single student's row. Without a record, or with iPosFinId 0, the index is -1
    // and the list has no current item; findData also gives -1 when the stored id is not among the
    // choices.
    const TRecFin* rec = m_foglio.Record(kColEsito, 1);
    cbEsito->setCurrentIndex(rec && rec->iPosFinId != 0 ? cbEsito->findData(rec->iPosFinId) : -1);
}

void TfrdunCarFin::sceltaCambiata(int index) {
    // The short description of the chosen id goes into the sheet; if no choice matches, breve
    // stays empty.
    const int id = cbEsito->itemData(index).toInt();
    QString breve;
    for (const board::OutcomeSheet::Choice& c : m_foglio.Choices())
        if (c.iPosFinId == id)
            breve = c.sStaFinDettSDesc;
    if (!PuoModificare(kColEsito, 1) || !m_foglio.Set(kColEsito, 1, id, breve)) {
        // A refused change puts the list back on the stored outcome.
        mostraScelta();
        return;
    }
    mostraRiga(1);
    grGrid->SetModificato(true);
}

void TfrdunCarFin::SolaLettura(bool on) {
    TfrdunCarBs::SolaLettura(on);
    cbEsito->setEnabled(!on);
}

void TfrdunCarFin::CaricaDaClasse() {
    // Carica rebuilds the page from the file first. When the class board lists the student, its
    // record then overwrites row 1, so unsaved class changes show here and the page stays
    // unmodified.
    Carica();
    auto* classe = qobject_cast<TfrdunCarFin*>(PaginaClasse());
    const int classRow = RigaInClasse();
    const TRecFin* theirs = classe && classRow >= 0 ? classe->m_foglio.Record(kColEsito, classRow) : nullptr;
    if (!theirs || !m_foglio.Record(kColEsito, 1))
        return;
    *m_foglio.Record(kColEsito, 1) = *theirs;
    mostraRiga(1);
    mostraScelta();
    grGrid->SetModificato(false);
}

void TfrdunCarFin::RiportaInClasse() {
    auto* classe = qobject_cast<TfrdunCarFin*>(PaginaClasse());
    const int classRow = RigaInClasse();
    const TRecFin* mine = m_foglio.Record(kColEsito, 1);
    if (!classe || classRow < 0 || !mine)
        return;
    // Outcome id 0 empties the class cell. Otherwise Set also receives the state, and when Set
    // refuses, nothing on the class board is redrawn.
    if (mine->iPosFinId == 0)
        classe->m_foglio.Clear(kColEsito, classRow);
    else if (!classe->m_foglio.Set(kColEsito, classRow, mine->iPosFinId, mine->sStaFinDettSDesc, mine->iStaFinId))
        return;
    classe->mostraRiga(classRow);
    classe->grGrid->InvalidateRow(classRow);
}

// The cell and the student's line of the summary show the record.
void TfrdunCarFin::mostraRiga(int row) {
    TRecFin* rec = m_foglio.Record(kColEsito, row);
    grGrid->SetObjects(kColEsito, row, rec);
    grGrid->SetCells(kColEsito, row, rec ? rec->sStaFinDettSDesc : QString());
    const TRecAna* a = StudenteRiga(row);
    // Without a summary, a record or a student only the cell is refreshed. The summary's entries
    // are 1-based and matched by iSitId. With no outcome chosen (iPosFinId 0) the state is shown
    // empty.
    if (!m_riepilogo || !rec || !a)
        return;
    for (int s = 1; s <= m_riepilogo->Count(); ++s)
        if (m_riepilogo->Alunno(s) == a->iSitId) {
            m_riepilogo->SetEsito(s, rec->sStaFinDettSDesc,
                                  rec->iPosFinId == 0 ? QString() : QString::number(rec->iStaFinId));
            break;
        }
}

void TfrdunCarFin::tastoRilasciato(int key) {
    const int row = grGrid->Row();
    // Short-circuit order: Clear runs only for Backspace on a writable row, and a false from Clear
    // leaves the row undrawn and the page unmodified.
    if (key != Qt::Key_Backspace || !PuoModificare(kColEsito, row) || !m_foglio.Clear(kColEsito, row))
        return;
    mostraRiga(row);
    grGrid->SetModificato(true);
}

board::ValoreSelettore TfrdunCarFin::SelezioneCorrente() const {
    const TRecFin* rec = m_foglio.Record(kColEsito, grGrid->Row());
    board::ValoreSelettore v;
    v.tipo = board::selEsito;
    v.id = rec ? rec->iPosFinId : 0;
    return v;
}

bool TfrdunCarFin::assegna(int row, const board::SceltaSelettore& scelta) {
    if (!PuoModificare(kColEsito, row))
        return false;
    std::optional<int> state;
    // extra carries the state as text: " 3 " gives 3, while "x" or a blank leaves state empty.
    if (!scelta.extra.trimmed().isEmpty()) {
        bool ok = false;
        const int n = scelta.extra.trimmed().toInt(&ok);
        if (ok)
            state = n;
    }
    if (!m_foglio.Set(kColEsito, row, scelta.id, scelta.breve, state))
        return false;
    mostraRiga(row);
    grGrid->SetModificato(true);
    return true;
}

bool TfrdunCarFin::AssegnaScelta(const board::SceltaSelettore& scelta) {
    if (scelta.tipo != board::selEsito)
        return false;
    if (!scelta.tuttaLaColonna)
        return assegna(grGrid->Row(), scelta);
    // assegna is called before || so that no row is skipped once any is true; the result is true
    // when at least one row took the outcome.
    bool any = false;
    for (int r = grGrid->nRowIntest(); r < grGrid->RowCount(); ++r)
        any = assegna(r, scelta) || any;
    return any;
}

bool TfrdunCarFin::AssegnaEsito(int iSitId, const board::SceltaSelettore& scelta) {
    // A student not on the page (row -1) is refused without touching the grid.
    const int row = RigaAlunno(iSitId);
    return row >= 0 && assegna(row, scelta);
}

void TfrdunCarFin::SalvaFile() {
    const KrWaitCursor wait;
    m_foglio.Save();
    grGrid->SetModificato(false);
}
