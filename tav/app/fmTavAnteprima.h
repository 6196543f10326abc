#pragma once

// The window that shows a laid-out print of tav in the main window's area, with the
// preview's print and export.

#include "framework/report/fmKrAnteprima.h"

class TfmTavAnteprima : public TfmKrAnteprima {
    Q_OBJECT
public:
    TfmTavAnteprima(QWidget* owner, rpt::Document doc);
};

// Shows `doc` in a preview window of the main window (on its own outside one).
TfmTavAnteprima* TavShowPreview(rpt::Document doc);
