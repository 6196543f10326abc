#include "gev/board/fmdunCarCls.h"

#include "framework/params/KrProfileFile.h"

#include "framework/commands/KrAttCommands.h"
#include "framework/forms/KrExceptions.h"
#include "framework/forms/KrFormRegistry.h"
#include "framework/forms/KrMessages.h"
#include "framework/forms/KrPageControl.h"
#include "framework/forms/KrWaitCursor.h"
#include "framework/forms/fmKrWait.h"
#include "framework/params/KrColor.h"
#include "gev/board/dmdunActivations.h"
#include "gev/board/dmdunParVis.h"
#include "gev/board/fmdunCarSave.h"
#include "gev/board/fmdunCarSng.h"
#include "gev/board/fmdunParVis.h"
#include "gev/board/fmdunSelItem.h"
#include "gev/board/frdunCarCre.h"
#include "gev/board/frdunCarDeb.h"
#include "gev/board/frdunCarFin.h"
#include "gev/board/frdunCarGdz.h"
#include "gev/board/frdunCarNot.h"
#include "gev/board/frdunCarVot.h"
#include "gev/board/frdunEsMeCr.h"
#include "gev/classdata/dmdunDataSets.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QPointer<TfmdunCarCls> g_classBoard;

// What the closing and the page changes say about each grade-like page.
struct PageText {
    int pagina;
    const char* closing; // "Impossibile chiudere il caricamento %s."
    const char* loading; // the wait window's line while its settings are applied
    bool validated;      // a refused value holds the user before a page change or the closing
};
// In the order the settings are applied; the validated ones are checked in this order too.
const PageText kPages[] = {
    {TfmdunCarCls::pgVot, "dei voti", "Caricamento dei voti", true},
    {TfmdunCarCls::pgVtp, "dei voti proposti", "Caricamento dei voti proposti", true},
    {TfmdunCarCls::pgTas, "delle tassonomie", "Caricamento delle tassonomie", true},
    {TfmdunCarCls::pgAss, "delle assenze", "Caricamento delle assenze", true},
    {TfmdunCarCls::pgAiu, "degli aiuti", "Caricamento degli aiuti", true},
    {TfmdunCarCls::pgNot, "delle note", "Caricamento delle note", false},
    {TfmdunCarCls::pgDeb, "dei debiti", "Caricamento dei debiti", false},
    {TfmdunCarCls::pgCre, "dei crediti", "Caricamento dei crediti", true},
    {TfmdunCarCls::pgGdz, "dei giudizi", "Caricamento dei giudizi", false},
    {TfmdunCarCls::pgFin, "degli esiti", "Caricamento degli esiti", false},
};

// The data kind of each page, in the order of the pages.
const TdunTipoDati kPageKinds[TfmdunCarCls::NumeroPagine] = {
    tdVoti, tdVotiProposti, tdTassonomie, tdAssenze, tdAiuti, tdNote, tdDebiti, tdEsitoFinale, tdCrediti, tdGiudizio};

// The wait window of the load sequence; closes and re-enables the board on every path out.
class LoadingWait {
public:
    explicit LoadingWait(QWidget* board) : m_board(board), m_wait(board->window()) {
        m_wait.SetFreeOnClose(false);
        m_wait.setWindowTitle(QStringLiteral("Caricamento dei dati dello scrutinio"));
        m_wait.lbTitle->setText(QStringLiteral("L'operazione potrebbe richiedere qualche minuto.."));
        m_wait.SetRange(0, 2 * TfmdunCarCls::NumeroPagine);
        m_board->setEnabled(false);
        m_wait.show();
        m_wait.Step(0);
    }
    ~LoadingWait() {
        m_wait.close();
        m_board->setEnabled(true);
    }
    LoadingWait(const LoadingWait&) = delete;
    LoadingWait& operator=(const LoadingWait&) = delete;
    TfmKrWait& wait() { return m_wait; }

private:
    QWidget* m_board;
    TfmKrWait m_wait;
};

} // namespace

