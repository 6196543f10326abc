/*
 * Shows a modal dialog listing the students of the current class session so the user can pick one.
 * The constructor reads the first session in ClsSes.xml of the work folder, loads ClsAlu.xml and
 * removes rows of other classes, then binds the rows to a read-only grid; a failure is reported
 * and leaves OK disabled. OK is enabled only while a row is selected, and conferma loads the
 * session into the data sets and selects the student before accepting. Esegui runs the dialog, or
 * passes it to a responder set through SetResponder instead of showing it.
 */
#include "gev/board/fmDunSelCarClsAlu.h"

#include "framework/dataforms/KrDBGrid.h"
#include "framework/dataforms/KrDataSource.h"
#include "framework/forms/KrExceptions.h"
#include "framework/forms/KrMessages.h"
#include "gev/board/fmdunCarCls.h"
#include "gev/classdata/dmdunDataSets.h"
#include "gev/classdata/workfolder.h"

#include <QFileInfo>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A single responder for the whole process, created on first use; while it is set, Esegui calls it
// instead of exec.
TfmDunSelCarClsAlu::Responder& responder() {
    static TfmDunSelCarClsAlu::Responder r;
    return r;
}
} // namespace

TfrdunSelRO::TfrdunSelRO(QWidget* parent) : TfrKrDBROGrid(parent) {}

TfmDunSelCarClsAlu::TfmDunSelCarClsAlu(TdmdunDataSets& dataSets, QWidget* parent)
    : TfmKrOkCancDlg(parent), frdunSelClsAlu(new TfrdunSelRO(paMain)), m_ds(dataSets) {
    setObjectName(QStringLiteral("fmDunSelCarClsAlu"));
    setWindowTitle(QStringLiteral("Seleziona alunno"));
    // The dialog is not freed on close, so the caller can still read AlunnoSelezionato after
    // Esegui returns.
    SetFreeOnClose(false);
    frdunSelClsAlu->setObjectName(QStringLiteral("frdunSelClsAlu"));
    auto* layout = new QVBoxLayout(paMain);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frdunSelClsAlu);
    TKrDBGrid* grid = frdunSelClsAlu->grFrame;
    grid->AddColumn(QStringLiteral("sAnaCognome"), QStringLiteral("Cognome"), 200);
    grid->AddColumn(QStringLiteral("sAnaNome"), QStringLiteral("Nome"), 200);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    resize(460, 420);

    const QString folder = m_ds.WorkFolder();
    const QString sessions = classdata::workFilePath(folder, QStringLiteral("ClsSes.xml"));
    // OK is disabled before any check, so each early return leaves a dialog that can only be
    // cancelled.
    bbOk->setEnabled(false);
    if (!QFileInfo::exists(sessions)) {
        KrMsgDlg(QStringLiteral("File non trovato: %1\r\rControllare che il percorso di lavoro sia corretto o eseguire "
                                "l'import dei dati. \r\r")
                     .arg(QStringLiteral("ClsSes.xml")),
                 kmErrore, mbOK);
        return;
    }
    try {
        dpk::Table session;
        session.open(sessions);
        session.first();
        // An empty session file is an error; only the first session is used.
        if (session.eof())
            throw EKrError(QStringLiteral("Il file %1 non contiene sessioni.").arg(sessions));
        // Kept for conferma, which loads this session.
        m_iClsSesId = int(session.field(u"iClsSesId").asInt());
        const qint64 iClsId = session.field(u"iClsId").asInt();
        // The session's class only: rows of other classes are dropped from the list.
        m_alunni.open(classdata::workFilePath(folder, QStringLiteral("ClsAlu.xml")));
        // next is called only for kept rows, so the loop relies on remove leaving the cursor on
        // the following record.
        for (m_alunni.first(); !m_alunni.eof();) {
            if (m_alunni.field(u"iClsId").asInt() != iClsId)
                m_alunni.remove();
            else
                m_alunni.next();
        }
        // Set only after a full load; until then AlunnoSelezionato returns 0 and SelezionaAlunno
        // returns false.
        m_sessione = true;
    } catch (const std::exception& e) {
        KrShowException(e);
        return;
    }
    frdunSelClsAlu->xdsMain->SetDataSet(&m_alunni);
    connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { aggiornaOk(); });
    // Enter and a double click choose the row: nothing is edited here.
    disconnect(grid, &TKrDBGrid::EnterPressed, frdunSelClsAlu, nullptr);
    // Clicks OK only while it is enabled, so Enter or a double click with no selection does
    // nothing.
    auto choose = [this] {
        if (bbOk->isEnabled())
            bbOk->click();
    };
    connect(grid, &TKrDBGrid::EnterPressed, this, choose);
    connect(grid, &QAbstractItemView::doubleClicked, this, choose);
    // The first student is chosen until the user picks another.
    if (m_alunni.recordCount() > 0)
        grid->selectRow(0);
    grid->setFocus();
    // Earlier connections from OK to this dialog are removed, so conferma alone decides whether
    // the dialog is accepted.
    disconnect(bbOk, nullptr, this, nullptr);
    connect(bbOk, &QPushButton::clicked, this, [this] { conferma(); });
    aggiornaOk();
}

