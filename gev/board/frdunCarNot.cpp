/*
 * Shows and edits notes per student and subject, kept in a NoteSheet; each note has a date, a
 * teacher and a text. On the class board, rows are students and columns are subjects, and every
 * cell shows the one field chosen from the Carica menu (m_campo). On a single-student page, rows
 * are subjects and three columns show the fields of one note, which hangs on column 1. NotaCella
 * and campoCella turn any cell into its note and field, so Backspace, Cancella nota and the value
 * picker share one lookup. Each edit ends in cambiato.
 */
#include "gev/board/frdunCarNot.h"

#include "framework/forms/KrMessages.h"
#include "framework/forms/KrToolBar.h"
#include "framework/forms/KrWaitCursor.h"
#include "gev/board/dmdunActivations.h"
#include "gev/board/dmdunParVis.h"

#include <QAction>
#include <QMenu>

TfrdunCarNot::TfrdunCarNot(TdmdunDataSets& dataSets, TdmdunActivations& activations, QWidget* parent)
    : TfrdunCarBs(dataSets, activations, parent), m_menu(new QMenu(this)) {
    aDataNota = makeAction("aDataNota", QStringLiteral("Data nota"), QStringLiteral("Modifica data nota"),
                           QStyle::SP_FileDialogDetailedView);
    aDocNome = makeAction("aDocNome", QStringLiteral("Docente nota"), QStringLiteral("Docente che attribuisce la nota"),
                          QStyle::SP_DirHomeIcon);
    aNota = makeAction("aNota", QStringLiteral("Nota"), QStringLiteral("Nota dell'alunno"),
                       QStyle::SP_FileDialogContentsView);
    aCarica = makeAction("aCarica", QStringLiteral("Carica"), QStringLiteral("Dato mostrato nelle celle"),
                         QStyle::SP_FileDialogListView);
    aDel = makeAction("aDel", QStringLiteral("Cancella nota"), QStringLiteral("Cancella nota"),
                      QStyle::SP_DialogDiscardButton);
    const std::pair<QAction*, board::NoteSheet::Campo> fields[] = {
        {aDataNota, board::NoteSheet::Data}, {aDocNome, board::NoteSheet::Docente}, {aNota, board::NoteSheet::Testo}};
    for (const auto& [action, campo] : fields) {
        m_menu->addAction(action);
        // campo is captured by value, so each menu entry keeps its own field.
        connect(action, &QAction::triggered, this, [this, campo] {
            MostraCampo(campo);
            FocusGrid();
        });
    }
    aCarica->setMenu(m_menu);
    // Clicking the Carica button itself also opens the field menu, at the cursor.
    connect(aCarica, &QAction::triggered, this, [this] { m_menu->popup(QCursor::pos()); });
    xoaCustom->addSeparator();
    xoaCustom->addAction(aCarica);
    xoaCustom->addAction(aDel);
    connect(aDel, &QAction::triggered, this, [this] {
        CancellaNota();
        FocusGrid();
    });
    grGrid->OnKeyUp = [this](int key, Qt::KeyboardModifiers) { tastoRilasciato(key); };
    // A right click on the grid opens the same field menu at the clicked point.
    grGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_menu->popup(grGrid->viewport()->mapToGlobal(pos)); });
}

TfrdunCarNot::~TfrdunCarNot() { LasciaGriglia(); }

void TfrdunCarNot::Inizializza(TdunTipoDati tipoDati) {
    TfrdunCarBs::Inizializza(tipoDati);
    m_domanda = QStringLiteral("Confermi il salvataggio delle note?");
    grGrid->SetEditing(false);
    // Only the class board lets the shown field change; a single-student page shows each field in
    // its own column.
    aCarica->setVisible(TipoCar() == tcClasse);
    // Every initialisation goes back to showing the note text.
    m_campo = board::NoteSheet::Testo;
    SetHint(QString());
    ApplicaParametri();
    Ricarica();
    // The first data row is the one passed to AggiornaMedia after loading.
    AggiornaMedia(grGrid->nRowIntest());
}

