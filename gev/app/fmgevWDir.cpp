/*
 * Implements the work-folder dialog: an edit with a browse button, two labels for the folder's
 * class and course, and two coloured panels with recovery-phase combos. Validate reads
 * "ClsSes.xml" and "FasiRec.xml" from the folder in the edit and fills the labels and combos; when
 * the folder holds no class, ShowInvalid blanks them and disables OK. It runs on the first show
 * unless already done, after browsing, when edited text is left, and again in accept when needed.
 * accept stores the folder through the command module and publishes the outcome phase and the
 * print phase. m_validated, m_valid and m_printPhase carry the last check's result between these
 * calls.
 */
#include "gev/app/fmgevWDir.h"

#include "gev/app/dmgevActivations.h"
#include "gev/app/gevUGlobals.h"
#include "gev/classdata/workfolder.h"

#include "framework/forms/KrChooser.h"
#include "framework/params/KrRootFolder.h"

#include "platform/datapacket/table.h"
#include "platform/files/paths.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QWidget* colouredPanel(QWidget* parent, const char* name, const QColor& colour) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromUtf8(name));
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, colour);
    // Dark backgrounds get white text and light ones black; the teal 0x008080 has lightness 64, so
    // its label is white.
    palette.setColor(QPalette::WindowText, colour.lightness() < 128 ? Qt::white : Qt::black);
    panel->setPalette(palette);
    return panel;
}

QLabel* label(const QString& text, const char* name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromUtf8(name));
    return l;
}

// The phases of `folder` + "FasiRec.xml" in file order (none when the file is missing).
QList<TgevPhase> readPhases(const QString& folder) {
    // A missing file gives an empty list; a file that cannot be loaded throws, and Validate then
    // treats the whole folder as invalid.
    QList<TgevPhase> phases;
    const QString path = classdata::workFilePath(folder, QStringLiteral("FasiRec.xml"));
    if (!QFileInfo(path).isFile())
        return phases;
    dpk::Table table;
    table.loadFromFile(path);
    for (table.first(); !table.eof(); table.next())
        phases.append({static_cast<int>(table.field(u"iAnsFreDwgId").asInt()), table.field(u"sFreSDesc").asString()});
    return phases;
}

} // namespace

TfmgevWDir::TfmgevWDir(QWidget* owner, TdmgevActivations* activations)
    : TfmKrOkCancDlg(owner), m_activations(activations), m_printPhase(kgevNoPrintPhase) {
    setObjectName(QStringLiteral("fmgevWDir"));
    setWindowTitle(QStringLiteral("Percorso di lavoro"));

    lbPercorso = label(QStringLiteral("Indicare il percorso di lavoro:"), "lbPercorso", paMain);
    edPercorso = new QLineEdit(paMain);
    edPercorso->setObjectName(QStringLiteral("edPercorso"));
    sbSfoglia = new QToolButton(paMain);
    sbSfoglia->setObjectName(QStringLiteral("sbSfoglia"));
    sbSfoglia->setText(QStringLiteral("..."));
    sbSfoglia->setToolTip(QStringLiteral("Sfoglia"));
    lbClasse = label(QString(), "lbClasse", paMain);
    lbCorso = label(QString(), "lbCorso", paMain);
    for (QLabel* l : {lbClasse, lbCorso}) {
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
    }
    QFont bold = lbClasse->font();
    bold.setBold(true);
    lbClasse->setFont(bold);

    paFase = colouredPanel(paMain, "paFase", QColor(0x00, 0x80, 0x80));
    lbFase = label(QStringLiteral("Se volete inserire l'esito di un recupero precedente selezionare la fase..."),
                   "lbFase", paFase);
    lbFase->setWordWrap(true);
    cboFase = new QComboBox(paFase);
    cboFase->setObjectName(QStringLiteral("cboFase"));
    auto* faseLayout = new QVBoxLayout(paFase);
    faseLayout->addWidget(lbFase);
    faseLayout->addWidget(cboFase);

    paFaseStampe = colouredPanel(paMain, "paFaseStampe", QColor(0xff, 0xff, 0x00));
    lbFaseStampe =
        label(QStringLiteral("Selezionare la fase di recupero di default per le stampe"), "lbFaseStampe", paFaseStampe);
    lbFaseRecupero = label(QStringLiteral("Fase recupero"), "lbFaseRecupero", paFaseStampe);
    cboFaseStampe = new QComboBox(paFaseStampe);
    cboFaseStampe->setObjectName(QStringLiteral("cboFaseStampe"));
    auto* stampeLayout = new QVBoxLayout(paFaseStampe);
    stampeLayout->addWidget(lbFaseStampe);
    auto* stampeRow = new QHBoxLayout;
    stampeRow->addWidget(lbFaseRecupero);
    stampeRow->addWidget(cboFaseStampe, 1);
    stampeLayout->addLayout(stampeRow);
    paFaseStampe->hide();

    auto* layout = new QVBoxLayout(paMain);
    layout->addWidget(lbPercorso);
    auto* row = new QHBoxLayout;
    row->addWidget(edPercorso, 1);
    row->addWidget(sbSfoglia);
    layout->addLayout(row);
    layout->addSpacing(8);
    layout->addWidget(lbClasse);
    layout->addWidget(lbCorso);
    layout->addSpacing(8);
    layout->addWidget(paFase);
    layout->addWidget(paFaseStampe);
    layout->addStretch(1);
    paFase->hide();

    // Without a work folder yet nothing has been chosen, so nothing is wrong yet: the edit
    // starts on the classes folder (when there is one) and OK waits for a valid folder.
    const QString current = files::withTrailingSeparator(m_activations->WorkFolder().trimmed());
    // m_validated is set so showEvent does not flag the preset classes folder as invalid before
    // the user has chosen anything.
    if (current.isEmpty()) {
        const QString classes = files::resolvePath(UsrFolder() + QStringLiteral("CLASSI/"));
        edPercorso->setText(QFileInfo(classes).isDir() ? files::withTrailingSeparator(classes) : QString());
        m_validated = true;
        bbOk->setEnabled(false);
    } else {
        edPercorso->setText(current);
    }

    connect(sbSfoglia, &QToolButton::clicked, this, &TfmgevWDir::Browse);
    // editingFinished also fires when focus leaves the edit without changes; the modified flag
    // limits checks to text the user actually typed.
    connect(edPercorso, &QLineEdit::editingFinished, this, [this] {
        if (edPercorso->isModified()) {
            edPercorso->setModified(false);
            Validate();
        }
    });
    // A folder being typed is checked when the edit is left or OK is pressed.
    connect(edPercorso, &QLineEdit::textEdited, this, [this] { bbOk->setEnabled(true); });
    resize(460, 300);
}

