#include "gev/board/frdunCarNot.h"

#include "framework/forms/KrMessages.h"
#include "framework/forms/KrToolBar.h"
#include "framework/forms/KrWaitCursor.h"
#include "gev/board/dmdunActivations.h"
#include "gev/board/dmdunParVis.h"

#include <QAction>
#include <QMenu>

TfrdunCarNot::TfrdunCarNot(TdmdunDataSets& dataSets, TdmdunActivations& activations, QWidget* parent)
    : TfrdunCarBs(dataSets, activations, parent), m_menu(new QMenu(this)) {
    aDataNota = makeAction("aDataNota", QStringLiteral("Data nota"), QStringLiteral("Modifica data nota"),
                           QStyle::SP_FileDialogDetailedView);
    aDocNome = makeAction("aDocNome", QStringLiteral("Docente nota"), QStringLiteral("Docente che attribuisce la nota"),
                          QStyle::SP_DirHomeIcon);
    aNota = makeAction("aNota", QStringLiteral("Nota"), QStringLiteral("Nota dell'alunno"),
                       QStyle::SP_FileDialogContentsView);
    aCarica = makeAction("aCarica", QStringLiteral("Carica"), QStringLiteral("Dato mostrato nelle celle"),
                         QStyle::SP_FileDialogListView);
    aDel = makeAction("aDel", QStringLiteral("Cancella nota"), QStringLiteral("Cancella nota"),
                      QStyle::SP_DialogDiscardButton);
    const std::pair<QAction*, board::NoteSheet::Campo> fields[] = {
        {aDataNota, board::NoteSheet::Data}, {aDocNome, board::NoteSheet::Docente}, {aNota, board::NoteSheet::Testo}};
    for (const auto& [action, campo] : fields) {
        m_menu->addAction(action);
        connect(action, &QAction::triggered, this, [this, campo] {
            MostraCampo(campo);
            FocusGrid();
        });
    }
    aCarica->setMenu(m_menu);
    connect(aCarica, &QAction::triggered, this, [this] { m_menu->popup(QCursor::pos()); });
    xoaCustom->addSeparator();
    xoaCustom->addAction(aCarica);
    xoaCustom->addAction(aDel);
    connect(aDel, &QAction::triggered, this, [this] {
        CancellaNota();
        FocusGrid();
    });
    grGrid->OnKeyUp = [this](int key, Qt::KeyboardModifiers) { tastoRilasciato(key); };
    grGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_menu->popup(grGrid->viewport()->mapToGlobal(pos)); });
}

TfrdunCarNot::~TfrdunCarNot() { LasciaGriglia(); }

void TfrdunCarNot::Inizializza(TdunTipoDati tipoDati) {
    TfrdunCarBs::Inizializza(tipoDati);
    m_domanda = QStringLiteral("Confermi il salvataggio delle note?");
    grGrid->SetEditing(false);
    aCarica->setVisible(TipoCar() == tcClasse);
    m_campo = board::NoteSheet::Testo;
    SetHint(QString());
    ApplicaParametri();
    Ricarica();
    AggiornaMedia(grGrid->nRowIntest());
}

// Rows are the students, columns the subjects of the class session.
void TfrdunCarNot::Carica() {
    const KrWaitCursor wait;
    grGrid->SetModificato(false);
    std::vector<board::SheetCell> cells = RigheAlunni(m_ds.ClassSubjects.count() - 1);
    for (int c = 1; c < m_ds.ClassSubjects.count(); ++c) {
        const TRecMat* m = Conserva(m_ds.ClassSubjects.sharedRecord(c));
        grGrid->SetObjects(c, 0, m);
        grGrid->SetCells(c, 0, m_ds.ClassSubjects.text(c));
    }
    for (board::SheetCell& cell : cells)
        cell.subject = grGrid->ObjectAs<const TRecMat>(cell.col, 0);
    m_foglio.SetPlace(Luogo());
    m_foglio.Load(std::move(cells), [this](const TRecAna& a) { return MaterieAlunno(a, false); });
    for (int r = grGrid->nRowIntest(); r < grGrid->RowCount(); ++r)
        for (int c = grGrid->nColIntest(); c < grGrid->ColCount(); ++c)
            mostraCella(c, r);
    if (grGrid->nRowIntest() < grGrid->RowCount())
        grGrid->SetFixedRows(grGrid->nRowIntest());
    grGrid->SetFixedCols(grGrid->nColIntest() < grGrid->ColCount() ? grGrid->nColIntest() : 0);
    grGrid->SetModificato(false);
    grGrid->ShowCurrentHelp();
    grGrid->viewport()->update();
}

