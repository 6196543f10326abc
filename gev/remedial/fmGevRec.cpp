/*
 * Window for assigning remedial work in one phase: a detail frame with the type and assignment
 * date of the current record, above a grid of students by subjects that BuildClassGrid derives
 * from a RecStore. The constructor lays out and connects the widgets. load fills the phase and
 * type lists and calls Rebuild, which reloads the store, rebuilds m_grid and refills the grid's
 * table, putting the cursor back. Grid columns reach subjects through m_columnSubject, built once
 * by fillRows. Assign and DeleteSelected go through RunChange and refresh one cell on success,
 * while the bulk operations and every failure rebuild the whole grid; m_building keeps handlers
 * quiet during rebuilds.
 */
#include "gev/remedial/fmGevRec.h"

#include "gev/app/gevUGlobals.h"
#include "gev/remedial/recwindow.h"

#include "framework/dataforms/KrDBDateEdit.h"
#include "framework/dataforms/KrDBGrid.h"
#include "framework/dataforms/KrDataSource.h"
#include "framework/dataforms/KrTableModel.h"
#include "framework/forms/KrExceptions.h"
#include "framework/forms/KrMessages.h"
#include "framework/forms/KrWaitCursor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace remedial;

namespace {

// Every tool button shows its text only, with the hint as its tooltip.
QToolButton* toolButton(QWidget* parent, const char* name, const QString& hint, const QString& text) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// Field names of a subject are its iMatRmaId followed by a suffix: 12 and "Desc" give "12Desc".
QString subjectField(int iMatRmaId, const char* part) { return QString::number(iMatRmaId) + QLatin1String(part); }

} // namespace

// --- Detail --------------------------------------------------------------------------------

TfrGevDettRec::TfrGevDettRec(QWidget* parent)
    : TfrKrVuoto(parent), cbTipo(new QComboBox(this)), edDataAttr(new TKrDBDateEdit(this)),
      cbEsito(new QComboBox(this)), edDataVer(new TKrDBDateEdit(this)),
      sbAssegna(new QPushButton(QStringLiteral("Assegna recupero"), this)),
      m_dates({dpk::dateField(QStringLiteral("dRecAttr")), dpk::dateField(QStringLiteral("dRecVer"))}),
      m_source(new TKrDataSource(this)) {
    setObjectName(QStringLiteral("frGevDettRec"));
    cbTipo->setObjectName(QStringLiteral("cbTipo"));
    edDataAttr->setObjectName(QStringLiteral("edDataAttr"));
    cbEsito->setObjectName(QStringLiteral("cbEsito"));
    edDataVer->setObjectName(QStringLiteral("edDataVer"));
    sbAssegna->setObjectName(QStringLiteral("sbAssegna"));
    cbTipo->setMinimumContentsLength(24);
    // m_dates holds one row, the only record the two date editors are bound to; ShowDates rewrites
    // it in place.
    m_dates.append();
    m_dates.post();
    m_source->SetDataSet(&m_dates);
    edDataAttr->SetDataSource(m_source);
    edDataAttr->SetDataField(QStringLiteral("dRecAttr"));
    edDataVer->SetDataSource(m_source);
    edDataVer->SetDataField(QStringLiteral("dRecVer"));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(4, 4, 4, 4);
    m_layout->addLayout(row);
    row->addWidget(new QLabel(QStringLiteral("Tipo di recupero"), this));
    row->addWidget(cbTipo);
    row->addWidget(new QLabel(QStringLiteral("Data assegnazione"), this));
    row->addWidget(edDataAttr);
    auto* esito = new QLabel(QStringLiteral("Esito recupero"), this);
    auto* verifica = new QLabel(QStringLiteral("Data verifica"), this);
    row->addWidget(esito);
    row->addWidget(cbEsito);
    row->addWidget(verifica);
    row->addWidget(edDataVer);
    row->addWidget(sbAssegna);
    row->addStretch(1);
    // The outcome and check date controls are hidden: this frame edits only the type and the
    // assignment date.
    for (QWidget* w : {static_cast<QWidget*>(esito), static_cast<QWidget*>(cbEsito), static_cast<QWidget*>(verifica),
                       static_cast<QWidget*>(edDataVer)})
        w->hide();
    // Starts with today as the assignment date and no check date.
    ShowDates(QDate::currentDate(), QDate());
}

