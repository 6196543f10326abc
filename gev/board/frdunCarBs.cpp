/*
 * The base board page, which is a grid of students or subjects with a name caption and a summary
 * label above it, a help line below it and a toolbar of save, value picker, single-student,
 * display settings and history actions. Inizializza prepares the page for one data kind.
 * SolaLettura and Ricarica then decide whether editing and the value picker are on, and
 * SalvaGriglia validates, asks and saves. StudenteRiga, ContaRiga and AggiornaMedia turn the
 * current row into the caption and summary text. The grid's callbacks capture the page, so
 * LasciaGriglia detaches them and deletes the grid before the page goes.
 */
#include "gev/board/frdunCarBs.h"

#include "framework/forms/KrMessages.h"
#include "framework/forms/KrToolBar.h"
#include "framework/params/KrColor.h"
#include "gev/board/dmdunActivations.h"
#include "gev/board/dmdunParVis.h"
#include "gev/board/fmdunParVis.h"
#include "gev/board/fmdunSelItem.h"
#include "gev/board/studenthistory.h"
#include "gev/classdata/averages.h"
#include "gev/classdata/workfolder.h"

#include <QAction>
#include <QDate>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

#include <utility>

namespace {

// Makes a label in the parent's font made bold, always centred vertically whatever horizontal
// alignment is passed.
QLabel* boldLabel(QWidget* parent, const char* name, Qt::Alignment alignment) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

} // namespace

// The action is owned by the page and takes its icon from the current style. The same hint serves
// as tooltip and status tip, and AddFrameAction registers it with the frame.
QAction* TfrdunCarBs::makeAction(const char* name, const QString& caption, const QString& hint,
                                 QStyle::StandardPixmap icon) {
    auto* action = new QAction(style()->standardIcon(icon), caption, this);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    AddFrameAction(action);
    return action;
}

// Sets one heading row and one heading column, with `columns` data columns after it. Row r of the
// grid is entry r of the student list, and the loop starts at 1, so entry 0 never becomes a
// student row. The row count is kept at one or more so the heading row always exists. Example: 3
// list entries and 2 columns give rows 0 to 2, students in rows 1 and 2, and 4 cells returned in
// row order.
std::vector<board::SheetCell> TfrdunCarBs::RigheAlunni(int columns) {
    m_headings.clear();
    TvikStringGrid& g = *grGrid;
    g.SetnRowIntest(1);
    g.SetnColIntest(1);
    g.SetColCount(1 + columns);
    g.SetRowCount(std::max(m_ds.Students.count(), 1));
    std::vector<board::SheetCell> cells;
    for (int r = 1; r < m_ds.Students.count(); ++r) {
        const TRecAna* a = Conserva(m_ds.Students.sharedRecord(r));
        g.SetObjects(0, r, a);
        g.SetCells(0, r, m_ds.Students.text(r));
        for (int c = 1; c <= columns; ++c)
            cells.push_back({.col = c, .row = r, .student = a});
    }
    return cells;
}

// The year's start and end come from the current year's values in this page's work folder; today
// is read at each call.
board::SheetDates TfrdunCarBs::DateAnno() const {
    return {.start = m_ds.YearValue(m_ds.AnsId, QStringLiteral("dAnsCorvexInizio"), m_cartella),
            .end = m_ds.YearValue(m_ds.AnsId, QStringLiteral("dAnsCorvexFine"), m_cartella),
            .today = QDate::currentDate()};
}

board::SheetPlace TfrdunCarBs::Luogo() const {
    return {.folder = m_cartella, .clsId = m_ds.ClsId, .clsSesId = m_ds.ClsSesId, .ansSesDwgId = m_ds.AnsSesDwgId};
}

// The grid was added with stretch 1, so widgets added here with stretch 0 keep their own width at
// its right.
void TfrdunCarBs::AddBesideGrid(QWidget* w) { m_besideGrid->addWidget(w, 0); }

