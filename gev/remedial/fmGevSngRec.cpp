/*
 * Shows one student's remedial work in one phase as a grid with one row per subject of the
 * student; the columns are type, date assigned, test, outcome and date checked. Editing uses combo
 * boxes and date editors placed over the current cell inside the grid's viewport. Each commit goes
 * through change(), which runs the work through RunChange on the remedial store and then always
 * rebuilds the grid from the file. The m_building flag stops the signals fired while the window
 * fills its own widgets from starting nested rebuilds or opening editors. Editing needs the
 * "Abilita" box checked and both a phase and a student selected.
 */
#include "gev/remedial/fmGevSngRec.h"

#include "gev/app/gevUGlobals.h"
#include "gev/remedial/recwindow.h"

#include "framework/dataforms/KrDBDateEdit.h"
#include "framework/dataforms/KrDBGrid.h"
#include "framework/dataforms/KrDataSource.h"
#include "framework/dataforms/KrTableModel.h"
#include "framework/forms/KrExceptions.h"
#include "framework/forms/KrMessages.h"
#include "framework/forms/KrWaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace remedial;

namespace {

const char* const kFields[] = {"sMatLDesc", "sTreLDesc", "dDataAttr", "sPvrLDesc", "sEreLDesc", "dDataVer"};

// Returns the name of the first element whose key equals id, or an empty string when id is unset
// or nothing matches; for example, id 4 with types {3,"A"}, {4,"B"} gives "B".
template <typename T> QString nameOf(const QList<T>& list, std::optional<int> id, int T::*key, QString T::*name) {
    if (!id)
        return {};
    for (const T& x : list)
        if (x.*key == *id)
            return x.*name;
    return {};
}

} // namespace

