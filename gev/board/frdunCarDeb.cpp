/*
 * Shows and edits the school debts ("Debiti") in a grid. On the class board the rows are students,
 * the columns are subjects, and every cell shows one chosen field of its debt. On a single
 * student's page the rows are that student's subjects in a year picked from a combo, and the
 * columns are two averages followed by the debt's fields. Values are never typed: Backspace clears
 * a field, "Assegna debito" fills in defaults, "Cancella" resets the debt, and the value picker
 * goes through SelezioneCorrente and AssegnaScelta. Every edit then goes through cambiato. For the
 * session's year, CaricaDaClasse and RiportaInClasse copy debts between a student's page and that
 * student's row on the class board.
 */
#include "gev/board/frdunCarDeb.h"

#include "framework/forms/KrMessages.h"
#include "framework/forms/KrToolBar.h"
#include "framework/forms/KrWaitCursor.h"
#include "framework/params/KrINIFile.h"
#include "gev/board/dmdunActivations.h"
#include "gev/board/dmdunParVis.h"
#include "gev/classdata/workfolder.h"

#include "gev/classdata/averages.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalBlocker>

// Builds the seven field actions into m_menu, each showing its field and returning focus to the
// grid. It also adds the "Carica", "Assegna debito" and "Cancella" buttons and the year combo,
// which stays hidden until Inizializza. The same menu pops up from the grid's context menu.
TfrdunCarDeb::TfrdunCarDeb(TdmdunDataSets& dataSets, TdmdunActivations& activations, QWidget* parent)
    : TfrdunCarBs(dataSets, activations, parent), m_menu(new QMenu(this)) {
    using C = board::DebtSheet;
    // Each entry binds an action member by reference. It also gives the caption used for the
    // tooltip and the hint, and the shorter label shown in the menu; for the debt type these are
    // "Tipo debito" and "Debito".
    const struct {
        QAction*& action;
        const char* name;
        const char* caption;
        const char* menu;
        C::Campo campo;
    } fields[] = {
        {aDebTipo, "aDebTipo", "Tipo debito", "Debito", C::Tipo},
        {aDataAttr, "aDataAttr", "Data attribuzione", "Data attribuzione", C::DataAttr},
        {aDocAttr, "aDocAttr", "Docente che attribuisce", "Docente che attribuisce", C::DocAttr},
        {aDataVer, "aDataVer", "Data verifica", "Data verifica", C::DataVer},
        {aDocVer, "aDocVer", "Docente che verifica", "Docente che verifica", C::DocVer},
        {aDebEsito, "aDebEsito", "Esito debito", "Esito debito", C::Esito},
        {aDebNota, "aDebNota", "Nota", "Nota", C::Nota},
    };
    for (const auto& f : fields) {
        // makeAction gets the caption for both texts; setText then swaps in the menu label, and
        // setData keeps the caption so MostraCampo can turn it into the hint.
        f.action = makeAction(f.name, QString::fromUtf8(f.caption), QString::fromUtf8(f.caption),
                              QStyle::SP_FileDialogDetailedView);
        f.action->setText(QString::fromUtf8(f.menu));
        f.action->setData(QString::fromUtf8(f.caption));
        m_menu->addAction(f.action);
        // The field is copied into the lambda by value; the loop variable refers to a local array
        // that is gone once the constructor returns.
        const C::Campo campo = f.campo;
        connect(f.action, &QAction::triggered, this, [this, campo] {
            MostraCampo(campo);
            FocusGrid();
        });
    }
    aCarica = makeAction("aCarica", QStringLiteral("Carica"), QStringLiteral("Dato mostrato nelle celle"),
                         QStyle::SP_FileDialogListView);
    aCarica->setMenu(m_menu);
    connect(aCarica, &QAction::triggered, this, [this] { m_menu->popup(QCursor::pos()); });
    aDebDef = makeAction("aDebDef", QStringLiteral("Assegna debito"),
                         QStringLiteral("Assegna debito con dati di default"), QStyle::SP_FileDialogNewFolder);
    aDel = makeAction("aDel", QStringLiteral("Cancella"), QStringLiteral("Cancella debito"),
                      QStyle::SP_DialogDiscardButton);
    xoaCustom->addSeparator();
    for (QAction* a : {aCarica, aDebDef, aDel})
        xoaCustom->addAction(a);
    auto* anno = new QWidget;
    auto* annoLayout = new QHBoxLayout(anno);
    annoLayout->setContentsMargins(4, 0, 4, 0);
    laAnno = new QLabel(QStringLiteral(" Anno "), anno);
    laAnno->setObjectName(QStringLiteral("laAnno"));
    cbAnno = new QComboBox(anno);
    cbAnno->setObjectName(QStringLiteral("cbAnno"));
    annoLayout->addWidget(laAnno);
    annoLayout->addWidget(cbAnno);
    // addWidget returns the toolbar action that holds the combo, and Inizializza shows or hides
    // the combo through it.
    m_anno = xoaCustom->addWidget(anno);
    m_anno->setVisible(false);
    // If CambiaAnno refuses the year (the user cancels, or the page is read-only), the combo goes
    // back to the year in force. activated fires only on a user's choice, so this reset does not
    // loop.
    connect(cbAnno, &QComboBox::activated, this, [this](int index) {
        if (!CambiaAnno(cbAnno->itemData(index).toInt()))
            cbAnno->setCurrentIndex(cbAnno->findData(Anno()));
    });
    connect(aDebDef, &QAction::triggered, this, [this] {
        AssegnaDebito();
        FocusGrid();
    });
    connect(aDel, &QAction::triggered, this, [this] {
        CancellaDebito();
        FocusGrid();
    });
    // Backspace is handled on key release and clears the field of the current cell.
    grGrid->OnKeyUp = [this](int key, Qt::KeyboardModifiers) { tastoRilasciato(key); };
    grGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_menu->popup(grGrid->viewport()->mapToGlobal(pos)); });
}