TfmdunCarCls::TfmdunCarCls(TdmdunDataSets& dataSets, TdmdunActivations& activations, QWidget* owner)
    : TfmKrChildBase(owner), pcMain(new TKrPageControl(paMain)),
      frdunCarClsVot(new TfrdunCarVot(dataSets, activations)), frdunCarClsVtp(new TfrdunCarVot(dataSets, activations)),
      frdunCarClsTas(new TfrdunCarVot(dataSets, activations)), frdunCarClsAss(new TfrdunCarVot(dataSets, activations)),
      frdunCarClsAiu(new TfrdunCarVot(dataSets, activations)), frdunCarClsNot(new TfrdunCarNot(dataSets, activations)),
      frdunCarClsFin(new TfrdunCarFin(dataSets, activations)), frdunCarClsGdz(new TfrdunCarGdz(dataSets, activations)),
      frdunCarClsDeb(new TfrdunCarDeb(dataSets, activations)), frdunCarClsCre(new TfrdunCarCre(dataSets, activations)),
      m_ds(dataSets), m_act(activations) {
    setObjectName(QStringLiteral("fmdunCarCls"));
    setWindowTitle(QStringLiteral("Caricamento per classe"));
    g_classBoard = this;
    pcMain->setObjectName(QStringLiteral("pcMain"));
    auto* layout = new QVBoxLayout(paMain);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pcMain);

    addPage(pgVot, tsVot, "tsVot", "Voti");
    addPage(pgVtp, tsVtp, "tsVtp", "Voti proposti");
    addPage(pgTas, tsTas, "tsTas", "Tassonomie");
    addPage(pgAss, tsAss, "tsAss", "Assenze");
    addPage(pgAiu, tsAiu, "tsAiu", "Aiuti");
    addPage(pgNot, tsNot, "tsNot", "Note");
    addPage(pgDeb, tsDeb, "tsDeb", "Debiti");
    addPage(pgFin, tsFin, "tsFin", "Esito finale");
    addPage(pgCre, tsCre, "tsCre", "Crediti");
    addPage(pgGdz, tsGdz, "tsGdz", "Giudizio");
    const char* const frameNames[] = {"frdunCarClsVot", "frdunCarClsVtp", "frdunCarClsTas", "frdunCarClsAss",
                                      "frdunCarClsAiu", "frdunCarClsNot", "frdunCarClsDeb", "frdunCarClsFin",
                                      "frdunCarClsCre", "frdunCarClsGdz"};
    for (int p = 0; p < NumeroPagine; ++p) {
        TfrdunCarBs* frame = Frame(p);
        if (!frame)
            continue;
        frame->setObjectName(QLatin1String(frameNames[p]));
        frame->SetHint(pcMain->tabText(p));
        frame->setParent(m_sheets[p]);
        auto* sheetLayout = new QVBoxLayout(m_sheets[p]);
        sheetLayout->setContentsMargins(0, 0, 0, 0);
        sheetLayout->addWidget(frame);
        // Each switch comes only from the page whose settings offer it.
        frame->aSingolo->setEnabled(true);
        connect(frame->aSingolo, &QAction::triggered, this, [this, p] { SingoloAlunno(p); });
        frame->OnParametriApplicati = [this, p](const TfmdunParVis& dialog) {
            if (const std::optional<bool> on = dialog.Contrasto())
                EvContr = *on;
            if (const std::optional<bool> on = dialog.MaterieConDebito())
                EvMatDeb = *on;
            if (auto* page = qobject_cast<TfrdunCarVot*>(Frame(p))) {
                page->frdunEsMeCr1->RidimensionaGriglia(page->grGrid->ShownRowHeight()); // rows stay side by side
                page->frdunEsMeCr1->grDettaglio->viewport()->update();
            }
            frdunCarClsVot->grGrid->viewport()->update();
        };
    }
    for (int p = 0; p < NumeroPagine; ++p)
        pcMain->setTabVisible(p, false);
    pcMain->setCurrentIndex(pgVot);
    RebuildFrames();

    // Creation: the board is open, the modification log starts empty, traceability is off.
    m_act.ClassBoardOpen = true;
    frdunCarClsVot->cdsModifiche.clear();
    m_act.Traceability = false;
    m_ds.FinalYear = m_ds.AcsId == 5;
    m_act.FirstActivation = true;

    frdunCarClsVot->grGrid->OnCellLook = [this](int col, int row, board::CellLook& look) {
        disegnaVoti(col, row, look);
    };
    frdunCarClsVtp->grGrid->OnCellLook = [this](int col, int row, board::CellLook& look) {
        disegnaDebito(*frdunCarClsVtp->grGrid, col, row, look);
    };
    // Debts already stored are framed when the settings ask for it.
    frdunCarClsDeb->grGrid->OnCellLook = [this](int col, int row, board::CellLook& look) {
        if (const TRecDeb* d = frdunCarClsDeb->grGrid->ObjectIf<TRecDeb>(col, row); EvMatDeb && d && d->iDebId != 0)
            look.frame = KrColorToQColor(0x800080);
    };
    connect(frdunCarClsVot->tbDebiti, &QAction::triggered, this, [this] {
        CalcolaCrediti();
        frdunCarClsVot->FocusGrid();
    });
    connect(frdunCarClsVot->aPass, &QAction::triggered, this, [this] {
        PassaggioVotiProposti();
        frdunCarClsVot->FocusGrid();
    });
    pcMain->OnChanging = [this](int newIndex, bool& allow) { cambioPagina(newIndex, allow); };
    pcMain->OnChange = [this] { paginaCambiata(); };
    connect(this, &TfmKrChildGen::Activated, this, [this] { attivazione(); });
}