TfrdunCarBs::TfrdunCarBs(TdmdunDataSets& dataSets, TdmdunActivations& activations, QWidget* parent)
    : TfrKrBase(parent), grGrid(new TvikStringGrid), PanelHelp(new QLabel), paMedia(new QWidget(this)),
      laMedia(boldLabel(paMedia, "laMedia", Qt::AlignRight)), paName(new QWidget(this)),
      laNameCaption(boldLabel(paName, "laNameCaption", Qt::AlignHCenter)), m_ds(dataSets), m_act(activations),
      m_besideGrid(new QHBoxLayout) {
    grGrid->setObjectName(QStringLiteral("grGrid"));
    PanelHelp->setObjectName(QStringLiteral("PanelHelp"));
    paMedia->setObjectName(QStringLiteral("paMedia"));
    paName->setObjectName(QStringLiteral("paName"));

    aSave = makeAction("aSave", QStringLiteral("Salva griglia"), QStringLiteral("Salva dati della griglia"),
                       QStyle::SP_DialogSaveButton);
    aFormSel = makeAction("aFormSel", QStringLiteral("Selezione dati..."),
                          QStringLiteral("Mostra la videata per la selezione dei dati"), QStyle::SP_FileDialogListView);
    aSingolo = makeAction("aSingolo", QStringLiteral("Singolo alunno..."),
                          QStringLiteral("Caricamento per singolo alunno"), QStyle::SP_FileDialogInfoView);
    aParVis = makeAction("aParVis", QStringLiteral("Parametri visualizzazione"),
                         QStringLiteral("Imposta parametri di visualizzazione"), QStyle::SP_FileDialogDetailedView);
    aStorico = makeAction("aStorico", QStringLiteral("Storico"), QStringLiteral("Visualizza storico dell'alunno"),
                          QStyle::SP_FileDialogContentsView);
    xoaCustom->addAction(aSave);
    // Kept so Inizializza can hide this separator when both aFormSel and aSingolo are hidden.
    m_sepSelSing = xoaCustom->addSeparator();
    xoaCustom->addAction(aFormSel);
    xoaCustom->addAction(aSingolo);
    xoaCustom->addSeparator();
    xoaCustom->addAction(aParVis);
    xoaCustom->addAction(aStorico);
    // The value picker opens once the page has data; the single-student window from the class
    // board, which enables its button.
    aFormSel->setEnabled(false);
    aSingolo->setEnabled(false);

    // After each of these actions the focus goes back to the grid so the keyboard keeps working on
    // the cells.
    connect(aSave, &QAction::triggered, this, [this] {
        SalvaGriglia();
        FocusGrid();
    });
    connect(aParVis, &QAction::triggered, this, [this] {
        ParametriVisualizzazione();
        FocusGrid();
    });
    connect(aStorico, &QAction::triggered, this, [this] {
        Storico();
        FocusGrid();
    });
    // No FocusGrid here: SelezioneDati with its default gives the keyboard to the picker.
    connect(aFormSel, &QAction::triggered, this, [this] { TfmdunSelItem::SelezioneDati(this); });

    // Name caption and summary label above the grid, help line below it.
    auto* top = new QWidget;
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    // The two panels were created with the page as parent; they move into the top strip so its
    // layout can place them.
    paName->setParent(top);
    paMedia->setParent(top);
    (new QHBoxLayout(paName))->addWidget(laNameCaption);
    (new QHBoxLayout(paMedia))->addWidget(laMedia);
    paName->layout()->setContentsMargins(4, 2, 4, 2);
    paMedia->layout()->setContentsMargins(4, 2, 4, 2);
    // The name takes the first 150 pixels, the summary the rest of the width.
    paName->setMinimumWidth(150);
    topLayout->addWidget(paName, 0);
    topLayout->addWidget(paMedia, 1);
    // Inizializza shows the name panel; the summary label is shown only by AggiornaMedia when
    // there is something to report.
    laMedia->hide();
    paName->hide();

    PanelHelp->setFrameShape(QFrame::StyledPanel);
    // Tall enough for one line of the current font plus 8 pixels of frame.
    PanelHelp->setMinimumHeight(PanelHelp->fontMetrics().height() + 8);
    PanelHelp->setTextFormat(Qt::PlainText);
    // The grid, with room at its right for what a page docks there.
    auto* gridRow = new QWidget;
    gridRow->setLayout(m_besideGrid);
    m_besideGrid->setContentsMargins(0, 0, 0, 0);
    m_besideGrid->setSpacing(0);
    m_besideGrid->addWidget(grGrid, 1);
    // The grid row takes all extra height and the help line keeps its size; neither can be dragged
    // down to nothing.
    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(gridRow);
    splitter->addWidget(PanelHelp);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setChildrenCollapsible(false);

    auto* main = new QVBoxLayout(paMain);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(top);
    main->addWidget(splitter, 1);

    grGrid->SetPanelHlp(PanelHelp);
    // The page's SelezioneCella decides whether the cell may be selected, and the caption changes
    // only for an accepted row.
    grGrid->OnSelectCell = [this](int col, int row, bool& canSelect) {
        SelezioneCella(col, row, canSelect);
        if (canSelect)
            aggiornaNome(row);
    };
    // An open value picker follows the cell chosen with the mouse.
    grGrid->OnMouseUp = [this](Qt::MouseButton, Qt::KeyboardModifiers, const QPoint&) {
        TfmdunSelItem::RilascioMouse(this);
    };
}

