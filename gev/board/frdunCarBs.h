#pragma once

// The base of every page of the grade boards: a grade grid with its help line, the summary
// label of the selected row, the student's name, a tool bar with "Salva griglia", "Selezione
// dati...", "Singolo alunno...", "Parametri visualizzazione" and the student's history, and
// the rules every page shares: validation of the current cell before an action, saving with
// the page's question, reloading, the summary label and the visualisation settings.

#include "framework/forms/frKrVuoto.h"
#include "gev/board/dunUSGGrid.h"
#include "gev/board/pagesheets.h"
#include "gev/board/pickervalue.h"
#include "gev/classdata/averages.h"
#include "gev/classdata/dmdunDataSets.h"
#include "platform/datapacket/table.h"

#include <QSet>
#include <QString>
#include <QStyle>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QHBoxLayout;
class QLabel;
class TdmdunActivations;
class TfmdunParVis;

class TfrdunCarBs : public TfrKrBase {
    Q_OBJECT
public:
    TfrdunCarBs(TdmdunDataSets& dataSets, TdmdunActivations& activations, QWidget* parent = nullptr);
    ~TfrdunCarBs() override;

    TvikStringGrid* grGrid;
    QLabel* PanelHelp;
    QWidget* paMedia;
    QLabel* laMedia;
    QWidget* paName;
    QLabel* laNameCaption;
    QAction* aSave;    // "Salva griglia"
    QAction* aFormSel; // "Selezione dati..."
    QAction* aSingolo; // "Singolo alunno..."
    QAction* aParVis;  // "Parametri visualizzazione"
    QAction* aStorico; // the student's history
    // The page's data file in the work folder (only its name is used between operations).
    dpk::Table scdSitDati;

    // The layout kind, set by the owner before Inizializza: tcClasse or tcAlunno.
    int TipoCar() const { return m_tipoCar; }
    void SetTipoCar(int kind) { m_tipoCar = kind; }
    TdunTipoDati TipoDati() const { return m_tipoDati; }
    // The work folder the page's data came from, taken when the page was set up: every file
    // the page reads or writes afterwards is in it, whatever the program's folder is now.
    const QString& Cartella() const { return m_cartella; }
    // The average (nothing when no grade counted) and the count of the last AggiornaMedia.
    std::optional<double> Media() const { return m_media; }
    int Conta() const { return m_conta; }
    const QString& Domanda() const { return m_domanda; }
    // The class data and the boards' state the page works with.
    TdmdunDataSets& DataSets() const { return m_ds; }
    TdmdunActivations& Activations() const { return m_act; }

    // --- Operations every page provides ----------------------------------------------------
    // Sets the page up for a data kind and builds the grid.
    virtual void Inizializza(TdunTipoDati tipoDati);
    // Fills the grid from the page's file.
    virtual void Carica() = 0;
    // Fills the grid from the class board's page of the same kind (single-student page opened
    // while the class board is open); the pages without such a copy load their file.
    virtual void CaricaDaClasse() { Carica(); }
    // Copies the grid back into the class board's page of the same kind.
    virtual void RiportaInClasse() {}
    // Writes the grid to the page's file.
    virtual void SalvaFile() = 0;
    // Switches the page to read-only (on) and back.
    virtual void SolaLettura(bool on);

    // Checks the current cell as if the user were leaving it; on failure warns with a text
    // built around `message` and returns false.
    bool Valida(const QString& message);
    // Writes the page to its file and, on a single-student page while the class board is open,
    // copies it back into the class board.
    void Salva();
    // Refills the page: from the class board on a single-student page while the class board is
    // open, otherwise from its file.
    void Ricarica();
    // The class board's page of the same kind (single-student pages); nullptr when none.
    TfrdunCarBs* PaginaClasse() const { return m_paginaClasse; }
    void SetPaginaClasse(TfrdunCarBs* page) { m_paginaClasse = page; }

    // --- Changing data ---------------------------------------------------------------------
    // Whether the page is read-only (SolaLettura).
    bool SolaLetturaAttiva() const { return m_solaLettura; }
    // The one check of every path that changes the page's data (typing, Backspace, "Cancella",
    // the value picker, action buttons): false while the page is read-only, outside the data
    // cells, on a read-only cell, and on a row without a student on the class board.
    bool PuoModificare(int col, int row) const;
    bool PuoModificareCorrente() const { return PuoModificare(grGrid->Col(), grGrid->Row()); }
    // The grid row of a student (by iSitId) on a class-board page; -1 when it has none and on a
    // single-student page.
    int RigaAlunno(int iSitId) const;

