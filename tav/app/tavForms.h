#pragma once

#include "tav/core/generalboard.h"

#include <QColor>

class QTableView;
class TfmKrChildGen;

// Registers tav's windows under their class names, for the commands that open them.
void TavRegisterForms();

// Shows `form` maximised in the main window's area (or on its own outside it).
void TavMaximise(TfmKrChildGen& form);

// The colour a board paints for one of the core's cell colours (invalid for none).
QColor TavCellColour(tav::CellColour colour);

// Sets up a board's grid: read only, whole lines selected, no line numbers, headings of two
// lines.
void TavSetUpGrid(QTableView& grid);
