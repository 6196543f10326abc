/*
 * Routes the preview's save, print and error choices to KrChoose and KrMsgDlg, through one adapter
 * made on first use.
 */
#include "framework/report/KrPreviewChooser.h"

#include "framework/forms/KrChooser.h"
#include "framework/forms/KrMessages.h"

QString TKrPreviewChooser::saveFileName(QWidget* parent, const QString& title, const QStringList& filters) {
    // The filters are joined with ";;" into one filter string, the start folder is left empty, and
    // an empty optional (no file chosen) gives an empty name.
    return KrChoose().SaveFile(parent, title, QString(), filters.join(QStringLiteral(";;"))).value_or(QString());
}

bool TKrPreviewChooser::choosePrinter(QWidget* parent, QPrinter& printer) {
    return KrChoose().Printer(parent, printer);
}

void TKrPreviewChooser::showError(QWidget*, const QString& message) { KrMsgDlg(message, kmErrore, mbOK); }

rpt::PreviewChooser* KrPreviewChooser() {
    static TKrPreviewChooser chooser;
    return &chooser;
}
