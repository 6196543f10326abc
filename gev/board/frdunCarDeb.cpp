#include "gev/board/frdunCarDeb.h"

#include "framework/forms/KrMessages.h"
#include "framework/forms/KrToolBar.h"
#include "framework/forms/KrWaitCursor.h"
#include "framework/params/KrINIFile.h"
#include "gev/board/dmdunActivations.h"
#include "gev/board/dmdunParVis.h"
#include "gev/classdata/workfolder.h"

#include <QAction>
#include <QDate>
#include <QMenu>
#include <QRegularExpression>

TfrdunCarDeb::TfrdunCarDeb(TdmdunDataSets& dataSets, TdmdunActivations& activations, QWidget* parent)
    : TfrdunCarBs(dataSets, activations, parent), m_menu(new QMenu(this)) {
    using C = board::DebtSheet;
    const struct {
        QAction*& action;
        const char* name;
        const char* caption;
        const char* menu;
        C::Campo campo;
    } fields[] = {
        {aDebTipo, "aDebTipo", "Tipo debito", "Debito", C::Tipo},
        {aDataAttr, "aDataAttr", "Data attribuzione", "Data attribuzione", C::DataAttr},
        {aDocAttr, "aDocAttr", "Docente che attribuisce", "Docente che attribuisce", C::DocAttr},
        {aDataVer, "aDataVer", "Data verifica", "Data verifica", C::DataVer},
        {aDocVer, "aDocVer", "Docente che verifica", "Docente che verifica", C::DocVer},
        {aDebEsito, "aDebEsito", "Esito debito", "Esito debito", C::Esito},
        {aDebNota, "aDebNota", "Nota", "Nota", C::Nota},
    };
    for (const auto& f : fields) {
        f.action = makeAction(f.name, QString::fromUtf8(f.caption), QString::fromUtf8(f.caption),
                              QStyle::SP_FileDialogDetailedView);
        f.action->setText(QString::fromUtf8(f.menu));
        f.action->setData(QString::fromUtf8(f.caption));
        m_menu->addAction(f.action);
        const C::Campo campo = f.campo;
        connect(f.action, &QAction::triggered, this, [this, campo] {
            MostraCampo(campo);
            FocusGrid();
        });
    }
    aCarica = makeAction("aCarica", QStringLiteral("Carica"), QStringLiteral("Dato mostrato nelle celle"),
                         QStyle::SP_FileDialogListView);
    aCarica->setMenu(m_menu);
    connect(aCarica, &QAction::triggered, this, [this] { m_menu->popup(QCursor::pos()); });
    aDebDef = makeAction("aDebDef", QStringLiteral("Assegna debito"),
                         QStringLiteral("Assegna debito con dati di default"), QStyle::SP_FileDialogNewFolder);
    aDel = makeAction("aDel", QStringLiteral("Cancella"), QStringLiteral("Cancella debito"),
                      QStyle::SP_DialogDiscardButton);
    xoaCustom->addSeparator();
    for (QAction* a : {aCarica, aDebDef, aDel})
        xoaCustom->addAction(a);
    connect(aDebDef, &QAction::triggered, this, [this] {
        AssegnaDebito();
        FocusGrid();
    });
    connect(aDel, &QAction::triggered, this, [this] {
        CancellaDebito();
        FocusGrid();
    });
    grGrid->OnKeyUp = [this](int key, Qt::KeyboardModifiers) { tastoRilasciato(key); };
    grGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_menu->popup(grGrid->viewport()->mapToGlobal(pos)); });
}

TfrdunCarDeb::~TfrdunCarDeb() { LasciaGriglia(); }

void TfrdunCarDeb::Inizializza(TdunTipoDati tipoDati) {
    TfrdunCarBs::Inizializza(tipoDati);
    m_domanda = QStringLiteral("Confermi il salvataggio dei debiti?");
    // Values never come from the keyboard: a typed text would be shown and never saved.
    grGrid->SetEditing(false);
    aCarica->setVisible(TipoCar() == tcClasse);
    m_campo = board::DebtSheet::Tipo;
    SetHint(QStringLiteral("Debito"));
    ApplicaParametri();
    Ricarica();
    AggiornaMedia(grGrid->nRowIntest());
}

