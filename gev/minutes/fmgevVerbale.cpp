/*
 * Builds the window for editing meeting minutes, with tabs for general data, teachers, class notes
 * and students, and two concrete windows: one for the term meeting and one for the final meeting.
 * Widgets hold the user's edits until takeGeneral copies them into the minutes document m_doc
 * before a save or recompose, and showGeneral copies them back. Teacher and student actions go
 * through m_doc, then rebind the grids' data sources to its tables. The students tab is finished
 * in Creating through the subclasses' addStudentColumns and studentEditor; only then does load
 * run. The subclasses write their edits into m_doc->Summary.
 */
#include "gev/minutes/fmgevVerbale.h"

#include "gev/app/gevUGlobals.h"
#include "gev/minutes/fmgevVrbDialogs.h"

#include "framework/dataforms/KrDBGrid.h"
#include "framework/dataforms/KrDataSource.h"
#include "framework/dataforms/KrTableModel.h"
#include "framework/forms/KrExceptions.h"
#include "framework/forms/KrMessages.h"
#include "framework/forms/KrWaitCursor.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression.
template <class W> W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Joins with a carriage return, the line break used in this file's message texts; for example
// {"a", "b"} gives "a\rb".
QString joinLines(const QStringList& lines) { return lines.join(QLatin1Char('\r')); }

} // namespace

// m_doc and its tables are members, so they are destroyed before the base class deletes the child
// data sources; detaching each source here keeps it from holding a table that no longer exists by
// then.
TfmgevMinutesWindow::~TfmgevMinutesWindow() {
    for (TKrDataSource* source : findChildren<TKrDataSource*>())
        source->SetDataSet(nullptr);
}