// The editors are children of the grid's viewport, so the viewport-relative cell rectangles that
// EditCurrentCell gets from visualRect can be used as their geometry directly. The table has a
// hidden iMatId field that the grid shows no column for.
TfmGevSngRec::TfmGevSngRec(QWidget* owner, const QString& workFolder)
    : TfmKrChildGen(owner), cbFase(new QComboBox(paMain)), cbAlunno(new QComboBox(paMain)),
      sbCancella(new QToolButton(paMain)), sbCancellaTutti(new QToolButton(paMain)),
      cbAbilita(new QCheckBox(QStringLiteral("Abilita modifiche alla fase selezionata"), paMain)),
      grGriglia(new TKrDBGrid(paMain)), cbTipo(new QComboBox(grGriglia->viewport())),
      cbProva(new QComboBox(grGriglia->viewport())), cbEsito(new QComboBox(grGriglia->viewport())),
      edDataAttr(new TKrDBDateEdit(grGriglia->viewport())), edDataVer(new TKrDBDateEdit(grGriglia->viewport())),
      m_folder(workFolder.isEmpty() ? GevWorkFolder() : workFolder), m_store(m_folder),
      m_rows({dpk::intField(QStringLiteral("iMatId")), dpk::stringField(QStringLiteral("sMatLDesc"), 100),
              dpk::stringField(QStringLiteral("sTreLDesc"), 100), dpk::dateField(QStringLiteral("dDataAttr")),
              dpk::stringField(QStringLiteral("sPvrLDesc"), 100), dpk::stringField(QStringLiteral("sEreLDesc"), 100),
              dpk::dateField(QStringLiteral("dDataVer"))}),
      m_source(new TKrDataSource(this)) {
    setObjectName(QStringLiteral("fmGevSngRec"));
    setWindowTitle(QStringLiteral("Recuperi - Singolo alunno"));
    cbFase->setObjectName(QStringLiteral("cbFase"));
    cbAlunno->setObjectName(QStringLiteral("cbAlunno"));
    sbCancella->setObjectName(QStringLiteral("sbCancella"));
    sbCancellaTutti->setObjectName(QStringLiteral("sbCancellaTutti"));
    cbAbilita->setObjectName(QStringLiteral("cbAbilita"));
    grGriglia->setObjectName(QStringLiteral("grGriglia"));
    cbTipo->setObjectName(QStringLiteral("cbTipo"));
    cbProva->setObjectName(QStringLiteral("cbProva"));
    cbEsito->setObjectName(QStringLiteral("cbEsito"));
    edDataAttr->setObjectName(QStringLiteral("edDataAttr"));
    edDataVer->setObjectName(QStringLiteral("edDataVer"));
    sbCancella->setText(QStringLiteral("Cancella"));
    sbCancella->setToolTip(QStringLiteral("Cancella recupero selezionato"));
    sbCancellaTutti->setText(QStringLiteral("Cancella tutti"));
    cbFase->setMinimumContentsLength(28);
    cbAlunno->setMinimumContentsLength(30);
    grGriglia->verticalHeader()->hide();

    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("Fase recupero"), paMain));
    header->addWidget(cbFase);
    header->addWidget(new QLabel(QStringLiteral("Alunno"), paMain));
    header->addWidget(cbAlunno);
    header->addStretch(1);
    auto* tools = new QHBoxLayout;
    tools->addWidget(sbCancella);
    tools->addWidget(sbCancellaTutti);
    tools->addWidget(cbAbilita);
    tools->addStretch(1);
    auto* layout = new QVBoxLayout(paMain);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(header);
    layout->addLayout(tools);
    layout->addWidget(grGriglia, 1);

    m_source->SetDataSet(&m_rows);
    grGriglia->SetDataSource(m_source);
    grGriglia->AddColumn(QStringLiteral("sMatLDesc"), QStringLiteral("Materia"), 260);
    grGriglia->AddColumn(QStringLiteral("sTreLDesc"), QStringLiteral("Tipo Recupero"), 190);
    grGriglia->AddColumn(QStringLiteral("dDataAttr"), QStringLiteral("Data Attr."), 100);
    grGriglia->AddColumn(QStringLiteral("sPvrLDesc"), QStringLiteral("Prova"), 190);
    grGriglia->AddColumn(QStringLiteral("sEreLDesc"), QStringLiteral("Esito Recupero"), 190);
    grGriglia->AddColumn(QStringLiteral("dDataVer"), QStringLiteral("Data Ver."), 100);
    grGriglia->SetFixedCols(1);
    edDataAttr->SetDataSource(m_source);
    edDataAttr->SetDataField(QStringLiteral("dDataAttr"));
    edDataVer->SetDataSource(m_source);
    edDataVer->SetDataField(QStringLiteral("dDataVer"));
    for (QWidget* w : std::initializer_list<QWidget*>{cbTipo, cbProva, cbEsito, edDataAttr, edDataVer})
        w->hide();

    // Moving the cursor opens the editor for the new cell, except while Rebuild sets the cursor
    // itself. The clicked connection reopens the editor when the user clicks the cell that is
    // already current, where currentChanged does not fire.
    connect(grGriglia->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!m_building)
            EditCurrentCell();
    });
    connect(grGriglia, &QAbstractItemView::clicked, this, [this] { EditCurrentCell(); });
    // An editor's geometry is fixed when it opens, so scrolling closes it rather than leaving it
    // over the wrong cell.
    for (QScrollBar* bar : {grGriglia->verticalScrollBar(), grGriglia->horizontalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] { HideEditors(); });
    // Editing is switched on automatically only for the session's phase. m_building keeps the
    // checkbox's toggled handler from rebuilding, so one phase change gives exactly one Rebuild.
    connect(cbFase, &QComboBox::currentIndexChanged, this, [this] {
        if (m_building)
            return;
        m_building = true;
        cbAbilita->setChecked(phase() == m_session.iAnsFreDwgId);
        m_building = false;
        Rebuild();
    });
    connect(cbAlunno, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_building)
            Rebuild();
    });
    connect(cbAbilita, &QCheckBox::toggled, this, [this] {
        if (!m_building)
            Rebuild();
    });
    // activated fires only on a user choice, not on the setCurrentIndex calls that EditCurrentCell
    // makes when it presets a box, so presetting never writes anything.
    connect(cbTipo, &QComboBox::activated, this, [this](int i) { commitType(i); });
    connect(cbProva, &QComboBox::activated, this, [this](int i) { commitChoice(colProva, i); });
    connect(cbEsito, &QComboBox::activated, this, [this](int i) { commitChoice(colEsito, i); });
    connect(edDataAttr, &TKrDBDateEdit::DateAccepted, this, [this](const QDate& d) { commitDate(colDataAttr, d); });
    connect(edDataVer, &TKrDBDateEdit::DateAccepted, this, [this](const QDate& d) { commitDate(colDataVer, d); });
    connect(sbCancella, &QToolButton::clicked, this, [this] { DeleteSelected(); });
    connect(sbCancellaTutti, &QToolButton::clicked, this, [this] { DeleteAll(); });
    WatchRevisions(this, m_store, [this] { Rebuild(); });
    load();
}