void TfrdunCarBs::FrameEntered() {
    TfrKrBase::FrameEntered();
    // The picker, when open, shows itself and follows this page, or hides for a page with nothing
    // to choose.
    TfmdunSelItem::PaginaEntrata(this);
}

// The grid shows records this page owns: it goes first.
TfrdunCarBs::~TfrdunCarBs() { LasciaGriglia(); }

// The callbacks capture `this`, so they are cleared before the grid is deleted. std::exchange
// leaves grGrid null, so a second call stops at the guard.
void TfrdunCarBs::LasciaGriglia() {
    if (!grGrid)
        return;
    grGrid->OnSelectCell = nullptr;
    grGrid->OnSetEditText = nullptr;
    grGrid->OnKeyUp = nullptr;
    grGrid->OnDrawCell = nullptr;
    grGrid->OnMouseUp = nullptr;
    delete std::exchange(grGrid, nullptr);
}

QString TfrdunCarBs::FileDelTipo(TdunTipoDati tipoDati) { return DatiDelTipo(tipoDati).file.toString(); }

QString TfrdunCarBs::PercorsoFile(const QString& name) const { return classdata::workFilePath(m_cartella, name); }

// Re-reads the work folder and resets the per-kind state on every call. On a student page m_alunno
// becomes the list entry whose iSitId is the dataset's SitId. A result of 0 or below leaves it
// empty, as entry 0 is not a student.
void TfrdunCarBs::Inizializza(TdunTipoDati tipoDati) {
    m_cartella = m_ds.WorkFolder();
    m_tipoDati = tipoDati;
    m_pianoStudi.clear();
    grGrid->SetTipoCar(m_tipoCar);
    grGrid->SetTipoDati(tipoDati);
    grGrid->ClearCells();
    // The value picker action shows only for kinds marked `selezione`, the single-student action
    // only on class pages, and their separator only when one of them shows.
    aFormSel->setVisible(DatiDelTipo(tipoDati).selezione);
    aSingolo->setVisible(m_tipoCar == tcClasse);
    m_sepSelSing->setVisible(aFormSel->isVisible() || aSingolo->isVisible());
    scdSitDati.setFileName(PercorsoFile(FileDelTipo(tipoDati)));
    paName->setVisible(true);
    m_alunno.reset();
    if (m_tipoCar == tcAlunno) {
        const int i = m_ds.Students.find([this](const TRecAna& a) { return a.iSitId == m_ds.SitId; });
        if (i > 0)
            m_alunno = m_ds.Students.sharedRecord(i);
    }
}

// Cells are editable only on a writable page whose kind stores Voto records. The picker needs a
// writable page and one or more data columns besides the heading column.
void TfrdunCarBs::SolaLettura(bool on) {
    m_solaLettura = on;
    grGrid->SetEditing(!on && DatiDelTipo(m_tipoDati).record == TdunRecordCella::Voto);
    aSave->setEnabled(!on);
    aFormSel->setEnabled(!on && grGrid->ColCount() > 1);
}