TfrdunCarDeb::~TfrdunCarDeb() { LasciaGriglia(); }

// Each initialisation starts the cells again on the debt type, with hints and settings applied
// before reloading.
void TfrdunCarDeb::Inizializza(TdunTipoDati tipoDati) {
    TfrdunCarBs::Inizializza(tipoDati);
    m_domanda = QStringLiteral("Confermi il salvataggio dei debiti?");
    // Values never come from the keyboard: a typed text would be shown and never saved.
    grGrid->SetEditing(false);
    aCarica->setVisible(TipoCar() == tcClasse);
    m_anno->setVisible(TipoCar() == tcAlunno);
    // The class board always works on the session's year. A student's page starts there too while
    // no year has been chosen.
    if (TipoCar() == tcClasse || m_ds.DebAnsId == 0)
        m_ds.DebAnsId = m_ds.AnsId;
    if (TipoCar() == tcAlunno) {
        // The combo is refilled only on the session's year. After CambiaAnno moves to another
        // year, the list stays as it is and only its selection changes.
        if (m_ds.DebAnsId == m_ds.AnsId)
            riempiAnni();
        m_ds.StudentYearSubjects(m_ds.DebAnsId);
    }
    m_campo = board::DebtSheet::Tipo;
    SetHint(QStringLiteral("Debito"));
    ApplicaParametri();
    Ricarica();
    AggiornaMedia(grGrid->nRowIntest());
}

void TfrdunCarDeb::riempiAnni() {
    // Each item holds the year id as its data, so findData can select an entry by iAnsId. The
    // blocker keeps the refill from emitting the combo's signals.
    const QSignalBlocker block(cbAnno);
    cbAnno->clear();
    for (const board::DebtSheet::SchoolYear& y : board::DebtSheet::Years(Cartella(), m_ds.AnsId))
        cbAnno->addItem(y.sAnnoScol, y.iAnsId);
    cbAnno->setCurrentIndex(cbAnno->findData(m_ds.AnsId));
}