QString TfmgevWDir::InvalidFolderText() {
    return QStringLiteral("La cartella selezionata contiene dati non validi o esportati con una "
                          "versione obsoleta del mirello.");
}

// Checks a folder that is already stored the first time the dialog appears, so its class and
// phases show at once.
void TfmgevWDir::showEvent(QShowEvent* event) {
    TfmKrOkCancDlg::showEvent(event);
    if (!m_validated)
        Validate();
}

// Cancelling the chooser leaves the edit as it was; a blank edit starts the chooser in USR's
// folder.
void TfmgevWDir::Browse() {
    const QString start = edPercorso->text().trimmed();
    const std::optional<QString> folder =
        KrChoose().Folder(this, QStringLiteral("Percorso di lavoro"), start.isEmpty() ? UsrFolder() : start);
    if (!folder)
        return;
    edPercorso->setText(files::withTrailingSeparator(*folder));
    Validate();
}

// m_printPhase is reset too, so no phase from an earlier folder survives a refused one.
void TfmgevWDir::ShowInvalid() {
    m_valid = false;
    bbOk->setEnabled(false);
    lbClasse->setText(InvalidFolderText());
    lbCorso->hide();
    lbCorso->clear();
    paFase->hide();
    m_printPhase = kgevNoPrintPhase;
}

void TfmgevWDir::Validate() {
    m_validated = true;
    // Both combos are emptied first, so a refused folder shows no phases from the previous one.
    cboFase->clear();
    cboFaseStampe->clear();
    const QString folder = edPercorso->text().trimmed();
    std::optional<TgevClassSession> session;
    QList<TgevPhase> phases;
    try {
        // Class data is read only when the folder passes checkWorkFolder; any exception while
        // reading counts as an invalid folder.
        if (!folder.isEmpty() && classdata::checkWorkFolder(folder) == classdata::FolderState::Valid) {
            session = GevReadClassSession(folder);
            phases = readPhases(folder);
        }
    } catch (const std::exception&) {
        session.reset();
    }
    if (!session) {
        ShowInvalid();
        return;
    }

    m_valid = true;
    bbOk->setEnabled(true);
    lbClasse->setText(session->sClsDesc);
    lbCorso->setText(session->sPstLDesc);
    lbCorso->show();
    for (const TgevPhase& phase : std::as_const(phases)) {
        cboFase->addItem(phase.sFreSDesc, phase.iAnsFreDwgId);
        cboFaseStampe->addItem(phase.sFreSDesc, phase.iAnsFreDwgId);
    }
    paFase->show();
    const int phase = session->iAnsFreDwgId.value_or(0);
    // findData gives -1 when the session's phase is not in "FasiRec.xml", leaving the combo empty
    // while m_printPhase still keeps the phase. With phases 1 and 2 and iAnsFreDwgId 2, the second
    // entry is selected.
    if (phase <= 0) {
        cboFase->setCurrentIndex(-1);
        cboFaseStampe->setCurrentIndex(-1);
        m_printPhase = kgevNoPrintPhase;
    } else {
        cboFase->setCurrentIndex(cboFase->findData(phase));
        cboFaseStampe->setCurrentIndex(cboFaseStampe->findData(phase));
        m_printPhase = phase;
    }
}

void TfmgevWDir::accept() {
    // A folder typed since the last check: the phases must be the ones of that folder.
    if (edPercorso->isModified() || !m_valid) {
        edPercorso->setModified(false);
        Validate();
    }
    // Only a folder that holds a class is stored; the label says what is wrong with another.
    if (!m_valid)
        return;
    // The raw edit text is passed on; SetWorkFolder trims it, makes it absolute and adds the
    // separator.
    m_activations->SetWorkFolder(edPercorso->text());
    if (cboFase->currentIndex() >= 0)
        SetGevOutcomePhase(TgevPhase{cboFase->currentData().toInt(), cboFase->currentText()});
    else
        SetGevOutcomePhase(std::nullopt);
    // An empty print-phase combo falls back to the phase read from the session; for example, phase
    // 3 missing from "FasiRec.xml" still publishes 3.
    SetGevPrintPhase(cboFaseStampe->currentIndex() >= 0 ? cboFaseStampe->currentData().toInt() : m_printPhase);
    TfmKrOkCancDlg::accept();
}
