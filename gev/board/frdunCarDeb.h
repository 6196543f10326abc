#pragma once

// The debts page ("Debiti"): per student and subject the debt carried into the next year —
// its type, the dates it was assigned and verified, the teachers who did, its outcome and a
// note. Values are chosen with the value picker, assigned with their defaults ("Assegna
// debito"), deleted ("Cancella") or cleared field by field with Backspace; never typed. Each
// cell shows one field of its debt, chosen from the page's menu. The class board's page
// always works on the debts of its own session's school year.

#include "gev/board/frdunCarBs.h"
#include "gev/board/pagesheets.h"

class QMenu;

class TfrdunCarDeb : public TfrdunCarBs {
    Q_OBJECT
    board::DebtSheet m_foglio;

public:
    TfrdunCarDeb(TdmdunDataSets& dataSets, TdmdunActivations& activations, QWidget* parent = nullptr);
    ~TfrdunCarDeb() override;

    QAction* aDebNota;  // "Nota"
    QAction* aDataAttr; // "Data attribuzione"
    QAction* aDataVer;  // "Data verifica"
    QAction* aDebEsito; // "Esito debito"
    QAction* aDocAttr;  // "Docente che attribuisce"
    QAction* aDebTipo;  // "Tipo debito"
    QAction* aDocVer;   // "Docente che verifica"
    QAction* aCarica;   // "Carica": the menu of the seven
    QAction* aDebDef;   // "Assegna debito"
    QAction* aDel;      // "Cancella"

    board::DebtSheet& Foglio() { return m_foglio; }
    board::DebtSheet::Campo Campo() const { return m_campo; }
    void MostraCampo(board::DebtSheet::Campo campo);
    // The debt of a student (by iSitId) in a subject (by iMatId); nullptr when the page has none.
    const TRecDeb* Debito(int iSitId, int iMatId) const;

    void Inizializza(TdunTipoDati tipoDati) override;
    void Carica() override;
    void SalvaFile() override;
    board::ValoreSelettore SelezioneCorrente() const override;
    bool AssegnaScelta(const board::SceltaSelettore& scelta) override;
    // "Assegna debito": the current cell's debt with its defaults.
    void AssegnaDebito();
    // "Cancella": after the question, the current cell's debt is emptied (it keeps its id, so
    // the next save removes the stored debt).
    void CancellaDebito();

protected:
    void SelezioneCella(int col, int row, bool& canSelect) override;
    int ContaRiga(int row) override;

private:
    void mostraCella(int col, int row);
    void mostraTutte();
    void tastoRilasciato(int key);
    void cambiato(int col, int row);

    board::DebtSheet::Campo m_campo = board::DebtSheet::Tipo;
    QMenu* m_menu;
};