// Class board: rows are the students, columns the class's subjects by subject id, in the
// session's year. Single student: rows are the student's subjects of the year shown, the
// columns the averages beside the debt and the fields of the row's debt.
void TfrdunCarDeb::Carica() {
    const KrWaitCursor wait;
    grGrid->SetModificato(false);
    std::vector<board::SheetCell> cells;
    std::function<QSet<int>(const TRecAna&)> subjectsOf;
    if (TipoCar() == tcAlunno) {
        // Builds the single student's subject rows with nine labelled columns, each with its own
        // width.
        cells = RigheMaterie(m_ds.StudentYearSubjectList,
                             {{QStringLiteral("Voto prop."), 50},
                              {QStringLiteral("Voto"), 40},
                              {QStringLiteral("Data attr."), 50},
                              {QStringLiteral("Debito"), 70},
                              {QStringLiteral("Data Ver."), 50},
                              {QStringLiteral("Esito"), 70},
                              {QStringLiteral("Docente attr."), 80},
                              {QStringLiteral("Docente ver."), 80},
                              {QStringLiteral("Nota"), 30}},
                             3);
        // The rows are the subjects the student takes in the year shown.
        QSet<int> taken;
        // There is only one student, so the lambda below gives every caller the same set and
        // ignores its argument.
        for (const board::SheetCell& cell : cells)
            taken.insert(cell.subject->id);
        subjectsOf = [taken](const TRecAna&) { return taken; };
    } else {
        const THeadingList<TRecMat>& subjects = m_ds.ClassSubjectsBySubject;
        // Index 0 of the subject list is its heading, so count()-1 subjects become columns
        // 1…count()-1. Each column's subject is stored as the object of header row 0.
        cells = RigheAlunni(subjects.count() - 1);
        for (int c = 1; c < subjects.count(); ++c) {
            const TRecMat* m = Conserva(subjects.sharedRecord(c));
            grGrid->SetObjects(c, 0, m);
            grGrid->SetCells(c, 0, subjects.text(c));
        }
        // Each cell takes its subject from its column's header object, so the header loop above
        // must run first.
        for (board::SheetCell& cell : cells)
            cell.subject = grGrid->ObjectAs<const TRecMat>(cell.col, 0);
        subjectsOf = [this](const TRecAna& a) { return MaterieAlunno(a, true); };
    }
    m_foglio.SetPlace(Luogo());
    // The class board always shows its own session's year.
    m_foglio.Load(std::move(cells), subjectsOf, TipoCar() == tcAlunno ? m_ds.DebAnsId : m_ds.AnsId);
    MostraTutte();
    mostraMedie();
    // Header rows are frozen only when at least one data row follows them. Header columns are
    // frozen only when a data column follows them; otherwise none are frozen.
    if (grGrid->nRowIntest() < grGrid->RowCount())
        grGrid->SetFixedRows(grGrid->nRowIntest());
    grGrid->SetFixedCols(grGrid->nColIntest() < grGrid->ColCount() ? grGrid->nColIntest() : 0);
    // The flag is cleared again after the cells are filled, so a load never leaves the page marked
    // as changed.
    grGrid->SetModificato(false);
    grGrid->ShowCurrentHelp();
}

// On a student's page one debt per row hangs on column 1, whatever the column. For example, column
// 5 of row 4 gives Record(1, 4). On the class board each cell has its own record.
TRecDeb* TfrdunCarDeb::DebitoCella(int col, int row) { return m_foglio.Record(TipoCar() == tcAlunno ? 1 : col, row); }

// On a student's page the field depends on the column and may be none. On the class board every
// cell shows the field chosen in the menu.
std::optional<board::DebtSheet::Campo> TfrdunCarDeb::campoCella(int col) const {
    if (TipoCar() == tcAlunno)
        return board::DebtSheet::FieldOfColumn(col);
    return m_campo;
}

// The debt is attached as the cell object only on the class board or in column 1. Columns with no
// field keep whatever text they hold, and a field with no record shows empty.
void TfrdunCarDeb::mostraCella(int col, int row) {
    TRecDeb* d = DebitoCella(col, row);
    const std::optional<board::DebtSheet::Campo> campo = campoCella(col);
    if (TipoCar() == tcClasse || col == 1)
        grGrid->SetObjects(col, row, d);
    if (TipoCar() == tcClasse || campo)
        grGrid->SetCells(col, row, d && campo ? board::DebtSheet::Text(*d, *campo) : QString());
}

// Both grids are kept as pointers, and mostraMedie checks each one for null before reading it.
void TfrdunCarDeb::SetGriglieVoti(const TvikStringGrid* voti, const TvikStringGrid* proposte) {
    m_voti = voti;
    m_proposte = proposte;
}

