/*
 * The survey frame keeps three tables: the survey shown in the main grid, every finding, and the
 * findings now shown below it, copied from the second. Open reads the phases and the session,
 * hides the columns the session does not use and loads the stored survey. Rebuild builds a new
 * survey for the chosen phase, stores it and only then replaces both tables. Each change of table
 * or current record runs showFindings again. m_building, read by updateActions and by the window's
 * close check, keeps a second build or a change of phase from starting during one.
 */
#include "gev/survey/frgevRicognizione.h"

#include "framework/dataforms/KrDBActions.h"
#include "framework/dataforms/KrDBGrid.h"
#include "framework/dataforms/KrDataSource.h"
#include "framework/dataforms/KrTableModel.h"
#include "framework/forms/KrExceptions.h"
#include "framework/forms/KrImageLibrary.h"
#include "framework/forms/KrMessages.h"
#include "framework/forms/KrPageControl.h"
#include "framework/forms/KrToolBar.h"
#include "framework/forms/KrWaitCursor.h"
#include "framework/forms/fmKrWait.h"

#include "platform/widgets/imagelist.h"

#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// The field is looked up by name on each call, then the value at `row` is read as an int.
int intAt(const dpk::Table& t, int row, const char16_t* field) {
    return t.variantAt(row, t.requireField(QStringView(field))).toInt();
}

} // namespace

TfrgevRicognizione::TfrgevRicognizione(QWidget* parent)
    : TfrKrDBROGrid(parent), xacRicognizione(new QAction(QStringLiteral("Ricognizione"), this)),
      laFase(new QLabel(QStringLiteral("Fase di recupero"), this)), cboFase(new QComboBox(this)),
      paAltri(new QWidget(tsGrid)), chkTutti(new QCheckBox(QStringLiteral("Tutti gli alunni"), paAltri)),
      grAltri(new TKrDBGrid(paAltri)), m_survey(survey::EmptySurvey()), m_findings(survey::EmptyFindings()),
      m_shown(survey::EmptyFindings()), m_dsAltri(new TKrDataSource(this)) {
    setObjectName(QStringLiteral("frgevRicognizione"));
    xacRicognizione->setObjectName(QStringLiteral("xacRicognizione"));
    laFase->setObjectName(QStringLiteral("laFase"));
    cboFase->setObjectName(QStringLiteral("cboFase"));
    paAltri->setObjectName(QStringLiteral("paAltri"));
    chkTutti->setObjectName(QStringLiteral("chkTutti"));
    grAltri->setObjectName(QStringLiteral("grAltri"));

    // Only the grid page, without page captions; no refresh: the survey changes only when rebuilt.
    pcMain->tabBar()->hide();
    // The refresh action is locked as well as hidden, so it cannot be triggered at all.
    pcMain->setCurrentWidget(tsGrid);
    xacRefresh->SetLocked(true);
    xacRefresh->setVisible(false);

    KrAddImage(*ilFrame, KrLibraryBitmap(QStringLiteral("PREPARAZIONE DATI")));
    // The image just added is the last in the list, so count() - 1 is its index.
    xacRicognizione->setIcon(ilFrame->icon(ilFrame->count() - 1));
    xacRicognizione->setToolTip(QStringLiteral("Ricognizione"));
    AddAction(xacRicognizione);
    xoaCustom->addAction(xacRicognizione);
    if (auto* button = qobject_cast<QToolButton*>(xoaCustom->widgetForAction(xacRicognizione)))
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    xoaCustom->addSeparator();
    xoaCustom->addWidget(laFase);
    cboFase->setMinimumContentsLength(24);
    xoaCustom->addWidget(cboFase);
    RebuildRecordMenu();

    struct Col {
        const char* field;
        const char* title;
        int width;
    };
    // The array is sized by ColCount and follows the Column enum, so cols[ColMedia] is the average
    // column. "Voti p", "Voti" and "Esito" are bound to no field and show only the colour
    // CellBackground gives them.
    const Col cols[ColCount] = {{"iSitPosReg", "Nr.", 22},      {"sAnaCognomeNome", "Cognome nome", 211},
                                {"sDiagnosi", "Diagnosi", 49},  {"", "Voti p", 39},
                                {"iNrInsuf", "Ins.", 22},       {"", "Voti", 39},
                                {"iNrDeb", "N.Rec", 43},        {"", "Esito", 39},
                                {"iCreCredito", "Credito", 39}, {"iNrTotAss", "Assenze", 45},
                                {"sVotoCond", "Condotta", 49},  {"fMediaVoti", "Media", 41}};
    for (const Col& c : cols)
        grFrame->AddColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
    grFrame->SetFixedCols(2);
    // An invalid QVariant leaves the cell to the grid's own data. Only the average column's text
    // is replaced, taken from survey::CellText.
    grFrame->Model()->CellRole = [this](int row, int column, int role) -> QVariant {
        if (role == Qt::BackgroundRole)
            return CellBackground(row, column);
        if (role == Qt::DisplayRole && column == ColMedia)
            return survey::CellText(m_survey, row, QStringLiteral("fMediaVoti"));
        return {};
    };
    xdsMain->SetReadOnly(true);
    xdsMain->SetDataSet(&m_survey);

    // The further findings, below the grid.
    grAltri->AddColumn(QStringLiteral("iSitPosReg"), QStringLiteral("Nr."), 30);
    grAltri->AddColumn(QStringLiteral("sMateria"), QStringLiteral("Materia"), 200);
    grAltri->AddColumn(QStringLiteral("iGravita"), QStringLiteral("Gravità"), 60);
    grAltri->AddColumn(QStringLiteral("sDescrizione"), QStringLiteral("Segnalazione"), 500);
    grAltri->horizontalHeader()->setStretchLastSection(true);
    grAltri->verticalHeader()->hide();
    // Column 2 is the gravity: its number is shown as a word, and red when it is survey::Error.
    grAltri->Model()->CellRole = [this](int row, int column, int role) -> QVariant {
        if (role == Qt::DisplayRole && column == 2)
            return survey::GravityWord(intAt(m_shown, row, u"iGravita"));
        if (role == Qt::ForegroundRole && column == 2 && intAt(m_shown, row, u"iGravita") == survey::Error)
            return QBrush(Qt::red);
        return {};
    };
    m_dsAltri->SetReadOnly(true);
    m_dsAltri->SetDataSet(&m_shown);
    grAltri->SetDataSource(m_dsAltri);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("Altre segnalazioni"), paAltri));
    head->addStretch(1);
    head->addWidget(chkTutti);
    auto* panel = new QVBoxLayout(paAltri);
    panel->setContentsMargins(0, 4, 0, 0);
    panel->addLayout(head);
    panel->addWidget(grAltri, 1);

    // The grid and the panel share the page.
    auto* page = qobject_cast<QVBoxLayout*>(tsGrid->layout());
    auto* split = new QSplitter(Qt::Vertical, tsGrid);
    split->setObjectName(QStringLiteral("spRicognizione"));
    // The grid has to leave the page layout before the splitter takes it. The grid then gets three
    // parts of the height and the findings one.
    page->removeWidget(grFrame);
    split->addWidget(grFrame);
    split->addWidget(paAltri);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    split->setChildrenCollapsible(false);
    page->addWidget(split);

    connect(xacRicognizione, &QAction::triggered, this, [this] { Rebuild(); });
    connect(cboFase, &QComboBox::currentIndexChanged, this, [this] { updateActions(); });
    // With "Tutti gli alunni" checked the list does not depend on the current record, so it is
    // only rebuilt when the checkbox is toggled.
    connect(xdsMain, &TKrDataSource::RecordChanged, this, [this] {
        if (!chkTutti->isChecked())
            showFindings();
    });
    connect(chkTutti, &QCheckBox::toggled, this, [this] { showFindings(); });
    // m_folder is still empty here, so the action starts disabled until Open.
    updateActions();
}