// Rows are the students, columns the class's subjects by subject id.
void TfrdunCarDeb::Carica() {
    const KrWaitCursor wait;
    grGrid->SetModificato(false);
    const THeadingList<TRecMat>& subjects = m_ds.ClassSubjectsBySubject;
    std::vector<board::SheetCell> cells = RigheAlunni(subjects.count() - 1);
    for (int c = 1; c < subjects.count(); ++c) {
        const TRecMat* m = Conserva(subjects.sharedRecord(c));
        grGrid->SetObjects(c, 0, m);
        grGrid->SetCells(c, 0, subjects.text(c));
    }
    for (board::SheetCell& cell : cells)
        cell.subject = grGrid->ObjectAs<const TRecMat>(cell.col, 0);
    m_foglio.SetPlace(Luogo());
    m_foglio.Load(
        std::move(cells), [this](const TRecAna& a) { return MaterieAlunno(a, true); }, m_ds.AnsId);
    mostraTutte();
    if (grGrid->nRowIntest() < grGrid->RowCount())
        grGrid->SetFixedRows(grGrid->nRowIntest());
    grGrid->SetFixedCols(grGrid->nColIntest() < grGrid->ColCount() ? grGrid->nColIntest() : 0);
    grGrid->SetModificato(false);
    grGrid->ShowCurrentHelp();
}

void TfrdunCarDeb::mostraCella(int col, int row) {
    TRecDeb* d = m_foglio.Record(col, row);
    grGrid->SetObjects(col, row, d);
    grGrid->SetCells(col, row, d ? board::DebtSheet::Text(*d, m_campo) : QString());
}

void TfrdunCarDeb::mostraTutte() {
    for (int r = grGrid->nRowIntest(); r < grGrid->RowCount(); ++r)
        for (int c = grGrid->nColIntest(); c < grGrid->ColCount(); ++c)
            mostraCella(c, r);
    grGrid->viewport()->update();
}

void TfrdunCarDeb::MostraCampo(board::DebtSheet::Campo campo) {
    m_campo = campo;
    const QAction* byField[] = {aDebNota, aDataAttr, aDataVer, aDebEsito, aDocAttr, aDebTipo, aDocVer};
    SetHint(byField[campo]->data().toString());
    mostraTutte();
    // The columns take their width from the settings again (the texts changed).
    m_ds.dmdunParVis->ImpostaSezione(TipoDati(), TipoCar());
    grGrid->SetnColDim(m_ds.dmdunParVis->xpiCol->AsInteger());
    if (m_act.ValuePickerOpen)
        aFormSel->trigger();
}

const TRecDeb* TfrdunCarDeb::Debito(int iSitId, int iMatId) const {
    const int row = RigaAlunno(iSitId);
    if (row < 0)
        return nullptr;
    for (int c = grGrid->nColIntest(); c < grGrid->ColCount(); ++c)
        if (const TRecMat* m = grGrid->ObjectIf<const TRecMat>(c, 0); m && m->id == iMatId)
            return m_foglio.Record(c, row);
    return nullptr;
}

void TfrdunCarDeb::SelezioneCella(int, int row, bool& canSelect) {
    canSelect = true;
    AggiornaMedia(row);
}

int TfrdunCarDeb::ContaRiga(int row) { return m_foglio.Count(row); }

void TfrdunCarDeb::cambiato(int col, int row) {
    mostraCella(col, row);
    grGrid->SetModificato(true);
    grGrid->InvalidateRow(row);
    grGrid->ShowCurrentHelp();
    AggiornaMedia(row);
}

void TfrdunCarDeb::tastoRilasciato(int key) {
    const int col = grGrid->Col();
    const int row = grGrid->Row();
    TRecDeb* d = m_foglio.Record(col, row);
    if (key != Qt::Key_Backspace || !d || !PuoModificare(col, row))
        return;
    board::DebtSheet::ClearField(*d, m_campo);
    cambiato(col, row);
}