void TfmdunCarCls::Creating() {
    // The board takes the whole area of the main window.
    if (QMdiSubWindow* sub = SubWindow())
        sub->showMaximized();
    else
        setWindowState(windowState() | Qt::WindowMaximized);
}

// The board frees itself when it closes.
TfmdunCarCls::~TfmdunCarCls() {
    TfmdunSelItem::Chiudi();
    if (!m_abbandonata)
        m_act.ClassBoardOpen = false;
}

void TfmdunCarCls::initPage(int pagina, bool shown) {
    pcMain->setTabVisible(pagina, shown);
    if (!shown)
        return;
    Frame(pagina)->SetTipoCar(tcClasse);
    Frame(pagina)->Inizializza(kPageKinds[pagina]);
}

void TfmdunCarCls::addPage(int pagina, QWidget*& sheet, const char* name, const char* caption) {
    sheet = new QWidget(pcMain);
    sheet->setObjectName(QLatin1String(name));
    pcMain->insertTab(pagina, sheet, QString::fromUtf8(caption));
    m_sheets << sheet;
}

TfrdunCarBs* TfmdunCarCls::Frame(int pagina) const {
    switch (pagina) {
    case pgVot: return frdunCarClsVot;
    case pgVtp: return frdunCarClsVtp;
    case pgTas: return frdunCarClsTas;
    case pgAss: return frdunCarClsAss;
    case pgAiu: return frdunCarClsAiu;
    case pgNot: return frdunCarClsNot;
    case pgFin: return frdunCarClsFin;
    case pgGdz: return frdunCarClsGdz;
    case pgDeb: return frdunCarClsDeb;
    case pgCre: return frdunCarClsCre;
    default: return nullptr;
    }
}

bool TfmdunCarCls::PaginaVisibile(int pagina) const { return pcMain->isTabVisible(pagina); }

// --- Loading -------------------------------------------------------------------------------

void TfmdunCarCls::CaricaDati() {
    if (m_caricato || m_abbandonata)
        return;
    try {
        caricaPagine();
    } catch (...) {
        // Half a board is no board: it is freed without the closing questions.
        m_abbandonata = true;
        m_act.ClassBoardOpen = false;
        hide();
        if (QMdiSubWindow* sub = SubWindow())
            sub->deleteLater();
        else
            deleteLater();
        throw;
    }
    m_caricato = true;
    // The board is enabled again and its window, which the wait window left, active again:
    // the page shown takes the keyboard.
    activateWindow();
    if (TfrdunCarBs* frame = Frame(pcMain->currentIndex()))
        frame->grGrid->setFocus();
}

