#pragma once

#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

namespace rpt {

// The choices the preview asks of the user. The framework plugs its replaceable chooser in
// here, so tests answer without a real dialog.
class PreviewChooser {
public:
    virtual ~PreviewChooser() = default;
    // A file to write; `filters` as "PDF (*.pdf)". Empty when the user cancels.
    virtual QString saveFileName(QWidget* parent, const QString& title, const QStringList& filters) = 0;
    // Lets the user pick and set up the printer; false when cancelled.
    virtual bool choosePrinter(QWidget* parent, QPrinter& printer) = 0;
    virtual void showError(QWidget* parent, const QString& message) = 0;
};

} // namespace rpt
