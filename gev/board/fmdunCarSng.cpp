/*
 * Builds and drives the single-student board: nine tabs hold ten frames, with the final-outcome
 * and judgement frames sharing "Finale". The class-board page index (Pagina) is the key for the
 * frames, the data kinds and the active flags, and kKinds and kTabs map it to a kind and a tab.
 * Imposta runs on the command's set-up and after each change of student; it initializes the frames
 * the session flags turn on and shows their tabs. Lascia validates the pages and asks about
 * unsaved ones before a move or the closing. A class board linked through SetClasse stays
 * read-only and follows the shown student.
 */
#include "gev/board/fmdunCarSng.h"

#include "framework/commands/KrAttCommands.h"
#include "framework/forms/KrExceptions.h"
#include "framework/forms/KrFormRegistry.h"
#include "framework/forms/KrMessages.h"
#include "framework/forms/KrPageControl.h"
#include "framework/forms/KrWaitCursor.h"
#include "framework/params/KrColor.h"
#include "framework/params/KrProfileFile.h"
#include "gev/board/dmdunActivations.h"
#include "gev/board/dmdunParVis.h"
#include "gev/board/fmDunSelCarClsAlu.h"
#include "gev/board/fmdunCarCls.h"
#include "gev/board/fmdunCarSave.h"
#include "gev/board/fmdunParVis.h"
#include "gev/board/fmdunSelItem.h"
#include "gev/board/frdunCarCre.h"
#include "gev/board/frdunCarDeb.h"
#include "gev/board/frdunCarFin.h"
#include "gev/board/frdunCarGdz.h"
#include "gev/board/frdunCarNot.h"
#include "gev/board/frdunCarVot.h"
#include "gev/classdata/dmdunDataSets.h"

#include <QAction>
#include <QCheckBox>
#include <QMdiSubWindow>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// A QPointer, so dunStudentBoard returns nullptr once the window has been freed.
QPointer<TfmdunCarSng> g_studentBoard;

using Pg = TfmdunCarCls::Pagina;

// What the leaving check says about each page that validates its values, in its order.
struct Validated {
    Pg pagina;
    const char* closing; // "Impossibile chiudere il caricamento %s."
};
// These six pages are the only ones checked with Valida, both on a page change and on leaving; the
// first that refuses stops the check.
const Validated kValidated[] = {
    {TfmdunCarCls::pgVot, "dei voti"},         {TfmdunCarCls::pgVtp, "dei voti proposti"},
    {TfmdunCarCls::pgTas, "delle tassonomie"}, {TfmdunCarCls::pgAss, "delle assenze"},
    {TfmdunCarCls::pgAiu, "degli aiuti"},      {TfmdunCarCls::pgCre, "dei crediti"},
};

// The data kind of each class-board page.
const TdunTipoDati kKinds[TfmdunCarCls::NumeroPagine] = {tdVoti, tdVotiProposti, tdTassonomie,  tdAssenze, tdAiuti,
                                                         tdNote, tdDebiti,       tdEsitoFinale, tdCrediti, tdGiudizio};

// The tab of each class-board page on this window.
const int kTabs[TfmdunCarCls::NumeroPagine] = {
    TfmdunCarSng::tbVot, TfmdunCarSng::tbVtp, TfmdunCarSng::tbTas,    TfmdunCarSng::tbAss, TfmdunCarSng::tbAiu,
    TfmdunCarSng::tbNot, TfmdunCarSng::tbDeb, TfmdunCarSng::tbGdzFin, TfmdunCarSng::tbCre, TfmdunCarSng::tbGdzFin};

void warnOtherBoardOpen(const char* wanted, const char* open) {
    KrMsgDlg(QStringLiteral("Impossibile attivare il caricamento per %1.\r\rE' già stato attivato il caricamento per "
                            "%2.\r\rChiudere la finestra di caricamento attuale per proseguire.")
                 .arg(QLatin1String(wanted), QLatin1String(open)),
             kmAvviso);
}

} // namespace

TfmdunCarSng* dunStudentBoard() { return g_studentBoard.data(); }