// The document is built on `shared` when it is non-null, otherwise on `own`, so a caller must pass
// at least one. Only the widgets and connections are set up here; the students tab and the first
// load come later in Creating.
TfmgevMinutesWindow::TfmgevMinutesWindow(QWidget* owner, TdmgevVrbDs* shared, std::unique_ptr<TdmgevVrbDs> own,
                                         const QString& workFolder, const QString& caption)
    : TfmKrChildDoc(owner), m_ownData(std::move(own)), m_doc(minutes::MakeMinutes(shared ? *shared : *m_ownData)),
      m_folder(workFolder) {
    setWindowTitle(caption);
    auto* tools = new QToolBar(paMain);
    tbSalva = tools->addAction(QStringLiteral("Salva"));
    tbSalva->setObjectName(QStringLiteral("tbSalva"));
    tbSalva->setToolTip(QStringLiteral("Salva dati"));
    tbRicarica = tools->addAction(QStringLiteral("Ricarica"));
    tbRicarica->setObjectName(QStringLiteral("tbRicarica"));
    tbRicarica->setToolTip(QStringLiteral("Ricarica dati"));
    pcPagine = named(new QTabWidget(paMain), "pcPagine");

    // Dati Generali
    auto* general = new QWidget(pcPagine);
    edData = named(new QDateEdit(general), "edData");
    edData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edData->setCalendarPopup(true);
    edOraInizio = named(new QTimeEdit(general), "edOraInizio");
    edOraFine = named(new QTimeEdit(general), "edOraFine");
    for (QTimeEdit* t : {edOraInizio, edOraFine})
        t->setDisplayFormat(QStringLiteral("HH:mm"));
    edCoordinatore = named(new QLineEdit(general), "edCoordinatore");
    edVerbalizzante = named(new QLineEdit(general), "edVerbalizzante");
    edPresiede = named(new QLineEdit(general), "edPresiede");
    edNVerbale = named(new QLineEdit(general), "edNVerbale");
    auto* gform = new QFormLayout(general);
    gform->addRow(QStringLiteral("Data:"), edData);
    gform->addRow(QStringLiteral("Ora d'inizio:"), edOraInizio);
    gform->addRow(QStringLiteral("Ora di fine:"), edOraFine);
    gform->addRow(QStringLiteral("Coordinatore di Classe:"), edCoordinatore);
    gform->addRow(QStringLiteral("Verbalizzante:"), edVerbalizzante);
    gform->addRow(QStringLiteral("Presiede:"), edPresiede);
    gform->addRow(QStringLiteral("Numero Verbale:"), edNVerbale);
    pcPagine->addTab(general, QStringLiteral("Dati Generali"));

    // Docenti
    auto* teachers = new QWidget(pcPagine);
    dsDocenti = new TKrDataSource(this);
    dsDocentiAss = new TKrDataSource(this);
    grDocenti = named(new TKrDBGrid(teachers), "grDocenti");
    grDocentiAss = named(new TKrDBGrid(teachers), "grDocentiAss");
    grDocenti->SetDataSource(dsDocenti);
    grDocentiAss->SetDataSource(dsDocentiAss);
    grDocenti->AddColumn(QStringLiteral("N"), QStringLiteral("N"), 40);
    grDocenti->AddColumn(QStringLiteral("Nome Docente"), QStringLiteral("Nome Docente"), 220);
    grDocenti->AddColumn(QStringLiteral("Materia"), QStringLiteral("Materia"), 380);
    grDocentiAss->AddColumn(QStringLiteral("Nome Docente"), QStringLiteral("Nome Docente"), 200);
    grDocentiAss->AddColumn(QStringLiteral("Materia"), QStringLiteral("Materia"), 300);
    grDocentiAss->AddColumn(QStringLiteral("Nome Sostituto"), QStringLiteral("Nome Sostituto"), 200);
    sbAggiungi = named(new QPushButton(QStringLiteral("Aggiungi Docente"), teachers), "sbAggiungi");
    sbRimuovi = named(new QPushButton(QStringLiteral("Rimuovi Docente"), teachers), "sbRimuovi");
    sbSu = named(new QPushButton(QStringLiteral("▲"), teachers), "sbSu");
    sbGiu = named(new QPushButton(QStringLiteral("▼"), teachers), "sbGiu");
    edSostituto = named(new QLineEdit(teachers), "edSostituto");
    sbAssente = named(new QPushButton(QStringLiteral("Assente"), teachers), "sbAssente");
    sbPresente = named(new QPushButton(QStringLiteral("Presente"), teachers), "sbPresente");
    // textEdited fires only for user typing, not for setText, so uppercasing here does not
    // retrigger itself; setText moves the cursor to the end, so the position is saved and
    // restored.
    connect(edSostituto, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int at = edSostituto->cursorPosition();
        edSostituto->setText(t.toUpper());
        edSostituto->setCursorPosition(at);
    });
    auto* tbuttons = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(sbAggiungi), static_cast<QWidget*>(sbRimuovi), static_cast<QWidget*>(sbSu),
                       static_cast<QWidget*>(sbGiu)})
        tbuttons->addWidget(w);
    tbuttons->addStretch(1);
    auto* absentBar = new QHBoxLayout;
    absentBar->addWidget(new QLabel(QStringLiteral("Nome sostituto:"), teachers));
    absentBar->addWidget(edSostituto, 1);
    absentBar->addWidget(sbAssente);
    absentBar->addWidget(sbPresente);
    auto* tlayout = new QVBoxLayout(teachers);
    tlayout->addWidget(grDocenti, 2);
    tlayout->addLayout(tbuttons);
    tlayout->addLayout(absentBar);
    tlayout->addWidget(new QLabel(QStringLiteral("Docenti assenti"), teachers));
    tlayout->addWidget(grDocentiAss, 1);
    pcPagine->addTab(teachers, QStringLiteral("Docenti"));

    // Classe
    auto* klass = new QWidget(pcPagine);
    meAndamento = named(new QPlainTextEdit(klass), "meAndamento");
    meCampo1 = named(new QPlainTextEdit(klass), "meCampo1");
    meCampo2 = named(new QPlainTextEdit(klass), "meCampo2");
    sbImportaNote = named(new QPushButton(QStringLiteral("Importa note classe"), klass), "sbImportaNote");
    auto* clayout = new QVBoxLayout(klass);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("Andamento della classe:"), klass));
    head->addStretch(1);
    head->addWidget(sbImportaNote);
    clayout->addLayout(head);
    clayout->addWidget(meAndamento, 2);
    clayout->addWidget(new QLabel(QStringLiteral("Campo libero 1:"), klass));
    clayout->addWidget(meCampo1, 1);
    clayout->addWidget(new QLabel(QStringLiteral("Campo libero 2:"), klass));
    clayout->addWidget(meCampo2, 1);
    pcPagine->addTab(klass, QStringLiteral("Classe"));

    // Alunni (columns and editor added by the meeting's window)
    dsAlunni = new TKrDataSource(this);
    // Parented to the tab widget only for now; Creating moves it onto the students page.
    grAlunni = new TKrDBGrid(pcPagine);
    grAlunni->setObjectName(QStringLiteral("grAlunni"));
    grAlunni->SetDataSource(dsAlunni);
    // Created without a parent; it gets one when Creating places it on the students page.
    sbRicaricaAlunni = named(new QPushButton(QStringLiteral("Ricarica solo i dati degli alunni")), "sbRicaricaAlunni");

    auto* layout = new QVBoxLayout(paMain);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(tools);
    layout->addWidget(pcPagine, 1);

    connect(tbSalva, &QAction::triggered, this, [this] { Save(); });
    // Reload discards unsaved edits, so it runs only after an explicit Yes.
    connect(tbRicarica, &QAction::triggered, this, [this] {
        if (KrMsgDlg(QStringLiteral("Attenzione, ricaricando i dati le modifiche apportate verranno perse! Si intende "
                                    "procedere?"),
                     kmConferma, mbYes | mbNo) == mrYes)
            Reload();
    });
    connect(sbAggiungi, &QPushButton::clicked, this, [this] {
        TfmgevVrbDocAgg dlg(this);
        if (dlg.exec() != QDialog::Accepted)
            return;
        m_doc->AddTeacher(dlg.edNome->text(), dlg.edMateria->text());
        refreshTeachers();
    });
    connect(sbRimuovi, &QPushButton::clicked, this, [this] {
        // With no selected teacher nothing happens and no confirmation is asked.
        const int row = dsDocenti->CurrentRow();
        if (row < 0)
            return;
        if (KrMsgDlg(QStringLiteral("Attenzione: volete realmente cancellare il docente selezionato dal verbale?"),
                     kmConferma, mbYes | mbNo) != mrYes)
            return;
        m_doc->RemoveTeacher(row);
        refreshTeachers();
    });
    // Both arrow buttons share one handler that differs only by the step: -1 moves the teacher up,
    // +1 moves it down.
    for (auto [button, delta] : {std::pair{sbSu, -1}, std::pair{sbGiu, 1}})
        connect(button, &QPushButton::clicked, this, [this, d = delta] {
            // MoveTeacher returns the teacher's row after the move; the selection is set to that
            // row after the rebind so it follows the moved teacher.
            const int row = m_doc->MoveTeacher(dsDocenti->CurrentRow(), d);
            refreshTeachers();
            dsDocenti->MoveTo(row);
        });
    connect(sbAssente, &QPushButton::clicked, this, [this] {
        // An empty return means the teacher was marked absent; otherwise the text is shown, and
        // the substitute name is kept so it can be corrected.
        const QString problem = m_doc->MarkAbsent(dsDocenti->CurrentRow(), edSostituto->text());
        if (!problem.isEmpty()) {
            KrMsgDlg(problem, kmErrore);
            return;
        }
        edSostituto->clear();
        refreshTeachers();
    });
    connect(sbPresente, &QPushButton::clicked, this, [this] {
        m_doc->MarkPresent(dsDocentiAss->CurrentRow());
        refreshTeachers();
    });
    connect(sbImportaNote, &QPushButton::clicked, this, [this] {
        // The text in the editor is pushed into the document first, so the import works on what
        // the user has typed, and the result is shown again.
        m_doc->Andamento = meAndamento->toPlainText();
        m_doc->ImportClassNotes();
        meAndamento->setPlainText(m_doc->Andamento);
    });
    connect(grAlunni, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // The record is moved to the clicked row before the field is passed on, so the subclass
        // handlers act on that student.
        dsAlunni->MoveTo(index.row());
        StudentCellChosen(grAlunni->Model()->ColumnField(index.column()));
    });
    connect(dsAlunni, &TKrDataSource::RecordChanged, this, [this] { studentMoved(); });
    connect(sbRicaricaAlunni, &QPushButton::clicked, this, [this] { ReloadStudents(); });
}

