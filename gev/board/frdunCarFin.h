#pragma once

// The final outcome page ("Esito finale"): one outcome per student, chosen with the value
// picker (or the side summary's outcome picker), never typed. Every change of a student's
// outcome reaches the students' summary at once, with the outcome's final state.

#include "gev/board/frdunCarBs.h"
#include "gev/board/pagesheets.h"

namespace board {
class StudentSummary;
}

class TfrdunCarFin : public TfrdunCarBs {
    Q_OBJECT
    board::OutcomeSheet m_foglio;

public:
    TfrdunCarFin(TdmdunDataSets& dataSets, TdmdunActivations& activations, QWidget* parent = nullptr);
    ~TfrdunCarFin() override;

    board::OutcomeSheet& Foglio() { return m_foglio; }
    // The summary that shows each student's outcome (the grades page's); nullptr when none.
    void SetRiepilogo(board::StudentSummary* summary) { m_riepilogo = summary; }

    void Inizializza(TdunTipoDati tipoDati) override;
    void Carica() override;
    void SalvaFile() override;
    board::ValoreSelettore SelezioneCorrente() const override;
    bool AssegnaScelta(const board::SceltaSelettore& scelta) override;
    // An outcome chosen for a student (by iSitId), from wherever it was chosen. False, with
    // nothing changed, when the student's cell cannot be written.
    bool AssegnaEsito(int iSitId, const board::SceltaSelettore& scelta);

private:
    bool assegna(int row, const board::SceltaSelettore& scelta);
    void mostraRiga(int row);
    void tastoRilasciato(int key);

    board::StudentSummary* m_riepilogo = nullptr;
};
