#pragma once

// The judgement page ("Giudizio"): the council's free-text judgement of each student, written
// with the value picker's text box, never typed into a cell.

#include "gev/board/frdunCarBs.h"
#include "gev/board/pagesheets.h"

class QPlainTextEdit;

class TfrdunCarGdz : public TfrdunCarBs {
    Q_OBJECT
    board::JudgementSheet m_foglio;

public:
    TfrdunCarGdz(TdmdunDataSets& dataSets, TdmdunActivations& activations, QWidget* parent = nullptr);
    ~TfrdunCarGdz() override;

    QAction* tbCancella;        // "Cancella Giudizio"
    QPlainTextEdit* meGiudizio; // the single student's judgement

    board::JudgementSheet& Foglio() { return m_foglio; }

    void Inizializza(TdunTipoDati tipoDati) override;
    void Carica() override;
    // Single-student page: the class board's judgement of the student (its row found by
    // iSitId), and back into that record and its cell.
    void CaricaDaClasse() override;
    void RiportaInClasse() override;
    void SalvaFile() override;
    void SolaLettura(bool on) override;
    board::ValoreSelettore SelezioneCorrente() const override;
    bool AssegnaScelta(const board::SceltaSelettore& scelta) override;
    // "Cancella Giudizio": after the question, the judgement of the current row is emptied (its
    // stored row goes at the next save).
    void CancellaGiudizio();

private:
    void mostraRiga(int row);
    void tastoRilasciato(int key);
    void testoCambiato();
    bool m_riempiendo = false;
};
