#pragma once

// The report preview's choices (file to save, printer, error message) answered by the
// framework: the chooser of KrChooser.h and the message functions, so the preview prints and
// saves in the programs and tests script it like every other choice.

#include "platform/report/preview/previewchooser.h"

class TKrPreviewChooser : public rpt::PreviewChooser {
public:
    QString saveFileName(QWidget* parent, const QString& title, const QStringList& filters) override;
    bool choosePrinter(QWidget* parent, QPrinter& printer) override;
    void showError(QWidget* parent, const QString& message) override;
};

// The one adapter the programs hand to every preview.
rpt::PreviewChooser* KrPreviewChooser();