void TfmdunCarCls::caricaPagine() {
    LoadingWait loading(this);
    TfmKrWait& wait = loading.wait();
    const TdmdunDataSets::SessionFlags& f = m_ds.Flags;
    const int flags[] = {f.Vot, f.Vtp, f.Tas, f.Ass, f.Aiu};
    for (int p = pgVot; p <= pgAiu; ++p) {
        initPage(p, flags[p] != 0);
        wait.Step();
    }
    // The proposals page shows the grades page's summary of the students.
    if (PaginaVisibile(pgVot) && PaginaVisibile(pgVtp))
        frdunCarClsVtp->frdunEsMeCr1->Mostra(frdunCarClsVot->frdunEsMeCr1->Riepilogo());
    initPage(pgNot, f.Not != 0);
    wait.Step();
    initPage(pgDeb, f.Deb != 0);
    wait.Step();
    // The credits follow the grades page: its averages, its summary of the students' outcomes
    // and credits.
    if (PaginaVisibile(pgVot)) {
        board::StudentSummary& summary = frdunCarClsVot->frdunEsMeCr1->Riepilogo();
        frdunCarClsCre->SetRiepilogo(&summary);
        frdunCarClsCre->MediaCorrente = [this](const TRecAna& a) { return frdunCarClsVot->MediaAttuale(a); };
        frdunCarClsCre->StatoFinale = [&summary](int iSitId) {
            const board::StudentSummary::Row* r = summary.At(summary.RigaDi(iSitId));
            return r ? r->stato : QString();
        };
        frdunCarClsVot->OnMediaCambiata = [this](int iSitId) {
            if (PaginaVisibile(pgCre))
                frdunCarClsCre->RicalcolaAlunno(iSitId);
        };
    }
    initPage(pgCre, f.Cre != 0);
    wait.Step();
    frdunCarClsVot->tbDebiti->setVisible(PaginaVisibile(pgVot) && PaginaVisibile(pgCre));
    initPage(pgGdz, f.Gdz != 0);
    wait.Step();
    // Each student's outcome shows in the grades page's summary, and the summary's outcome
    // picker writes into the final outcome page.
    if (PaginaVisibile(pgVot)) {
        frdunCarClsFin->SetRiepilogo(&frdunCarClsVot->frdunEsMeCr1->Riepilogo());
        frdunCarClsVot->frdunEsMeCr1->OnAssegnaEsito = [this](int row, const board::SceltaSelettore& scelta) {
            return PaginaVisibile(pgFin) &&
                   frdunCarClsFin->AssegnaEsito(frdunCarClsVot->frdunEsMeCr1->Alunno(row), scelta);
        };
    }
    initPage(pgFin, f.Esi != 0);
    wait.Step();
    setWindowTitle(m_ds.ClassCaption);
    if (QWidget* sub = SubWindow())
        sub->setWindowTitle(m_ds.ClassCaption);

    // Every page applies its settings: the settings files are read once for all of them.
    const KrProfileReadScope settings;
    for (const PageText& page : kPages) {
        if (!PaginaVisibile(page.pagina))
            continue;
        wait.SetStatus(QString::fromUtf8(page.loading));
        Frame(page.pagina)->ApplicaParametri();
        wait.Step();
    }
    TdmdunParVis& parVis = *m_ds.dmdunParVis;
    parVis.ImpostaSezione(tdVoti, frdunCarClsVot->TipoCar());
    EvContr = parVis.xpbEvContr->AsBoolean();
    parVis.ImpostaSezione(tdDebiti, tcClasse);
    EvMatDeb = parVis.xpbEvMatDeb->AsBoolean();
    frdunCarClsVot->grGrid->viewport()->update();
    for (int p = pgVot; p <= pgAiu; ++p)
        if (PaginaVisibile(p)) {
            pcMain->setCurrentIndex(p);
            break;
        }
}

// Every time the window becomes the active child: the working copies are made again from
// the saved files, so that what another window saved meanwhile counts in the averages. A
// page with unsaved changes keeps its copy, which already holds them.
void TfmdunCarCls::attivazione() {
    if (!m_caricato)
        return;
    for (TfrdunCarVot* frame : {frdunCarClsVot, frdunCarClsVtp})
        if (frame->cdsTmp.isActive() && !frame->grGrid->Modificato())
            frame->RinnovaCopiaDiLavoro();
}

// --- Pages ---------------------------------------------------------------------------------

void TfmdunCarCls::cambioPagina(int, bool& allow) {
    allow = true;
    for (const PageText& page : kPages)
        if (page.validated && PaginaVisibile(page.pagina) &&
            !Frame(page.pagina)->Valida(QStringLiteral("Impossibile cambiare pagina."))) {
            allow = false;
            return;
        }
}

