#pragma once

// The window that shows a laid-out print in the main window's area, with the preview's
// print and export, and the two ways a program shows a child window there.

#include "framework/forms/fmKrChildGen.h"

#include "platform/report/document.h"

namespace rpt {
class ReportPreview;
}

class TfmKrAnteprima : public TfmKrChildGen {
    Q_OBJECT
public:
    // Captioned "Anteprima - " and the document's title; frees itself on close.
    TfmKrAnteprima(QWidget* owner, rpt::Document doc);

    rpt::ReportPreview* rpPreview;

protected:
    void Creating() override;
};

// Maximises `form` inside the main window's area (on its own outside one).
void KrMaximise(TfmKrChildGen& form);

// Adds `child` to the main window's area and brings it forward (shows it on its own when the
// main window is not an MDI one).
void KrShowChild(TfmKrChildGen* child);

// Shows `doc` in a new preview window of the main window; `objectName` names the window.
TfmKrAnteprima* KrShowPreview(rpt::Document doc, const QString& objectName);
