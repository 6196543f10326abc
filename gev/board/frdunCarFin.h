#pragma once

// The final outcome page ("Esito finale"): one outcome per student, chosen with the value
// picker (or the side summary's outcome picker), never typed. Every change of a student's
// outcome reaches the students' summary at once, with the outcome's final state.

#include "gev/board/frdunCarBs.h"
#include "gev/board/pagesheets.h"

class QComboBox;
namespace board {
class StudentSummary;
}

class TfrdunCarFin : public TfrdunCarBs {
    Q_OBJECT
    board::OutcomeSheet m_foglio;

public:
    TfrdunCarFin(TdmdunDataSets& dataSets, TdmdunActivations& activations, QWidget* parent = nullptr);
    ~TfrdunCarFin() override;

    // Single-student page: the outcomes to choose from (text: the description, data: iPosFinId).
    QComboBox* cbEsito;

    board::OutcomeSheet& Foglio() { return m_foglio; }
    // The summary that shows each student's outcome (the grades page's); nullptr when none.
    void SetRiepilogo(board::StudentSummary* summary) { m_riepilogo = summary; }

    void Inizializza(TdunTipoDati tipoDati) override;
    void Carica() override;
    // Single-student page: the class board's outcome of the student (its row found by iSitId),
    // and back into that record, its cell and the summary.
    void CaricaDaClasse() override;
    void RiportaInClasse() override;
    void SalvaFile() override;
    void SolaLettura(bool on) override;
    board::ValoreSelettore SelezioneCorrente() const override;
    bool AssegnaScelta(const board::SceltaSelettore& scelta) override;
    // An outcome chosen for a student (by iSitId), from wherever it was chosen. False, with
    // nothing changed, when the student's cell cannot be written.
    bool AssegnaEsito(int iSitId, const board::SceltaSelettore& scelta);

private:
    bool assegna(int row, const board::SceltaSelettore& scelta);
    void mostraRiga(int row);
    void tastoRilasciato(int key);
    void mostraScelta();
    void sceltaCambiata(int index);

    board::StudentSummary* m_riepilogo = nullptr;
};
