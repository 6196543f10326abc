/*
 * Window for entering the outcome of each student's remedial work in one phase, as a grid of
 * students by outcome columns whose cells are coloured by the outcome's weight. load reads the
 * session, types, outcomes, columns, students and phases once and builds the grid's table.
 * SelectPhase then sets the checkbox and calls Rebuild, which reloads the RecStore and recomputes
 * m_cells, the per-cell state the grid's background role reads. Single-cell edits go through
 * RunChange and update m_cells in place when they succeed, while a failure rebuilds from the
 * store. m_building keeps signal handlers from acting while the code itself changes the widgets.
 */
#include "gev/remedial/fmGevEsitiRec.h"

#include "gev/app/gevUGlobals.h"
#include "gev/remedial/recwindow.h"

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
#include <QPushButton>
#include <QVBoxLayout>

using namespace remedial;

TfmGevEsitiRec::TfmGevEsitiRec(QWidget* owner, const QString& workFolder)
    : TfmKrChildGen(owner), cbFase(new QComboBox(paMain)),
      cbAbilita(new QCheckBox(QStringLiteral("Abilita modifiche fase selezionata"), paMain)),
      laTipo(new QLabel(QStringLiteral("Tipo Recupero:"), paMain)), cbEsito(new QComboBox(paMain)),
      sbTassonomie(new QPushButton(QStringLiteral("Assegna esiti da Tassonomie"), paMain)),
      sbCancella(new QPushButton(QStringLiteral("Cancella selezionato"), paMain)), grGriglia(new TKrDBGrid(paMain)),
      m_folder(workFolder.isEmpty() ? GevWorkFolder() : workFolder), m_store(m_folder),
      m_source(new TKrDataSource(this)) {
    setObjectName(QStringLiteral("fmGevEsitiRec"));
    setWindowTitle(QStringLiteral("Esiti dei recuperi"));
    cbFase->setObjectName(QStringLiteral("cbFase"));
    cbAbilita->setObjectName(QStringLiteral("cbAbilita"));
    laTipo->setObjectName(QStringLiteral("laTipo"));
    cbEsito->setObjectName(QStringLiteral("cbEsito"));
    sbTassonomie->setObjectName(QStringLiteral("sbTassonomie"));
    sbCancella->setObjectName(QStringLiteral("sbCancella"));
    grGriglia->setObjectName(QStringLiteral("grGriglia"));
    grGriglia->verticalHeader()->hide();
    cbFase->setMinimumContentsLength(28);
    cbEsito->setMinimumContentsLength(24);
    cbEsito->setPlaceholderText(QStringLiteral("Scegliere un esito"));
    laTipo->setMinimumWidth(260);

    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("Fase di recupero"), paMain));
    header->addWidget(cbFase);
    header->addWidget(cbAbilita);
    header->addStretch(1);
    auto* tools = new QHBoxLayout;
    tools->addWidget(laTipo);
    tools->addWidget(new QLabel(QStringLiteral("Esito Recupero"), paMain));
    tools->addWidget(cbEsito);
    tools->addWidget(sbTassonomie);
    tools->addWidget(sbCancella);
    tools->addStretch(1);
    auto* layout = new QVBoxLayout(paMain);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(header);
    layout->addLayout(tools);
    layout->addWidget(grGriglia, 1);

    // Grid column 0 is the name; column c stands for m_columns[c - 1], as Value maps it. Cells
    // without remedial work get no background.
    grGriglia->Model()->CellRole = [this](int row, int column, int role) -> QVariant {
        if (role == Qt::BackgroundRole && Value(row, column).has)
            return Colour(row, column);
        return {};
    };
    // The cursor, phase and checkbox handlers are silenced by m_building while the code itself
    // changes those widgets.
    connect(grGriglia->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!m_building)
            selectCell();
    });
    connect(cbFase, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_building)
            SelectPhase(index);
    });
    connect(cbAbilita, &QCheckBox::toggled, this, [this] {
        if (!m_building)
            Rebuild();
    });
    // activated, unlike currentIndexChanged, fires only on the user's choice, so the
    // setCurrentIndex calls of Rebuild and selectCell write nothing.
    connect(cbEsito, &QComboBox::activated, this, [this](int index) { ChooseOutcome(index); });
    connect(sbCancella, &QPushButton::clicked, this, [this] { ClearOutcome(); });
    connect(sbTassonomie, &QPushButton::clicked, this, [this] { ImportTaxonomies(); });
    WatchRevisions(this, m_store, [this] { Rebuild(); });
    load();
}

// The rows go before the widgets that show them.
TfmGevEsitiRec::~TfmGevEsitiRec() { m_source->SetDataSet(nullptr); }