TfmdunCarSng::TfmdunCarSng(TdmdunDataSets& dataSets, TdmdunActivations& activations, QWidget* owner)
    : TfmKrChildBase(owner), tbMain(new QToolBar(paMain)), pcMain(new TKrPageControl(paMain)),
      frdunCarSngVot(new TfrdunCarVot(dataSets, activations)), frdunCarSngVtp(new TfrdunCarVot(dataSets, activations)),
      frdunCarSngTas(new TfrdunCarVot(dataSets, activations)), frdunCarSngAss(new TfrdunCarVot(dataSets, activations)),
      frdunCarSngAiu(new TfrdunCarVot(dataSets, activations)), frdunCarSngNot(new TfrdunCarNot(dataSets, activations)),
      frdunCarSngDeb(new TfrdunCarDeb(dataSets, activations)), frdunCarSngFin(new TfrdunCarFin(dataSets, activations)),
      frdunCarSngGdz(new TfrdunCarGdz(dataSets, activations)), frdunCarSngCre(new TfrdunCarCre(dataSets, activations)),
      m_ds(dataSets), m_act(activations) {
    setObjectName(QStringLiteral("fmdunCarSng"));
    setWindowTitle(QStringLiteral("Caricamento per singolo"));
    // m_attivi needs exactly one flag per class-board page, since it is indexed by Pagina.
    static_assert(sizeof(m_attivi) / sizeof(m_attivi[0]) == TfmdunCarCls::NumeroPagine);
    // Set before any set-up, so the command's handlers find this window while it is still being
    // built.
    g_studentBoard = this;
    m_act.StudentBoardOpen = true;
    m_ds.FinalYear = m_ds.AcsId == 5;

    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setWindowTitle(QStringLiteral("Barra degli Strumenti"));
    tbMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    aPrevSit = tbMain->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Alunno precedente"));
    aPrevSit->setObjectName(QStringLiteral("aPrevSit"));
    aPrevSit->setToolTip(QStringLiteral("Alunno precedente"));
    aNextSit = tbMain->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Alunno successivo"));
    aNextSit->setObjectName(QStringLiteral("aNextSit"));
    aNextSit->setToolTip(QStringLiteral("Alunno successivo"));
    aPrevSit->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_PageUp));
    aNextSit->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_PageDown));
    connect(aPrevSit, &QAction::triggered, this, [this] { Sposta(-1); });
    connect(aNextSit, &QAction::triggered, this, [this] { Sposta(+1); });

    pcMain->setObjectName(QStringLiteral("pcMain"));
    auto* layout = new QVBoxLayout(paMain);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbMain);
    layout->addWidget(pcMain, 1);

    // Indexed by Scheda, so that the frame loop below can find a page's tab through kTabs.
    QWidget* tabs[NumeroSchede] = {};
    addTab(tbVot, tsVot, "tsVot", "Voti");
    addTab(tbVtp, tsVtp, "tsVtp", "Voti proposti");
    addTab(tbTas, tsTas, "tsTas", "Tassonomie");
    addTab(tbAss, tsAss, "tsAss", "Assenze");
    addTab(tbAiu, tsAiu, "tsAiu", "Aiuti");
    addTab(tbNot, tsNot, "tsNot", "Note");
    addTab(tbDeb, tsDeb, "tsDeb", "Debiti");
    addTab(tbGdzFin, tsGdzFin, "tsGdzFin", "Finale");
    addTab(tbCre, tsCre, "tsCre", "Crediti");
    tabs[tbVot] = tsVot;
    tabs[tbVtp] = tsVtp;
    tabs[tbTas] = tsTas;
    tabs[tbAss] = tsAss;
    tabs[tbAiu] = tsAiu;
    tabs[tbNot] = tsNot;
    tabs[tbDeb] = tsDeb;
    tabs[tbGdzFin] = tsGdzFin;
    tabs[tbCre] = tsCre;
    for (QWidget* tab : tabs) {
        auto* tabLayout = new QVBoxLayout(tab);
        tabLayout->setContentsMargins(0, 0, 0, 0);
        tabLayout->setSpacing(0);
    }
    const char* const frameNames[] = {"frdunCarSngVot", "frdunCarSngVtp", "frdunCarSngTas", "frdunCarSngAss",
                                      "frdunCarSngAiu", "frdunCarSngNot", "frdunCarSngDeb", "frdunCarSngFin",
                                      "frdunCarSngCre", "frdunCarSngGdz"};
    // Frame(p) covers every value from 0 to NumeroPagine - 1, so none is nullptr here.
    for (int p = 0; p < TfmdunCarCls::NumeroPagine; ++p) {
        TfrdunCarBs* frame = Frame(p);
        frame->setObjectName(QLatin1String(frameNames[p]));
        frame->SetTipoCar(tcAlunno);
        // "Finale" holds two frames: each is titled as its page on the class board.
        frame->SetHint(p == Pg::pgFin   ? QStringLiteral("Esito finale")
                       : p == Pg::pgGdz ? QStringLiteral("Giudizio")
                                        : pcMain->tabText(kTabs[p]));
        QWidget* tab = tabs[kTabs[p]];
        frame->setParent(tab);
        tab->layout()->addWidget(frame);
        // Any frame's parameter dialog can change the contrast; when it leaves the contrast
        // undecided (nullopt), EvContr stays as it is. The grades grid is repainted in both cases.
        frame->OnParametriApplicati = [this](const TfmdunParVis& dialog) {
            if (const std::optional<bool> on = dialog.Contrasto())
                EvContr = *on;
            frdunCarSngVot->grGrid->viewport()->update();
        };
    }
    // The final outcome stands above the judgement, as high as its title, tool bar and list.
    frdunCarSngFin->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    static_cast<QVBoxLayout*>(tsGdzFin->layout())->setStretchFactor(frdunCarSngGdz, 1);
    // Every page waits for the set-up; "Voti proposti" comes first.
    for (int t = 0; t < NumeroSchede; ++t)
        pcMain->setTabVisible(t, false);
    pcMain->setCurrentIndex(tbVtp);
    RebuildFrames();

    // The grades grid asks this window how to paint each cell, so the contrast with the proposals
    // is drawn from here.
    frdunCarSngVot->grGrid->OnCellLook = [this](int col, int row, board::CellLook& look) {
        disegnaVoti(col, row, look);
    };
    connect(frdunCarSngVot->aPass, &QAction::triggered, this, [this] {
        PassaggioVotiProposti();
        frdunCarSngVot->FocusGrid();
    });
    // The page change is only allowed when every validated page accepts its values.
    pcMain->OnChanging = [this](int, bool& allow) { cambioPagina(allow); };
    pcMain->OnChange = [this] { paginaCambiata(); };
    connect(this, &TfmKrChildGen::Activated, this, [this] { attivazione(); });
}

