/*
 * Lays out the grid for the class board (students by subject and component) or for one student
 * (subjects by component), loads it from the sheet's file or from the class board's page, and
 * sends a student's values back there. Edits go from the grid to the sheet: each text change
 * reaches the sheet, and the cell being left is checked before the selection may move. The sheet's
 * CellChanged signal then brings the grid text, the average and the side summary back in line. The
 * side summary scrolls with the grid one row apart and shares the traceability flag. Inizializza
 * sets up the sheet, the layout and the working copy before anything is loaded into them.
 */
#include "gev/board/frdunCarVot.h"

#include "framework/forms/KrMessages.h"
#include "framework/forms/KrToolBar.h"
#include "framework/forms/KrWaitCursor.h"
#include "gev/board/dmdunActivations.h"
#include "gev/board/dmdunParVis.h"
#include "gev/board/frdunEsMeCr.h"
#include "gev/classdata/averages.h"
#include "platform/files/paths.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QScrollBar>
#include <QSet>
#include <QStyle>

#include <algorithm>

TfrdunCarVot::TfrdunCarVot(TdmdunDataSets& dataSets, TdmdunActivations& activations, QWidget* parent)
    : TfrdunCarBs(dataSets, activations, parent), m_foglio(std::make_unique<board::GradeSheet>()),
      frdunEsMeCr1(new TfrdunEsMeCr(dataSets)), cdsTmp(m_foglio->Copia), cdsModifiche(m_foglio->Modifiche) {
    // The three actions go after a separator in the custom toolbar and start hidden; Inizializza
    // decides which are shown for the data kind and page kind.
    aPass = makeAction("aPass", QStringLiteral("Passaggio voti proposti a voti"),
                       QStringLiteral("Passaggio dei voti proposti a voti"), QStyle::SP_ArrowRight);
    tbDebiti = makeAction("tbDebiti", QStringLiteral("Calcola i crediti"), QStringLiteral("Calcola i crediti"),
                          QStyle::SP_FileDialogEnd);
    tbTraccia = makeAction("tbTraccia", QStringLiteral("Tracciabilità"), QStringLiteral("Colora i voti modificati"),
                           QStyle::SP_FileDialogBack);
    tbTraccia->setCheckable(true);
    xoaCustom->addSeparator();
    for (QAction* a : {aPass, tbDebiti, tbTraccia}) {
        xoaCustom->addAction(a);
        a->setVisible(false);
    }
    connect(tbTraccia, &QAction::toggled, this, [this](bool on) { cambiaTracciabilita(on); });

    // The side summary stands at the right of the grid and scrolls with it.
    AddBesideGrid(frdunEsMeCr1);
    // The summary reads the page grid's colours when it paints, and reads the traceability flag
    // through this pointer, so toggling tbTraccia reaches both grids.
    frdunEsMeCr1->GrigliaPagina = grGrid;
    frdunEsMeCr1->Tracciabilita = &m_act.Traceability;
    // The summary has one heading row and the class grid two, so the same student is at grid row =
    // summary row + 1. For example, summary top row 3 puts the grid's top row at 4. The other
    // direction applies only while the summary is shown.
    connect(frdunEsMeCr1->grDettaglio->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { grGrid->SetTopRow(frdunEsMeCr1->grDettaglio->TopRow() + 1); });
    connect(grGrid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (frdunEsMeCr1->isVisible())
            frdunEsMeCr1->grDettaglio->SetTopRow(grGrid->TopRow() - 1);
    });

    // The grid's editor reports each text change to the sheet, and Backspace releases are handled
    // for blank cells. The sheet's CellChanged brings the grid, the averages and the summary back
    // in line after any accepted value.
    grGrid->OnSetEditText = [this](int col, int row, const QString& text) { testoModificato(col, row, text); };
    grGrid->OnKeyUp = [this](int key, Qt::KeyboardModifiers) { tastoRilasciato(key); };
    frdunEsMeCr1->OnAlunnoScelto = [this](int row) { scegliAlunno(row); };
    connect(m_foglio.get(), &board::GradeSheet::CellChanged, this,
            [this](int col, int row, bool copyChanged) { cellaCambiata(col, row, copyChanged); });
}

