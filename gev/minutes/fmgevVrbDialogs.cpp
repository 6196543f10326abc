/*
 * Builds the three dialogs of the minutes windows on the `paMain` panel of TfmKrOkCancDlg. The
 * teacher form upper-cases both edits as they are typed and refuses a blank field. The subject
 * dialog binds a grid to `m_rows`, the student's rows from SubjectRowsOf, and keeps every group
 * edit there. Only OK posts the pending group and hands those rows to MinutesDocument::SetGroups.
 * The decision dialog enables the two vote edits only while "Maggioranza" is checked.
 */
#include "gev/minutes/fmgevVrbDialogs.h"

#include "framework/dataforms/KrDBGrid.h"
#include "framework/dataforms/KrDataSource.h"
#include "framework/forms/KrMessages.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// textEdited fires only on user edits and never on setText, so the setText inside the handler does
// not call it again. The cursor position is saved and put back because setText moves the cursor to
// the end.
QLineEdit* upperEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        const int at = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(at);
    });
    return e;
}

} // namespace

// Both edits are created on `paMain` in the initializer list, before the layout exists; the form
// layout then only places them.
TfmgevVrbDocAgg::TfmgevVrbDocAgg(QWidget* parent)
    : TfmKrOkCancDlg(parent), edNome(upperEdit(paMain, "edNome")), edMateria(upperEdit(paMain, "edMateria")) {
    setObjectName(QStringLiteral("fmgevVrbDocAgg"));
    setWindowTitle(QStringLiteral("Aggiungi Docente Allo Scrutinio"));
    auto* form = new QFormLayout(paMain);
    form->addRow(QStringLiteral("Nome Docente:"), edNome);
    form->addRow(QStringLiteral("Nome Materia:"), edMateria);
    edNome->setMinimumWidth(320);
}

// Checks the same rule as MinutesDocument::AddTeacher: text that is blank after trimming keeps the
// dialog open with the error shown.
void TfmgevVrbDocAgg::accept() {
    if (edNome->text().trimmed().isEmpty() || edMateria->text().trimmed().isEmpty()) {
        KrMsgDlg(QStringLiteral("Attenzione! Manca il nome del docente e/o la materia."), kmErrore);
        return;
    }
    TfmKrOkCancDlg::accept();
}

TfmgevVrbMat::TfmgevVrbMat(minutes::MinutesDocument& doc, int iSitId, const QString& student, QWidget* parent)
    : TfmKrOkCancDlg(parent), edGruppo(new QLineEdit(paMain)), grMaterie(new TKrDBGrid(paMain)), m_minutes(doc),
      m_rows(doc.SubjectRowsOf(iSitId)), m_source(new TKrDataSource(this)) {
    setObjectName(QStringLiteral("fmgevVrbMat"));
    setWindowTitle(QStringLiteral("Riepilogo Materie - [") + student + QLatin1Char(']'));
    grMaterie->setObjectName(QStringLiteral("grMaterie"));
    edGruppo->setObjectName(QStringLiteral("edGruppo"));
    edGruppo->setMaxLength(2);
    m_source->SetDataSet(&m_rows);
    grMaterie->SetDataSource(m_source);
    grMaterie->AddColumn(QStringLiteral("Materia"), QStringLiteral("Materia"), 260);
    // Only the columns that hold a component, under its title.
    const dpk::Table& cmp = doc.Components;
    // `col` counts only titled components. composeSubjects titles the leading Components rows, so
    // the grid columns Cmp1, Cmp2… match the field names. For example, three titled rows give the
    // columns Cmp1 to Cmp3.
    for (int r = 0, col = 1; r < cmp.recordCount(); ++r) {
        const QString title = cmp.stringAt(r, cmp.requireField(u"sCmpScaDesc"));
        if (!title.isEmpty())
            grMaterie->AddColumn(QStringLiteral("Cmp%1").arg(col++), title, 110);
    }
    grMaterie->AddColumn(QStringLiteral("Gruppo"), QStringLiteral("Gruppo"), 60);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Gruppo della materia:"), paMain));
    bar->addWidget(edGruppo);
    bar->addStretch(1);
    auto* layout = new QVBoxLayout(paMain);
    layout->addWidget(grMaterie, 1);
    layout->addLayout(bar);
    resize(900, 420);
    // A recNo of 0 means the table has no current row, as when the student has no subjects, so the
    // edit is cleared.
    auto follow = [this] { edGruppo->setText(m_rows.recNo() > 0 ? m_rows.field(u"Gruppo").asString() : QString()); };
    connect(m_source, &TKrDataSource::RecordChanged, this, follow);
    // Called once here so the edit shows the first row before any RecordChanged arrives.
    follow();
    connect(edGruppo, &QLineEdit::editingFinished, this, [this] { PostGroup(); });
}