// Releases the flag and the read-only state of the class board, even if CanClose never ran.
TfmdunCarSng::~TfmdunCarSng() {
    // Normally done at closing; a window freed without closing does it here.
    m_act.StudentBoardOpen = false;
    classeInSolaLettura(false);
}

void TfmdunCarSng::Creating() {
    if (QMdiSubWindow* sub = SubWindow())
        sub->showMaximized();
    else
        setWindowState(windowState() | Qt::WindowMaximized);
}

// The tabs are added in Scheda order, so each insertTab index equals its scheda value.
void TfmdunCarSng::addTab(int scheda, QWidget*& sheet, const char* name, const char* caption) {
    sheet = new QWidget(pcMain);
    sheet->setObjectName(QLatin1String(name));
    pcMain->insertTab(scheda, sheet, QString::fromUtf8(caption));
}

// A number outside Pagina gives nullptr; callers such as initFrame and the constructor pass only
// valid pages.
TfrdunCarBs* TfmdunCarSng::Frame(int pagina) const {
    switch (pagina) {
    case Pg::pgVot: return frdunCarSngVot;
    case Pg::pgVtp: return frdunCarSngVtp;
    case Pg::pgTas: return frdunCarSngTas;
    case Pg::pgAss: return frdunCarSngAss;
    case Pg::pgAiu: return frdunCarSngAiu;
    case Pg::pgNot: return frdunCarSngNot;
    case Pg::pgDeb: return frdunCarSngDeb;
    case Pg::pgFin: return frdunCarSngFin;
    case Pg::pgCre: return frdunCarSngCre;
    case Pg::pgGdz: return frdunCarSngGdz;
    default: return nullptr;
    }
}

// The range check makes any index outside 0..NumeroPagine - 1 count as not in use, so callers need
// no check of their own.
bool TfmdunCarSng::FrameAttivo(int pagina) const {
    return pagina >= 0 && pagina < TfmdunCarCls::NumeroPagine && m_attivi[pagina];
}

// --- Set-up --------------------------------------------------------------------------------

