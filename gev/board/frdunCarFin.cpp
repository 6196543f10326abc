#include "gev/board/frdunCarFin.h"

#include "framework/forms/KrWaitCursor.h"
#include "gev/board/studentsummary.h"

namespace {
constexpr int kColEsito = 1;
}

TfrdunCarFin::TfrdunCarFin(TdmdunDataSets& dataSets, TdmdunActivations& activations, QWidget* parent)
    : TfrdunCarBs(dataSets, activations, parent) {
    grGrid->OnKeyUp = [this](int key, Qt::KeyboardModifiers) { tastoRilasciato(key); };
}

TfrdunCarFin::~TfrdunCarFin() { LasciaGriglia(); }

void TfrdunCarFin::Inizializza(TdunTipoDati tipoDati) {
    TfrdunCarBs::Inizializza(tipoDati);
    m_domanda = QStringLiteral("Confermi il salvataggio dell'esito?");
    grGrid->SetEditing(false);
    paMedia->hide();
    ApplicaParametri();
    Ricarica();
}

void TfrdunCarFin::Carica() {
    const KrWaitCursor wait;
    grGrid->SetModificato(false);
    std::vector<board::SheetCell> cells = RigheAlunni(1);
    grGrid->SetCells(kColEsito, 0, QStringLiteral("Esito finale"));
    m_foglio.SetPlace(Luogo());
    m_foglio.Load(std::move(cells));
    for (int r = grGrid->nRowIntest(); r < grGrid->RowCount(); ++r)
        mostraRiga(r);
    grGrid->SetColWidths(kColEsito, 200);
    if (grGrid->nRowIntest() < grGrid->RowCount())
        grGrid->SetFixedRows(grGrid->nRowIntest());
    grGrid->SetModificato(false);
    grGrid->viewport()->update();
}

// The cell and the student's line of the summary show the record.
void TfrdunCarFin::mostraRiga(int row) {
    TRecFin* rec = m_foglio.Record(kColEsito, row);
    grGrid->SetObjects(kColEsito, row, rec);
    grGrid->SetCells(kColEsito, row, rec ? rec->sStaFinDettSDesc : QString());
    const TRecAna* a = StudenteRiga(row);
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
    bool any = false;
    for (int r = grGrid->nRowIntest(); r < grGrid->RowCount(); ++r)
        any = assegna(r, scelta) || any;
    return any;
}

bool TfrdunCarFin::AssegnaEsito(int iSitId, const board::SceltaSelettore& scelta) {
    const int row = RigaAlunno(iSitId);
    return row >= 0 && assegna(row, scelta);
}

void TfrdunCarFin::SalvaFile() {
    const KrWaitCursor wait;
    m_foglio.Save();
    grGrid->SetModificato(false);
}
