#pragma once

// The window that shows a laid-out print of tav in the main window's area, with the
// preview's print and export.

#include "framework/forms/fmKrChildGen.h"

#include "platform/report/document.h"

namespace rpt {
class ReportPreview;
}

class TfmTavAnteprima : public TfmKrChildGen {
    Q_OBJECT
public:
    TfmTavAnteprima(QWidget* owner, rpt::Document doc);

    rpt::ReportPreview* rpPreview;

protected:
    void Creating() override;
};

// Shows `doc` in a preview window of the main window (on its own outside one).
TfmTavAnteprima* TavShowPreview(rpt::Document doc);