void TfmdunCarSng::initFrame(int pagina, bool shown) {
    // A hidden frame only records that it is off and is not initialized. A shown one is tied to
    // the class board's frame of the same page, or to nullptr when there is no board.
    m_attivi[pagina] = shown;
    TfrdunCarBs* frame = Frame(pagina);
    frame->setVisible(shown);
    if (!shown)
        return;
    frame->SetTipoCar(tcAlunno);
    frame->SetPaginaClasse(m_classe ? m_classe->Frame(pagina) : nullptr);
    frame->Inizializza(kKinds[pagina]);
}

// Order matters here: the grades and proposals frames are initialized before the debts get their
// grids, and the credits get MediaCorrente before their own initialization.
void TfmdunCarSng::Imposta() {
    const KrWaitCursor wait;
    // Every page applies its settings: the settings files are read once for all of them.
    const KrProfileReadScope settings;
    const TdmdunDataSets::SessionFlags& f = m_ds.Flags;
    // In Pagina order, so that flags[p] belongs to page p for p from pgVot (0) to pgNot (5).
    const int flags[] = {f.Vot, f.Vtp, f.Tas, f.Ass, f.Aiu, f.Not};
    for (int p = Pg::pgVot; p <= Pg::pgNot; ++p) {
        initFrame(p, flags[p] != 0);
        pcMain->setTabVisible(kTabs[p], flags[p] != 0);
    }
    // The debts show the student's averages of the window's own grades and proposals.
    frdunCarSngDeb->SetGriglieVoti(FrameAttivo(Pg::pgVot) ? frdunCarSngVot->grGrid : nullptr,
                                   FrameAttivo(Pg::pgVtp) ? frdunCarSngVtp->grGrid : nullptr);
    initFrame(Pg::pgDeb, f.Deb != 0);
    pcMain->setTabVisible(tbDeb, f.Deb != 0);
    // The credits take the current average from the grades frame, or get nullopt when that page is
    // off for the session.
    frdunCarSngCre->MediaCorrente = [this](const TRecAna& a) -> std::optional<double> {
        if (!FrameAttivo(Pg::pgVot))
            return std::nullopt;
        return frdunCarSngVot->MediaAttuale(a);
    };
    initFrame(Pg::pgCre, f.Cre != 0);
    pcMain->setTabVisible(tbCre, f.Cre != 0);
    initFrame(Pg::pgGdz, f.Gdz != 0);
    // Either the outcome or the judgement is enough to show "Finale".
    initFrame(Pg::pgFin, f.Esi != 0);
    pcMain->setTabVisible(tbGdzFin, f.Gdz != 0 || f.Esi != 0);

    setWindowTitle(m_ds.StudentCaption);
    if (QWidget* sub = SubWindow())
        sub->setWindowTitle(m_ds.StudentCaption);
    // Every frame in use applies its parameters, except the final outcome.
    for (int p : {Pg::pgVot, Pg::pgVtp, Pg::pgTas, Pg::pgAss, Pg::pgAiu, Pg::pgNot, Pg::pgDeb, Pg::pgCre, Pg::pgGdz})
        if (FrameAttivo(p))
            Frame(p)->ApplicaParametri();
    // The contrast is read from the grades section of the single-student parameters.
    TdmdunParVis& parVis = *m_ds.dmdunParVis;
    parVis.ImpostaSezione(tdVoti, tcAlunno);
    EvContr = parVis.xpbEvContr->AsBoolean();
    frdunCarSngVot->grGrid->viewport()->update();
    // The first set-up shows "Voti proposti"; later ones keep the page the user is on.
    if (!m_impostato && pcMain->isTabVisible(tbVtp))
        pcMain->setCurrentIndex(tbVtp);
    m_impostato = true;
    // If the current tab is hidden, the first visible one is shown; if no tab is visible, the
    // current index stays as it is.
    if (!pcMain->isTabVisible(pcMain->currentIndex()))
        for (int t = 0; t < NumeroSchede; ++t)
            if (pcMain->isTabVisible(t)) {
                pcMain->setCurrentIndex(t);
                break;
            }
    // Runs on every set-up, so that pages of the class board made visible since the last one
    // become read-only as well.
    classeInSolaLettura(true);
    aggiornaPulsanti();
    // An open value picker follows the rebuilt page shown, or hides where it has nothing to do.
    if (TfmdunSelItem::Aperto())
        TfmdunSelItem::PaginaEntrata(FrameDellaScheda(pcMain->currentIndex()));
    update();
}

