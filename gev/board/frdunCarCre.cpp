/*
 * Shows and edits the students' credits for each school year of the course, with two side lists of
 * the school and training activities tied to the current cell's credit. TfrdunCreLista wraps a
 * credits activity list: it fills a check list from it, keeps the ticks in step and saves or
 * reloads on its buttons. TfrdunCarCre builds a credit sheet of one record per student and year in
 * Carica, and mostraCella renders the value chosen in the "Carica" menu or, on a single-student
 * page, one year per row. Records change through typed amounts checked when the cell is left,
 * Backspace, the value picker, the credit computations and the lists' save. entraCella runs on
 * each cell move and sets what may be changed. A single-student page copies its records from and
 * back to the class board's credit page.
 */
#include "gev/board/frdunCarCre.h"

#include "framework/forms/KrExceptions.h"
#include "framework/forms/KrMessages.h"
#include "framework/forms/KrToolBar.h"
#include "framework/forms/KrWaitCursor.h"
#include "gev/board/dmdunActivations.h"
#include "gev/board/dmdunParVis.h"
#include "gev/board/studentsummary.h"
#include "gev/classdata/workfolder.h"
#include "platform/datapacket/table.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

namespace cr = board::credits;

// --- Activity lists --------------------------------------------------------------------------

TfrdunCreLista::TfrdunCreLista(cr::ActivityList::Kind kind, const QString& caption, QWidget* parent)
    : QWidget(parent), lbAttivita(new QListWidget(this)), bbSalva(new QPushButton(QStringLiteral("Salva"), this)),
      bbAnnulla(new QPushButton(QStringLiteral("Annulla"), this)), m_lista(kind) {
    // The object name follows the list kind, so the school and training lists can be told apart by
    // name.
    setObjectName(kind == cr::ActivityList::School ? QStringLiteral("frdunCreSco") : QStringLiteral("frdunCreFrm"));
    lbAttivita->setObjectName(QStringLiteral("lbAttivita"));
    bbSalva->setToolTip(QStringLiteral("Salva le modifiche"));
    bbAnnulla->setToolTip(QStringLiteral("Annulla le modifiche"));
    auto* title = new QLabel(caption, this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bbSalva);
    buttons->addWidget(bbAnnulla);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(title);
    layout->addWidget(lbAttivita, 1);
    layout->addLayout(buttons);
    // itemChanged also fires while riempi sets each item's check state; the m_riempiendo guard
    // keeps that filling from being written back into the list as ticks the user made.
    connect(lbAttivita, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!m_riempiendo)
            m_lista.SetTicked(std::size_t(lbAttivita->row(item)), item->checkState() == Qt::Checked);
    });
    connect(bbSalva, &QPushButton::clicked, this, [this] { Salva(); });
    connect(bbAnnulla, &QPushButton::clicked, this, [this] { Ricarica(); });
}

void TfrdunCreLista::Mostra(const QString& folder, int iCreId) {
    m_lista.SetFolder(folder);
    m_lista.Show(iCreId);
    // The buttons work only for a real credit (a non-zero iCreId) and while the widget itself is
    // enabled; SetAbilitata may narrow this afterwards.
    bbSalva->setEnabled(iCreId != 0 && isEnabled());
    bbAnnulla->setEnabled(iCreId != 0 && isEnabled());
    riempi();
}

void TfrdunCreLista::Ricarica() {
    m_lista.Reload();
    riempi();
}

// Rebuilds the whole check list from the activity list, each item carrying its activity id in
// Qt::UserRole.
void TfrdunCreLista::riempi() {
    m_riempiendo = true;
    lbAttivita->clear();
    for (const cr::ActivityList::Item& i : m_lista.Items()) {
        auto* item = new QListWidgetItem(i.text, lbAttivita);
        item->setData(Qt::UserRole, i.id);
        // Without a credit id the items can be selected but are neither enabled nor checkable, so
        // nothing can be ticked for a cell with no credit.
        item->setFlags(m_lista.CreditId() != 0 ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable
                                               : Qt::ItemIsSelectable);
        item->setCheckState(i.ticked ? Qt::Checked : Qt::Unchecked);
    }
    m_riempiendo = false;
}

// Saves the ticks with the year's start and end dates and the class; on an exception it shows the
// error and returns false, so callers such as listeSalvate stop.
bool TfrdunCreLista::Salva() {
    try {
        // Without a Date callback the dates are a pair of null QVariants.
        const auto [start, end] = Date ? Date() : std::pair<QVariant, QVariant>{};
        m_lista.Save(start, end, Classe);
    } catch (const std::exception& e) {
        KrShowException(e);
        return false;
    }
    // The owner gets the new tick count only after a successful save.
    if (OnSalvata)
        OnSalvata(m_lista.Ticked());
    return true;
}

