#include "gev/board/frdunCarGdz.h"

#include "framework/forms/KrMessages.h"
#include "framework/forms/KrToolBar.h"
#include "framework/forms/KrWaitCursor.h"

#include <QAction>

namespace {
constexpr int kColGiudizio = 1;
}

TfrdunCarGdz::TfrdunCarGdz(TdmdunDataSets& dataSets, TdmdunActivations& activations, QWidget* parent)
    : TfrdunCarBs(dataSets, activations, parent) {
    tbCancella = makeAction("tbCancella", QStringLiteral("Cancella Giudizio"), QStringLiteral("Cancella Giudizio"),
                            QStyle::SP_DialogDiscardButton);
    xoaCustom->addSeparator();
    xoaCustom->addAction(tbCancella);
    connect(tbCancella, &QAction::triggered, this, [this] {
        CancellaGiudizio();
        FocusGrid();
    });
    grGrid->OnKeyUp = [this](int key, Qt::KeyboardModifiers) { tastoRilasciato(key); };
}

TfrdunCarGdz::~TfrdunCarGdz() { LasciaGriglia(); }

void TfrdunCarGdz::Inizializza(TdunTipoDati tipoDati) {
    TfrdunCarBs::Inizializza(tipoDati);
    m_domanda = QStringLiteral("Confermi il salvataggio dei giudizi?");
    grGrid->SetEditing(false);
    paMedia->hide();
    aFormSel->setVisible(TipoCar() == tcClasse);
    ApplicaParametri();
    Ricarica();
}

void TfrdunCarGdz::Carica() {
    const KrWaitCursor wait;
    grGrid->SetModificato(false);
    std::vector<board::SheetCell> cells = RigheAlunni(1);
    grGrid->SetCells(kColGiudizio, 0, QStringLiteral("Giudizio"));
    m_foglio.SetPlace(Luogo());
    m_foglio.Load(std::move(cells));
    for (int r = grGrid->nRowIntest(); r < grGrid->RowCount(); ++r)
        mostraRiga(r);
    grGrid->SetColWidths(kColGiudizio, 300);
    if (grGrid->nRowIntest() < grGrid->RowCount())
        grGrid->SetFixedRows(grGrid->nRowIntest());
    grGrid->SetModificato(false);
    grGrid->viewport()->update();
}

void TfrdunCarGdz::mostraRiga(int row) {
    TRecGdz* rec = m_foglio.Record(kColGiudizio, row);
    grGrid->SetObjects(kColGiudizio, row, rec);
    grGrid->SetCells(kColGiudizio, row, rec ? rec->bGdzGiudizio.trimmed() : QString());
    grGrid->InvalidateRow(row);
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
    const int row = grGrid->Row();
    TRecGdz* rec = m_foglio.Record(kColGiudizio, row);
    if (!rec || !PuoModificare(kColGiudizio, row) ||
        KrMsgDlg(QStringLiteral("Confermi la cancellazione del giudizio?"), kmConferma, mbYes | mbNo) != mrYes)
        return;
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
    m_foglio.Save(DateAnno());
    grGrid->SetModificato(false);
}
