/*
 * Builds the preview window around a rpt::ReportPreview that fills its panel, and shows child
 * windows inside the main window's MDI area when there is one, on their own otherwise.
 */
#include "framework/report/fmKrAnteprima.h"

#include "framework/forms/KrFormRegistry.h"
#include "framework/forms/fmKrMDIGen.h"
#include "framework/report/KrPreviewChooser.h"

#include "platform/report/preview/reportpreview.h"

#include <QMdiSubWindow>
#include <QVBoxLayout>

TfmKrAnteprima::TfmKrAnteprima(QWidget* owner, rpt::Document doc)
    : TfmKrChildGen(owner), rpPreview(new rpt::ReportPreview(paMain)) {
    setObjectName(QStringLiteral("fmKrAnteprima"));
    // Because the window deletes itself on close, the pointer that KrShowPreview returns is valid
    // only until the user closes the window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Anteprima - %1").arg(doc.title));
    rpPreview->setObjectName(QStringLiteral("rpPreview"));
    rpPreview->setChooser(KrPreviewChooser());
    rpPreview->setDocument(std::move(doc));
    auto* layout = new QVBoxLayout(paMain);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rpPreview);
}

void TfmKrAnteprima::Creating() { KrMaximise(*this); }

void KrMaximise(TfmKrChildGen& form) {
    // Inside an MDI area it is the sub-window, not the form, that is maximised; outside one the
    // flag is added to the current state, so the other state bits stay.
    if (QMdiSubWindow* sub = form.SubWindow())
        sub->showMaximized();
    else
        form.setWindowState(form.windowState() | Qt::WindowMaximized);
}

void KrShowChild(TfmKrChildGen* child) {
    if (auto* main = qobject_cast<TfmKrMDIGen*>(KrMainForm()))
        main->AddChild(child);
    else
        child->show();
    child->ActivateWindow();
}

TfmKrAnteprima* KrShowPreview(rpt::Document doc, const QString& objectName) {
    auto* preview = new TfmKrAnteprima(KrMainForm(), std::move(doc));
    preview->setObjectName(objectName);
    KrShowChild(preview);
    return preview;
}