void TfmdunCarCls::paginaCambiata() {
    const int page = pcMain->currentIndex();
    // The page shown takes the keyboard, whatever turned it.
    if (TfrdunCarBs* frame = Frame(page))
        frame->grGrid->setFocus(Qt::OtherFocusReason);
    if (page == pgVot)
        m_act.FirstActivation = false;
    if (page == pgCre)
        frdunCarClsCre->Entrata();
}

// --- Painting of the grades page -------------------------------------------------------------

// The aids column of the grade column's subject (aids have one column per subject); -1 when none.
int TfmdunCarCls::colonnaAiuti(int gradesCol) const {
    const TvikStringGrid& grades = *frdunCarClsVot->grGrid;
    const TvikStringGrid& aids = *frdunCarClsAiu->grGrid;
    const TRecMat* m = grades.ObjectAs<const TRecMat>(gradesCol, 0);
    if (!m)
        return -1;
    for (int c = aids.nColIntest(); c < aids.ColCount(); ++c)
        if (const TRecMat* a = aids.ObjectAs<const TRecMat>(c, 0); a && a->id == m->id)
            return c;
    return -1;
}

void TfmdunCarCls::disegnaVoti(int col, int row, board::CellLook& look) const {
    const TvikStringGrid& grades = *frdunCarClsVot->grGrid;
    // Grade and proposal of the same cell differ.
    if (EvContr && PaginaVisibile(pgVtp)) {
        const TRecVot* v = grades.ObjectAs<TRecVot>(col, row);
        const TRecVot* p = frdunCarClsVtp->grGrid->ObjectAs<TRecVot>(col, row);
        if (v && p && v->iValId != 0 && p->iValId != 0 && v->iValDato != p->iValDato)
            look.frame = KrColorToQColor(0x008000);
    }
    // The student had an aid in the subject (the aids page has one heading row less).
    if (PaginaVisibile(pgAiu) && row >= 2 && col >= 1) {
        const int aidCol = colonnaAiuti(col);
        if (aidCol >= 0 && !frdunCarClsAiu->grGrid->Cells(aidCol, row - 1).trimmed().isEmpty())
            look.background = KrColorToQColor(0x00FF00);
    }
    disegnaDebito(grades, col, row, look);
    if (m_act.Traceability && frdunCarClsVot->tbTraccia->isEnabled() &&
        frdunCarClsVot->cdsModifiche.contains({row, col}))
        look.background = KrColorToQColor(grades.Colori().Traccia);
}

// A grade or proposal cell of a subject in which the student has a debt (matched by subject
// id, so every component column of the subject is filled).
void TfmdunCarCls::disegnaDebito(const TvikStringGrid& grid, int col, int row, board::CellLook& look) const {
    if (!PaginaVisibile(pgDeb) || !grid.IsDataCell(col, row))
        return;
    const TRecAna* a = grid.ObjectIf<const TRecAna>(0, row);
    const TRecMat* m = grid.ObjectIf<const TRecMat>(col, 0);
    if (!a || !m)
        return;
    if (const TRecDeb* d = frdunCarClsDeb->Debito(a->iSitId, m->iMatId); d && !board::DebtSheet::IsEmpty(*d))
        look.background = KrColorToQColor(grid.Colori().Debiti);
}

// --- Proposals into grades -------------------------------------------------------------------

void TfmdunCarCls::PassaggioVotiProposti() {
    // The passage works on the saved files and then reloads the grades page from them:
    // what either page holds unsaved is saved first, or nothing happens.
    const struct {
        int pagina;
        const char* notSaved;
    } toSave[] = {{pgVtp, "I voti proposti non sono stati salvati."}, {pgVot, "I voti non sono stati salvati."}};
    for (const auto& page : toSave) {
        TfrdunCarBs* frame = Frame(page.pagina);
        if (!PaginaVisibile(page.pagina) || !frame->grGrid->Modificato())
            continue;
        QString reason;
        try {
            frame->SalvaGriglia();
        } catch (const std::exception& e) {
            reason = QStringLiteral("\r\r") + KrExceptionMessage(e);
        }
        if (frame->grGrid->Modificato()) {
            KrMsgDlg(QStringLiteral("Impossibile eseguire il passaggio dei dati!\r\r") +
                         QString::fromUtf8(page.notSaved) + reason,
                     kmInformazione, mbOK);
            return;
        }
    }
    if (KrMsgDlg(QStringLiteral("Attenzione!\r\rI voti già presenti saranno sostituiti.\r\rContinuare?"), kmAvviso,
                 mbYes | mbNo) != mrYes)
        return;
    TfrdunCarVot& grades = *frdunCarClsVot;
    QStringList notFound;
    {
        const KrWaitCursor wait;
        notFound = m_ds.CopyProposalsToGrades(TdmdunDataSets::WholeSession, grades.Cartella());
    }
    grades.Ricarica();
    grades.RinnovaCopiaDiLavoro();
    grades.AggiornaRiepiloghi();
    grades.grGrid->MoveTo(grades.grGrid->nColIntest(), grades.grGrid->nRowIntest());
    grades.AggiornaMedia(grades.grGrid->Row());
    if (!notFound.isEmpty())
        KrMsgDlg(TdmdunDataSets::ProposalsNotFoundMessage(notFound), kmAvviso, mbOK);
}