// Calls to addStudentColumns and studentEditor reach the subclass only after construction has
// finished, which is why this page is not built in the constructor.
void TfmgevMinutesWindow::Creating() {
    // The page of the students is built once the meeting's window is complete.
    auto* students = new QWidget(pcPagine);
    grAlunni->setParent(students);
    sbRicaricaAlunni->setParent(students);
    addStudentColumns();
    auto* layout = new QVBoxLayout(students);
    layout->addWidget(grAlunni, 1);
    layout->addWidget(studentEditor(students));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(sbRicaricaAlunni);
    layout->addLayout(bottom);
    pcPagine->addTab(students, QStringLiteral("Alunni"));
    // Loading after the editor exists lets studentMoved fill its fields for the first current
    // student.
    load();
    // Inside an MDI area the subwindow is maximised; a free-standing window maximises itself.
    if (QMdiSubWindow* sub = SubWindow())
        sub->showMaximized();
    else
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TfmgevMinutesWindow::load() {
    // The program's work folder as it is when the window opens.
    const QString folder = m_folder.isEmpty() ? GevWorkFolder() : m_folder;
    try {
        KrWaitCursor wait;
        // A blank folder loads nothing, and errors are only reported; in both cases the views
        // below are still refreshed from whatever the document holds.
        if (!folder.trimmed().isEmpty())
            m_doc->Load(folder);
    } catch (const std::exception& e) {
        KrMsgDlg(KrExceptionMessage(e), kmErrore);
    }
    // Save stays disabled unless the document reports it loaded, which matches the early return in
    // Save.
    tbSalva->setEnabled(m_doc->IsLoaded());
    showGeneral();
    refreshTeachers();
    refreshStudents();
    if (!m_doc->ChangedStudents().isEmpty())
        KrMsgDlg(QStringLiteral("Dall'ultimo salvataggio del verbale sono cambiati i dati di questi alunni:\r\r") +
                     joinLines(m_doc->ChangedStudents()),
                 kmAvviso);
}

void TfmgevMinutesWindow::showGeneral() {
    const minutes::GeneralData& g = m_doc->General;
    // A missing date shows today; because takeGeneral reads the editor back, today is what is
    // stored on the next save or recompose.
    edData->setDate(g.date.isValid() ? g.date : QDate::currentDate());
    edOraInizio->setTime(g.start);
    edOraFine->setTime(g.end);
    edCoordinatore->setText(g.coordinator);
    edVerbalizzante->setText(g.secretary);
    edPresiede->setText(g.chair);
    edNVerbale->setText(g.number);
    meAndamento->setPlainText(m_doc->Andamento);
    meCampo1->setPlainText(m_doc->Campo1);
    meCampo2->setPlainText(m_doc->Campo2);
}

// Copies every general field and the three free texts back into the document; Save and Reload call
// it first so that edits not yet taken are not lost.
void TfmgevMinutesWindow::takeGeneral() {
    minutes::GeneralData& g = m_doc->General;
    g.date = edData->date();
    g.start = edOraInizio->time();
    g.end = edOraFine->time();
    g.coordinator = edCoordinatore->text();
    g.secretary = edVerbalizzante->text();
    g.chair = edPresiede->text();
    g.number = edNVerbale->text();
    m_doc->Andamento = meAndamento->toPlainText();
    m_doc->Campo1 = meCampo1->toPlainText();
    m_doc->Campo2 = meCampo2->toPlainText();
}

void TfmgevMinutesWindow::refreshTeachers() {
    // The data sets are rebound on every refresh, and the notifications redraw both grids after
    // the document's tables have changed.
    dsDocenti->SetDataSet(&m_doc->Teachers);
    dsDocentiAss->SetDataSet(&m_doc->Absent);
    dsDocenti->NotifyDataChanged();
    dsDocentiAss->NotifyDataChanged();
    // Presente acts on the absent list, so it is enabled only while that list has rows.
    sbPresente->setEnabled(m_doc->Absent.recordCount() > 0);
}

void TfmgevMinutesWindow::refreshStudents() {
    // The current row is saved because rebinding the data set can reset the position; -1 means no
    // student was selected, and then the position is left as it is.
    const int row = dsAlunni->CurrentRow();
    dsAlunni->SetDataSet(&m_doc->Summary);
    dsAlunni->NotifyDataChanged();
    if (row >= 0)
        dsAlunni->MoveTo(row);
    // Called directly so the editor matches the current row even if no record-change signal was
    // emitted.
    studentMoved();
}

int TfmgevMinutesWindow::CurrentStudent() const { return dsAlunni->CurrentRow(); }
void TfmgevMinutesWindow::SelectStudent(int row) { dsAlunni->MoveTo(row); }

// Returns true only after a successful save; false when the document never loaded, when the user
// declines after warnings, or when saving throws. CanClose relies on this result.
bool TfmgevMinutesWindow::Save() {
    if (!m_doc->IsLoaded())
        return false;
    takeGeneral();
    const QStringList warnings = m_doc->SaveWarnings();
    if (!warnings.isEmpty() && KrMsgDlg(QStringLiteral("Prima di salvare:\r\r") + joinLines(warnings) +
                                            QStringLiteral("\r\rSalvare comunque?"),
                                        kmConferma, mbYes | mbNo) != mrYes)
        return false;
    try {
        KrWaitCursor wait;
        m_doc->Save();
    } catch (const std::exception& e) {
        KrMsgDlg(KrExceptionMessage(e), kmErrore);
        return false;
    }
    refreshStudents();
    return true;
}

bool TfmgevMinutesWindow::CanClose() {
    // Minutes that did not load write nothing: empty files would replace good minutes.
    if (!IsModified())
        return true;
    // Yes closes only if the save succeeds; No closes without saving; Cancel or any other answer
    // keeps the window open.
    switch (KrAppMsgBox(windowTitle(), QStringLiteral("Salvare le modifiche prima di chiudere ?"),
                        MB_YESNOCANCEL | MB_ICONWARNING)) {
    case mrYes: return Save();
    case mrNo: return true;
    default: return false;
    }
}

void TfmgevMinutesWindow::Reload() {
    // A document that never loaded is loaded fresh instead of recomposed.
    if (!m_doc->IsLoaded()) {
        load();
        return;
    }
    takeGeneral();
    {
        KrWaitCursor wait;
        m_doc->Recompose();
    }
    showGeneral();
    refreshTeachers();
    refreshStudents();
}

// Rereads the data module from the document's work folder and rebuilds only the students, after a
// confirmation; an error is shown and the student grid is refreshed anyway.
void TfmgevMinutesWindow::ReloadStudents() {
    if (!m_doc->IsLoaded())
        return;
    if (KrMsgDlg(QStringLiteral("Ricaricare gli alunni?"), kmConferma, mbYes | mbNo) != mrYes)
        return;
    try {
        KrWaitCursor wait;
        m_doc->Data().Load(m_doc->WorkFolder());
        m_doc->RebuildStudents();
    } catch (const std::exception& e) {
        KrMsgDlg(KrExceptionMessage(e), kmErrore);
    }
    refreshStudents();
}

// Opens the group dialog for the current student, identified by its iSitId and name; returns false
// with no student selected or when the dialog is not accepted.
bool TfmgevMinutesWindow::chooseGroups() {
    const int row = dsAlunni->CurrentRow();
    if (row < 0)
        return false;
    const dpk::Table& s = m_doc->Summary;
    TfmgevVrbMat dlg(*m_doc, s.variantAt(row, s.requireField(u"iSitId")).toInt(),
                     s.stringAt(row, s.requireField(u"Alunno")), this);
    return dlg.exec() == QDialog::Accepted;
}

// --- Term meeting --------------------------------------------------------------------------

TfmgevVerbale::TfmgevVerbale(QWidget* owner, const QString& workFolder)
    : TfmgevMinutesWindow(owner, dmgevVrbDs(), dmgevVrbDs() ? nullptr : std::make_unique<TdmgevVrbDs>(), workFolder,
                          QStringLiteral("Verbale")) {
    // The window uses the global term data module when it exists and creates its own otherwise.
    setObjectName(QStringLiteral("fmgevVerbale"));
}

// Each field name serves as both the column's field and its header; widths are in pixels.
void TfmgevVerbale::addStudentColumns() {
    struct Column {
        const char* field;
        int width;
    } const columns[] = {{"Alunno", 220}, {"Media", 75}, {"Condotta", 70}, {"U", 30},       {"M", 30}, {"F", 40},
                         {"C", 40},       {"Rel.", 45},  {"Ed.F.", 45},    {"Insuff.", 55}, {"L", 30}, {"Gruppi", 55}};
    for (const Column& c : columns)
        grAlunni->AddColumn(QString::fromLatin1(c.field), QString::fromLatin1(c.field), c.width);
}

// The F, C and L fields apply the row's edits on Enter, as the Applica button does.
QWidget* TfmgevVerbale::studentEditor(QWidget* parent) {
    auto* w = new QWidget(parent);
    edFavorevoli = named(new QLineEdit(w), "edFavorevoli");
    edContrari = named(new QLineEdit(w), "edContrari");
    edLettera = named(new QLineEdit(w), "edLettera");
    edLettera->setMaxLength(1);
    sbApplica = named(new QPushButton(QStringLiteral("Applica"), w), "sbApplica");
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(QStringLiteral("F:"), w));
    l->addWidget(edFavorevoli);
    l->addWidget(new QLabel(QStringLiteral("C:"), w));
    l->addWidget(edContrari);
    l->addWidget(new QLabel(QStringLiteral("L:"), w));
    l->addWidget(edLettera);
    l->addWidget(sbApplica);
    l->addStretch(1);
    for (QLineEdit* e : {edFavorevoli, edContrari, edLettera}) {
        e->setFixedWidth(60);
        connect(e, &QLineEdit::returnPressed, this, [this] { ApplyStudentEdits(); });
    }
    connect(sbApplica, &QPushButton::clicked, this, [this] { ApplyStudentEdits(); });
    return w;
}

