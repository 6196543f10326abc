#include "tav/app/fmTavAnteprima.h"

#include "tav/app/tavForms.h"

#include "framework/forms/KrFormRegistry.h"
#include "framework/forms/fmKrMDIGen.h"
#include "framework/report/KrPreviewChooser.h"

#include "platform/report/preview/reportpreview.h"

#include <QVBoxLayout>

TfmTavAnteprima::TfmTavAnteprima(QWidget* owner, rpt::Document doc)
    : TfmKrChildGen(owner), rpPreview(new rpt::ReportPreview(paMain)) {
    setObjectName(QStringLiteral("fmTavAnteprima"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Anteprima - %1").arg(doc.title));
    rpPreview->setObjectName(QStringLiteral("rpPreview"));
    rpPreview->setChooser(KrPreviewChooser());
    rpPreview->setDocument(std::move(doc));
    auto* layout = new QVBoxLayout(paMain);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rpPreview);
}

void TfmTavAnteprima::Creating() { TavMaximise(*this); }

TfmTavAnteprima* TavShowPreview(rpt::Document doc) {
    auto* preview = new TfmTavAnteprima(KrMainForm(), std::move(doc));
    if (auto* main = qobject_cast<TfmKrMDIGen*>(KrMainForm()))
        main->AddChild(preview);
    else
        preview->show();
    return preview;
}