// The grid shows the sheet's records: it goes before the sheet does.
TfrdunCarVot::~TfrdunCarVot() {
    // With no page grid, the summary's painting falls back to default colours. Disconnecting its
    // scroll bar stops the scroll lambda from reaching this page while it is torn down.
    frdunEsMeCr1->GrigliaPagina = nullptr;
    frdunEsMeCr1->grDettaglio->verticalScrollBar()->disconnect(this);
    LasciaGriglia();
}

// --- Set-up --------------------------------------------------------------------------------

void TfrdunCarVot::Inizializza(TdunTipoDati tipoDati) {
    // The sheet is set up with the kind, page kind, folder and class ids before the working copy
    // is inspected or the layout is built.
    TfrdunCarBs::Inizializza(tipoDati);
    board::GradeSheet& foglio = *m_foglio;
    foglio.SetUp(tipoDati, TdunTipoCar(TipoCar()), Cartella(), m_ds.ClsId, m_ds.ClsSesId);
    // The class board's averages are computed from the working copy from the start. A copy
    // that still holds values a previous run of the program did not save (it was ended
    // before saving) can give them back; otherwise it is made again from the saved file.
    std::vector<board::GradeSheet::UnsavedValue> nonSalvati;
    // A single student's page starts from the saved file: whatever an earlier student's page
    // left in the copy unsaved was given up.
    if (TipoCar() == tcAlunno && !FileCopia(tipoDati).isEmpty())
        RinnovaCopiaDiLavoro();
    // If the user answers no, or nothing was left unsaved, the copy is rebuilt from the saved
    // file. Otherwise the old copy is kept, so the values can still be recovered after the grid is
    // loaded.
    if (TipoCar() == tcClasse && !FileCopia(tipoDati).isEmpty()) {
        nonSalvati = foglio.UnsavedValues();
        if (!nonSalvati.empty() &&
            KrMsgDlg(tipoDati == tdVoti
                         ? QStringLiteral("Sono presenti voti non salvati di una sessione precedente. Recuperarli?")
                         : QStringLiteral(
                               "Sono presenti voti proposti non salvati di una sessione precedente. Recuperarli?"),
                     kmConferma, mbYes | mbNo) != mrYes)
            nonSalvati.clear();
        if (nonSalvati.empty())
            RinnovaCopiaDiLavoro();
        else
            foglio.KeepWorkingCopy();
    }
    // The grid is emptied before the layout functions size it again, and the study plans cached
    // for an earlier class or student are dropped.
    grGrid->SetColCount(0);
    grGrid->SetRowCount(0);
    m_ds.ResetStudyPlanCache();

    m_domanda = DatiDelTipo(tipoDati).domanda.toString();
    aFormSel->setVisible(DatiDelTipo(tipoDati).selezione);
    // Passing proposals to grades is offered only on the grades page, and only when both the
    // grades and the proposals flags are set. A single student's page disables it while the class
    // board is open.
    aPass->setVisible(tipoDati == tdVoti && m_ds.Flags.Vot != 0 && m_ds.Flags.Vtp != 0);
    aPass->setEnabled(!(TipoCar() == tcAlunno && m_act.ClassBoardOpen));

    // The levels are loaded before the layout and the load, because values are checked against the
    // levels of their cell's component.
    foglio.LoadLevels();
    if (TipoCar() == tcAlunno)
        impostaGrigliaAlunno();
    else
        impostaGriglia();
    ApplicaParametri();
    Ricarica();
    // Recovery runs only after Ricarica, once the cells exist. The page counts as modified only if
    // at least one value was actually put back.
    if (!nonSalvati.empty()) {
        if (foglio.Recover(nonSalvati) > 0)
            grGrid->SetModificato(true);
        grGrid->viewport()->update();
    }
    // The summary label starts on the first data row.
    AggiornaMedia(grGrid->nRowIntest());

    // By default the summary and both extra actions are hidden. The summary appears only on the
    // class board for grades (editable) or proposals (view only). Per-student averages and the
    // traceability button are only for grades.
    frdunEsMeCr1->hide();
    tbDebiti->setVisible(false);
    tbTraccia->setVisible(false);
    if (TipoCar() == tcClasse && (tipoDati == tdVoti || tipoDati == tdVotiProposti)) {
        frdunEsMeCr1->SoloVisione = tipoDati == tdVotiProposti;
        frdunEsMeCr1->Visualizza();
        frdunEsMeCr1->RidimensionaGriglia(grGrid->ShownRowHeight());
        frdunEsMeCr1->show();
        if (tipoDati == tdVoti) {
            AggiornaRiepiloghi();
            tbTraccia->setVisible(true);
        }
    }
}