namespace {

// The mean of the values that count for the average in the rows of a single-student grades
// grid whose subject has the same short and long description as `subject`; empty when none.
QString mediaDaGriglia(const TvikStringGrid& g, const TRecMat& subject) {
    double sum = 0;
    int count = 0;
    for (int r = g.nRowIntest(); r < g.RowCount(); ++r) {
        const TRecMat* m = g.ObjectIf<const TRecMat>(0, r);
        // Rows are matched by their trimmed short and long descriptions, not by id. Rows without a
        // subject object are skipped.
        if (!m || m->sMatSDesc.trimmed() != subject.sMatSDesc.trimmed() ||
            m->sMatLDesc.trimmed() != subject.sMatLDesc.trimmed())
            continue;
        for (int c = g.nColIntest(); c < g.ColCount(); ++c)
            if (const TRecVot* v = g.ObjectIf<TRecVot>(c, r); v && !v->readOnly && v->bValInMed && v->iValId != 0) {
                sum += v->iValDato;
                ++count;
            }
    }
    return count == 0 ? QString() : classdata::AverageText(sum / count);
}

} // namespace

void TfrdunCarDeb::mostraMedie() {
    // Only the single student's page has average columns.
    if (TipoCar() != tcAlunno)
        return;
    // A final session's current year: what the window's grids hold now; otherwise the stored
    // values beside the debts.
    const bool griglie = m_ds.SfiId == 2 && annoCorrente();
    // Both tables hold the means read from the files for the student and the year shown, keyed by
    // subject id. A subject missing from a table shows as empty.
    const QHash<int, double> proposte = board::DebtSheet::Averages(
        Cartella(), QStringLiteral("MVtpDeb.xml"), QStringLiteral("fPrpScaLivValore"), m_ds.AnaId, Anno());
    const QHash<int, double> voti = board::DebtSheet::Averages(Cartella(), QStringLiteral("MVotDeb.xml"),
                                                               QStringLiteral("iScaLivValore"), m_ds.AnaId, Anno());
    auto testo = [](const QHash<int, double>& means, int iMatId) {
        return means.contains(iMatId) ? classdata::AverageText(means.value(iMatId)) : QString();
    };
    for (int r = grGrid->nRowIntest(); r < grGrid->RowCount(); ++r) {
        const TRecMat* m = grGrid->ObjectIf<const TRecMat>(0, r);
        if (!m)
            continue;
        // Column 1 gets the proposed marks and column 2 the marks. The live grids are used only
        // when they have been set.
        grGrid->SetCells(1, r, griglie && m_proposte ? mediaDaGriglia(*m_proposte, *m) : testo(proposte, m->id));
        grGrid->SetCells(2, r, griglie && m_voti ? mediaDaGriglia(*m_voti, *m) : testo(voti, m->id));
    }
    grGrid->viewport()->update();
}

// Coming back to the page, the averages are read again from the grades grids, which may have
// changed in the meantime. This happens only in the same case in which mostraMedie reads from
// those grids.
void TfrdunCarDeb::FrameEntered() {
    TfrdunCarBs::FrameEntered();
    if (TipoCar() == tcAlunno && m_ds.SfiId == 2 && annoCorrente())
        mostraMedie();
}

void TfrdunCarDeb::SolaLettura(bool on) {
    TfrdunCarBs::SolaLettura(on);
    // Keyboard editing stays off in either mode (see Inizializza). The year combo follows the
    // read-only state.
    grGrid->SetEditing(false);
    cbAnno->setEnabled(!on);
}

