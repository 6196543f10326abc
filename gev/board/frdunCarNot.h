#pragma once

// The notes page ("Note"): per student and subject a dated note with the teacher who wrote
// it. Values are chosen with the value picker, never typed; each cell shows one field of its
// note — the date, the teacher or "Si" when the note has a text — chosen from the page's menu.

#include "gev/board/frdunCarBs.h"
#include "gev/board/pagesheets.h"

class QMenu;

class TfrdunCarNot : public TfrdunCarBs {
    Q_OBJECT
    board::NoteSheet m_foglio;

public:
    TfrdunCarNot(TdmdunDataSets& dataSets, TdmdunActivations& activations, QWidget* parent = nullptr);
    ~TfrdunCarNot() override;

    QAction* aDataNota; // "Data nota"
    QAction* aDocNome;  // "Docente nota"
    QAction* aNota;     // "Nota"
    QAction* aCarica;   // "Carica": the menu of the three
    QAction* aDel;      // "Cancella nota"

    board::NoteSheet& Foglio() { return m_foglio; }
    // The field the cells show.
    board::NoteSheet::Campo Campo() const { return m_campo; }
    void MostraCampo(board::NoteSheet::Campo campo);

    void Inizializza(TdunTipoDati tipoDati) override;
    void Carica() override;
    void SalvaFile() override;
    board::ValoreSelettore SelezioneCorrente() const override;
    bool AssegnaScelta(const board::SceltaSelettore& scelta) override;
    // "Cancella nota": after the question, the note of the current cell is emptied.
    void CancellaNota();

protected:
    void SelezioneCella(int col, int row, bool& canSelect) override;
    int ContaRiga(int row) override;

private:
    void mostraCella(int col, int row);
    void tastoRilasciato(int key);
    void cambiato(int row);

    board::NoteSheet::Campo m_campo = board::NoteSheet::Testo;
    QMenu* m_menu;
};
