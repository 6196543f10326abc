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
    // Single-student page: the student's notes of the class board's page (its row found by
    // iSitId), subject by subject; nothing from a board that does not list the student.
    void CaricaDaClasse() override;
    void RiportaInClasse() override;
    void SalvaFile() override;
    // The note a cell shows: the cell's own on the class board, the row's (column 1) on a
    // single-student page.
    TRecNot* NotaCella(int col, int row);
    // Shows every cell's note again.
    void MostraTutte();
    board::ValoreSelettore SelezioneCorrente() const override;
    bool AssegnaScelta(const board::SceltaSelettore& scelta) override;
    // "Cancella nota": after the question, the note of the current cell is emptied.
    void CancellaNota();

protected:
    void SelezioneCella(int col, int row, bool& canSelect) override;
    int ContaRiga(int row) override;

private:
    void mostraCella(int col, int row);
    // The field a cell shows: by column on a single-student page, the chosen one on the class
    // board.
    std::optional<board::NoteSheet::Campo> campoCella(int col) const;
    const TRecNot* notaCella(int col, int row) const { return const_cast<TfrdunCarNot*>(this)->NotaCella(col, row); }
    void tastoRilasciato(int key);
    void cambiato(int row);

    board::NoteSheet::Campo m_campo = board::NoteSheet::Testo;
    QMenu* m_menu;
};