// Class board: rows are the students, columns the subjects of the class session. Single
// student: rows are the student's subjects, the columns the fields of the row's note.
void TfrdunCarNot::Carica() {
    const KrWaitCursor wait;
    grGrid->SetModificato(false);
    std::vector<board::SheetCell> cells;
    if (TipoCar() == tcAlunno) {
        // Three fixed columns, widths 60, 180 and 60, for date, teacher and note.
        cells = RigheMaterie(
            m_ds.StudentGradeSubjects,
            {{QStringLiteral("Data"), 60}, {QStringLiteral("Docente"), 180}, {QStringLiteral("Nota"), 60}}, 1);
    } else {
        // Index 0 of ClassSubjects is skipped: subject c goes into grid column c. With a count of
        // 5, the student rows get 4 subject columns, 1 to 4.
        cells = RigheAlunni(m_ds.ClassSubjects.count() - 1);
        for (int c = 1; c < m_ds.ClassSubjects.count(); ++c) {
            const TRecMat* m = Conserva(m_ds.ClassSubjects.sharedRecord(c));
            grGrid->SetObjects(c, 0, m);
            grGrid->SetCells(c, 0, m_ds.ClassSubjects.text(c));
        }
        // Each cell takes its subject from the header object of its own column.
        for (board::SheetCell& cell : cells)
            cell.subject = grGrid->ObjectAs<const TRecMat>(cell.col, 0);
    }
    m_foglio.SetPlace(Luogo());
    m_foglio.Load(std::move(cells), [this](const TRecAna& a) { return MaterieAlunno(a, false); });
    MostraTutte();
    if (grGrid->nRowIntest() < grGrid->RowCount())
        grGrid->SetFixedRows(grGrid->nRowIntest());
    // Header columns are fixed only when at least one data column follows them; otherwise none are
    // fixed.
    grGrid->SetFixedCols(grGrid->nColIntest() < grGrid->ColCount() ? grGrid->nColIntest() : 0);
    grGrid->SetModificato(false);
    grGrid->ShowCurrentHelp();
    grGrid->viewport()->update();
}

// On a single-student page every column of a row maps to the note held in column 1.
TRecNot* TfrdunCarNot::NotaCella(int col, int row) { return m_foglio.Record(TipoCar() == tcAlunno ? 1 : col, row); }

std::optional<board::NoteSheet::Campo> TfrdunCarNot::campoCella(int col) const {
    if (TipoCar() == tcAlunno)
        return board::NoteSheet::FieldOfColumn(col);
    return m_campo;
}

void TfrdunCarNot::mostraCella(int col, int row) {
    TRecNot* note = NotaCella(col, row);
    const std::optional<board::NoteSheet::Campo> campo = campoCella(col);
    // On a single-student page the note hangs on column 1 only; its other cells show its fields.
    if (TipoCar() == tcClasse || col == 1)
        grGrid->SetObjects(col, row, note);
    // A cell with no note or no field is blanked.
    grGrid->SetCells(col, row, note && campo ? board::NoteSheet::Text(*note, *campo) : QString());
}

void TfrdunCarNot::MostraTutte() {
    for (int r = grGrid->nRowIntest(); r < grGrid->RowCount(); ++r)
        for (int c = grGrid->nColIntest(); c < grGrid->ColCount(); ++c)
            mostraCella(c, r);
    grGrid->viewport()->update();
}

void TfrdunCarNot::CaricaDaClasse() {
    Carica();
    auto* classe = qobject_cast<TfrdunCarNot*>(PaginaClasse());
    const int classRow = RigaInClasse();
    if (!classe || classRow < 0)
        return;
    for (int r = grGrid->nRowIntest(); r < grGrid->RowCount(); ++r) {
        // Subjects are matched by id: the subject in column 0 of row r meets the class column
        // whose header subject has the same id. The loop stops at once when the row has no subject
        // or no note.
        const TRecMat* m = grGrid->ObjectIf<const TRecMat>(0, r);
        TRecNot* mine = m_foglio.Record(1, r);
        for (int c = classe->grGrid->nColIntest(); m && mine && c < classe->grGrid->ColCount(); ++c)
            if (const TRecMat* cm = classe->grGrid->ObjectIf<const TRecMat>(c, 0); cm && cm->id == m->id)
                if (const TRecNot* theirs = classe->m_foglio.Record(c, classRow))
                    board::CopyAdmitted(*theirs, *mine);
    }
    MostraTutte();
    grGrid->SetModificato(false);
    // The current row is passed to AggiornaMedia after the copy.
    AggiornaMedia(grGrid->Row());
}

void TfrdunCarNot::RiportaInClasse() {
    auto* classe = qobject_cast<TfrdunCarNot*>(PaginaClasse());
    const int classRow = RigaInClasse();
    if (!classe || classRow < 0)
        return;
    for (int r = grGrid->nRowIntest(); r < grGrid->RowCount(); ++r) {
        const TRecMat* m = grGrid->ObjectIf<const TRecMat>(0, r);
        const TRecNot* mine = m_foglio.Record(1, r);
        for (int c = classe->grGrid->nColIntest(); m && mine && c < classe->grGrid->ColCount(); ++c)
            if (const TRecMat* cm = classe->grGrid->ObjectIf<const TRecMat>(c, 0); cm && cm->id == m->id)
                if (TRecNot* theirs = classe->m_foglio.Record(c, classRow);
                    theirs && board::CopyAdmitted(*mine, *theirs))
                    classe->mostraCella(c, classRow);
    }
    classe->grGrid->InvalidateRow(classRow);
    // The class board's AggiornaMedia runs only when its current row is this student's.
    if (classe->grGrid->Row() == classRow)
        classe->AggiornaMedia(classRow);
}