// Does nothing and returns true when there is no row or the text equals the stored group. A value
// GroupProblem refuses shows its message, clears the edit and returns false. Empty text stores a
// null group; otherwise the integer is stored, so with MaxGroup() at 3, "2" is kept and "5" is
// refused. Only `m_rows` changes, so the minutes see nothing until accept.
bool TfmgevVrbMat::PostGroup() {
    if (m_rows.recNo() == 0)
        return true;
    const QString value = edGruppo->text().trimmed();
    if (value == m_rows.field(u"Gruppo").asString())
        return true;
    const QString problem = m_minutes.GroupProblem(value);
    if (!problem.isEmpty()) {
        KrMsgDlg(problem, kmErrore);
        edGruppo->clear();
        return false;
    }
    m_rows.edit();
    if (value.isEmpty())
        m_rows.field(u"Gruppo").setNull();
    else
        m_rows.field(u"Gruppo").setInt(value.toInt());
    m_rows.post();
    // Tells the grid that the row's data changed, so the Gruppo column shows the new value.
    m_source->NotifyDataChanged();
    return true;
}

// A pending edit is posted first. A refused value keeps the dialog open and leaves the minutes'
// Subjects untouched.
void TfmgevVrbMat::accept() {
    if (!PostGroup())
        return;
    m_minutes.SetGroups(m_rows);
    TfmKrOkCancDlg::accept();
}

// Unanimity is the starting choice. The vote edits take at most three characters and are enabled
// only under majority.
TfmgevVrbUnMag::TfmgevVrbUnMag(QWidget* parent)
    : TfmKrOkCancDlg(parent), rbUnanimita(new QRadioButton(QStringLiteral("Unanimità"), paMain)),
      rbMaggioranza(new QRadioButton(QStringLiteral("Maggioranza"), paMain)), edFavorevoli(new QLineEdit(paMain)),
      edContrari(new QLineEdit(paMain)) {
    setObjectName(QStringLiteral("fmgevVrbUnMag"));
    rbUnanimita->setObjectName(QStringLiteral("rbUnanimita"));
    rbMaggioranza->setObjectName(QStringLiteral("rbMaggioranza"));
    edFavorevoli->setObjectName(QStringLiteral("edFavorevoli"));
    edContrari->setObjectName(QStringLiteral("edContrari"));
    for (QLineEdit* e : {edFavorevoli, edContrari}) {
        e->setMaxLength(3);
        e->setFixedWidth(60);
    }
    auto* form = new QFormLayout(paMain);
    form->addRow(rbUnanimita);
    form->addRow(rbMaggioranza);
    form->addRow(QStringLiteral("Favorevoli"), edFavorevoli);
    form->addRow(QStringLiteral("Contrari"), edContrari);
    auto follow = [this] {
        edFavorevoli->setEnabled(rbMaggioranza->isChecked());
        edContrari->setEnabled(rbMaggioranza->isChecked());
    };
    // Only the majority button is connected. Radio buttons with the same parent are
    // auto-exclusive, so checking unanimity also toggles majority and refreshes the edits.
    connect(rbMaggioranza, &QRadioButton::toggled, this, follow);
    rbUnanimita->setChecked(true);
    follow();
}

// An invalid QVariant, meaning no count is stored, shows as an empty edit. setChecked fires
// toggled, which enables or disables the edits to match.
void TfmgevVrbUnMag::SetDecision(bool majority, const QVariant& favour, const QVariant& against) {
    (majority ? rbMaggioranza : rbUnanimita)->setChecked(true);
    edFavorevoli->setText(favour.isValid() ? favour.toString() : QString());
    edContrari->setText(against.isValid() ? against.toString() : QString());
}