void TfmgevVerbale::studentMoved() {
    // Record changes can arrive before Creating has built the editor, when these fields are still
    // null.
    if (!edFavorevoli)
        return;
    const int row = CurrentStudent();
    const dpk::Table& s = m_doc->Summary;
    // With no current student every field is cleared.
    auto text = [&](const char16_t* f) { return row < 0 ? QString() : s.stringAt(row, s.requireField(f)); };
    edFavorevoli->setText(text(u"F"));
    edContrari->setText(text(u"C"));
    edLettera->setText(text(u"L"));
}

// F is validated and stored before C; the first error is shown and stops the method, so the letter
// is written only when both vote counts were accepted.
bool TfmgevVerbale::ApplyStudentEdits() {
    if (CurrentStudent() < 0)
        return false;
    for (auto [field, edit] :
         {std::pair{QStringLiteral("F"), edFavorevoli}, std::pair{QStringLiteral("C"), edContrari}}) {
        const QString problem = Term().SetVotes(field, edit->text());
        if (!problem.isEmpty()) {
            KrMsgDlg(problem, kmErrore);
            return false;
        }
    }
    dpk::Table& s = m_doc->Summary;
    s.edit();
    // The letter is trimmed and uppercased, so " a" is stored as "A"; an empty editor stores an
    // empty letter.
    s.field(u"L").setString(edLettera->text().trimmed().toUpper());
    s.post();
    s.mergeChangeLog();
    refreshStudents();
    return true;
}

