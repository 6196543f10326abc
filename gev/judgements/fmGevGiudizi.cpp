/*
 * Runs the final-judgement window: a student combo box above a summary frame and a judgement
 * editor, with save and history buttons and a one-letter code field. load reads the session and
 * the students once and shows the first student. Every later change of student goes through
 * SelectStudent, which first asks about unsaved work and, when refused, puts the combo back. Three
 * members are shared by all the methods. m_current indexes m_students. m_loadedCode is the code as
 * last read or saved, compared with the field to detect a change. m_switching silences the combo's
 * handler while the code moves the combo itself.
 */
#include "gev/judgements/fmGevGiudizi.h"

#include "gev/app/gevUGlobals.h"
#include "gev/board/studenthistory.h"
#include "gev/judgements/frGevGiudizi.h"
#include "gev/judgements/frGevRiepGdz.h"

#include "framework/forms/KrExceptions.h"
#include "framework/forms/KrMessages.h"
#include "framework/forms/KrWaitCursor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

TfmGevGiudizi::TfmGevGiudizi(QWidget* owner, const QString& workFolder)
    : TfmKrChildGen(owner), cbAlunni(new QComboBox(paMain)),
      sbSalva(new QPushButton(QStringLiteral("Salva Giudizio"), paMain)),
      sbStorico(new QPushButton(QStringLiteral("Storico alunno"), paMain)), edTipoLettera(new QLineEdit(paMain)),
      frGevRiepGdz(new TfrGevRiepGdz(paMain)), frGevGiudizi(new TfrGevGiudizi(paMain)),
      m_folder(workFolder.isEmpty() ? GevWorkFolder() : workFolder) {
    setObjectName(QStringLiteral("fmGevGiudizi"));
    setWindowTitle(QStringLiteral("Giudizio finale"));
    cbAlunni->setObjectName(QStringLiteral("cbAlunni"));
    sbSalva->setObjectName(QStringLiteral("sbSalva"));
    sbStorico->setObjectName(QStringLiteral("sbStorico"));
    edTipoLettera->setObjectName(QStringLiteral("edTipoLettera"));
    // One character only. IsModified and Save compare it trimmed and upper-cased, so "a" and "A"
    // are the same code.
    edTipoLettera->setMaxLength(1);
    edTipoLettera->setFixedWidth(edTipoLettera->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 12);
    cbAlunni->setMinimumContentsLength(30);
    frGevRiepGdz->Tag = 1;
    frGevGiudizi->Tag = 2;

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("ALUNNO:"), paMain));
    bar->addWidget(cbAlunni);
    bar->addWidget(sbSalva);
    bar->addWidget(sbStorico);
    bar->addStretch(1);
    bar->addWidget(new QLabel(QStringLiteral("Tipo di lettera"), paMain));
    bar->addWidget(edTipoLettera);
    auto* split = new QSplitter(Qt::Vertical, paMain);
    split->addWidget(frGevRiepGdz);
    split->addWidget(frGevGiudizi);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    split->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(paMain);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(split, 1);

    // m_switching skips index changes made by the code itself. When SelectStudent refuses (Cancel,
    // a failed save, or a bad index), the combo is put back to m_current with the flag raised, so
    // this handler does not run again.
    connect(cbAlunni, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_switching || index == m_current)
            return;
        if (!SelectStudent(index)) {
            m_switching = true;
            cbAlunni->setCurrentIndex(m_current);
            m_switching = false;
        }
    });
    connect(sbSalva, &QPushButton::clicked, this, [this] { Save(); });
    connect(sbStorico, &QPushButton::clicked, this, [this] {
        // Does nothing until a student has been shown.
        if (m_current >= 0)
            dunShowStudentHistory(m_folder, m_students[m_current].iSitId);
    });
    load();
}

void TfmGevGiudizi::load() {
    try {
        // If reading the session or the students fails, the whole panel is disabled, because
        // nothing else in the window works without them.
        m_session = judgements::ReadSession(m_folder);
        m_students = judgements::ReadStudents(m_folder);
    } catch (const std::exception& e) {
        KrMsgDlg(KrExceptionMessage(e), kmErrore);
        paMain->setEnabled(false);
        return;
    }
    // The letter file depends on the session's iSfiId, so it can be found only after ReadSession.
    m_letterFile = judgements::LetterFile(m_folder, m_session.iSfiId);
    // Adding the first item changes the combo's current index. The flag stops that change from
    // reaching SelectStudent before showStudent(0) runs.
    m_switching = true;
    for (const judgements::Student& s : std::as_const(m_students))
        cbAlunni->addItem(s.Name());
    m_switching = false;
    if (!m_students.isEmpty())
        showStudent(0);
}