// Because pgGdz is listed before pgFin, "Finale" answers with the judgement when it is in use, and
// with the final outcome only when the judgement is off.
TfrdunCarBs* TfmdunCarSng::FrameDellaScheda(int scheda) const {
    // "Finale" answers with the judgement, which takes most of the page.
    for (int p :
         {Pg::pgVot, Pg::pgVtp, Pg::pgTas, Pg::pgAss, Pg::pgAiu, Pg::pgNot, Pg::pgDeb, Pg::pgGdz, Pg::pgFin, Pg::pgCre})
        if (kTabs[p] == scheda && FrameAttivo(p))
            return Frame(p);
    return nullptr;
}

// The class board the window works on stays read-only while the window is open.
void TfmdunCarSng::classeInSolaLettura(bool on) {
    // Does nothing without a linked class board. Only its visible pages that have a frame are
    // switched.
    if (!m_classe)
        return;
    for (int p = 0; p < TfmdunCarCls::NumeroPagine; ++p)
        if (TfrdunCarBs* frame = m_classe->Frame(p); frame && m_classe->PaginaVisibile(p))
            frame->SolaLettura(on);
}

// An index outside Pagina, or a page whose tab is hidden, leaves the current tab as it is.
void TfmdunCarSng::MostraPaginaDi(int paginaClasse) {
    if (paginaClasse < 0 || paginaClasse >= TfmdunCarCls::NumeroPagine)
        return;
    const int tab = kTabs[paginaClasse];
    if (pcMain->isTabVisible(tab))
        pcMain->setCurrentIndex(tab);
}

// A student's entry in the class data's list; -1 when the class has none.
int TfmdunCarSng::indiceAlunno(int iSitId) const {
    // MostraAlunno and Sposta only accept entries from 1 on, so entry 0 is never shown as a
    // student.
    return m_ds.Students.find([iSitId](const TRecAna& a) { return a.iSitId == iSitId; });
}

// The buttons say whether there is a student before and after this one.
void TfmdunCarSng::aggiornaPulsanti() {
    // For example, with five entries: at i = 1 only "Alunno successivo" is enabled; at i = 4 only
    // "Alunno precedente" is. A student not found (-1) disables both.
    const int i = indiceAlunno(m_ds.SitId);
    aPrevSit->setEnabled(i > 1);
    aNextSit->setEnabled(i > 0 && i + 1 < m_ds.Students.count());
}

// --- Activation, pages, painting -------------------------------------------------------------

// Every time the window becomes the active child the working copies are made again from the
// saved files, so that what another window saved meanwhile counts in the averages; a page with
// unsaved changes keeps its copy, which already holds them.
void TfmdunCarSng::attivazione() {
    // Only the grades and proposals have working copies. A failure on one is shown, and the other
    // is still refreshed.
    for (TfrdunCarVot* frame : {frdunCarSngVot, frdunCarSngVtp})
        if (frame->cdsTmp.isActive() && !frame->grGrid->Modificato()) {
            try {
                frame->RinnovaCopiaDiLavoro();
                frame->AggiornaMedia(frame->grGrid->Row());
            } catch (const std::exception& e) {
                KrShowException(e);
            }
        }
}

void TfmdunCarSng::cambioPagina(bool& allow) {
    // Allowed unless a validated page in use refuses; the first refusal ends the check, so only
    // one message appears.
    allow = true;
    for (const Validated& page : kValidated)
        if (FrameAttivo(page.pagina) && !Frame(page.pagina)->Valida(QStringLiteral("Impossibile cambiare pagina."))) {
            allow = false;
            return;
        }
}

void TfmdunCarSng::paginaCambiata() {
    const int tab = pcMain->currentIndex();
    // Focuses the grid of the frame in front, which on "Finale" is the judgement when it is in
    // use.
    if (TfrdunCarBs* frame = FrameDellaScheda(tab))
        frame->grGrid->setFocus(Qt::OtherFocusReason);
    // The credits page is told each time it is entered.
    if (tab == tbCre && FrameAttivo(Pg::pgCre))
        frdunCarSngCre->Entrata();
}