void TfrgevRicognizione::Open(const QString& folder) {
    m_folder = folder;
    m_phases = survey::ReadPhases(folder);
    m_session = survey::ReadSession(folder);
    cboFase->clear();
    for (const survey::Phase& p : m_phases)
        cboFase->addItem(p.sFreSDesc, p.iAnsFreDwgId);
    // The phases are loaded into the list before one is preselected from the session's phase.
    cboFase->setCurrentIndex(survey::PreselectedPhase(m_phases, m_session.iAnsFreDwgId));

    // Each column is shown only when its session flag is exactly 1: iClsSesVtp 0 or 2 hides both
    // "Voti p" and "Ins.".
    grFrame->setColumnHidden(ColVotiP, m_session.iClsSesVtp != 1);
    grFrame->setColumnHidden(ColIns, m_session.iClsSesVtp != 1);
    for (int c : {ColVoti, ColCondotta, ColMedia})
        grFrame->setColumnHidden(c, m_session.iClsSesVot != 1);
    grFrame->setColumnHidden(ColNRec, m_session.iClsSesDeb != 1);
    grFrame->setColumnHidden(ColEsito, m_session.iClsSesEsi != 1);
    grFrame->setColumnHidden(ColCredito, m_session.iClsSesCre != 1);
    grFrame->setColumnHidden(ColAssenze, m_session.iClsSesAss != 1);

    survey::Result stored = survey::LoadStored(folder);
    m_survey = std::move(stored.survey);
    m_findings = std::move(stored.findings);
    // The tables were replaced by move, so the grid is told to read them again.
    xdsMain->NotifyDataChanged();
    showFindings();
    updateActions();
}

