#pragma once

// A grade grid filled the way a board frame fills it: heading records in the heading rows and
// column, one cell record per data cell, owned here.

#include "../../framework/KrTestSupport.h"
#include "gev/board/dunUSGGrid.h"
#include "qtprinters.h"

#include <QPoint>

#include <deque>
#include <ostream>

inline void PrintTo(const QPoint& p, std::ostream* os) { *os << '(' << p.x() << ',' << p.y() << ')'; }

struct BoardGrid : WithKrApp {
    TvikStringGrid grid;
    std::deque<TRecMat> subjects;
    std::deque<TRecCmp> components;
    std::deque<TRecAna> students;
    std::deque<TRecVot> votes;
    std::deque<TRecNot> notes;
    std::deque<TRecDeb> debts;
    std::deque<TRecCre> credits;

    // A class board (TipoCar 0) of `kind`: one heading column of students, a heading row of
    // subjects and, with two heading rows, a row of components.
    void classBoard(int kind, int dataCols, int dataRows, int headingRows = 1) {
        grid.SetTipoCar(tcClasse);
        grid.SetTipoDati(TdunTipoDati(kind));
        grid.SetnColIntest(1);
        grid.SetnRowIntest(headingRows);
        grid.SetColCount(1 + dataCols);
        grid.SetRowCount(headingRows + dataRows);
        grid.SetFixedCols(1);
        grid.SetFixedRows(headingRows);
        for (int c = 1; c <= dataCols; ++c) {
            TRecMat& m = subjects.emplace_back();
            m.id = c;
            m.sMatCodUser = QStringLiteral("U%1").arg(c);
            m.sMatSDesc = QStringLiteral("S%1").arg(c);
            m.sMatLDesc = QStringLiteral("Materia %1").arg(c);
            grid.SetObjects(c, 0, &std::as_const(m));
            grid.SetCells(c, 0, m.sMatCodUser);
            if (headingRows > 1) {
                TRecCmp& k = components.emplace_back();
                k.iCmpScaId = c;
                k.sCmpSDesc = QStringLiteral("C%1").arg(c);
                k.sCmpLDesc = QStringLiteral("Componente %1").arg(c);
                k.sScaDesc = QStringLiteral("Scala %1").arg(c);
                grid.SetObjects(c, 1, &std::as_const(k));
                grid.SetCells(c, 1, k.sCmpSDesc);
            }
        }
        for (int r = headingRows; r < headingRows + dataRows; ++r) {
            TRecAna& a = students.emplace_back();
            a.sAnaCognome = QStringLiteral("Alunno %1").arg(r);
            grid.SetObjects(0, r, &std::as_const(a));
            grid.SetCells(0, r, a.sAnaCognome);
            for (int c = 1; c <= dataCols; ++c)
                fillCell(kind, c, r);
        }
        grid.SetModificato(false);
    }

    // One cell record of the kind's type, empty and editable.
    void fillCell(int kind, int c, int r) {
        switch (kind) {
        case tdNote: grid.SetObjects(c, r, &notes.emplace_back()); break;
        case tdDebiti: grid.SetObjects(c, r, &debts.emplace_back()); break;
        case tdCrediti: grid.SetObjects(c, r, &credits.emplace_back()); break;
        case tdGiudizio:
        case tdEsitoFinale: break;
        default: grid.SetObjects(c, r, &votes.emplace_back()); break;
        }
    }

    TRecVot& vot(int c, int r) { return *grid.ObjectAs<TRecVot>(c, r); }

    void setReadOnly(int c, int r) {
        if (auto* v = grid.ObjectIf<TRecVot>(c, r))
            v->readOnly = true;
        if (auto* n = grid.ObjectIf<TRecNot>(c, r))
            n->readOnly = true;
        if (auto* d = grid.ObjectIf<TRecDeb>(c, r))
            d->readOnly = true;
    }

    QPoint current() const { return {grid.Col(), grid.Row()}; }
};
