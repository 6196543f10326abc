#pragma once

// The side summary of the class board's grades and proposals pages: a narrow grid with one
// row per student showing the final outcome ("Esito"), the current average ("Media") and the
// credit ("Credito") of a summary object, kept in step with its change signal. Row r ≥ 1
// belongs to the student of row r + 1 of the grades page, whose two heading rows it lines up
// with. Each side summary has a summary object of its own; the proposals page shows the
// grades page's.

#include "framework/forms/frKrVuoto.h"
#include "gev/board/dunUSGGrid.h"
#include "gev/board/pickervalue.h"
#include "gev/board/studentsummary.h"

#include <QList>

#include <functional>
#include <optional>

class TdmdunDataSets;

class TfrdunEsMeCr : public TfrKrVuoto {
    Q_OBJECT
public:
    explicit TfrdunEsMeCr(TdmdunDataSets& dataSets, QWidget* parent = nullptr);

    enum Colonna { colEsito = 0, colMedia = 1, colCredito = 2, colStato = 3 };

    TvikStringGrid* grDettaglio;

    // Builds the grid (column widths by the session's flags, headings), makes one row of its
    // own summary object per student of the class and reads their final outcomes.
    void Visualizza();
    // Reads each student's outcome from "ClsFin.xml" and its final state from "Esi_Esito.xml"
    // into its own summary object.
    void CaricaEsito();
    // Reads each student's credit from "ClsCre.xml" (the row of the student's iSitId, which is
    // this year's) into its own summary object.
    void CaricaCrediti();
    // Every row takes `height`, the heading row twice as much (it faces two heading rows).
    void RidimensionaGriglia(int height);

    // The student of a summary row (0 when none).
    int Alunno(int row) const { return m_riepilogo->Alunno(row); }
    // Writes a student's average (rounded to two decimals) into the row of its own summary
    // object; an empty cell when no grade counted.
    void ScriviMedia(int row, std::optional<double> media);
    // Its own summary object, and the one it shows (its own unless told otherwise).
    board::StudentSummary& Riepilogo() { return m_proprio; }
    const board::StudentSummary& RiepilogoMostrato() const { return *m_riepilogo; }
    // Shows `summary` from now on, following its changes.
    void Mostra(board::StudentSummary& summary);

    // On the proposals page the summary only shows: every selection is refused.
    bool SoloVisione = false;
    // The outcome picker of this summary is open (a double-click opens it, once).
    bool SelettoreEsitoAperto = false;
    // The page grid the summary stands beside; its colours paint the summary.
    const TvikStringGrid* GrigliaPagina = nullptr;
    // Whether traceability is on (the credits whose band changed are then coloured).
    const bool* Tracciabilita = nullptr;
    // A click on a student's row (its summary row), for the page to select the student.
    std::function<void(int row)> OnAlunnoScelto;

    // The number of students (the rows of the summary after its heading).
    int Righe() const { return m_riepilogo->Count(); }
    // The outcome picker's choice for the student of a summary row: the class board's final
    // outcome page takes it (and the summary follows). False, with nothing changed, when there
    // is no such page or it cannot be written (a session without final outcome, a read-only
    // board).
    bool AssegnaEsito(int row, const board::SceltaSelettore& scelta) {
        return OnAssegnaEsito && OnAssegnaEsito(row, scelta);
    }
    std::function<bool(int row, const board::SceltaSelettore& scelta)> OnAssegnaEsito;

    // The tool tip of a row: the student with the whole outcome, average and credit.
    QString Suggerimento(int row) const;

private:
    void disegna(int col, int row, board::CellLook& look) const;
    void mostraRiga(int row);

    TdmdunDataSets& m_ds;
    board::StudentSummary m_proprio;
    board::StudentSummary* m_riepilogo = &m_proprio;
    QMetaObject::Connection m_segue;
};