// U, M and Insuff. toggle a mark on the current student; Gruppi opens the group dialog and sets
// "X" only if the student then has a group. Any other column only refreshes the grid.
void TfmgevVerbale::StudentCellChosen(const QString& field) {
    if (CurrentStudent() < 0)
        return;
    if (field == QLatin1String("U") || field == QLatin1String("M") || field == QLatin1String("Insuff.")) {
        Term().ToggleMark(field);
    } else if (field == QLatin1String("Gruppi")) {
        if (chooseGroups()) {
            dpk::Table& s = m_doc->Summary;
            s.edit();
            s.field(u"Gruppi").setString(m_doc->HasGroup(int(s.field(u"iSitId").asInt())) ? QStringLiteral("X")
                                                                                          : QString());
            s.post();
            s.mergeChangeLog();
        }
    }
    refreshStudents();
}

// --- Final meeting -------------------------------------------------------------------------

TfmgevVerbaleFinale::TfmgevVerbaleFinale(QWidget* owner, const QString& workFolder)
    : TfmgevMinutesWindow(owner, dmgevVrbFinDs(), dmgevVrbFinDs() ? nullptr : std::make_unique<TdmgevVrbFinDs>(),
                          workFolder, QStringLiteral("Verbale Finale")) {
    setObjectName(QStringLiteral("fmgevVerbaleFinale"));
}