// Returns whether iAnsId is the year in force afterwards. When nothing can change (not a student's
// page, the same year, or read-only), the answer is just whether it already is.
bool TfrdunCarDeb::CambiaAnno(int iAnsId) {
    if (TipoCar() != tcAlunno || iAnsId == Anno() || SolaLetturaAttiva())
        return iAnsId == Anno();
    // If there are unsaved changes, Cancel keeps the current year, Yes saves first, and No drops
    // the changes when the page reloads.
    if (grGrid->Modificato()) {
        const int answer =
            KrMsgDlg(QStringLiteral("Attenzione!\r\rI dati sono stati modificati.\rPer cambiare anno "
                                    "scolastico di lavoro occorre salvarli.\r\rSalvare i dati modificati?"),
                     kmConferma, mbYes | mbNo | mbCancel);
        if (answer == mrCancel)
            return false;
        if (answer == mrYes)
            Salva();
    }
    // The new year has to be stored before Inizializza, which reloads the subjects and the debts
    // for DebAnsId.
    m_ds.DebAnsId = iAnsId;
    Inizializza(tdDebiti);
    cbAnno->setCurrentIndex(cbAnno->findData(Anno()));
    return true;
}

// Loads from the files, then, for the session's year only, lays over each subject the debt held on
// the class board's row for this student. The result matches the class board, so it is not marked
// as changed.
void TfrdunCarDeb::CaricaDaClasse() {
    Carica();
    auto* classe = qobject_cast<TfrdunCarDeb*>(PaginaClasse());
    const int classRow = RigaInClasse();
    if (!annoCorrente() || !classe || classRow < 0)
        return;
    for (int r = grGrid->nRowIntest(); r < grGrid->RowCount(); ++r) {
        const TRecMat* m = grGrid->ObjectIf<const TRecMat>(0, r);
        // The class board finds the debt by this student's situation id and the row's subject id.
        if (const TRecDeb* theirs = m ? classe->Debito(m_ds.SitId, m->id) : nullptr; theirs && m_foglio.Record(1, r))
            board::CopyAdmitted(*theirs, *m_foglio.Record(1, r));
    }
    MostraTutte();
    grGrid->SetModificato(false);
    AggiornaMedia(grGrid->Row());
}

// The reverse of CaricaDaClasse: each subject row's debt is copied into the class board column
// with the same subject id. That cell is redrawn only when CopyAdmitted returns true.
void TfrdunCarDeb::RiportaInClasse() {
    auto* classe = qobject_cast<TfrdunCarDeb*>(PaginaClasse());
    const int classRow = RigaInClasse();
    if (!annoCorrente() || !classe || classRow < 0)
        return;
    for (int r = grGrid->nRowIntest(); r < grGrid->RowCount(); ++r) {
        const TRecMat* m = grGrid->ObjectIf<const TRecMat>(0, r);
        const TRecDeb* mine = m_foglio.Record(1, r);
        for (int c = classe->grGrid->nColIntest(); m && mine && c < classe->grGrid->ColCount(); ++c)
            if (const TRecMat* cm = classe->grGrid->ObjectIf<const TRecMat>(c, 0); cm && cm->id == m->id)
                if (TRecDeb* theirs = classe->m_foglio.Record(c, classRow);
                    theirs && board::CopyAdmitted(*mine, *theirs))
                    classe->mostraCella(c, classRow);
    }
    // The class row is redrawn as a whole, and its average is refreshed only if it is the class
    // board's current row.
    classe->grGrid->InvalidateRow(classRow);
    if (classe->grGrid->Row() == classRow)
        classe->AggiornaMedia(classRow);
}

// A single student's debt hangs on column 1, before the data columns.
void TfrdunCarDeb::MostraTutte() {
    for (int r = grGrid->nRowIntest(); r < grGrid->RowCount(); ++r)
        for (int c = TipoCar() == tcAlunno ? 1 : grGrid->nColIntest(); c < grGrid->ColCount(); ++c)
            mostraCella(c, r);
    grGrid->viewport()->update();
}

// byField is indexed by the Campo value, so its order must follow the enum's order.
void TfrdunCarDeb::MostraCampo(board::DebtSheet::Campo campo) {
    m_campo = campo;
    const QAction* byField[] = {aDebNota, aDataAttr, aDataVer, aDebEsito, aDocAttr, aDebTipo, aDocVer};
    SetHint(byField[campo]->data().toString());
    MostraTutte();
    // The columns take their width from the settings again (the texts changed).
    m_ds.dmdunParVis->ImpostaSezione(TipoDati(), TipoCar());
    grGrid->SetnColDim(m_ds.dmdunParVis->xpiCol->AsInteger());
    // An open picker is triggered again so that it can follow the newly shown field.
    if (m_act.ValuePickerOpen)
        aFormSel->trigger();
}

