#pragma once

// What the value picker and a board page say to each other, without widgets: the kinds of
// value the picker offers, the value a page's current cell holds for its kind, and the choice
// the picker hands to the page to write.

#include <QString>

namespace board {

// The picker's kinds; the number is the kind's code in the board's settings and help.
enum TipoSelettore : int {
    selNessuno = -1,
    selLivelloVoti = 0,        // a level of the grades' scales
    selLivelloProposte = 1,    // a level of the proposals' scales
    selLivelloTassonomie = 2,  // a level of the taxonomies' scales
    selDocenteNota = 8,        // the teacher of a note, among the class's teachers
    selDocenteNotaIst = 9,     // the same among the school's teachers
    selDataNota = 10,          // the date of a note
    selDataDebitoAttr = 11,    // the date a debt was assigned
    selDataDebitoVer = 12,     // the date a debt was verified
    selTestoNota = 13,         // the text of a note
    selTipoDebito = 14,        // a debt type
    selEsitoDebito = 15,       // a debt outcome
    selDocenteDebitoAttr = 16, // the teacher who assigns a debt, among the class's teachers
    selDocenteDebitoVer = 17,  // the teacher who verifies it, among the class's teachers
    selDocenteDebitoAttrIst = 18,
    selDocenteDebitoVerIst = 19,
    selNotaDebito = 20, // the note of a debt
    selEncomio = 21,    // a commendation
    selNotaCredito = 22,
    selGiudizio = 23, // a judgement
    selEsito = 25,    // a final outcome
};

// The value a page's current cell holds for the picker: which kind serves the cell, the id to
// select in the list, the date for the calendar, the text for the text box, and for levels
// the cell's component (its levels) and the scale the component uses.
struct ValoreSelettore {
    TipoSelettore tipo = selNessuno;
    int id = 0;
    double data = 0; // day number, 0 = none
    QString testo;
    int iCmpScaId = 0;
    int iScaId = 0;
};

// A choice of the picker for the page's current cell. For lists: the item's id, its first
// column (`testo`) and second column (`breve`), both trimmed, and `extra` (the final state of
// an outcome, empty when unknown); for the calendar `data`; for the text box `testo` as typed.
struct SceltaSelettore {
    TipoSelettore tipo = selNessuno;
    int id = 0;
    QString testo;
    QString breve;
    double data = 0;
    QString extra;
    bool tuttaLaColonna = false; // "Applica a tutta la colonna": every row of the page, not the cell
};

} // namespace board