void TfrdunCarNot::mostraCella(int col, int row) {
    TRecNot* note = m_foglio.Record(col, row);
    grGrid->SetObjects(col, row, note);
    grGrid->SetCells(col, row, note ? board::NoteSheet::Text(*note, m_campo) : QString());
}

void TfrdunCarNot::MostraCampo(board::NoteSheet::Campo campo) {
    const QAction* actions[] = {aDataNota, aDocNome, aNota};
    m_campo = campo;
    SetHint(actions[campo]->text());
    for (int r = grGrid->nRowIntest(); r < grGrid->RowCount(); ++r)
        for (int c = grGrid->nColIntest(); c < grGrid->ColCount(); ++c)
            mostraCella(c, r);
    // The columns take their width from the settings again (the texts changed).
    m_ds.dmdunParVis->ImpostaSezione(TipoDati(), TipoCar());
    grGrid->SetnColDim(m_ds.dmdunParVis->xpiCol->AsInteger());
    if (m_act.ValuePickerOpen)
        aFormSel->trigger();
}

void TfrdunCarNot::SelezioneCella(int, int row, bool& canSelect) {
    canSelect = true;
    AggiornaMedia(row);
}

int TfrdunCarNot::ContaRiga(int row) { return m_foglio.Count(row); }

void TfrdunCarNot::cambiato(int row) {
    grGrid->SetModificato(true);
    grGrid->InvalidateRow(row);
    AggiornaMedia(row);
}

void TfrdunCarNot::tastoRilasciato(int key) {
    const int col = grGrid->Col();
    const int row = grGrid->Row();
    TRecNot* note = m_foglio.Record(col, row);
    if (key != Qt::Key_Backspace || !note || !PuoModificare(col, row))
        return;
    board::NoteSheet::ClearField(*note, m_campo);
    mostraCella(col, row);
    cambiato(row);
}

void TfrdunCarNot::CancellaNota() {
    const int col = grGrid->Col();
    const int row = grGrid->Row();
    TRecNot* note = m_foglio.Record(col, row);
    if (!note || !PuoModificare(col, row) ||
        KrMsgDlg(QStringLiteral("Confermi la cancellazione della nota?"), kmConferma, mbYes | mbNo) != mrYes)
        return;
    for (board::NoteSheet::Campo f : {board::NoteSheet::Data, board::NoteSheet::Docente, board::NoteSheet::Testo})
        board::NoteSheet::ClearField(*note, f);
    mostraCella(col, row);
    cambiato(row);
}

board::ValoreSelettore TfrdunCarNot::SelezioneCorrente() const {
    const TRecNot* note = m_foglio.Record(grGrid->Col(), grGrid->Row());
    board::ValoreSelettore v;
    switch (m_campo) {
    case board::NoteSheet::Data: v.tipo = board::selDataNota; break;
    case board::NoteSheet::Docente: v.tipo = board::selDocenteNota; break;
    case board::NoteSheet::Testo: v.tipo = board::selTestoNota; break;
    }
    if (note) {
        v.data = note->dNotData;
        v.id = note->iAnaId;
        v.testo = note->bNotNota;
    }
    return v;
}

bool TfrdunCarNot::AssegnaScelta(const board::SceltaSelettore& scelta) {
    const int col = grGrid->Col();
    const int row = grGrid->Row();
    TRecNot* note = m_foglio.Record(col, row);
    if (!note || !PuoModificare(col, row))
        return false;
    switch (scelta.tipo) {
    case board::selDataNota: note->dNotData = scelta.data; break;
    case board::selDocenteNota:
    case board::selDocenteNotaIst:
        note->iAnaId = scelta.id;
        note->sDocNome = scelta.testo;
        break;
    case board::selTestoNota: note->bNotNota = scelta.testo; break;
    default: return false;
    }
    mostraCella(col, row);
    cambiato(row);
    return true;
}

void TfrdunCarNot::SalvaFile() {
    const KrWaitCursor wait;
    m_foglio.Save(DateAnno());
    grGrid->SetModificato(false);
}