void TfrdunCreLista::SetAbilitata(bool on) {
    setEnabled(on);
    bbSalva->setEnabled(on && m_lista.CreditId() != 0);
    bbAnnulla->setEnabled(on && m_lista.CreditId() != 0);
}

// --- Page ------------------------------------------------------------------------------------

TfrdunCarCre::TfrdunCarCre(TdmdunDataSets& dataSets, TdmdunActivations& activations, QWidget* parent)
    : TfrdunCarBs(dataSets, activations, parent), frdunCreSco(new TfrdunCreSco), frdunCreFrm(new TfrdunCreFrm),
      m_menu(new QMenu(this)) {
    aCalcCreMed = makeAction("aCalcCreMed", QStringLiteral("Calcola credito per media"),
                             QStringLiteral("Calcola credito per media"), QStyle::SP_FileDialogEnd);
    aCalcCreAttr = makeAction("aCalcCreAttr", QStringLiteral("Calcola credito attribuito"),
                              QStringLiteral("Calcola credito attribuito"), QStyle::SP_FileDialogStart);
    // The order of these entries is the order of Valore: each action k shows Valore(k), and
    // mostraCella indexes the numeric fields by the same position.
    const struct {
        const char* name;
        const char* caption;
    } values[] = {{"aCrePerMedia", "Credito per media"},
                  {"aCreFrmSco", "Credito Formativo e Scolastico"},
                  {"aCreSosp", "Credito sospeso"},
                  {"aCreRecup", "Credito recuperato"},
                  {"aCredito", "Credito"},
                  {"aEncomio", "Encomio"},
                  {"aCreNota", "Nota"}};
    for (int k = 0; k < int(std::size(values)); ++k) {
        QAction* a = makeAction(values[k].name, QString::fromUtf8(values[k].caption),
                                QString::fromUtf8(values[k].caption), QStyle::SP_FileDialogDetailedView);
        aValori << a;
        m_menu->addAction(a);
        // k is captured by value, so each menu action keeps its own field.
        connect(a, &QAction::triggered, this, [this, k] {
            MostraValore(Valore(k));
            FocusGrid();
        });
    }
    aCarica = makeAction("aCarica", QStringLiteral("Carica"), QStringLiteral("Valore mostrato nelle celle"),
                         QStyle::SP_FileDialogListView);
    aCarica->setMenu(m_menu);
    // The "Carica" button itself only opens the field menu at the mouse; the field is chosen from
    // the menu.
    connect(aCarica, &QAction::triggered, this, [this] { m_menu->popup(QCursor::pos()); });
    xoaCustom->addSeparator();
    for (QAction* a : {aCalcCreMed, aCalcCreAttr, aCarica})
        xoaCustom->addAction(a);
    connect(aCalcCreMed, &QAction::triggered, this, [this] {
        CalcolaCreditoPerMedia();
        FocusGrid();
    });
    connect(aCalcCreAttr, &QAction::triggered, this, [this] {
        CalcolaCreditoAttribuito();
        FocusGrid();
    });
    grGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_menu->popup(grGrid->viewport()->mapToGlobal(pos)); });
    // Key releases go to tastoRilasciato, which handles Backspace outside editing.
    grGrid->OnKeyUp = [this](int key, Qt::KeyboardModifiers) { tastoRilasciato(key); };
    // Colours only cells with a credit record: black for a record without a situation; on a
    // single-student page the debt column is green for debt state 0, red for 1 and yellow
    // otherwise, matching the legend built below.
    grGrid->OnCellLook = [this](int col, int row, board::CellLook& look) {
        const TRecCre* rec = CreditoCella(col, row);
        if (!rec)
            return;
        if (rec->iSitId == 0)
            look.background = Qt::black;
        else if (TipoCar() == tcAlunno && col == cr::colDebiti)
            look.background = rec->debtState == 0 ? QColor(0x00, 0x80, 0x00)
                                                  : (rec->debtState == 1 ? QColor(Qt::red) : QColor(Qt::yellow));
    };

    // The activity lists take the right half of the class board's page, the school list above;
    // on a single student's page the lower half, the school list at the left, with the legend
    // of the debt colours.
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("paCrediti"));
    m_liste = new QBoxLayout(QBoxLayout::TopToBottom);
    m_liste->setContentsMargins(0, 0, 0, 0);
    m_liste->addWidget(frdunCreSco, 1);
    m_liste->addWidget(frdunCreFrm, 1);
    paLegenda = new QWidget;
    paLegenda->setObjectName(QStringLiteral("paLegenda"));
    auto* legend = new QVBoxLayout(paLegenda);
    // The same three colours the debt column uses, so the legend must change with them.
    const std::pair<QColor, const char*> colours[] = {{QColor(0x00, 0x80, 0x00), "Nessun debito"},
                                                      {QColor(Qt::yellow), "Debiti sanati"},
                                                      {QColor(Qt::red), "Almeno un debito non sanato"}};
    for (const auto& [colour, text] : colours) {
        auto* swatch = new QLabel;
        swatch->setFixedSize(16, 16);
        swatch->setAutoFillBackground(true);
        QPalette palette = swatch->palette();
        palette.setColor(QPalette::Window, colour);
        swatch->setPalette(palette);
        auto* line = new QHBoxLayout;
        line->addWidget(swatch);
        line->addWidget(new QLabel(QString::fromUtf8(text)), 1);
        legend->addLayout(line);
    }
    legend->addStretch(1);
    paLegenda->hide();
    auto* whole = new QHBoxLayout(panel);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addLayout(m_liste, 1);
    whole->addWidget(paLegenda, 0);
    panel->setMinimumWidth(320);
    AddBesideGrid(panel);
    for (TfrdunCreLista* list :
         {static_cast<TfrdunCreLista*>(frdunCreSco), static_cast<TfrdunCreLista*>(frdunCreFrm)}) {
        // The lists save with the dates of the loaded session's year (m_ds.AnsId).
        list->Date = [this] { return dateAnno(m_ds.AnsId); };
        const bool school = list == frdunCreSco;
        // After a list is saved, its tick count is written into every loaded record that shares
        // the list's credit id, so each copy of that credit on the sheet shows the same count;
        // records with credit id 0 are skipped.
        list->OnSalvata = [this, school, list](int ticked) {
            for (std::size_t i = 0; i < m_foglio.Cells().size(); ++i)
                if (TRecCre& rec = m_foglio.RecordOf(i); rec.iCreId == list->Lista().CreditId() && rec.iCreId != 0)
                    (school ? rec.schoolActivities : rec.trainingActivities) = ticked;
            grGrid->SetModificato(true);
        };
    }
}