// Looks the field up by name on each call and converts the row's value to an integer.
int TfmDunSelCarClsAlu::intero(int row, QStringView field) const {
    return m_alunni.variantAt(row, m_alunni.fieldIndex(field)).toInt();
}

// Linear scan: the first row holding the id wins, and -1 when no row does.
int TfmDunSelCarClsAlu::rigaDi(int iSitId) const {
    for (int r = 0; r < m_alunni.recordCount(); ++r)
        if (intero(r, u"iSitId") == iSitId)
            return r;
    return -1;
}

// 0 means no choice: either no session was loaded or no row is selected.
int TfmDunSelCarClsAlu::AlunnoSelezionato() const {
    const QModelIndexList rows = frdunSelClsAlu->grFrame->selectionModel()->selectedRows();
    if (!m_sessione || rows.isEmpty())
        return 0;
    return intero(rows.first().row(), u"iSitId");
}

// When the id is not listed, the selection is left unchanged and false is returned.
bool TfmDunSelCarClsAlu::SelezionaAlunno(int iSitId) {
    if (!m_sessione)
        return false;
    const int r = rigaDi(iSitId);
    if (r >= 0)
        frdunSelClsAlu->grFrame->selectRow(r);
    return r >= 0;
}

void TfmDunSelCarClsAlu::aggiornaOk() { bbOk->setEnabled(AlunnoSelezionato() != 0); }

// The session is loaded first and the ids are set afterwards; DebAnsId takes AnsId as that load
// left it. On an exception the dialog stays open.
void TfmDunSelCarClsAlu::conferma() {
    const int iSitId = AlunnoSelezionato();
    if (iSitId == 0)
        return;
    const int row = rigaDi(iSitId);
    const int iAnaId = intero(row, u"iAnaId");
    const int iPstId = intero(row, u"iPstId");
    try {
        dunLoadClassSession(m_ds, m_iClsSesId);
        m_ds.DebAnsId = m_ds.AnsId;
        m_ds.AnaId = iAnaId;
        m_ds.PstId = iPstId;
        m_ds.SelectStudent(iSitId);
    } catch (const std::exception& e) {
        KrShowException(e);
        return;
    }
    accept();
}

// The result starts as Rejected, so a responder that neither accepts nor rejects counts as
// cancelled.
bool TfmDunSelCarClsAlu::Esegui() {
    if (responder()) {
        setResult(QDialog::Rejected);
        responder()(*this);
        return result() == QDialog::Accepted;
    }
    return exec() == QDialog::Accepted;
}

// Swaps in the new responder and returns the previous one so the caller can restore it; an empty
// responder brings back exec.
TfmDunSelCarClsAlu::Responder TfmDunSelCarClsAlu::SetResponder(Responder r) {
    std::swap(r, responder());
    return r;
}