// The rows go before the widgets that show them.
TfrGevDettRec::~TfrGevDettRec() { m_source->SetDataSet(nullptr); }

void TfrGevDettRec::ShowDates(const QDate& assigned, const QDate& checked) {
    m_dates.first();
    m_dates.edit();
    // An invalid date writes null, leaving the editor empty.
    if (assigned.isValid())
        m_dates.field(u"dRecAttr").setDate(assigned);
    else
        m_dates.field(u"dRecAttr").setNull();
    if (checked.isValid())
        m_dates.field(u"dRecVer").setDate(checked);
    else
        m_dates.field(u"dRecVer").setNull();
    m_dates.post();
    m_source->NotifyDataChanged();
}

// --- Grid ----------------------------------------------------------------------------------

TfrGevGrigliaRec::TfrGevGrigliaRec(QWidget* parent)
    : TfrKrVuoto(parent), grGriglia(new TKrDBGrid(this)), m_source(new TKrDataSource(this)) {
    setObjectName(QStringLiteral("frGevGrigliaRec"));
    grGriglia->setObjectName(QStringLiteral("grGriglia"));
    grGriglia->verticalHeader()->hide();
    m_layout->addWidget(grGriglia, 1);
}

TfrGevGrigliaRec::~TfrGevGrigliaRec() { m_source->SetDataSet(nullptr); }

// --- Window --------------------------------------------------------------------------------

TfmGevRec::TfmGevRec(QWidget* owner, const QString& workFolder)
    : TfmKrChildGen(owner), cbFase(new QComboBox(paMain)), cbMostra(new QComboBox(paMain)),
      sbProponi(
          toolButton(paMain, "sbProponi", QStringLiteral("Proponi recuperi in automatico"), QStringLiteral("Proponi"))),
      sbConverti(toolButton(paMain, "sbConverti", QStringLiteral("Converti le tassonomie in recuperi."),
                            QStringLiteral("Converti"))),
      sbCancella(toolButton(paMain, "sbCancella", QStringLiteral("Cancella il recupero selezionato"),
                            QStringLiteral("Cancella"))),
      sbCancellaTutti(toolButton(paMain, "sbCancellaTutti", QStringLiteral("Cancella tutti i recuperi"),
                                 QStringLiteral("Cancella tutti"))),
      frGevDettRec(new TfrGevDettRec(paMain)), frGevGrigliaRec(new TfrGevGrigliaRec(paMain)),
      m_folder(workFolder.isEmpty() ? GevWorkFolder() : workFolder), m_store(m_folder) {
    setObjectName(QStringLiteral("fmGevRec"));
    setWindowTitle(QStringLiteral("Recuperi"));
    cbFase->setObjectName(QStringLiteral("cbFase"));
    cbMostra->setObjectName(QStringLiteral("cbMostra"));
    // Index 0 ("Voti Proposti") is passed on as true to BuildClassGrid and ProposeRecords; index 1
    // as false.
    cbMostra->addItems({QStringLiteral("Voti Proposti"), QStringLiteral("Voti Definitivi")});
    cbFase->setMinimumContentsLength(28);
    frGevDettRec->Tag = 1;
    frGevGrigliaRec->Tag = 2;

    auto* title = new QLabel(QStringLiteral("Gestione dei recuperi"), paMain);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    title->setFont(f);
    auto* header = new QHBoxLayout;
    header->addWidget(title);
    header->addSpacing(20);
    header->addWidget(new QLabel(QStringLiteral("Fase di recupero"), paMain));
    header->addWidget(cbFase);
    header->addWidget(new QLabel(QStringLiteral("Mostra"), paMain));
    header->addWidget(cbMostra);
    header->addStretch(1);
    auto* tools = new QHBoxLayout;
    for (QToolButton* b : {sbProponi, sbConverti, sbCancella, sbCancellaTutti})
        tools->addWidget(b);
    tools->addStretch(1);
    auto* layout = new QVBoxLayout(paMain);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(header);
    layout->addLayout(tools);
    layout->addWidget(frGevDettRec);
    layout->addWidget(frGevGrigliaRec, 1);

    TKrDBGrid* grid = frGevGrigliaRec->grGriglia;
    // The filter turns digit keys on the grid into a type assignment (see eventFilter).
    grid->installEventFilter(this);
    grid->Model()->CellRole = [this](int row, int column, int role) { return cellRole(row, column, role); };
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!m_building)
            followCursor();
    });
    connect(grid, &QAbstractItemView::doubleClicked, this, [this] { Assign(); });
    connect(frGevDettRec->sbAssegna, &QPushButton::clicked, this, [this] { Assign(); });
    // A type picked for a cell that already has a record goes through Assign, which asks for
    // confirmation because the record exists.
    connect(frGevDettRec->cbTipo, &QComboBox::activated, this, [this] {
        // A new type for the record shown is assigned at once.
        const std::optional<Cell> c = CurrentCell();
        if (c && m_grid.cells[c->student][c->subject].iRecId > 0)
            Assign();
    });
    // A new assignment date for an existing record also goes through Assign and its confirmation;
    // on an empty cell it only waits for Assign.
    connect(frGevDettRec->edDataAttr, &TKrDBDateEdit::DateAccepted, this, [this] {
        const std::optional<Cell> c = CurrentCell();
        if (c && m_grid.cells[c->student][c->subject].iRecId > 0)
            Assign();
    });
    connect(sbProponi, &QToolButton::clicked, this, [this] { Propose(); });
    connect(sbConverti, &QToolButton::clicked, this, [this] { Convert(); });
    connect(sbCancella, &QToolButton::clicked, this, [this] { DeleteSelected(); });
    connect(sbCancellaTutti, &QToolButton::clicked, this, [this] { DeleteAll(); });
    // Both changes rebuild; during load they are ignored because m_building is set.
    connect(cbFase, &QComboBox::currentIndexChanged, this, [this] { Rebuild(); });
    connect(cbMostra, &QComboBox::currentIndexChanged, this, [this] { Rebuild(); });
    WatchRevisions(this, m_store, [this] { Rebuild(); });
    load();
}