TfmGevSngRec::~TfmGevSngRec() {
    // The editors may still take a focus-out while the window closes: nothing is committed
    // then, and the rows they show are gone before the widgets.
    m_editKey.reset();
    // m_source is a child object that the QObject base deletes only after the m_rows member is
    // gone, so it is detached from the table here first.
    m_source->SetDataSet(nullptr);
}

// Maximized inside the MDI area when hosted in a sub-window, otherwise as a top-level window.
void TfmGevSngRec::Creating() {
    if (QMdiSubWindow* sub = SubWindow())
        sub->showMaximized();
    else
        setWindowState(windowState() | Qt::WindowMaximized);
}

// m_building stays set while the combo boxes fill, because adding the first item already changes
// their current index and would otherwise start a rebuild on each one.
void TfmGevSngRec::load() {
    m_building = true;
    try {
        m_session = ReadSessionInfo(m_folder);
        m_types = ReadTypes(m_folder);
        m_outcomes = ReadOutcomes(m_folder);
        m_tests = ReadTests(m_folder);
        m_students = ReadStudents(m_folder);
        for (const Phase& p : ReadPhases(m_folder))
            cbFase->addItem(p.sFreSDesc, p.iAnsFreDwgId);
    } catch (const std::exception& e) {
        // A failing read leaves every combo box empty and disables the whole panel; no rebuild
        // follows.
        m_building = false;
        KrMsgDlg(KrExceptionMessage(e), kmErrore);
        paMain->setEnabled(false);
        return;
    }
    for (const RecType& t : std::as_const(m_types))
        cbTipo->addItem(t.sTreLDesc, t.iTreId);
    for (const TestKind& t : std::as_const(m_tests))
        cbProva->addItem(t.sPvrLDesc, t.iPvrId);
    for (const Outcome& o : std::as_const(m_outcomes))
        cbEsito->addItem(o.sEreLDesc, o.iEreId);
    for (const Student& s : std::as_const(m_students))
        cbAlunno->addItem(s.Name(), s.iSitId);
    // The session's phase is selected when its id is at least 1 and it appears in the list,
    // otherwise the first phase; for example, session phase 3 not in the list gives index 0, and
    // an empty list gives -1.
    const int session = m_session.iAnsFreDwgId >= 1 ? cbFase->findData(m_session.iAnsFreDwgId) : -1;
    cbFase->setCurrentIndex(session >= 0 ? session : (cbFase->count() > 0 ? 0 : -1));
    cbAlunno->setCurrentIndex(m_students.isEmpty() ? -1 : 0);
    cbAbilita->setChecked(cbFase->currentIndex() >= 0 && phase() == m_session.iAnsFreDwgId);
    m_building = false;
    Rebuild();
}

// 0 stands for no phase selected, as student() uses 0 for no student; Rebuild then loads no
// subjects and the grid stays empty.
int TfmGevSngRec::phase() const { return cbFase->currentIndex() >= 0 ? cbFase->currentData().toInt() : 0; }

int TfmGevSngRec::student() const { return cbAlunno->currentIndex() >= 0 ? cbAlunno->currentData().toInt() : 0; }

bool TfmGevSngRec::CanEdit() const {
    return cbAbilita->isChecked() && cbFase->currentIndex() >= 0 && cbAlunno->currentIndex() >= 0;
}

// Disabling the grid also stops the clicks and cursor moves that would open an editor.
void TfmGevSngRec::applyEnabled() {
    const bool edit = CanEdit();
    grGriglia->setEnabled(edit);
    sbCancella->setEnabled(edit);
    sbCancellaTutti->setEnabled(edit);
}