// Looks up the student's row by situation id, then the column whose header subject has iMatId.
// Returns nullptr when either is missing.
const TRecDeb* TfrdunCarDeb::Debito(int iSitId, int iMatId) const {
    const int row = RigaAlunno(iSitId);
    if (row < 0)
        return nullptr;
    for (int c = grGrid->nColIntest(); c < grGrid->ColCount(); ++c)
        if (const TRecMat* m = grGrid->ObjectIf<const TRecMat>(c, 0); m && m->id == iMatId)
            return m_foglio.Record(c, row);
    return nullptr;
}

void TfrdunCarDeb::SelezioneCella(int, int row, bool& canSelect) {
    // Any cell can be selected, and the average shown follows the selected row.
    canSelect = true;
    AggiornaMedia(row);
}

// A single-student page counts the debts of its whole grid.
int TfrdunCarDeb::ContaRiga(int row) { return m_foglio.Count(TipoCar() == tcAlunno ? -1 : row); }

// On a student's page every data column of a row shows the same debt, so the whole row is redrawn;
// on the class board only the edited cell is. The page is then marked as changed and the help and
// the average are refreshed.
void TfrdunCarDeb::cambiato(int col, int row) {
    if (TipoCar() == tcAlunno)
        for (int c = grGrid->nColIntest(); c < grGrid->ColCount(); ++c)
            mostraCella(c, row);
    else
        mostraCella(col, row);
    grGrid->SetModificato(true);
    grGrid->InvalidateRow(row);
    grGrid->ShowCurrentHelp();
    AggiornaMedia(row);
}

void TfrdunCarDeb::tastoRilasciato(int key) {
    const int col = grGrid->Col();
    const int row = grGrid->Row();
    TRecDeb* d = DebitoCella(col, row);
    const std::optional<board::DebtSheet::Campo> campo = campoCella(col);
    // Only Backspace acts. It clears just the field the cell shows, and only when the cell has a
    // record and a field and editing is allowed.
    if (key != Qt::Key_Backspace || !d || !campo || !PuoModificare(col, row))
        return;
    board::DebtSheet::ClearField(*d, *campo);
    cambiato(col, row);
}

void TfrdunCarDeb::AssegnaDebito() {
    const int col = grGrid->Col();
    const int row = grGrid->Row();
    if (!PuoModificare(col, row))
        return;
    // The default type comes from the "DebDef"/"iDtpDtdId" entry of the folder's Info.ini, and
    // today's date is used. The cell is redrawn only if AssignDefault returns true.
    TKrINIFile info;
    info.SetFileName(classdata::workFilePath(Cartella(), QStringLiteral("Info.ini")));
    const int type = board::DebtSheet::DefaultType(
        info.ReadString(QStringLiteral("DebDef"), QStringLiteral("iDtpDtdId"), QString()));
    if (m_foglio.AssignDefault(TipoCar() == tcAlunno ? 1 : col, row, type, QDate::currentDate()))
        cambiato(col, row);
}

void TfrdunCarDeb::CancellaDebito() {
    const int col = grGrid->Col();
    const int row = grGrid->Row();
    TRecDeb* d = DebitoCella(col, row);
    // Confirmation is asked only after the record and permission checks pass. Reset then clears
    // the whole debt, not only the field shown.
    if (!d || !PuoModificare(col, row) ||
        KrMsgDlg(QStringLiteral("Confermi la cancellazione del debito?"), kmConferma, mbYes | mbNo) != mrYes)
        return;
    board::DebtSheet::Reset(*d);
    cambiato(col, row);
}