// A cell can change only on a writable page, inside the data area, valid and not read-only. On a
// class page its row must also hold a student.
bool TfrdunCarBs::PuoModificare(int col, int row) const {
    if (m_solaLettura || !grGrid->IsDataCell(col, row) || !grGrid->IsValidCell(col, row) ||
        grGrid->IsReadOnlyCell(col, row))
        return false;
    return m_tipoCar != tcClasse || StudenteRiga(row) != nullptr;
}

// Works only on class pages and for a non-zero id, scanning from the first data row; the first
// matching row wins, -1 when none does.
int TfrdunCarBs::RigaAlunno(int iSitId) const {
    if (iSitId == 0 || m_tipoCar != tcClasse)
        return -1;
    for (int r = grGrid->nRowIntest(); r < grGrid->RowCount(); ++r)
        if (const TRecAna* a = StudenteRiga(r); a && a->iSitId == iSitId)
            return r;
    return -1;
}

// --- Validation ----------------------------------------------------------------------------

void TfrdunCarBs::SelezioneCella(int, int, bool& canSelect) { canSelect = true; }

// Builds the warning for the current cell, with "\r" as the line break. On a class page the
// student is in column 0, the subject in row 0 and the component in row 1 of the column. On a
// student page the subject is in column 0 of the row and the component in row 0. Level names are
// upper-cased, hour names are not, and credits name the school year.
QString TfrdunCarBs::avvisoDatoNonValido(const QString& message) const {
    const int col = grGrid->Col();
    const int row = grGrid->Row();
    const bool levels = DatiDelTipo(m_tipoDati).livelli;
    // Hours means a Voto record kind that is not a level kind.
    const bool hours = !levels && DatiDelTipo(m_tipoDati).record == TdunRecordCella::Voto;
    const QString head = QStringLiteral("Attenzione!\r\r%1\r\rDato non valido: \r\r").arg(message);
    auto upper = [](const QString& s) { return s.toUpper(); };
    if (m_tipoCar == tcClasse) {
        const TRecAna* a = grGrid->ObjectAs<const TRecAna>(0, row);
        const TRecMat* m = grGrid->ObjectAs<const TRecMat>(col, 0);
        // Any heading record missing, or a kind other than levels, hours or credits, gives an
        // empty text.
        if (!a)
            return QString();
        const QString name = a->sAnaCognome + QLatin1Char(' ') + a->sAnaNome;
        if (levels) {
            const TRecCmp* c = grGrid->ObjectAs<const TRecCmp>(col, 1);
            if (!m || !c)
                return QString();
            return head + QStringLiteral("Alunno: %1\rMateria: %2 \rComponente: %3 \r")
                              .arg(upper(name), upper(m->sMatLDesc), upper(c->sCmpLDesc));
        }
        if (hours) {
            if (!m)
                return QString();
            return head + QStringLiteral("Alunno: %1\rMateria: %2 \r").arg(name, m->sMatLDesc);
        }
        if (m_tipoDati == tdCrediti) {
            const TRecCre* cre = grGrid->ObjectAs<TRecCre>(col, row);
            if (!cre)
                return QString();
            return head + QStringLiteral("Alunno: %1\rAnno: %2 \r").arg(name, cre->sAnnoScol);
        }
        return QString();
    }
    const TRecMat* m = grGrid->ObjectAs<const TRecMat>(0, row);
    if (levels) {
        const TRecCmp* c = grGrid->ObjectAs<const TRecCmp>(col, 0);
        if (!m || !c)
            return QString();
        return head + QStringLiteral("Materia: %1 \rComponente: %2 \r").arg(upper(m->sMatLDesc), upper(c->sCmpLDesc));
    }
    if (hours) {
        if (!m)
            return QString();
        return head + QStringLiteral("Materia: %1 \r").arg(m->sMatLDesc);
    }
    if (m_tipoDati == tdCrediti) {
        const TRecCre* cre = grGrid->ObjectAs<TRecCre>(1, row);
        if (!cre)
            return QString();
        // On a student page the credit record sits in column 1 of the row and the column's heading
        // text names the field.
        return head + QStringLiteral("Anno: %1 \rColonna: %2 \r").arg(cre->sAnnoScol, grGrid->Cells(col, 0));
    }
    return QString();
}