void TfmdunCarSng::disegnaVoti(int col, int row, board::CellLook& look) const {
    // Nothing is drawn without the contrast option or without the proposals page; both grids are
    // read at the same column and row.
    if (!EvContr || !FrameAttivo(Pg::pgVtp))
        return;
    const TRecVot* v = frdunCarSngVot->grGrid->ObjectIf<TRecVot>(col, row);
    const TRecVot* p = frdunCarSngVtp->grGrid->ObjectIf<TRecVot>(col, row);
    // Only cells where both the grade and the proposal have a value (iValId not 0) are compared.
    // For example, a grade whose iValDato is 7 against a proposal of 6 gets the frame; a cell
    // without a proposal gets none.
    if (v && p && v->iValId != 0 && p->iValId != 0 && v->iValDato != p->iValDato)
        look.frame = KrColorToQColor(0x008000);
}

// --- Leaving, moving -------------------------------------------------------------------------

bool TfmdunCarSng::Lascia() {
    for (const Validated& page : kValidated)
        if (FrameAttivo(page.pagina) &&
            !Frame(page.pagina)
                 ->Valida(
                     QStringLiteral("Impossibile chiudere il caricamento %1.").arg(QString::fromUtf8(page.closing))))
            return false;
    // Pages in use with unsaved changes, in Pagina order; with none, leaving needs no question.
    QList<int> modified;
    for (int p = 0; p < TfmdunCarCls::NumeroPagine; ++p)
        if (FrameAttivo(p) && Frame(p)->grGrid->Modificato())
            modified << p;
    if (modified.isEmpty())
        return true;
    TfmdunCarSave dialog(this);
    for (int p = 0; p < TfmdunCarCls::NumeroPagine; ++p) {
        // Only the changed pages can be ticked, so the user can only leave one out of the save.
        dialog.Caselle[p]->setChecked(modified.contains(p));
        dialog.Caselle[p]->setEnabled(modified.contains(p));
    }
    switch (dialog.Esegui()) {
    case TfmdunCarSave::Salva:
        try {
            // In the dialog's order; a saved page is copied into the class board as well.
            for (int p = 0; p < TfmdunCarCls::NumeroPagine; ++p)
                if (dialog.Caselle[p]->isChecked() && dialog.Caselle[p]->isEnabled())
                    Frame(p)->Salva();
        } catch (const std::exception& e) {
            // A page that could not be written keeps the student and its data.
            KrShowException(e);
            // Pages saved before the failing one stay saved; the user stays on the student with
            // the rest.
            return false;
        }
        return true;
    case TfmdunCarSave::NonSalvare: return true;
    // "Annulla", Escape and any other result keep the user on the student.
    default: return false;
    }
}

bool TfmdunCarSng::MostraAlunno(int iSitId) {
    // A student not in the list, or entry 0, is refused before the leaving check, so no question
    // is asked.
    const int i = indiceAlunno(iSitId);
    if (i <= 0 || !Lascia())
        return false;
    // The ids are set from the student's entry before SelectStudent, and Imposta then rebuilds
    // every page for that student.
    const TRecAna& a = *m_ds.Students.record(i);
    m_ds.AnaId = a.iAnaId;
    m_ds.PstId = a.iPstId;
    m_ds.SelectStudent(a.iSitId);
    Imposta();
    return true;
}

void TfmdunCarSng::Sposta(int step) {
    const int i = indiceAlunno(m_ds.SitId);
    const int next = i + step;
    // A move past either end does nothing except refresh the buttons.
    if (i > 0 && next >= 1 && next < m_ds.Students.count()) {
        const int iSitId = m_ds.Students.record(next)->iSitId;
        if (MostraAlunno(iSitId) && m_classe) {
            // The class board shows the same student, found by the student on every page; the
            // board's selection is only for the eye.
            for (int p = 0; p < TfmdunCarCls::NumeroPagine; ++p)
                if (TfrdunCarBs* frame = m_classe->Frame(p); frame && m_classe->PaginaVisibile(p))
                    if (const int row = frame->RigaAlunno(iSitId); row >= 0)
                        frame->grGrid->MoveTo(std::max(frame->grGrid->Col(), frame->grGrid->nColIntest()), row);
        }
    } else {
        aggiornaPulsanti();
    }
}

// --- Proposals into grades ---------------------------------------------------------------------