void TfmGevGiudizi::Creating() {
    if (QMdiSubWindow* sub = SubWindow())
        sub->showMaximized();
    else
        setWindowState(windowState() | Qt::WindowMaximized);
}

bool TfmGevGiudizi::IsModified() const {
    // With no student shown, nothing can have changed.
    if (m_current < 0)
        return false;
    return frGevGiudizi->IsModified() || edTipoLettera->text().trimmed().toUpper() != m_loadedCode;
}

bool TfmGevGiudizi::confirmLeave() {
    if (!IsModified())
        return true;
    switch (KrMsgDlg(QStringLiteral("Salvare il giudizio di %1?").arg(m_students[m_current].Name()), kmConferma,
                     mbYes | mbNo | mbCancel)) {
    case mrYes: return Save();
    case mrNo: return true;
    default: return false;
    }
}

bool TfmGevGiudizi::SelectStudent(int index) {
    if (index < 0 || index >= m_students.size())
        return false;
    // Reselecting the student already shown counts as success without asking.
    if (index == m_current)
        return true;
    if (!confirmLeave())
        return false;
    showStudent(index);
    return true;
}

void TfmGevGiudizi::showStudent(int index) {
    const KrWaitCursor wait;
    const judgements::Student& student = m_students[index];
    // Set before the reads, so Save, IsModified and the history button refer to this student from
    // here on.
    m_current = index;
    m_switching = true;
    cbAlunni->setCurrentIndex(index);
    m_switching = false;
    try {
        // Codes are upper-cased on read, so a stored "b" shown as "B" does not count as a change.
        m_loadedCode = judgements::ReadLetterCode(m_letterFile, student.iSitId).toUpper();
        edTipoLettera->setText(m_loadedCode);
        frGevRiepGdz->Show(student.Name(), judgements::ReadSummary(m_folder, m_session, student),
                           m_session.iSfiId != 1);
        const judgements::Judgement judgement =
            judgements::ReadJudgement(m_folder, student.iSitId, m_session.iClsSesId);
        frGevGiudizi->Fill(judgements::ReadChoices(m_folder, m_session),
                           judgements::ReadNotes(m_folder, student.iSitId), judgement.text);
    } catch (const std::exception& e) {
        KrMsgDlg(KrExceptionMessage(e), kmErrore);
    }
}

bool TfmGevGiudizi::Save() {
    if (m_current < 0)
        return false;
    const judgements::Student& student = m_students[m_current];
    const QString code = edTipoLettera->text().trimmed().toUpper();
    try {
        // The judgement is saved before the code. If the code save then fails, the judgement stays
        // saved and unmodified, but m_loadedCode keeps the old code, so IsModified still reports
        // the code as changed.
        judgements::SaveJudgement(m_folder, m_session, student, frGevGiudizi->Judgement());
        frGevGiudizi->SetUnmodified();
        judgements::SaveLetterCode(m_letterFile, student, code);
        m_loadedCode = code;
        edTipoLettera->setText(code);
    } catch (const std::exception& e) {
        KrMsgDlg(
            QStringLiteral("Impossibile salvare il giudizio di %1.\r\r%2").arg(student.Name(), KrExceptionMessage(e)),
            kmErrore);
        return false;
    }
    // The saved judgement joins the texts to choose from.
    const int choice = frGevGiudizi->cbGiudizi->currentIndex();
    try {
        const QString text = frGevGiudizi->Judgement();
        frGevGiudizi->Fill(judgements::ReadChoices(m_folder, m_session),
                           judgements::ReadNotes(m_folder, student.iSitId), text);
        frGevGiudizi->cbGiudizi->setCurrentIndex(choice);
    } catch (const std::exception& e) {
        // A failure here leaves only the choice list stale. The save itself succeeded, so true is
        // still returned.
        KrMsgDlg(KrExceptionMessage(e), kmErrore);
    }
    return true;
}

// Closing is allowed on the same terms as leaving a student.
bool TfmGevGiudizi::CanClose() { return confirmLeave(); }