    // --- Value picker ----------------------------------------------------------------------
    // What the picker offers for the current cell, with the cell's current value; kind
    // selNessuno when the page has nothing to choose there.
    virtual board::ValoreSelettore SelezioneCorrente() const { return {}; }
    // Writes a choice of the picker into the current cell and its record. False, with nothing
    // changed, where the page cannot be written (PuoModificare) or the kind does not serve the
    // cell.
    virtual bool AssegnaScelta(const board::SceltaSelettore&) { return false; }
    // Recomputes the summary label of one grid row.
    void AggiornaMedia(int row);
    // Applies the page's visualisation settings to the grid.
    void ApplicaParametri();

    // "Salva griglia": validation (the kinds that check their values), the page's question, Salva. True when
    // the page was written.
    virtual bool SalvaGriglia();
    // "Visualizza storico dell'alunno": the row student's "storico/<iSitId>/main.html".
    void Storico();
    // "Parametri visualizzazione": the settings dialog for this grid, modally.
    void ParametriVisualizzazione();
    // The grid takes the keyboard back (after a tool-bar action and its dialogs).
    void FocusGrid();

    // The student of a grid row (nullptr on heading rows and rows without one); on a
    // single-student page every data row is the selected student's.
    const TRecAna* StudenteRiga(int row) const;
    // The student a single-student page shows: the selected student of the class data, taken
    // at Inizializza; nullptr on class-board pages and when the class has no such student.
    const TRecAna* AlunnoScelto() const { return m_alunno.get(); }

    // Called after the settings dialog applied its values (the window keeps its switches).
    std::function<void(const TfmdunParVis& dialog)> OnParametriApplicati;

    // The focus entered the page: an open value picker follows it.
    void FrameEntered() override;

protected:
    // The grid's OnSelectCell: the move to (col, row) may be refused.
    virtual void SelezioneCella(int col, int row, bool& canSelect);
    // What AggiornaMedia counts on a row (the kinds with value cells here).
    virtual int ContaRiga(int row);
    // The average shown by AggiornaMedia for the row's student; nothing when no grade counts.
    virtual std::optional<double> MediaStudente(const TRecAna& student);
    // The subjects a student takes in the session's year: by iClsSesMatId, or (bySubject) by
    // iMatId. Each student's own list: two students of one study plan may still differ.
    QSet<int> MaterieAlunno(const TRecAna& student, bool bySubject);
    // Whose average: the student with the study plan, in the loaded class session.
    classdata::AverageScope AmbitoMedia(const TRecAna& student) const;
    // The page's file in the work folder for a data kind.
    static QString FileDelTipo(TdunTipoDati tipoDati);
    QString PercorsoFile(const QString& name) const;
    // An action of the page's tool bar (not yet placed on it), active while the page has the focus.
    QAction* makeAction(const char* name, const QString& caption, const QString& hint, QStyle::StandardPixmap icon);
    // Deletes the grid before the records it shows go: a page whose records are members of
    // its own calls it from its destructor (the base would delete the grid only after them).
    void LasciaGriglia();
    // Lays the grid out as a class-board page of the students: one heading row and column, a row
    // per student (column 0 holds its record), `columns` data columns. The data cells, each with
    // its row's student.
    std::vector<board::SheetCell> RigheAlunni(int columns);
    // The dates every row a page stores carries: the school year's first and last day, today.
    board::SheetDates DateAnno() const;
    // The work folder and class session of the page's file.
    board::SheetPlace Luogo() const;
    // Docks `w` at the right of the grid.
    void AddBesideGrid(QWidget* w);
    // Keeps a heading record alive for as long as the page shows it.
    template <typename Rec> const Rec* Conserva(std::shared_ptr<Rec> record) {
        m_headings.push_back(record);
        return record.get();
    }

    TdmdunDataSets& m_ds;
    TdmdunActivations& m_act;
    QString m_domanda;
    StudyPlanList m_pianoStudi;
    std::vector<std::shared_ptr<const void>> m_headings;

private:
    void aggiornaNome(int row);
    QString avvisoDatoNonValido(const QString& message) const;

    QString m_cartella;
    std::shared_ptr<const TRecAna> m_alunno;
    TfrdunCarBs* m_paginaClasse = nullptr;
    bool m_solaLettura = false;
    TdunTipoDati m_tipoDati = tdVoti;
    int m_tipoCar = tcClasse;
    std::optional<double> m_media;
    int m_conta = 0;
    QHBoxLayout* m_besideGrid;
    QAction* m_sepSelSing;
};