// Columns of the final meeting; C_FC and E_FC open the decision dialog, and A and G react to a
// double-click.
void TfmgevVerbaleFinale::addStudentColumns() {
    struct Column {
        const char* field;
        int width;
    } const columns[] = {{"Alunno", 220}, {"Media", 75}, {"Condotta", 70}, {"C_FC", 45}, {"Esito", 150},
                         {"E_FC", 45},    {"Aiuti", 45}, {"A", 30},        {"S", 30},    {"N", 30},
                         {"Cr", 40},      {"L", 30},     {"G", 30}};
    for (const Column& c : columns)
        grAlunni->AddColumn(QString::fromLatin1(c.field), QString::fromLatin1(c.field), c.width);
}

// Unlike the term window there are no vote fields here; votes are entered in the decision dialog
// instead.
QWidget* TfmgevVerbaleFinale::studentEditor(QWidget* parent) {
    auto* w = new QWidget(parent);
    edLettera = named(new QLineEdit(w), "edLettera");
    edLettera->setMaxLength(1);
    edLettera->setFixedWidth(60);
    sbApplica = named(new QPushButton(QStringLiteral("Applica"), w), "sbApplica");
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(QStringLiteral("L:"), w));
    l->addWidget(edLettera);
    l->addWidget(sbApplica);
    l->addStretch(1);
    connect(edLettera, &QLineEdit::returnPressed, this, [this] { ApplyStudentEdits(); });
    connect(sbApplica, &QPushButton::clicked, this, [this] { ApplyStudentEdits(); });
    return w;
}

