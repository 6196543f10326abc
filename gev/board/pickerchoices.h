#pragma once

// What the value picker offers for each of its kinds, without widgets: one row of facts per
// kind (the window caption, the editor, the file of the work folder the choices come from and
// which of its rows, the fields that give each choice its texts and id, the list's columns,
// whether "Doc. istituto" shows), and the loading of a kind's choices from the work folder.

#include "gev/board/pickervalue.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <array>

namespace board {

// The editor a kind fills the picker with.
enum class EditorSelettore { Lista, Calendario, Testo };

// Which rows of the kind's file are choices.
enum class RigheScelte {
    Tutte,             // every row
    LivelliVoti,       // the levels of the cell's component scale, not of a taxonomy
    LivelliTassonomie, // the same among the taxonomy levels
    LivelliScala,      // the levels of the cell's component scale (proposals' file)
    DocentiClasse,     // the teachers of the class
};

struct ColonnaSelettore {
    QStringView titolo;
    int larghezza = 0; // pixels
};

struct DatiSelettore {
    TipoSelettore tipo;
    QStringView titolo; // the window's caption
    EditorSelettore editor;
    QStringView file; // the file of the choices in the work folder; empty without a list
    RigheScelte righe;
    QStringView campoTesto; // the item's text (first column)
    QStringView campoBreve; // the second column; empty when the list has one column
    QStringView campoId;    // the item's id
    QStringView campoExtra; // a further value of the item, kept when the file has the field
    std::array<ColonnaSelettore, 2> colonne;
    bool docenti;                 // teachers: one named twice with the same id is listed once
    TipoSelettore istituto;       // the kind "Doc. istituto" turns this one into; selNessuno: no button
    bool bottoneIstituto = false; // "Doc. istituto" shows
};

// The facts of a kind; nullptr for a number that is no kind of the picker.
const DatiSelettore* DatiDelSelettore(TipoSelettore tipo);
// Every kind, in the order of their numbers.
QList<TipoSelettore> TipiSelettore();

// One choice of a list.
struct VoceSelettore {
    int id = 0;
    QString testo;
    QString breve;
    QString extra; // empty when the file has no such field
    bool operator==(const VoceSelettore&) const = default;
};

// What the rows of a kind depend on: the component scale of the cell (levels) and the class
// (the class's teachers).
struct AmbitoScelte {
    int iCmpScaId = 0;
    int iClsId = 0;
};

// The choices of a list kind from its file in `folder`, in file order. A kind without a list
// has none. A missing or unreadable file throws dpk::Error, which names it.
QList<VoceSelettore> CaricaScelte(const DatiSelettore& dati, const QString& folder, const AmbitoScelte& ambito);

} // namespace board