// Rows are the students; columns the subjects (with their components for the grade-like
// kinds, in a second heading row).
void TfrdunCarVot::impostaGriglia() {
    // Index 0 of each heading list is skipped by every loop, so list index c is grid column c, and
    // the component list is read at the same index as the subject list. Each column is therefore
    // one subject–component pair.
    m_headings.clear();
    const THeadingList<TRecMat>* subjects = &m_ds.ClassSubjects;
    const THeadingList<TRecCmp>* components = nullptr;
    if (TipoDati() == tdVoti || TipoDati() == tdVotiProposti) {
        subjects = &m_ds.ClassGradeSubjects;
        components = &m_ds.ClassGradeComponents;
    } else if (TipoDati() == tdTassonomie) {
        subjects = &m_ds.ClassTaxonomySubjects;
        components = &m_ds.ClassTaxonomyComponents;
    }
    // The grade-like kinds and taxonomies have a second heading row for components. Other kinds
    // have only subjects.
    const int headingRows = components ? 2 : 1;
    std::vector<board::GradeSheet::Column> columns(std::size_t(std::max(subjects->count(), 1)));
    // Student i (from 1) goes to row headingRows + i − 1. With two heading rows, student 1 is at
    // row 2. The vector is sized to the grid's row count, so entries for heading rows stay null.
    std::vector<const TRecAna*> students(std::size_t(headingRows + m_ds.Students.count() - 1));
    TvikStringGrid& g = *grGrid;
    g.SetnRowIntest(headingRows);
    g.SetnColIntest(1);
    g.SetColCount(subjects->count());
    g.SetRowCount(headingRows + m_ds.Students.count() - 1);
    for (int c = 1; c < subjects->count(); ++c) {
        columns[std::size_t(c)].subject = Conserva(subjects->sharedRecord(c));
        g.SetObjects(c, 0, columns[std::size_t(c)].subject);
        g.SetCells(c, 0, subjects->text(c));
        if (components) {
            columns[std::size_t(c)].component = Conserva(components->sharedRecord(c));
            g.SetObjects(c, 1, columns[std::size_t(c)].component);
            g.SetCells(c, 1, components->text(c));
        }
    }
    for (int i = 1; i < m_ds.Students.count(); ++i) {
        const int r = headingRows + i - 1;
        students[std::size_t(r)] = Conserva(m_ds.Students.sharedRecord(i));
        g.SetObjects(0, r, students[std::size_t(r)]);
        g.SetCells(0, r, m_ds.Students.text(i));
    }
    // The sheet receives the same column records and student records the grid holds as cell
    // objects, so both refer to the same data.
    m_foglio->SetLayout(headingRows, 1, std::move(columns), std::move(students));
}

// Rows are the student's subjects, columns the components of the student's subjects (one
// column headed "Assenze" or "Aiuti" for absences and aids).
void TfrdunCarVot::impostaGrigliaAlunno() {
    m_headings.clear();
    const bool taxonomies = TipoDati() == tdTassonomie;
    const THeadingList<TRecMat>& subjects = taxonomies ? m_ds.StudentTaxonomySubjects : m_ds.StudentGradeSubjects;
    const THeadingList<TRecCmp>& components = taxonomies ? m_ds.StudentTaxonomyComponents : m_ds.StudentGradeComponents;
    // Kinds with levels get one column per component. The others get a single value column after
    // the heading column, so columnCount 2.
    const bool levels = DatiDelTipo(TipoDati()).livelli;
    const int columnCount = levels ? components.count() : 2;
    TvikStringGrid& g = *grGrid;
    g.SetnRowIntest(1);
    g.SetnColIntest(1);
    g.SetColCount(std::max(columnCount, 1));
    g.SetRowCount(std::max(subjects.count(), 1));
    std::vector<board::GradeSheet::Column> columns(std::size_t(std::max(columnCount, 1)));
    if (levels) {
        for (int c = 1; c < components.count(); ++c) {
            columns[std::size_t(c)].component = Conserva(components.sharedRecord(c));
            g.SetObjects(c, 0, columns[std::size_t(c)].component);
            g.SetCells(c, 0, components.text(c));
        }
    } else {
        g.SetCells(1, 0, TipoDati() == tdAssenze ? QStringLiteral("Assenze") : QStringLiteral("Aiuti"));
    }
    // Every data row belongs to the selected student; row 0 is the heading row. Here the subject
    // changes by row rather than by column, so rowSubjects is passed to the sheet.
    std::vector<const TRecAna*> students(std::size_t(std::max(subjects.count(), 1)), AlunnoScelto());
    students[0] = nullptr;
    std::vector<const TRecMat*> rowSubjects(students.size(), nullptr);
    for (int r = 1; r < subjects.count(); ++r) {
        rowSubjects[std::size_t(r)] = Conserva(subjects.sharedRecord(r));
        g.SetObjects(0, r, rowSubjects[std::size_t(r)]);
        g.SetCells(0, r, subjects.text(r));
    }
    m_foglio->SetLayout(1, 1, std::move(columns), std::move(students), std::move(rowSubjects));
}