// Reloads the store and the student's subjects and then refills every row, so it must run after
// each change; calls made while it is already running are ignored.
void TfmGevSngRec::Rebuild() {
    if (m_building)
        return;
    const KrWaitCursor wait;
    HideEditors();
    m_building = true;
    // The cursor is kept by position. Example: a cursor on row 7 becomes row 4 after a rebuild
    // with 5 subjects, and an invalid index counts as row 0, column 0.
    const int row = std::max(0, grGriglia->currentIndex().row());
    const int column = std::max(0, grGriglia->currentIndex().column());
    // If a load fails, the message is shown and the rows are still refilled from the subjects and
    // records kept from before.
    try {
        m_store.Load();
        m_subjects = student() ? StudentSubjects(m_folder, student()) : QList<StudentSubject>{};
    } catch (const std::exception& e) {
        KrMsgDlg(KrExceptionMessage(e), kmErrore);
    }
    m_rows.emptyTable();
    for (const StudentSubject& s : std::as_const(m_subjects)) {
        m_rows.append();
        m_rows.field(u"iMatId").setInt(s.iMatId);
        m_rows.field(u"sMatLDesc").setString(s.sMatLDesc);
        // Only a record for this student, subject and phase fills the other columns; ids missing
        // from the lookup lists and invalid dates leave their cells empty.
        if (const RecRecord* r = m_store.Find({student(), s.iMatId, phase()})) {
            m_rows.field(u"sTreLDesc").setString(nameOf(m_types, r->iTreId, &RecType::iTreId, &RecType::sTreLDesc));
            m_rows.field(u"sPvrLDesc").setString(nameOf(m_tests, r->iPvrId, &TestKind::iPvrId, &TestKind::sPvrLDesc));
            m_rows.field(u"sEreLDesc").setString(nameOf(m_outcomes, r->iEreId, &Outcome::iEreId, &Outcome::sEreLDesc));
            if (r->dRecAttr.isValid())
                m_rows.field(u"dDataAttr").setDate(r->dRecAttr);
            if (r->dRecVer.isValid())
                m_rows.field(u"dDataVer").setDate(r->dRecVer);
        }
        m_rows.post();
    }
    m_source->NotifyDataChanged();
    // The cursor is set while m_building is still true, so no editor opens after a rebuild.
    if (!m_subjects.isEmpty()) {
        const int r = std::min(row, int(m_subjects.size()) - 1);
        m_source->MoveTo(r);
        grGriglia->setCurrentIndex(grGriglia->model()->index(r, column));
    }
    m_building = false;
    applyEnabled();
}

void TfmGevSngRec::HideEditors() {
    // A date typed and not yet accepted is committed first, still to the row it was typed on
    // (the editor may be hidden without losing the focus in the ordinary way).
    for (TKrDBDateEdit* date : {edDataAttr, edDataVer})
        if (m_editKey && date->isVisible() && date->isModified())
            date->Validate();
    for (QWidget* w : std::initializer_list<QWidget*>{cbTipo, cbProva, cbEsito, edDataAttr, edDataVer})
        w->hide();
    // With no key left, any commit signal that arrives later is ignored.
    m_editKey.reset();
}

void TfmGevSngRec::EditCurrentCell() {
    // An editor still open commits first (a date editor does so as it loses the focus).
    HideEditors();
    const QModelIndex i = grGriglia->currentIndex();
    // The subject column is never editable, and rows past the subject list are skipped.
    if (!CanEdit() || !i.isValid() || i.row() >= m_subjects.size() || i.column() == colMateria)
        return;
    // The key is fixed when the editor opens, so a commit reaches this cell even if the cursor has
    // moved in the meantime.
    m_editKey = RecKey{student(), m_subjects[i.row()].iMatId, phase()};
    const RecRecord* r = m_store.Find(*m_editKey);
    QWidget* editor = nullptr;
    switch (i.column()) {
    case colTipo:
        // Each box is preset to the record's value. It is left blank when there is no record, when
        // the value is unset, or when the id is not in the list.
        cbTipo->setCurrentIndex(r && r->iTreId ? cbTipo->findData(*r->iTreId) : -1);
        editor = cbTipo;
        break;
    case colProva:
        cbProva->setCurrentIndex(r && r->iPvrId ? cbProva->findData(*r->iPvrId) : -1);
        editor = cbProva;
        break;
    case colEsito:
        cbEsito->setCurrentIndex(r && r->iEreId ? cbEsito->findData(*r->iEreId) : -1);
        editor = cbEsito;
        break;
    case colDataAttr: editor = edDataAttr; break;
    case colDataVer: editor = edDataVer; break;
    default: return;
    }
    editor->setGeometry(grGriglia->visualRect(i));
    editor->show();
    editor->raise();
    editor->setFocus();
}