void TfmGevRec::Creating() {
    if (QMdiSubWindow* sub = SubWindow())
        sub->showMaximized();
    else
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TfmGevRec::load() {
    m_building = true;
    try {
        m_session = ReadSessionInfo(m_folder);
        m_types = ReadTypes(m_folder);
        const QList<Phase> all = ReadPhases(m_folder);
        // Only the phases SessionPhases returns for the session's phase are offered.
        const QList<Phase> phases = SessionPhases(all, m_session.iAnsFreDwgId);
        for (const Phase& p : phases)
            cbFase->addItem(p.sFreSDesc, p.iAnsFreDwgId);
        // With no phase offered, phase() falls back to the session's phase and CanEdit stays
        // false, so the grid can be viewed but not changed.
        if (phases.isEmpty()) {
            m_readOnly = true;
            KrMsgDlg(QStringLiteral("La fase di recupero della sessione (%1) non è presente in \"FasiRec.xml\". "
                                    "I recuperi sono mostrati in sola lettura.")
                         .arg(m_session.iAnsFreDwgId),
                     kmAvviso);
        }
        for (const RecType& t : std::as_const(m_types))
            frGevDettRec->cbTipo->addItem(t.sTreLDesc, t.iTreId);
        // No type is selected until a record is shown or a type is picked.
        frGevDettRec->cbTipo->setCurrentIndex(-1);
        cbFase->setCurrentIndex(phases.isEmpty() ? -1 : 0);
        // These index changes happen with m_building set, so they do not rebuild; the single
        // Rebuild follows below.
        cbMostra->setCurrentIndex(1); // "Voti Definitivi"
    } catch (const std::exception& e) {
        m_building = false;
        KrMsgDlg(KrExceptionMessage(e), kmErrore);
        // Any read failure disables the whole window; m_grid stays empty.
        paMain->setEnabled(false);
        return;
    }
    m_building = false;
    Rebuild();
}

int TfmGevRec::phase() const {
    if (cbFase->currentIndex() >= 0)
        return cbFase->currentData().toInt();
    return m_session.iAnsFreDwgId; // shown read-only
}

// Editing needs an editable session phase, a phase selected and at least one student in the grid.
bool TfmGevRec::CanEdit() const { return !m_readOnly && cbFase->currentIndex() >= 0 && !m_grid.students.isEmpty(); }

void TfmGevRec::updateEnabled() {
    const bool edit = CanEdit();
    // Only visible controls are listed; the hidden outcome and check date widgets are left alone.
    for (QWidget* w :
         std::initializer_list<QWidget*>{sbProponi, sbConverti, sbCancella, sbCancellaTutti, frGevDettRec->sbAssegna,
                                         frGevDettRec->cbTipo, frGevDettRec->edDataAttr})
        w->setEnabled(edit);
}

void TfmGevRec::Rebuild() {
    if (m_building)
        return;
    const KrWaitCursor wait;
    m_building = true;
    TKrDBGrid* grid = frGevGrigliaRec->grGriglia;
    // Saved before the table is emptied, so the cursor can be put back afterwards.
    const QModelIndex was = grid->currentIndex();
    try {
        m_store.Load();
        // On failure m_grid and the table keep their previous contents and only the message is
        // shown.
        m_grid = BuildClassGrid(m_folder, m_session, phase(), cbMostra->currentIndex() == 0, m_store);
    } catch (const std::exception& e) {
        m_building = false;
        KrMsgDlg(KrExceptionMessage(e), kmErrore);
        return;
    }
    // Filled with m_building set, so cursor moves while the table refills do not reach
    // followCursor.
    fillRows();
    m_building = false;
    // The old row is clamped to the new student count: row 10 with 8 students gives 7, and any row
    // with no students gives -1, leaving the cursor unset. Without a previous cursor row 0 is
    // used.
    const int row = was.isValid() ? std::min(was.row(), int(m_grid.students.size()) - 1) : 0;
    if (row >= 0) {
        frGevGrigliaRec->Source()->MoveTo(row);
        // The data source and the view are both moved, and the previous column is kept.
        grid->setCurrentIndex(grid->model()->index(row, was.isValid() ? was.column() : 0));
    }
    updateEnabled();
    followCursor();
}

void TfmGevRec::fillRows() {
    dpk::Table& t = frGevGrigliaRec->Rows();
    TKrDBGrid* grid = frGevGrigliaRec->grGriglia;
    if (m_columnSubject.isEmpty()) {
        // The dataset's fields and the visible columns, once: the subjects do not change.
        std::vector<dpk::FieldDef> fields = {dpk::intField(QStringLiteral("iSitId")),
                                             dpk::stringField(QStringLiteral("Cognome Nome"), 100)};
        // Every subject gets four fields, hidden or not, so the table's fields follow
        // m_grid.subjects one for one.
        for (const GridSubject& s : std::as_const(m_grid.subjects)) {
            fields.push_back(dpk::intField(subjectField(s.iMatRmaId, "PesoRec")));
            fields.push_back(dpk::intField(subjectField(s.iMatRmaId, "Id")));
            fields.push_back(dpk::intField(subjectField(s.iMatRmaId, "RecId")));
            fields.push_back(dpk::stringField(subjectField(s.iMatRmaId, "Desc"), 50));
        }
        t = dpk::Table(fields);
        frGevGrigliaRec->Source()->SetDataSet(&t);
        grid->SetDataSource(frGevGrigliaRec->Source());
        grid->AddColumn(QStringLiteral("Cognome Nome"), QStringLiteral("Cognome Nome"), 150);
        m_columnSubject.append(-1);
        // m_columnSubject maps grid columns to subject indexes, -1 for the name column: subjects
        // [A, B hidden, C] give [-1, 0, 2].
        for (qsizetype i = 0; i < m_grid.subjects.size(); ++i) {
            const GridSubject& s = m_grid.subjects[i];
            if (s.hidden)
                continue;
            grid->AddColumn(subjectField(s.iMatRmaId, "Desc"), s.sMatSDesc, 70);
            m_columnSubject.append(int(i));
        }
        grid->SetFixedCols(1);
    }
    // Each rebuild empties and refills the rows. RecId and PesoRec stay null for a cell with no
    // record, and PesoRec also stays null when the record has no weight.
    t.emptyTable();
    for (qsizetype r = 0; r < m_grid.students.size(); ++r) {
        t.append();
        t.field(u"iSitId").setInt(m_grid.students[r].iSitId);
        t.field(u"Cognome Nome").setString(m_grid.names[r]);
        for (qsizetype i = 0; i < m_grid.subjects.size(); ++i) {
            const GridSubject& s = m_grid.subjects[i];
            const GridCell& c = m_grid.cells[r][i];
            t.field(subjectField(s.iMatRmaId, "Id")).setInt(s.iMatId);
            if (c.iRecId > 0) {
                t.field(subjectField(s.iMatRmaId, "RecId")).setInt(c.iRecId);
                if (c.weight)
                    t.field(subjectField(s.iMatRmaId, "PesoRec")).setInt(*c.weight);
            }
            // Desc, the only visible subject field, is written for every cell.
            t.field(subjectField(s.iMatRmaId, "Desc")).setString(c.text);
        }
        t.post();
    }
    frGevGrigliaRec->Source()->NotifyDataChanged();
    // First leaves the data source on row one; Rebuild then moves it to the saved row.
    frGevGrigliaRec->Source()->First();
}

void TfmGevRec::refreshCell(const Cell& cell) {
    GridCell& c = m_grid.cells[cell.student][cell.subject];
    const GridSubject& s = m_grid.subjects[cell.subject];
    // Only this cell is read back from the store, by the key of its student, its subject and the
    // current phase.
    RefreshCell(c, {m_grid.students[cell.student].iSitId, s.iMatId, phase()}, m_store, m_types);
    dpk::Table& t = frGevGrigliaRec->Rows();
    // setRecNo moves the dataset's current record, so the grid cursor is saved here and restored
    // after the edit.
    const QModelIndex keep = frGevGrigliaRec->grGriglia->currentIndex();
    // Record numbers start at 1: student 0 is record 1.
    t.setRecNo(cell.student + 1);
    t.edit();
    if (c.iRecId > 0)
        t.field(subjectField(s.iMatRmaId, "RecId")).setInt(c.iRecId);
    else
        t.field(subjectField(s.iMatRmaId, "RecId")).setNull();
    if (c.weight)
        t.field(subjectField(s.iMatRmaId, "PesoRec")).setInt(*c.weight);
    else
        t.field(subjectField(s.iMatRmaId, "PesoRec")).setNull();
    t.post();
    frGevGrigliaRec->Source()->NotifyDataChanged();
    frGevGrigliaRec->Source()->MoveTo(keep.row());
    frGevGrigliaRec->grGriglia->setCurrentIndex(keep);
    followCursor();
}

std::optional<TfmGevRec::Cell> TfmGevRec::CurrentCell() const {
    const QModelIndex i = frGevGrigliaRec->grGriglia->currentIndex();
    // Gives nothing for the name column (-1 in m_columnSubject) or outside the grid. The cell uses
    // the subject index, not the grid column.
    if (!i.isValid() || i.row() >= m_grid.students.size() || i.column() >= m_columnSubject.size())
        return std::nullopt;
    const int subject = m_columnSubject[i.column()];
    if (subject < 0)
        return std::nullopt;
    return Cell{i.row(), subject};
}

QVariant TfmGevRec::cellRole(int row, int column, int role) const {
    // Only backgrounds are supplied: the colour of the record's type weight, light grey where the
    // student does not take the subject, and the default otherwise.
    if (role != Qt::BackgroundRole || row >= m_grid.cells.size() || column >= m_columnSubject.size())
        return {};
    const int subject = m_columnSubject[column];
    if (subject < 0)
        return {};
    const GridCell& c = m_grid.cells[row][subject];
    if (c.iRecId > 0)
        return TypeColour(c.weight);
    if (!c.taken)
        return QColor(0xe8, 0xe8, 0xe8); // not the student's subject
    return {};
}

void TfmGevRec::followCursor() {
    const std::optional<Cell> c = CurrentCell();
    // The detail is loaded only for a cell with a record found in the store. Otherwise it keeps
    // what it showed, and Assign on an empty cell uses that type and date.
    if (!c)
        return;
    const GridCell& cell = m_grid.cells[c->student][c->subject];
    if (cell.iRecId <= 0)
        return;
    const RecRecord* r = m_store.FindById(cell.iRecId);
    if (!r)
        return;
    QComboBox* types = frGevDettRec->cbTipo;
    types->setCurrentIndex(r->iTreId ? types->findData(*r->iTreId) : -1);
    frGevDettRec->ShowDates(r->dRecAttr, r->dRecVer);
}

bool TfmGevRec::eventFilter(QObject* watched, QEvent* event) {
    if (watched == frGevGrigliaRec->grGriglia && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Any modifier besides keypad and shift leaves the key to the grid, such as Ctrl with a
        // digit.
        if (key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))
            return false;
        if (const std::optional<int> digit = DigitOfKey(key->key(), key->modifiers() & Qt::KeypadModifier)) {
            AssignDigit(*digit);
            // A digit key is consumed, so the grid does not also handle it.
            return true;
        }
    }
    return TfmKrChildGen::eventFilter(watched, event);
}