void TfmGevEsitiRec::Creating() {
    if (QMdiSubWindow* sub = SubWindow())
        sub->showMaximized();
    else
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TfmGevEsitiRec::load() {
    // Raised so that filling cbFase does not reach SelectPhase through currentIndexChanged before
    // the table exists.
    m_building = true;
    try {
        m_session = ReadSessionInfo(m_folder);
        m_types = ReadTypes(m_folder);
        m_outcomes = ReadOutcomes(m_folder);
        m_columns = OutcomeColumns(m_folder);
        m_students = ReadStudents(m_folder);
        for (const Phase& p : ReadPhases(m_folder))
            cbFase->addItem(p.sFreSDesc, p.iAnsFreDwgId);
    } catch (const std::exception& e) {
        // Any read failure leaves the window disabled with no grid; nothing after this point runs.
        m_building = false;
        KrMsgDlg(KrExceptionMessage(e), kmErrore);
        paMain->setEnabled(false);
        return;
    }
    for (const Outcome& o : std::as_const(m_outcomes))
        cbEsito->addItem(o.sEreLDesc, o.iEreId);
    // The table holds the student's id and name and one int field per outcome column, named by its
    // iMatId. Those fields are never filled, so a subject cell shows only the colour from m_cells.
    std::vector<dpk::FieldDef> fields = {dpk::intField(QStringLiteral("iSitId")),
                                         dpk::stringField(QStringLiteral("sCognomeNome"), 100)};
    for (const OutcomeColumn& c : std::as_const(m_columns))
        fields.push_back(dpk::intField(QString::number(c.iMatId)));
    m_rows = dpk::Table(fields);
    for (const Student& s : std::as_const(m_students)) {
        m_rows.append();
        m_rows.field(u"iSitId").setInt(s.iSitId);
        m_rows.field(u"sCognomeNome").setString(s.Name());
        m_rows.post();
    }
    m_source->SetDataSet(&m_rows);
    grGriglia->SetDataSource(m_source);
    grGriglia->AddColumn(QStringLiteral("sCognomeNome"), QStringLiteral("Cognome e Nome"), 200);
    for (const OutcomeColumn& c : std::as_const(m_columns))
        grGriglia->AddColumn(QString::number(c.iMatId), c.sMatSDesc, 60);
    grGriglia->SetFixedCols(1);
    // The phase chosen for outcome entry, else the first.
    int index = cbFase->count() > 0 ? 0 : -1;
    if (const std::optional<TgevPhase>& chosen = GevOutcomePhase()) {
        m_outcomePhase = chosen->iAnsFreDwgId;
        if (cbFase->findData(m_outcomePhase) >= 0)
            index = cbFase->findData(m_outcomePhase);
    }
    cbFase->setCurrentIndex(index);
    // Cleared before SelectPhase, whose Rebuild would otherwise return at once.
    m_building = false;
    SelectPhase(index);
}

// 0 stands for no phase selected.
int TfmGevEsitiRec::phase() const { return cbFase->currentIndex() >= 0 ? cbFase->currentData().toInt() : 0; }

void TfmGevEsitiRec::SelectPhase(int index) {
    m_building = true;
    cbFase->setCurrentIndex(index);
    // Example: with m_outcomePhase 7, choosing phase 7 ticks the box and any other phase clears
    // it. The user can still tick it by hand, which triggers Rebuild through toggled.
    cbAbilita->setChecked(index >= 0 && m_outcomePhase > 0 && phase() == m_outcomePhase);
    m_building = false;
    Rebuild();
}

void TfmGevEsitiRec::Rebuild() {
    if (m_building)
        return;
    const KrWaitCursor wait;
    // Nothing stays chosen from before: the list waits for a cell.
    laTipo->setText(QString());
    cbEsito->setCurrentIndex(-1);
    cbEsito->setEnabled(false);
    sbCancella->setEnabled(false);
    // A store that fails to load is reported, and the grid is still rebuilt from what m_store
    // holds.
    try {
        m_store.Load();
    } catch (const std::exception& e) {
        KrMsgDlg(KrExceptionMessage(e), kmErrore);
    }
    m_cells.clear();
    const int p = phase();
    for (const Student& s : std::as_const(m_students)) {
        QList<CellValue> row;
        for (const OutcomeColumn& c : std::as_const(m_columns)) {
            CellValue v;
            // Three states result: no record (has false), a record with no outcome (weight -1),
            // and a record with an outcome, whose weight is taken from m_outcomes.
            if (const RecRecord* r = m_store.Find({s.iSitId, c.iMatId, p})) {
                v.has = true;
                v.weight = -1;
                if (r->iEreId) {
                    v.weight.reset(); // an unknown outcome or one without weight
                    for (const Outcome& o : std::as_const(m_outcomes))
                        if (o.iEreId == *r->iEreId)
                            v.weight = o.iPesoRec;
                }
            }
            row.append(v);
        }
        m_cells.append(row);
    }
    m_source->NotifyDataChanged();
    applyEnabled();
}

void TfmGevEsitiRec::applyEnabled() {
    const bool edit = cbAbilita->isChecked() && cbFase->currentIndex() >= 0 && !m_students.isEmpty();
    grGriglia->setEnabled(edit);
    sbTassonomie->setEnabled(edit);
    // Only disabling happens here; cbEsito and sbCancella are enabled cell by cell in selectCell.
    if (!edit) {
        sbCancella->setEnabled(false);
        cbEsito->setEnabled(false);
    }
}

TfmGevEsitiRec::CellValue TfmGevEsitiRec::Value(int row, int column) const {
    // Column 0 is the name column and gives an empty value; columns 1 to n map to m_columns[column
    // - 1].
    if (row < 0 || row >= m_cells.size() || column < 1 || column > m_columns.size())
        return {};
    return m_cells[row][column - 1];
}

QColor TfmGevEsitiRec::Colour(int row, int column) const { return OutcomeColour(Value(row, column).weight); }

std::optional<RecKey> TfmGevEsitiRec::currentKey() const {
    const QModelIndex i = grGriglia->currentIndex();
    // The name column, rows past the students, or no phase give no key. Otherwise the key pairs
    // the student, the column's iMatId and the phase.
    if (!i.isValid() || i.column() < 1 || i.column() > m_columns.size() || i.row() >= m_students.size() ||
        cbFase->currentIndex() < 0)
        return std::nullopt;
    return RecKey{m_students[i.row()].iSitId, m_columns[i.column() - 1].iMatId, phase()};
}

void TfmGevEsitiRec::selectCell() {
    const std::optional<RecKey> key = currentKey();
    const RecRecord* r = key ? m_store.Find(*key) : nullptr;
    // Outcome and clear are offered only for a cell that has a record, and only while editing is
    // ticked.
    const bool edit = r && cbAbilita->isChecked();
    if (!r) {
        laTipo->setText(QString());
        cbEsito->setCurrentIndex(-1);
    } else {
        // Shown when the record has no type or its type is not among m_types.
        QString type = QStringLiteral("Recupero Generico");
        for (const RecType& t : std::as_const(m_types))
            if (r->iTreId && t.iTreId == *r->iTreId)
                type = t.sTreLDesc;
        laTipo->setText(QStringLiteral("Tipo Recupero: ") + type);
        // findData gives -1 for an outcome not in the list, leaving the placeholder.
        cbEsito->setCurrentIndex(r->iEreId ? cbEsito->findData(*r->iEreId) : -1);
    }
    cbEsito->setEnabled(edit);
    sbCancella->setEnabled(edit);
}

void TfmGevEsitiRec::ChooseOutcome(int index) {
    const std::optional<RecKey> key = currentKey();
    if (!key || index < 0 || !cbAbilita->isChecked())
        return;
    const int ere = cbEsito->itemData(index).toInt();
    // The record is looked up again in the file when it is written.
    if (!RunChange(m_store, [&] { m_store.Change(*key, 0, [&](RecRecord& r) { r.iEreId = ere; }); })) {
        Rebuild();
        return;
    }
    // On success only this cell is updated in m_cells, avoiding a full Rebuild that would reset
    // the type label and the outcome list.
    const QModelIndex i = grGriglia->currentIndex();
    CellValue& v = m_cells[i.row()][i.column() - 1];
    v.has = true;
    // Reset first so that an outcome missing from m_outcomes ends with no weight, as Rebuild would
    // give.
    v.weight.reset();
    for (const Outcome& o : std::as_const(m_outcomes))
        if (o.iEreId == ere)
            v.weight = o.iPesoRec;
    m_source->NotifyDataChanged();
    // The cursor is set back to the edited cell after the data change notice.
    grGriglia->setCurrentIndex(i);
}

void TfmGevEsitiRec::ClearOutcome() {
    const std::optional<RecKey> key = currentKey();
    if (!key || !cbAbilita->isChecked())
        return;
    if (!RunChange(m_store, [&] { m_store.Change(*key, 0, [](RecRecord& r) { r.iEreId.reset(); }); })) {
        Rebuild();
        return;
    }
    const QModelIndex i = grGriglia->currentIndex();
    // {true, -1}: the record stays, now without an outcome, the same state Rebuild derives.
    m_cells[i.row()][i.column() - 1] = {true, -1};
    cbEsito->setCurrentIndex(-1);
    m_source->NotifyDataChanged();
    grGriglia->setCurrentIndex(i);
}

void TfmGevEsitiRec::ImportTaxonomies() {
    if (!cbAbilita->isChecked() || cbFase->currentIndex() < 0)
        return;
    QList<OutcomeValue> values;
    try {
        // A failure to read the taxonomy values is reported and the store is left untouched.
        values = ReadOutcomeValues(m_folder, m_session, phase());
    } catch (const std::exception& e) {
        KrMsgDlg(KrExceptionMessage(e), kmErrore);
        return;
    }
    OutcomeImport result;
    const bool done = RunChange(m_store, [&] { result = ImportOutcomes(m_store, values, m_outcomes); });
    // Rebuilt whether or not the change succeeded, so the grid matches the store; the counts are
    // shown only when it did.
    Rebuild();
    if (done)
        KrMsgDlg(QStringLiteral("Esiti assegnati: %1. Valori ignorati (nessun esito con quel peso o nessun "
                                "recupero): %2.")
                     .arg(result.changed)
                     .arg(result.skipped),
                 kmInformazione);
}