board::GradeSheet::Admits TfrdunCarVot::ammessiAlunno() {
    // Absences and aids of every subject of the student; a value with levels where the study
    // plan has the subject together with the component.
    if (!DatiDelTipo(TipoDati()).livelli)
        return [](const TRecAna&, const TRecMat&, const TRecCmp*) { return true; };
    // The study plan is read into m_pianoStudi under a key built from the student, year and plan
    // ids. Each entry gives a pair (subject id, component scale id). For example, an entry ("12",
    // 5) admits the cell whose subject id is 12 and whose component's iCmpScaId is 5.
    QSet<QPair<int, int>> pairs;
    if (const TRecAna* a = AlunnoScelto()) {
        m_ds.StudentStudyPlan(a->iAnaId, m_ds.AnsId, false, m_pianoStudi,
                              QStringLiteral("0|%1|%2|%3").arg(a->iAnaId).arg(m_ds.AnsId).arg(a->iPstId));
        for (const auto& entry : std::as_const(m_pianoStudi))
            pairs.insert({entry.first.toInt(), entry.second});
    }
    // The set is captured by value, so the returned function stays usable after this call. A cell
    // with no component, or any cell when no student is selected, is not admitted.
    return [pairs](const TRecAna&, const TRecMat& m, const TRecCmp* k) {
        return k && pairs.contains({m.id, k->iCmpScaId});
    };
}

// --- Loading -------------------------------------------------------------------------------

void TfrdunCarVot::Carica() {
    const KrWaitCursor wait;
    grGrid->SetModificato(false);
    // A single student's page admits cells by the study plan. The class board admits, per student,
    // the subjects MaterieAlunno gives for that student.
    const bool found = TipoCar() == tcAlunno
                           ? m_foglio->Load(ammessiAlunno())
                           : m_foglio->Load([this](const TRecAna& a) { return MaterieAlunno(a, false); });
    mostraCelle();
    // A missing file is not an error: the empty cells are already shown, and saving creates the
    // file.
    if (!found) {
        const QString file = m_foglio->FilePath();
        KrMsgDlg(QStringLiteral("Il file %1 non è nella cartella di lavoro %2.\r\rLa pagina \"%3\" si apre vuota; "
                                "i dati che vi saranno salvati formeranno un nuovo file %1.")
                     .arg(QFileInfo(file).fileName(), files::withoutTrailingSeparator(Cartella()),
                          DatiDelTipo(TipoDati()).titolo.toString()),
                 kmAvviso, mbOK);
    }
}

void TfrdunCarVot::CaricaDaClasse() {
    auto* classe = qobject_cast<TfrdunCarVot*>(PaginaClasse());
    const TRecAna* alunno = AlunnoScelto();
    // With no class page, no selected student, or a student absent from the class board, the page
    // falls back to loading from its own file.
    const int row = classe && alunno ? classe->RigaAlunno(alunno->iSitId) : -1;
    if (row < 0) {
        Carica();
        return;
    }
    const KrWaitCursor wait;
    grGrid->SetModificato(false);
    const board::GradeSheet& theirs = classe->Foglio();
    // Each admitted cell copies the class sheet's record found by student iSitId, subject id and
    // component scale id (0 when there is none). A cell with no record there stays empty.
    m_foglio->LoadFrom(ammessiAlunno(),
                       [&](const TRecAna& a, const TRecMat& m, const TRecCmp* k) -> std::optional<TRecVot> {
                           const auto cell = theirs.CellOf(a.iSitId, m.id, k ? k->iCmpScaId : 0);
                           const TRecVot* rec = cell ? theirs.Record(cell->first, cell->second) : nullptr;
                           return rec ? std::optional<TRecVot>(*rec) : std::nullopt;
                       });
    mostraCelle();
}