void TfmGevRec::AssignDigit(int digit) {
    if (!CanEdit())
        return;
    const RecType* type = TypeOfDigit(m_types, digit);
    // A digit with no matching type clears the type list, so a following Assign asks for a type
    // first.
    if (!type) {
        frGevDettRec->cbTipo->setCurrentIndex(-1);
        KrMsgDlg(QStringLiteral("Tipo corrispondente non trovato!"), kmInformazione);
        return;
    }
    // The type found for the digit is selected in the list and then assigned to the current cell,
    // as if chosen by hand.
    frGevDettRec->cbTipo->setCurrentIndex(frGevDettRec->cbTipo->findData(type->iTreId));
    Assign();
}

void TfmGevRec::Assign() {
    if (!CanEdit())
        return;
    QComboBox* types = frGevDettRec->cbTipo;
    if (types->currentIndex() < 0) {
        KrMsgDlg(QStringLiteral("Impossibile assegnare un recupero. Selezionare prima il tipo corrispondente!"),
                 kmInformazione);
        return;
    }
    const std::optional<Cell> cell = CurrentCell();
    if (!cell)
        return;
    const GridCell& c = m_grid.cells[cell->student][cell->subject];
    // A subject the student does not take (a grey cell) never gets a record.
    if (!c.taken) {
        KrMsgDlg(QStringLiteral("L'alunno non ha questa materia: impossibile assegnare un recupero."), kmInformazione);
        return;
    }
    const RecKey key{m_grid.students[cell->student].iSitId, m_grid.subjects[cell->subject].iMatId, phase()};
    const int type = types->currentData().toInt();
    // An empty assignment date in the detail becomes today.
    QDate assigned = frGevDettRec->edDataAttr->Date();
    if (!assigned.isValid())
        assigned = QDate::currentDate();
    bool done = false;
    // An existing record is changed by its key and id, and only its type and assignment date are
    // set.
    if (c.iRecId > 0) {
        if (KrMsgDlg(QStringLiteral("Recupero già assegnato. Cambiare il tipo di recupero?"), kmConferma,
                     mbYes | mbNo) != mrYes)
            return;
        const qint64 id = c.iRecId;
        done = RunChange(m_store, [&] {
            m_store.Change(key, id, [&](RecRecord& r) {
                r.iTreId = type;
                r.dRecAttr = assigned;
            });
        });
    } else {
        RecRecord r;
        r.iTreId = type; // no outcome, no check: nothing is taken from the record shown before
        r.iMatId = key.iMatId;
        r.iSitId = key.iSitId;
        r.iAnsFreDwgId = key.iAnsFreDwgId;
        r.dRecAttr = assigned;
        done = RunChange(m_store, [&] { m_store.Add(r); });
    }
    // Success refreshes just this cell; failure rebuilds everything from the store.
    if (done)
        refreshCell(*cell);
    else
        Rebuild();
}