// --- Credits of the whole class ----------------------------------------------------------------

void TfmdunCarCls::CalcolaCrediti() {
    if (!PaginaVisibile(pgCre) || !PaginaVisibile(pgVot))
        return;
    if (KrMsgDlg(QStringLiteral("Applicare l'automatismo?\r\nVerranno calcolati i crediti per gli alunni ammessi."),
                 kmAvviso, mbYes | mbNo) != mrYes)
        return;
    if (!frdunCarClsCre->PreparaCalcolo())
        return;
    QStringList untouched;
    {
        const KrWaitCursor wait;
        untouched = frdunCarClsCre->CalcolaCrediti();
        frdunCarClsVot->AggiornaRiepiloghi();
    }
    frdunCarClsVot->frdunEsMeCr1->grDettaglio->viewport()->update();
    if (!untouched.isEmpty())
        KrMsgDlg(QStringLiteral("Crediti non calcolati per gli alunni senza esito finale:\r\r") +
                     untouched.join(QLatin1Char('\r')),
                 kmInformazione, mbOK);
    if (!m_ds.FinalYear)
        return;
    // The closing checks and the save dialog, without closing; the switch always comes back.
    frdunCarClsVot->grGrid->viewport()->update();
    struct Permission {
        bool& on;
        ~Permission() { on = true; }
    } restore{frdunCarClsVot->PermessoChiusura};
    frdunCarClsVot->PermessoChiusura = false;
    CanClose();
    frdunCarClsVot->tbTraccia->setEnabled(true);
    frdunCarClsVot->tbTraccia->setChecked(false);
}

// --- Closing -------------------------------------------------------------------------------

bool TfmdunCarCls::CanClose() {
    // The single-student board working on this board closes first, with its own question:
    // nothing it copies back may outlive it.
    if (TfmdunCarSng* single = dunStudentBoard(); single && single->Classe() == this) {
        QWidget* window = single->SubWindow() ? static_cast<QWidget*>(single->SubWindow()) : single;
        if (!window->close() || !single->isHidden())
            return false;
    }
    for (const PageText& page : kPages)
        if (page.validated && PaginaVisibile(page.pagina) &&
            !Frame(page.pagina)
                 ->Valida(
                     QStringLiteral("Impossibile chiudere il caricamento %1.").arg(QString::fromUtf8(page.closing))))
            return false;

    QList<int> modified;
    for (int p = 0; p < NumeroPagine; ++p)
        if (TfrdunCarBs* frame = Frame(p); frame && PaginaVisibile(p) && frame->grGrid->Modificato())
            modified << p;
    if (!modified.isEmpty()) {
        TfmdunCarSave dialog(this);
        for (int p = 0; p < NumeroPagine; ++p) {
            dialog.Caselle[p]->setChecked(modified.contains(p));
            dialog.Caselle[p]->setEnabled(modified.contains(p));
        }
        switch (dialog.Esegui()) {
        case TfmdunCarSave::Salva:
            try {
                for (int p = 0; p < NumeroPagine; ++p)
                    if (dialog.Caselle[p]->isChecked() && dialog.Caselle[p]->isEnabled())
                        Frame(p)->Salva();
            } catch (const std::exception& e) {
                // A page that could not be written keeps the window open with its data.
                KrShowException(e);
                return false;
            }
            break;
        case TfmdunCarSave::NonSalvare: break;
        default: return false;
        }
    }
    if (!frdunCarClsVot->PermessoChiusura)
        return false;
    // What was not saved is given up: the working copies go back to the saved files, so the
    // next opening finds nothing to recover.
    for (TfrdunCarVot* frame : {frdunCarClsVot, frdunCarClsVtp})
        if (frame->cdsTmp.isActive()) {
            try {
                frame->RinnovaCopiaDiLavoro();
            } catch (const std::exception& e) {
                KrShowException(e);
            }
        }
    TfmdunSelItem::Chiudi();
    return true;
}