// Index -1 (empty list or nothing chosen) gives no phase; otherwise the item's data, the phase id.
std::optional<int> TfrgevRicognizione::SelectedPhase() const {
    if (cboFase->currentIndex() < 0)
        return std::nullopt;
    return cboFase->currentData().toInt();
}

void TfrgevRicognizione::updateActions() {
    // With phases to choose from, the survey waits until one is chosen.
    const bool phaseReady = cboFase->count() == 0 || cboFase->currentIndex() >= 0;
    xacRicognizione->setEnabled(!m_building && !m_folder.isEmpty() && phaseReady);
    cboFase->setEnabled(!m_building);
}

bool TfrgevRicognizione::Rebuild() {
    // The enabled state already carries the folder and phase checks, so a disabled action rebuilds
    // nothing.
    if (m_building || !xacRicognizione->isEnabled())
        return false;
    // Set before anything else, so the window refuses to close and the action and the list are
    // disabled for the whole build.
    m_building = true;
    updateActions();
    const KrWaitCursor cursor;
    auto wait = std::make_unique<TfmKrWait>(window());
    wait->SetFreeOnClose(false);
    wait->SetStatus(QStringLiteral("Ricognizione in corso"));
    wait->show();
    grFrame->setUpdatesEnabled(false);
    QString failure;
    try {
        // The progress callback learns the total only with the first step, so the range is set
        // then.
        survey::Result result = survey::Build(m_folder, SelectedPhase(), [&wait](int done, int total) {
            if (done == 1)
                wait->SetRange(0, total);
            wait->Step();
        });
        // The survey is stored before the tables are replaced. When Build or Store throws,
        // m_survey and m_findings keep the previous survey.
        survey::Store(m_folder, result);
        m_survey = std::move(result.survey);
        m_findings = std::move(result.findings);
    } catch (const std::exception& e) {
        failure = KrExceptionMessage(e);
    }
    // The wait window is owned by the unique_ptr, not freed on close, and goes away before any
    // message.
    wait.reset();
    grFrame->setUpdatesEnabled(true);
    xdsMain->NotifyDataChanged();
    showFindings();
    m_building = false;
    updateActions();
    // The error shows only after the grid, the findings and the actions are back to normal.
    if (!failure.isEmpty()) {
        KrMsgDlg(QStringLiteral("La ricognizione non è stata completata: resta quella precedente.\r\r%1").arg(failure),
                 kmErrore);
        return false;
    }
    return true;
}

void TfrgevRicognizione::showFindings() {
    // The rows are copied with the same field index on both sides, so m_shown must have
    // m_findings' fields in the same order.
    m_shown.emptyTable();
    const int row = xdsMain->CurrentRow();
    const bool all = chkTutti->isChecked();
    const int fSit = m_findings.requireField(u"iSitId");
    const QVariant student = row >= 0 ? m_survey.variantAt(row, m_survey.requireField(u"iSitId")) : QVariant();
    // With no current record and "Tutti gli alunni" unchecked the list stays empty.
    if (all || row >= 0) {
        for (int r = 0; r < m_findings.recordCount(); ++r) {
            // The student is matched on iSitId, compared as QVariant with the survey row's value.
            if (!all && m_findings.variantAt(r, fSit) != student)
                continue;
            m_shown.append();
            for (int f = 0; f < m_shown.fieldCount(); ++f)
                m_shown.field(f).setValue(m_findings.valueAt(r, f));
            m_shown.post();
        }
    }
    m_shown.mergeChangeLog();
    m_dsAltri->NotifyDataChanged();
}

QVariant TfrgevRicognizione::CellBackground(int row, int column) const {
    switch (column) {
    case ColVotiP: return intAt(m_survey, row, u"iVtpStatus") == 1 ? QVariant(QBrush(Qt::red)) : QVariant();
    case ColVoti: {
        const int status = intAt(m_survey, row, u"iVotStatus");
        // "Voti" always gets a colour: status 1 red, 2 yellow, any other white.
        return QBrush(status == 1 ? Qt::red : status == 2 ? Qt::yellow : Qt::white);
    }
    case ColEsito: {
        const int status = intAt(m_survey, row, u"iEsiStatus");
        // "Esito": 1 red, 2 black, 3 yellow. Any other status, such as 0, leaves the grid's
        // background.
        if (status == 1)
            return QBrush(Qt::red);
        if (status == 2)
            return QBrush(Qt::black);
        if (status == 3)
            return QBrush(Qt::yellow);
        return {};
    }
    case ColCredito: return intAt(m_survey, row, u"iCreStatus") == 1 ? QVariant(QBrush(Qt::yellow)) : QVariant();
    default: return {};
    }
}