// SelezioneCella judges the current cell. If it is refused and the kind is not checked, the result
// is false with no message. If no warning can be built, the cell is let through.
bool TfrdunCarBs::Valida(const QString& message) {
    bool ok = true;
    SelezioneCella(grGrid->Col(), grGrid->Row(), ok);
    if (ok)
        return true;
    if (!DatiDelTipo(m_tipoDati).controlla)
        return false;
    const QString text = avvisoDatoNonValido(message);
    if (text.isEmpty()) // a heading record is missing: nothing to hold the user on
        return true;
    KrMsgDlg(text, kmAvviso, mbOK);
    return false;
}

// --- Saving and reloading ------------------------------------------------------------------

bool TfrdunCarBs::SalvaGriglia() {
    // Only checked kinds are validated before the question. Any answer but Yes to m_domanda leaves
    // the file as it was and returns false.
    if (DatiDelTipo(m_tipoDati).controlla && !Valida(QStringLiteral("Impossibile eseguire il salvataggio dei dati.")))
        return false;
    if (KrMsgDlg(m_domanda, kmInformazione, mbYes | mbNo) != mrYes)
        return false;
    Salva();
    return true;
}

void TfrdunCarBs::Salva() {
    SalvaFile();
    // On a student page with the class board open and a linked class page, the saved data is also
    // carried back to that page.
    if (m_tipoCar == tcAlunno && m_act.ClassBoardOpen && m_paginaClasse)
        RiportaInClasse();
}

void TfrdunCarBs::Ricarica() {
    // The mirror of Salva: such a student page reloads from the class page instead of the file.
    if (m_tipoCar == tcAlunno && m_act.ClassBoardOpen && m_paginaClasse)
        CaricaDaClasse();
    else
        Carica();
    // The reload can change the column count, so the picker's availability is worked out again.
    aFormSel->setEnabled(!m_solaLettura && grGrid->ColCount() > 1);
}

// --- Summary label -------------------------------------------------------------------------

const TRecAna* TfrdunCarBs::StudenteRiga(int row) const {
    // Heading rows and rows past the end give null; on a student page every data row gives the one
    // student.
    if (row < grGrid->nRowIntest() || row >= grGrid->RowCount())
        return nullptr;
    if (m_tipoCar == tcAlunno)
        return m_alunno.get();
    return grGrid->ObjectAs<const TRecAna>(0, row);
}

// On a single-student page the whole grid counts: its rows are the student's subjects.
int TfrdunCarBs::ContaRiga(int row) {
    // On a class page only `row` is counted. Grade kinds count editable cells whose record is in
    // the average and whose component and subject also are. Absences add up the cell numbers, and
    // text that is not a number adds 0. Aids count non-empty cells and other kinds count nothing.
    // Example: absence cells "2", "" and "3" give 5.
    const bool student = m_tipoCar == tcAlunno;
    const int first = student ? grGrid->nRowIntest() : row;
    const int last = student ? grGrid->RowCount() - 1 : row;
    int count = 0;
    for (int r = first; r <= last; ++r)
        for (int c = grGrid->nColIntest(); c < grGrid->ColCount(); ++c) {
            const TRecVot* v = grGrid->ObjectAs<TRecVot>(c, r);
            const QString text = grGrid->Cells(c, r).trimmed();
            switch (m_tipoDati) {
            case tdVoti:
            case tdVotiProposti:
            case tdTassonomie: {
                if (!v || v->readOnly || !v->bValInMed)
                    continue;
                if (student) {
                    // The subject's own flag decides here, as the single-student lists carry it.
                    const TRecCmp* cmp = grGrid->ObjectAs<const TRecCmp>(c, 0);
                    const TRecMat* mat = grGrid->ObjectAs<const TRecMat>(0, r);
                    if (cmp && cmp->inMedia && mat && mat->inMedia)
                        ++count;
                    break;
                }
                const TRecCmp* cmp = grGrid->ObjectAs<const TRecCmp>(c, 1);
                const TRecMat* mat = grGrid->ObjectAs<const TRecMat>(c, 0);
                const TRecAna* a = StudenteRiga(r);
                // On a class page the subject counts only if SubjectInAverage accepts it for the
                // student's iPstId.
                if (cmp && cmp->inMedia && mat && a && m_ds.SubjectInAverage(mat->iMatRmaId, a->iPstId))
                    ++count;
                break;
            }
            case tdAssenze:
                if (!text.isEmpty())
                    count += text.toInt();
                break;
            case tdAiuti:
                if (!text.isEmpty())
                    ++count;
                break;
            default: break;
            }
        }
    return count;
}