void TfmgevVerbaleFinale::studentMoved() {
    // Guards against record changes that arrive before the editor exists.
    if (!edLettera)
        return;
    const int row = CurrentStudent();
    const dpk::Table& s = m_doc->Summary;
    edLettera->setText(row < 0 ? QString() : s.stringAt(row, s.requireField(u"L")));
}

// Writes only the letter of the current student; returns false when no student is selected.
bool TfmgevVerbaleFinale::ApplyStudentEdits() {
    if (CurrentStudent() < 0)
        return false;
    dpk::Table& s = m_doc->Summary;
    s.edit();
    s.field(u"L").setString(edLettera->text().trimmed().toUpper());
    s.post();
    s.mergeChangeLog();
    refreshStudents();
    return true;
}

// Returns false after showing the error, which lets the caller reopen the decision dialog with the
// user's input.
bool TfmgevVerbaleFinale::ApplyDecision(const QString& prefix, bool majority, const QString& favour,
                                        const QString& against) {
    const QString problem = Final().SetDecision(prefix, majority, favour, against);
    if (!problem.isEmpty()) {
        KrMsgDlg(problem, kmErrore);
        return false;
    }
    refreshStudents();
    return true;
}

void TfmgevVerbaleFinale::StudentCellChosen(const QString& field) {
    const int row = CurrentStudent();
    if (row < 0)
        return;
    dpk::Table& s = m_doc->Summary;
    if (field == QLatin1String("A")) {
        Final().MarkAdmittedWithoutHelp();
    } else if (field == QLatin1String("G")) {
        if (chooseGroups()) {
            s.edit();
            s.field(u"G").setString(m_doc->HasGroup(int(s.field(u"iSitId").asInt())) ? QStringLiteral("X") : QString());
            s.post();
            s.mergeChangeLog();
        }
    } else if (field == QLatin1String("C_FC") || field == QLatin1String("E_FC")) {
        // The first letter picks the decision: "C_FC" gives "C", which reads the stored fields CM
        // (majority), CF (in favour) and CC (against); "E_FC" reads EM, EF and EC.
        const QString p = field.left(1);
        TfmgevVrbUnMag dlg(this);
        dlg.setWindowTitle((p == QLatin1String("C") ? QStringLiteral("[Condotta] - ") : QStringLiteral("[Esito] - ")) +
                           s.stringAt(row, s.requireField(u"Alunno")));
        dlg.SetDecision(s.variantAt(row, s.requireField(p + QStringLiteral("M"))).toBool(),
                        s.variantAt(row, s.requireField(p + QStringLiteral("F"))),
                        s.variantAt(row, s.requireField(p + QStringLiteral("C"))));
        // The dialog is reopened until the decision is accepted or the user cancels, so invalid
        // votes never close it silently.
        while (dlg.exec() == QDialog::Accepted) {
            if (ApplyDecision(p, dlg.rbMaggioranza->isChecked(), dlg.edFavorevoli->text(), dlg.edContrari->text()))
                break;
        }
    }
    refreshStudents();
}