// --- Single student ------------------------------------------------------------------------------

void TfmdunCarCls::SingoloAlunno(int pagina) {
    TfrdunCarBs* frame = Frame(pagina);
    const TRecAna* a = frame ? frame->StudenteRiga(frame->grGrid->Row()) : nullptr;
    if (!a)
        return;
    TfmdunSelItem::Chiudi();
    const int iSitId = a->iSitId;
    if (TfmdunCarSng* open = dunStudentBoard()) {
        // The open window asks about its own unsaved pages before it changes student.
        if (open->MostraAlunno(iSitId))
            open->MostraPaginaDi(pagina);
        open->ActivateWindow();
        return;
    }
    const TdunTipoDati kind = frame->TipoDati();
    const bool anyway = kind == tdNote || kind == tdDebiti || kind == tdGiudizio || kind == tdEsitoFinale;
    if (!frame->Valida(QStringLiteral("Impossibile visualizzare la scheda dell'alunno.")) && !anyway)
        return;
    // The window starts from the saved grades and proposals.
    if (auto* vot = qobject_cast<TfrdunCarVot*>(frame);
        vot && (kind == tdVoti || kind == tdVotiProposti) && vot->grGrid->Modificato()) {
        try {
            vot->SalvaFile();
        } catch (const std::exception& e) {
            KrShowException(e);
            return;
        }
    }
    m_ds.AnaId = a->iAnaId;
    m_ds.PstId = a->iPstId;
    m_ds.SelectStudent(iSitId);
    m_act.StudentBoardFromClassBoard = true;
    const auto done = qScopeGuard([this] { m_act.StudentBoardFromClassBoard = false; });
    m_act.xafCarSng->Execute();
}

TfmdunCarCls* dunClassBoard() { return g_classBoard.data(); }

// --- Command -------------------------------------------------------------------------------

void dunLoadClassSession(TdmdunDataSets& dataSets, int iClsSesId) {
    TdmdunDataSets::TaxonomyChoice taxonomies = TdmdunDataSets::LoadTaxonomies;
    if (dataSets.SessionHasTaxonomies(iClsSesId) &&
        KrMsgDlg(QStringLiteral("Caricare la scheda delle tassonomie durante lo scrutinio?"), kmInformazione,
                 mbYes | mbNo) == mrNo)
        taxonomies = TdmdunDataSets::SkipTaxonomies;
    dataSets.LoadClassSession(iClsSesId, taxonomies);
}

void dunInstallClassBoard(TdmdunActivations& activations, TdmdunDataSets& dataSets) {
    KrRegisterFormClass(QStringLiteral("TfmdunCarCls"), [&activations, &dataSets](QWidget* owner) -> QWidget* {
        return new TfmdunCarCls(dataSets, activations, owner);
    });
    TKrAttForm* command = activations.xafCarCls;
    command->BeforeExecute = [&activations, &dataSets](TKrCustomAtt*, bool& canContinue) {
        if (activations.StudentBoardOpen) {
            KrMsgDlg(
                QStringLiteral("Impossibile attivare il caricamento per %1.\r\rE' già stato attivato il "
                               "caricamento per %2.\r\rChiudere la finestra di caricamento attuale per proseguire.")
                    .arg(QStringLiteral("classe"), QStringLiteral("singolo")),
                kmAvviso);
            canContinue = false;
            return;
        }
        if (!activations.ClassBoardOpen) // an open board comes forward as it is
            dunLoadClassSession(dataSets, 0);
    };
    command->OnInizializedForm = [](QWidget* form, TKrAttForm*) {
        if (auto* board = qobject_cast<TfmdunCarCls*>(form))
            board->CaricaDati();
    };
}
