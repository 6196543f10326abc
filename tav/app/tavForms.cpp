/*
 * Glue between tav's windows and the application framework. It registers the form classes by name,
 * maximises a child form, maps the core's cell colours to paint colours and gives every board grid
 * the same look. The functions share no state.
 */
#include "tav/app/tavForms.h"

#include "tav/app/fmTavDebitiP.h"
#include "tav/app/fmTavGraficiGen.h"
#include "tav/app/fmTavParametri.h"
#include "tav/app/fmTavQuadroGen.h"
#include "tav/app/fmTavQuadroMat.h"
#include "tav/app/fmTavStampaDeb.h"

#include "framework/forms/KrFormRegistry.h"
#include "framework/report/fmKrAnteprima.h"

#include <QHeaderView>
#include <QTableView>

// Each key is spelled exactly like its class, which is the name the header says the opening
// commands use.
void TavRegisterForms() {
    KrRegisterForm<TfmTavQuadroGen>(QStringLiteral("TfmTavQuadroGen"));
    KrRegisterForm<TfmTavGraficiGen>(QStringLiteral("TfmTavGraficiGen"));
    KrRegisterForm<TfmTavParametri>(QStringLiteral("TfmTavParametri"));
    KrRegisterForm<TfmTavQuadroMat>(QStringLiteral("TfmTavQuadroMat"));
    KrRegisterForm<TfmTavDebitiP>(QStringLiteral("TfmTavDebitiP"));
    KrRegisterForm<TfmTavStampaDeb>(QStringLiteral("TfmTavStampaDeb"));
}

void TavMaximise(TfmKrChildGen& form) { KrMaximise(form); }

// None, and any value not listed, falls through to the invalid default QColor. Callers can use
// isValid() to tell "no colour" apart from a real one.
QColor TavCellColour(tav::CellColour colour) {
    switch (colour) {
    case tav::CellColour::Yellow: return QColor(Qt::yellow);
    case tav::CellColour::Fuchsia: return QColor(255, 0, 255);
    case tav::CellColour::SkyBlue: return QColor(0xA6, 0xCA, 0xF0);
    case tav::CellColour::White: return QColor(Qt::white);
    case tav::CellColour::Green: return QColor(0, 128, 0);
    case tav::CellColour::Red: return QColor(Qt::red);
    case tav::CellColour::Black: return QColor(Qt::black);
    case tav::CellColour::None: break;
    }
    return QColor();
}

// The header's minimum height of 44 is twice the 22-pixel row, which leaves room for headings
// wrapped onto two lines.
void TavSetUpGrid(QTableView& grid) {
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.verticalHeader()->hide();
    grid.verticalHeader()->setDefaultSectionSize(22);
    grid.horizontalHeader()->setMinimumHeight(44);
    grid.horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
}