// Loads the student's study plan into m_pianoStudi under a key of bySubject, student, year and
// iPstId. It returns the integer of each entry's first field as the set of admissible subjects.
QSet<int> TfrdunCarBs::MaterieAlunno(const TRecAna& a, bool bySubject) {
    QSet<int> admissible;
    m_ds.StudentStudyPlan(a.iAnaId, m_ds.AnsId, bySubject, m_pianoStudi,
                          QStringLiteral("%1|%2|%3|%4").arg(bySubject).arg(a.iAnaId).arg(m_ds.AnsId).arg(a.iPstId));
    for (const auto& entry : std::as_const(m_pianoStudi))
        admissible.insert(entry.first.toInt());
    return admissible;
}

classdata::AverageScope TfrdunCarBs::AmbitoMedia(const TRecAna& student) const {
    return {.iSitId = student.iSitId, .iPstId = student.iPstId, .iClsSesId = m_ds.ClsSesId};
}

// A proposed-grades page uses the temporary copy of the proposed grades when that copy exists,
// otherwise the copy of the grades. With neither file present there is no average.
std::optional<double> TfrdunCarBs::MediaStudente(const TRecAna& student) {
    const QString tmpVtp = PercorsoFile(DatiDelTipo(tdVotiProposti).copia.toString());
    const QString file = m_tipoDati == tdVotiProposti && QFileInfo::exists(tmpVtp)
                             ? tmpVtp
                             : PercorsoFile(DatiDelTipo(tdVoti).copia.toString());
    if (!QFileInfo::exists(file))
        return std::nullopt;
    dpk::Table grades;
    grades.open(file);
    return classdata::StudentAverage(AmbitoMedia(student), grades, m_cartella);
}

// The colour, average and count are reset first. A row without a student returns before the
// label's text is touched.
void TfrdunCarBs::AggiornaMedia(int row) {
    QPalette palette = laMedia->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    laMedia->setPalette(palette);
    m_media.reset();
    m_conta = 0;
    const TRecAna* student = StudenteRiga(row);
    if (!student)
        return;
    m_conta = ContaRiga(row);
    // Nothing counted hides the label, whatever the kind.
    if (m_conta < 1) {
        laMedia->clear();
        laMedia->hide();
        return;
    }
    QString text;
    switch (m_tipoDati) {
    case tdVoti:
    case tdVotiProposti:
    case tdTassonomie:
        m_media = MediaStudente(*student);
        // No grade counted in the average (a cleared cell, say): nothing to show.
        if (!m_media) {
            laMedia->clear();
            laMedia->hide();
            return;
        }
        text = QStringLiteral("Media: ") + classdata::AverageText(m_media);
        break;
    case tdAssenze: text = QStringLiteral("Totale assenze: %1").arg(m_conta); break;
    case tdAiuti: text = QStringLiteral("Numero aiuti: %1").arg(m_conta); break;
    case tdNote: text = QStringLiteral("Numero note: %1").arg(m_conta); break;
    case tdCrediti:
        text = QStringLiteral("Credito totale: %1").arg(m_conta);
        // A credit total above 20 is shown in red; the palette was set back to black above for
        // every other case.
        if (m_conta > 20)
            palette.setColor(QPalette::WindowText, Qt::red);
        break;
    case tdDebiti: text = QStringLiteral("Numero debiti: %1").arg(m_conta); break;
    default: break;
    }
    laMedia->setPalette(palette);
    laMedia->setText(text + QStringLiteral("  "));
    laMedia->show();
}