void TfrdunCarVot::RiportaInClasse() {
    auto* classe = qobject_cast<TfrdunCarVot*>(PaginaClasse());
    const TRecAna* alunno = AlunnoScelto();
    const int row = classe && alunno ? classe->RigaAlunno(alunno->iSitId) : -1;
    if (row < 0)
        return;
    board::GradeSheet& theirs = classe->Foglio();
    for (int r = grGrid->nRowIntest(); r < grGrid->RowCount(); ++r)
        for (int c = grGrid->nColIntest(); c < grGrid->ColCount(); ++c) {
            const TRecVot* rec = m_foglio->Record(c, r);
            const TRecMat* m = m_foglio->SubjectAt(c, r);
            const TRecCmp* k = m_foglio->ComponentAt(c);
            // Read-only records and cells without a subject are not sent back.
            if (!rec || rec->readOnly || !m)
                continue;
            // A value is written only when the class cell found lies on this student's row there.
            if (const auto cell = theirs.CellOf(alunno->iSitId, m->id, k ? k->iCmpScaId : 0);
                cell && cell->second == row)
                theirs.Put(cell->first, cell->second, *rec);
        }
    classe->ValoriRiportati(row);
}

void TfrdunCarVot::ValoriRiportati(int row) {
    // Only this row's texts are refreshed from the class board's sheet; the rest of the grid is
    // left unchanged.
    for (int c = grGrid->nColIntest(); c < grGrid->ColCount(); ++c) {
        const TRecVot* rec = m_foglio->Record(c, row);
        grGrid->SetCells(c, row, rec ? rec->sValSDesc : QString());
    }
    if (cdsTmp.isActive())
        RinnovaCopiaDiLavoro();
    // The summary and the credit follow, whether or not the page is in view.
    if (TipoDati() == tdVoti && TipoCar() == tcClasse)
        votoCambiato(row);
    if (row == grGrid->Row())
        AggiornaMedia(row);
    grGrid->InvalidateRow(row);
}

// The grid shows the sheet's records and their texts.
void TfrdunCarVot::mostraCelle() {
    TvikStringGrid& g = *grGrid;
    // Each data cell holds its record pointer as the cell object, and that record's short text, or
    // an empty text when it has none.
    for (int r = g.nRowIntest(); r < g.RowCount(); ++r)
        for (int c = g.nColIntest(); c < g.ColCount(); ++c) {
            TRecVot* rec = m_foglio->Record(c, r);
            g.SetObjects(c, r, rec);
            g.SetCells(c, r, rec ? rec->sValSDesc : QString());
        }
    g.SetModificato(false);
    g.ShowCurrentHelp(); // the records it held are gone
    g.viewport()->update();
}

// --- Validation and editing ----------------------------------------------------------------

bool TfrdunCarVot::controllaCella(int col, int row, QString* motivo) {
    // Heading cells and cells the grid marks invalid are accepted without asking the sheet.
    if (!grGrid->IsDataCell(col, row) || !grGrid->IsValidCell(col, row))
        return true;
    const board::GradeSheet::Outcome outcome = m_foglio->Accept(col, row, grGrid->Cells(col, row));
    if (!outcome.accepted) {
        if (motivo)
            *motivo = outcome.reason;
        return false;
    }
    // The cell shows its value as the scale writes it.
    const TRecVot* rec = m_foglio->Record(col, row);
    // Blank and read-only cells are left as they are.
    if (rec && !rec->readOnly && !grGrid->Cells(col, row).trimmed().isEmpty() &&
        grGrid->Cells(col, row) != rec->sValSDesc)
        grGrid->SetCells(col, row, rec->sValSDesc);
    return true;
}