// The grid is rebuilt even when the change fails, so it always shows what the file holds; the
// callers here ignore the result.
bool TfmGevSngRec::change(const std::function<void()>& work) {
    const bool done = RunChange(m_store, work);
    Rebuild();
    return done;
}

// Choosing a type updates the record if one exists; otherwise it creates a new record with today
// as the date assigned. The store is reloaded inside the work, so the choice between update and
// add rests on the file's current contents.
void TfmGevSngRec::commitType(int index) {
    if (!m_editKey || index < 0)
        return;
    const RecKey key = *m_editKey;
    const int type = cbTipo->itemData(index).toInt();
    change([&] {
        m_store.Load();
        if (m_store.Find(key)) {
            m_store.Change(key, 0, [&](RecRecord& r) { r.iTreId = type; });
        } else {
            RecRecord r;
            r.iTreId = type;
            r.iMatId = key.iMatId;
            r.iSitId = key.iSitId;
            r.iAnsFreDwgId = key.iAnsFreDwgId;
            r.dRecAttr = QDate::currentDate();
            m_store.Add(r);
        }
    });
}

void TfmGevSngRec::commitChoice(Column column, int index) {
    if (!m_editKey || index < 0)
        return;
    const RecKey key = *m_editKey;
    QComboBox* box = column == colProva ? cbProva : cbEsito;
    const int id = box->itemData(index).toInt();
    // A test or outcome needs a record, which only a type creates. Without one, the box is cleared
    // and the grid is refreshed rather than anything being added.
    if (!m_store.Find(key)) {
        box->setCurrentIndex(-1); // nothing to set it on
        Rebuild();
        return;
    }
    change([&] {
        m_store.Change(key, 0, [&](RecRecord& r) {
            if (column == colProva)
                r.iPvrId = id;
            else
                r.iEreId = id;
        });
    });
}

void TfmGevSngRec::commitDate(Column column, const QDate& date) {
    if (!m_editKey)
        return;
    const RecKey key = *m_editKey;
    // A date is likewise written only onto an existing record; the rebuild puts the cell back to
    // what the file holds.
    if (!m_store.Find(key)) {
        Rebuild(); // the cell goes back to empty
        return;
    }
    change([&] {
        m_store.Change(key, 0, [&](RecRecord& r) {
            if (column == colDataAttr)
                r.dRecAttr = date;
            else
                r.dRecVer = date;
        });
    });
}

// Nothing happens when the current cell has no record; otherwise the record is removed only after
// a yes to the confirmation.
void TfmGevSngRec::DeleteSelected() {
    const QModelIndex i = grGriglia->currentIndex();
    if (!CanEdit() || !i.isValid() || i.row() >= m_subjects.size())
        return;
    const RecKey key{student(), m_subjects[i.row()].iMatId, phase()};
    if (!m_store.Find(key))
        return;
    if (KrMsgDlg(QStringLiteral("Cancellare il recupero selezionato?"), kmConferma, mbYes | mbNo) != mrYes)
        return;
    change([&] { m_store.Remove(key, 0); });
}

// Removes every record of the student in the current phase, across all subjects. The confirmation
// is asked even when there are no records.
void TfmGevSngRec::DeleteAll() {
    if (!CanEdit())
        return;
    if (KrMsgDlg(QStringLiteral("Cancellare tutti i recuperi dell'alunno selezionato?"), kmConferma, mbYes | mbNo) !=
        mrYes)
        return;
    const int sit = student();
    const int p = phase();
    change([&] { m_store.RemoveWhere([&](const RecRecord& r) { return r.iSitId == sit && r.iAnsFreDwgId == p; }); });
}
