#pragma once

// The debts page ("Debiti"): per student and subject the debt carried into the next year —
// its type, the dates it was assigned and verified, the teachers who did, its outcome and a
// note. Values are chosen with the value picker, assigned with their defaults ("Assegna
// debito"), deleted ("Cancella") or cleared field by field with Backspace; never typed. Each
// cell shows one field of its debt, chosen from the page's menu. The class board's page
// always works on the debts of its own session's school year.

#include "gev/board/frdunCarBs.h"
#include "gev/board/pagesheets.h"

#include <QPointer>

class QComboBox;
class QLabel;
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
    QLabel* laAnno;     // " Anno " (single-student page)
    QComboBox* cbAnno;  // the school years offered (single-student page)

    board::DebtSheet& Foglio() { return m_foglio; }
    board::DebtSheet::Campo Campo() const { return m_campo; }
    void MostraCampo(board::DebtSheet::Campo campo);
    // The debt of a student (by iSitId) in a subject (by iMatId); nullptr when the page has none.
    const TRecDeb* Debito(int iSitId, int iMatId) const;

    // Single-student page: the window's grades and proposals grids, whose averages stand beside
    // each debt in a final session's current year (nullptr: none).
    void SetGriglieVoti(const TvikStringGrid* voti, const TvikStringGrid* proposte);
    // The school year shown.
    int Anno() const { return m_foglio.Year(); }
    // Single-student page: shows another school year, asking first to save a modified page;
    // false when the user stays.
    bool CambiaAnno(int iAnsId);

    void Inizializza(TdunTipoDati tipoDati) override;
    void Carica() override;
    // Single-student page showing the current year: the student's debts of the class board's
    // page (its row found by iSitId), subject by subject (by iMatId), and back. Another year
    // is read from the file and never copied back.
    void CaricaDaClasse() override;
    void RiportaInClasse() override;
    void SalvaFile() override;
    void SolaLettura(bool on) override;
    void FrameEntered() override;
    // The debt a cell shows: the cell's own on the class board, the row's (column 1) on a
    // single-student page.
    TRecDeb* DebitoCella(int col, int row);
    void MostraTutte();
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
    std::optional<board::DebtSheet::Campo> campoCella(int col) const;
    const TRecDeb* debitoCella(int col, int row) const {
        return const_cast<TfrdunCarDeb*>(this)->DebitoCella(col, row);
    }
    bool annoCorrente() const { return Anno() == m_ds.AnsId; }
    // The grade and proposal averages beside each debt of a single-student page.
    void mostraMedie();
    void riempiAnni();
    void tastoRilasciato(int key);
    void cambiato(int col, int row);

    board::DebtSheet::Campo m_campo = board::DebtSheet::Tipo;
    QMenu* m_menu;
    QAction* m_anno = nullptr; // the tool bar's place of the year's label and list
    QPointer<const TvikStringGrid> m_voti;
    QPointer<const TvikStringGrid> m_proposte;
};
