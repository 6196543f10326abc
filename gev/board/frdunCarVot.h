#pragma once

// The page of the five grade-like kinds: grades, proposals, taxonomies, absences and aids.
// Its sheet (board::GradeSheet) holds the cells' values and their rules: which cells a
// student may have, the check of every value against the levels of the cell's grade
// component, the working copies "TmpClsVot.xml" and "TmpClsVtp.xml" kept in step with every
// accepted edit (the averages are computed from them), the log of the grade cells changed,
// and the save to the work folder. The page shows the sheet in its grid, passes it what is
// typed, and follows its changes on the grid, the summary label and the side summary.

#include "gev/board/frdunCarBs.h"
#include "gev/board/gradesheet.h"

#include <memory>
#include <optional>

class TfrdunEsMeCr;

class TfrdunCarVot : public TfrdunCarBs {
    Q_OBJECT
    // The sheet is made first: the members below refer to its data.
    std::unique_ptr<board::GradeSheet> m_foglio;

public:
    TfrdunCarVot(TdmdunDataSets& dataSets, TdmdunActivations& activations, QWidget* parent = nullptr);
    ~TfrdunCarVot() override;

    QAction* aPass;     // "Passaggio voti proposti a voti", handled by the window
    QAction* tbDebiti;  // "Calcola i crediti"
    QAction* tbTraccia; // "Tracciabilità"
    TfrdunEsMeCr* frdunEsMeCr1;
    // The working copy of the grades or proposals file (class board), indexed on iPkId.
    dpk::Table& cdsTmp;
    // Grade cells changed since the class board was created, by (row, column).
    QMap<QPair<int, int>, TdunModifica>& cdsModifiche;
    // Off while the credit computation runs the closing checks without closing.
    bool PermessoChiusura = true;

    // The page's data and rules.
    board::GradeSheet& Foglio() { return *m_foglio; }

    void Inizializza(TdunTipoDati tipoDati) override;
    void Carica() override;
    // From and to the class board's page of the same kind: the student's row there is found by
    // the student, never by where that page's selection stands.
    void CaricaDaClasse() override;
    void RiportaInClasse() override;
    // Values of a student saved by a single-student page reached this class-board page's row:
    // the grid shows them, the working copy is made again from the saved file and the
    // student's average, summary and credit follow.
    void ValoriRiportati(int row);
    // Writes the page to its file in one step: when anything fails the file stays as it was.
    // On the class board the working copy is then made again from the saved file.
    void SalvaFile() override;
    void SolaLettura(bool on) override;
    board::ValoreSelettore SelezioneCorrente() const override;
    bool AssegnaScelta(const board::SceltaSelettore& scelta) override;

    // Makes the working copy again from the saved file and loads it (grades and proposals).
    // The new copy is written beside the old one and takes its place in one step, so a copy
    // that fails leaves the old one as it was; a damaged saved file is reported by its name.
    void RinnovaCopiaDiLavoro();
    // Writes the row student's average into the side summary.
    void AggiornaRiepilogo(int row);
    // The average a student has now (from the working copy on the class board).
    std::optional<double> MediaAttuale(const TRecAna& student) { return MediaStudente(student); }
    // A grade of a student (by iSitId) changed on the class board.
    std::function<void(int iSitId)> OnMediaCambiata;
    // The same for every student row.
    void AggiornaRiepiloghi();

    // The working copy's file for a data kind ("TmpClsVot.xml", "TmpClsVtp.xml"); empty for
    // the kinds without one.
    static QString FileCopia(TdunTipoDati tipoDati) { return DatiDelTipo(tipoDati).copia.toString(); }
    // The working-copy key of a cell that has no stored row yet: negative, so it never meets
    // a stored key, and different for every cell.
    static qint64 ChiaveProvvisoria(int col, int row) { return board::GradeSheet::ProvisionalKey(col, row); }

protected:
    void SelezioneCella(int col, int row, bool& canSelect) override;
    std::optional<double> MediaStudente(const TRecAna& student) override;

private:
    void impostaGriglia();
    void impostaGrigliaAlunno();
    // Whether the selected student may have a value in a cell of a single-student page.
    board::GradeSheet::Admits ammessiAlunno();
    void mostraCelle();
    // Checks the text of a cell being left and, when it is valid, gives the cell its value;
    // on a refusal `motivo` tells why.
    bool controllaCella(int col, int row, QString* motivo = nullptr);
    void testoModificato(int col, int row, const QString& text);
    void cellaCambiata(int col, int row, bool copiaCambiata);
    void votoCambiato(int row);
    void tastoRilasciato(int key);
    void cambiaTracciabilita(bool on);
    void scegliAlunno(int summaryRow);
};
