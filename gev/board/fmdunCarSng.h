#pragma once

// The single-student board ("Caricamento per singolo"): every kind of meeting data of one
// student, a page per kind, each the same board frame as on the class board laid out with a
// row per subject (or per school year for credits). It steps through the class with "Alunno
// precedente" and "Alunno successivo", asking first about unsaved pages. Opened from the class
// board it works on that board's data: its pages are filled from the board and copied back
// into it when saved, the board's rows are found by the student, and the board stays
// read-only until the window closes.

#include "framework/forms/fmKrChildGen.h"

#include <QPointer>

class QAction;
class QToolBar;
class TKrPageControl;
class TdmdunActivations;
class TdmdunDataSets;
class TfmdunCarCls;
class TfrdunCarBs;
class TfrdunCarVot;
class TfrdunCarNot;
class TfrdunCarFin;
class TfrdunCarGdz;
class TfrdunCarDeb;
class TfrdunCarCre;
namespace board {
struct CellLook;
}

class TfmdunCarSng : public TfmKrChildBase {
    Q_OBJECT
public:
    TfmdunCarSng(TdmdunDataSets& dataSets, TdmdunActivations& activations, QWidget* owner = nullptr);
    ~TfmdunCarSng() override;

    // The tabs, in their order on the window; "Finale" holds the final outcome above the
    // judgement.
    enum Scheda { tbVot, tbVtp, tbTas, tbAss, tbAiu, tbNot, tbDeb, tbGdzFin, tbCre, NumeroSchede };

    QToolBar* tbMain;  // "Barra degli Strumenti"
    QAction* aPrevSit; // "Alunno precedente"
    QAction* aNextSit; // "Alunno successivo"
    TKrPageControl* pcMain;
    QWidget* tsVot;
    QWidget* tsVtp;
    QWidget* tsTas;
    QWidget* tsAss;
    QWidget* tsAiu;
    QWidget* tsNot;
    QWidget* tsDeb;
    QWidget* tsGdzFin;
    QWidget* tsCre;
    TfrdunCarVot* frdunCarSngVot;
    TfrdunCarVot* frdunCarSngVtp;
    TfrdunCarVot* frdunCarSngTas;
    TfrdunCarVot* frdunCarSngAss;
    TfrdunCarVot* frdunCarSngAiu;
    TfrdunCarNot* frdunCarSngNot;
    TfrdunCarDeb* frdunCarSngDeb;
    TfrdunCarFin* frdunCarSngFin;
    TfrdunCarGdz* frdunCarSngGdz;
    TfrdunCarCre* frdunCarSngCre;

    // The frame of a kind of data, by the class board's page (TfmdunCarCls::Pagina).
    TfrdunCarBs* Frame(int pagina) const;
    // The frame a tab shows in front (nullptr for a tab not in use).
    TfrdunCarBs* FrameDellaScheda(int scheda) const;
    // Whether the frame of a class-board page is in use for this session.
    bool FrameAttivo(int pagina) const;

    // The class board the window works on; nullptr when it was opened from the side bar or the
    // board has gone.
    TfmdunCarCls* Classe() const { return m_classe.data(); }
    void SetClasse(TfmdunCarCls* board) { m_classe = board; }

    // Builds every page for the selected student of the class data.
    void Imposta();
    // Checks the pages and asks about the unsaved ones; false when the user stays.
    bool Lascia();
    // Shows another student (by iSitId) after the leaving check; false when the user stayed or
    // the student is not in the class.
    bool MostraAlunno(int iSitId);
    // "Alunno precedente" (-1) and "Alunno successivo" (+1).
    void Sposta(int step);
    // "Passaggio voti proposti a voti" for the student.
    void PassaggioVotiProposti();
    // Makes the class board's page that matches one of the window's the shown one.
    void MostraPaginaDi(int paginaClasse);

    // Grade/proposal contrast, as read at set-up.
    bool EvContr = false;

protected:
    void Creating() override;
    bool CanClose() override;

private:
    void addTab(int scheda, QWidget*& sheet, const char* name, const char* caption);
    void initFrame(int pagina, bool shown);
    void attivazione();
    void cambioPagina(bool& allow);
    void paginaCambiata();
    void aggiornaPulsanti();
    int indiceAlunno(int iSitId) const;
    void classeInSolaLettura(bool on);
    void disegnaVoti(int col, int row, board::CellLook& look) const;

    TdmdunDataSets& m_ds;
    TdmdunActivations& m_act;
    QPointer<TfmdunCarCls> m_classe;
    bool m_attivi[10] = {}; // by the class board's page
    bool m_impostato = false;
};

// Registers the single-student board under "TfmdunCarSng" and gives the command "Singolo
// alunno" its handlers: the check that the class board is not open (unless it opens the window
// itself), the student dialog, and the set-up of the window once it exists.
void dunInstallStudentBoard(TdmdunActivations& activations, TdmdunDataSets& dataSets);

// The open single-student board, if any.
TfmdunCarSng* dunStudentBoard();