// The sheet's records are members of this page, so the grid has to go first.
TfrdunCarCre::~TfrdunCarCre() { LasciaGriglia(); }

// The school year's first and last day for a year id, read in the page's work folder.
std::pair<QVariant, QVariant> TfrdunCarCre::dateAnno(int iAnsId) const {
    return {m_ds.YearValue(iAnsId, QStringLiteral("dAnsCorvexInizio"), Cartella()),
            m_ds.YearValue(iAnsId, QStringLiteral("dAnsCorvexFine"), Cartella())};
}

// Order matters: the base sets the folder and layout kind first, the bands are read from that
// folder, the layout follows the kind, and only then does Ricarica fill the sheet and
// AggiornaMedia show the first data row.
void TfrdunCarCre::Inizializza(TdunTipoDati tipoDati) {
    TfrdunCarBs::Inizializza(tipoDati);
    m_domanda = QStringLiteral("Confermi il salvataggio dei crediti?");
    m_campo = Credito;
    // Record ids are stored again at the next Entrata after each set-up.
    m_idSalvati = false;
    m_bande = cr::LoadBands(Cartella());
    aCarica->setVisible(TipoCar() == tcClasse);
    frdunCreSco->Classe = frdunCreFrm->Classe = m_ds.ClsId;
    const bool alunno = TipoCar() == tcAlunno;
    // Single-student page: lists side by side below the grid with the debt legend; class board:
    // lists stacked beside the grid.
    m_liste->setDirection(alunno ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    paLegenda->setVisible(alunno);
    DockBelowGrid(alunno);
    ApplicaParametri();
    Ricarica();
    AggiornaMedia(grGrid->nRowIntest());
}

// Rows are the students, one column for each school year of the credits, the current one last.
void TfrdunCarCre::Carica() {
    // The grid is marked unmodified both before and after filling, since filling writes cells.
    const KrWaitCursor wait;
    grGrid->SetModificato(false);
    // The number of year columns comes from the first band's id and is at least 1; with no bands
    // there is one year, the current one.
    const int years = std::max(1, m_bande.empty() ? 1 : m_bande.front().iBndId / 1000);
    const bool alunno = TipoCar() == tcAlunno;
    std::vector<board::SheetCell> cells;
    if (alunno) {
        // A row per year; the sheet keys the years by the cells' col, so year k is cell (k, 0).
        const TRecAna* a = AlunnoScelto();
        grGrid->SetnRowIntest(1);
        grGrid->SetnColIntest(cr::colCrPerMedia);
        grGrid->SetColCount(cr::kSingleStudentColumns);
        // One heading row plus one row per year; the last row is the current year.
        grGrid->SetRowCount(1 + years);
        for (int c = 0; c < cr::kSingleStudentColumns; ++c)
            grGrid->SetCells(c, 0, cr::SingleStudentHeadings().at(c));
        // Year k is cell (k, 0), so CreditoCella finds a row's record as Record(row, 0).
        for (int k = 1; k <= years; ++k)
            cells.push_back({.col = k, .row = 0, .student = a});
    } else {
        cells = RigheAlunni(years);
    }
    QHash<int, cr::CreditSheet::Year> byColumn;
    dpk::Table session;
    // Only the session file's first record is read; it gives the school year and class text of the
    // current year.
    session.open(classdata::workFilePath(Cartella(), QStringLiteral("ClsSes.xml")));
    session.first();
    for (int k = 0; k < years; ++k) {
        const int col = k + 1;
        if (!alunno)
            grGrid->SetCells(col, 0, QStringLiteral("%1 Anno").arg(m_ds.AcsAnnoCorso - years + 1 + k));
        cr::CreditSheet::Year y;
        // Year ids are taken as consecutive: with three years the current column gets AcsId and
        // the earlier ones AcsId-1 and AcsId-2.
        y.iAcsId = m_ds.AcsId - years + 1 + k;
        // Only the last column is the current year and gets the session's year id and texts.
        y.current = k == years - 1;
        if (y.current) {
            y.iAnsId = m_ds.AnsId;
            y.sAnnoScol = session.field(u"sAnnoScol").asString();
            y.sClsSDesc = session.field(u"sClsDesc").asString();
        }
        byColumn.insert(col, y);
    }
    m_foglio.SetFolder(Cartella());
    m_foglio.Load(std::move(cells), byColumn);
    mostraTutte();
    // Heading rows are fixed only when at least one data row follows; fixed columns are cleared
    // when no data column is left.
    if (grGrid->nRowIntest() < grGrid->RowCount())
        grGrid->SetFixedRows(grGrid->nRowIntest());
    grGrid->SetFixedCols(grGrid->nColIntest() < grGrid->ColCount() ? grGrid->nColIntest() : 0);
    grGrid->SetModificato(false);
    // Refreshes the editing state and the lists for the cell the grid is on after the load.
    entraCella(grGrid->Col(), grGrid->Row());
}

// On a single-student page the row picks the year and the column only picks a field of the same
// record; heading rows have none.
TRecCre* TfrdunCarCre::CreditoCella(int col, int row) {
    if (TipoCar() == tcAlunno)
        return row >= grGrid->nRowIntest() ? m_foglio.Record(row, 0) : nullptr;
    return m_foglio.Record(col, row);
}

// The current year is the last row of a single-student page and colonnaCorrente on the class
// board.
bool TfrdunCarCre::annoCorrente(int col, int row) const {
    return TipoCar() == tcAlunno ? row == grGrid->RowCount() - 1 : col == colonnaCorrente();
}

void TfrdunCarCre::mostraRiga(int row) {
    // Single-student rows are redrawn from column 0 so the year column follows too; class rows
    // skip the heading column.
    for (int c = TipoCar() == tcAlunno ? 0 : grGrid->nColIntest(); c < grGrid->ColCount(); ++c)
        mostraCella(c, row);
    grGrid->InvalidateRow(row);
}

void TfrdunCarCre::mostraCella(int col, int row) {
    TRecCre* rec = CreditoCella(col, row);
    if (TipoCar() == tcAlunno) {
        // Only column 1 of a single-student row carries the record as the cell object.
        if (col == 1)
            grGrid->SetObjects(col, row, rec);
        // A year without situation shows its school year only.
        QString text = rec && (rec->iSitId != 0 || col == cr::colAnno) ? cr::SingleStudentText(*rec, col) : QString();
        if (col == cr::colAnno && text.isEmpty()) // a year never stored: its course year
            text = QStringLiteral("%1 Anno").arg(m_ds.AcsAnnoCorso - (grGrid->RowCount() - 1) + row);
        grGrid->SetCells(col, row, text);
        return;
    }
    grGrid->SetObjects(col, row, rec);
    QString text;
    if (rec && rec->iSitId != 0) {
        const int numbers[] = {rec->iCrePerMedia, rec->iCreFrmSco, rec->iCreSosp, rec->iCreRecup, rec->iCreCredito};
        // The numeric fields show blank for 0, so a zero credit and a blank cell look the same.
        if (m_campo <= Credito)
            text = numbers[m_campo] == 0 ? QString() : QString::number(numbers[m_campo]);
        else if (m_campo == Encomio)
            text = rec->sEncSDesc;
        else
            text = rec->bCreNota.join(QString()).trimmed().isEmpty() ? QString() : QStringLiteral("Si");
    }
    grGrid->SetCells(col, row, text);
}

void TfrdunCarCre::mostraTutte() {
    for (int r = grGrid->nRowIntest(); r < grGrid->RowCount(); ++r)
        mostraRiga(r);
    grGrid->viewport()->update();
}

// Switching the shown field redraws every cell, re-enters the current cell so editing follows the
// new field, and reads the column size from the page's settings section.
void TfrdunCarCre::MostraValore(Valore campo) {
    m_campo = campo;
    SetHint(aValori[campo]->text());
    mostraTutte();
    entraCella(grGrid->Col(), grGrid->Row());
    m_ds.dmdunParVis->ImpostaSezione(TipoDati(), TipoCar());
    grGrid->SetnColDim(m_ds.dmdunParVis->xpiCol->AsInteger());
    // An open value picker is refreshed through "Selezione dati..." so it offers what the new
    // field needs.
    if (m_act.ValuePickerOpen)
        aFormSel->trigger();
}

// The current year's record of a student on the class board; nullptr when the student has no row.
TRecCre* TfrdunCarCre::CreditoAnno(int iSitId) {
    const int row = RigaAlunno(iSitId);
    return row < 0 ? nullptr : m_foglio.Record(colonnaCorrente(), row);
}

// --- Cells -----------------------------------------------------------------------------------

// A typed credit: a whole number of 0 or more; blank is 0; a negative number is ignored.
bool TfrdunCarCre::accettaNumero(int col, int row, QString* motivo) {
    TRecCre* rec = CreditoCella(col, row);
    const bool alunno = TipoCar() == tcAlunno;
    // Nothing to check, so the cell is accepted, when there is no record or situation, the grid is
    // not editing, or the cell is not an amount.
    if (!rec || rec->iSitId == 0 || !grGrid->Editing() ||
        (alunno ? !cr::SingleStudentAmount(*rec, col) : m_campo > Credito))
        return true;
    const QString text = grGrid->Cells(col, row).trimmed();
    int value = 0;
    if (!text.isEmpty()) {
        bool ok = false;
        value = text.toInt(&ok);
        if (!ok) {
            *motivo = QStringLiteral("Valore non ammesso: \"%1\" (sono ammessi i numeri interi da 0 in su)").arg(text);
            return false;
        }
    }
    int* fields[] = {&rec->iCrePerMedia, &rec->iCreFrmSco, &rec->iCreSosp, &rec->iCreRecup, &rec->iCreCredito};
    int* field = alunno ? cr::SingleStudentAmount(*rec, col) : fields[m_campo];
    // A negative number is accepted but not stored: typing "-2" over 3 keeps 3, and mostraCella
    // then shows 3 again; blank stores 0.
    if (value >= 0 && *field != value) {
        *field = value;
        grGrid->SetModificato(true);
        // Only an amount of the current year reaches the student summary.
        if (annoCorrente(col, row))
            aggiornaRiepilogo(*rec, false);
    }
    mostraCella(col, row);
    return true;
}

// Unsaved activity lists are saved, given up or keep the user where he is.
bool TfrdunCarCre::listeSalvate() {
    // Each list with unsaved ticks gets its own question, school list first.
    const std::pair<TfrdunCreLista*, const char*> lists[] = {
        {frdunCreSco, "Attenzione!\r\rNon sono stati salvati i crediti scolastici. \r\rSalvare i dati modificati?"},
        {frdunCreFrm, "Attenzione!\r\rNon sono stati salvati i crediti formativi. \r\rSalvare i dati modificati?"}};
    for (const auto& [list, question] : lists) {
        if (!list->Lista().Modified())
            continue;
        // Yes saves and stops on a failed save; No drops the changes by reloading the list; Cancel
        // or closing the dialog keeps the user on the cell.
        switch (KrMsgDlg(QString::fromUtf8(question), kmConferma, mbYes | mbNo | mbCancel)) {
        case mrYes:
            if (!list->Salva())
                return false;
            break;
        case mrNo: list->Ricarica(); break;
        default: return false;
        }
    }
    return true;
}

// Cells outside the data area are always selectable. For a data cell, the cell being left is
// checked first, then the unsaved lists, and only then is the new cell entered.
void TfrdunCarCre::SelezioneCella(int col, int row, bool& canSelect) {
    canSelect = true;
    if (!grGrid->IsDataCell(col, row))
        return;
    QString motivo;
    // The check is on the cell being left (the grid's current cell), not on the target.
    if (!accettaNumero(grGrid->Col(), grGrid->Row(), &motivo)) {
        canSelect = false;
        grGrid->ShowRefusal(motivo);
        QApplication::beep();
        return;
    }
    if (!listeSalvate()) {
        canSelect = false;
        return;
    }
    entraCella(col, row);
    AggiornaMedia(row);
}

// The cell being entered decides what can be changed: the current year always, earlier years
// only when the settings allow it; typing only for the amounts of a year with a situation.
void TfrdunCarCre::entraCella(int col, int row) {
    const TRecCre* rec = creditoCella(col, row);
    const bool current = annoCorrente(col, row);
    // A cell can be changed only with the page writable and a record with a situation, in the
    // current year or in an earlier one when the settings allow earlier years' credits.
    const bool changeable = !SolaLetturaAttiva() && rec && rec->iSitId != 0 && (current || m_ds.PreviousYearsCredits);
    // The two computations work on the current year only.
    aCalcCreMed->setEnabled(!SolaLetturaAttiva() && current && rec && rec->iSitId != 0);
    aCalcCreAttr->setEnabled(aCalcCreMed->isEnabled());
    if (TipoCar() == tcAlunno) {
        // Typing for the amounts only; the picker for the commendation and the note.
        TRecCre probe;
        // The probe is a default record used only to ask whether the column is an amount; no data
        // is read from it.
        grGrid->SetEditing(changeable && cr::SingleStudentAmount(probe, col));
        aFormSel->setEnabled(!SolaLetturaAttiva() && cr::SingleStudentKind(col).has_value());
    } else {
        grGrid->SetEditing(changeable && m_campo <= Credito);
    }
    for (TfrdunCreLista* list :
         {static_cast<TfrdunCreLista*>(frdunCreSco), static_cast<TfrdunCreLista*>(frdunCreFrm)}) {
        list->setEnabled(true); // a disabled list does not take its items' state
        // Mostra enables the list buttons from the list's own enabled state, so the list is
        // enabled just before and SetAbilitata sets the final state after.
        list->Mostra(Cartella(), rec ? rec->iCreId : 0);
        list->SetAbilitata(changeable);
    }
}

// The student's years: the row's on the class board, every row of a single-student page.
int TfrdunCarCre::ContaRiga(int row) {
    // Sums the recovered and awarded credits: with two years holding 4+0 and 0+5, the count is 9.
    int total = 0;
    for (std::size_t i = 0; i < m_foglio.Cells().size(); ++i)
        if (TipoCar() == tcAlunno || m_foglio.Cells()[i].row == row)
            total += m_foglio.RecordOf(i).iCreRecup + m_foglio.RecordOf(i).iCreCredito;
    return total;
}

void TfrdunCarCre::tastoRilasciato(int key) {
    const int col = grGrid->Col();
    const int row = grGrid->Row();
    TRecCre* rec = CreditoCella(col, row);
    // Backspace outside editing clears only a commendation or a note, and only where the cell
    // could be changed; an amount column falls through to the return below.
    if (key != Qt::Key_Backspace || grGrid->Editing() || !rec || rec->iSitId == 0 || !PuoModificare(col, row) ||
        (!annoCorrente(col, row) && !m_ds.PreviousYearsCredits))
        return;
    const Valore campo =
        TipoCar() == tcAlunno ? (col == cr::colEncomio ? Encomio : (col == cr::colNota ? Nota : CrePerMedia)) : m_campo;
    if (campo == Encomio) {
        rec->iEncId = 0;
        rec->sEncSDesc.clear();
    } else if (campo == Nota) {
        rec->bCreNota.clear();
    } else {
        return;
    }
    mostraCella(col, row);
    grGrid->SetModificato(true);
}

// --- Computations ----------------------------------------------------------------------------

// The average a band is chosen by: in a final meeting, this year's average the grades page
// shows now; otherwise the averages stored for the year.
double TfrdunCarCre::mediaPerBanda(const TRecAna& student, const TRecCre& rec) const {
    // In the meetings this test selects, the current year uses MediaCorrente, and a missing
    // average counts as 0.
    if ((m_ds.SfiId == 2 || m_ds.SfiId == 3) && rec.iAnsId == m_ds.AnsId && MediaCorrente)
        return MediaCorrente(student).value_or(0);
    dpk::Table t;
    const QString path = classdata::workFilePath(Cartella(), QStringLiteral("AluMed.xml"));
    if (!QFileInfo::exists(path))
        return 0;
    t.open(path);
    double sum = 0;
    int n = 0;
    // The stored average is the mean of every AluMed row of the record's situation; no such row,
    // or no file, gives 0.
    for (t.first(); !t.eof(); t.next())
        if (t.field(u"iSitId").asInt() == rec.iSitId) {
            sum += t.field(u"iScaLivValore").asFloat();
            ++n;
        }
    // Rounded to two decimals: grades 7, 8 and 8.5 sum to 23.5, 23.5/3 = 7.8333, times 100 gives
    // 783.33, rounded to 783, hence 7.83.
    return n == 0 ? 0 : double(std::llround(sum / n * 100)) / 100;
}

void TfrdunCarCre::aggiornaRiepilogo(const TRecCre& rec, bool bandaCambiata) {
    // Without a summary window nothing is updated.
    if (!m_riepilogo)
        return;
    const int row = m_riepilogo->RigaDi(rec.iSitId);
    m_riepilogo->SetCredito(
        row, board::StudentSummary::CreditText(rec.iCrePerMedia, rec.iCreSosp != 0, rec.iCreFrmSco != 0));
    if (bandaCambiata)
        m_riepilogo->SegnaCambioBanda(row);
}

void TfrdunCarCre::CalcolaCreditoPerMedia() {
    const int col = grGrid->Col();
    const int row = grGrid->Row();
    TRecCre* rec = CreditoCella(col, row);
    const TRecAna* a = StudenteRiga(row);
    if (!rec || !a || rec->iSitId == 0 || !PuoModificare(col, row))
        return;
    // The band is chosen from the average, and CreditByAverage's result is passed on as
    // bandaCambiata so the summary can mark the change.
    const bool changed = cr::CreditByAverage(*rec, cr::ApplyBand(*rec, mediaPerBanda(*a, *rec), m_bande));
    mostraCella(col, row);
    // On a single-student page the whole year row is redrawn, since its other columns show the
    // same record.
    if (TipoCar() == tcAlunno)
        mostraRiga(row);
    grGrid->SetModificato(true);
    grGrid->ShowCurrentHelp();
    if (annoCorrente(col, row))
        aggiornaRiepilogo(*rec, changed);
    AggiornaMedia(row);
}

void TfrdunCarCre::CalcolaCreditoAttribuito() {
    const int col = grGrid->Col();
    const int row = grGrid->Row();
    TRecCre* rec = CreditoCella(col, row);
    if (!rec || rec->iSitId == 0 || !PuoModificare(col, row))
        return;
    cr::Award(*rec);
    mostraCella(col, row);
    if (TipoCar() == tcAlunno)
        mostraRiga(row);
    grGrid->SetModificato(true);
    if (annoCorrente(col, row))
        aggiornaRiepilogo(*rec, false);
    AggiornaMedia(row);
}

// Recomputes a class-board student's current year, for example after its grades changed; nothing
// happens for a student without a row or situation, or while read-only.
void TfrdunCarCre::RicalcolaAlunno(int iSitId) {
    const int row = RigaAlunno(iSitId);
    TRecCre* rec = CreditoAnno(iSitId);
    if (row < 0 || !rec || rec->iSitId == 0 || SolaLetturaAttiva())
        return;
    const bool changed = cr::Recompute(*rec, mediaPerBanda(*StudenteRiga(row), *rec), m_bande,
                                       cr::CreditSheet::HasActivities(*rec), rec->debtState);
    mostraCella(colonnaCorrente(), row);
    grGrid->SetModificato(true);
    aggiornaRiepilogo(*rec, changed);
}

// Lists are asked about only after the current cell passed validation, because && stops at the
// first false.
bool TfrdunCarCre::PreparaCalcolo() {
    return Valida(QStringLiteral("Impossibile calcolare i crediti.")) && listeSalvate();
}

// Computes each student's current-year credit and returns the names of those ComputeYear left
// untouched; a read-only page returns an empty list and changes nothing.
QStringList TfrdunCarCre::CalcolaCrediti() {
    QStringList untouched;
    if (SolaLetturaAttiva())
        return untouched;
    for (int row = grGrid->nRowIntest(); row < grGrid->RowCount(); ++row) {
        const TRecAna* a = StudenteRiga(row);
        TRecCre* rec = m_foglio.Record(colonnaCorrente(), row);
        if (!a || !rec || rec->iSitId == 0)
            continue;
        bool changed = false;
        // Without a StatoFinale callback each student's final state is an empty string.
        const QString state = StatoFinale ? StatoFinale(a->iSitId) : QString();
        if (cr::ComputeYear(*rec, state, mediaPerBanda(*a, *rec), m_bande, cr::CreditSheet::HasActivities(*rec),
                            rec->debtState, &changed) == cr::Outcome::Untouched) {
            untouched << a->sAnaCognome + QLatin1Char(' ') + a->sAnaNome;
            continue;
        }
        mostraCella(colonnaCorrente(), row);
        aggiornaRiepilogo(*rec, changed);
    }
    // The grid is marked modified even when no row changed.
    grGrid->SetModificato(true);
    grGrid->viewport()->update();
    return untouched;
}

void TfrdunCarCre::Entrata() {
    // Record ids are stored at the first entry after set-up while writable; after a failure the
    // flag stays false, so the next entry tries again.
    if (!m_idSalvati && !SolaLetturaAttiva()) {
        try {
            m_foglio.StoreIds([this](int iAnsId) { return dateAnno(iAnsId); });
            m_idSalvati = true;
        } catch (const std::exception& e) {
            KrShowException(e);
        }
    }
    if (TipoCar() == tcAlunno) {
        // Every year's debt state again (debts may have changed on their page).
        for (std::size_t i = 0; i < m_foglio.Cells().size(); ++i)
            if (TRecCre& rec = m_foglio.RecordOf(i); rec.iSitId != 0)
                rec.debtState = cr::DebtState(Cartella(), rec.iSitId);
        grGrid->viewport()->update();
        // The class board's page gets this student's years back whenever the single-student page
        // is entered while the class board is open.
        if (m_act.ClassBoardOpen && PaginaClasse())
            RiportaInClasse();
        grGrid->MoveTo(cr::colCrPerMedia, grGrid->RowCount() - 1);
        return;
    }
    // On the class board the cursor goes to the current year's column, at least on the first data
    // row.
    grGrid->MoveTo(colonnaCorrente(), std::max(grGrid->Row(), grGrid->nRowIntest()));
}

// Loads the page's file first, then overwrites each year present on both pages with the class
// board's record for this student.
void TfrdunCarCre::CaricaDaClasse() {
    Carica();
    auto* classe = qobject_cast<TfrdunCarCre*>(PaginaClasse());
    const int classRow = RigaInClasse();
    if (!classe || classRow < 0)
        return;
    // Row k of this page and column k of the class board are the same year; k stops at the shorter
    // of the two.
    for (int k = 1; k < grGrid->RowCount() && k < classe->grGrid->ColCount(); ++k)
        if (TRecCre* mine = m_foglio.Record(k, 0); mine && classe->m_foglio.Record(k, classRow))
            *mine = *classe->m_foglio.Record(k, classRow);
    mostraTutte();
    grGrid->SetModificato(false);
    entraCella(grGrid->Col(), grGrid->Row());
    AggiornaMedia(grGrid->Row());
}

// The reverse of CaricaDaClasse: each year is copied into the class board's row and redrawn there,
// then the class summary and, when that row is current, its summary label follow.
void TfrdunCarCre::RiportaInClasse() {
    auto* classe = qobject_cast<TfrdunCarCre*>(PaginaClasse());
    const int classRow = RigaInClasse();
    if (!classe || classRow < 0)
        return;
    for (int k = 1; k < grGrid->RowCount() && k < classe->grGrid->ColCount(); ++k)
        if (TRecCre* theirs = classe->m_foglio.Record(k, classRow); theirs && m_foglio.Record(k, 0)) {
            *theirs = *m_foglio.Record(k, 0);
            classe->mostraCella(k, classRow);
        }
    classe->grGrid->InvalidateRow(classRow);
    if (const TRecCre* current = classe->m_foglio.Record(classe->colonnaCorrente(), classRow))
        classe->aggiornaRiepilogo(*current, false);
    if (classe->grGrid->Row() == classRow)
        classe->AggiornaMedia(classRow);
}

// On a single-student page the cursor moves to the commendation column when the current column has
// no picker kind.
void TfrdunCarCre::SelezioneSpostata() {
    if (TipoCar() == tcAlunno && !cr::SingleStudentKind(grGrid->Col()))
        grGrid->MoveTo(cr::colEncomio, grGrid->Row());
}

// --- Value picker, saving, read-only -----------------------------------------------------------

board::ValoreSelettore TfrdunCarCre::SelezioneCorrente() const {
    const TRecCre* rec = creditoCella(grGrid->Col(), grGrid->Row());
    board::ValoreSelettore v;
    // On a single-student page the column decides the picker kind; on the class board the shown
    // field, with only the commendation and the note having one.
    const std::optional<board::TipoSelettore> kind = TipoCar() == tcAlunno ? cr::SingleStudentKind(grGrid->Col())
                                                     : m_campo == Encomio  ? std::optional(board::selEncomio)
                                                     : m_campo == Nota     ? std::optional(board::selNotaCredito)
                                                                           : std::nullopt;
    if (kind == board::selEncomio) {
        v.tipo = board::selEncomio;
        v.id = rec ? rec->iEncId : 0;
    } else if (kind == board::selNotaCredito) {
        v.tipo = board::selNotaCredito;
        // Note lines are joined with CRLF for the picker; AssegnaScelta splits them back.
        v.testo = rec ? rec->bCreNota.join(QStringLiteral("\r\n")) : QString();
    }
    return v;
}

bool TfrdunCarCre::AssegnaScelta(const board::SceltaSelettore& scelta) {
    const int col = grGrid->Col();
    const int row = grGrid->Row();
    TRecCre* rec = CreditoCella(col, row);
    if (!rec || rec->iSitId == 0 || !PuoModificare(col, row) ||
        (!annoCorrente(col, row) && !m_ds.PreviousYearsCredits) || scelta.tipo != SelezioneCorrente().tipo)
        return false;
    if (scelta.tipo == board::selEncomio) {
        rec->iEncId = scelta.id;
        rec->sEncSDesc = scelta.breve;
    } else if (scelta.tipo == board::selNotaCredito) {
        // A blank choice clears the note; otherwise it is split on any of CRLF, LF or CR.
        rec->bCreNota = scelta.testo.trimmed().isEmpty()
                            ? QStringList()
                            : scelta.testo.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    } else {
        return false;
    }
    mostraCella(col, row);
    grGrid->SetModificato(true);
    return true;
}

void TfrdunCarCre::SalvaFile() {
    const KrWaitCursor wait;
    // Each year's records are saved with that year's own dates.
    m_foglio.Save([this](int iAnsId) { return dateAnno(iAnsId); });
    grGrid->SetModificato(false);
}

void TfrdunCarCre::SolaLettura(bool on) {
    TfrdunCarBs::SolaLettura(on);
    // Re-entering the cell applies the new read-only state to editing, the computation buttons and
    // the lists.
    entraCella(grGrid->Col(), grGrid->Row());
}