// --- Settings, name, history ---------------------------------------------------------------

void TfrdunCarBs::ApplicaParametri() {
    // Loads the settings section for this kind and page type, then applies column and row sizes,
    // description rows, font and colours to the grid.
    TdmdunParVis& p = *m_ds.dmdunParVis;
    p.ImpostaSezione(m_tipoDati, m_tipoCar);
    grGrid->SetnNomeDim(p.xpiFCol->AsInteger());
    grGrid->SetnColDim(p.xpiCol->AsInteger());
    grGrid->SetnRowDim(p.xpiRow->AsInteger());
    grGrid->SetDescrRow1(p.xpiDesMat->AsInteger());
    grGrid->SetDescrRow2(p.xpiDesCmp->AsInteger());
    grGrid->SetEvRowCol(p.xpbEvRowCol->AsBoolean());
    grGrid->SetScorrOrizz(p.xpbScorr->AsBoolean());
    // Insufficient marks are highlighted only for level kinds with the setting on.
    grGrid->SetEvInsuff(DatiDelTipo(m_tipoDati).livelli && p.xpbEvInsuff->AsBoolean());
    grGrid->setFont(p.xpfFont->Font());
    grGrid->SetFontColor(KrColorToQColor(p.xpfFont->Color()));
    grGrid->SetColori(p.Colori());
    // Fixed rows and columns are set only when a data row or column exists beyond the headings.
    if (grGrid->nRowIntest() < grGrid->RowCount())
        grGrid->SetFixedRows(grGrid->nRowIntest());
    if (grGrid->nColIntest() < grGrid->ColCount())
        grGrid->SetFixedCols(grGrid->nColIntest());
    if (grGrid->isVisible() && isVisible())
        grGrid->setFocus();
    // The selection then goes to the first data cell.
    grGrid->MoveTo(grGrid->nColIntest(), grGrid->nRowIntest()); // a refusal leaves it where it is
    // Also when the selection was there already.
    aggiornaNome(grGrid->Row());
    grGrid->ShowCurrentHelp();
}

void TfrdunCarBs::ParametriVisualizzazione() {
    // Modal, without a loop of its own: it frees itself when closed.
    auto* dialog = new TfmdunParVis(grGrid, *m_ds.dmdunParVis, m_ds.FinalYear, m_ds.PreviousYearsCredits, this);
    // "Applica" and "OK" alike: the flags and the window's switches follow at once.
    connect(dialog, &TfmdunParVis::Applied, this, [this, dialog] {
        // The final-year and previous-credits flags go back into the datasets before the page's
        // own handler, if any, sees the dialog.
        m_ds.FinalYear = dialog->AnnoFinale();
        m_ds.PreviousYearsCredits = dialog->CreditiPrecedenti();
        if (OnParametriApplicati)
            OnParametriApplicati(*dialog);
    });
    dialog->show();
}

void TfrdunCarBs::FocusGrid() {
    if (grGrid->isVisible())
        grGrid->setFocus(Qt::OtherFocusReason);
}

void TfrdunCarBs::aggiornaNome(int row) {
    // A class page shows the row's student and is empty on heading rows; a student page always
    // shows the dataset's student name.
    const TRecAna* a = StudenteRiga(row);
    if (m_tipoCar == tcClasse)
        laNameCaption->setText(a ? a->sAnaCognome + QLatin1Char(' ') + a->sAnaNome : QString());
    else
        laNameCaption->setText(m_ds.StudentName);
}

void TfrdunCarBs::Storico() {
    // A class page uses the student of the current row, a student page the dataset's SitId; an id
    // of 0 opens nothing.
    const TRecAna* a = StudenteRiga(grGrid->Row());
    const int iSitId = m_tipoCar == tcClasse ? (a ? a->iSitId : 0) : m_ds.SitId;
    if (iSitId != 0)
        dunShowStudentHistory(m_cartella, iSitId);
}