void TfmGevRec::DeleteSelected() {
    if (!CanEdit())
        return;
    const std::optional<Cell> cell = CurrentCell();
    // Only a cell with a record can be deleted; the record's id is passed along with its key.
    if (!cell || m_grid.cells[cell->student][cell->subject].iRecId <= 0)
        return;
    if (KrMsgDlg(QStringLiteral("Cancellare il recupero selezionato?"), kmConferma, mbYes | mbNo) != mrYes)
        return;
    const RecKey key{m_grid.students[cell->student].iSitId, m_grid.subjects[cell->subject].iMatId, phase()};
    const qint64 id = m_grid.cells[cell->student][cell->subject].iRecId;
    if (RunChange(m_store, [&] { m_store.Remove(key, id); }))
        refreshCell(*cell);
    else
        Rebuild();
}

void TfmGevRec::DeleteAll() {
    if (!CanEdit())
        return;
    if (KrMsgDlg(QStringLiteral("Cancellare tutti i recuperi per classe e fase selezionati?"), kmConferma,
                 mbYes | mbNo) != mrYes)
        return;
    const int p = phase();
    // Removes every record of the current phase in the store, whichever student it belongs to, and
    // rebuilds whether or not this succeeded.
    RunChange(m_store, [&] { m_store.RemoveWhere([p](const RecRecord& r) { return r.iAnsFreDwgId == p; }); });
    Rebuild();
}