void TfrdunCarVot::SelezioneCella(int col, int row, bool& canSelect) {
    canSelect = true;
    // Only a move to a data cell checks anything. The cell checked is the one being left (the
    // grid's current cell), not the target.
    if (!grGrid->IsDataCell(col, row))
        return;
    QString motivo;
    if (!controllaCella(grGrid->Col(), grGrid->Row(), &motivo)) {
        canSelect = false;
        grGrid->ShowRefusal(motivo);
        QApplication::beep();
        return;
    }
    // Once accepted, the cell being left is settled before the summary and the label move to the
    // target row. The summary's selection goes to row − 1 because it has one fewer heading row.
    m_foglio->Settle(grGrid->Col(), grGrid->Row());
    if (TipoCar() == tcClasse && TipoDati() == tdVoti && frdunEsMeCr1->isVisible()) {
        AggiornaRiepilogo(row);
        frdunEsMeCr1->grDettaglio->MoveTo(TfrdunEsMeCr::colEsito, row - 1);
    }
    AggiornaMedia(row);
}

void TfrdunCarVot::tastoRilasciato(int key) {
    if (key != Qt::Key_Backspace)
        return;
    const int col = grGrid->Col();
    const int row = grGrid->Row();
    // The short-circuit order means the sheet clears the value only when the cell is editable and
    // its text is blank. A refused Clear leaves the page unmodified.
    if (!PuoModificare(col, row) || !grGrid->Cells(col, row).trimmed().isEmpty() || !m_foglio->Clear(col, row))
        return;
    grGrid->SetModificato(true);
    grGrid->ShowCurrentHelp();
}

// The editor changed the text of a cell. However it was emptied, a blank cell counts for
// nothing at once; a text back to the one the cell had before the edit brings its value back.
void TfrdunCarVot::testoModificato(int col, int row, const QString& text) {
    if (m_foglio->TextEdited(col, row, text))
        grGrid->ShowCurrentHelp();
}

// After a cell's value changed: the grid's text, the side summary and the summary label follow.
void TfrdunCarVot::cellaCambiata(int col, int row, bool copiaCambiata) {
    const TRecVot* rec = m_foglio->Record(col, row);
    // Texts are compared trimmed, so surrounding spaces the user typed do not by themselves cause
    // the text to be rewritten.
    if (rec && grGrid->Cells(col, row).trimmed() != rec->sValSDesc)
        grGrid->SetCells(col, row, rec->sValSDesc);
    // Averages, summary and credit are recomputed only on the class grades page, and only when the
    // working copy actually changed.
    if (TipoDati() == tdVoti && TipoCar() == tcClasse && rec && copiaCambiata)
        votoCambiato(row);
    if (row == grGrid->Row())
        AggiornaMedia(row);
    grGrid->InvalidateRow(row);
}

// --- Value picker --------------------------------------------------------------------------

board::ValoreSelettore TfrdunCarVot::SelezioneCorrente() const {
    // The value picker is offered only for kinds with levels.
    if (!DatiDelTipo(TipoDati()).livelli)
        return {};
    const int col = grGrid->Col();
    const int row = grGrid->Row();
    // The component sits in the last heading row on the class board and in row 0 on a single
    // student's page. Cells without a component, or heading cells, give an empty selector. A cell
    // with no record gives id 0.
    const TRecCmp* cmp = grGrid->ObjectIf<const TRecCmp>(col, TipoCar() == tcClasse ? grGrid->nRowIntest() - 1 : 0);
    if (!cmp || !grGrid->IsDataCell(col, row))
        return {};
    const TRecVot* rec = grGrid->ObjectIf<TRecVot>(col, row);
    return {.tipo = board::TipoSelettore(TipoDati()),
            .id = rec ? rec->iValId : 0,
            .testo = grGrid->Cells(col, row),
            .iCmpScaId = cmp->iCmpScaId,
            .iScaId = cmp->iScaId};
}

