#pragma once

// The school credits page ("Crediti"): per student one column for each school year of the
// credits (the last the current one), each cell showing one chosen value of its year's credit;
// beside the grid the check lists of the school and training activities of the selected
// credit. The credit amounts are typed (whole numbers) or computed ("Calcola credito per
// media", "Calcola credito attribuito", and the whole class from the grades page); the
// commendation and the note are chosen with the value picker.

#include "gev/board/credits.h"
#include "gev/board/frdunCarBs.h"

#include <QWidget>

class QBoxLayout;
class QListWidget;
class QPushButton;
class QMenu;
class QLabel;
namespace board {
class StudentSummary;
}

// A check list of the activities of the credit selected on the page, with "Salva" and "Annulla".
class TfrdunCreLista : public QWidget {
    Q_OBJECT
public:
    TfrdunCreLista(board::credits::ActivityList::Kind kind, const QString& caption, QWidget* parent = nullptr);

    QListWidget* lbAttivita;
    QPushButton* bbSalva;   // "Salva"
    QPushButton* bbAnnulla; // "Annulla"
    board::credits::ActivityList& Lista() { return m_lista; }

    // Shows the activities of a credit (0: none).
    void Mostra(const QString& folder, int iCreId);
    void Ricarica();
    // Saves the links; the number ticked is handed on. Shows the error and returns false when
    // the file could not be written.
    bool Salva();
    void SetAbilitata(bool on);
    // The list was saved: how many activities are ticked.
    std::function<void(int ticked)> OnSalvata;
    // The dates and class the links take.
    std::function<std::pair<QVariant, QVariant>()> Date;
    int Classe = 0;

private:
    void riempi();
    board::credits::ActivityList m_lista;
    bool m_riempiendo = false;
};

class TfrdunCreSco : public TfrdunCreLista {
    Q_OBJECT
public:
    explicit TfrdunCreSco(QWidget* parent = nullptr)
        : TfrdunCreLista(board::credits::ActivityList::School, QStringLiteral("Crediti scolastici"), parent) {}
};

class TfrdunCreFrm : public TfrdunCreLista {
    Q_OBJECT
public:
    explicit TfrdunCreFrm(QWidget* parent = nullptr)
        : TfrdunCreLista(board::credits::ActivityList::Training, QStringLiteral("Crediti formativi"), parent) {}
};

class TfrdunCarCre : public TfrdunCarBs {
    Q_OBJECT
    board::credits::CreditSheet m_foglio;

public:
    TfrdunCarCre(TdmdunDataSets& dataSets, TdmdunActivations& activations, QWidget* parent = nullptr);
    ~TfrdunCarCre() override;

    // What the cells show.
    enum Valore { CrePerMedia, CreFrmSco, CreSosp, CreRecup, Credito, Encomio, Nota };

    QAction* aCalcCreMed;    // "Calcola credito per media"
    QAction* aCalcCreAttr;   // "Calcola credito attribuito"
    QAction* aCarica;        // the menu of the values shown
    QList<QAction*> aValori; // "Credito per media" … "Nota", by Valore
    TfrdunCreSco* frdunCreSco;
    TfrdunCreFrm* frdunCreFrm;
    QWidget* paLegenda; // the colours of "Debiti" (single-student page)

    board::credits::CreditSheet& Foglio() { return m_foglio; }
    Valore Campo() const { return m_campo; }
    void MostraValore(Valore campo);
    // The summary that shows each student's credit of this year (the grades page's).
    void SetRiepilogo(board::StudentSummary* summary) { m_riepilogo = summary; }
    // The average a student has now on the grades page (nothing when none counts).
    std::function<std::optional<double>(const TRecAna&)> MediaCorrente;
    // The final state of a student's outcome as the summary shows it.
    std::function<QString(int iSitId)> StatoFinale;

    void Inizializza(TdunTipoDati tipoDati) override;
    void Carica() override;
    // Single-student page: the student's credits of the class board's page (its row found by
    // iSitId), year k from the board's column k, record by record, and back.
    void CaricaDaClasse() override;
    void RiportaInClasse() override;
    void SalvaFile() override;
    void SolaLettura(bool on) override;
    board::ValoreSelettore SelezioneCorrente() const override;
    bool AssegnaScelta(const board::SceltaSelettore& scelta) override;
    // A single student's page takes the picker's moves on to the commendation.
    void SelezioneSpostata() override;
    // The credit a cell shows: the cell's own on the class board, the row's year on a
    // single-student page.
    TRecCre* CreditoCella(int col, int row);

    // The current year's credit of a student (by iSitId); nullptr when none.
    TRecCre* CreditoAnno(int iSitId);
    // "Calcola credito per media" and "Calcola credito attribuito" on the current cell.
    void CalcolaCreditoPerMedia();
    void CalcolaCreditoAttribuito();
    // A grade of the student changed: this year's credit follows the new average.
    void RicalcolaAlunno(int iSitId);
    // "Calcola i crediti" for the whole class: admitted students computed, not admitted and
    // suspended ones set to 0, those without an outcome left as they are (their names are
    // returned). Each record is addressed directly, never through the selection.
    QStringList CalcolaCrediti();
    // Checks the current cell and settles the activity lists (asking about unsaved ones); false
    // when the user stays.
    bool PreparaCalcolo();
    // Entering the page: the credit ids the activity lists need are stored (once per load) and
    // the selection goes to the current year.
    void Entrata();

protected:
    void SelezioneCella(int col, int row, bool& canSelect) override;
    int ContaRiga(int row) override;

private:
    void mostraCella(int col, int row);
    void mostraTutte();
    bool accettaNumero(int col, int row, QString* motivo);
    bool listeSalvate();
    void entraCella(int col, int row);
    void aggiornaRiepilogo(const TRecCre& rec, bool bandaCambiata);
    void tastoRilasciato(int key);
    std::pair<QVariant, QVariant> dateAnno(int iAnsId) const;
    double mediaPerBanda(const TRecAna& student, const TRecCre& rec) const;
    int colonnaCorrente() const { return grGrid->ColCount() - 1; }
    // Whether a cell is of the current school year (the last column, or the last row of a
    // single-student page).
    bool annoCorrente(int col, int row) const;
    const TRecCre* creditoCella(int col, int row) const {
        return const_cast<TfrdunCarCre*>(this)->CreditoCella(col, row);
    }
    void mostraRiga(int row);

    Valore m_campo = Credito;
    QMenu* m_menu;
    board::StudentSummary* m_riepilogo = nullptr;
    std::vector<board::credits::Band> m_bande;
    bool m_idSalvati = false;
    QBoxLayout* m_liste; // the two activity lists, one above the other or side by side
};
