#pragma once

// The class board ("Caricamento per classe"): one page per kind of data of the class session
// — grades, proposals, taxonomies, absences, aids, and the places of notes, debts, final
// outcome, credits and judgement — each a board frame around a grade grid. It loads every
// page once, keeps the working copies of grades and proposals, checks the current cell
// before a page change or the closing, asks which changed pages to save, and paints on the
// grades page what the other pages know about each cell.

#include "framework/forms/fmKrChildGen.h"

#include <QList>
#include <QString>

class QAction;
class TKrPageControl;
class TdmdunActivations;
class TdmdunDataSets;
class TfrdunCarBs;
class TfrdunCarVot;
class TfrdunCarNot;
class TfrdunCarFin;
class TfrdunCarGdz;
class TfrdunCarDeb;
class TfrdunCarCre;
class TfmKrWait;
class TvikStringGrid;
namespace board {
struct CellLook;
}

class TfmdunCarCls : public TfmKrChildBase {
    Q_OBJECT
public:
    TfmdunCarCls(TdmdunDataSets& dataSets, TdmdunActivations& activations, QWidget* owner = nullptr);
    ~TfmdunCarCls() override;

    // The pages in their order on the window.
    enum Pagina { pgVot, pgVtp, pgTas, pgAss, pgAiu, pgNot, pgDeb, pgFin, pgCre, pgGdz, NumeroPagine };

    TKrPageControl* pcMain;
    QWidget* tsVot;
    QWidget* tsVtp;
    QWidget* tsTas;
    QWidget* tsAss;
    QWidget* tsAiu;
    QWidget* tsNot;
    QWidget* tsDeb;
    QWidget* tsFin;
    QWidget* tsCre;
    QWidget* tsGdz;
    TfrdunCarVot* frdunCarClsVot;
    TfrdunCarVot* frdunCarClsVtp;
    TfrdunCarVot* frdunCarClsTas;
    TfrdunCarVot* frdunCarClsAss;
    TfrdunCarVot* frdunCarClsAiu;
    TfrdunCarNot* frdunCarClsNot;
    TfrdunCarFin* frdunCarClsFin;
    TfrdunCarGdz* frdunCarClsGdz;
    TfrdunCarDeb* frdunCarClsDeb;
    TfrdunCarCre* frdunCarClsCre;

    // The frame of a page (nullptr for the kinds this window does not hold yet).
    TfrdunCarBs* Frame(int pagina) const;
    // Whether the page is shown for this session.
    bool PaginaVisibile(int pagina) const;

    // Loads every page of the session (once); the wait window shows the progress. A load
    // that fails gives the board up (it is freed and no longer counts as open) and passes
    // the failure on, so the next "Intera classe" builds a new board.
    void CaricaDati();
    bool Caricato() const { return m_caricato; }

    // Grade/proposal contrast and subjects with a debt, as read at load time.
    bool EvContr = false;
    bool EvMatDeb = false;

    // "Passaggio voti proposti a voti": unsaved proposals and grades are saved first (each
    // after its page's question), then the proposals pass into the grades and the cells not
    // copied are reported.
    void PassaggioVotiProposti();
    // "Calcola i crediti" of the grades page: after its question, this year's credit of every
    // student by the final outcome; in a final-year class then the closing checks and the save
    // dialog, without closing.
    void CalcolaCrediti();
    // "Singolo alunno..." of a page: the single-student board for the student of the page's
    // current row (an open one asks about its unsaved pages first).
    void SingoloAlunno(int pagina);

protected:
    void Creating() override;
    bool CanClose() override;

private:
    void addPage(int pagina, QWidget*& sheet, const char* name, const char* caption);
    void initPage(int pagina, bool shown);
    void caricaPagine();
    void attivazione();
    void cambioPagina(int newIndex, bool& allow);
    void paginaCambiata();
    void disegnaVoti(int col, int row, board::CellLook& look) const;
    void disegnaDebito(const TvikStringGrid& grid, int col, int row, board::CellLook& look) const;
    int colonnaAiuti(int gradesCol) const;

    TdmdunDataSets& m_ds;
    TdmdunActivations& m_act;
    QList<QWidget*> m_sheets;
    bool m_caricato = false;
    bool m_abbandonata = false; // the load failed: the board no longer counts as open
};

// Registers the class board under "TfmdunCarCls" and gives the command "Intera classe" its
// handlers: the check that no single-student board is open, the loading of the class session
// and, once the window exists, the loading of its pages.
void dunInstallClassBoard(TdmdunActivations& activations, TdmdunDataSets& dataSets);

// The open class board, if any.
TfmdunCarCls* dunClassBoard();

// Loads the class session (0: the first of the work folder) as "Intera classe" does: when the
// session has taxonomies, the user says whether to load them.
void dunLoadClassSession(TdmdunDataSets& dataSets, int iClsSesId = 0);