void TfmdunCarSng::PassaggioVotiProposti() {
    // Does nothing while the class board is open, or unless both the grades and proposals pages
    // are in use.
    if (m_act.ClassBoardOpen || !FrameAttivo(Pg::pgVot) || !FrameAttivo(Pg::pgVtp))
        return;
    if (frdunCarSngVtp->grGrid->Modificato()) {
        QString reason;
        try {
            frdunCarSngVtp->SalvaGriglia();
        } catch (const std::exception& e) {
            reason = QStringLiteral("\r\r") + KrExceptionMessage(e);
        }
        // Checked again after the save, so a save that threw, or left the grid changed, stops the
        // passage with the reason, if there is one.
        if (frdunCarSngVtp->grGrid->Modificato()) {
            KrMsgDlg(QStringLiteral("Impossibile eseguire il passaggio dei dati!\r\rI voti proposti non sono stati "
                                    "salvati.") +
                         reason,
                     kmInformazione, mbOK);
            return;
        }
    }
    if (KrMsgDlg(QStringLiteral("Attenzione!\r\rI voti già presenti saranno sostituiti.\r\rContinuare?"), kmAvviso,
                 mbYes | mbNo) != mrYes)
        return;
    TfrdunCarVot& grades = *frdunCarSngVot;
    QStringList notFound;
    {
        const KrWaitCursor wait;
        // Copies the selected student's proposals into the grades' folder on disk and returns the
        // cells not copied.
        notFound = m_ds.CopyProposalsToGrades(TdmdunDataSets::SelectedStudent, grades.Cartella());
    }
    // The grades page is then read again from the folder, and its working copy and average are
    // renewed.
    grades.Ricarica();
    grades.RinnovaCopiaDiLavoro();
    grades.AggiornaMedia(grades.grGrid->Row());
    if (!notFound.isEmpty())
        KrMsgDlg(TdmdunDataSets::ProposalsNotFoundMessage(notFound), kmAvviso, mbOK);
}

// --- Closing -------------------------------------------------------------------------------

bool TfmdunCarSng::CanClose() {
    // A refused validation or "Annulla" keeps the window open.
    if (!Lascia())
        return false;
    // What was not saved is given up: the working copies go back to the saved files.
    for (TfrdunCarVot* frame : {frdunCarSngVot, frdunCarSngVtp})
        if (frame->cdsTmp.isActive()) {
            try {
                // A failure is shown, but the closing goes on.
                frame->RinnovaCopiaDiLavoro();
            } catch (const std::exception& e) {
                KrShowException(e);
            }
        }
    m_act.StudentBoardOpen = false;
    classeInSolaLettura(false);
    m_classe = nullptr;
    TfmdunSelItem::Chiudi();
    m_ds.DebAnsId = m_ds.AnsId;
    return true;
}

// --- Command -------------------------------------------------------------------------------

void dunInstallStudentBoard(TdmdunActivations& activations, TdmdunDataSets& dataSets) {
    // The lambdas keep references, so both objects must outlive the registration and the command.
    KrRegisterFormClass(QStringLiteral("TfmdunCarSng"), [&activations, &dataSets](QWidget* owner) -> QWidget* {
        return new TfmdunCarSng(dataSets, activations, owner);
    });
    TKrAttForm* command = activations.xafCarSng;
    command->BeforeExecute = [&activations, &dataSets](TKrCustomAtt*, bool& canContinue) {
        // Refused by default. Only the class board's own request, the student dialog's answer or a
        // successful leaving check lets the command go on.
        canContinue = false;
        if (activations.StudentBoardFromClassBoard) { // the class board chose the student
            canContinue = true;
            return;
        }
        if (activations.ClassBoardOpen) {
            warnOtherBoardOpen("singolo", "classe");
            return;
        }
        // An open window asks about its unsaved pages before another student is chosen.
        TfmdunCarSng* open = dunStudentBoard();
        if (open && !open->Lascia())
            return;
        TfmDunSelCarClsAlu dialog(dataSets, KrMainForm());
        // With a window already open, the dialog starts on the student it shows.
        if (open)
            dialog.SelezionaAlunno(dataSets.SitId);
        canContinue = dialog.Esegui();
    };
    command->OnInizializedForm = [&activations](QWidget* form, TKrAttForm*) {
        auto* window = qobject_cast<TfmdunCarSng*>(form);
        if (!window)
            return;
        // Only a window opened from the class board is linked to it; otherwise SetClasse(nullptr)
        // leaves it on its own.
        TfmdunCarCls* board = activations.StudentBoardFromClassBoard ? dunClassBoard() : nullptr;
        window->SetClasse(board);
        window->Imposta();
        if (board)
            window->MostraPaginaDi(board->pcMain->currentIndex());
    };
}