void TfrdunCarNot::MostraCampo(board::NoteSheet::Campo campo) {
    // This array is indexed by the Campo value, so its order must follow the enum's order of Data,
    // Docente and Testo.
    const QAction* actions[] = {aDataNota, aDocNome, aNota};
    m_campo = campo;
    SetHint(actions[campo]->text());
    MostraTutte();
    // The columns take their width from the settings again (the texts changed).
    m_ds.dmdunParVis->ImpostaSezione(TipoDati(), TipoCar());
    grGrid->SetnColDim(m_ds.dmdunParVis->xpiCol->AsInteger());
    if (m_act.ValuePickerOpen)
        aFormSel->trigger();
}

void TfrdunCarNot::SelezioneCella(int, int row, bool& canSelect) {
    // Every cell may be selected; selecting one calls AggiornaMedia for its row.
    canSelect = true;
    AggiornaMedia(row);
}

// A single-student page counts the notes of its whole grid.
int TfrdunCarNot::ContaRiga(int row) { return m_foglio.Count(TipoCar() == tcAlunno ? -1 : row); }

void TfrdunCarNot::cambiato(int row) {
    // Shared tail of every edit: the page is marked changed, the row redrawn and AggiornaMedia
    // called for it.
    grGrid->SetModificato(true);
    grGrid->InvalidateRow(row);
    AggiornaMedia(row);
}

void TfrdunCarNot::tastoRilasciato(int key) {
    const int col = grGrid->Col();
    const int row = grGrid->Row();
    TRecNot* note = NotaCella(col, row);
    const std::optional<board::NoteSheet::Campo> campo = campoCella(col);
    // Backspace empties only the field the cell shows; the note's other fields stay.
    if (key != Qt::Key_Backspace || !note || !campo || !PuoModificare(col, row))
        return;
    board::NoteSheet::ClearField(*note, *campo);
    mostraCella(col, row);
    cambiato(row);
}

void TfrdunCarNot::CancellaNota() {
    const int col = grGrid->Col();
    const int row = grGrid->Row();
    TRecNot* note = NotaCella(col, row);
    if (!note || !PuoModificare(col, row) ||
        KrMsgDlg(QStringLiteral("Confermi la cancellazione della nota?"), kmConferma, mbYes | mbNo) != mrYes)
        return;
    // All three fields are emptied while the note record itself stays in the sheet.
    for (board::NoteSheet::Campo f : {board::NoteSheet::Data, board::NoteSheet::Docente, board::NoteSheet::Testo})
        board::NoteSheet::ClearField(*note, f);
    // Every column of the row is redrawn, because on a single-student page all three show this one
    // note.
    for (int c = grGrid->nColIntest(); c < grGrid->ColCount(); ++c)
        mostraCella(c, row);
    cambiato(row);
}

board::ValoreSelettore TfrdunCarNot::SelezioneCorrente() const {
    const TRecNot* note = notaCella(grGrid->Col(), grGrid->Row());
    const std::optional<board::NoteSheet::Campo> campo = campoCella(grGrid->Col());
    board::ValoreSelettore v;
    // Without a field, a default value is returned.
    if (!campo)
        return v;
    switch (*campo) {
    case board::NoteSheet::Data: v.tipo = board::selDataNota; break;
    case board::NoteSheet::Docente: v.tipo = board::selDocenteNota; break;
    case board::NoteSheet::Testo: v.tipo = board::selTestoNota; break;
    }
    // All three values are filled whatever the field, so the picker receives the whole note.
    if (note) {
        v.data = note->dNotData;
        v.id = note->iAnaId;
        v.testo = note->bNotNota;
    }
    return v;
}

bool TfrdunCarNot::AssegnaScelta(const board::SceltaSelettore& scelta) {
    const int col = grGrid->Col();
    const int row = grGrid->Row();
    TRecNot* note = NotaCella(col, row);
    const std::optional<board::NoteSheet::Campo> campo = campoCella(col);
    if (!note || !campo || !PuoModificare(col, row))
        return false;
    // A kind writes only the field the cell shows: a choice meant for another column is refused.
    if (board::NoteSheet::FieldOfKind(scelta.tipo) != campo)
        return false;
    switch (*campo) {
    case board::NoteSheet::Data: note->dNotData = scelta.data; break;
    case board::NoteSheet::Docente:
        // A teacher is stored both as an id and as the name shown in the cell.
        note->iAnaId = scelta.id;
        note->sDocNome = scelta.testo;
        break;
    case board::NoteSheet::Testo: note->bNotNota = scelta.testo; break;
    }
    mostraCella(col, row);
    cambiato(row);
    return true;
}

void TfrdunCarNot::SalvaFile() {
    const KrWaitCursor wait;
    m_foglio.Save(DateAnno());
    grGrid->SetModificato(false);
}