void TfrdunCarDeb::AssegnaDebito() {
    const int col = grGrid->Col();
    const int row = grGrid->Row();
    if (!PuoModificare(col, row))
        return;
    TKrINIFile info;
    info.SetFileName(classdata::workFilePath(Cartella(), QStringLiteral("Info.ini")));
    const int type = board::DebtSheet::DefaultType(
        info.ReadString(QStringLiteral("DebDef"), QStringLiteral("iDtpDtdId"), QString()));
    if (m_foglio.AssignDefault(col, row, type, QDate::currentDate()))
        cambiato(col, row);
}

void TfrdunCarDeb::CancellaDebito() {
    const int col = grGrid->Col();
    const int row = grGrid->Row();
    TRecDeb* d = m_foglio.Record(col, row);
    if (!d || !PuoModificare(col, row) ||
        KrMsgDlg(QStringLiteral("Confermi la cancellazione del debito?"), kmConferma, mbYes | mbNo) != mrYes)
        return;
    board::DebtSheet::Reset(*d);
    cambiato(col, row);
}

// The picker's kind follows the field the cells show.
board::ValoreSelettore TfrdunCarDeb::SelezioneCorrente() const {
    const TRecDeb* d = m_foglio.Record(grGrid->Col(), grGrid->Row());
    board::ValoreSelettore v;
    switch (m_campo) {
    case board::DebtSheet::Nota:
        v.tipo = board::selNotaDebito;
        v.testo = d ? d->bDebNota.join(QStringLiteral("\r\n")) : QString();
        break;
    case board::DebtSheet::DataAttr:
        v.tipo = board::selDataDebitoAttr;
        v.data = d ? d->dDebAttr : 0;
        break;
    case board::DebtSheet::DataVer:
        v.tipo = board::selDataDebitoVer;
        v.data = d ? d->dDebVer : 0;
        break;
    case board::DebtSheet::Esito:
        v.tipo = board::selEsitoDebito;
        v.id = d ? d->iDesDedId : 0;
        break;
    case board::DebtSheet::DocAttr:
        v.tipo = board::selDocenteDebitoAttr;
        v.id = d ? d->iAnaId_Attr : 0;
        break;
    case board::DebtSheet::Tipo:
        v.tipo = board::selTipoDebito;
        v.id = d ? d->iDtpDtdId : 0;
        break;
    case board::DebtSheet::DocVer:
        v.tipo = board::selDocenteDebitoVer;
        v.id = d ? d->iAnaId_Ver : 0;
        break;
    }
    return v;
}

bool TfrdunCarDeb::AssegnaScelta(const board::SceltaSelettore& scelta) {
    const int col = grGrid->Col();
    const int row = grGrid->Row();
    TRecDeb* d = m_foglio.Record(col, row);
    if (!d || !PuoModificare(col, row))
        return false;
    switch (scelta.tipo) {
    case board::selDataDebitoAttr: d->dDebAttr = scelta.data; break;
    case board::selDataDebitoVer: d->dDebVer = scelta.data; break;
    case board::selTipoDebito:
        d->iDtpDtdId = scelta.id;
        d->sDtdLDesc = scelta.testo;
        break;
    case board::selEsitoDebito: m_foglio.SetOutcome(*d, scelta.id, scelta.testo); break;
    case board::selDocenteDebitoAttr:
    case board::selDocenteDebitoAttrIst:
        d->iAnaId_Attr = scelta.id;
        d->sDocAttr = scelta.testo;
        break;
    case board::selDocenteDebitoVer:
    case board::selDocenteDebitoVerIst:
        d->iAnaId_Ver = scelta.id;
        d->sDocVer = scelta.testo;
        break;
    case board::selNotaDebito:
        d->bDebNota = scelta.testo.isEmpty() ? QStringList()
                                             : scelta.testo.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
        break;
    default: return false;
    }
    cambiato(col, row);
    return true;
}

void TfrdunCarDeb::SalvaFile() {
    const KrWaitCursor wait;
    // The class board's own session year: its students' situations and its class.
    const int clsId = m_ds.ClsId;
    m_foglio.Save(DateAnno(), [clsId](const TRecAna& a) { return board::DebtSheet::Situation{a.iSitId, clsId}; });
    grGrid->SetModificato(false);
}