namespace {
// Shared by Propose and Convert, both of which replace the whole phase.
const QString kReplaceQuestion =
    QStringLiteral("Con questa operazione verranno cancellati tutti i recuperi già inseriti. Continuare comunque?");
}

void TfmGevRec::Propose() {
    if (!CanEdit())
        return;
    if (KrMsgDlg(kReplaceQuestion, kmConferma, mbYes | mbNo) != mrYes)
        return;
    const KrWaitCursor wait;
    RunChange(m_store, [&] {
        // ReplacePhase swaps the phase's records for the proposals in one change; the source of
        // the marks follows cbMostra.
        m_store.ReplacePhase(phase(),
                             ProposeRecords(m_folder, m_session, cbMostra->currentIndex() == 0, QDate::currentDate()));
    });
    Rebuild();
}

void TfmGevRec::Convert() {
    if (!CanEdit())
        return;
    // The records first: nothing is deleted when there is nothing to convert.
    Conversion c;
    try {
        // A failure reading the taxonomies is reported before any question and leaves the store
        // untouched.
        c = ConvertTaxonomies(m_folder, m_session, m_types, QDate::currentDate());
    } catch (const std::exception& e) {
        KrMsgDlg(KrExceptionMessage(e), kmErrore);
        return;
    }
    if (c.records.isEmpty()) {
        KrMsgDlg(QStringLiteral("Nessun valore di tassonomia da convertire."), kmInformazione);
        return;
    }
    if (KrMsgDlg(kReplaceQuestion, kmConferma, mbYes | mbNo) != mrYes)
        return;
    // The converted records replace the phase only after the user has confirmed.
    const bool done = RunChange(m_store, [&] { m_store.ReplacePhase(phase(), c.records); });
    Rebuild();
    // Ignored values are reported only when the change succeeded and some were skipped.
    if (done && c.skipped > 0)
        KrMsgDlg(QStringLiteral("Recuperi assegnati: %1. Valori ignorati perché nessun tipo di recupero ha quel "
                                "peso: %2.")
                     .arg(c.records.size())
                     .arg(c.skipped),
                 kmInformazione);
}
