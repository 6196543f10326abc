/*
 * Creates tav's preview window over a laid-out document and opens it as a child of the main form.
 */
#include "tav/app/fmTavAnteprima.h"

#include "framework/forms/KrFormRegistry.h"

TfmTavAnteprima::TfmTavAnteprima(QWidget* owner, rpt::Document doc) : TfmKrAnteprima(owner, std::move(doc)) {
    setObjectName(QStringLiteral("fmTavAnteprima"));
}

TfmTavAnteprima* TavShowPreview(rpt::Document doc) {
    auto* preview = new TfmTavAnteprima(KrMainForm(), std::move(doc));
    KrShowChild(preview);
    return preview;
}