// The level's short text goes into the cell, which is then checked at once as if the user had
// typed it and left the cell: the record takes the level even when the selection cannot move.
bool TfrdunCarVot::AssegnaScelta(const board::SceltaSelettore& scelta) {
    const int col = grGrid->Col();
    const int row = grGrid->Row();
    // The choice is refused when it is for another kind, when the kind has no levels, or when the
    // cell is not editable.
    if (scelta.tipo != board::TipoSelettore(TipoDati()) || !DatiDelTipo(TipoDati()).livelli || !PuoModificare(col, row))
        return false;
    const QString before = grGrid->Cells(col, row);
    grGrid->SetCells(col, row, scelta.breve);
    QString motivo;
    // On a refusal the cell gets its earlier text back, so nothing the user had there is lost.
    if (!controllaCella(col, row, &motivo)) {
        grGrid->SetCells(col, row, before);
        grGrid->ShowRefusal(motivo);
        return false;
    }
    m_foglio->Settle(col, row);
    grGrid->SetModificato(true);
    // Unlike an edit routed through cellaCambiata, the summary and callback follow here only while
    // the summary is shown.
    if (TipoCar() == tcClasse && TipoDati() == tdVoti && frdunEsMeCr1->isVisible())
        votoCambiato(row);
    AggiornaMedia(row);
    grGrid->ShowCurrentHelp();
    return true;
}

void TfrdunCarVot::RinnovaCopiaDiLavoro() { m_foglio->RenewWorkingCopy(); }

std::optional<double> TfrdunCarVot::MediaStudente(const TRecAna& student) {
    // Without an active working copy, the base page's average is used. With one, the average is
    // computed from the copy, within the scope AmbitoMedia gives for the student.
    if (!cdsTmp.isActive())
        return TfrdunCarBs::MediaStudente(student);
    return classdata::StudentAverage(AmbitoMedia(student), cdsTmp, Cartella());
}

void TfrdunCarVot::AggiornaRiepilogo(int row) {
    const TRecAna* student = StudenteRiga(row);
    // Nothing is written for a heading row, for a row with no student, or while the summary has
    // only its heading row. Grid row r is summary row r − 1, so the first student at grid row 2 is
    // summary row 1.
    if (!student || frdunEsMeCr1->grDettaglio->RowCount() <= 1)
        return;
    frdunEsMeCr1->ScriviMedia(row - 1, MediaStudente(*student));
}

void TfrdunCarVot::votoCambiato(int row) {
    AggiornaRiepilogo(row);
    // After the summary, the owner is told by the student's iSitId, so other views of that
    // student's average can follow.
    if (const TRecAna* student = StudenteRiga(row); student && OnMediaCambiata)
        OnMediaCambiata(student->iSitId);
}

void TfrdunCarVot::AggiornaRiepiloghi() {
    for (int r = grGrid->nRowIntest(); r < grGrid->RowCount(); ++r)
        AggiornaRiepilogo(r);
}

// A click on a row of the side summary selects its student in the grid, in the same column.
void TfrdunCarVot::scegliAlunno(int summaryRow) {
    const int row = summaryRow + 1; // the summary has one heading row, the grid two
    // The grid column stays where it is, but never goes left of the first data column. Rows
    // outside the grid's data rows are ignored, while focus returns to the grid in either case.
    if (row >= grGrid->nRowIntest() && row < grGrid->RowCount())
        grGrid->MoveTo(std::max(grGrid->Col(), grGrid->nColIntest()), row);
    FocusGrid();
}

void TfrdunCarVot::cambiaTracciabilita(bool on) {
    // The flag is shared through the pointer given to the summary, so both viewports are repainted
    // for the trace colours to appear or go.
    m_act.Traceability = on;
    grGrid->viewport()->update();
    frdunEsMeCr1->grDettaglio->viewport()->update();
}

// --- Saving --------------------------------------------------------------------------------

void TfrdunCarVot::SalvaFile() {
    const KrWaitCursor wait;
    // The year's two bounds are read from the year data in the work folder and passed to the sheet
    // with today's date. The predicate tells the sheet which cells are blank on screen.
    const QVariant start = m_ds.YearValue(m_ds.AnsId, QStringLiteral("dAnsCorvexInizio"), Cartella());
    const QVariant end = m_ds.YearValue(m_ds.AnsId, QStringLiteral("dAnsCorvexFine"), Cartella());
    m_foglio->Save(start, end, QDate::currentDate(),
                   [this](int col, int row) { return grGrid->Cells(col, row).trimmed().isEmpty(); });
    grGrid->SetModificato(false);
    // The stored rows have new keys: the working copy is made again from them.
    if (cdsTmp.isActive())
        RinnovaCopiaDiLavoro();
}

void TfrdunCarVot::SolaLettura(bool on) {
    TfrdunCarBs::SolaLettura(on);
    // Passing proposals to grades follows the read-only state.
    aPass->setEnabled(!on);
}