// The picker's kind follows the field the cells show.
board::ValoreSelettore TfrdunCarDeb::SelezioneCorrente() const {
    const TRecDeb* d = debitoCella(grGrid->Col(), grGrid->Row());
    const std::optional<board::DebtSheet::Campo> campo = campoCella(grGrid->Col());
    board::ValoreSelettore v;
    // A column without a field, such as an average, gives a default value. Without a record, ids
    // and dates are 0 and the note is empty.
    if (!campo)
        return v;
    switch (*campo) {
    case board::DebtSheet::Nota:
        v.tipo = board::selNotaDebito;
        // The note's lines are joined with CRLF; AssegnaScelta splits them again on any line
        // ending.
        v.testo = d ? d->bDebNota.join(QStringLiteral("\r\n")) : QString();
        break;
    case board::DebtSheet::DataAttr:
        v.tipo = board::selDataDebitoAttr;
        v.data = d ? d->dDebAttr : 0;
        break;
    case board::DebtSheet::DataVer:
        v.tipo = board::selDataDebitoVer;
        v.data = d ? d->dDebVer : 0;
        break;
    case board::DebtSheet::Esito:
        v.tipo = board::selEsitoDebito;
        v.id = d ? d->iDesDedId : 0;
        break;
    case board::DebtSheet::DocAttr:
        v.tipo = board::selDocenteDebitoAttr;
        v.id = d ? d->iAnaId_Attr : 0;
        break;
    case board::DebtSheet::Tipo:
        v.tipo = board::selTipoDebito;
        v.id = d ? d->iDtpDtdId : 0;
        break;
    case board::DebtSheet::DocVer:
        v.tipo = board::selDocenteDebitoVer;
        v.id = d ? d->iAnaId_Ver : 0;
        break;
    }
    return v;
}

bool TfrdunCarDeb::AssegnaScelta(const board::SceltaSelettore& scelta) {
    const int col = grGrid->Col();
    const int row = grGrid->Row();
    TRecDeb* d = DebitoCella(col, row);
    const std::optional<board::DebtSheet::Campo> campo = campoCella(col);
    // A choice is refused when its kind belongs to a different field from the cell's. For example,
    // a teacher chosen while the cells show the outcome is refused.
    if (!d || !campo || !PuoModificare(col, row) || board::DebtSheet::FieldOfKind(scelta.tipo) != campo)
        return false;
    switch (scelta.tipo) {
    case board::selDataDebitoAttr: d->dDebAttr = scelta.data; break;
    case board::selDataDebitoVer: d->dDebVer = scelta.data; break;
    case board::selTipoDebito:
        d->iDtpDtdId = scelta.id;
        d->sDtdLDesc = scelta.testo;
        break;
    // The outcome goes through the sheet rather than being written into the record directly.
    case board::selEsitoDebito: m_foglio.SetOutcome(*d, scelta.id, scelta.testo); break;
    case board::selDocenteDebitoAttr:
    case board::selDocenteDebitoAttrIst:
        d->iAnaId_Attr = scelta.id;
        d->sDocAttr = scelta.testo;
        break;
    case board::selDocenteDebitoVer:
    case board::selDocenteDebitoVerIst:
        d->iAnaId_Ver = scelta.id;
        d->sDocVer = scelta.testo;
        break;
    case board::selNotaDebito:
        // Empty text gives an empty list; splitting it would give one empty line.
        d->bDebNota = scelta.testo.isEmpty() ? QStringList()
                                             : scelta.testo.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
        break;
    default: return false;
    }
    cambiato(col, row);
    return true;
}

void TfrdunCarDeb::SalvaFile() {
    const KrWaitCursor wait;
    // The session's year: the students' situations and the class; another year: the
    // student's situation and class of that year.
    const int clsId = m_ds.ClsId;
    if (annoCorrente()) {
        // Every student is saved with their own situation id and the session's class id.
        m_foglio.Save(DateAnno(), [clsId](const TRecAna& a) { return board::DebtSheet::Situation{a.iSitId, clsId}; });
    } else {
        // Another year uses the student's situation for that year, or a default Situation when
        // none is found. The dates come from that year's start and end values, plus today.
        const board::DebtSheet::Situation where =
            board::DebtSheet::SituationOf(Cartella(), m_ds.AnaId, Anno()).value_or(board::DebtSheet::Situation{});
        const board::SheetDates dates{.start = m_ds.YearValue(Anno(), QStringLiteral("dAnsCorvexInizio"), Cartella()),
                                      .end = m_ds.YearValue(Anno(), QStringLiteral("dAnsCorvexFine"), Cartella()),
                                      .today = QDate::currentDate()};
        m_foglio.Save(dates, [where](const TRecAna&) { return where; });
    }
    grGrid->SetModificato(false);
}
